#pragma once

// What the 2-bit drawing files share beside gfx_common.h: one plane of
// four pixels a byte, the leftmost in bits 7-6, reached as image memory or,
// at segment 0xB800, as the adapter's screen memory under its rule.

#include "cga.h"
#include "gfx_common.h"

#include <cstdint>

inline bool gfx_is_screen(const gfx_target& t) { return t.plane_seg[0] == CGA_SEG; }

// A byte of the plane at segment seg; the offset wraps inside the segment.
inline uint8_t cga_get(uint16_t seg, uint16_t off)
{
    return seg == CGA_SEG ? vid_read(off) : mem[seg_lin(seg, off)];
}
inline void cga_put(uint16_t seg, uint16_t off, uint8_t v)
{
    if (seg == CGA_SEG)
        vid_write(off, v);
    else
        mem[seg_lin(seg, off)] = v;
}
// A plain colour byte doubled into a pattern for both row parities.
inline uint16_t cga_pattern(uint8_t colour) { return uint16_t(colour * 0x101); }
