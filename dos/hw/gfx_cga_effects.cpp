// Screen effects of the 2-bit builds: the dissolve, which changes single
// bits (half pixels) of a picture per step, and the copies of screen
// contents back into a target or a picture.

#include "gfx_cga_internal.h"

// Works on a single plane of four-pixel bytes in the current target, without clipping. The
// dissolve merges a picture into the target in place: a mask picks the bits taken from the picture
// in this step, and the others keep the target's value. The two grabs copy whole bytes, one from
// screen memory into the target, the other from the target into a picture whose header must
// already give its size. Offsets wrap at 16 bits.
void gfx_dissolve(farptr pic, int step)
{
    const gfx_target t = gfx_current();
    const uint16_t seg = t.plane_seg[0];
    const uint16_t w = pic_word(pic, PIC_W), h = pic_word(pic, PIC_H);
    const int16_t col = int16_t(pic_word(pic, PIC_OWN_X)), top = int16_t(pic_word(pic, PIC_OWN_Y));
    const uint16_t pseg = far_seg(pic), data = uint16_t(far_off(pic) + PIC_DATA);
    const int rows = gfx_rows_in_segment(w, h);
    int counter = step;
    for (int group = 11; group >= 0; --group)
        for (int r = img_get(P_dissolve_row_order, group); r < rows; r += 12) {
            // The counter runs on through all rows and groups, so the next step moves each row on
            // by one table entry.
            uint8_t mask = img_get(P_dissolve_masks, counter & 7);
            ++counter;
            const uint16_t d = uint16_t(col + gfx_row_offset(t, top + r));
            const uint16_t src = uint16_t(data + r * w);
            for (int c = 0; c < w; ++c) {
                const uint16_t off = uint16_t(d + c);
                const uint8_t b = mem[seg_lin(pseg, uint16_t(src + c))];
                cga_put(seg, off, uint8_t((b & mask) | (cga_get(seg, off) & ~mask)));
                // Rotates right by one bit per byte: 0x01 becomes 0x80.
                mask = uint8_t((mask >> 1) | (mask << 7));
            }
        }
}

void gfx_grab_screen(int16_t src_x, int16_t src_y, int16_t dst_x, int16_t dst_y, uint16_t width,
                     uint16_t rows)
{
    const gfx_target t = gfx_current();
    const int n = gfx_rows_in_segment(width, rows);
    for (int r = 0; r < n; ++r) {
        // Looked up for each row, as rows need not be evenly spaced; x = 13 starts at byte 3,
        // pixel 12.
        const uint16_t from = uint16_t((src_x >> 2) + gfx_screen_row_offset(src_y + r));
        const uint16_t to = uint16_t((dst_x >> 2) + gfx_row_offset(t, dst_y + r));
        for (int c = 0; c < width; ++c)
            cga_put(t.plane_seg[0], uint16_t(to + c), vid_read(uint16_t(from + c)));
    }
}

void grab_into_sprite_raw(farptr pic, int16_t x, int16_t y)
{
    const gfx_target t = gfx_current();
    const uint16_t w = pic_word(pic, PIC_W), h = pic_word(pic, PIC_H);
    const uint32_t base = seg_lin(far_seg(pic), 0);
    uint16_t to = uint16_t(far_off(pic) + PIC_DATA);
    const int rows = gfx_rows_in_segment(w, h);
    for (int r = 0; r < rows; ++r) {
        const uint16_t from = uint16_t((x >> 2) + gfx_row_offset(t, y + r));
        for (int c = 0; c < w; ++c, to = uint16_t(to + 1))
            mem[base + to] = cga_get(t.plane_seg[0], uint16_t(from + c));
    }
}
