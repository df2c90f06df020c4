// The line editor, used for the high-score name: a fixed-length field of
// blanks with a cursor that overwrites or inserts.

#include "input.h"
#include "gfx_draw.h"
#include "input_internal.h"

#include "timer.h"

#include <cstring>

namespace {

constexpr int CELL_W = 8;
constexpr int GLYPH_OVERWRITE = 2, GLYPH_INSERT = 8;
constexpr uint16_t KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00, KEY_INSERT = 0x5200, KEY_DELETE = 0x5300;

bool is_typed(uint16_t k) { return k >= 0x20 && k <= 0x7A; }

bool is_edit_key(uint16_t k)
{
    return k == CHAR_BACKSPACE || is_typed(k) || k == KEY_LEFT || k == KEY_RIGHT || k == KEY_INSERT ||
           k == KEY_DELETE;
}

}  // namespace

int text_input_line(char* text, int length, int16_t x, int16_t y, uint16_t timeout)
{
    if (length < 1)
        return 0;
    std::memset(text, ' ', size_t(length));
    text[length] = '\0';
    const int last = length - 1;
    int pos = 0;
    bool insert = false;
    // The cursor is XORed: drawing it again at the same cell removes it. It
    // is taken off before anything changes and put back afterwards.
    auto cursor = [&] {
        draw_glyph(int16_t(x + CELL_W * pos), y, insert ? GLYPH_INSERT : GLYPH_OVERWRITE);
    };

    gfx_draw_text(text, x, y);
    cursor();
    set_deadline(timeout);
    for (;;) {
        const uint16_t k = getkey_until_deadline();
        // A passed deadline gives no key; a joystick button gives Enter.
        if (k == 0 || k == CHAR_ENTER || k == DRIVE_QUIT) {
            cursor();
            return 0;
        }
        set_deadline(timeout);
        if (!is_edit_key(k))
            continue;
        cursor();
        bool changed = true;
        if (k == CHAR_BACKSPACE) {
            if (pos > 0)
                text[--pos] = ' ';
        } else if (is_typed(k)) {
            if (insert && pos < last)
                std::memmove(text + pos + 1, text + pos, size_t(last - pos));
            text[pos] = char(k);
            if (pos < last)
                pos++;
        } else if (k == KEY_DELETE) {
            std::memmove(text + pos, text + pos + 1, size_t(last - pos));
            text[last] = ' ';
        } else {
            changed = false;
            if (k == KEY_LEFT && pos > 0)
                pos--;
            else if (k == KEY_RIGHT && pos < last)
                pos++;
            else if (k == KEY_INSERT)
                insert = !insert;
        }
        if (changed)
            gfx_draw_text(text, x, y);
        cursor();
    }
}
