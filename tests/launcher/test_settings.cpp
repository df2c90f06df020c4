#include "fixture_files.h"
#include "launcher_settings.h"
#include "settings.h"
#include "system_folders.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string S(const wxString& text) { return text.utf8_string(); }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// The system's folder separator, and a launcher folder written in its way.
#ifdef _WIN32
const std::string kSep = "\\";
const std::string kBase = "C:\\opt\\vk";
#else
const std::string kSep = "/";
const std::string kBase = "/opt/vk";
#endif

std::string SettingsFile(const std::string& folder)
{
    return folder + kSep + "settings.ini";
}

// The file's text with its lines ended by LF. The store writes the
// system's own line ends: CR LF on Windows.
std::string FileText(const TempDir& dir)
{
    const bytes b = read_file(SettingsFile(dir.path()));
    std::string text(b.begin(), b.end());
#ifdef _WIN32
    std::string lines;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            lines += text[i];
    return lines;
#else
    return text;
#endif
}

// A store over a settings file with the given text; path names the file
// as the store names it, with the system's own separator.
struct StoredFile {
    explicit StoredFile(const std::string& text)
        : path((dir.write("settings.ini", text), S(W(dir.path()) + wxFILE_SEP_PATH + "settings.ini"))),
          store(W(dir.path()))
    {
    }
    TempDir dir;
    std::string path;
    SettingsStore store;
};

// Every message the library logs while it lives, in place of its boxes and
// windows.
class LogSeen : public wxLog {
public:
    LogSeen() : before_(wxLog::SetActiveTarget(this)) {}
    ~LogSeen() override { wxLog::SetActiveTarget(before_); }
    LogSeen(const LogSeen&) = delete;
    LogSeen& operator=(const LogSeen&) = delete;
    std::vector<std::string> messages;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        messages.push_back(S(message));
    }

private:
    wxLog* before_;
};

// Every value of the group, in one line.
std::string Described(const LauncherSettings& s)
{
    return "version " + std::to_string(s.version) + ", folders " + S(s.folders[0]) + " and " + S(s.folders[1]) +
           ", scale " + std::to_string(s.scale) + ", frame rate " + std::to_string(s.frameRate) + ", BIOS keys " +
           (s.biosKeys ? "on" : "off") + ", original bugs " + (s.originalBugs ? "on" : "off") + ", monitor " +
           std::to_string(s.monitor);
}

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
    const LauncherSettings s = ReadLauncherSettings(store, W(kBase));
    EXPECT_EQ(s.version, 0u);
    EXPECT_EQ(S(s.folders[0]), kBase + kSep + "Game");
    EXPECT_EQ(S(s.folders[1]), kBase + kSep + "Game Amiga");
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.frameRate, 8);
    EXPECT_FALSE(s.biosKeys);
    EXPECT_FALSE(s.originalBugs);
    EXPECT_EQ(s.monitor, 0);
    EXPECT_EQ(keys::LoadKeys(store), keys::DefaultCodes());
    EXPECT_FALSE(fs::exists(SettingsFile(dir.path())));
}

// Numbers are clamped or, when they do not parse, their defaults; texts
// match exactly, case included; any number but 0 ticks an option.
TEST(LauncherSettings, LauncherGroupReadsWithClampsAndExactTexts)
{
    struct Case {
        const char* lines;
        int scale;
        int frameRate;
        unsigned version;
        int monitor;
        bool biosKeys;
        bool originalBugs;
    };
    const Case cases[] = {
        {"Scale=9\nFrameRate=250\nVersion=EGA\nMonitor=Amber", 6, 100, 0, 0, false, false},
        {"Scale=0\nFrameRate=-1\nVersion=cga\nMonitor=amber", 1, 0, 1, 1, false, false},
        {"Scale=-4\nFrameRate=0\nVersion=herc\nMonitor=white", 1, 0, 2, 2, false, false},
        {"Scale=abc\nFrameRate=12x\nVersion=amiga\nMonitor=green", 3, 8, 3, 0, false, false},
        {"Scale=+5\nFrameRate= 7 \nVersion=amigaa\nMonitor=wh\xd1\x96te", 5, 7, 0, 0, false, false},
        {"Scale=99999999999\nFrameRate=-99999999999\nVersion=Amiga\nMonitor=", 3, 8, 0, 0, false, false},
        {"Scale=2147483647\nFrameRate=\nVersion=\nMonitor=GREEN", 6, 8, 0, 0, false, false},
        {"Scale=0x5\nFrameRate=3.5", 3, 8, 0, 0, false, false},
        {"Scale=-2147483648\nFrameRate=100", 1, 100, 0, 0, false, false},
        // The Options page's two boxes, each ticked by its own entry.
        {"BiosKeys=1\nOriginalBugs=1", 3, 8, 0, 0, true, true},
        {"Scale=2\nBiosKeys=1\nOriginalBugs=0", 2, 8, 0, 0, true, false},
        {"BiosKeys=0\nOriginalBugs=1\nVersion=amiga", 3, 8, 3, 0, false, true},
        {"OriginalBugs=-3\nBiosKeys=2\nMonitor=white", 3, 8, 0, 2, true, true},
        {"BiosKeys=7", 3, 8, 0, 0, true, false},
        {"OriginalBugs=1", 3, 8, 0, 0, false, true},
        {"BiosKeys=yes\nOriginalBugs=", 3, 8, 0, 0, false, false},
        {"BiosKeys=0\nOriginalBugs=0x1", 3, 8, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        StoredFile f(std::string("[Launcher]\n") + c.lines + "\n");
        const LauncherSettings s = ReadLauncherSettings(f.store, W(kBase));
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.frameRate, c.frameRate);
        EXPECT_EQ(s.version, c.version);
        EXPECT_EQ(s.monitor, c.monitor);
        EXPECT_EQ(s.biosKeys, c.biosKeys);
        EXPECT_EQ(s.originalBugs, c.originalBugs);
    }
}

// Everything the group holds comes back from the file as it was written,
// from a store made afresh.
TEST(LauncherSettings, TheLauncherGroupMakesTheRoundTrip)
{
    struct Case {
        unsigned version;
        bool biosKeys;
        bool originalBugs;
        int scale;
        int frameRate;
        int monitor;
    };
    const Case cases[] = {
        {3, true, true, 5, 37, 2},
        {1, true, false, 1, 0, 1},
        {2, false, true, 6, 100, 0},
        {0, false, false, 2, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TempDir dir;
        LauncherSettings s;
        s.version = c.version;
        // clang-format off
        s.folders = {W(kBase + kSep + "dos" + kSep + "K\xC3\xA4" "fer"), W(kBase + kSep + "disk.adf")};
        // clang-format on
        s.scale = c.scale;
        s.frameRate = c.frameRate;
        s.biosKeys = c.biosKeys;
        s.originalBugs = c.originalBugs;
        s.monitor = c.monitor;
        {
            SettingsStore store(W(dir.path()));
            WriteLauncherSettings(s, store, W(kBase));
        }
        EXPECT_EQ(Described(ReadLauncherSettings(SettingsStore(W(dir.path())), W(kBase))), Described(s));
    }
}

// Lines that say nothing to the store are kept all the same, and written
// back as they were.
TEST(LauncherSettings, GarbageLinesLoseOnlyWhatIsBad)
{
    const std::string lines = "junk before any group\n"
                              "[Keys]\n"
                              "this line has no equals sign\n"
                              "accelerate=garbage\n"
                              "brake=999999999999999999999999\n"
                              "steer_left=17\n"
                              "=\n"
                              "[Launcher]\n"
                              "Monitor=white\n"
                              "Scale=5\n";
    StoredFile f(lines);
    const keys::KeyCodes k = keys::LoadKeys(f.store);
    EXPECT_EQ(k[0], 0x148);
    EXPECT_EQ(k[1], 0x150);
    EXPECT_EQ(k[2], 17);
    const LauncherSettings s = ReadLauncherSettings(f.store, W(kBase));
    EXPECT_EQ(s.monitor, 2);
    EXPECT_EQ(s.scale, 5);
    EXPECT_EQ(s.version, 0u);  // its group was there, the entry not
    f.store.WriteInt("Launcher", "Scale", 4);
    std::string want = lines;
    want.replace(want.find("Scale=5"), 7, "Scale=4");
    EXPECT_EQ(FileText(f.dir), want);
}

TEST(LauncherSettings, StoredKeysThatCannotBeBoundReadAsDefaults)
{
    struct Case {
        int stored;
        int want;  // -1: the action's default
    };
    const Case cases[] = {
        {0, 0},  // no key survives a restart
        {3, 3},  // the digit 2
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
#ifdef _WIN32
    // Windows' file names ignore case, so the comparison does too.
    const Case cases[] = {
        {"C:\\opt\\vk\\Game", "C:\\opt\\vk\\Game Amiga", "", ""},
        {"C:\\opt\\vk\\Game\\", "c:\\OPT\\vk\\x\\..\\game amiga", "", ""},
        {"Game", ".\\Game Amiga", "", ""},
        {"C:\\opt\\vk\\Gamez", "Game Amiga\\disk", "C:\\opt\\vk\\Gamez", "Game Amiga\\disk"},
        {"", "D:\\elsewhere", "", "D:\\elsewhere"},
    };
#else
    const Case cases[] = {
        {"/opt/vk/Game", "/opt/vk/Game Amiga", "", ""},
        {"/opt/vk/Game/", "/opt/vk/x/../Game Amiga", "", ""},
        // Relative folders are where the game runs: below the launcher.
        {"Game", "./Game Amiga", "", ""},
        {"/opt/vk/game", "Game Amiga/disk", "/opt/vk/game", "Game Amiga/disk"},
        {"", "/elsewhere", "", "/elsewhere"},
    };
#endif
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
        WriteLauncherSettings(s, store, W(kBase));
#ifdef _WIN32
        const bytes raw = read_file(SettingsFile(dir.path()));
        EXPECT_EQ(std::count(raw.begin(), raw.end(), '\r'), 9) << "a line not ended by CR LF";
#endif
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

// text (UTF-8) in UTF-16 or UTF-32 of either byte order, after its mark.
std::string Encoded(const std::string& text, int width, bool big)
{
    std::string out;
    auto unit = [&](uint32_t u) {
        for (int i = 0; i < width; i++) out += char(u >> (8 * (big ? width - 1 - i : i)) & 0xFF);
    };
    unit(0xFEFF);
    const std::wstring wide = W(text).ToStdWstring();
    for (size_t i = 0; i < wide.size(); i++) {
        uint32_t code = uint32_t(wide[i]);
        // Where wchar_t is UTF-16 (Windows) a character past U+FFFF comes
        // as two units.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size())
            code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(wide[++i]) - 0xDC00);
        if (width == 2 && code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

// The file is read in the encoding its mark names, without a mark as UTF-8
// or, when any of it is not, all of it as Latin-1; every value reads as the
// text it holds, and every line survives the next write, in UTF-8.
TEST(LauncherSettings, TheFileIsReadInItsOwnEncodingAndWrittenInUtf8)
{
    const std::string folder = "C:\\Spiele\\K\xC3\xB6nig \xE3\x82\xB2 \xF0\x9F\x9A\x97";
    const std::string lines = "; mine\r\n[Launcher]\r\nGameFolderDOS=" + folder + "\r\nScale=5\r\n[Keys]\r\nbrake=17\r\n";
    const std::string written = "; mine\n[Launcher]\nGameFolderDOS=" + folder + "\nScale=5\n[Keys]\nbrake=12\n";
    struct Case {
        const char* name;
        std::string file;
        std::string folder;  // GameFolderDOS as read
        int scale;
        std::string written;
    };
    // clang-format off
    const Case cases[] = {
        {"UTF-16 little-endian", Encoded(lines, 2, false), folder, 5, written},
        {"UTF-16 big-endian", Encoded(lines, 2, true), folder, 5, written},
        {"UTF-32 little-endian", Encoded(lines, 4, false), folder, 5, written},
        {"UTF-32 big-endian", Encoded(lines, 4, true), folder, 5, written},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + lines, folder, 5, written},
        // an editor that added its mark again
        {"UTF-8 with two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + lines, folder, 5, written},
        {"UTF-16 with a second mark", Encoded("\xEF\xBB\xBF" + lines, 2, false), folder, 5, written},
        {"UTF-8 without a mark", lines, folder, 5, written},
        {"Latin-1", "[Launcher]\nGameFolderDOS=/spiele/k\xF6nig \xA3\xFF\nScale=5\n",
         "/spiele/k\xC3\xB6nig \xC2\xA3\xC3\xBF", 5,
         "[Launcher]\nGameFolderDOS=/spiele/k\xC3\xB6nig \xC2\xA3\xC3\xBF\nScale=5\n[Keys]\nbrake=12\n"},
        // one Latin-1 byte makes all of it Latin-1, the UTF-8 line too
        {"UTF-8 and Latin-1 lines", "[Launcher]\nGameFolderDOS=/k\xC3\xB6nig\nMonitor=\xE9" "cran\n",
         "/k\xC3\x83\xC2\xB6nig", 3,
         "[Launcher]\nGameFolderDOS=/k\xC3\x83\xC2\xB6nig\nMonitor=\xC3\xA9" "cran\n[Keys]\nbrake=12\n"},
        // its entries stay in their own group, not in the one above
        {"a Latin-1 group line", "[Launcher]\nScale=5\n[Ordner\xE9]\nScale=2\nGameFolderDOS=/x\n", "", 5,
         "[Launcher]\nScale=5\n[Ordner\xC3\xA9]\nScale=2\nGameFolderDOS=/x\n[Keys]\nbrake=12\n"},
        {"CR line ends", "[Launcher]\rScale=5\rGameFolderDOS=/r\xE9\r[Keys]\rbrake=17", "/r\xC3\xA9", 5,
         "[Launcher]\nScale=5\nGameFolderDOS=/r\xC3\xA9\n[Keys]\nbrake=12\n"},
        // read as one blank line
        {"a mark alone", "\xFF\xFE", "", 3, "[Keys]\nbrake=12\n\n"},
        {"marks alone", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF", "", 3, "[Keys]\nbrake=12\n\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredFile f(c.file);
        EXPECT_EQ(S(f.store.ReadString("Launcher", "GameFolderDOS", "")), c.folder);
        EXPECT_EQ(f.store.ReadInt("Launcher", "Scale", 3), c.scale);
        f.store.WriteInt("Keys", "brake", 12);
        EXPECT_EQ(FileText(f.dir), c.written);
        const SettingsStore again(W(f.dir.path()));
        EXPECT_EQ(again.Entries(), f.store.Entries());
        EXPECT_EQ(S(again.ReadString("Launcher", "GameFolderDOS", "")), c.folder);
    }
    StoredFile ordner("[Launcher]\nScale=5\n[Ordner\xE9]\nScale=2\n");
    EXPECT_EQ(ordner.store.ReadInt(W("Ordner\xC3\xA9"), "Scale", 3), 2);
}

// What is saved reads back exactly, any character of any script included;
// a value with a NUL, which would end its line early and run the next entry
// into it, is not written.
TEST(LauncherSettings, WhatIsSavedReadsBackExactly)
{
    TempDir dir;
    // clang-format off
    const wxString path = W("/Spiele/K\xC3\xA4""fer \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 \xF0\x9F\x9A\x97");
    // clang-format on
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
// replace with a file of defaults: one far too large, a folder in its
// place, or bytes that are no text. The store reads nothing of it, holds
// its writes in memory, and says at the first that they do not reach it.
TEST(LauncherSettings, AFileThatCannotBeReadGivesDefaultsAndIsKept)
{
    const std::string lines = "[Launcher]\nScale=5\nGameFolderDOS=/k\xC3\xB6nig\n";
    const std::string utf16 = Encoded(lines, 2, false), utf32 = Encoded(lines, 4, true);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"far too large", lines + std::string(2 << 20, '#') + "\n"},
        {"UTF-16 with a byte left over", utf16 + "\n"},
        {"UTF-16 with a high surrogate alone", utf16 + std::string("\x3D\xD8", 2)},
        {"UTF-16 with a low surrogate alone", utf16.substr(0, 6) + std::string("\x00\xDC", 2) + utf16.substr(6)},
        {"UTF-16 with two high surrogates", utf16 + std::string("\x3D\xD8\x3D\xD8\x97\xDE", 6)},
        {"UTF-32 beyond U+10FFFF", utf32 + std::string("\x00\x11\x00\x00", 4)},
        {"UTF-32 with a surrogate", utf32 + std::string("\x00\x00\xD8\x00", 4)},
        {"UTF-32 with three bytes left over", utf32 + std::string("\x00\x00\x00", 3)},
        {"not UTF-8 after a UTF-8 mark", "\xEF\xBB\xBF[Launcher]\nScale=5\nGameFolderDOS=/k\xF6nig\n"},
        {"an overlong form after a UTF-8 mark", "\xEF\xBB\xBF" + lines + "\xC0\xAF\n"},
        {"UTF-16 that lost its mark", utf16.substr(2)},
        {"NULs after the text", lines + std::string(6, '\0')},
        {"a NUL in a value", "[Launcher]\nScale=5\nMonitor=am" + std::string(1, '\0') + "ber\n"},
        {"a NUL in a group line", "[Launcher]\nScale=5\n[Ord" + std::string(1, '\0') + "ner]\nScale=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredFile f(c.file);
        std::vector<std::string> told;
        f.store.OnWriteFailure([&](const wxString& path) { told.push_back(S(path)); });
        EXPECT_EQ(f.store.ReadInt("Launcher", "Scale", 3), 3);
        EXPECT_TRUE(f.store.Entries().empty());
        f.store.WriteInt("Launcher", "Scale", 6);
        f.store.WriteString("Launcher", "GameFolderDOS", "/elsewhere");
        EXPECT_EQ(f.store.ReadInt("Launcher", "Scale", 3), 6);  // held in memory
        EXPECT_EQ(told, std::vector<std::string>{f.path});
        EXPECT_EQ(FileText(f.dir), c.file);
    }

    TempDir folderNamedLikeTheFile;
    folderNamedLikeTheFile.write("settings.ini/inside", "x");
    SettingsStore store(W(folderNamedLikeTheFile.path()));
    EXPECT_EQ(store.ReadInt("Launcher", "Scale", 3), 3);
    store.WriteInt("Launcher", "Scale", 6);
    EXPECT_EQ(store.ReadInt("Launcher", "Scale", 3), 6);
    EXPECT_TRUE(fs::is_directory(SettingsFile(folderNamedLikeTheFile.path())));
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
            EXPECT_EQ(told, std::vector<std::string>{SettingsFile(c.folder)});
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

// A key the player marked unchangeable keeps the file's value at every
// write, without a word: the library would put up a warning box at each
// save, and the launcher would stay open until it was dismissed.
TEST(LauncherSettings, AnUnchangeableKeyKeepsItsValueWithoutAWord)
{
    const std::string lines = "[Launcher]\n!Scale=2\nMonitor=green\n";
    StoredFile f(lines);
    std::vector<std::string> told;
    f.store.OnWriteFailure([&](const wxString& path) { told.push_back(S(path)); });
    {
        LogSeen log;
        LauncherSettings s = ReadLauncherSettings(f.store, W(kBase));
        EXPECT_EQ(s.scale, 2);
        s.scale = 5;
        s.monitor = 1;
        WriteLauncherSettings(s, f.store, W(kBase));
        f.store.WriteString("Launcher", "Scale", "6");
        EXPECT_EQ(log.messages, std::vector<std::string>{});
    }
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(f.store.ReadInt("Launcher", "Scale", 3), 2);
    const std::string text = FileText(f.dir);
    EXPECT_EQ(text.substr(0, lines.size()), "[Launcher]\n!Scale=2\nMonitor=amber\n") << text;
    EXPECT_EQ(ReadLauncherSettings(SettingsStore(W(f.dir.path())), W(kBase)).scale, 2);
}

#ifndef _WIN32
// Links are for the administrator alone on Windows.
// A settings file that is a link (kept with the player's other files
// elsewhere): every write goes to the file it leads to, and the link stays.
TEST(LauncherSettings, ASettingsFileThatIsALinkIsWrittenWhereItLeads)
{
    const std::string lines = "[Launcher]\nScale=5\n";
    struct Case {
        const char* name;
        // The link's text, and the file it leads to, below the folder.
        std::string link, leads_to;
        bool exists;
    };
    const Case cases[] = {
        {"to a file in another folder", "", "elsewhere/mine.ini", true},
        {"relative", "elsewhere/mine.ini", "elsewhere/mine.ini", true},
        {"through a second link", "hop", "elsewhere/mine.ini", true},
        {"to a file not yet made", "", "elsewhere/new.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string target = dir.path() + "/" + c.leads_to;
        fs::create_directories(fs::path(target).parent_path());
        if (c.exists)
            write_file(target, bytes(lines.begin(), lines.end()));
        if (c.link == "hop")
            fs::create_symlink(target, dir.path() + "/hop");
        const std::string link = dir.path() + "/settings.ini";
        const std::string link_text = c.link.empty() ? target : c.link;
        fs::create_symlink(link_text, link);
        {
            SettingsStore store(W(dir.path()));
            EXPECT_EQ(store.ReadInt("Launcher", "Scale", 3), c.exists ? 5 : 3);
            store.WriteInt("Launcher", "Scale", 4);
        }
        ASSERT_TRUE(fs::is_symlink(link)) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(link).string(), link_text);
        const bytes b = read_file(target);
        EXPECT_EQ(std::string(b.begin(), b.end()), "[Launcher]\nScale=4\n");
        EXPECT_EQ(SettingsStore(W(dir.path())).ReadInt("Launcher", "Scale", 3), 4);
    }
    // A link that leads round in a circle is no file to read or write.
    TempDir dir;
    fs::create_symlink("settings.ini", dir.path() + "/settings.ini");
    SettingsStore store(W(dir.path()));
    std::vector<std::string> told;
    store.OnWriteFailure([&](const wxString& path) { told.push_back(S(path)); });
    store.WriteInt("Launcher", "Scale", 4);
    EXPECT_EQ(told, std::vector<std::string>{dir.path() + "/settings.ini"});
    EXPECT_EQ(fs::read_symlink(dir.path() + "/settings.ini").string(), "settings.ini");
}

TEST(LauncherSettings, FolderIsBelowTheXdgConfigurationFolder)
{
    EXPECT_EQ(S(SettingsFolderIn(XdgConfigFolder("/x/cfg", "/home/u"))), "/x/cfg/Velkaromba Launcher");
    EXPECT_EQ(S(SettingsFolderIn(XdgConfigFolder("", "/home/u"))), "/home/u/.config/Velkaromba Launcher");
    // The XDG rules ignore a relative path.
    EXPECT_EQ(S(SettingsFolderIn(XdgConfigFolder("cfg", "/home/u"))), "/home/u/.config/Velkaromba Launcher");

    TempDir dir;
    const std::string config = dir.path() + "/deep/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(S(SettingsFolder()), config + "/Velkaromba Launcher");
    EXPECT_TRUE(fs::is_directory(config + "/Velkaromba Launcher"));
}
#else
TEST(LauncherSettings, FolderIsInTheRoamingApplicationDataFolder)
{
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    EXPECT_EQ(S(UserConfigFolder()), S(wxString(appData)));
    EXPECT_EQ(S(SettingsFolderIn("C:\\Users\\u\\AppData\\Roaming")),
              "C:\\Users\\u\\AppData\\Roaming\\Velkaromba Launcher");
    EXPECT_EQ(S(SettingsFolder()), S(wxString(appData)) + "\\Velkaromba Launcher");
    EXPECT_TRUE(fs::is_directory(std::string(appData) + "\\Velkaromba Launcher"));
}
#endif

TEST(LauncherSettings, WindowPlaceText)
{
    struct Case {
        const char* text;
        bool ok;
        int x;
        int y;
    };
    // clang-format off
    const Case cases[] = {
        {"10,20", true, 10, 20},      {" -1500, 30", true, -1500, 30}, {"+5,-6", true, 5, -6},
        {"1,2junk", true, 1, 2},      {"10,abc", false, 0, 0},         {"10", false, 0, 0},
        {"", false, 0, 0},            {"10 ,20", false, 0, 0},         {"99999999999,1", false, 0, 0},
        {"1,-2147483649", false, 0, 0}, {"-2147483648,2147483647", true, INT_MIN, INT_MAX},
    };
    // clang-format on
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
    // clang-format off
    const Case cases[] = {
        {{-1500, 100}, 400, true},   {{5000, 5000}, 400, false}, {{1700, 100}, 600, true},
        {{1915, 100}, 400, false},   {{100, -8}, 400, true},     {{100, -9}, 400, false},
        {{INT_MAX, INT_MAX}, 400, false}, {{INT_MIN, 0}, 400, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        EXPECT_EQ(PlaceIsOnDisplay(c.at, c.width, onDisplay), c.shown);
    }
}
