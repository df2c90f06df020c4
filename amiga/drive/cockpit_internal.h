#pragma once

#include "amem.h"
#include "shape.h"
#include "var.h"

#include <cstdint>

// What the cockpit's files share: the sprite areas and the needle geometry
// of the car record.

inline constexpr int SPRITE_AREA_BYTES = 250, SPRITES = 8;
inline constexpr int SPRITE_BLOCK_BYTES = SPRITE_AREA_BYTES * SPRITES;
inline constexpr int NEEDLE_ROWS = 51;

// Rows of a segment whose control words are at word offset fill that fit
// in its area with the two zero words that end the list behind them.
inline int sprite_rows_room(int fill)
{
    const int words = SPRITE_AREA_BYTES / 2 - fill - 4;
    return words < 0 ? 0 : words / 2;
}

// The needle gauges' fields of the car record: for needle 0 (sprite 0, the
// first needle) and needle 1 (sprite 2, the second), the pivot bytes and
// the sprite origin words.
inline uint32_t needle_field(int needle, uint32_t first, uint32_t second)
{
    return var_get(V_car_record_file) + (needle == 0 ? first : second);
}
inline int needle_pivot_x(int needle) { return amem_rd8(needle_field(needle, 368, 366)); }
inline int needle_pivot_y(int needle) { return amem_rd8(needle_field(needle, 369, 367)); }
inline int needle_origin_x(int needle) { return int16_t(amem_rd16(needle_field(needle, 374, 370))); }
inline int needle_origin_y(int needle) { return int16_t(amem_rd16(needle_field(needle, 376, 372))); }

// A shape's own place (its header's x and y words).
inline int16_t own_x(uint32_t shape) { return int16_t(amem_rd16(shape + Shape::X)); }
inline int16_t own_y(uint32_t shape) { return int16_t(amem_rd16(shape + Shape::Y)); }
inline void xor_at_own_place(uint32_t shape) { blit_shape_xor_word(shape, own_x(shape), own_y(shape)); }

// Both needles for speed v and engine speed r.
void cockpit_needles_update(int v, int r);
