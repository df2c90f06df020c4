#include "disk_image.h"
#include "fixture_files.h"
#include "game_start.h"
#include "keys.h"
#include "versions.h"

#ifdef _WIN32
#include "process_run.h"
#else
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string S(const wxString& text) { return text.utf8_string(); }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }
// A path from its UTF-8 text, whatever the system's narrow encoding.
fs::path P(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

#ifdef _WIN32
const std::string kSep = "\\";
const std::string kExe = ".exe";
#else
const std::string kSep = "/";
const std::string kExe = "";
#endif

const GameVersion& Version(const char* key)
{
    for (const GameVersion& v : kGameVersions)
        if (std::string(v.key) == key)
            return v;
    throw std::runtime_error(key);
}

// A launcher folder (with spaces and characters outside ASCII in its name)
// holding the stand-in under the version's program name.
struct LauncherDir {
    explicit LauncherDir(const GameVersion& version)
        : path(dir.path() + kSep + "the launcher \xC3\xA9t\xC3\xA9 \xE5\xA4\xA7")
    {
        fs::create_directories(P(path));
        fs::copy_file(P(S(LauncherFolder()) + kSep + VK_STANDIN_NAME), P(path + kSep + version.program + kExe));
    }
    // The stand-in's record: working directory, then argv. The stand-in
    // renames it into place once it is whole.
    std::vector<std::string> Record() const
    {
        const fs::path file = P(path + kSep + "launch-record");
        for (int waited = 0; waited < 20000 && !fs::exists(file); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(file, std::ios::binary);
        const bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<std::string> items;
        std::string item;
        for (uint8_t c : b) {
            if (c == 0) {
                items.push_back(item);
                item.clear();
            } else {
                item += static_cast<char>(c);
            }
        }
        return items;
    }
    // Whether the stand-in had a console, once its record is there
    // (Windows only).
    std::string Console() const
    {
        std::ifstream in(P(path + kSep + "launch-console"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TempDir dir;
    std::string path;
};

// The one child the test started has ended well. On Windows the launcher
// keeps no handle of it to wait on; its record shows that it ran.
void ExpectChildExitedCleanly()
{
#ifndef _WIN32
    int status = 0;
    ASSERT_GT(waitpid(-1, &status, 0), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
}

}  // namespace

TEST(LauncherStart, EachVersionGetsItsCommandLineInTheLaunchersFolder)
{
    keys::KeyCodes amigaOnlyMoved = keys::DefaultCodes();
    amigaOnlyMoved[6] = 0x21;   // fire
    amigaOnlyMoved[14] = 0x31;  // music
    struct Case {
        const char* version;
        LaunchOptions options;
        std::vector<std::string> want;  // after the program's path
    };
    const std::string dir = "/games/my game folder";
    // Quotes, backslashes before a quote and at the end, characters outside
    // ASCII: the Windows command line must carry them all unchanged.
    const std::string tricky = "C:\\my \"quoted\\\" f\xC3\xB6lder \xE5\xA4\xA7\\";
    // clang-format off
    const Case cases[] = {
        {"ega", {W(dir), 3, 8, false, "green", false, ""},
         {"--game-dir", dir, "--scale", "3", "--frame-rate", "8"}},
        {"herc", {W(dir), 3, 8, true, "amber", true, ""},
         {"--game-dir", dir, "--scale", "3", "--frame-rate", "8", "--bios-keys", "--monitor", "amber"}},
        {"amiga", {W(dir), 3, 8, true, "white", true, "fire=0x21"},
         {"--game-dir", dir, "--scale", "3", "--original-bugs", "--keys", "fire=0x21"}},
        {"cga", {"Game", 6, 0, false, "white", true, keys::FormatKeysOption(amigaOnlyMoved, keys::kDosMask)},
         {"--game-dir", "Game", "--scale", "6", "--frame-rate", "0"}},
        {"ega", {W(tricky), 2, 8, false, "green", false, ""},
         {"--game-dir", tricky, "--scale", "2", "--frame-rate", "8"}},
        {"ega", {W(dir), 1, 100, true, "", false, "accelerate=0x11,brake=0x0"},
         {"--game-dir", dir, "--scale", "1", "--frame-rate", "100", "--bios-keys", "--keys",
          "accelerate=0x11,brake=0x0"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const GameVersion& v = Version(c.version);
        LauncherDir launcher(v);
        wxString error;
        ASSERT_TRUE(LaunchGame(v, c.options, &error, W(launcher.path))) << S(error);
        ExpectChildExitedCleanly();
        std::vector<std::string> want = {launcher.path, launcher.path + kSep + v.program + kExe};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(launcher.Record(), want);
    }
}

#ifdef _WIN32
namespace {

// Runs the launcher's start of a version from a program with a console
// of its own, as a launcher started from a Command Prompt has, which what
// it starts would share: the launch probe, copied beside the stand-in, so
// that it starts that as its game.
bool LaunchFromAConsole(const LauncherDir& launcher, const GameVersion& version)
{
    const std::string probe = launcher.path + kSep + VK_LAUNCH_PROBE_NAME;
    fs::copy_file(P(S(LauncherFolder()) + kSep + VK_LAUNCH_PROBE_NAME), P(probe));
    const run_result r = run_program(probe, {"probe", version.key}, environment_without({}, {}), launcher.path);
    EXPECT_EQ(r.err, "");
    return r.status == 0;
}

}  // namespace

// The games are console programs: started with no console, none opens a
// window beside the game's, even from a launcher that has one.
TEST(LauncherStart, OnWindowsTheGameStartsWithoutAConsole)
{
    const GameVersion& v = Version("amiga");
    LauncherDir launcher(v);
    ASSERT_TRUE(LaunchFromAConsole(launcher, v));
    ASSERT_FALSE(launcher.Record().empty());
    EXPECT_EQ(launcher.Console(), "none");
}

// The system's own message follows the program's name; its wording is the
// system's (Wine's differs from Windows'), so only its presence is checked.
TEST(LauncherStart, AProgramThatCannotRunIsAFailedStart)
{
    struct Case {
        const char* version;
        const char* content;  // nullptr: no program file
        const char* want;     // up to the system's message
    };
    const Case cases[] = {
        {"ega", nullptr, "Couldn't start vkport.exe.\n\n"},
        {"amiga", "not a program at all", "Couldn't start vkport-amiga.exe.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TempDir dir;
        const GameVersion& v = Version(c.version);
        if (c.content)
            dir.write(std::string(v.program) + ".exe", c.content);
        wxString error;
        EXPECT_FALSE(LaunchGame(v, LaunchOptions{}, &error, W(dir.path())));
        const std::string text = S(error);
        EXPECT_EQ(text.substr(0, std::strlen(c.want)), c.want);
        EXPECT_GT(text.size(), std::strlen(c.want)) << "no system message";
        EXPECT_NE(text.back(), '\n');
    }
}
#else
TEST(LauncherStart, AProgramThatCannotRunIsAFailedStart)
{
    struct Case {
        const char* version;
        const char* content;  // nullptr: no program file
        fs::perms perms;
        const char* want;
    };
    const Case cases[] = {
        {"ega", nullptr, fs::perms::none, "Couldn't start vkport.\n\nNo such file or directory"},
        {"cga", "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write,
         "Couldn't start vkport-cga.\n\nPermission denied"},
        {"amiga", "not a program at all", fs::perms::owner_all,
         "Couldn't start vkport-amiga.\n\nExec format error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TempDir dir;
        const GameVersion& v = Version(c.version);
        if (c.content) {
            const std::string path = dir.write(v.program, c.content);
            fs::permissions(path, c.perms);
        }
        wxString error;
        EXPECT_FALSE(LaunchGame(v, LaunchOptions{}, &error, W(dir.path())));
        EXPECT_EQ(S(error), c.want);
    }
    // Beside this test there is no game program at all.
    wxString error;
    EXPECT_FALSE(LaunchGame(Version("herc"), LaunchOptions{}, &error));
    EXPECT_EQ(S(error), "Couldn't start vkport-herc.\n\nNo such file or directory");
}
#endif

TEST(LauncherStart, FolderCheckFindsTheVersionsGameFile)
{
    struct Case {
        const char* version;
        // a name ending in "/" is a folder, one ending in "*" an AmigaDOS
        // disk image (the "*" is not part of the name)
        std::vector<std::string> files;
        const char* want;
    };
    const Case cases[] = {
        {"ega", {"VKEGA.EXE", "CARS.TXT"}, "VKEGA.EXE"},
        {"ega", {"VKCGA.EXE"}, ""},
        // Found in any case, under the name it has in the folder.
        {"cga", {"vkcga.exe"}, "vkcga.exe"},
        {"herc", {"vkcga.exe", "x.cmp"}, "vkcga.exe"},
        {"amiga", {"Vk", "disk.adf*"}, "Vk"},
#ifndef _WIN32
        // Matched as the game programs match it: first by byte order (two
        // names that differ in case alone, which Windows cannot hold).
        {"ega", {"vkega.exe", "VkEga.Exe"}, "VkEga.Exe"},
#endif
        {"ega", {"VKEGA.EXE/"}, ""},
        {"amiga", {"vk", "disk.adf*"}, "vk"},
        {"amiga", {"b.adf*", "a.adf*", "c.ADF*"}, "a.adf"},
        {"amiga", {"DISK.ADF*"}, "DISK.ADF"},
        {"amiga", {"Disk.Adf*", "notes.txt"}, "Disk.Adf"},
        // Only an image the Amiga program would open names the folder.
        {"amiga", {"a.adf", "b.adf*"}, "b.adf"},
        {"amiga", {"b.adf*", ".a.adf*"}, ".a.adf"},  // it opens hidden ones too
        {"amiga", {"folder.adf/", "adf*", "disk.adf.txt*"}, ""},
        {"ega", {"disk.adf*"}, ""},
        {"amiga", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        TempDir dir;
        for (const std::string& f : c.files) {
            if (f.back() == '/')
                dir.write(f + "inside", "");
            else if (f.back() == '*')
                dir.write(f.substr(0, f.size() - 1), amiga_disk_image());
            else
                dir.write(f, "");
        }
        EXPECT_EQ(S(FindGameFile(Version(c.version), W(dir.path()), "/nowhere")), c.want);
    }
    EXPECT_EQ(S(FindGameFile(Version("ega"), "", "/nowhere")), "");
    EXPECT_EQ(S(FindGameFile(Version("ega"), "/no/such/folder", "/nowhere")), "");
}

// The game runs in the launcher's folder, so that is where a relative game
// folder lies, wherever the launcher was started from.
TEST(LauncherStart, RelativeGameFolderIsBelowTheLaunchersFolder)
{
    TempDir launcher;
    launcher.write("Game/VKEGA.EXE", "");
    TempDir elsewhere;
    fs::current_path(elsewhere.path());
    EXPECT_EQ(S(FindGameFile(Version("ega"), "Game", W(launcher.path()))), "VKEGA.EXE");
#ifdef _WIN32
    EXPECT_EQ(S(ResolveGameFolder("Game", "C:\\vk")), "C:\\vk\\Game");
    EXPECT_EQ(S(ResolveGameFolder("D:\\abs\\Game", "C:\\vk")), "D:\\abs\\Game");
    EXPECT_EQ(S(ResolveGameFolder("\\\\server\\Game", "C:\\vk")), "\\\\server\\Game");
#else
    EXPECT_EQ(S(ResolveGameFolder("Game", "/opt/vk")), "/opt/vk/Game");
    EXPECT_EQ(S(ResolveGameFolder("/abs/Game", "/opt/vk")), "/abs/Game");
#endif
}

TEST(LauncherStart, ProgramsAndDefaultFoldersAreBesideTheLauncher)
{
    const std::string folder = S(LauncherFolder());
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), kSep.back());
    EXPECT_TRUE(fs::exists(P(folder + kSep + "test_launcher_start" + kExe)));
    EXPECT_EQ(S(DefaultGameFolder(false)), folder + kSep + "Game");
    EXPECT_EQ(S(DefaultGameFolder(true)), folder + kSep + "Game Amiga");
    EXPECT_EQ(S(PortExecutablePath(Version("herc"))), folder + kSep + "vkport-herc" + kExe);

    LauncherDir launcher(Version("cga"));
    EXPECT_TRUE(PortInstalled(Version("cga"), W(launcher.path)));
    EXPECT_FALSE(PortInstalled(Version("ega"), W(launcher.path)));
}
