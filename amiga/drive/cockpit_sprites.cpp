/*
 * Builds the cockpit's sprite lists and then moves or refills them in place. sprites_init
 * allocates the block, writes the control words, packs the knob and registers the hooks the
 * simulation calls. After that sprite_set_segment moves a sprite by rewriting its two control
 * words, and pack_shape_to_sprite changes its picture. V_sprite_fill holds the words used in each
 * area and so the offset of the next segment. sprites_free comes last, since it clears the hooks
 * and addresses the rest relies on.
 */
#include "agfx.h"
#include "arast.h"
#include "cockpit.h"
#include "cockpit_internal.h"
#include "display.h"
#include "files.h"
#include "shape.h"
#include "sim.h"

#include <algorithm>

// The cockpit's hardware sprites: eight 250-byte areas in one chip block,
// sprites 0-3 for the needles, 4-7 for the gear knob (4/5 its left half,
// 6/7 its right, the odd ones attached for four planes), and in sprite 7 a
// first segment with the steering-wheel marker dot.

namespace {

// Counted in words: two control words and two data words a row make 2 + 2 * 4 = 10, so the knob's
// segment starts at word 10 of its area.
constexpr int KNOB_SPRITE = 4, MARKER_ROWS = 4, MARKER_FILL = 2 + 2 * MARKER_ROWS;
constexpr int MARKER_X = 228, MARKER_Y = 164;
constexpr uint16_t MARKER_DOT[MARKER_ROWS] = {0x6000, 0xF000, 0xF000, 0x6000};
constexpr uint32_t NEEDLE_IMAGE_BYTES = 220, NEEDLE_PLANE_BYTES = 204;

uint32_t sprite_at(int sprite) { return var_get(V_sprite_data, sprite); }

// Rows of a pack into dest that stay inside the sprite area holding it,
// before the two words that end the area's list; any rows elsewhere.
int rows_that_fit(uint32_t dest, int rows)
{
    const uint32_t block = sprite_at(0);
    if (block == 0 || dest < block || dest >= block + SPRITE_BLOCK_BYTES) return rows;
    const uint32_t area_end = block + (dest - block) / SPRITE_AREA_BYTES * SPRITE_AREA_BYTES + SPRITE_AREA_BYTES;
    // The inner min keeps the unsigned subtraction from wrapping when dest lies in the area's last
    // four bytes; no row fits then. With dest 24 bytes into an area, (250 - 4 - 24) / 4 gives 55
    // rows.
    return std::min<int>(rows, int(area_end - 4 - std::min(dest, area_end - 4)) / 4);
}

void needle_sprites(int needle, int sprite)
{
    // Offset 128 is where draw_needle puts this sprite for a needle in the left half. It moves the
    // sprite only when V_needle_half changes, so this place must agree with the 0 that
    // sprites_init stores there.
    const int x = needle_origin_x(needle) + 128, y = needle_origin_y(needle) + 44;
    sprite_set_segment(0, x, y, y + NEEDLE_ROWS, false, sprite);
    sprite_set_segment(0, x + 16, y, y + NEEDLE_ROWS, false, sprite + 1);
    for (int s = sprite; s < sprite + 2; s++) var_set(V_sprite_fill, s, 2 + 2 * NEEDLE_ROWS);
}

void needle_image_init()
{
    const uint32_t image = alloc_chip(NEEDLE_IMAGE_BYTES);
    amem_wr16(image + Shape::BytesPerRow, 4);
    amem_wr16(image + Shape::Rows, NEEDLE_ROWS);
    amem_wr16(image + Shape::Planes, 1);
    amem_wr16(image + Shape::PlaneSize, NEEDLE_PLANE_BYTES);
    const uint32_t bitmap = alloc_public(BitMap::size);
    gfx_InitBitMap(bitmap, 1, 32, NEEDLE_ROWS);
    // The bitmap draws straight into the shape's own data, so a line made through the rastport can
    // be packed by pack_shape_to_sprite without a copy.
    amem_wr32(bitmap + BitMap::Planes, image + Shape::data);
    const uint32_t rastport = alloc_public(RastPort::size);
    gfx_InitRastPort(rastport);
    amem_wr32(rastport + RastPort::BitMap, bitmap);
    gfx_SetAPen(rastport, 1);
    var_set(V_needle_image, image);
    var_set(V_needle_bitmap, bitmap);
    var_set(V_needle_rastport, rastport);
}

// Sprites 4/5 at x_left, 6/7 at x_right; 5 and 7 attached.
void knob_segments(int x_left, int x_right, int y, int y_end)
{
    for (int i = 0; i < 4; i++)
        sprite_set_segment(var_get(V_knob_segment, i), i < 2 ? x_left : x_right, y, y_end, i & 1, KNOB_SPRITE + i);
}

}  // namespace

// Start and stop lines have nine bits, so bit 8 of each goes into the second word, beside the
// attach bit and the low bit of x. With a base of 0, x 228, y 164 and y_end 168 give 0xA472 and
// 0xA800.
void sprite_set_segment(int offset, int x, int y, int y_end, bool attach, int sprite)
{
    const int base = var_get(V_sprite_y_base);
    y = int16_t(y - base);
    y_end = int16_t(y_end - base);
    const uint32_t at = sprite_at(sprite) + 2 * uint32_t(offset);
    amem_wr16(at, uint16_t((y << 8) + (int16_t(x) >> 1)));
    amem_wr16(at + 2, uint16_t((y_end & 0xFF) << 8 | (attach ? 0x80 : 0) | (y >> 8 & 1) << 2 | (y_end >> 8 & 1) << 1 |
                               (x & 1)));
}

// Copies one 16-pixel column, with dest at the first data row behind the control words. n counts
// selected planes, so mask 0xC puts planes 2 and 3 into words 0 and 1 of a row, as an attached
// sprite needs. A single plane leaves each row's second word as it was.
void pack_shape_to_sprite(uint32_t shape, uint32_t dest, unsigned plane_mask, int column, uint32_t mask_shape,
                          int mask_column)
{
    const int planes = int16_t(amem_rd16(shape + Shape::Planes));
    const uint32_t bpr = amem_rd16(shape + Shape::BytesPerRow), plane_size = amem_rd16(shape + Shape::PlaneSize);
    const int rows = rows_that_fit(dest, amem_rd16(shape + Shape::Rows));
    const uint32_t mask_bpr = mask_shape ? amem_rd16(mask_shape + Shape::BytesPerRow) : 0;
    int n = 0;
    // A row holds two planes; a third selected plane would land in the
    // next row.
    for (int p = 0; p < planes && n < 2; p++) {
        if (!(plane_mask >> p & 1)) continue;
        const uint32_t from = shape + Shape::data + uint32_t(p) * plane_size + 2 * uint32_t(column);
        for (int r = 0; r < rows; r++) {
            uint16_t w = amem_rd16(from + uint32_t(r) * bpr);
            if (mask_shape)
                w &= amem_rd16(mask_shape + Shape::data + uint32_t(r) * mask_bpr + 2 * uint32_t(mask_column));
            amem_wr16(dest + 4 * uint32_t(r) + 2 * uint32_t(n), w);
        }
        n++;
    }
}

// Packs behind what the area already holds and leaves the control words to sprite_set_segment. A
// 20-row shape at fill 10 starts at byte 24 and returns 10 + 40 + 2 = 52.
int shape_to_sprite_segment(uint32_t shape, int sprite, unsigned plane_mask, int column)
{
    const int fill = var_get(V_sprite_fill, sprite);
    pack_shape_to_sprite(shape, sprite_at(sprite) + 2 * uint32_t(fill) + 4, plane_mask, column, 0, 0);
    const int rows = std::min<int>(amem_rd16(shape + Shape::Rows), sprite_rows_room(fill));
    const int grown = fill + rows * 2 + 2;
    var_set(V_sprite_fill, sprite, grown);
    return grown;
}

void knob_sprites_place(int x, int y)
{
    // A knob taller than its area shows only the rows it holds.
    const int rows = std::min<int>(amem_rd16(var_get(V_knob_shape) + Shape::Rows),
                                   sprite_rows_room(var_get(V_knob_segment, 0)));
    knob_segments(x, x + 16, y, y + rows);
}

// Only control words change, so knob_sprites_place can bring the knob back without packing it
// again.
void knob_sprites_park() { knob_segments(0, 0, 300, 0); }

void sprites_init()
{
    var_set(V_needle_half, 0, 0);
    var_set(V_needle_half, 1, 0);
    var_set(V_needle_segment, 0);
    var_set(V_marker_segment, 0);
    for (int s = 0; s < SPRITES; s++) var_set(V_sprite_fill, s, 0);
    const uint32_t block = alloc_chip(SPRITE_BLOCK_BYTES);
    for (int s = 0; s < SPRITES; s++) var_set(V_sprite_data, s, block + uint32_t(SPRITE_AREA_BYTES * s));
    const bool needles = var_get(V_gauge_kind) != 0;
    if (needles) {
        needle_sprites(0, 0);
        needle_sprites(1, 2);
    }
    for (int s = KNOB_SPRITE; s < SPRITES; s++) {
        // All four sprites get this segment, though only sprite 7 gets the dot, so the knob starts
        // at the same word in each and knob_sprites_place can measure the room from the first
        // alone.
        sprite_set_segment(0, MARKER_X, MARKER_Y, MARKER_Y + MARKER_ROWS, false, s);
        if (s == SPRITES - 1)
            for (int r = 0; r < MARKER_ROWS; r++) {
                amem_wr16(sprite_at(s) + 4 + 4 * uint32_t(r), MARKER_DOT[r]);
                amem_wr16(sprite_at(s) + 6 + 4 * uint32_t(r), MARKER_DOT[r]);
            }
        var_set(V_sprite_fill, s, MARKER_FILL);
        var_set(V_knob_segment, s - KNOB_SPRITE, MARKER_FILL);
    }
    g_sim_hooks.knob_sprites_show = knob_sprites_place;
    g_sim_hooks.knob_sprites_hide = knob_sprites_park;
    g_sim_hooks.wheel_marker = wheel_marker;
    const uint32_t knob = var_get(V_knob_shape);
    // This must follow the loop that stores V_knob_segment, because packing moves V_sprite_fill
    // past the knob.
    for (int i = 0; i < 4; i++) shape_to_sprite_segment(knob, KNOB_SPRITE + i, i & 1 ? 0xC : 0x3, i >> 1);
    if (needles) needle_image_init();
    gfx_dmacon(0x8020);
}

void sprites_free()
{
    gfx_WaitTOF();
    // Sprite DMA stops before the block is freed, or the hardware would go on fetching from it.
    gfx_dmacon(0x0020);
    // Nothing may write into the freed block once the stage has ended.
    g_sim_hooks.knob_sprites_show = nullptr;
    g_sim_hooks.knob_sprites_hide = nullptr;
    g_sim_hooks.wheel_marker = nullptr;
    // The eight areas are one allocation, so only the first address is freed, and it is read
    // before the loop clears it.
    free_mem(sprite_at(0));
    for (int s = 0; s < SPRITES; s++) var_set(V_sprite_data, s, 0);
    free_mem(var_get(V_needle_image));
    free_mem(var_get(V_needle_rastport));
    free_mem(var_get(V_needle_bitmap));
    var_set(V_needle_image, 0);
    var_set(V_needle_rastport, 0);
    var_set(V_needle_bitmap, 0);
}
