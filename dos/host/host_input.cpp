// Keys and the gamepad: window key presses become BIOS key words in a ring,
// as the game's keyboard interrupt once made them; held keys and the
// gamepad are read from the platform's state.

#include "host.h"
#include "host_internal.h"  // host.cpp hands key events here; a key peek first takes its pending events
#include "keybind.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

// The word a bound action sends in place of the key the player pressed: the
// key the game itself reads for that action (none for actions this program
// does not use).
// clang-format off
static const uint16_t BINDING_KEYS[KB_ACTIONS] = {
    0x4800, 0x5000, 0x4B00, 0x4D00, 0x1E61, 0x2C7A, 0, 0x1970,
    0x2064, 0x186F, 0x1011, 0x1F13, 0x240A, 0x250B, 0, 0,
};
// clang-format on

// Keys whose word depends on Shift and Ctrl only; ctrl 0 means Ctrl changes
// nothing.
struct bios_key {
    int scancode;
    uint16_t plain, shifted, ctrl;
};

static const bios_key BIOS_KEYS[] = {
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F},
    {SDL_SCANCODE_TAB, 0x0F09, 0x0F00, 0},
    {SDL_SCANCODE_RETURN, 0x1C0D, 0x1C0D, 0x1C0A},
    {SDL_SCANCODE_KP_ENTER, 0x1C0D, 0x1C0D, 0x1C0A},
    {SDL_SCANCODE_ESCAPE, 0x011B, 0x011B, 0},
    {SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x2827, 0x2822, 0},
    {SDL_SCANCODE_COMMA, 0x332C, 0x333C, 0},
    {SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0},
    {SDL_SCANCODE_PERIOD, 0x342E, 0x343E, 0},
    {SDL_SCANCODE_SLASH, 0x352F, 0x353F, 0},
    {SDL_SCANCODE_SEMICOLON, 0x273B, 0x273A, 0},
    {SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A5B, 0x1A7B, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B5C, 0x2B7C, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0},
    {SDL_SCANCODE_GRAVE, 0x2960, 0x297E, 0},
    {SDL_SCANCODE_DELETE, 0x5300, 0x5300, 0},
    {SDL_SCANCODE_INSERT, 0x5200, 0x5200, 0},
    {SDL_SCANCODE_HOME, 0x4700, 0x4700, 0},
    {SDL_SCANCODE_PAGEUP, 0x4900, 0x4900, 0},
    {SDL_SCANCODE_END, 0x4F00, 0x4F00, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x5100, 0x5100, 0},
    {SDL_SCANCODE_RIGHT, 0x4D00, 0x4D00, 0},
    {SDL_SCANCODE_LEFT, 0x4B00, 0x4B00, 0},
    {SDL_SCANCODE_DOWN, 0x5000, 0x5000, 0},
    {SDL_SCANCODE_UP, 0x4800, 0x4800, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0},
    {SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0},
};

// Keypad digits and period with their Num Lock word; without Num Lock (or
// with Shift reversing it) the character is dropped.
struct pad_key {
    int scancode;
    uint16_t word;
};

// clang-format off
static const pad_key PAD_KEYS[] = {
    {SDL_SCANCODE_KP_1, 0x4F31}, {SDL_SCANCODE_KP_2, 0x5032}, {SDL_SCANCODE_KP_3, 0x5133},
    {SDL_SCANCODE_KP_4, 0x4B34}, {SDL_SCANCODE_KP_5, 0x4C35}, {SDL_SCANCODE_KP_6, 0x4D36},
    {SDL_SCANCODE_KP_7, 0x4737}, {SDL_SCANCODE_KP_8, 0x4838}, {SDL_SCANCODE_KP_9, 0x4939},
    {SDL_SCANCODE_KP_0, 0x5230}, {SDL_SCANCODE_KP_PERIOD, 0x532E},
};
// clang-format on

static uint16_t bios_word(int sc, unsigned mods)
{
    const bool shift = (mods & SDL_KMOD_SHIFT) != 0;
    const bool ctrl = (mods & SDL_KMOD_CTRL) != 0;
    const bool alt = (mods & SDL_KMOD_ALT) != 0;
    const uint16_t scan = static_cast<uint16_t>(kb_key(sc) << 8);

    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        const int letter = sc - SDL_SCANCODE_A;
        if (alt)
            return scan;
        if (ctrl)
            return static_cast<uint16_t>(scan | (letter + 1));
        const bool upper = shift != ((mods & SDL_KMOD_CAPS) != 0);
        return static_cast<uint16_t>(scan | ((upper ? 'A' : 'a') + letter));
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        const int digit = (sc - SDL_SCANCODE_1 + 1) % 10;
        if (alt)
            return static_cast<uint16_t>((kb_key(sc) + 0x76) << 8);
        return static_cast<uint16_t>(scan | (shift ? ")!@#$%^&*("[digit] : '0' + digit));
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return static_cast<uint16_t>((0x3B + sc - SDL_SCANCODE_F1) << 8);
    for (const bios_key& k : BIOS_KEYS)
        if (k.scancode == sc)
            return ctrl && k.ctrl != 0 ? k.ctrl : (shift ? k.shifted : k.plain);
    const bool num = (mods & SDL_KMOD_NUM) != 0;
    for (const pad_key& k : PAD_KEYS)
        if (k.scancode == sc)
            return num != shift ? k.word : static_cast<uint16_t>(k.word & 0xFF00);
    return 0;
}

// The ring holds at most 15 words: it is empty when the indices are equal.
static uint16_t kbd_buf[16];
static int kbd_head = 0, kbd_tail = 0;

static void ring_put(uint16_t word)
{
    const int next = (kbd_tail + 1) % 16;
    if (word == 0 || next == kbd_head)
        return;
    kbd_buf[kbd_tail] = word;
    kbd_tail = next;
}

void host_kbd_reset() { kbd_head = kbd_tail = 0; }

void host_key_press(const plat_event& ev)
{
    if (ev.scancode == SDL_SCANCODE_RETURN && (ev.mods & SDL_KMOD_ALT) != 0) {
        if (!ev.repeat)
            plat->toggle_fullscreen();
        return;
    }
    if (kb_active()) {
        bool swallow = false;
        const int action = kb_lookup(static_cast<uint16_t>(kb_key(ev.scancode) | kb_mods(ev.mods)), &swallow);
        if (action >= 0) {
            ring_put(BINDING_KEYS[action]);
            return;
        }
        if (swallow)
            return;
    }
    ring_put(bios_word(ev.scancode, ev.mods));
}

bool host_kbd_peek(uint16_t* out)
{
    host_handle_events();
    if (kbd_head == kbd_tail)
        return false;
    *out = kbd_buf[kbd_head];
    return true;
}

bool host_kbd_read(uint16_t* out)
{
    if (!host_kbd_peek(out))
        return false;
    kbd_head = (kbd_head + 1) % 16;
    return true;
}

void host_kbd_flush()
{
    host_handle_events();
    host_kbd_reset();
}

uint8_t host_kbd_shift_flags()
{
    const unsigned mods = plat->mod_state();
    uint8_t flags = 0;
    if (mods & SDL_KMOD_RSHIFT) flags |= 0x01;
    if (mods & SDL_KMOD_LSHIFT) flags |= 0x02;
    if (mods & SDL_KMOD_CTRL) flags |= 0x04;
    if (mods & SDL_KMOD_ALT) flags |= 0x08;
    if (mods & SDL_KMOD_NUM) flags |= 0x20;
    if (mods & SDL_KMOD_CAPS) flags |= 0x40;
    return flags;
}

bool host_xt_key_down(int scan)
{
    // The keypad steers only while it is not typing digits.
    const bool pad = (plat->mod_state() & SDL_KMOD_NUM) == 0;
    auto keypad = [pad](int sc) { return pad && plat->key_down(sc); };
    switch (scan & 0xFF) {
    case 0x1E: return kb_held(4);
    case 0x2C: return kb_held(5);
    case 0x48: return kb_held(0) || keypad(SDL_SCANCODE_KP_8);
    case 0x50: return kb_held(1) || keypad(SDL_SCANCODE_KP_2);
    case 0x4B: return kb_held(2) || keypad(SDL_SCANCODE_KP_4);
    case 0x4D: return kb_held(3) || keypad(SDL_SCANCODE_KP_6);
    case 0x47: return plat->key_down(SDL_SCANCODE_HOME) || keypad(SDL_SCANCODE_KP_7);
    case 0x49: return plat->key_down(SDL_SCANCODE_PAGEUP) || keypad(SDL_SCANCODE_KP_9);
    case 0x4F: return plat->key_down(SDL_SCANCODE_END) || keypad(SDL_SCANCODE_KP_1);
    case 0x51: return plat->key_down(SDL_SCANCODE_PAGEDOWN) || keypad(SDL_SCANCODE_KP_3);
    default: return false;
    }
}

static bool pad_open = false;
static uint32_t pad_id = 0;

void host_pad_event(const plat_event& ev)
{
    if (ev.kind == PLAT_EV_GAMEPAD_ADDED && !pad_open) {
        pad_open = plat->open_gamepad(ev.pad_id);
        pad_id = ev.pad_id;
    } else if (ev.kind == PLAT_EV_GAMEPAD_REMOVED && pad_open && ev.pad_id == pad_id) {
        host_pad_close();
    }
}

void host_pad_close()
{
    if (pad_open)
        plat->close_gamepad();
    pad_open = false;
}

bool host_joy_read(int* x, int* y, int* buttons)
{
    if (!pad_open)
        return false;
    plat_pad p;
    plat->read_gamepad(&p);
    *x = p.right ? 32767 : (p.left ? -32768 : p.left_x);
    *y = p.down ? 32767 : (p.up ? -32768 : p.left_y);
    *buttons = (p.south ? 1 : 0) | (p.east ? 2 : 0);
    return true;
}
