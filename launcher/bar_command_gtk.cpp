// The About command on the GTK menu bar that the library wraps. Without
// GTK's headers there is no native bar to reach, and the command becomes an
// ordinary menu.

#include "bar_command.h"

#include <wx/event.h>
#include <wx/menu.h>

#ifdef VK_HAVE_GTK
#include <gtk/gtk.h>
#endif

#include "launcher_frame.h"

namespace {

#ifdef VK_HAVE_GTK
void OnBarAbout(GtkMenuItem*, gpointer frame)
{
    // Run from the event loop, not inside the menu bar's own signal.
    static_cast<LauncherFrame*>(frame)->CallAfter(&LauncherFrame::ShowAbout);
}

// GTK takes a quick click on a bar item as the opening of its menu: an item
// without one stays highlighted and runs only at the next click. The About
// command runs at the release of every click on it instead.
gboolean OnBarRelease(GtkWidget* bar, GdkEventButton* event, gpointer item)
{
    auto* shell = GTK_MENU_SHELL(bar);
    if (event->button != 1 || gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event)) != item ||
        gtk_menu_shell_get_selected_item(shell) != item)
        return FALSE;
    gtk_menu_shell_activate_item(shell, GTK_WIDGET(item), TRUE);
    return TRUE;
}
#endif

}  // namespace

bool AppendBarCommand([[maybe_unused]] wxMenuBar* bar, [[maybe_unused]] LauncherFrame* frame)
{
#ifdef VK_HAVE_GTK
    auto* widget = static_cast<GtkWidget*>(bar->GetHandle());
    if (widget == nullptr || !GTK_IS_MENU_BAR(widget))
        return false;
    GtkWidget* item = gtk_menu_item_new_with_mnemonic("A_bout");
    g_signal_connect(item, "activate", G_CALLBACK(OnBarAbout), frame);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(OnBarRelease), item);
    gtk_menu_shell_append(GTK_MENU_SHELL(widget), item);
    gtk_widget_show(item);
    return true;
#else
    return false;
#endif
}

// Alt and a letter open the menu-bar item that has that letter as its
// mnemonic. GTK would give the key to a page control that shares the
// letter ("&Folder:" and "&File", "&Browse..." and "A&bout") and let the
// next key type into the field that control focuses, so the bar's letters
// are taken here, before any control sees them.
bool OpenBarItemByLetter([[maybe_unused]] wxMenuBar* bar, [[maybe_unused]] const wxKeyEvent& event)
{
#ifdef VK_HAVE_GTK
    const int key = event.GetKeyCode();
    if (event.GetModifiers() != wxMOD_ALT || key <= ' ' || key >= 0x7F)
        return false;
    auto* widget = static_cast<GtkWidget*>(bar->GetHandle());
    if (widget == nullptr || !GTK_IS_MENU_BAR(widget))
        return false;
    const guint letter = gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(key)));
    GtkWidget* hit = nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* i = items; i != nullptr && hit == nullptr; i = i->next) {
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(i->data));
        if (GTK_IS_LABEL(label) && gtk_label_get_mnemonic_keyval(GTK_LABEL(label)) == letter &&
            gtk_widget_is_sensitive(GTK_WIDGET(i->data)))
            hit = GTK_WIDGET(i->data);
    }
    g_list_free(items);
    // As GTK does for a letter only the item owns: the menu opens, or the
    // bar's own command runs.
    return hit != nullptr && gtk_widget_mnemonic_activate(hit, FALSE);
#else
    return false;
#endif
}
