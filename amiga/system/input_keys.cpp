/*
 * Keeps typed keys in a first-in, first-out queue in the game variables and turns them into
 * characters. input_handler, called by the host, appends at the end; get_key takes slot 0 and
 * moves the rest down. input_init has to run first, as it sets the capacity and hooks up the
 * handler.
 */
#include "input.h"

#include "ahost.h"
#include "var.h"

namespace {

constexpr int16_t KEY_QUEUE_SIZE = 10;
constexpr uint16_t QUAL_SHIFT = 0x0003, QUAL_CAPS = 0x0004, QUAL_CTRL = 0x0008;

// Raw keys 0x00 to 0x3F on the US layout; 0 where the key gives nothing.
constexpr char PLAIN[65] =
    "`1234567890-=\\\0"
    "0qwertyuiop[]\0"
    "123asdfghjkl;'\0\0"
    "456\0zxcvbnm,./\0"
    ".789";
static_assert(sizeof PLAIN == 65);
constexpr char SHIFTED[65] =
    "~!@#$%^&*()_+|\0"
    "0QWERTYUIOP{}\0"
    "123ASDFGHJKL:\"\0\0"
    "456\0ZXCVBNM<>?\0"
    ".789";
static_assert(sizeof SHIFTED == 65);

// Shift must not change these keys. key_to_ascii asks only for codes below 0x40, so the last test
// means 0x3C to 0x3F.
bool keypad(uint8_t code)
{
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

}  // namespace

void input_init(uint16_t mask)
{
    var_set(V_key_queue_count, 0);
    var_set(V_key_queue_size, KEY_QUEUE_SIZE);
    var_set(V_key_ignore_mask, int16_t(mask));
    ahost_set_key_handler(input_handler);
}

void input_shutdown() { ahost_set_key_handler(nullptr); }

void input_handler(uint16_t code, uint16_t qualifier)
{
    // Bit 7 marks a released key. With QUAL_REPEAT in the ignore mask, a key held down is queued
    // only once.
    if ((code & 0x80) != 0 || (qualifier & uint16_t(var_get(V_key_ignore_mask))) != 0) return;
    // When the queue is full the new key is lost and the older ones stay.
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

uint32_t get_key()
{
    ahost_pump();
    while (var_get(V_key_queue_count) <= 0) {
        ahost_wait_tof();
        ahost_pump();
    }
    // Shift (0x0001) with raw key 0x20 gives 0x00010020, which key_to_ascii turns into 'A'.
    const uint32_t key = uint32_t(uint16_t(var_get(V_key_queue_quals, 0))) << 16 | var_get(V_key_queue_codes, 0);
    // A count above the slots is cut to 10, so the move below stays inside the tables.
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
    // Caps Lock raises letters only: 1 stays 1, where Shift gives an exclamation mark.
    if ((qual & QUAL_CAPS) != 0 && c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    if (c < '@') return c;
    // Ctrl keeps the low five bits: 'r' is 0x72 and becomes 18, the CTRL_R of the hot keys.
    return (qual & QUAL_CTRL) != 0 ? uint8_t(c & 0x1F) : c;
}

uint8_t get_char() { return key_to_ascii(get_key()); }
