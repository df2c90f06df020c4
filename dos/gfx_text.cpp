// Text in the game's font: 8-pixel-wide glyphs from the image's glyph
// table, drawn at the text cursor in the foreground and background colours.

#include "gfx_internal.h"

#include <cstring>

void gfx_set_text_colours(uint16_t fg, uint16_t bg)
{
    img_set(P_text_fg, fg);
    img_set(P_text_bg, bg);
}

void gfx_set_text_cursor(int16_t x, int16_t y)
{
    img_set(P_text_x, uint16_t(x));
    img_set(P_text_y, uint16_t(y));
}

void gfx_draw_text(const char* str, int16_t x, int16_t y)
{
    gfx_set_text_cursor(x, y);
    text_render(str);
}

// Carries on from the cursor that the last text_render left in the image, so pieces of one line
// can be drawn by successive calls.
void gfx_draw_text_at_cursor(const char* str) { text_render(str); }

void draw_text_centered(const char* str, int16_t y)
{
    // Half of an 8-pixel cell per character, left of column 160: 10 characters start at x = 120.
    // Line breaks count as characters too, and more than 40 give a negative x.
    gfx_set_text_cursor(int16_t(160 - 4 * int(std::strlen(str))), y);
    text_render(str);
}

// Glyph rows at p, `step` bytes apart, each byte passed through `row`.
template <class F>
static void glyph_rows(uint16_t glyph, uint16_t p, uint16_t step, int height, F row)
{
    for (int i = 0; i < height; ++i)
        row(uint16_t(p + i * step), mem_rd8(img_ds(uint16_t(glyph + i))));
}

// Relies on the set/reset registers text_render loaded: planes where fg and bg agree take their
// fixed bit whatever byte is written. With fg 1 and bg 2, the first pass puts the glyph in plane 0
// and clears planes 2 and 3; the second puts the inverted glyph in plane 1.
static void glyph_on_screen(uint16_t glyph, uint16_t p, int height, uint8_t fg, uint8_t bg)
{
    ega.map_mask = uint8_t(ega.enable_set_reset | fg);
    glyph_rows(glyph, p, EGA_PITCH, height, [](uint16_t o, uint8_t b) { ega_write(o, b); });
    if (bg & ~fg) {
        ega.map_mask = uint8_t(ega.enable_set_reset | bg);
        glyph_rows(glyph, p, EGA_PITCH, height, [](uint16_t o, uint8_t b) { ega_write(o, uint8_t(~b)); });
    }
}

static void glyph_on_buffer(const gfx_target& t, uint16_t glyph, uint16_t p, int height, uint8_t fg,
                            uint8_t bg)
{
    for (int k = 0; k < 4; ++k) {
        const uint16_t seg = t.plane_seg[k];
        if (seg == 0)
            continue;
        const bool f = (fg >> k) & 1, b = (bg >> k) & 1;
        glyph_rows(glyph, p, t.pitch, height, [&](uint16_t o, uint8_t g) {
            // The same colour rule worked out per plane: glyph, inverted glyph, or a solid byte
            // where both colours have the same bit.
            const uint8_t v = f != b ? (f ? g : uint8_t(~g)) : (f ? 0xFF : 0x00);
            plane_put(seg, k, o, v);
        });
    }
}

void text_render(const char* str)
{
    const gfx_target t = gfx_current();
    const bool screen = gfx_is_screen(t);
    const uint8_t fg = uint8_t(img_get(P_text_fg)), bg = uint8_t(img_get(P_text_bg));
    if (screen) {
        ega.enable_set_reset = uint8_t(~(fg ^ bg));
        ega.set_reset = uint8_t(fg & bg);
    }
    if (img_get(P_font_kind) == 1) {
        const uint16_t table = img_get(P_glyph_table);
        const int height = img_get(P_glyph_height);
        for (const char* c = str; *c != 0; ++c) {
            // Unsigned, so that characters from 128 up don't index before the table.
            const uint8_t ch = uint8_t(*c);
            const uint16_t glyph = seg_rd16(vk_build.dgroup, uint16_t(table + 2 * ch));
            if (glyph == 0) {
                // CR and LF each start a new line, so a CR LF pair moves down two. Other
                // characters without a glyph take no width.
                if (ch == 13 || ch == 10) {
                    img_set(P_text_x, img_get(P_text_left_margin));
                    img_set(P_text_y, uint16_t(img_get(P_text_y) + img_get(P_line_height)));
                }
                continue;
            }
            // Glyphs land on byte columns: x = 44 draws at 40, though the cursor keeps its low
            // bits.
            const uint16_t p = uint16_t((int16_t(img_get(P_text_x)) >> 3) + gfx_row_offset(t, int16_t(img_get(P_text_y))));
            if (screen)
                glyph_on_screen(glyph, p, height, fg, bg);
            else
                glyph_on_buffer(t, glyph, p, height, fg, bg);
            img_set(P_text_x, uint16_t(img_get(P_text_x) + img_get(P_glyph_advance)));
        }
    }
    // Later screen writes would otherwise still get set/reset bits in place of their data.
    ega.enable_set_reset = 0;
}

void draw_glyph(int16_t x, int16_t y, int n)
{
    blit_xor_hot(far_make(VK_LOAD_SEG, img_get(P_glyph_sprites, n)), x, y);
}
