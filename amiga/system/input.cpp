/*
 * Turns host key events, the joystick and the host clock into values the game polls. input_handler
 * appends raw keys to a queue held in game variables, get_key takes them out, and poll_input acts
 * on them as hot keys. vbl_server reads the joystick by itself and, while fire is held, picks a
 * gate cell through vbl_gate_select. input_init must run before keys can arrive, since it sets the
 * queue's size and registers the handler.
 */
#include "input.h"

#include "ahost.h"
#include "var.h"

// These hooks may stay null; vbl_server and poll_input test them before each call.
void (*vbl_gate_select)(int cell) = nullptr;
void (*input_stop_music)() = nullptr;
void (*input_stop_sounds)() = nullptr;

namespace {

constexpr int16_t KEY_QUEUE_SIZE = 10;
constexpr uint16_t QUAL_SHIFT = 0x0003, QUAL_CAPS = 0x0004, QUAL_CTRL = 0x0008;
constexpr uint8_t CTRL_R = 18;

// Raw keys 0x00 to 0x3F on the US layout; 0 where the key gives nothing.
constexpr char PLAIN[65] =
    "`1234567890-=\\\0"
    "0qwertyuiop[]\0"
    "123asdfghjkl;'\0\0"
    "456\0zxcvbnm,./\0"
    ".789";
// 64 keys and the closing null; a row one character short or long would shift every key after it.
// The literals are split where a digit follows \0, because "\012" in one piece would be a single
// octal escape.
static_assert(sizeof PLAIN == 65);
constexpr char SHIFTED[65] =
    "~!@#$%^&*()_+|\0"
    "0QWERTYUIOP{}\0"
    "123ASDFGHJKL:\"\0\0"
    "456\0ZXCVBNM<>?\0"
    ".789";
static_assert(sizeof SHIFTED == 65);

bool keypad(uint8_t code)
{
    // The last test needs no upper bound, as key_to_ascii has already handled codes from 0x40 up.
    return code == 0x0F || (code >= 0x1D && code <= 0x1F) || (code >= 0x2D && code <= 0x2F) || code >= 0x3C;
}

// Raw keys from 0x40 up that give a character.
uint8_t special_char(uint8_t code)
{
    switch (code) {
    case 0x40: return ' ';
    case 0x41: return 8;
    case 0x42: return 9;
    case 0x43:
    case 0x44: return 13;
    case 0x45: return 27;
    case 0x46: return 127;
    case 0x4A: return '-';
    case 0x5A: return '(';
    case 0x5B: return ')';
    case 0x5C: return '/';
    case 0x5D: return '*';
    case 0x5E: return '+';
    default: return 0;
    }
}

// The joystick as the Amiga's joystick data register gives it: bit 3 left,
// bit 2 left XOR up, bit 1 right, bit 0 right XOR down.
int joy_index(bool* fire)
{
    bool up, down, left, right;
    ahost_joystick(&up, &down, &left, &right, fire);
    // Up alone gives 4, left alone 8 + 4 = 12, up and left together 8, right alone 2 + 1 = 3, and
    // down alone 1.
    return (left ? 8 : 0) | (left != up ? 4 : 0) | (right ? 2 : 0) | (right != down ? 1 : 0);
}

void toggle(auto tag) { var_set(tag, int16_t(var_get(tag) == 0 ? 1 : 0)); }

// The hot keys that only act while a game runs.
void game_hot_key(uint8_t c)
{
    if (c == 'P') {
        const int16_t hold = var_get(V_drawer_hold);
        var_set(V_drawer_hold, 1);
        // The pause lasts until input_handler has queued another key. That key is taken and
        // dropped below, so it does not act as a hot key itself, and drawer_hold gets back the
        // value it had before.
        while (var_get(V_key_queue_count) == 0)
            ahost_delay(1);
        get_key();
        var_set(V_drawer_hold, hold);
    } else if (c == 'D') {
        toggle(V_gearbox_mode);
        var_set(V_knob_visible, int16_t(var_get(V_gearbox_mode) != 0 ? -1 : 0));
    } else if (c == 'O') {
        toggle(V_gate_mode);
    }
}

}  // namespace

void vbl_install() { ahost_add_vbl_server(-80, vbl_server); }
void vbl_remove() { ahost_remove_vbl_server(vbl_server); }

void vbl_server()
{
    // Added as unsigned, so the count wraps past its largest value without signed overflow.
    var_set(V_vbl_count, int32_t(uint32_t(var_get(V_vbl_count)) + 1));
    bool fire;
    joy_index(&fire);
    if (!fire) {
        if (var_get(V_knob_timer) == 0 && var_get(V_gearbox_mode) == 0) var_set(V_knob_visible, 0);
        return;
    }
    if (var_get(V_gate_mode) != 1) return;
    var_set(V_knob_visible, -1);
    const int16_t d = var_get(V_gate_joy_table, joy_index(&fire));
    const int16_t previous = var_get(V_gate_dir);
    // Stored even when it is 0, so that letting the stick go and pushing the same way again counts
    // as a change.
    var_set(V_gate_dir, d);
    const bool at_rest =
        var_get(V_knob_x) == var_get(V_knob_target_x) && var_get(V_knob_y) == var_get(V_knob_target_y);
    // A direction that is merely held selects nothing more once the knob stands at its target;
    // while the knob is still moving, the selection is repeated on each call.
    if (d == previous && at_rest) return;
    if (d == 0 || vbl_gate_select == nullptr) return;
    // gate_moves holds 16 bytes for each direction, 4 for each value of gate_cell 0. Direction 2
    // with gate_cell 1 and 3 reads byte 3 + 4 + 32 = 39.
    const uint16_t step = uint16_t(var_get(V_gate_cell, 1) + var_get(V_gate_cell, 0) * 4 + d * 16);
    vbl_gate_select(amem_rd8(var_get(V_gate_moves) + step));
}

void input_init(uint16_t mask)
{
    var_set(V_key_queue_count, 0);
    var_set(V_key_queue_size, KEY_QUEUE_SIZE);
    var_set(V_key_ignore_mask, int16_t(mask));
    ahost_set_key_handler(input_handler);
}

void input_shutdown() { ahost_set_key_handler(nullptr); }

void fire_port_init() {}

void input_handler(uint16_t code, uint16_t qualifier)
{
    // Bit 7 marks a key going up, which is not queued; neither is a key with one of the masked
    // qualifiers held. When the queue is full, the new key is lost and the older ones stay.
    if ((code & 0x80) != 0 || (qualifier & uint16_t(var_get(V_key_ignore_mask))) != 0) return;
    const int16_t n = var_get(V_key_queue_count);
    // The queue's room is the game's own capacity, never more than its slots.
    if (n < 0 || n >= var_get(V_key_queue_size) || n >= KEY_QUEUE_SIZE) return;
    var_set(V_key_queue_codes, n, uint8_t(code));
    var_set(V_key_queue_quals, n, int16_t(qualifier));
    var_set(V_key_queue_count, int16_t(n + 1));
}

int16_t key_available()
{
    ahost_pump();
    return var_get(V_key_queue_count) > 0 ? -1 : 0;
}

// Blocks until a key is queued, pumping host events once a frame. The qualifiers come back in the
// high word and the raw code in the low one: raw key 0x20 with qualifier 1 gives 0x00010020, which
// key_to_ascii turns into 'A'.
uint32_t get_key()
{
    ahost_pump();
    while (var_get(V_key_queue_count) <= 0) {
        ahost_wait_tof();
        ahost_pump();
    }
    const uint32_t key = uint32_t(uint16_t(var_get(V_key_queue_quals, 0))) << 16 | var_get(V_key_queue_codes, 0);
    // Limited to the slots there are, so that a larger count in the game variable cannot make the
    // shift below read past them.
    const int16_t n = var_get(V_key_queue_count) > KEY_QUEUE_SIZE ? KEY_QUEUE_SIZE : var_get(V_key_queue_count);
    for (int i = 1; i < n; i++) {
        var_set(V_key_queue_codes, i - 1, var_get(V_key_queue_codes, i));
        var_set(V_key_queue_quals, i - 1, var_get(V_key_queue_quals, i));
    }
    var_set(V_key_queue_count, int16_t(n - 1));
    return key;
}

uint8_t key_to_ascii(uint32_t key)
{
    const uint8_t code = uint8_t(key);
    const uint16_t qual = uint16_t(key >> 16);
    if ((code & 0x80) != 0) return 0;
    if (code >= 0x40) return special_char(code);
    const bool shift = (qual & QUAL_SHIFT) != 0 && !keypad(code);
    uint8_t c = uint8_t(shift ? SHIFTED[code] : PLAIN[code]);
    if (c == 0) return 0;
    // Caps lock changes letters only, unlike shift, which switches to the other table.
    if ((qual & QUAL_CAPS) != 0 && c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    // Control leaves digits and most punctuation alone. From '@' up it keeps the low five bits, so
    // 'r' (0x72) becomes 18, the CTRL_R that poll_input looks for.
    if (c < '@') return c;
    return (qual & QUAL_CTRL) != 0 ? uint8_t(c & 0x1F) : c;
}

uint8_t get_char() { return key_to_ascii(get_key()); }

int16_t read_joy()
{
    bool fire;
    return var_get(V_joy_code_table, joy_index(&fire));
}

int16_t read_fire()
{
    bool fire;
    joy_index(&fire);
    return fire ? 1 : 0;
}

// Unlike read_joy, this also records the code in joy_code; joy_fire does the same for read_fire
// with fire_held.
int16_t joy_dir()
{
    const int16_t code = read_joy();
    var_set(V_joy_code, code);
    return code;
}

int16_t joy_fire()
{
    const int16_t fire = read_fire();
    var_set(V_fire_held, fire);
    return fire;
}

void poll_input()
{
    // get_key would wait for a key, so an empty queue has to return here.
    if (key_available() == 0) return;
    uint8_t c = key_to_ascii(get_key());
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    if (c == 'M') {
        // Read before the toggle, so that the stop hook runs only when music goes from on to off.
        const bool was_on = var_get(V_music_enabled) != 0;
        toggle(V_music_enabled);
        if (was_on && input_stop_music != nullptr) input_stop_music();
    } else if (c == 'S') {
        const bool was_on = var_get(V_sound_enabled) != 0;
        toggle(V_sound_enabled);
        if (was_on && input_stop_sounds != nullptr) input_stop_sounds();
    } else if (c == CTRL_R) {
        var_set(V_abort_request, 1);
    } else if (var_get(V_game_running) != 0) {
        game_hot_key(c);
    }
}

namespace {

// Where the beam of a 60 Hz display of 262 lines of 227 colour clocks would
// be at the host clock's time: line times 256 plus the clock in the line.
uint16_t beam_position()
{
    constexpr uint64_t FRAME_NS = 16666666, FRAME_CLOCKS = 59474, LINE_CLOCKS = 227;
    const uint64_t c = ahost_time_ns() % FRAME_NS * FRAME_CLOCKS / FRAME_NS;
    return uint16_t(c / LINE_CLOCKS * 256 + c % LINE_CLOCKS);
}

}  // namespace

uint16_t rand16()
{
    if (var_get(V_rand_seeded) == 0) {
        var_set(V_rand_seed, int16_t(beam_position()));
        var_set(V_rand_seeded, -1);
    }
    // The beam position is mixed in on every call, so the seed alone does not fix the sequence.
    // The product stays below 2^31 for any 16-bit seed.
    const uint32_t r = uint32_t(int32_t(var_get(V_rand_seed)) * 6907 + 130253) ^ beam_position();
    var_set(V_rand_seed, int16_t(uint16_t(r)));
    return uint16_t(r);
}

int16_t quit_requested()
{
    var_set(V_quit_poll_mark, 0);
    return var_get(V_quit_flag);
}

void dos_Delay(int n) { ahost_delay(n); }
