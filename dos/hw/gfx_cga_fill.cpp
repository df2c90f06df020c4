// Rectangles, clears and lines of the 2-bit builds: pattern bytes masked
// into the edge bytes of each row, lines ORed in through the line tables.

#include "gfx_cga_internal.h"
#include "gfx_line.h"

// Paints by turning columns and the row table into byte offsets, then storing through helpers that
// choose between screen and image memory. The plain colour versions double the colour byte and
// pass on to the pattern versions. Whole-screen clears go round the target and write both screen
// banks directly. Lines are split up by gfx_line_walk, which calls back into pixel operations that
// can add bits but not remove them. Rectangles ignore the clip that the lines and clip clears use.
void gfx_fill_rect_pat(int16_t x, int16_t y, int16_t w, int16_t rows, uint16_t pattern)
{
    if (w < 1 || rows < 1)
        return;
    const gfx_target t = gfx_current();
    const uint16_t seg = t.plane_seg[0];
    // Exclusive end: x = 3, w = 6 gives 9, so byte 0 is masked on the left, byte 1 is whole and
    // byte 2 is masked on the right.
    const int end = x + w;
    const int b0 = x >> 2, b1 = end >> 2;
    const bool left = (x & 3) != 0, right = (end & 3) != 0;
    const uint8_t lmask = left ? img_get(P_fill_pat_left_masks, x & 3) : 0xFF;
    const uint8_t rmask = right ? img_get(P_fill_pat_right_masks, end & 3) : 0xFF;
    for (int k = 0; k < rows; ++k) {
        const int row = y + k;
        const uint8_t p = uint8_t(row & 1 ? pattern : pattern >> 8);
        const uint16_t r = gfx_row_offset(t, row);
        auto masked = [&](int b, uint8_t m) {
            const uint16_t off = uint16_t(r + b);
            cga_put(seg, off, uint8_t((cga_get(seg, off) & ~m) | (p & m)));
        };
        // Both edges fall in one byte, as with x = 5, w = 2; only pixels under both masks may
        // change.
        if (b0 == b1) {
            masked(b0, uint8_t(lmask & rmask));
            continue;
        }
        int b = b0;
        if (left)
            masked(b++, lmask);
        for (; b < b1; ++b)
            cga_put(seg, uint16_t(r + b), p);
        // With end on a byte boundary, b1 is the byte after the rectangle and must stay untouched.
        if (right)
            masked(b1, rmask);
    }
}

void gfx_fill_rect(int16_t x, int16_t y, int16_t w, int16_t rows, uint8_t colour)
{
    gfx_fill_rect_pat(x, y, w, rows, cga_pattern(colour));
}

// The visible rows of both banks; bytes 8000 and up of each stay.
static void clear_banks(uint16_t pattern)
{
    if (VK_BUILD == VK_BUILD_HERC && !(vid.herc_config & 2))
        return;
    for (int bank = 0; bank < 2; ++bank)
        for (int o = 0; o < CGA_BANK_BYTES; ++o)
            vid.video_memory[bank * CGA_BANK + o] = uint8_t(o & 1 ? pattern >> 8 : pattern);
    // The loop stores past vid_write, so the change is flagged here.
    vid.dirty = 1;
}

void gfx_clear_screen(uint8_t colour) { clear_banks(cga_pattern(colour)); }
void gfx_clear_screen_pat(uint16_t pattern) { clear_banks(pattern); }

void gfx_clear_clip_pat(uint16_t pattern)
{
    const gfx_target t = gfx_current();
    if (t.clip_x1 <= t.clip_x0)
        return;
    // At least the first row, also when the clip has none.
    const int last = t.clip_y1 > t.clip_y0 ? t.clip_y1 : t.clip_y0 + 1;
    for (int y = t.clip_y0; y < last; ++y) {
        // Pattern 0x1234 gives 0x34 on row 0, where gfx_fill_rect_pat gives 0x12.
        const uint8_t p = uint8_t(y & 1 ? pattern >> 8 : pattern);
        const uint16_t r = gfx_row_offset(t, y);
        for (int b = t.clip_x0; b < t.clip_x1; ++b)
            cga_put(t.plane_seg[0], uint16_t(r + b), p);
    }
}

void gfx_clear_clip(uint8_t colour) { gfx_clear_clip_pat(cga_pattern(colour)); }

// ---- lines ------------------------------------------------------------------------

namespace {

// The 2-bit build's line pixels: every pixel ORed into its byte.
struct cga_line_ops {
    gfx_target t;
    uint8_t colour;
    void or_at(int x, int y, uint8_t bits)
    {
        const uint16_t off = uint16_t((x >> 2) + gfx_row_offset(t, y));
        cga_put(t.plane_seg[0], off, uint8_t(cga_get(t.plane_seg[0], off) | bits));
    }
    void span_h(int x, int y, int n)
    {
        const uint8_t lmask = img_get(P_line_left_masks, x & 3);
        const int lcount = img_get(P_line_left_counts, x & 3);
        // The span ends inside its first byte, so both masks cut it; x = 1, n = 2 takes right mask
        // 3.
        if (n < lcount) {
            or_at(x, y, uint8_t(colour & lmask & img_get(P_line_right_masks, (x + n) & 3)));
            return;
        }
        or_at(x, y, uint8_t(colour & lmask));
        // A rest of 9 makes two whole bytes, then right mask 1 for the last pixel.
        const int rest = n - lcount;
        int at = (x >> 2) + 1;
        for (int i = 0; i < rest >> 2; ++i, ++at)
            or_at(4 * at, y, colour);
        or_at(4 * at, y, uint8_t(colour & img_get(P_line_right_masks, rest & 3)));
    }
    void span_v(int x, int y, int n)
    {
        const uint8_t bits = uint8_t(colour & img_get(P_line_bit_masks, x & 3));
        for (int i = 0; i < n; ++i)
            or_at(x, y + i, bits);
    }
    void begin() {}
    void point(int x, int y) { or_at(x, y, img_get(P_line_bit_masks, x & 3)); }
    void end() {}
};

}  // namespace

void gfx_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour)
{
    cga_line_ops ops{gfx_current(), colour};
    const gfx_target& t = ops.t;
    // Clip columns are bytes with an exclusive end, while the walk takes inclusive pixels: clip_x1
    // = 80 becomes 319.
    gfx_line_walk(x0, y0, x1, y1, {4 * t.clip_x0, 4 * t.clip_x1 - 1, t.clip_y0, t.clip_y1 - 1}, ops);
}
