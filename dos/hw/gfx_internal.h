#pragma once

// What the EGA drawing files share beside gfx_common.h: byte access to one
// plane of a target, which is image memory or, at segment 0xA000, a plane
// of the adapter.

#include "gfx.h"
#include "gfx_common.h"

#include <cstdint>

inline bool gfx_is_screen(const gfx_target& t) { return t.plane_seg[0] == EGA_SEG; }

// Bytes from one row to the next: the screen's rows are 40 bytes apart.
inline uint16_t gfx_row_step(const gfx_target& t) { return gfx_is_screen(t) ? EGA_PITCH : t.pitch; }

// One plane k of a target at segment seg. Adapter planes are read and
// written as the drawing code does it, by selecting the plane.
inline uint8_t plane_get(uint16_t seg, int k, uint16_t off)
{
    if (seg != EGA_SEG)
        return mem[seg_lin(seg, off)];
    ega.read_map = uint8_t(k);
    return ega_read(off);
}
inline void plane_put(uint16_t seg, int k, uint16_t off, uint8_t v)
{
    if (seg != EGA_SEG) {
        mem[seg_lin(seg, off)] = v;
        return;
    }
    ega.map_mask = uint8_t(1 << k);
    ega_write(off, v);
}

// Bytes from one stored plane to the next: the low bytes of width and rows
// multiplied in 16 bits, plus the padding in the top of plane byte 3.
inline uint16_t pic_plane_stride(farptr pic)
{
    return uint16_t((pic_word(pic, PIC_H) & 0xFF) * (pic_word(pic, PIC_W) & 0xFF) +
                    (pic_byte(pic, PIC_PLANES + 3) >> 4));
}
