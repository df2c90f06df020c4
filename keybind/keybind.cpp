/*
 * Holds which key plays each action and answers which action a key press means and whether an
 * action's key is down now. The bindings start as the table's defaults, and kb_parse overwrites
 * them item by item. kb_lookup compares whole key codes, while kb_held needs a scancode to ask the
 * installed callback about, so a binding is kept in both forms. The functions that read the
 * bindings fill the tables first, so they need no earlier call, but kb_held answers false until
 * kb_set_key_state has installed a callback.
 */
#include "keybind.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// clang-format off
const kb_action kb_actions[KB_ACTIONS] = {
    {"accelerate", 0x148, 3},  {"brake", 0x150, 3},     {"steer_left", 0x14B, 3},
    {"steer_right", 0x14D, 3}, {"shift_up", 0x1E, 1},   {"shift_down", 0x2C, 1},
    {"fire", 0x39, 2},         {"pause", 0x19, 3},      {"gearbox", 0x20, 3},
    {"gate", 0x18, 3},         {"sound_off", 0x2010, 1}, {"sound_on", 0x201F, 1},
    {"joystick", 0x2024, 1},   {"keyboard", 0x2025, 1}, {"music", 0x32, 2},
    {"sound", 0x1F, 2},
};
// clang-format on

static uint16_t keys[KB_ACTIONS];
// Scancode of each entry in keys, kept so that kb_held need not search for it. Code that changes
// keys[i] must change scs[i] with it.
static int scs[KB_ACTIONS];
static int def_scs[KB_ACTIONS];
// A bit mask tested against the table's versions field; 3 admits both sets of actions.
static int version = 3;
static bool active = false;
static bool initialised = false;
static kb_key_down_fn key_down = nullptr;

// USB HID usages (SDL's scancode numbers) of the modifier keys.
// clang-format off
enum {
    SC_LCTRL = 224, SC_LSHIFT = 225, SC_LALT = 226,
    SC_RCTRL = 228, SC_RSHIFT = 229, SC_RALT = 230,
};
// clang-format on

// SDL_Keymod bits.
// clang-format off
enum : unsigned {
    MOD_LSHIFT = 0x0001, MOD_RSHIFT = 0x0002, MOD_LCTRL = 0x0040, MOD_RCTRL = 0x0080,
    MOD_LALT = 0x0100, MOD_RALT = 0x0200,
};
// clang-format on

uint16_t kb_key(int sc)
{
    // Letters a-z are usages 4-29, digits 1-9 and 0 are 30-39.
    // clang-format off
    static const uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    };
    // clang-format on
    if (sc >= 4 && sc <= 29) return letters[sc - 4];
    if (sc >= 30 && sc <= 39) return static_cast<uint16_t>(0x02 + (sc - 30));
    if (sc >= 58 && sc <= 67) return static_cast<uint16_t>(0x3B + (sc - 58));  // F1-F10
    if (sc >= 89 && sc <= 99) {
        // Keypad codes lack the extended bit: keypad 1 gives 0x4F and End 0x14F, so the two can be
        // bound apart.
        static const uint8_t keypad[11] = {0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D,
                                           0x47, 0x48, 0x49, 0x52, 0x53};
        return keypad[sc - 89];
    }
    switch (sc) {
    case 40: return 0x1C;   // Return
    case 41: return 0x01;   // Escape
    case 42: return 0x0E;   // Backspace
    case 43: return 0x0F;   // Tab
    case 44: return 0x39;   // Space
    case 45: return 0x0C;   // minus
    case 46: return 0x0D;   // equals
    case 47: return 0x1A;   // left bracket
    case 48: return 0x1B;   // right bracket
    case 49: return 0x2B;   // backslash
    case 51: return 0x27;   // semicolon
    case 52: return 0x28;   // apostrophe
    case 53: return 0x29;   // grave
    case 54: return 0x33;   // comma
    case 55: return 0x34;   // period
    case 56: return 0x35;   // slash
    case 57: return 0x3A;   // Caps Lock
    case 68: return 0x57;   // F11
    case 69: return 0x58;   // F12
    case 71: return 0x46;   // Scroll Lock
    case 73: return 0x152;  // Insert
    case 74: return 0x147;  // Home
    case 75: return 0x149;  // Page Up
    case 76: return 0x153;  // Delete
    case 77: return 0x14F;  // End
    case 78: return 0x151;  // Page Down
    case 79: return 0x14D;  // Right
    case 80: return 0x14B;  // Left
    case 81: return 0x150;  // Down
    case 82: return 0x148;  // Up
    case 83: return 0x45;   // Num Lock
    case 84: return 0x135;  // keypad divide
    case 85: return 0x37;   // keypad multiply
    case 86: return 0x4A;   // keypad minus
    case 87: return 0x4E;   // keypad plus
    case 88: return 0x11C;  // keypad Enter
    case SC_LCTRL: return 0x1D;
    case SC_LSHIFT: return 0x2A;
    case SC_LALT: return 0x38;
    case SC_RCTRL: return 0x11D;
    case SC_RSHIFT: return 0x36;
    case SC_RALT: return 0x138;
    default: return 0;
    }
}

// The map has no two platform keys on one key part, so the first platform
// key found is the only one.
int kb_scancode_of(uint16_t key_part)
{
    // kb_key gives 0 for a scancode it does not know, so without this test a cleared key would
    // match scancode 1.
    if (key_part == 0)
        return 0;
    for (int sc = 1; sc < 512; sc++)
        if (kb_key(sc) == key_part)
            return sc;
    return 0;
}

// The tables are filled once only, so a kb_init after kb_parse changes the version and leaves the
// parsed bindings in place.
static void ensure_init()
{
    if (initialised)
        return;
    for (int i = 0; i < KB_ACTIONS; i++) {
        keys[i] = kb_actions[i].default_code;
        scs[i] = def_scs[i] = kb_scancode_of(keys[i] & KB_KEY_PART);
    }
    initialised = true;
}

void kb_init(int v)
{
    ensure_init();
    version = v;
}

void kb_set_active(bool flag) { active = flag; }
bool kb_active() { return active; }

uint16_t kb_code(int action)
{
    ensure_init();
    return action >= 0 && action < KB_ACTIONS ? keys[action] : 0;
}

void kb_set_key_state(kb_key_down_fn fn) { key_down = fn; }

// One NAME=CODE item; an empty CODE clears the key.
static bool parse_item(const char* item)
{
    const char* eq = std::strchr(item, '=');
    if (eq == nullptr)
        return false;
    const char* num = eq + 1;
    unsigned long value = 0;
    if (*num != 0) {
        char* end = nullptr;
        errno = 0;
        // Base 0 lets the prefix choose the notation: 0x10 is 16, 010 is 8 and 10 is ten.
        value = std::strtoul(num, &end, 0);
        if (end == num || *end != 0 || errno == ERANGE)
            return false;
    }
    // Tested before the name is looked up, so a refused item changes no binding. 0x2010 passes,
    // while 0x80 has a bit outside 0x717F and fails.
    if ((value & ~static_cast<unsigned long>(KB_VALID_BITS)) != 0)
        return false;
    const size_t name_len = static_cast<size_t>(eq - item);
    for (int i = 0; i < KB_ACTIONS; i++) {
        if (std::strlen(kb_actions[i].name) == name_len &&
            std::strncmp(kb_actions[i].name, item, name_len) == 0) {
            keys[i] = static_cast<uint16_t>(value);
            // A cleared key gets scancode 0, which down() reports as not pressed.
            scs[i] = kb_scancode_of(keys[i] & KB_KEY_PART);
            return true;
        }
    }
    return false;
}

// Items take effect one at a time, so those before a bad item stay applied when this returns
// false. Empty items, as from a doubled comma, are skipped, and the last item for an action wins.
bool kb_parse(const char* list)
{
    ensure_init();
    char copy[1024];
    std::strncpy(copy, list, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    char* item = copy;
    while (item != nullptr) {
        char* comma = std::strchr(item, ',');
        if (comma != nullptr)
            *comma = 0;
        if (*item != 0 && !parse_item(item))
            return false;
        item = comma != nullptr ? comma + 1 : nullptr;
    }
    return true;
}

// Left and right keys give the same bit, and other state bits such as Num Lock are dropped, so
// they cannot spoil the exact match in kb_lookup. Left Ctrl with left Shift, 0x41, becomes 0x3000.
uint16_t kb_mods(unsigned m)
{
    uint16_t out = 0;
    if (m & (MOD_LSHIFT | MOD_RSHIFT)) out |= KB_SHIFT;
    if (m & (MOD_LCTRL | MOD_RCTRL)) out |= KB_CTRL;
    if (m & (MOD_LALT | MOD_RALT)) out |= KB_ALT;
    return out;
}

static bool in_set(int action)
{
    return (kb_actions[action].versions & version) != 0;
}

// Modifiers must match exactly here. With version 2 and fire=0x1C, code 0x1C returns fire, while
// 0x39, its old key, returns -1 with swallow set.
int kb_lookup(uint16_t code, bool* swallow)
{
    ensure_init();
    *swallow = false;
    if ((code & KB_KEY_PART) == 0 || version < 1 || version > 3)
        return -1;
    // Actions are numbered so that the table order is the matching order.
    for (int i = 0; i < KB_ACTIONS; i++)
        if (in_set(i) && keys[i] == code)
            return i;
    // Reached only when no action in the set has this code now, so a default key that was given to
    // another action is found above and not swallowed.
    for (int i = 0; i < KB_ACTIONS; i++)
        if (in_set(i) && kb_actions[i].default_code == code && keys[i] != code)
            *swallow = true;
    return -1;
}

static bool down(int sc)
{
    return key_down != nullptr && sc != 0 && key_down(sc);
}

// Unlike kb_lookup, this ignores extra modifiers and the version. For sound_off, 0x2010, the key
// part 0x10 is scancode 20, and either Ctrl key must be down with it.
bool kb_held(int action)
{
    ensure_init();
    if (action < 0 || action >= KB_ACTIONS)
        return false;
    const uint16_t code = active ? keys[action] : kb_actions[action].default_code;
    const int sc = active ? scs[action] : def_scs[action];
    if (!down(sc))
        return false;
    if ((code & KB_SHIFT) && !down(SC_LSHIFT) && !down(SC_RSHIFT)) return false;
    if ((code & KB_CTRL) && !down(SC_LCTRL) && !down(SC_RCTRL)) return false;
    if ((code & KB_ALT) && !down(SC_LALT) && !down(SC_RALT)) return false;
    return true;
}
