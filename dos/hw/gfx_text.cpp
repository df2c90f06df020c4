// Text in the game's font: 8-pixel-wide glyphs from the image's glyph
// table, drawn at the text cursor in the foreground and background colours.
// The cursor, the glyph lookup and the line breaks are every build's; how a
// glyph lands on a target is the build's own (text_render).

#include "gfx_common.h"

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

void gfx_draw_text_at_cursor(const char* str) { text_render(str); }

void draw_text_centered(const char* str, int16_t y)
{
    gfx_set_text_cursor(int16_t(160 - 4 * int(std::strlen(str))), y);
    text_render(str);
}

void gfx_text_walk(const char* str, const std::function<void(uint16_t glyph, int16_t x, int16_t y)>& put)
{
    if (img_get(P_font_kind) != 1)
        return;
    const uint16_t table = img_get(P_glyph_table);
    for (const char* c = str; *c != 0; ++c) {
        const uint8_t ch = uint8_t(*c);
        const uint16_t glyph = seg_rd16(vk_build.dgroup, uint16_t(table + 2 * ch));
        if (glyph == 0) {
            if (ch == 13 || ch == 10) {
                img_set(P_text_x, img_get(P_text_left_margin));
                img_set(P_text_y, uint16_t(img_get(P_text_y) + img_get(P_line_height)));
            }
            continue;
        }
        put(glyph, int16_t(img_get(P_text_x)), int16_t(img_get(P_text_y)));
        img_set(P_text_x, uint16_t(img_get(P_text_x) + img_get(P_glyph_advance)));
    }
}

void draw_glyph(int16_t x, int16_t y, int n)
{
    blit_xor_hot(far_make(VK_LOAD_SEG, img_get(P_glyph_sprites, n)), x, y);
}
