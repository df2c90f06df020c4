// The EGA build's glyphs: through the adapter's set/reset on the screen,
// plane by plane on a buffer.

#include "gfx_internal.h"

// Glyph rows at p, `step` bytes apart, each byte passed through `row`.
template <class F>
static void glyph_rows(uint16_t glyph, uint16_t p, uint16_t step, int height, F row)
{
    for (int i = 0; i < height; ++i)
        row(uint16_t(p + i * step), mem_rd8(img_ds(uint16_t(glyph + i))));
}

// Relies on the set/reset values from text_render: planes where both colours agree take the solid
// bit, the others the written byte. With fg 4 and bg 1, the first pass puts the glyph in plane 2
// and the second its inverse in plane 0.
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
        // A zero segment means there is no plane to write here.
        if (seg == 0)
            continue;
        const bool f = (fg >> k) & 1, b = (bg >> k) & 1;
        glyph_rows(glyph, p, t.pitch, height, [&](uint16_t o, uint8_t g) {
            // Where the colours differ in this plane, the glyph or its inverse is stored; where
            // they agree, the whole byte is solid.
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
    const int height = img_get(P_glyph_height);
    gfx_text_walk(str, [&](uint16_t glyph, int16_t x, int16_t y) {
        // The shift drops the low three bits of x, so glyphs start on byte columns: x = 13 lands
        // at pixel 8.
        const uint16_t p = uint16_t((x >> 3) + gfx_row_offset(t, y));
        if (screen)
            glyph_on_screen(glyph, p, height, fg, bg);
        else
            glyph_on_buffer(t, glyph, p, height, fg, bg);
    });
    // Left set, the enable bits would make later writes ignore their data in those planes.
    ega.enable_set_reset = 0;
}
