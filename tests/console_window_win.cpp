// Under Wine with its desktop on an X server: a game started as Explorer
// starts it (start, which gives a console program a console of its own)
// or as the launcher starts it leaves no console window beside the game's.
// Wine shows each visible top-level window as a window on the X server; a
// console's belongs to conhost.exe. A prompt started the same way shows
// that the check can see one.

#include "fixture_files.h"
#include "game_start.h"
#include "program_file_win.h"
#include "versions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Whether done came to hold within ms milliseconds, asked every 100.
bool WaitUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::wstring ProcessFileName(HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr)
        return {};
    wchar_t path[MAX_PATH * 4];
    DWORD n = MAX_PATH * 4;
    const bool got = QueryFullProcessImageNameW(process, 0, path, &n) != 0;
    CloseHandle(process);
    return got ? fs::path(std::wstring(path, n)).filename().wstring() : std::wstring();
}

// The visible console windows on the desktop.
std::vector<HWND> ConsoleWindows()
{
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM list) {
            if (IsWindowVisible(window) && _wcsicmp(ProcessFileName(window).c_str(), L"conhost.exe") == 0)
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND VisibleWindow(const std::wstring& title)
{
    HWND window = FindWindowW(nullptr, title.c_str());
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// Closes the window as its close button does, and waits for it to go.
bool Close(HWND window)
{
    PostMessageW(window, WM_CLOSE, 0, 0);
    return WaitUntil([&] { return !IsWindow(window); }, 30000);
}

// A player's folder: the game programs with the sample games beside them,
// as the players' zip unpacks.
struct PlayerFolder {
    PlayerFolder()
    {
        for (const wchar_t* program : {L"vkport.exe", L"vkport-amiga.exe"})
            fs::copy_file(BuiltProgram(program), fs::path(dir.path()) / program);
        for (const char* game : {"Game", "Game Amiga"})
            fs::copy(fs::path(VK_SAMPLE_DIR) / game, fs::path(dir.path()) / game, fs::copy_options::recursive);
    }
    std::wstring path() const { return fs::absolute(fs::path(dir.path())).wstring(); }
    TempDir dir;
};

// Runs cmd /c with the line, from a console of its own that shows no
// window, as start is run; true once it has ended well.
bool RunCmd(const std::wstring& line)
{
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd = std::wstring(system, n) + L"\\cmd.exe";
    std::wstring command = L"cmd /c " + line;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(cmd.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return false;
    DWORD status = 1;
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status == 0;
}

// Starts a program in folder as Explorer does. Wine's start would take
// quotes round the folder for part of its name, so the folder, the test's
// own, is given bare.
bool StartAsExplorer(const std::wstring& folder, const std::wstring& program)
{
    EXPECT_EQ(folder.find(L' '), std::wstring::npos);
    return RunCmd(L"start /d " + folder + L" " + program);
}

// Once the game's window shows, no console window is left (one made for
// the game may take a moment to go); then the game is closed.
void ExpectTheGameAlone(const std::wstring& title)
{
    HWND game = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (game = VisibleWindow(title)) != nullptr; }, 60000)) << "no game window";
    EXPECT_TRUE(WaitUntil([] { return ConsoleWindows().empty(); }, 5000)) << "a console window beside the game's";
    EXPECT_TRUE(Close(game));
}

}  // namespace

TEST(ConsoleWindow, APromptStartedAsExplorerStartsItShowsOne)
{
    PlayerFolder folder;
    ASSERT_TRUE(ConsoleWindows().empty());
    ASSERT_TRUE(StartAsExplorer(folder.path(), L"cmd.exe /k"));
    std::vector<HWND> shown;
    EXPECT_TRUE(WaitUntil([&] { return !(shown = ConsoleWindows()).empty(); }, 30000)) << "the check sees no console";
    for (HWND window : shown)
        EXPECT_TRUE(Close(window));
}

TEST(ConsoleWindow, AGameStartedAsExplorerStartsItShowsNone)
{
    PlayerFolder folder;
    const struct {
        const wchar_t *program, *title;
    } games[] = {{L"vkport.exe", L"Velkaromba (EGA)"}, {L"vkport-amiga.exe", L"Velkaromba (Amiga)"}};
    for (const auto& game : games) {
        SCOPED_TRACE(testing::Message() << std::wstring(game.program));
        ASSERT_TRUE(StartAsExplorer(folder.path(), game.program));
        ExpectTheGameAlone(game.title);
    }
}

// As the launcher starts it. Under Wine, unlike Windows, a console program
// that one without a console starts gets none whatever it is started
// with; that the launcher asks for none is held by
// LauncherStart.OnWindowsTheGameStartsWithoutAConsole.
TEST(ConsoleWindow, AGameTheLauncherStartsShowsNone)
{
    PlayerFolder folder;
    LaunchOptions options;
    options.gameDir = folder.path() + L"\\Game";
    wxString error;
    ASSERT_TRUE(LaunchGame(kGameVersions[0], options, &error, folder.path())) << error.utf8_string();
    ExpectTheGameAlone(L"Velkaromba (EGA)");
}
