#include "disk_image.h"
#include "game_folder.h"
#include "game_start.h"
#include "keys.h"
#include "versions.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string S(const wxString& text) { return text.utf8_string(); }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

const GameVersion& Version(const char* key)
{
    for (const GameVersion& v : kGameVersions)
        if (std::string(v.key) == key)
            return v;
    throw std::runtime_error(key);
}

// A launcher folder (with a space in its name) holding the stand-in under
// the version's program name.
struct LauncherDir {
    explicit LauncherDir(const GameVersion& version) : path(dir.path() + "/the launcher")
    {
        fs::create_directories(path);
        fs::copy_file(VK_STANDIN, path + "/" + version.program);
    }
    // The stand-in's record: working directory, then argv.
    std::vector<std::string> Record() const
    {
        const bytes b = read_file(path + "/launch-record");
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
    TempDir dir;
    std::string path;
};

// The one child the test started has ended well.
void ExpectChildExitedCleanly()
{
    int status = 0;
    ASSERT_GT(waitpid(-1, &status, 0), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
    const Case cases[] = {
        {"ega", {W(dir), 3, 8, false, "green", false, ""},
         {"--game-dir", dir, "--scale", "3", "--frame-rate", "8"}},
        {"herc", {W(dir), 3, 8, true, "amber", true, ""},
         {"--game-dir", dir, "--scale", "3", "--frame-rate", "8", "--bios-keys", "--monitor", "amber"}},
        {"amiga", {W(dir), 3, 8, true, "white", true, "fire=0x21"},
         {"--game-dir", dir, "--scale", "3", "--original-bugs", "--keys", "fire=0x21"}},
        {"cga", {"Game", 6, 0, false, "white", true, keys::FormatKeysOption(amigaOnlyMoved, keys::kDosMask)},
         {"--game-dir", "Game", "--scale", "6", "--frame-rate", "0"}},
        {"ega", {W(dir), 1, 100, true, "", false, "accelerate=0x11,brake=0x0"},
         {"--game-dir", dir, "--scale", "1", "--frame-rate", "100", "--bios-keys", "--keys",
          "accelerate=0x11,brake=0x0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const GameVersion& v = Version(c.version);
        LauncherDir launcher(v);
        wxString error;
        ASSERT_TRUE(LaunchGame(v, c.options, &error, W(launcher.path))) << S(error);
        ExpectChildExitedCleanly();
        std::vector<std::string> want = {launcher.path, launcher.path + "/" + v.program};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(launcher.Record(), want);
    }
}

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
        {"cga", {"vkcga.exe"}, "vkcga.exe"},
        {"herc", {"vkcga.exe", "x.cmp"}, "vkcga.exe"},
        // Matched as the game programs match it: first by byte order.
        {"ega", {"vkega.exe", "VkEga.Exe"}, "VkEga.Exe"},
        {"ega", {"VKEGA.EXE/"}, ""},
        {"amiga", {"vk", "disk.adf*"}, "vk"},
        {"amiga", {"Vk", "disk.adf*"}, "Vk"},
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
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    EXPECT_EQ(S(FindGameFile(Version("ega"), "Game", W(launcher.path()))), "VKEGA.EXE");
    EXPECT_EQ(S(ResolveGameFolder("Game", "/opt/vk")), "/opt/vk/Game");
    EXPECT_EQ(S(ResolveGameFolder("/abs/Game", "/opt/vk")), "/abs/Game");
}

TEST(LauncherStart, ProgramsAndDefaultFoldersAreBesideTheLauncher)
{
    const std::string folder = S(LauncherFolder());
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(fs::exists(folder + "/test_launcher_start"));
    EXPECT_EQ(S(DefaultGameFolder(false)), folder + "/Game");
    EXPECT_EQ(S(DefaultGameFolder(true)), folder + "/Game Amiga");
    EXPECT_EQ(S(PortExecutablePath(Version("herc"))), folder + "/vkport-herc");

    LauncherDir launcher(Version("cga"));
    EXPECT_TRUE(PortInstalled(Version("cga"), W(launcher.path)));
    EXPECT_FALSE(PortInstalled(Version("ega"), W(launcher.path)));
}
