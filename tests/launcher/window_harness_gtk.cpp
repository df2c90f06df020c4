#include "window_harness_gtk.h"

#include <wx/app.h>
#include <wx/menu.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "run_command.h"

GtkWidget* BarItem(wxMenuBar* bar, const char* label)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(bar->GetHandle()));
    GtkWidget* hit = nullptr;
    for (GList* c = children; c != nullptr; c = c->next)
        if (GTK_IS_MENU_ITEM(c->data) && std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(c->data))) == label)
            hit = GTK_WIDGET(c->data);
    g_list_free(children);
    return hit;
}

namespace {

// Whether anything waits to be handled: an event the X server has sent,
// one GTK or the GUI library has queued.
bool EventsPending() { return gtk_events_pending() || wxTheApp->HasPendingEvents(); }

}  // namespace

void Pump()
{
    // A round trip to the X server brings in every event it has for the
    // launcher: xdotool waits for the server to take its input before it
    // ends. Handling them may ask the server for more (a window mapped, the
    // focus given), so another round trip follows until one brings nothing;
    // a bound keeps a window that keeps changing from holding the test.
    GdkDisplay* display = gdk_display_get_default();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        gdk_display_sync(display);
        if (!EventsPending())
            break;
        while (EventsPending() && std::chrono::steady_clock::now() < give_up)
            wxYield();
        if (std::chrono::steady_clock::now() >= give_up)
            break;
    }
    wxTheApp->ProcessIdle();
}

void PlayerInput::SetUp()
{
    if (!on_path("xdotool"))
        GTEST_SKIP() << "xdotool is not installed";
}

namespace {

void Xdotool(const std::string& arguments)
{
    const command_result r = run_command("xdotool " + arguments + " 2>&1");
    EXPECT_TRUE(r.exited && r.status == 0) << "xdotool " << arguments << ": " << r.output;
    Pump();
}

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

void GiveFocus(wxTopLevelWindow* window)
{
    window->Show();
    window->Raise();
    Pump();
    // Without a window manager GTK hands the focus over itself.
    gtk_window_present_with_time(GTK_WINDOW(window->GetHandle()), GDK_CURRENT_TIME);
    EXPECT_TRUE(PumpUntil([window] { return window->IsActive(); }, 5000))
        << S(window->GetTitle()) << " did not get the focus";
}

void PlayerKeys(const std::string& keys)
{
    Xdotool("key --delay 12 " + keys);
}

void PlayerType(const std::string& text)
{
    Xdotool("type --delay 1 " + Quoted(text));
}

void PlayerClick(wxPoint screen)
{
    Xdotool(wxString::Format("mousemove %d %d click 1", screen.x, screen.y).ToStdString());
}

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    const std::string path = dir_.path() + "/stderr";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_ = dup(2);
    dup2(fd, 2);
    close(fd);
}

StderrCapture::~StderrCapture()
{
    Text();
}

std::string StderrCapture::Text()
{
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    const bytes b = read_file(dir_.path() + "/stderr");
    return std::string(b.begin(), b.end());
}

ModalAnswers::Answer WhileShown(std::function<void(wxDialog*)> run)
{
    return [run](wxDialog* dialog) {
        dialog->CallAfter([dialog, run] {
            GiveFocus(dialog);
            run(dialog);
            if (dialog->IsModal()) {
                ADD_FAILURE() << S(dialog->GetTitle()) << " was left open";
                dialog->EndModal(wxID_CANCEL);
            }
        });
        return wxID_NONE;  // the dialog shows itself
    };
}
