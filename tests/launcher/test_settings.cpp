#include "game_folder.h"
#include "launcher_settings.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string S(const wxString& text) { return text.utf8_string(); }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

std::string FileText(const TempDir& dir)
{
    const bytes b = read_file(dir.path() + "/settings.ini");
    return std::string(b.begin(), b.end());
}

// A store over a settings file with the given text.
struct StoredFile {
    explicit StoredFile(const std::string& text)
        : path(dir.write("settings.ini", text)), store(W(dir.path()))
    {
    }
    TempDir dir;
    std::string path;
    SettingsStore store;
};

}  // namespace

TEST(LauncherSettings, ValuesComeBackAsTypedFromAFreshStore)
{
    TempDir dir;
    const wxString path = W("/spiele/C:\\Alt \"Käfer\" 'x' ;#=[ordner]");
    {
        SettingsStore store(W(dir.path()));
        store.WriteString("Launcher", "GameFolderDOS", path);
        store.WriteInt("Launcher", "Scale", -42);
        store.WriteInt("Keys", "accelerate", 328);
    }
    // Every write is on disk already, unescaped, integers in decimal.
    const std::string text = FileText(dir);
    EXPECT_NE(text.find("GameFolderDOS=" + S(path) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Keys]\naccelerate=328\n"), std::string::npos) << text;

    SettingsStore again(W(dir.path()));
    EXPECT_EQ(again.ReadString("Launcher", "GameFolderDOS", ""), path);
    EXPECT_EQ(again.ReadInt("Launcher", "Scale", 3), -42);
    EXPECT_EQ(again.ReadInt("Keys", "accelerate", 0), 328);
    EXPECT_EQ(again.ReadString("Launcher", "Monitor", "green"), "green");
}

TEST(LauncherSettings, NoFileReadsAsTheDefaultsAndWritesNothing)
{
    TempDir dir;
    SettingsStore store(W(dir.path()));
    const LauncherSettings s = ReadLauncherSettings(store, "/opt/vk");
    EXPECT_EQ(s.version, 0u);
    EXPECT_EQ(S(s.folders[0]), "/opt/vk/Game");
    EXPECT_EQ(S(s.folders[1]), "/opt/vk/Game Amiga");
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.frameRate, 8);
    EXPECT_FALSE(s.biosKeys);
    EXPECT_FALSE(s.originalBugs);
    EXPECT_EQ(s.monitor, 0);
    EXPECT_EQ(keys::LoadKeys(store), keys::DefaultCodes());
    EXPECT_FALSE(fs::exists(dir.path() + "/settings.ini"));
}

// Numbers are clamped or, when they do not parse, their defaults; texts
// match exactly, case included.
TEST(LauncherSettings, LauncherGroupReadsWithClampsAndExactTexts)
{
    struct Case {
        const char* lines;
        int scale;
        int frameRate;
        unsigned version;
        int monitor;
    };
    const Case cases[] = {
        {"Scale=9\nFrameRate=250\nVersion=EGA\nMonitor=Amber", 6, 100, 0, 0},
        {"Scale=0\nFrameRate=-1\nVersion=cga\nMonitor=amber", 1, 0, 1, 1},
        {"Scale=-4\nFrameRate=0\nVersion=herc\nMonitor=white", 1, 0, 2, 2},
        {"Scale=abc\nFrameRate=12x\nVersion=amiga\nMonitor=green", 3, 8, 3, 0},
        {"Scale=+5\nFrameRate= 7 \nVersion=amigaa\nMonitor=wh\xd1\x96te", 5, 7, 0, 0},
        {"Scale=99999999999\nFrameRate=-99999999999\nVersion=Amiga\nMonitor=", 3, 8, 0, 0},
        {"Scale=2147483647\nFrameRate=\nVersion=\nMonitor=GREEN", 6, 8, 0, 0},
        {"Scale=0x5\nFrameRate=3.5", 3, 8, 0, 0},
        {"Scale=-2147483648\nFrameRate=100", 1, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        StoredFile f(std::string("[Launcher]\n") + c.lines + "\n");
        const LauncherSettings s = ReadLauncherSettings(f.store, "/opt/vk");
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.frameRate, c.frameRate);
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.monitor, c.monitor);
    }
}

TEST(LauncherSettings, GarbageLinesLoseOnlyWhatIsBad)
{
    StoredFile f("junk before any group\n"
                 "[Keys]\n"
                 "this line has no equals sign\n"
                 "accelerate=garbage\n"
                 "brake=999999999999999999999999\n"
                 "steer_left=17\n"
                 "=\n"
                 "[Launcher]\n"
                 "Monitor=white\n"
                 "Scale=5\n");
    const keys::KeyCodes k = keys::LoadKeys(f.store);
    EXPECT_EQ(k[0], 0x148);
    EXPECT_EQ(k[1], 0x150);
    EXPECT_EQ(k[2], 17);
    const LauncherSettings s = ReadLauncherSettings(f.store, "/opt/vk");
    EXPECT_EQ(s.monitor, 2);
    EXPECT_EQ(s.scale, 5);
    EXPECT_EQ(s.version, 0u);  // its group was there, the entry not
}

TEST(LauncherSettings, StoredKeysThatCannotBeBoundReadAsDefaults)
{
    struct Case {
        int stored;
        int want;  // -1: the action's default
    };
    const Case cases[] = {
        {0, 0},         // no key survives a restart
        {3, 3},         // the digit 2
        {0x101E, 0x101E},
        {0x150, 0x150},
        {71, -1},       // Keypad 7 keeps its job
        {42, -1},       // Shift alone
        {0x54, -1},     // no name
        {0x81E, -1},    // bit 0x800 is outside the key-code space
        {0x9E, -1},     // so is 0x80
        {0x1001E, -1},  // and everything above 0x7FFF
        {-1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoredFile f("[Keys]\ngate=" + std::to_string(c.stored) + "\n");
        EXPECT_EQ(keys::LoadKeys(f.store)[9], c.want < 0 ? 0x18 : c.want);
    }
}

TEST(LauncherSettings, SavedKeysAreAllWrittenInDecimal)
{
    TempDir dir;
    SettingsStore store(W(dir.path()));
    keys::KeyCodes codes = keys::DefaultCodes();
    codes[1] = 0;
    codes[15] = 0x7148;
    keys::SaveKeys(codes, store);
    const std::string text = FileText(dir);
    EXPECT_NE(text.find("accelerate=328\nbrake=0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sound=29000\n"), std::string::npos) << text;
    EXPECT_EQ(keys::LoadKeys(SettingsStore(W(dir.path()))), codes);
}

TEST(LauncherSettings, LauncherGroupIsWrittenInOrderWithDefaultFoldersEmpty)
{
    struct Case {
        const char* dos;
        const char* amiga;
        const char* wantDos;
        const char* wantAmiga;
    };
    const Case cases[] = {
        {"/opt/vk/Game", "/opt/vk/Game Amiga", "", ""},
        {"/opt/vk/Game/", "/opt/vk/x/../Game Amiga", "", ""},
        // Relative folders are where the game runs: below the launcher.
        {"Game", "./Game Amiga", "", ""},
        {"/opt/vk/game", "Game Amiga/disk", "/opt/vk/game", "Game Amiga/disk"},
        {"", "/elsewhere", "", "/elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos);
        TempDir dir;
        SettingsStore store(W(dir.path()));
        LauncherSettings s;
        s.version = 2;
        s.folders = {W(c.dos), W(c.amiga)};
        s.scale = 4;
        s.frameRate = 0;
        s.biosKeys = true;
        s.monitor = 1;
        WriteLauncherSettings(s, store, "/opt/vk");
        EXPECT_EQ(FileText(dir), std::string("[Launcher]\nVersion=herc\nGameFolderDOS=") + c.wantDos +
                                     "\nGameFolderAmiga=" + c.wantAmiga +
                                     "\nScale=4\nFrameRate=0\nBiosKeys=1\nOriginalBugs=0\nMonitor=amber\n");
    }
}

TEST(LauncherSettings, ALineBreakIsNeverWrittenIntoTheFile)
{
    TempDir dir;
    SettingsStore store(W(dir.path()));
    store.WriteString("Launcher", "GameFolderDOS", "/good");
    store.WriteString("Launcher", "GameFolderDOS", "/x\n[Keys]\naccelerate=2");
    store.WriteString("Launcher", "GameFolderAmiga", "/y\rz");
    SettingsStore again(W(dir.path()));
    EXPECT_EQ(again.ReadString("Launcher", "GameFolderDOS", ""), "/good");
    EXPECT_EQ(again.ReadString("Launcher", "GameFolderAmiga", "none"), "none");
    EXPECT_EQ(again.ReadInt("Keys", "accelerate", 328), 328);
}

// The file is UTF-8 whatever its first bytes say: a UTF-8 byte-order mark
// is skipped, and a line that is not UTF-8 (every line of a UTF-16 file)
// reads as damaged and is gone once the file is written again, all of it
// in UTF-8 with nothing of the old bytes behind.
TEST(LauncherSettings, TheFileIsUtf8WhateverItsStartSays)
{
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[Launcher]\r\nScale=5\r\nMonitor=amber\r\n[Keys]\r\nbrake=17\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string file;
        int scale, frameRate;
        std::string monitor, written;
    };
    const Case cases[] = {
        {"UTF-16 with its mark", utf16, 3, 8, "green", "[Keys]\nbrake=12\n\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[Launcher]\nScale=5\nMonitor=wh\xD1\x96te\n", 5, 8, "wh\xD1\x96te",
         "[Launcher]\nScale=5\nMonitor=wh\xD1\x96te\n[Keys]\nbrake=12\n"},
        {"lines not UTF-8 or with a NUL",
         std::string("[Launcher]\nMonitor=\xE9""cran\nScale=5\nFrameRate=7") + '\0' + "\n\xC0\xAF=1\n[Keys]\nbrake=\xFF", 5,
         8, "green", "[Launcher]\nScale=5\n[Keys]\nbrake=12\n"},
        {"a mark alone", "\xEF\xBB\xBF", 3, 8, "green", "[Keys]\nbrake=12\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredFile f(c.file);
        EXPECT_EQ(f.store.ReadInt("Launcher", "Scale", 3), c.scale);
        EXPECT_EQ(f.store.ReadInt("Launcher", "FrameRate", 8), c.frameRate);
        EXPECT_EQ(S(f.store.ReadString("Launcher", "Monitor", "green")), c.monitor);
        EXPECT_EQ(f.store.ReadInt("Keys", "brake", 0x150), 0x150);
        f.store.WriteInt("Keys", "brake", 12);
        EXPECT_EQ(FileText(f.dir), c.written);
        SettingsStore again(W(f.dir.path()));
        EXPECT_EQ(again.ReadInt("Keys", "brake", 0x150), 12);
        EXPECT_EQ(again.ReadInt("Launcher", "Scale", 3), c.scale);
    }
}

// What is saved reads back exactly, any character of any script included;
// a value with a NUL, which would end its line early and run the next entry
// into it, is not written.
TEST(LauncherSettings, WhatIsSavedReadsBackExactly)
{
    TempDir dir;
    const wxString path = W("/Spiele/K\xC3\xA4""fer \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 \xF0\x9F\x9A\x97");
    {
        SettingsStore store(W(dir.path()));
        store.WriteString("Launcher", "GameFolderDOS", path);
        store.WriteString("Launcher", "GameFolderAmiga", "/kept");
        store.WriteString("Launcher", "GameFolderAmiga", wxString("/a\0Scale=6", 10));
        store.WriteInt("Launcher", "Scale", 2);
    }
    EXPECT_EQ(FileText(dir), "[Launcher]\nGameFolderDOS=" + S(path) + "\nGameFolderAmiga=/kept\nScale=2\n");
    SettingsStore again(W(dir.path()));
    EXPECT_EQ(again.ReadString("Launcher", "GameFolderDOS", ""), path);
    EXPECT_EQ(again.ReadString("Launcher", "GameFolderAmiga", ""), "/kept");
    EXPECT_EQ(again.ReadInt("Launcher", "Scale", 3), 2);
}

// A settings file the launcher cannot read is the player's, not ours to
// replace with a file of defaults.
TEST(LauncherSettings, AFileThatCannotBeReadGivesDefaultsAndIsKept)
{
    TempDir big;
    const std::string huge = "[Launcher]\nScale=5\n" + std::string(2 << 20, '#') + "\n";
    big.write("settings.ini", huge);
    TempDir folderNamedLikeTheFile;
    folderNamedLikeTheFile.write("settings.ini/inside", "x");

    for (const TempDir* dir : {&big, &folderNamedLikeTheFile}) {
        SettingsStore store(W(dir->path()));
        EXPECT_EQ(store.ReadInt("Launcher", "Scale", 3), 3);
        store.WriteInt("Launcher", "Scale", 6);
        EXPECT_EQ(store.ReadInt("Launcher", "Scale", 3), 6);  // held in memory
    }
    EXPECT_EQ(FileText(big), huge);
    EXPECT_TRUE(fs::is_directory(folderNamedLikeTheFile.path() + "/settings.ini"));
}

// Writes that do not reach the file are told once, with the file's path;
// the values live on in the store.
TEST(LauncherSettings, AWriteThatFailsIsToldOnceWithThePath)
{
    TempDir dir;
    dir.write("blocked", "");  // a file where the folder should be stops root too
    TempDir big;
    big.write("settings.ini", std::string(2 << 20, '#'));
    struct Case {
        std::string folder;
        bool fails;
    };
    const Case cases[] = {{dir.path() + "/blocked/config", true}, {big.path(), true}, {dir.path(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SettingsStore store(W(c.folder));
        std::vector<std::string> told;
        store.OnWriteFailure([&](const wxString& path) { told.push_back(S(path)); });
        store.WriteInt("Launcher", "Scale", 6);
        store.WriteString("Launcher", "Monitor", "amber");
        store.WriteInt("Keys", "brake", 17);
        EXPECT_EQ(store.ReadInt("Launcher", "Scale", 3), 6);
        if (c.fails) {
            EXPECT_EQ(told, std::vector<std::string>{c.folder + "/settings.ini"});
        } else {
            EXPECT_TRUE(told.empty());
        }
    }
    // Without a handler nothing is told, and nothing is owed to a later one.
    SettingsStore store(W(dir.path() + "/blocked/config"));
    store.WriteInt("Launcher", "Scale", 6);
    int later = 0;
    store.OnWriteFailure([&](const wxString&) { later++; });
    store.WriteInt("Launcher", "Scale", 5);
    store.WriteInt("Launcher", "Scale", 4);
    EXPECT_EQ(later, 1);
}

TEST(LauncherSettings, AFileWithoutReadPermissionGivesDefaultsAndIsKept)
{
    TempDir dir;
    const std::string path = dir.write("settings.ini", "[Launcher]\nScale=5\n");
    fs::permissions(path, fs::perms::none);
    if (std::ifstream(path).is_open())
        GTEST_SKIP() << "permissions do not bind this user";
    SettingsStore store(W(dir.path()));
    EXPECT_EQ(store.ReadInt("Launcher", "Scale", 3), 3);
    store.WriteInt("Launcher", "Scale", 6);
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(FileText(dir), "[Launcher]\nScale=5\n");
}

TEST(LauncherSettings, FolderIsBelowTheXdgConfigurationFolder)
{
    EXPECT_EQ(S(SettingsFolderFor("/x/cfg", "/home/u")), "/x/cfg/Velkaromba Launcher");
    EXPECT_EQ(S(SettingsFolderFor("", "/home/u")), "/home/u/.config/Velkaromba Launcher");
    // The XDG rules ignore a relative path.
    EXPECT_EQ(S(SettingsFolderFor("cfg", "/home/u")), "/home/u/.config/Velkaromba Launcher");

    TempDir dir;
    const std::string config = dir.path() + "/deep/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(S(SettingsFolder()), config + "/Velkaromba Launcher");
    EXPECT_TRUE(fs::is_directory(config + "/Velkaromba Launcher"));
}

TEST(LauncherSettings, WindowPlaceText)
{
    struct Case {
        const char* text;
        bool ok;
        int x;
        int y;
    };
    const Case cases[] = {
        {"10,20", true, 10, 20},      {" -1500, 30", true, -1500, 30}, {"+5,-6", true, 5, -6},
        {"1,2junk", true, 1, 2},      {"10,abc", false, 0, 0},         {"10", false, 0, 0},
        {"", false, 0, 0},            {"10 ,20", false, 0, 0},         {"99999999999,1", false, 0, 0},
        {"1,-2147483649", false, 0, 0}, {"-2147483648,2147483647", true, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WindowPlace p{77, 77};
        EXPECT_EQ(ParseWindowPlace(c.text, &p), c.ok);
        if (c.ok) {
            EXPECT_EQ(p.x, c.x);
            EXPECT_EQ(p.y, c.y);
            EXPECT_EQ(S(FormatWindowPlace(p)), std::to_string(c.x) + "," + std::to_string(c.y));
        }
    }
}

TEST(LauncherSettings, WindowPlaceMustShowOnADisplay)
{
    // A primary display and one to its left.
    auto onDisplay = [](int x, int y) { return x >= -1920 && x < 1920 && y >= 0 && y < 1080; };
    struct Case {
        WindowPlace at;
        int width;
        bool shown;
    };
    const Case cases[] = {
        {{-1500, 100}, 400, true},   {{5000, 5000}, 400, false}, {{1700, 100}, 600, true},
        {{1915, 100}, 400, false},   {{100, -8}, 400, true},     {{100, -9}, 400, false},
        {{INT_MAX, INT_MAX}, 400, false}, {{INT_MIN, 0}, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        EXPECT_EQ(PlaceIsOnDisplay(c.at, c.width, onDisplay), c.shown);
    }
}
