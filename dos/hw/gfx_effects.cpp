// Screen effects: the eight-step dissolve, the showroom's scrolling window,
// and copying screen contents back into a target or a picture.

#include "gfx_internal.h"

namespace {

enum class dissolve_src : uint8_t {
    stored,
    zeros,
    ones
};

// One write over a row. On the screen the old bits come from read_plane alone, and the merged byte
// goes to every plane in map_mask.
struct dissolve_pass {
    uint8_t map_mask, read_plane;
    dissolve_src src;
    uint16_t plane;  // source offset of the stored plane's data
};

// MAX_SPLITS ends the splitting of a mask even if its table entries clear none of its bits;
// MAX_PASSES is the size of the caller's array.
constexpr int MAX_PASSES = 16, MAX_SPLITS = 16;

// Turns the header's plane bytes into an ordered list of passes and returns its length: first
// stored planes from the low nibbles, up to the first zero one, then constant planes from the high
// nibbles.
int dissolve_passes(farptr pic, uint16_t w, uint16_t h, dissolve_pass* out)
{
    int count = 0;
    const uint16_t size = uint16_t((w & 0xFF) * (h & 0xFF));
    // No further stored plane is started once four passes exist.
    for (int k = 0; k < 4 && count < 4; ++k) {
        unsigned m = pic_byte(pic, uint16_t(PIC_PLANES + k)) & 15;
        if (m == 0)
            break;
        const uint16_t plane = uint16_t(far_off(pic) + PIC_DATA + k * size);
        for (int i = 0; i < MAX_SPLITS && m != 0 && count < MAX_PASSES; ++i) {
            // The low byte holds the planes to write, bits 8-9 the plane to read: 0x0102 means
            // mask 2, read plane 1. Those planes then leave m and the rest is looked up again,
            // unless the table's second half marks the entry as last.
            const uint16_t entry = img_get(P_dissolve_pass_table, int(m));
            const bool last = img_get(P_dissolve_pass_table, 16 + int(m)) != 0;
            out[count++] = {uint8_t(entry), uint8_t((entry >> 8) & 3), dissolve_src::stored, plane};
            if (last)
                break;
            m &= ~unsigned(entry & 0xFF);
        }
    }
    // Constant planes take their value through the mask, every byte of the
    // row alike.
    for (int ones = 0; ones < 2; ++ones) {
        // The first plane byte names the planes of zeros, the second those of ones: a high nibble
        // of 5 gives passes for planes 0 and 2.
        const unsigned planes = pic_byte(pic, uint16_t(PIC_PLANES + ones)) >> 4;
        for (int p = 0; p < 4 && count < MAX_PASSES; ++p)
            if (planes & (1u << p))
                out[count++] = {uint8_t(1 << p), uint8_t(p), ones ? dissolve_src::ones : dissolve_src::zeros, 0};
    }
    return count;
}

// Set mask bits take the new value, the others keep the old: old 0x0F with mask 0x81 gives 0x0E
// for zeros and 0x8F for ones.
uint8_t dissolve_byte(const dissolve_pass& ps, uint8_t old, uint8_t src, uint8_t mask)
{
    switch (ps.src) {
    case dissolve_src::zeros: return uint8_t(old & ~mask);
    case dissolve_src::ones: return uint8_t(old | mask);
    case dissolve_src::stored: break;
    }
    return uint8_t((src & mask) | (old & ~mask));
}

}  // namespace

// Finishes all passes of a row before the next row. Bits are merged here and not by the adapter,
// so screen writes rely on write mode 0 and a full bit mask being in place.
void gfx_dissolve(farptr pic, int step)
{
    const gfx_target t = gfx_current();
    const bool screen = gfx_is_screen(t);
    const uint16_t w = pic_word(pic, PIC_W), h = pic_word(pic, PIC_H);
    const int16_t col = int16_t(pic_word(pic, PIC_OWN_X)), top = int16_t(pic_word(pic, PIC_OWN_Y));
    dissolve_pass passes[MAX_PASSES];
    const int count = dissolve_passes(pic, w, h, passes);
    const uint16_t pseg = far_seg(pic);
    const int rows = gfx_rows_in_segment(w, h);

    int counter = step;
    for (int group = 11; group >= 0; --group) {
        for (int r = img_get(P_dissolve_row_order, group); r < rows; r += 12) {
            // Loaded once per row, not per pass: each pass starts w bits further round than the
            // one before, which is the same pattern when w is a multiple of 8.
            uint8_t mask = img_get(P_dissolve_masks, counter & 7);
            ++counter;
            const uint16_t d = uint16_t(col + gfx_row_offset(t, top + r));
            for (int i = 0; i < count; ++i) {
                const dissolve_pass& ps = passes[i];
                const uint16_t src_row = uint16_t(ps.plane + r * w);
                if (screen) {
                    ega.map_mask = ps.map_mask;
                    ega.read_map = ps.read_plane;
                }
                for (int c = 0; c < w; ++c) {
                    const uint16_t off = uint16_t(d + c);
                    const uint8_t src = mem[seg_lin(pseg, uint16_t(src_row + c))];
                    if (screen) {
                        ega_write(off, dissolve_byte(ps, ega_read(off), src, mask));
                    } else {
                        // Each plane of the pass that the buffer has, from its own bytes.
                        for (int p = 0; p < 4; ++p)
                            if ((ps.map_mask & (1 << p)) && t.plane_seg[p] != 0)
                                plane_put(t.plane_seg[p], p, off,
                                          dissolve_byte(ps, plane_get(t.plane_seg[p], p, off), src, mask));
                    }
                    mask = uint8_t((mask >> 1) | (mask << 7));
                }
            }
        }
    }
}

void gfx_scroll_window(int16_t x, int16_t y, uint16_t width, uint16_t rows, int16_t stride, farptr pic,
                       uint16_t picture_row)
{
    const gfx_target t = gfx_current();
    // In write mode 1 a write stores the four latches filled by the read before it, so one access
    // moves all planes and the 0 is ignored. The walk goes towards its source, so each row is read
    // before it is overwritten.
    ega.mode = 1;
    ega.map_mask = 15;
    uint16_t at = uint16_t((x >> 3) + gfx_row_offset(t, y));
    if (width != 0)
        for (int r = 0; r < rows; ++r, at = uint16_t(at + stride))
            for (int c = 0; c < width; ++c) {
                ega_read(uint16_t(at + stride + c));
                ega_write(uint16_t(at + c), 0);
            }
    // Also after moving nothing: later writes expect write mode 0.
    ega.mode = 0;
    // By now at has moved one stride past the last row written, to the freed row.
    if (pic == 0)
        return;
    const uint16_t stride_planes = pic_plane_stride(pic);
    // The window's width serves as the picture's row size: row 3 at width 40 starts 120 bytes into
    // the plane.
    const uint16_t src = uint16_t(far_off(pic) + PIC_DATA + (picture_row & 0xFF) * (width & 0xFF));
    for (int k = 0; k < 4; ++k) {
        const uint8_t m = pic_byte(pic, uint16_t(PIC_PLANES + k)) & 15;
        if (m == 0)
            break;
        ega.map_mask = m;
        const uint16_t plane = uint16_t(src + k * stride_planes);
        for (int c = 0; c < width; ++c)
            ega_write(uint16_t(at + c), mem[seg_lin(far_seg(pic), uint16_t(plane + c))]);
    }
}

void gfx_grab_screen(int16_t src_x, int16_t src_y, int16_t dst_x, int16_t dst_y, uint16_t width,
                     uint16_t rows)
{
    if (width == 0)
        return;
    const gfx_target t = gfx_current();
    // Just the first row of each side is looked up; the rest follow at EGA_PITCH and t.pitch.
    const uint16_t from = uint16_t((src_x >> 3) + gfx_screen_row_offset(src_y));
    const uint16_t to = uint16_t((dst_x >> 3) + gfx_row_offset(t, dst_y));
    const int n = gfx_rows_in_segment(width, rows);
    for (int k = 0; k < 4; ++k) {
        const uint16_t seg = t.plane_seg[k];
        if (seg == 0)
            continue;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < width; ++c) {
                ega.read_map = uint8_t(k);
                const uint8_t b = ega_read(uint16_t(from + r * EGA_PITCH + c));
                plane_put(seg, k, uint16_t(to + r * t.pitch + c), b);
            }
    }
}

// Reads the screen, not the current target. The header stays as it is, and its masks decide which
// plane each stored one is taken from; constant planes are not updated.
void grab_into_sprite_raw(farptr pic, int16_t x, int16_t y)
{
    const uint16_t w = pic_word(pic, PIC_W), h = pic_word(pic, PIC_H);
    const uint16_t from = uint16_t((x >> 3) + gfx_screen_row_offset(y));
    const uint32_t base = seg_lin(far_seg(pic), 0);
    // Runs on from plane to plane without padding and wraps inside the picture's segment.
    uint16_t to = uint16_t(far_off(pic) + PIC_DATA);
    const int rows = gfx_rows_in_segment(w, h);
    for (int k = 0; k < 4; ++k) {
        const uint8_t m = pic_byte(pic, uint16_t(PIC_PLANES + k)) & 15;
        if (m == 0)
            break;
        ega.read_map = img_get(P_grab_plane_index, m);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < w; ++c, to = uint16_t(to + 1))
                mem[base + to] = ega_read(uint16_t(from + r * EGA_PITCH + c));
    }
}
