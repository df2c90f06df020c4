#pragma once

#include <wx/string.h>

#include <array>

// The launcher's own model of the game's bindable keys: the action table,
// key names, the keys the games keep for themselves, and the --keys list.
//
// A key code holds a set-1 make code in bits 0-6, 0x100 for an extended
// (E0) key, 0x1000 Shift, 0x2000 Ctrl and 0x4000 Alt; 0 is no key. The
// launcher keeps codes in int so the key dialog can answer -1 (cancelled).
namespace keys {

inline constexpr int kActionCount = 16;
inline constexpr int kExtended = 0x100;
inline constexpr int kShift = 0x1000;
inline constexpr int kCtrl = 0x2000;
inline constexpr int kAlt = 0x4000;
// Every bit a game program accepts in a key list.
inline constexpr int kValidBits = 0x717F;

// Versions masks: 1 the DOS programs, 2 the Amiga program, 3 both.
inline constexpr int kDosMask = 1;
inline constexpr int kAmigaMask = 2;

using KeyCodes = std::array<int, kActionCount>;

struct KeyAction {
    const char* name;
    const char* label;
    int defaultCode;
    int group;     // index into kActionGroups
    int versions;  // mask of the versions that have the action
};

// Row for row the game programs' own action table: names, defaults and
// masks must stay equal, because only keys that differ are passed on.
extern const std::array<KeyAction, kActionCount> kKeyActions;
extern const std::array<const char*, 2> kActionGroups;

struct KeptKey {
    const char* keysText;
    const char* jobText;
};
extern const std::array<KeptKey, 6> kKeptKeys;

// The key's name without modifiers, or nullptr when it has none.
const char* BaseKeyName(int code);
// "Ctrl+", "Alt+", "Shift+" and the base name; "(none)" for an unnamed key.
wxString KeyLabel(int code);
// Why the code cannot be bound; the empty text when it can.
const char* RefusalReason(int code);
// True for a code a stored setting may hold: named, not refused, and with no
// bit the game programs would refuse in a key list.
bool IsBindable(int code);
KeyCodes DefaultCodes();
// The --keys value for a version mask: "%s=0x%X" items joined by ",", only
// for the version's actions whose code differs from the default.
wxString FormatKeysOption(const KeyCodes& codes, int mask);
// "DOS", "Amiga", or empty for a mask of both (or anything else).
const char* VersionTag(int mask);

}  // namespace keys
