// The drive code the simulation reads each step. Held-key mode looks at the
// keys held down now, so steering and the pedals follow the keyboard as a
// player expects; BIOS-key mode reads only the key ring, as the game's own
// keyboard handling did. Both fall back to the joystick.

#include "input.h"
#include "input_internal.h"

#include "host.h"
#include "place.h"

namespace {

// Extended keys with scan codes 71 to 81, as the game numbers them.
constexpr uint8_t SCAN_PAD_FIRST = 71, SCAN_PAD_LAST = 81;

// Held-key direction flags.
constexpr uint8_t HELD_UP = 1, HELD_DOWN = 2, HELD_LEFT = 4, HELD_RIGHT = 8;
constexpr uint8_t HELD_SHIFT_UP = 0x10, HELD_SHIFT_DOWN = 0x20;

// What a waiting word of each of those keys holds down: Home, Up, Page Up,
// keypad minus, Left, keypad 5, Right, keypad plus, End, Down, Page Down.
// clang-format off
constexpr uint8_t PAD_HELD[SCAN_PAD_LAST - SCAN_PAD_FIRST + 1] = {
    HELD_UP | HELD_LEFT,  HELD_UP, HELD_UP | HELD_RIGHT,  0, HELD_LEFT, 0, HELD_RIGHT, 0,
    HELD_DOWN | HELD_LEFT, HELD_DOWN, HELD_DOWN | HELD_RIGHT,
};
// clang-format on

// XT scan codes host_xt_key_down answers for.
constexpr int XT_A = 0x1E, XT_Z = 0x2C, XT_HOME = 0x47, XT_UP = 0x48, XT_PGUP = 0x49;
constexpr int XT_LEFT = 0x4B, XT_RIGHT = 0x4D, XT_END = 0x4F, XT_DOWN = 0x50, XT_PGDN = 0x51;

// The pause ends with a word in the modes with a joystick, and its scan
// code is the command; a joystick button gives this one.
constexpr uint8_t SCAN_JOYSTICK_END = 2;

bool is_letter(uint8_t c, char upper) { return c == uint8_t(upper) || c == uint8_t(upper + ('a' - 'A')); }

bool is_pad_scan(uint8_t scan) { return scan >= SCAN_PAD_FIRST && scan <= SCAN_PAD_LAST; }

uint16_t command(uint8_t code) { return uint16_t(DRIVE_COMMAND | code); }

// The direction of the held pedal and steering keys; 0 when they cancel out
// or nothing is held.
uint16_t held_direction(bool u, bool d, bool l, bool r)
{
    if (r) {
        if (l)
            return u && d ? 0 : (u ? 1 : (d ? 5 : 0));
        return u && d ? 3 : (u ? 2 : (d ? 4 : 3));
    }
    if (u && d)
        return l ? 7 : 0;
    if (u)
        return l ? 8 : 1;
    if (d)
        return l ? 6 : 5;
    return l ? 7 : 0;
}

}  // namespace

uint16_t drive_key(uint16_t word)
{
    const uint8_t c = uint8_t(word);
    const uint8_t scan = uint8_t(word >> 8);
    if (is_letter(c, 'A'))
        return DRIVE_SHIFT_UP;
    if (is_letter(c, 'Z'))
        return DRIVE_SHIFT_DOWN;
    if (is_letter(c, 'P') || c == CHAR_CTRL_P) {
        const input_key end = input_pause();
        if (img_get(P_input_mode) == INPUT_KEYBOARD)
            return command(scan);
        return command(end.from_ring ? uint8_t(end.word >> 8) : SCAN_JOYSTICK_END);
    }
    if (c >= 0x41 && c <= 0x7A)
        return command(c);
    if (c >= '0' && c <= '9')
        return img_get(P_digit_drive_table, c - '0');
    if (c >= 0x20 && c <= 0x7F)
        return command(c);
    if (c == 0)
        return is_pad_scan(scan) ? img_get(P_scan_drive_table, scan - SCAN_PAD_FIRST) : 0;
    if (c >= 0x80)
        return 0;
    if (c == CHAR_CTRL_J) {
        // The joystick check polls the driving input: the game stays held
        // meanwhile.
        const uint8_t was = img_get(P_pause_flag);
        img_set(P_pause_flag, 1);
        input_hot_key(c);
        img_set(P_pause_flag, was);
        return command(scan);
    }
    if (input_hot_key(c))
        return command(scan);
    return c == CHAR_ESC ? DRIVE_QUIT : command(scan);
}

uint16_t input_poll_drive_bios()
{
    uint16_t word = 0;
    if (input_take_last(&word))
        return drive_key(word);
    const uint16_t centred = img_get(P_joy_drive_table, 0);
    if (img_get(P_joystick_on) == 0)
        return centred;
    uint8_t dir = 0;
    int buttons = 0;
    if (!input_joy_sample(&dir, &buttons)) {
        img_set(P_joy_state, 0);
        return centred;
    }
    const uint16_t result = img_get(P_joy_drive_table, dir);
    img_set(P_joy_state, input_joy_bits(dir, buttons));
    return buttons != 0 ? uint16_t(result | DRIVE_FIRE) : result;
}

uint16_t input_poll_drive()
{
    if (!host_held_keys())
        return input_poll_drive_bios();

    // Words typed since the last step still count, so a tap shorter than
    // one step is not lost.
    uint8_t held = 0;
    uint16_t pending = 0, word = 0;
    while (host_kbd_read(&word)) {
        const uint8_t c = uint8_t(word);
        const uint8_t scan = uint8_t(word >> 8);
        if (is_letter(c, 'A'))
            held |= HELD_SHIFT_UP;
        else if (is_letter(c, 'Z'))
            held |= HELD_SHIFT_DOWN;
        else if (c == 0 && is_pad_scan(scan))
            held |= PAD_HELD[scan - SCAN_PAD_FIRST];
        else
            pending = word;
    }
    if (pending != 0) {
        const uint16_t code = drive_key(pending);
        if (code != 0)
            return code;
    }
    if (host_xt_key_down(XT_A) || (held & HELD_SHIFT_UP))
        return DRIVE_SHIFT_UP;
    if (host_xt_key_down(XT_Z) || (held & HELD_SHIFT_DOWN))
        return DRIVE_SHIFT_DOWN;
    const bool u = host_xt_key_down(XT_UP) || host_xt_key_down(XT_HOME) || host_xt_key_down(XT_PGUP) ||
                   (held & HELD_UP);
    const bool d = host_xt_key_down(XT_DOWN) || host_xt_key_down(XT_END) || host_xt_key_down(XT_PGDN) ||
                   (held & HELD_DOWN);
    const bool l = host_xt_key_down(XT_LEFT) || host_xt_key_down(XT_HOME) || host_xt_key_down(XT_END) ||
                   (held & HELD_LEFT);
    const bool r = host_xt_key_down(XT_RIGHT) || host_xt_key_down(XT_PGUP) || host_xt_key_down(XT_PGDN) ||
                   (held & HELD_RIGHT);
    const uint16_t dir = held_direction(u, d, l, r);
    // The ring is empty by now, so the fallback reads the joystick.
    return dir != 0 ? dir : input_poll_drive_bios();
}
