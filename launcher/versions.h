#pragma once

#include <wx/string.h>

#include <array>

// The four versions the launcher plays, where it finds their programs and
// game files, and what a game start is given.

struct GameVersion {
    const char* key;       // the settings file's Version value
    const char* label;     // the Version page's radio button
    const char* program;   // the game program beside the launcher
    int amiga;             // the Amiga family: its own folder and key mask
    const char* original;  // the file that marks a usable game folder
    const char* needs;     // what the status line asks for
    bool dosOptions;       // takes --frame-rate and --bios-keys
    bool monitor;          // takes --monitor
    bool originalBugs;     // takes --original-bugs
};

extern const std::array<GameVersion, 4> kGameVersions;
extern const std::array<const char*, 3> kMonitorNames;

struct LaunchOptions {
    wxString gameDir;
    int scale = 3;
    int frameRate = 8;
    bool biosKeys = false;
    wxString monitor;
    bool originalBugs = false;
    wxString keyList;  // empty when no key of the version was moved
};

// The folder of the launcher's own program file, without a trailing "/".
wxString LauncherFolder();
// base + "/Game" for the DOS family, base + "/Game Amiga" for the Amiga one.
wxString DefaultGameFolder(bool amiga, const wxString& base = LauncherFolder());
wxString PortExecutablePath(const GameVersion& version, const wxString& base = LauncherFolder());
bool PortInstalled(const GameVersion& version, const wxString& base = LauncherFolder());

// A game runs in the launcher's folder, so a relative game folder means a
// folder below base, whatever the launcher's current directory is.
wxString ResolveGameFolder(const wxString& folder, const wxString& base = LauncherFolder());
// Both folders made absolute against base and normalised, then compared.
bool SameFolder(const wxString& a, const wxString& b, const wxString& base = LauncherFolder());

// The bare name of the version's game file in folder, or empty. The name is
// matched as the game programs match it: exactly, else without regard to
// case, the first by byte order. For the Amiga version a disk image also
// marks the folder: the first "*.adf" (in any case) by byte order that is
// an AmigaDOS image, at least 451,072 bytes long and starting "DOS".
wxString FindGameFile(const GameVersion& version, const wxString& folder,
                      const wxString& base = LauncherFolder());
