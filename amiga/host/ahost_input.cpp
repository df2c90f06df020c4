// Keys and the gamepad: window keys become Amiga raw keys with qualifiers,
// bound actions send the raw key the game reads for them, and the joystick
// is made from held keys and the gamepad.

#include "ahost.h"
#include "ahost_internal.h"

#include "keybind.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

namespace {

struct raw_key {
    int scancode;
    uint8_t raw;
};

// Every other host key is ignored.
// clang-format off
constexpr raw_key MAP[] = {
    {SDL_SCANCODE_GRAVE, 0x00},        {SDL_SCANCODE_1, 0x01},
    {SDL_SCANCODE_2, 0x02},            {SDL_SCANCODE_3, 0x03},
    {SDL_SCANCODE_4, 0x04},            {SDL_SCANCODE_5, 0x05},
    {SDL_SCANCODE_6, 0x06},            {SDL_SCANCODE_7, 0x07},
    {SDL_SCANCODE_8, 0x08},            {SDL_SCANCODE_9, 0x09},
    {SDL_SCANCODE_0, 0x0A},            {SDL_SCANCODE_MINUS, 0x0B},
    {SDL_SCANCODE_EQUALS, 0x0C},       {SDL_SCANCODE_BACKSLASH, 0x0D},
    {SDL_SCANCODE_KP_0, 0x0F},         {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},            {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},            {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},            {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},            {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},            {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_KP_1, 0x1D},
    {SDL_SCANCODE_KP_2, 0x1E},         {SDL_SCANCODE_KP_3, 0x1F},
    {SDL_SCANCODE_A, 0x20},            {SDL_SCANCODE_S, 0x21},
    {SDL_SCANCODE_D, 0x22},            {SDL_SCANCODE_F, 0x23},
    {SDL_SCANCODE_G, 0x24},            {SDL_SCANCODE_H, 0x25},
    {SDL_SCANCODE_J, 0x26},            {SDL_SCANCODE_K, 0x27},
    {SDL_SCANCODE_L, 0x28},            {SDL_SCANCODE_SEMICOLON, 0x29},
    {SDL_SCANCODE_APOSTROPHE, 0x2A},   {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_KP_4, 0x2D},         {SDL_SCANCODE_KP_5, 0x2E},
    {SDL_SCANCODE_KP_6, 0x2F},         {SDL_SCANCODE_NONUSBACKSLASH, 0x30},
    {SDL_SCANCODE_Z, 0x31},            {SDL_SCANCODE_X, 0x32},
    {SDL_SCANCODE_C, 0x33},            {SDL_SCANCODE_V, 0x34},
    {SDL_SCANCODE_B, 0x35},            {SDL_SCANCODE_N, 0x36},
    {SDL_SCANCODE_M, 0x37},            {SDL_SCANCODE_COMMA, 0x38},
    {SDL_SCANCODE_PERIOD, 0x39},       {SDL_SCANCODE_SLASH, 0x3A},
    {SDL_SCANCODE_KP_PERIOD, 0x3C},    {SDL_SCANCODE_KP_7, 0x3D},
    {SDL_SCANCODE_KP_8, 0x3E},         {SDL_SCANCODE_KP_9, 0x3F},
    {SDL_SCANCODE_SPACE, 0x40},        {SDL_SCANCODE_BACKSPACE, 0x41},
    {SDL_SCANCODE_TAB, 0x42},          {SDL_SCANCODE_KP_ENTER, 0x43},
    {SDL_SCANCODE_RETURN, 0x44},       {SDL_SCANCODE_ESCAPE, 0x45},
    {SDL_SCANCODE_DELETE, 0x46},       {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_UP, 0x4C},           {SDL_SCANCODE_DOWN, 0x4D},
    {SDL_SCANCODE_RIGHT, 0x4E},        {SDL_SCANCODE_LEFT, 0x4F},
    {SDL_SCANCODE_F1, 0x50},           {SDL_SCANCODE_F2, 0x51},
    {SDL_SCANCODE_F3, 0x52},           {SDL_SCANCODE_F4, 0x53},
    {SDL_SCANCODE_F5, 0x54},           {SDL_SCANCODE_F6, 0x55},
    {SDL_SCANCODE_F7, 0x56},           {SDL_SCANCODE_F8, 0x57},
    {SDL_SCANCODE_F9, 0x58},           {SDL_SCANCODE_F10, 0x59},
    {SDL_SCANCODE_KP_LEFTPAREN, 0x5A}, {SDL_SCANCODE_KP_RIGHTPAREN, 0x5B},
    {SDL_SCANCODE_KP_DIVIDE, 0x5C},    {SDL_SCANCODE_KP_MULTIPLY, 0x5D},
    {SDL_SCANCODE_KP_PLUS, 0x5E},      {SDL_SCANCODE_F11, 0x5F},
    {SDL_SCANCODE_LSHIFT, 0x60},       {SDL_SCANCODE_RSHIFT, 0x61},
    {SDL_SCANCODE_CAPSLOCK, 0x62},     {SDL_SCANCODE_LCTRL, 0x63},
    {SDL_SCANCODE_RCTRL, 0x63},        {SDL_SCANCODE_LALT, 0x64},
    {SDL_SCANCODE_RALT, 0x65},         {SDL_SCANCODE_LGUI, 0x66},
    {SDL_SCANCODE_RGUI, 0x67},
};
// clang-format on
static_assert(sizeof MAP / sizeof MAP[0] == 97);

// The raw key a bound action sends in place of the key pressed: the key the
// game reads for that action; 0 where the game polls the action instead.
// clang-format off
constexpr uint8_t BINDING_KEYS[KB_ACTIONS] = {
    0, 0, 0, 0, 0, 0, 0, 0x19, 0x22, 0x18, 0, 0, 0, 0, 0x37, 0x21,
};
// clang-format on

constexpr uint16_t QUAL_REPEAT = 0x0200;

// While this is null, mapped keys are dropped; the Alt and Return pair still works.
ahost_key_fn key_handler = nullptr;
bool pad_open = false;
// Means something only while pad_open is true: a failed open stores the id too.
uint32_t pad_id = 0;

// A miss is -1 rather than 0, because 0x00 is a real raw code, that of the grave key.
int raw_of(int scancode)
{
    for (const raw_key& k : MAP)
        if (k.scancode == scancode)
            return k.raw;
    return -1;
}

// The ranges mirror the KP_ rows of MAP, so a keypad key added there with a new raw code needs
// adding here too.
bool keypad_raw(int raw)
{
    return raw == 0x0F || (raw >= 0x1D && raw <= 0x1F) || (raw >= 0x2D && raw <= 0x2F) ||
           (raw >= 0x3C && raw <= 0x3F) || raw == 0x43 || raw == 0x4A || (raw >= 0x5A && raw <= 0x5E);
}

// Builds the qualifier word from the host's modifier state, the key itself and the repeat flag.
// Keypad 8 (raw 0x3E) with left Shift held gives 0x0001 | 0x0100 = 0x0101.
uint16_t qualifier(unsigned mods, int raw, bool repeat)
{
    uint16_t q = 0;
    if (mods & SDL_KMOD_LSHIFT) q |= 0x0001;
    if (mods & SDL_KMOD_RSHIFT) q |= 0x0002;
    if (mods & SDL_KMOD_CAPS) q |= 0x0004;
    // SDL_KMOD_CTRL covers both Ctrl keys, which share one bit here just as they share raw code
    // 0x63 in MAP.
    if (mods & SDL_KMOD_CTRL) q |= 0x0008;
    if (mods & SDL_KMOD_LALT) q |= 0x0010;
    if (mods & SDL_KMOD_RALT) q |= 0x0020;
    if (mods & SDL_KMOD_LGUI) q |= 0x0040;
    if (mods & SDL_KMOD_RGUI) q |= 0x0080;
    if (keypad_raw(raw)) q |= 0x0100;
    if (repeat) q |= QUAL_REPEAT;
    return q;
}

// Reads the key's present state, not its events, so bindings and the key handler play no part in
// it.
bool held(int scancode) { return plat->key_down(scancode); }

// Takes a key through three stages: the fullscreen chord, the table lookup, then for presses the
// bindings. What none of them consumes goes to the handler as its own raw key.
void key_event(const plat_event& ev)
{
    const bool press = ev.kind == PLAT_EV_KEY_DOWN;
    // Both press and release of Return are consumed while Alt is down, so the game sees neither.
    // Repeats are ignored, or holding the chord would keep flipping the window.
    if (ev.scancode == SDL_SCANCODE_RETURN && (ev.mods & SDL_KMOD_ALT) != 0) {
        if (press && !ev.repeat)
            plat->toggle_fullscreen();
        return;
    }
    const int raw = raw_of(ev.scancode);
    // This comes before the binding lookup, so a key absent from MAP cannot trigger a bound action
    // through here.
    if (raw < 0 || key_handler == nullptr)
        return;
    // Only presses are looked up; a release goes on to the last line with the key's own raw code.
    if (press && kb_active()) {
        bool swallow = false;
        const int action = kb_lookup(uint16_t(kb_key(ev.scancode) | kb_mods(ev.mods)), &swallow);
        if (action >= 0) {
            // A polled action has 0 here: its press is consumed and nothing is sent. Action 7
            // sends 0x19, the raw code of P, whichever key was pressed, and the held modifiers are
            // not passed on.
            if (BINDING_KEYS[action] != 0)
                key_handler(BINDING_KEYS[action], ev.repeat ? QUAL_REPEAT : 0);
            return;
        }
        if (swallow)
            return;
    }
    // Bit 7 marks the release: Escape is 0x45 when pressed and 0xC5 when let go.
    key_handler(uint16_t(press ? raw : raw | 0x80), qualifier(ev.mods, raw, ev.repeat));
}

// One gamepad is used at a time. Further pads are ignored while one is open, and the removal of a
// pad other than the open one changes nothing. If opening fails, pad_open stays false and the next
// pad added is tried.
void pad_event(const plat_event& ev)
{
    if (ev.kind == PLAT_EV_GAMEPAD_ADDED && !pad_open) {
        pad_open = plat->open_gamepad(ev.pad_id);
        pad_id = ev.pad_id;
    } else if (ev.kind == PLAT_EV_GAMEPAD_REMOVED && pad_open && ev.pad_id == pad_id) {
        ahost_pad_close();
    }
}

}  // namespace

void ahost_set_key_handler(ahost_key_fn fn) { key_handler = fn; }

// Empties the queue in one call, so the key handler may run several times before this returns.
void process_events()
{
    plat_event ev;
    while (plat->poll_event(&ev)) {
        switch (ev.kind) {
        case PLAT_EV_QUIT:
            // The host objects are released before the exit call, while the program is still
            // running.
            ahost_release();
            plat->exit(0);
            break;
        case PLAT_EV_KEY_DOWN:
        case PLAT_EV_KEY_UP:
            key_event(ev);
            break;
        case PLAT_EV_GAMEPAD_ADDED:
        case PLAT_EV_GAMEPAD_REMOVED:
            pad_event(ev);
            break;
        case PLAT_EV_WINDOW_CHANGED:
            ahost_repaint();
            break;
        }
    }
}

// May be called with no pad open. Clearing pad_open lets a later added event open a pad again.
void ahost_pad_close()
{
    if (pad_open)
        plat->close_gamepad();
    pad_open = false;
}

bool ahost_joystick(bool* up, bool* down, bool* left, bool* right, bool* fire)
{
    // Runs first so that a pad added or removed just now is counted below. It can also call the
    // key handler.
    process_events();
    // Actions 0 to 3 are up, down, left and right, and 6 is fire; their BINDING_KEYS entries are
    // 0, so they reach the game only by this polling. The keypad corners count for two directions:
    // 7 is both up and left.
    bool u = kb_held(0) || held(SDL_SCANCODE_KP_8) || held(SDL_SCANCODE_KP_7) || held(SDL_SCANCODE_KP_9);
    bool d = kb_held(1) || held(SDL_SCANCODE_KP_2) || held(SDL_SCANCODE_KP_1) || held(SDL_SCANCODE_KP_3);
    bool l = kb_held(2) || held(SDL_SCANCODE_KP_4) || held(SDL_SCANCODE_KP_7) || held(SDL_SCANCODE_KP_1);
    bool r = kb_held(3) || held(SDL_SCANCODE_KP_6) || held(SDL_SCANCODE_KP_9) || held(SDL_SCANCODE_KP_3);
    bool f = kb_held(6) || held(SDL_SCANCODE_RCTRL) || held(SDL_SCANCODE_KP_0);
    if (pad_open) {
        constexpr int THRESHOLD = 12000;
        plat_pad p;
        plat->read_gamepad(&p);
        // Up is negative on the stick's y axis. The stick must go beyond the threshold, so -12000
        // is still centred and -12001 is up; the pad's direction buttons count as well.
        u = u || p.left_y < -THRESHOLD || p.up;
        d = d || p.left_y > THRESHOLD || p.down;
        l = l || p.left_x < -THRESHOLD || p.left;
        r = r || p.left_x > THRESHOLD || p.right;
        f = f || p.south || p.east;
    }
    *up = u && !d;
    *down = d && !u;
    *left = l && !r;
    *right = r && !l;
    *fire = f;
    return f;
}
