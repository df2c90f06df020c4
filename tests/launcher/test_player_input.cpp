// The main window driven as a player drives it: keys and clicks go through
// the X server to the real window, so GTK's own handling of them (menu
// letters, Enter, the menu bar, sizing) is what is tested.

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "disk_image.h"
#include "window_harness_gtk.h"

namespace {

bool HasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

bool MenuOpen(wxMenuBar* bar, const char* label)
{
    return gtk_widget_get_mapped(gtk_menu_item_get_submenu(GTK_MENU_ITEM(BarItem(bar, label))));
}

// The middle of a widget of the GTK menu bar, in screen pixels.
wxPoint ScreenCentre(GtkWidget* widget)
{
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return {x + a.x + a.width / 2, y + a.y + a.height / 2};
}

// Where a control's bottom edge lies in the frame's client area.
int BottomInClient(wxFrame* frame, wxWindow* control)
{
    return control->GetScreenRect().GetBottom() - frame->ClientToScreen(wxPoint(0, 0)).y;
}

}  // namespace

TEST_F(PlayerInput, MenuLettersOpenTheMenusAndNeverEditAField)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    wxMenuBar* bar = frame->GetMenuBar();
    GiveFocus(frame);
    const std::string folder = S(frame->folderText->GetValue());

    // "&Folder:" shares the letter of "&File": the menu opens, and the P
    // meant for Preferences goes to the menu, not into the field.
    {
        ModalAnswers answers({[](wxDialog* dialog) {
            EXPECT_EQ(S(dialog->GetTitle()), "Preferences");
            return wxID_CANCEL;
        }});
        PlayerKeys("alt+f");
        EXPECT_TRUE(MenuOpen(bar, "_File"));
        PlayerKeys("p");
    }
    EXPECT_EQ(S(frame->folderText->GetValue()), folder);

    // "&Browse..." shares the letter of "A&bout": no folder chooser opens.
    int shown = 0;
    {
        ModalAnswers answers({AnswerAbout(&shown)});
        PlayerKeys("alt+b");
    }
    EXPECT_EQ(shown, 1);

    // "&Frame rate:" on the Graphics page shares it too.
    PlayerKeys("alt+g g");
    ASSERT_EQ(frame->book->GetSelection(), 3);
    EXPECT_EQ(wxWindow::FindFocus(), frame->sizeChoice);
    PlayerKeys("alt+f");
    EXPECT_TRUE(MenuOpen(bar, "_File"));
    PlayerKeys("Escape");
    EXPECT_FALSE(MenuOpen(bar, "_File"));
    EXPECT_EQ(wxWindow::FindFocus(), frame->sizeChoice);

    frame->Close();
    EXPECT_TRUE(HasLine(launcher.SettingsText(), "GameFolderDOS=")) << launcher.SettingsText();
}

TEST_F(PlayerInput, AWrappedStatusLineKeepsPlayAndCloseInTheWindow)
{
    // A relative game folder lies below the launcher's folder.
    Launcher launcher({"vkport-amiga"}, "[Launcher]\nVersion=amiga\nGameFolderAmiga=amiga\n");
    launcher.dir.write("launcher/amiga/vk", "");
    TestFrame* frame = launcher.Open();
    GiveFocus(frame);
    ASSERT_EQ(S(frame->statusText->GetLabel()), "Found vk.");
    const wxSize oneLine = frame->GetClientSize();
    wxWindow* close = frame->book->GetPage(0)->FindWindow(wxID_CLOSE);

    frame->folderText->SetFocus();
    PlayerKeys("End");
    PlayerType("x");  // a folder that does not exist
    EXPECT_NE(S(frame->statusText->GetLabel()).find('\n'), std::string::npos) << "the message should wrap";
    EXPECT_GT(frame->GetClientSize().GetHeight(), oneLine.GetHeight());
    EXPECT_LT(BottomInClient(frame, close), frame->GetClientSize().GetHeight());
    EXPECT_LT(BottomInClient(frame, frame->playButton), frame->GetClientSize().GetHeight());

    PlayerKeys("BackSpace");
    EXPECT_EQ(S(frame->statusText->GetLabel()), "Found vk.");
    EXPECT_EQ(frame->GetClientSize(), oneLine);
}

TEST_F(PlayerInput, TheFrameRateControlIsWholeAndGtkStaysQuiet)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    GiveFocus(frame);
    StderrCapture capture;
    PlayerKeys("alt+g g");
    ASSERT_EQ(frame->book->GetSelection(), 3);
    frame->frameRateSpin->SetFocus();
    PlayerKeys("Up Up Up");
    EXPECT_EQ(frame->frameRateSpin->GetValue(), 11);
    const std::string printed = capture.Text();
    EXPECT_EQ(printed.find("Gtk-"), std::string::npos) << printed;

    auto* spin = static_cast<GtkWidget*>(frame->frameRateSpin->GetHandle());
    int least = 0, natural = 0;
    gtk_widget_get_preferred_width(spin, &least, &natural);
    EXPECT_GE(gtk_widget_get_allocated_width(spin), least);
    EXPECT_GE(frame->frameRateSpin->GetSize().GetWidth(), frame->FromDIP(64));
}

TEST_F(PlayerInput, EnterAppliesEverySettingsPage)
{
    struct Case {
        const char* keys;  // open the page from the menu, then move on it
        int page;
        int frameRate;  // what Enter applies
    };
    // A frame rate typed into its field counts as soon as Enter is pressed.
    // clang-format off
    const Case cases[] = {{"alt+g v", 1, 8}, {"alt+g o", 2, 8}, {"alt+g g", 3, 8},
                          {"alt+g g Tab ctrl+a 4 2", 3, 42}};
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Launcher launcher({"vkport"}, "[Launcher]\nScale=2\n");
        TestFrame* frame = launcher.Open();
        GiveFocus(frame);
        PlayerKeys(c.keys);
        ASSERT_EQ(frame->book->GetSelection(), c.page);
        PlayerKeys("Return");
        EXPECT_EQ(frame->book->GetSelection(), 0);
        // Applied as shown: the focused check box or list kept its value.
        EXPECT_FALSE(frame->biosKeysBox->GetValue());
        EXPECT_EQ(frame->sizeChoice->GetSelection(), 1);
        const std::string text = launcher.SettingsText();
        EXPECT_TRUE(HasLine(text, "Version=ega")) << text;
        EXPECT_TRUE(HasLine(text, "BiosKeys=0")) << text;
        EXPECT_TRUE(HasLine(text, "FrameRate=" + std::to_string(c.frameRate))) << text;
        EXPECT_EQ(wxWindow::FindFocus(), frame->playButton);
    }
}

TEST_F(PlayerInput, EveryClickOnAboutOpensIt)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    GiveFocus(frame);
    const wxPoint about = ScreenCentre(BarItem(frame->GetMenuBar(), "A_bout"));
    int shown = 0;
    for (int click = 1; click <= 3; click++) {
        SCOPED_TRACE(click);
        ModalAnswers answers({WhileShown([&](wxDialog* dialog) {
            shown++;
            EXPECT_EQ(S(dialog->GetTitle()), "About Velkaromba");
            PlayerKeys("Escape");
        })});
        PlayerClick(about);
    }
    EXPECT_EQ(shown, 3);
}

TEST_F(PlayerInput, TheAboutBoxLeavesALineBetweenItsTexts)
{
    Launcher launcher({"vkport"});
    TestFrame* frame = launcher.Open();
    GiveFocus(frame);
    int gap = -1, line = 0;
    {
        ModalAnswers answers({WhileShown([&](wxDialog* dialog) {
            auto starting = [dialog](const char* text) {
                return FindChild<wxStaticText>(dialog, [text](wxStaticText* t) {
                    return S(t->GetLabel()).rfind(text, 0) == 0;
                });
            };
            wxStaticText* description = starting("The launcher of");
            wxStaticText* credit = starting("Made by");
            if (description != nullptr && credit != nullptr) {
                gap = credit->GetPosition().y - description->GetRect().GetBottom() - 1;
                line = description->GetSize().GetHeight();
            }
            PlayerKeys("Escape");
        })});
        PlayerKeys("alt+b");
    }
    EXPECT_GE(gap, line);
    EXPECT_GT(line, 0);
}

TEST_F(PlayerInput, OnlyARealAmigaDiskImageFindsTheGame)
{
    Launcher launcher({"vkport-amiga"});
    const std::string needs = "This folder needs the Amiga disk image (.adf) or the files from the disk.";
    struct Case {
        const char* folder;
        std::vector<std::pair<std::string, bytes>> files;
        std::string status;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", {{"disk.adf", {}}}, needs},
        {"short", {{"disk.adf", amiga_disk_image(451071)}}, needs},
        {"notdos", {{"disk.adf", amiga_disk_image(901120, "KICK")}}, needs},
        {"least", {{"disk.adf", amiga_disk_image(451072)}}, "Found disk.adf."},
        {"several", {{"a.adf", {}}, {"c.adf", amiga_disk_image()}, {"B.ADF", amiga_disk_image()}},
         "Found B.ADF."},
        {"loose", {{"VK", {}}, {"disk.adf", amiga_disk_image()}}, "Found VK."},
    };
    // clang-format on
    TestFrame* frame = launcher.Open();
    GiveFocus(frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = launcher.dir.path() + "/" + c.folder;
        std::filesystem::create_directories(folder);
        for (const auto& [name, data] : c.files)
            write_file(folder + "/" + name, data);
        frame->folderText->SetFocus();
        PlayerKeys("ctrl+a");
        PlayerType(folder);
        ASSERT_EQ(S(frame->folderText->GetValue()), folder);
        wxString status = frame->statusText->GetLabel();
        status.Replace("\n", " ");
        EXPECT_EQ(S(status), c.status);
        EXPECT_EQ(frame->playButton->IsEnabled(), c.status != needs);
    }
}

TEST_F(PlayerInput, ASettingsFileThatCannotBeWrittenIsToldOnce)
{
    Launcher launcher({"vkport"});
    // A file where the settings folder should be stops every write, as a
    // read-only folder does (and it stops root as well).
    launcher.dir.write("blocked", "");
    launcher.store = std::make_unique<SettingsStore>(W(launcher.dir.path() + "/blocked/config"));
    TestFrame* frame = launcher.Open();
    GiveFocus(frame);
    wxString message, caption;
    {
        ModalAnswers answers({AnswerBox(wxID_OK, &message, &caption)});
        PlayerKeys("alt+g o space Return");
    }
    EXPECT_EQ(S(caption), "Velkaromba");
    EXPECT_NE(S(message).find(launcher.dir.path() + "/blocked/config/settings.ini"), std::string::npos)
        << S(message);
    // The launcher goes on with what it holds, and says it only once.
    EXPECT_EQ(frame->book->GetSelection(), 0);
    EXPECT_TRUE(frame->biosKeysBox->GetValue());
    PlayerKeys("alt+g g Return");
    EXPECT_EQ(frame->book->GetSelection(), 0);
    frame->Close();
}
