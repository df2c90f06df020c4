// The launcher's window on Windows, under Wine on a virtual X server: the
// main page, the About command the window's own menu bar carries, the task
// dialog it opens and the links it hands to the shell (recorded here, not
// opened), and a real game start from a folder whose name has spaces and
// characters outside ASCII. One program: the wx application runs the
// tests.

#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game_start.h"
#include "key_dialog.h"
#include "keys.h"
#include "plat_path.h"
#include "window_harness.h"

#include <wx/msw/wrapwin.h>
#include <commctrl.h>

namespace fs = std::filesystem;

namespace {

// A launcher folder, named with spaces and characters outside ASCII,
// holding the stand-in as vkport.exe and a game folder "Game" beside it;
// the window starts the game and asks for keys with the launcher's own
// code.
struct WindowsLauncher : Launcher {
    // clang-format off
    WindowsLauncher() : Launcher({}, "", "Velkar\xC3\xB3mba sp\xC3\xAD" "el \xE5\xA4\xA7")
    {
        write_file(folder + "\\Game\\VKEGA.EXE", {});
        fs::copy_file(plat_path(S(LauncherFolder()) + "\\" VK_STANDIN_NAME), plat_path(folder + "\\vkport.exe"));
    }
    // clang-format on
    TestFrame* Open()
    {
        LauncherServices services = Services();
        services.launch = LaunchGame;
        services.askKey = keys::AskKey;
        TestFrame* frame = Launcher::Open(services);
        frame->Show();
        return frame;
    }
    std::vector<std::string> Record() const
    {
        const std::string file = folder + "\\launch-record";
        for (int waited = 0; waited < 20000 && !fs::exists(plat_path(file)); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bytes b = read_file(file);
        std::vector<std::string> items;
        std::string item;
        for (uint8_t c : b) {
            if (c == 0) {
                items.push_back(item);
                item.clear();
            } else {
                item += char(c);
            }
        }
        return items;
    }
};

// What the timer saw of the task dialog while it was open.
struct SeenDialog {
    std::wstring title;
    std::vector<std::wstring> links;  // each SysLink item's address
    int clicks = 0;
    bool closed = false;
};
SeenDialog* seen = nullptr;

BOOL CALLBACK FindDialog(HWND window, LPARAM found)
{
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    if (IsWindowVisible(window) && std::wstring(title) == L"About Velkaromba") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindLink(HWND window, LPARAM found)
{
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == WC_LINK) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the task dialog's own message loop: reads its links, clicks
// each with the keyboard as a player would (Tab to it, Enter), then presses
// OK.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr || seen->closed)
        return;
    KillTimer(nullptr, timer);
    wchar_t title[64] = {};
    GetWindowTextW(dialog, title, 64);
    seen->title = title;
    HWND link = nullptr;
    EnumChildWindows(dialog, FindLink, reinterpret_cast<LPARAM>(&link));
    if (link != nullptr) {
        for (int i = 0;; i++) {
            LITEM item{};
            item.mask = LIF_ITEMINDEX | LIF_URL;
            item.iLink = i;
            if (!SendMessageW(link, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)))
                break;
            seen->links.push_back(item.szUrl);
        }
        SetFocus(link);
        for (size_t i = 0; i < seen->links.size(); i++) {
            if (i > 0)
                SendMessageW(link, WM_KEYDOWN, VK_TAB, 0);
            SendMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
            seen->clicks++;
        }
    }
    seen->closed = true;
    SendMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
}

// The key dialog's window, once it is up and has the focus.
HWND KeyDialogWithFocus()
{
    HWND focus = GetFocus();
    HWND top = focus != nullptr ? GetAncestor(focus, GA_ROOT) : nullptr;
    wchar_t title[32] = {};
    if (top != nullptr)
        GetWindowTextW(top, title, 32);
    return std::wstring(title) == L"Press new key" ? top : nullptr;
}

// A key pressed in the key dialog as the keyboard presses it: J, by its
// scan code 0x24, through the system's input (the library sees keys in a
// keyboard hook, which posted key messages pass by). Should the dialog not
// take it, it is closed after a while, so that the test fails rather than
// waits.
int keyTicks = 0;
bool keyPressed = false;
void CALLBACK PressJ(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = KeyDialogWithFocus();
    if (dialog == nullptr)
        return;
    if (!keyPressed) {
        INPUT keys[2] = {};
        for (INPUT& key : keys) {
            key.type = INPUT_KEYBOARD;
            key.ki.wVk = 'J';
            key.ki.wScan = 0x24;
        }
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, keys, sizeof(INPUT));
        keyPressed = true;
    } else if (++keyTicks == 50) {
        PostMessageW(dialog, WM_CLOSE, 0, 0);
        KillTimer(nullptr, timer);
    }
}

}  // namespace

TEST(LauncherWindowsWindow, SettingsPagesDisableTheGameSettingsMenuButNotAbout)
{
    WindowsLauncher launcher;
    TestFrame* frame = launcher.Open();
    Command(frame, ID_OPTIONS_PAGE);
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(frame->book->GetSelection(), 2);
    HMENU bar = GetMenu(static_cast<HWND>(frame->GetHWND()));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(GetMenuState(GetSubMenu(bar, 1), ID_KEYS_PAGE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(GetSubMenu(bar, 0), wxID_PREFERENCES, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(bar, ID_ABOUT, MF_BYCOMMAND) & MF_GRAYED);
}

TEST(LauncherWindowsWindow, TheKeyDialogTakesThePressedKeysScanCode)
{
    WindowsLauncher launcher;
    TestFrame* frame = launcher.Open();
    Command(frame, ID_KEYS_PAGE);
    PumpUntil([] { return false; }, 100);
    ASSERT_EQ(frame->book->GetSelection(), 4);
    ASSERT_NE(frame->editedKeys[0], 0x24);
    keyPressed = false;
    keyTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, PressJ);
    wxButton* first = frame->keyButtons[0];
    Click(first);  // returns once the dialog has closed
    KillTimer(nullptr, timer);
    EXPECT_TRUE(keyPressed);
    EXPECT_LT(keyTicks, 50) << "the dialog did not take the key";
    EXPECT_EQ(frame->editedKeys[0], 0x24);
    EXPECT_EQ(S(first->GetLabel()), S(keys::KeyLabel(0x24)));
}

TEST(LauncherWindowsWindow, MainPageFindsTheGameBesideTheLauncher)
{
    WindowsLauncher launcher;
    TestFrame* frame = launcher.Open();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(S(frame->statusText->GetLabel()), "Found VKEGA.EXE.");
    EXPECT_TRUE(frame->playButton->IsEnabled());
    EXPECT_EQ(frame->book->GetPageCount(), 5u);
}

TEST(LauncherWindowsWindow, TheMenuBarCarriesTheAboutCommandItself)
{
    WindowsLauncher launcher;
    TestFrame* frame = launcher.Open();
    HMENU bar = GetMenu(static_cast<HWND>(frame->GetHWND()));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 2u);  // wx knows only the two menus
    EXPECT_EQ(GetMenuItemID(bar, 2), static_cast<UINT>(ID_ABOUT));
    EXPECT_EQ(GetSubMenu(bar, 2), nullptr);
    wchar_t label[32] = {};
    GetMenuStringW(bar, 2, label, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(label), L"A&bout");
}

TEST(LauncherWindowsWindow, AboutOpensTheTaskDialogWhoseLinksGoToTheShell)
{
    WindowsLauncher launcher;
    TestFrame* frame = launcher.Open();
    SeenDialog dialog;
    seen = &dialog;
    SetTimer(nullptr, 0, 50, DriveDialog);
    // As the system sends a click on the bar item: a menu's command, no
    // control's handle.
    PostMessageW(static_cast<HWND>(frame->GetHWND()), WM_COMMAND, MAKEWPARAM(ID_ABOUT, 0), 0);
    PumpUntil([&] { return dialog.closed; }, 15000);
    PumpUntil([] { return false; }, 200);
    seen = nullptr;
    ASSERT_TRUE(dialog.closed) << "no task dialog came up";
    EXPECT_EQ(dialog.title, L"About Velkaromba");
    const std::vector<std::wstring> links = {L"https://www.libsdl.org/", L"https://www.wxwidgets.org/"};
    EXPECT_EQ(dialog.links, links);
    EXPECT_EQ(launcher.openedLinks, (std::vector<std::string>{"https://www.libsdl.org/", "https://www.wxwidgets.org/"}));
}

TEST(LauncherWindowsWindow, PlayStartsTheGameFromAFolderWithSpacesAndNonAsciiCharacters)
{
    WindowsLauncher launcher;
    TestFrame* frame = launcher.Open();
    PumpUntil([] { return false; }, 200);
    ASSERT_TRUE(frame->playButton->IsEnabled());
    Click(frame->playButton);
    PumpUntil([] { return false; }, 200);
    const std::vector<std::string> want = {launcher.folder, launcher.folder + "\\vkport.exe", "--game-dir",
                                           launcher.folder + "\\Game", "--scale", "3", "--frame-rate", "8"};
    EXPECT_EQ(launcher.Record(), want);
}
