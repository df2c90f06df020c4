// Rectangles, clears and lines on the current target. On the screen they
// write colours in write mode 2 with the bit mask cutting the edges; on a
// buffer each plane gets its colour bit directly.

#include "gfx_internal.h"
#include "gfx_line.h"


// A byte of plane k of a buffer gets colour bit c in the mask's pixels.
static void buffer_paint(uint16_t seg, int k, uint16_t off, uint8_t mask, bool c)
{
    const uint8_t old = plane_get(seg, k, off);
    plane_put(seg, k, off, uint8_t(c ? old | mask : old & ~mask));
}

void gfx_fill_rect(int16_t x, int16_t y, int16_t w, int16_t rows, uint8_t colour)
{
    if (w < 1 || rows < 1)
        return;
    const gfx_target t = gfx_current();
    const int16_t last = int16_t(x + w - 1);
    const int b0 = x >> 3, b1 = last >> 3;
    if (b1 < b0)
        return;
    const uint8_t left = img_get(P_fill_left_masks, x & 7);
    const uint8_t right = img_get(P_fill_right_masks, last & 7);
    const uint16_t step = gfx_row_step(t);
    uint16_t r = gfx_row_offset(t, y);

    auto mask_at = [&](int b) -> uint8_t {
        if (b0 == b1)
            return uint8_t(left & right);
        return b == b0 ? left : (b == b1 ? right : 0xFF);
    };
    if (gfx_is_screen(t)) {
        ega.mode = 2;
        ega.map_mask = 0xFF;
        for (int row = 0; row < rows; ++row, r = uint16_t(r + step))
            for (int b = b0; b <= b1; ++b) {
                ega.bit_mask = mask_at(b);
                ega_write(uint16_t(r + b), colour);
            }
        ega.mode = 0;
        ega.bit_mask = 0xFF;
        return;
    }
    for (int row = 0; row < rows; ++row, r = uint16_t(r + step))
        for (int k = 0; k < 4; ++k) {
            const uint16_t seg = t.plane_seg[k];
            if (seg == 0)
                continue;
            const bool c = (colour >> k) & 1;
            for (int b = b0; b <= b1; ++b)
                buffer_paint(seg, k, uint16_t(r + b), mask_at(b), c);
        }
}

void gfx_clear_screen(uint8_t colour)
{
    ega.mode = 2;
    ega.map_mask = 15;
    for (int o = 0; o < EGA_PAGE; ++o)
        ega_write(uint16_t(o), colour);
    ega.mode = 0;
}

void gfx_clear_clip(uint8_t colour)
{
    const gfx_target t = gfx_current();
    const int width = t.clip_x1 - t.clip_x0, rows = t.clip_y1 - t.clip_y0;
    if (width <= 0 || rows <= 0)
        return;
    const uint16_t first = uint16_t(gfx_row_offset(t, t.clip_y0) + t.clip_x0);
    const uint16_t step = gfx_row_step(t);
    if (gfx_is_screen(t)) {
        ega.mode = 2;
        // A clip as wide as the screen is one run.
        const int run = width == EGA_PITCH ? width * rows : width;
        const int runs = width == EGA_PITCH ? 1 : rows;
        for (int i = 0; i < runs; ++i)
            for (int b = 0; b < run; ++b)
                ega_write(uint16_t(first + i * step + b), colour);
        ega.mode = 0;
        return;
    }
    // As wide as the buffer: one run written a word at a time, so an odd
    // pitch leaves the run's last bytes as they were.
    const bool whole = width == t.pitch;
    const int run = whole ? 2 * (t.pitch / 2) * rows : width;
    const int runs = whole ? 1 : rows;
    for (int k = 0; k < 4; ++k) {
        const uint16_t seg = t.plane_seg[k];
        if (seg == 0)
            continue;
        const uint8_t v = (colour >> k) & 1 ? 0xFF : 0x00;
        for (int i = 0; i < runs; ++i)
            for (int b = 0; b < run; ++b)
                plane_put(seg, k, uint16_t(first + i * step + b), v);
    }
}

// ---- lines ------------------------------------------------------------------------

static void plot(const gfx_target& t, int x, int y, uint8_t colour)
{
    const uint16_t off = uint16_t((x >> 3) + gfx_row_offset(t, y));
    const uint8_t bit = img_get(P_line_bit_masks, x & 7);
    if (gfx_is_screen(t)) {
        ega.bit_mask = bit;
        ega_write(off, colour);
        return;
    }
    for (int k = 0; k < 4; ++k)
        if (t.plane_seg[k] != 0)
            buffer_paint(t.plane_seg[k], k, off, bit, true);
}

namespace {

// The EGA build's line pixels: spans through the fills, points in write
// mode 2 ORed through the bit mask on the screen.
struct ega_line_ops {
    gfx_target t;
    uint8_t colour;
    void span_h(int x, int y, int n) { gfx_fill_row(int16_t(x), int16_t(y), int16_t(n), colour); }
    void span_v(int x, int y, int n) { gfx_fill_rect(int16_t(x), int16_t(y), 1, int16_t(n), colour); }
    void begin()
    {
        if (!gfx_is_screen(t))
            return;
        ega.mode = 2;
        ega.rotate_function = EGA_OR;
        ega.map_mask = 15;
    }
    void point(int x, int y) { plot(t, x, y, colour); }
    void end()
    {
        if (!gfx_is_screen(t))
            return;
        ega.rotate_function = EGA_REPLACE;
        ega.mode = 0;
        ega.bit_mask = 0xFF;
    }
};

}  // namespace

void gfx_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour)
{
    ega_line_ops ops{gfx_current(), colour};
    const gfx_target& t = ops.t;
    gfx_line_walk(x0, y0, x1, y1, {8 * t.clip_x0, 8 * t.clip_x1 - 1, t.clip_y0, t.clip_y1 - 1}, ops);
}
