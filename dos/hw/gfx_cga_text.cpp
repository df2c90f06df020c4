// Glyphs of the 2-bit builds: each glyph row doubled into 2-bit pixels and
// coloured through the colour words, two bytes a row from the cursor's x
// rounded down to four pixels.

#include "gfx_cga_internal.h"

void text_render(const char* str)
{
    const gfx_target t = gfx_current();
    const uint16_t fg = img_get(P_colour_words, img_get(P_text_fg) & 0xFF);
    const uint16_t bg = img_get(P_colour_words, img_get(P_text_bg) & 0xFF);
    const int height = img_get(P_glyph_height);
    gfx_text_walk(str, [&](uint16_t glyph, int16_t x, int16_t y) {
        for (int i = 0; i < height; ++i) {
            const uint8_t r = mem_rd8(img_ds(uint16_t(glyph + i)));
            const uint16_t e = img_get(P_glyph_row_expansion, r);
            const uint16_t v = uint16_t((fg & e) | (bg & ~e));
            const uint16_t off = uint16_t((x >> 2) + gfx_row_offset(t, y + i));
            cga_put(t.plane_seg[0], off, uint8_t(v >> 8));
            cga_put(t.plane_seg[0], uint16_t(off + 1), uint8_t(v));
        }
    });
}
