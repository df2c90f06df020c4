#pragma once

#include <wx/string.h>

#include <array>

#include "keys.h"
#include "settings.h"
#include "versions.h"

// The launcher's groups of the settings file: "Keys" and "Launcher".

namespace keys {

// One decimal code per action name. A missing or unreadable entry, or one
// holding a key that cannot be bound (no name, refused, or a bit outside
// the key-code space that would make the game refuse the whole list), reads
// as the action's default; 0 stays "no key".
KeyCodes LoadKeys(const SettingsStore& store = Settings());
// All 16 entries, each flushed on its own.
void SaveKeys(const KeyCodes& codes, SettingsStore& store = Settings());

}  // namespace keys

// What the main window shows and starts the game with, as the "Launcher"
// group keeps it.
struct LauncherSettings {
    unsigned version = 0;             // row of kGameVersions
    std::array<wxString, 2> folders;  // [0] the DOS family, [1] the Amiga one
    int scale = 3;                    // 1 to 6
    int frameRate = 8;                // 0 to 100
    bool biosKeys = false;
    bool originalBugs = false;
    int monitor = 0;  // index into kMonitorNames
};

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 6;
inline constexpr int kMinFrameRate = 0;
inline constexpr int kMaxFrameRate = 100;

// Reads the group with its defaults: texts match exactly (case counts),
// numbers are kept within their ranges, and an empty folder is the family's
// default folder below base.
LauncherSettings ReadLauncherSettings(const SettingsStore& store = Settings(),
                                      const wxString& base = LauncherFolder());
// Writes the group in its fixed order, one flush per entry. A folder that
// names the family's default folder is stored as the empty text.
void WriteLauncherSettings(const LauncherSettings& settings, SettingsStore& store = Settings(),
                           const wxString& base = LauncherFolder());
