/*
 * Moves the key bindings and the launcher's options between the settings store and plain structs.
 * Reading replaces what it cannot use, by the default or by the nearest end of the range, so
 * callers get values they can index and start the game with. Writing goes entry by entry through
 * the store. Both directions take the same base folder, because a default game folder is stored as
 * empty text and worked out again from base.
 */
#include "launcher_settings.h"

#include <algorithm>

namespace keys {

KeyCodes LoadKeys(const SettingsStore& store)
{
    KeyCodes codes{};
    for (int i = 0; i < kActionCount; i++) {
        const KeyAction& a = kKeyActions[i];
        const int v = store.ReadInt("Keys", a.name, a.defaultCode);
        codes[i] = (v == 0 || IsBindable(v)) ? v : a.defaultCode;
    }
    return codes;
}

void SaveKeys(const KeyCodes& codes, SettingsStore& store)
{
    for (int i = 0; i < kActionCount; i++)
        store.WriteInt("Keys", kKeyActions[i].name, codes[i]);
}

}  // namespace keys

namespace {

constexpr const char* kGroup = "Launcher";
// In the order of LauncherSettings::folders, so one index serves both.
constexpr std::array<const char*, 2> kFolderKeys = {"GameFolderDOS", "GameFolderAmiga"};

}  // namespace

LauncherSettings ReadLauncherSettings(const SettingsStore& store, const wxString& base)
{
    LauncherSettings s;
    for (int amiga = 0; amiga < 2; amiga++) {
        s.folders[amiga] = store.ReadString(kGroup, kFolderKeys[amiga], wxEmptyString);
        if (s.folders[amiga].empty())
            s.folders[amiga] = DefaultGameFolder(amiga != 0, base);
    }
    // Text that is no number gives the default, a number out of range its nearest end: "Scale=9"
    // reads as 6, "Scale=big" as 3.
    s.scale = std::clamp(store.ReadInt(kGroup, "Scale", 3), kMinScale, kMaxScale);
    s.frameRate = std::clamp(store.ReadInt(kGroup, "FrameRate", 8), kMinFrameRate, kMaxFrameRate);
    s.biosKeys = store.ReadInt(kGroup, "BiosKeys", 0) != 0;
    s.originalBugs = store.ReadInt(kGroup, "OriginalBugs", 0) != 0;
    const wxString monitor = store.ReadString(kGroup, "Monitor", kMonitorNames[0]);
    for (size_t i = 0; i < kMonitorNames.size(); i++)
        if (monitor == kMonitorNames[i])
            s.monitor = static_cast<int>(i);
    // The row is saved by its key, not its number. A key that matches no row leaves the initial
    // row 0.
    const wxString version = store.ReadString(kGroup, "Version", kGameVersions[0].key);
    for (size_t i = 0; i < kGameVersions.size(); i++)
        if (version == kGameVersions[i].key)
            s.version = static_cast<unsigned>(i);
    return s;
}

void WriteLauncherSettings(const LauncherSettings& s, SettingsStore& store, const wxString& base)
{
    store.WriteString(kGroup, "Version", kGameVersions[s.version < kGameVersions.size() ? s.version : 0].key);
    for (int amiga = 0; amiga < 2; amiga++) {
        const wxString& folder = s.folders[amiga];
        // Storing the default as empty text lets it follow the launcher: with another base, the
        // next read builds the default below that one.
        const bool isDefault = SameFolder(folder, DefaultGameFolder(amiga != 0, base), base);
        store.WriteString(kGroup, kFolderKeys[amiga], isDefault ? wxString() : folder);
    }
    store.WriteInt(kGroup, "Scale", s.scale);
    store.WriteInt(kGroup, "FrameRate", s.frameRate);
    store.WriteInt(kGroup, "BiosKeys", s.biosKeys ? 1 : 0);
    store.WriteInt(kGroup, "OriginalBugs", s.originalBugs ? 1 : 0);
    // monitor is signed, so both ends are checked before it indexes the table.
    const bool knownMonitor = s.monitor >= 0 && s.monitor < static_cast<int>(kMonitorNames.size());
    store.WriteString(kGroup, "Monitor", kMonitorNames[knownMonitor ? s.monitor : 0]);
}
