/*
 * Checks the launcher's key code rules without opening a window, and checks them against the game
 * programs' own key code from keybind.h. The launcher's action table and valid bits must equal the
 * game's, because the launcher sends a list of differences from the defaults. FormatKeysOption
 * writes that list for one version, and kb_parse reads it back into the state that kb_code
 * reports. The other tests pin down labels, refusal texts and version tags.
 */
#include "keybind.h"
#include "keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace keys;

namespace {

// The expected wording is spelled out here, so changing a refusal text in the launcher means
// changing it here too.
const char* const kEsc = "Esc keeps its job in the game (leave the drive).";
const char* const kModifier = "Shift, Ctrl and Alt can only be held with another key.";
const char* const kLock = "The lock keys can't be used.";
const char* const kEnter = "Enter keeps its job in the game.";
const char* const kDiagonal = "Home, Page Up, End and Page Down keep their job: driving diagonally.";
const char* const kKeypad =
    "The keypad's digits keep their job: accelerate, brake, steer and, on the Amiga, fire.";

std::string S(const wxString& text) { return text.utf8_string(); }

}  // namespace

// The launcher passes on only the keys that differ from the defaults, so its
// table must be the game programs' table, row for row.
TEST(LauncherKeys, ActionTableAgreesWithTheGamePrograms)
{
    const KeyCodes defaults = DefaultCodes();
    for (int i = 0; i < kActionCount; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kKeyActions[i].name, kb_actions[i].name);
        EXPECT_EQ(kKeyActions[i].defaultCode, kb_actions[i].default_code);
        EXPECT_EQ(kKeyActions[i].versions, kb_actions[i].versions);
        EXPECT_EQ(defaults[i], kb_actions[i].default_code);
    }
    // Both sides must also agree on which bits a code may hold, or the launcher could accept a
    // code that the game refuses.
    EXPECT_EQ(kValidBits, KB_VALID_BITS);
}

TEST(LauncherKeys, LabelsRefusalsAndBindability)
{
    // A code is a scan code in the low seven bits plus flags: 0x0100 extended, 0x1000 Shift,
    // 0x2000 Ctrl, 0x4000 Alt. So 0x7148 is all three modifiers with extended 0x48, and the label
    // puts them in the order Ctrl, Alt, Shift.
    struct Case {
        int code;
        const char* label;
        const char* refusal;
        bool bindable;
    };
    const Case cases[] = {
        {0x0000, "(none)", "", false},
        {0x2000, "(none)", "", false},  // Ctrl alone
        {0x0054, "(none)", "", false},
        {0x0137, "(none)", "", false},  // extended 0x37 has no name
        {0x0059, "(none)", "", false},
        {0x011D, "Right Ctrl", kModifier, false},
        {0x0138, "Right Alt", kModifier, false},
        {0x0036, "Right Shift", kModifier, false},
        {0x2010, "Ctrl+Q", "", true},
        {0x5039, "Alt+Shift+Space", "", true},
        {0x7148, "Ctrl+Alt+Shift+Up", "", true},
        {0x0148, "Up", "", true},
        {0x0152, "Insert", "", true},
        {0x0153, "Delete", "", true},
        {0x0135, "Keypad /", "", true},
        {0x0048, "Keypad 8", kKeypad, false},
        {0x0051, "Keypad 3", kKeypad, false},
        {0x004A, "Keypad -", "", true},
        {0x004E, "Keypad +", "", true},
        {0x0053, "Keypad .", "", true},
        {0x0147, "Home", kDiagonal, false},
        {0x0151, "Page Down", kDiagonal, false},
        {0x001C, "Enter", kEnter, false},
        {0x011C, "Keypad Enter", kEnter, false},
        {0x401C, "Alt+Enter", kEnter, false},
        {0x2001, "Ctrl+Esc", kEsc, false},
        {0x003A, "Caps Lock", kLock, false},
        {0x0045, "Num Lock", kLock, false},
        {0x0146, "(none)", kLock, false},
        {0x0029, "`", "", true},
        {0x002B, "\\", "", true},
        {0x000E, "Backspace", "", true},
        {0x0057, "F11", "", true},
        {0x0058, "F12", "", true},
        {0x101E, "Shift+A", "", true},
        // Bits outside the key-code space are ignored by the names and rules
        // but make the code unusable: a game would refuse the whole list.
        {0x009E, "A", "", false},
        {0x081E, "A", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(S(KeyLabel(c.code)), c.label);
        // An empty refusal doesn't mean that a key can be used: 0x0054 has no name and no refusal,
        // yet isn't bindable. The reverse also occurs, as 0x0146 has no name but is refused as a
        // lock key.
        EXPECT_STREQ(RefusalReason(c.code), c.refusal);
        EXPECT_EQ(IsBindable(c.code), c.bindable);
    }
}

// 85 plain and 14 extended names, all different: a slip in the name table
// (a shifted row, a lost entry) changes the count or repeats a name.
TEST(LauncherKeys, EveryNamedKeyHasItsOwnName)
{
    std::set<std::string> names;
    int named = 0;
    // The extended flag selects a second set of names for the same scan codes: 0x48 is Keypad 8
    // and 0x148 is Up.
    for (int extended : {0, kExtended}) {
        for (int scan = 0; scan < 0x80; scan++) {
            if (const char* name = BaseKeyName(extended | scan)) {
                named++;
                names.insert(name);
            }
        }
    }
    EXPECT_EQ(named, 99);
    EXPECT_EQ(names.size(), 99u);
}

TEST(LauncherKeys, KeysOptionListsOnlyMovedKeysOfTheVersion)
{
    // Moves are given in any order, but the option follows the action table, so accelerate comes
    // before brake. Pause set to 0x19 appears in neither list because that is its default.
    struct Case {
        std::vector<std::pair<const char*, int>> moved;
        const char* dos;
        const char* amiga;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{{"brake", 0}, {"accelerate", 0x11}}, "accelerate=0x11,brake=0x0", "accelerate=0x11,brake=0x0"},
        {{{"fire", 0x21}}, "", "fire=0x21"},
        {{{"sound_on", 0x2011}}, "sound_on=0x2011", ""},
        {{{"music", 0x7148}, {"shift_up", 0x14B}, {"pause", 0x19}}, "shift_up=0x14B", "music=0x7148"},
    };
    for (const Case& c : cases) {
        KeyCodes codes = DefaultCodes();
        for (const auto& [name, code] : c.moved)
            for (int i = 0; i < kActionCount; i++)
                if (std::strcmp(kKeyActions[i].name, name) == 0)
                    codes[i] = code;
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(S(FormatKeysOption(codes, kDosMask)), c.dos);
        EXPECT_EQ(S(FormatKeysOption(codes, kAmigaMask)), c.amiga);
    }
}

// What the launcher writes, the game programs' own parser reads back.
TEST(LauncherKeys, KeysOptionIsReadByTheGamePrograms)
{
    KeyCodes codes{};
    // The low part 0x10 + i makes every code different, so a mixed-up row shows. Row 1 gets 0x11 +
    // 0x100 = 0x111, and row 6 gets 0x16 + 0x2000 = 0x2016.
    for (int i = 0; i < kActionCount; i++)
        codes[i] = (0x10 + i) | ((i & 1) ? kExtended : 0) | (i % 3 == 0 ? kCtrl : 0);
    // Replaces the code from the loop, so that one row has no key.
    codes[3] = 0;
    kb_init(1);
    ASSERT_TRUE(kb_parse(FormatKeysOption(codes, kDosMask).utf8_str()));
    for (int i = 0; i < kActionCount; i++) {
        SCOPED_TRACE(i);
        // Actions outside the DOS version are left out of the list, so the parser must leave them
        // at their defaults.
        EXPECT_EQ(kb_code(i), (kKeyActions[i].versions & kDosMask) ? codes[i] : kKeyActions[i].defaultCode);
    }
}

TEST(LauncherKeys, VersionTags)
{
    // The argument is a mask, 1 for DOS and 2 for Amiga. An action of both versions, 3, gets no
    // tag.
    EXPECT_STREQ(VersionTag(1), "DOS");
    EXPECT_STREQ(VersionTag(2), "Amiga");
    EXPECT_STREQ(VersionTag(3), "");
    EXPECT_STREQ(VersionTag(0), "");
}
