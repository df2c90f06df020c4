/*
 * Drives the launcher's main window against a temporary folder with chosen programs, settings and
 * game files, and checks what the controls show and what is saved. Each test sets up the Launcher
 * first, opens the frame, acts on its controls and then reads the frame, SettingsText or the
 * recorded launches. Versions are indexes into versionRadios, where 0 is ega, 2 is herc and 3 is
 * amiga. The first three share the DOS game folder, and the last has its own.
 */
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "game_folder.h"
#include "window_harness.h"

namespace {

// Matches whole lines only: the newline put in front lets the first line match, and the one after
// the wanted text keeps Scale=3 from matching Scale=30. It also makes "GameFolderDOS=" match only
// an empty value.
bool HasLine(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The status line as one line: it wraps to the page's width.
std::string Status(const TestFrame* frame)
{
    wxString text = frame->statusText->GetLabel();
    text.Replace("\n", " ");
    return S(text);
}

}  // namespace

TEST(LauncherWindow, NothingInstalledDisablesPlayAndSaysWhy)
{
    Launcher launcher({});
    TestFrame* frame = launcher.Open();
    EXPECT_EQ(Status(frame),
              "The game isn't installed: no vkport executable is beside the launcher.");
    EXPECT_TRUE(frame->statusIcon->IsShown());
    EXPECT_FALSE(frame->playButton->IsEnabled());
    for (size_t i = 0; i < frame->versionRadios.size(); i++) {
        EXPECT_FALSE(frame->versionRadios[i]->IsEnabled()) << i;
        EXPECT_EQ(S(frame->versionLabels[i]->GetLabel()), "Not installed") << i;
    }
    // The first start: the defaults, and the folder beside the launcher.
    EXPECT_EQ(frame->version, 0u);
    EXPECT_EQ(S(frame->folderText->GetValue()), launcher.folder + "/Game");
    // The size list starts at scale 1, so index 2 is the default scale of 3.
    EXPECT_EQ(frame->sizeChoice->GetSelection(), 2);
    EXPECT_EQ(frame->frameRateSpin->GetValue(), 8);
    EXPECT_EQ(S(frame->monitorChoice->GetStringSelection()), "Green");
    EXPECT_FALSE(frame->biosKeysBox->GetValue());
    EXPECT_EQ(frame->GetTitle(), "Velkaromba");
}

TEST(LauncherWindow, OnlyTheAmigaProgramSelectsAmigaAndItsFolder)
{
    // The settings ask for ega, but its program isn't there, so the one installed version must
    // win. The stored DOS folder must not be carried over to the Amiga either.
    Launcher launcher({"vkport-amiga"}, "[Launcher]\nVersion=ega\nGameFolderDOS=/dos/games\n");
    TestFrame* frame = launcher.Open();
    EXPECT_EQ(frame->version, 3u);
    EXPECT_TRUE(frame->versionRadios[3]->GetValue());
    EXPECT_TRUE(frame->versionRadios[3]->IsEnabled());
    EXPECT_FALSE(frame->versionRadios[0]->IsEnabled());
    EXPECT_EQ(S(frame->versionLabels[3]->GetLabel()), "");
    EXPECT_EQ(S(frame->folderText->GetValue()), launcher.folder + "/Game Amiga");
    EXPECT_EQ(Status(frame),
              "This folder needs the Amiga disk image (.adf) or the files from the disk.");
    EXPECT_TRUE(frame->statusIcon->IsShown());
    EXPECT_FALSE(frame->playButton->IsEnabled());
    // Only the Amiga's own option is open.
    EXPECT_TRUE(frame->originalBugsBox->IsEnabled());
    EXPECT_FALSE(frame->biosKeysBox->IsEnabled());
    EXPECT_FALSE(frame->frameRateSpin->IsEnabled());
    EXPECT_FALSE(frame->monitorChoice->IsEnabled());
}

TEST(LauncherWindow, TypingAFolderChecksItAgainAndClosingSavesIt)
{
    Launcher launcher({"vkport", "vkport-herc"});
    const std::string game = launcher.dir.path() + "/my game";
    write_game_folder(game);
    TestFrame* frame = launcher.Open();
    EXPECT_EQ(Status(frame), "This folder needs VKEGA.EXE and the *.PES files.");
    // One letter short of the real folder, so Play must go off. Adding the last letter must turn
    // it on with no other action than typing.
    frame->folderText->SetValue(W(launcher.dir.path() + "/my gam"));
    EXPECT_FALSE(frame->playButton->IsEnabled());
    frame->folderText->AppendText("e");
    EXPECT_EQ(Status(frame), "Found VKEGA.EXE.");
    EXPECT_FALSE(frame->statusIcon->IsShown());
    EXPECT_TRUE(frame->playButton->IsEnabled());
    // Hercules is in the same family: the folder stays, and its monitor
    // choice opens while the CGA file is asked for.
    frame->versionRadios[2]->SetValue(true);
    // SetValue on a radio button sends no event, so the test sends the one that a user's click
    // would cause.
    wxCommandEvent chosen(wxEVT_RADIOBUTTON, frame->versionRadios[2]->GetId());
    frame->versionRadios[2]->ProcessWindowEvent(chosen);
    EXPECT_EQ(frame->version, 2u);
    EXPECT_EQ(S(frame->folderText->GetValue()), game);
    EXPECT_TRUE(frame->monitorChoice->IsEnabled());
    // The folder is kept, but Hercules needs other files than EGA, so the same folder is no longer
    // enough.
    EXPECT_EQ(Status(frame), "This folder needs VKCGA.EXE and the *.CMP files.");

    frame->Close();
    const std::string text = launcher.SettingsText();
    EXPECT_TRUE(HasLine(text, "Version=herc")) << text;
    EXPECT_TRUE(HasLine(text, "GameFolderDOS=" + game)) << text;
    // The Amiga folder was never changed from its default, and a default folder is saved as an
    // empty value.
    EXPECT_TRUE(HasLine(text, "GameFolderAmiga=")) << text;
    EXPECT_TRUE(HasLine(text, "Scale=3")) << text;
}

TEST(LauncherWindow, GraphicsCancelRestoresAndApplyWrites)
{
    Launcher launcher({"vkport-herc"}, "[Launcher]\nVersion=herc\nScale=2\nFrameRate=12\nMonitor=white\n");
    TestFrame* frame = launcher.Open();
    wxMenuBar* bar = frame->GetMenuBar();
    // Opens the Graphics page and changes three settings. It runs twice, so that the same edits
    // are first cancelled and then applied.
    auto change = [&] {
        Command(frame, ID_GRAPHICS_PAGE);
        EXPECT_EQ(frame->book->GetSelection(), 3);
        // While a page is open the menu's page commands are disabled, which keeps a second page
        // from being opened over unsaved edits. The loop relies on the page IDs being consecutive.
        for (int id = ID_VERSION_PAGE; id <= ID_KEYS_PAGE; id++)
            EXPECT_FALSE(bar->IsEnabled(id)) << id;
        EXPECT_GE(frame->GetClientSize().GetWidth(), frame->FromDIP(520));
        frame->sizeChoice->SetSelection(5);
        frame->frameRateSpin->SetValue(250);  // kept within its range
        frame->monitorChoice->SetSelection(1);
    };
    change();
    EXPECT_EQ(frame->frameRateSpin->GetValue(), 100);
    Click(frame->book->GetCurrentPage()->FindWindow(wxID_CANCEL));
    EXPECT_EQ(frame->book->GetSelection(), 0);
    // Back to the stored values: Scale=2 is index 1, and white is index 2 of the monitor list.
    EXPECT_EQ(frame->sizeChoice->GetSelection(), 1);
    EXPECT_EQ(frame->frameRateSpin->GetValue(), 12);
    EXPECT_EQ(frame->monitorChoice->GetSelection(), 2);
    for (int id = ID_VERSION_PAGE; id <= ID_KEYS_PAGE; id++)
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    EXPECT_FALSE(HasLine(launcher.SettingsText(), "Scale=6"));

    change();
    Click(frame->book->GetCurrentPage()->FindWindow(wxID_APPLY));
    EXPECT_EQ(frame->book->GetSelection(), 0);
    const std::string text = launcher.SettingsText();
    EXPECT_TRUE(HasLine(text, "Scale=6")) << text;
    // The spin control's limit is what gets saved, not the 250 that was set.
    EXPECT_TRUE(HasLine(text, "FrameRate=100")) << text;
    EXPECT_TRUE(HasLine(text, "Monitor=amber")) << text;
}

TEST(LauncherWindow, VersionPageCancelBringsBackTheVersionAndFolder)
{
    Launcher launcher({"vkport", "vkport-amiga"}, "[Launcher]\nGameFolderDOS=/dos\nGameFolderAmiga=/amiga\n");
    TestFrame* frame = launcher.Open();
    Command(frame, ID_VERSION_PAGE);
    frame->versionRadios[3]->SetValue(true);
    wxCommandEvent chosen(wxEVT_RADIOBUTTON, frame->versionRadios[3]->GetId());
    frame->versionRadios[3]->ProcessWindowEvent(chosen);
    // Choosing a version of the other family swaps in that family's stored folder, so Cancel has
    // two things to restore: the version and the folder shown.
    EXPECT_EQ(S(frame->folderText->GetValue()), "/amiga");
    Click(frame->book->GetCurrentPage()->FindWindow(wxID_CANCEL));
    EXPECT_EQ(frame->version, 0u);
    EXPECT_TRUE(frame->versionRadios[0]->GetValue());
    EXPECT_EQ(S(frame->folderText->GetValue()), "/dos");
}

TEST(LauncherWindow, PlayStartsTheGameAndClosesOrReportsTheFailure)
{
    Launcher launcher({"vkport"});
    const std::string game = launcher.dir.path() + "/launcher/Game";
    write_game_folder(game);
    launcher.launchSucceeds = false;
    TestFrame* frame = launcher.Open();
    ASSERT_TRUE(frame->playButton->IsEnabled());
    wxString message, caption;
    {
        // Must exist before the click, because the failure message is modal and would otherwise
        // wait for a user.
        ModalAnswers answers({AnswerBox(wxID_OK, &message, &caption)});
        Click(frame->playButton);
    }
    EXPECT_EQ(S(caption), "Velkaromba");
    EXPECT_EQ(S(message), "Couldn't start vkport.\n\nNo such file or directory");
    // Closing a frame only schedules its deletion, so the pointer can still be used to ask about
    // it. After a failed start the window must stay open.
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    // Saved before the start; the default folder is written empty.
    EXPECT_TRUE(HasLine(launcher.SettingsText(), "GameFolderDOS="));

    launcher.launchSucceeds = true;
    Click(frame->playButton);
    // The failed attempt is recorded as well, so the successful start is the second entry.
    ASSERT_EQ(launcher.launches.size(), 2u);
    const LaunchCall& call = launcher.launches.back();
    EXPECT_EQ(call.program, "vkport");
    EXPECT_EQ(call.folder, launcher.folder);
    EXPECT_EQ(S(call.options.gameDir), game);
    EXPECT_EQ(call.options.scale, 3);
    EXPECT_EQ(call.options.frameRate, 8);
    EXPECT_EQ(S(call.options.monitor), "green");
    // No key was moved from its default, so there is nothing to pass on.
    EXPECT_EQ(S(call.options.keyList), "");
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
}

// The Options page's two check boxes show what the settings file holds,
// each from its own entry, and a game starts with them as shown; closing
// writes them back unchanged.
TEST(LauncherWindow, TheStoredOptionsAreTickedAndTheGameGetsThem)
{
    struct Case {
        const char* program;
        const char* lines;
        // The expected value holds even for a version that can't use the option: the last case
        // runs the Amiga program and still expects biosKeys to be true.
        bool biosKeys;
        bool originalBugs;
        const char* game;  // the file that makes the game folder usable
    };
    const Case cases[] = {
        {"vkport", "Version=ega\nBiosKeys=1\nOriginalBugs=1\n", true, true, nullptr},
        {"vkport", "Version=ega\nBiosKeys=1\nOriginalBugs=0\n", true, false, nullptr},
        {"vkport-amiga", "Version=amiga\nBiosKeys=0\nOriginalBugs=1\n", false, true, "Game Amiga/vk"},
        {"vkport-amiga", "Version=amiga\nBiosKeys=1\n", true, false, "Game Amiga/vk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Launcher launcher({c.program}, std::string("[Launcher]\n") + c.lines);
        // The game files go in before Open, so that the first folder check finds them and Play is
        // enabled. For the Amiga an empty file of the right name is enough.
        if (c.game == nullptr)
            write_game_folder(launcher.folder + "/Game");
        else
            launcher.dir.write(std::string("launcher/") + c.game, "");
        TestFrame* frame = launcher.Open();
        EXPECT_EQ(frame->biosKeysBox->GetValue(), c.biosKeys);
        EXPECT_EQ(frame->originalBugsBox->GetValue(), c.originalBugs);
        ASSERT_TRUE(frame->playButton->IsEnabled()) << Status(frame);
        Click(frame->playButton);
        ASSERT_EQ(launcher.launches.size(), 1u);
        const LaunchCall& call = launcher.launches.back();
        EXPECT_EQ(call.program, c.program);
        EXPECT_EQ(call.options.biosKeys, c.biosKeys);
        EXPECT_EQ(call.options.originalBugs, c.originalBugs);
        const std::string text = launcher.SettingsText();
        // Read after the click on Play, which saves the settings. The last case starts without an
        // OriginalBugs line, so its 0 here shows that a missing entry counts as off and is then
        // written out.
        EXPECT_TRUE(HasLine(text, std::string("BiosKeys=") + (c.biosKeys ? "1" : "0"))) << text;
        EXPECT_TRUE(HasLine(text, std::string("OriginalBugs=") + (c.originalBugs ? "1" : "0"))) << text;
    }
}
