#pragma once

#include <cstdint>

// The game's screens: two double-buffered 320 x 200 views of 32 colours,
// drawn into while hidden and then shown; IFF ILBM pictures loaded into a
// view; clearing, copying and dissolving views; the small text routines of
// the high-score screens.

void display_init();
void display_shutdown();
void show_view(uint32_t view);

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
// Offset of the chunk after the one at offset.
uint32_t iff_next_chunk(uint32_t file, uint32_t offset);
// chunk: the CMAP chunk's name.
void cmap_to_rgb4(uint32_t chunk, uint16_t table[32]);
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
