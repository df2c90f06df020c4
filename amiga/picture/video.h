#pragma once

#include "amem.h"

#include <algorithm>
#include <cstdint>

// The game's screens: two double-buffered 320 x 200 views of 32 colours,
// drawn into while hidden and then shown; IFF ILBM pictures loaded into a
// view; clearing, copying and dissolving views; the small text routines of
// the high-score screens.

void display_init();
void display_shutdown();
void show_view(uint32_t view);

// A viewport showing its own bitmap of depth planes (width x height, in
// chip memory) through the rasinfo, with a colour map of 32 (its address
// kept at colormap_var) and a RastPort drawing into the bitmap. Running out
// of memory for the planes ends the game.
void view_viewport_build(uint32_t viewport, uint32_t rasinfo, uint32_t bitmap, uint32_t rastport, uint32_t colormap_var,
                         int depth, int width, int height);
void view_clear(uint32_t view);
void view_copy(uint32_t src, uint32_t dst);
void view_copy_palette(uint32_t src, uint32_t dst);
void view_copy_bitmaps(uint32_t src, uint32_t dst);
// Into the source's picture, or into black for source 0.
void view_dissolve(uint32_t src, uint32_t dst);
extern const uint32_t dissolve_bits[8];

// ILBM pictures: "FORM", length, "ILBM", chunks.
constexpr uint32_t iff_id(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint8_t(s[3]);
}
void ilbm_to_view(uint32_t picture, uint32_t view);
// Where a picture's bytes end, as an offset: its FORM, cut to the block of
// the game allocator it was loaded into (a damaged file may claim more).
uint64_t iff_file_end(uint32_t file);
// The chunks from offset 12 whose 8-byte header lies before end: f(name,
// chunk address, stated length, length cut to end). The walk stops when
// the next offset would pass last; it is done in 64 bits, so lengths
// cannot wrap.
template <class F>
void iff_walk(uint32_t file, uint64_t end, uint64_t last, F f)
{
    for (uint64_t off = 12; off + 8 <= end;) {
        const uint32_t at = file + uint32_t(off);
        const uint32_t len = amem_rd32(at + 4);
        f(amem_rd32(at), at, len, uint32_t(std::min<uint64_t>(len, end > off + 8 ? end - off - 8 : 0)));
        const uint64_t next = (off + len + 9) & ~uint64_t(1);
        if (next > last) break;
        off = next;
    }
}
// What a walk over a picture's chunks notes: its header, its body and its
// colours.
struct ilbm_parts {
    uint32_t bmhd = 0, body = 0, body_len = 0;
    uint16_t palette[32] = {};
};
// Notes a "BMHD", "BODY" or "CMAP" chunk; false for any other chunk. A
// "BMHD" too short for its number of planes is none.
bool ilbm_note_chunk(ilbm_parts& parts, uint32_t name, uint32_t at, uint32_t len_inside);
// 32 colours into the viewport, through exec memory as the game does.
void ilbm_load_palette(uint32_t viewport, const uint16_t palette[32]);
// Offset of the chunk after the one at offset.
uint32_t iff_next_chunk(uint32_t file, uint32_t offset);
// chunk: the CMAP chunk's name; len_inside: the bytes of its data that lie
// inside the FORM, of which whole triplets are read.
void cmap_to_rgb4(uint32_t chunk, uint32_t len_inside, uint16_t table[32]);
// Decodes at least count bytes; reading stops at src_end and writes at or
// beyond dst_end are dropped (the positions still advance).
void unpack_byterun1_row(uint32_t& src, uint32_t& dst, int count, uint32_t src_end, uint32_t dst_end);

void text_init();
void text_shutdown();
void text_print(const char* text);
void text_move(int16_t x, int16_t y);
void text_set_pen(uint8_t pen);
void draw_box_outline(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void erase_rect(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void text_cursor();
