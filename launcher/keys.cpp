/*
 * Holds the tables of actions, kept keys and key names, and the functions that judge, name and
 * list key codes. The low seven bits of a code pick the key and the 0x100 bit picks the name
 * table, so 0x48 is Keypad 8 and 0x148 is Up. A KeyCodes array has no names of its own: entry i
 * belongs to row i of kKeyActions, so moving a row changes what such an array means.
 */
#include "keys.h"

namespace keys {

// Modifiers are part of a default: 0x2010 is kCtrl plus 0x10, so Sound off starts as Ctrl+Q.
const std::array<KeyAction, kActionCount> kKeyActions = {{
    {"accelerate", "Accelerate", 0x148, 0, 3},
    {"brake", "Brake", 0x150, 0, 3},
    {"steer_left", "Steer left", 0x14B, 0, 3},
    {"steer_right", "Steer right", 0x14D, 0, 3},
    {"shift_up", "Shift up", 0x1E, 0, 1},
    {"shift_down", "Shift down", 0x2C, 0, 1},
    {"fire", "Fire (clutch: shift with it)", 0x39, 0, 2},
    {"pause", "Pause", 0x19, 1, 3},
    {"gearbox", "Gear box always shown", 0x20, 1, 3},
    {"gate", "Gate shifting with the joystick", 0x18, 1, 3},
    {"sound_off", "Sound off", 0x2010, 1, 1},
    {"sound_on", "Sound on", 0x201F, 1, 1},
    {"joystick", "Joystick (a gamepad)", 0x2024, 1, 1},
    {"keyboard", "Keyboard only", 0x2025, 1, 1},
    {"music", "Music on / off", 0x32, 1, 2},
    {"sound", "Sound effects on / off", 0x1F, 1, 2},
}};

const std::array<const char*, 2> kActionGroups = {"Driving", "Game"};

// Text for the key page. RefusalReason does the refusing without reading this table, so a change
// to one needs a matching change to the other.
const std::array<KeptKey, 6> kKeptKeys = {{
    {"Keypad 8 2 4 6", "accelerate, brake, steer"},
    {"Keypad 7 9 1 3", "diagonally"},
    {"Home, PgUp, End, PgDn", "diagonally (DOS)"},
    {"Right Ctrl, Keypad 0", "fire (Amiga)"},
    {"Esc", "leave the drive"},
    {"Alt+Enter", "full screen"},
}};

namespace {

constexpr int kScanMask = 0x7F;
constexpr int kLastPlainName = 0x58;

// Names of the plain (not extended) scan codes 0x00-0x58.
// clang-format off
constexpr std::array<const char*, kLastPlainName + 1> kKeyNames = {
    nullptr, "Esc", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace",
    "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "Enter",
    "Ctrl", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'",
    "`", "Shift", "\\",
    "Z", "X", "C", "V", "B", "N", "M", ",", ".", "/", "Right Shift",
    "Keypad *", "Alt", "Space", "Caps Lock",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "Num Lock", "Scroll Lock",
    "Keypad 7", "Keypad 8", "Keypad 9", "Keypad -", "Keypad 4", "Keypad 5", "Keypad 6",
    "Keypad +", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 0", "Keypad .",
    nullptr, nullptr, nullptr,
    "F11", "F12",
};
// clang-format on
// A short initialiser list would leave the last names silently empty.
static_assert(kKeyNames[kLastPlainName] != nullptr);

// scan is held without the 0x100 bit, because BaseKeyName compares it with the masked code.
struct ExtendedName {
    int scan;
    const char* name;
};

// clang-format off
constexpr std::array<ExtendedName, 14> kExtendedNames = {{
    {0x1C, "Keypad Enter"}, {0x1D, "Right Ctrl"}, {0x35, "Keypad /"}, {0x38, "Right Alt"},
    {0x47, "Home"},         {0x48, "Up"},         {0x49, "Page Up"},  {0x4B, "Left"},
    {0x4D, "Right"},        {0x4F, "End"},        {0x50, "Down"},     {0x51, "Page Down"},
    {0x52, "Insert"},       {0x53, "Delete"},
}};
// clang-format on

}  // namespace

const char* BaseKeyName(int code)
{
    const int s = code & kScanMask;
    if (code & kExtended) {
        for (const ExtendedName& e : kExtendedNames)
            if (e.scan == s)
                return e.name;
        return nullptr;
    }
    // s can reach 0x7F but the table ends at 0x58, so the test keeps the index inside it. Codes 0
    // and 0x54 to 0x56 are inside and still give nullptr.
    return s <= kLastPlainName ? kKeyNames[s] : nullptr;
}

wxString KeyLabel(int code)
{
    const char* base = BaseKeyName(code);
    // Without a base name the modifiers are dropped too: 0 and 0x2000 both read "(none)".
    if (base == nullptr)
        return "(none)";
    wxString label;
    if (code & kCtrl) label += "Ctrl+";
    if (code & kAlt) label += "Alt+";
    if (code & kShift) label += "Shift+";
    return label + base;
}

// The tests run in order, and those before the extended check cover both keys that share a low
// code, such as 0x1C Enter and 0x11C Keypad Enter. A key without a name isn't refused here: 0
// gives the empty text, so callers ask BaseKeyName as well.
const char* RefusalReason(int code)
{
    const int s = code & kScanMask;
    const bool extended = (code & kExtended) != 0;
    if (s == 0x01)
        return "Esc keeps its job in the game (leave the drive).";
    if (s == 0x1D || s == 0x2A || s == 0x36 || s == 0x38)
        return "Shift, Ctrl and Alt can only be held with another key.";
    if (s == 0x3A || s == 0x45 || s == 0x46)
        return "The lock keys can't be used.";
    if (s == 0x1C)
        return "Enter keeps its job in the game.";
    if (s > 0x1C && s <= 0x46)
        return "";
    // This has to come before the keypad test: 0x148 (Up) is free, while 0x48 (Keypad 8) is
    // refused below.
    if (extended)
        return (s == 0x47 || s == 0x49 || s == 0x4F || s == 0x51)
                   ? "Home, Page Up, End and Page Down keep their job: driving diagonally."
                   : "";
    // Keypad - (0x4A) and Keypad + (0x4E) lie among the digits but can be bound.
    if (s >= 0x47 && s <= 0x52 && s != 0x4A && s != 0x4E)
        return "The keypad's digits keep their job: accelerate, brake, steer and, on the Amiga, fire.";
    return "";
}

bool IsBindable(int code)
{
    // The other two functions mask stray bits away, so without the first test 0x9E would pass as
    // 0x1E, the A key. 0 has no name and gives false, though it is a normal entry in KeyCodes.
    return (code & ~kValidBits) == 0 && BaseKeyName(code) != nullptr && *RefusalReason(code) == '\0';
}

KeyCodes DefaultCodes()
{
    KeyCodes codes{};
    for (int i = 0; i < kActionCount; i++)
        codes[i] = kKeyActions[i].defaultCode;
    return codes;
}

// With only Pause moved to F1 the list is "pause=0x3B". An action left without a key is listed as
// well, as "pause=0x0", since 0 differs from its default.
wxString FormatKeysOption(const KeyCodes& codes, int mask)
{
    wxString list;
    for (int i = 0; i < kActionCount; i++) {
        const KeyAction& a = kKeyActions[i];
        if ((a.versions & mask) == 0 || codes[i] == a.defaultCode)
            continue;
        if (!list.empty())
            list += ",";
        list += wxString::Format("%s=0x%X", a.name, static_cast<unsigned>(codes[i]));
    }
    return list;
}

const char* VersionTag(int mask)
{
    if (mask == kDosMask) return "DOS";
    if (mask == kAmigaMask) return "Amiga";
    return "";
}

}  // namespace keys
