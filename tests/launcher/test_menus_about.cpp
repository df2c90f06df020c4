/*
 * Checks the launcher's menu commands, its flag icon and the first look of its main page, on GTK.
 * Each window test builds its own Launcher and opens its frame. The menu tests put scripted
 * replies in a ModalAnswers before they send a command, and each reply then runs with the dialog
 * that the command brings up. What the replies count or collect is compared with the frame's
 * state, the settings text or the links the launcher recorded. The icon test opens no window and
 * compares drawn pixels with a picture made of letters.
 */
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/statbmp.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include "icon.h"
#include "window_harness_gtk.h"

TEST(LauncherMenus, AboutOpensFromTheMenuBarItselfAndFromASettingsPage)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 2u);  // the About item is not a menu
    EXPECT_EQ(S(bar->GetMenuLabel(1)), "&Game settings");
    // wx counts only the two real menus, so the item is looked up among the GTK widgets, where an
    // underscore marks the menu letter instead of an ampersand.
    GtkWidget* about = BarItem(bar, "A_bout");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(about)), nullptr);

    int shown = 0;
    {
        ModalAnswers answers({AnswerAbout(&shown)});
        gtk_menu_item_activate(GTK_MENU_ITEM(about));
        EXPECT_EQ(shown, 0);  // it waits for the event loop
        // The dialog comes up in here, so the pump has to run while the answers are still in
        // scope.
        Pump();
    }
    EXPECT_EQ(shown, 1);

    Command(frame, ID_OPTIONS_PAGE);
    {
        ModalAnswers answers({AnswerAbout(&shown)});
        Command(frame, ID_ABOUT);
    }
    // The counter runs on from the first opening, so 2 means this command showed the box once, and
    // without a pump.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(frame->book->GetSelection(), 2);
    EXPECT_FALSE(bar->IsEnabled(ID_KEYS_PAGE));
    EXPECT_TRUE(bar->IsEnabled(wxID_PREFERENCES));
}

TEST(LauncherMenus, AboutLinksReachTheOpener)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    std::vector<std::string> targets;
    {
        ModalAnswers answers({[&](wxDialog* dialog) {
            for (wxWindow* child : dialog->GetChildren()) {
                auto* link = dynamic_cast<wxHyperlinkCtrl*>(child);
                if (link == nullptr)
                    continue;
                targets.push_back(S(link->GetURL()));
                wxHyperlinkEvent click(link, link->GetId(), link->GetURL());
                // The handler runs before ProcessEvent returns, so links are opened in the order
                // they are collected.
                link->GetEventHandler()->ProcessEvent(click);
            }
            return wxID_OK;
        }});
        Command(frame, ID_ABOUT);
    }
    // Without this, a dialog with no links would pass, as two empty lists are equal.
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(launcher.openedLinks, targets);
}

TEST(LauncherMenus, PreferencesPutsTheWindowOnTopOnlyWhenConfirmed)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    auto tick = [](int id) {
        // The id is captured by value because the reply runs after tick has returned. SetValue
        // sends no check box event, so the two runs differ only in the button that ends the
        // dialog.
        return [id](wxDialog* dialog) {
            EXPECT_EQ(S(dialog->GetTitle()), "Preferences");
            wxCheckBox* box = FindChild<wxCheckBox>(dialog);
            EXPECT_EQ(S(box->GetLabel()), "Always on &top");
            box->SetValue(true);
            return id;
        };
    };
    {
        // Cancel goes first: both runs share one frame and one file, and a confirmed run would
        // already have left the entry there.
        ModalAnswers answers({tick(wxID_CANCEL)});
        Command(frame, wxID_PREFERENCES);
    }
    EXPECT_FALSE(frame->alwaysOnTop);
    EXPECT_EQ(launcher.SettingsText().find("AlwaysOnTop"), std::string::npos);
    {
        ModalAnswers answers({tick(wxID_OK)});
        Command(frame, wxID_PREFERENCES);
    }
    EXPECT_TRUE(frame->alwaysOnTop);
    EXPECT_TRUE(frame->GetWindowStyleFlag() & wxSTAY_ON_TOP);
    EXPECT_NE(launcher.SettingsText().find("[Preferences]\nAlwaysOnTop=1\n"), std::string::npos);

    // Exit closes through the close handler, which saves.
    Command(frame, wxID_EXIT);
    // wx deletes a closed frame later, from the event loop, so the pointer can still be asked
    // about here.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_NE(launcher.SettingsText().find("[Launcher]\nVersion=ega\n"), std::string::npos);
}

TEST(LauncherIcon, TheFlagIsDrawnAtEverySize)
{
    // clang-format off
    const char* const rows[16] = {
        "..ab............", "..ab############", "..ab###WW##WW###", "..ab###WW##WW###",
        "..ab#WW##WW##WW#", "..ab#WW##WW##WW#", "..ab###WW##WW###", "..ab###WW##WW###",
        "..ab#WW##WW##WW#", "..ab#WW##WW##WW#", "..ab############", "..ab............",
        "..ab............", "..ab............", "..ab............", "..ab............",
    };
    // clang-format on
    auto pixel = [](const wxImage& image, int x, int y) {
        // Transparency is tested first, since the colour under a clear pixel does not matter.
        // After that the red value alone tells the four colours apart.
        if (image.GetAlpha(x, y) == 0)
            return '.';
        switch (image.GetRed(x, y)) {
        case 96: return 'a';
        case 144: return 'b';
        case 16: return '#';
        case 255: return 'W';
        default: return '?';
        }
    };
    const wxImage at16 = DrawFlagImage(16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(pixel(at16, x, y), rows[y][x]) << x << "," << y;
    const wxImage at32 = DrawFlagImage(32);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            EXPECT_EQ(pixel(at32, x, y), rows[y / 2][x / 2]) << x << "," << y;
    // At 20 pixels a cell would be 1.25 wide, so no exact picture is expected, only that no pixel
    // has a blended colour.
    const wxImage at20 = DrawFlagImage(20);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            EXPECT_NE(pixel(at20, x, y), '?') << x << "," << y;

    const wxIconBundle icons = MakeAppIcons();
    ASSERT_EQ(icons.GetIconCount(), kAppIconSizes.size());
    for (size_t i = 0; i < kAppIconSizes.size(); i++)
        EXPECT_EQ(icons.GetIconByIndex(i).GetWidth(), kAppIconSizes[i]);
}

// The main page as the player first sees it, kept as a picture for a look.
TEST(LauncherWindow, MainPageScreenshot)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    frame->Show();
    frame->Raise();
    Pump();
    GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(frame->GetHandle()));
    ASSERT_NE(window, nullptr);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                    gdk_window_get_height(window));
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(gdk_pixbuf_get_width(picture), frame->FromDIP(520));
    const std::string path = std::string(VK_BIN_DIR) + "/launcher-main.png";
    EXPECT_TRUE(gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr));
    // The pixbuf belongs to the caller. The EXPECT checks above do not leave the test when they
    // fail, so this release is still reached.
    g_object_unref(picture);
}
