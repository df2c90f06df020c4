#pragma once

// What the drawing files of every build share: the selected target as
// plain values, row offsets through its row table, words that wrap inside
// their segment, and the picture header's fields.

#include "gfx_draw.h"
#include "place.h"

#include <algorithm>
#include <cstdint>
#include <functional>

// Words of a target descriptor.
enum gfx_word : int {
    GW_HEADER = 0,
    GW_PLANE0 = 1,
    GW_ROW_TABLE = 5,
    GW_CLIP_X0 = 6,
    GW_CLIP_X1 = 7,
    GW_CLIP_Y0 = 8,
    GW_CLIP_Y1 = 9,
    GW_PITCH = 10,
    GW_PAD = 11,
    GW_COUNT = 12,
};

struct gfx_target {
    uint16_t header_offset;
    uint16_t plane_seg[4];
    uint16_t row_table;
    int16_t clip_x0, clip_x1, clip_y0, clip_y1;
    uint16_t pitch, pad;
};

inline constexpr uint32_t seg_lin(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }
// A word wraps inside its segment as the processor's does.
inline uint16_t seg_rd16(uint16_t seg, uint16_t off)
{
    return uint16_t(mem[seg_lin(seg, off)] | (mem[seg_lin(seg, uint16_t(off + 1))] << 8));
}
inline void seg_wr16(uint16_t seg, uint16_t off, uint16_t v)
{
    mem[seg_lin(seg, off)] = uint8_t(v);
    mem[seg_lin(seg, uint16_t(off + 1))] = uint8_t(v >> 8);
}

// The selected target, from the image's target state.
inline gfx_target gfx_current()
{
    uint16_t w[GW_COUNT];
    for (int i = 0; i < GW_COUNT; ++i)
        w[i] = img_get(P_target_state, i);
    return {w[GW_HEADER],
            {w[1], w[2], w[3], w[4]},
            w[GW_ROW_TABLE],
            int16_t(w[GW_CLIP_X0]),
            int16_t(w[GW_CLIP_X1]),
            int16_t(w[GW_CLIP_Y0]),
            int16_t(w[GW_CLIP_Y1]),
            w[GW_PITCH],
            w[GW_PAD]};
}

// Row offsets live in segment 0x1000, one word a row.
inline uint16_t gfx_row_offset(uint16_t row_table, int y)
{
    return seg_rd16(VK_LOAD_SEG, uint16_t(row_table + 2 * y));
}
inline uint16_t gfx_row_offset(const gfx_target& t, int y) { return gfx_row_offset(t.row_table, y); }
inline uint16_t gfx_screen_row_offset(int y)
{
    return gfx_row_offset(img_get(P_screen_descriptor, GW_ROW_TABLE), y);
}

// Every byte of a plane lies in one 64 KB segment, so rows past the first
// 64 KB of an area only pass over the segment again. They are left out,
// which no real picture reaches and which bounds the work of drawing
// whatever size a header claims.
inline int gfx_rows_in_segment(unsigned row_bytes, int rows)
{
    return row_bytes == 0 ? rows : std::min(rows, int(0x10000 / row_bytes));
}

// Picture header fields (offsets from the picture's start).
inline constexpr uint16_t PIC_W = 0, PIC_H = 2, PIC_HOT_X = 4, PIC_HOT_Y = 6, PIC_OWN_X = 8,
                          PIC_OWN_Y = 10, PIC_PLANES = 12, PIC_DATA = 16;

inline uint16_t pic_word(farptr pic, uint16_t field)
{
    return seg_rd16(far_seg(pic), uint16_t(far_off(pic) + field));
}
inline uint8_t pic_byte(farptr pic, uint16_t field)
{
    return mem[seg_lin(far_seg(pic), uint16_t(far_off(pic) + field))];
}

// The text cursor's walk over a string in the game's font: put draws the
// glyph at data-segment offset glyph with the cursor at (x, y); characters
// without a glyph are skipped, CR and LF among them break the line.
void gfx_text_walk(const char* str, const std::function<void(uint16_t glyph, int16_t x, int16_t y)>& put);
