#pragma once

#include <cstdint>

// The game's set-up routines for shapes and rectangles, over the game's own
// variables: each prepares its rectangle there, then programs the blitter.

void blit_clear_rect(uint32_t plane, int16_t x, int16_t y, int16_t width_bytes, int16_t rows);
void blit_fill_rect(uint32_t plane, int16_t x, int16_t y, int16_t width_bytes, int16_t rows);
void blit_set_dest(uint32_t five_planes);
void set_clip(int16_t top, int16_t bottom, int16_t left, int16_t right);
void set_clip_full();

// Shapes: a 16-byte header (bytes per row, rows, a long, x, y, planes,
// plane size) and the planes.
namespace Shape {
inline constexpr uint32_t BytesPerRow = 0, Rows = 2, Extra = 4, X = 8, Y = 10, Planes = 12, PlaneSize = 14;
inline constexpr uint32_t data = 16;
}
bool blit_prep_shift(uint32_t shape, uint32_t mask, int16_t x, int16_t y);
bool blit_prep_word(uint32_t shape, uint32_t mask, int16_t x, int16_t y);
void blit_shape(uint32_t shape, uint32_t mask, int16_t x, int16_t y);
void blit_shape_word(uint32_t shape, uint32_t mask, int16_t x, int16_t y);
void blit_shape_xor(uint32_t shape, int16_t x, int16_t y);
void blit_shape_xor_word(uint32_t shape, int16_t x, int16_t y);
void draw_shape_on_view(uint32_t shape, uint32_t view);

uint32_t find_shape(uint32_t file, uint32_t tag);
uint32_t arena_new(uint32_t size);
uint32_t arena_alloc(uint32_t arena, uint32_t n);
uint32_t mask_size(uint32_t shape);
uint32_t make_mask(uint32_t arena, uint32_t shape);
