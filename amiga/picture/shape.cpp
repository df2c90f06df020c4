/*
 * Draws shapes and rectangles into five-plane bitmaps, and finds shapes and builds their masks.
 * The clip rectangle and destination planes are set first and stay in the game's variables for
 * each later shape draw. A shape draw then has a fixed order: the preparation clips and stores
 * pointers, modulos and size, the register set-up passes them on, and the plane loop starts the
 * blits. After a preparation returns false the variables may be only partly set, so nothing may be
 * blitted from them.
 */
#include "agfx.h"
#include "amem.h"
#include "blit.h"
#include "files.h"
#include "shape.h"
#include "var.h"

#include <algorithm>

// The game's blit set-ups: each shape operation prepares its rectangle in
// the game's own variables (blit_prep_*), then programs the blitter once per
// destination plane. Destination planes are 320 pixels (40 bytes) a row.

namespace {

constexpr int16_t ROW_BYTES = 40;
constexpr uint32_t NO_MASK_BELOW = 2000;  // mask data below this is no mask

// Indices into V_clip_rect; top and left are inclusive, bottom and right exclusive.
enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};

int16_t clip(int i) { return var_get(V_clip_rect, i); }

// Destination column of the last preparation, for the word XOR's last mask.
int prep_col;

uint32_t even(uint32_t a) { return a & ~uint32_t(1); }
int16_t even_mod(int16_t m) { return int16_t(m & ~1); }

void advance_sources(int32_t bytes)
{
    var_set(V_blit_src, var_get(V_blit_src) + uint32_t(bytes));
    var_set(V_blit_mask_src, var_get(V_blit_mask_src) + uint32_t(bytes));
}

// Top and bottom clipping shared by both preparations; false when no row
// is left.
bool clip_rows(int& y, int& rows, int bpr)
{
    // With top 0, a 10-row shape at y -3 keeps 7 rows and starts 3 rows further into its data.
    if (y < clip(CLIP_TOP)) {
        rows -= clip(CLIP_TOP) - y;
        if (rows <= 0) return false;
        advance_sources((clip(CLIP_TOP) - y) * bpr);
        y = clip(CLIP_TOP);
    }
    if (y + rows > clip(CLIP_BOTTOM)) {
        if (y >= clip(CLIP_BOTTOM)) return false;
        rows = clip(CLIP_BOTTOM) - y;
    }
    return true;
}

// The chip takes a size of 0 rows or 0 words for its largest blit, 1024
// rows of 64 words, far past any plane: a shape that leaves no row, or
// less than a word a row, to draw draws nothing.
bool nothing_to_blit(int rows, int width_bytes) { return rows <= 0 || width_bytes / 2 == 0; }

// The test is on the data address, 16 past the header, so mask 0 counts as none.
bool has_mask(uint32_t mask) { return mask + 16 >= NO_MASK_BELOW; }

// One blit per destination plane; the shape's plane p goes on B (on A for
// the word XOR), the mask on A when there is one.
void blit_planes(bool shape_on_a, bool mask_on_a)
{
    const uint16_t size = uint16_t(var_get(V_blit_size));
    // The offset can be negative after left clipping; sign extension makes the unsigned addition
    // step back.
    const uint32_t offset = uint32_t(int32_t(var_get(V_blit_dst_offset)));
    const uint32_t plane_size = uint16_t(var_get(V_blit_plane_size));
    for (int p = 0; p < 5; p++) {
        const uint32_t dest = even(var_get(V_dest_planes, p) + offset);
        const uint32_t src = even(var_get(V_blit_src) + uint32_t(p) * plane_size);
        // The blitter moves its pointers on as it runs, so they are loaded afresh for each plane.
        // C and D share an address because the result replaces the background it was combined
        // with.
        blit_regs.bltcpt = blit_regs.bltdpt = dest;
        if (shape_on_a)
            blit_regs.bltapt = src;
        else
            blit_regs.bltbpt = src;
        if (mask_on_a) blit_regs.bltapt = even(var_get(V_blit_mask_src));
        blit_run(size);
    }
}

void shifted_regs(uint16_t minterm_bits)
{
    // A and B get the same shift, which keeps mask and shape aligned.
    const uint16_t s = uint16_t(var_get(V_blit_shift) << 12);
    blit_regs.bltcon0 = s | minterm_bits;
    blit_regs.bltcon1 = s;
    blit_regs.bltafwm = uint16_t(var_get(V_blit_first_mask));
    blit_regs.bltalwm = uint16_t(var_get(V_blit_last_mask));
    blit_regs.bltamod = even_mod(var_get(V_blit_mask_mod));
    blit_regs.bltbmod = even_mod(var_get(V_blit_src_mod));
    blit_regs.bltcmod = blit_regs.bltdmod = even_mod(var_get(V_blit_dst_mod));
}

void word_regs(uint16_t con0)
{
    blit_regs.bltcon0 = con0;
    blit_regs.bltcon1 = 0;
    blit_regs.bltafwm = blit_regs.bltalwm = 0xFFFF;
    blit_regs.bltamod = blit_regs.bltbmod = even_mod(var_get(V_blit_src_mod));
    blit_regs.bltcmod = blit_regs.bltdmod = even_mod(var_get(V_blit_dst_mod));
}

void rect_blit(uint16_t con0, uint32_t plane, int16_t x, int16_t y, int16_t width, int16_t rows)
{
    blit_regs.bltafwm = blit_regs.bltalwm = 0xFFFF;
    blit_regs.bltcon0 = con0;
    // x is rounded down to its word: 35 gives byte 4 of the row. Nothing is clipped here.
    blit_regs.bltdpt = even(plane + uint32_t(y * ROW_BYTES + (x / 16) * 2));
    blit_regs.bltdmod = even_mod(int16_t(ROW_BYTES - width));
    blit_run(uint16_t(rows << 6 | width / 2));
}

}  // namespace

void blit_clear_rect(uint32_t plane, int16_t x, int16_t y, int16_t width, int16_t rows)
{
    rect_blit(0x100, plane, x, y, width, rows);
}

void blit_fill_rect(uint32_t plane, int16_t x, int16_t y, int16_t width, int16_t rows)
{
    rect_blit(0x1FF, plane, x, y, width, rows);
}

void blit_set_dest(uint32_t planes)
{
    for (int p = 0; p < 5; p++) var_set(V_dest_planes, p, amem_rd32(planes + 4 * uint32_t(p)));
}

void set_clip(int16_t top, int16_t bottom, int16_t left, int16_t right)
{
    var_set(V_clip_rect, CLIP_TOP, top);
    var_set(V_clip_rect, CLIP_BOTTOM, bottom);
    // A right edge of 319 becomes 304; the preparations' column arithmetic counts on whole words.
    var_set(V_clip_rect, CLIP_LEFT, left & ~15);
    var_set(V_clip_rect, CLIP_RIGHT, right & ~15);
}

void set_clip_full() { set_clip(0, 200, 0, 320); }

// Prepares a shape at any pixel column. The blit is one word wider than the shape, to take the
// pixels the shift pushes out: a 4-byte row at x 37 becomes 6 bytes from column 32, shifted by 5.
bool blit_prep_shift(uint32_t shape, uint32_t mask, int16_t x16, int16_t y16)
{
    if (shape <= 50) return false;
    var_set(V_blit_src, shape + Shape::data);
    var_set(V_blit_mask_src, mask + Shape::data);
    var_set(V_blit_plane_size, amem_rd16(shape + Shape::PlaneSize));
    const int bpr = amem_rd16(shape + Shape::BytesPerRow);
    int rows = amem_rd16(shape + Shape::Rows), width = bpr + 2;
    int x = x16, y = y16;
    if (!clip_rows(y, rows, bpr)) return false;
    var_set(V_blit_shift, x & 15);
    var_set(V_blit_first_mask, 0xFFFF);
    // The extra word read belongs to the next row, so its mask is 0 and the modulo of -2 steps
    // back over it.
    var_set(V_blit_last_mask, 0);
    var_set(V_blit_src_mod, -2);
    var_set(V_blit_mask_mod, -2);
    int c = x & ~15;
    const int left = clip(CLIP_LEFT), right = clip(CLIP_RIGHT);
    if (x < left) {
        // k is minus the bytes of whole source words left of the clip. For x -20 and left 0 it is
        // -2: one word is skipped, and the modulo rises from -2 to 0 so that rows still advance by
        // their full length.
        const int k = ((x - left + 15) >> 3) & ~1;
        if (k != 0) {
            width += k;
            if (width <= 0) return false;
            var_set(V_blit_src_mod, -2 - k);
            var_set(V_blit_mask_mod, -2 - k);
            advance_sources(-k);
        }
        // The index counts the pixels of the first kept word left of the edge, 4 for x -20. The
        // shift of 12 carries that word from column -16 to -4, so the blit starts one word before
        // the clip.
        var_set(V_blit_first_mask, var_get(V_first_word_masks, (left - x) & 15));
        c = (x & 15) ? left - 16 : left;
    }
    if (c + width * 8 > right) {
        // At x 310 with a 4-byte row and right 320, the 6 bytes from column 304 reach 352, so 4
        // are cut and the modulo becomes 2.
        const int cut = (c + width * 8 - right) >> 3;
        width -= cut;
        if (width <= 0) return false;
        var_set(V_blit_src_mod, var_get(V_blit_src_mod) + cut);
        var_set(V_blit_mask_mod, var_get(V_blit_mask_mod) + cut);
        // The last word now holds real pixels: at x 310 ten of them fit, giving index 9.
        var_set(V_blit_last_mask, var_get(V_last_word_masks, 15 - (x & 15)));
    }
    if (nothing_to_blit(rows, width)) return false;
    var_set(V_blit_size, rows << 6 | width / 2);
    var_set(V_blit_dst_mod, ROW_BYTES - width);
    var_set(V_blit_dst_offset, c / 8 + y * ROW_BYTES);
    if (!has_mask(mask)) var_set(V_blit_mask_src, 0);
    prep_col = c;
    return true;
}

bool blit_prep_word(uint32_t shape, uint32_t mask, int16_t x16, int16_t y16)
{
    if (shape <= 50) return false;
    var_set(V_blit_src, shape + Shape::data);
    var_set(V_blit_mask_src, mask + Shape::data);
    var_set(V_blit_first_mask, 0xFFFF);
    var_set(V_blit_last_mask, 0xFFFF);
    int rows = amem_rd16(shape + Shape::Rows), width = amem_rd16(shape + Shape::BytesPerRow);
    int y = y16;
    if (!clip_rows(y, rows, width)) return false;
    var_set(V_blit_src_mod, 0);
    int c = x16 & ~15;
    const int left = clip(CLIP_LEFT), right = clip(CLIP_RIGHT);
    if (c < left) {
        // For x -20 the column is -32; with left 0 four bytes are skipped and the modulo becomes
        // 4.
        const int k = (c - left) / 8;
        width += k;
        if (width <= 0) return false;
        var_set(V_blit_src_mod, -k);
        advance_sources(-k);
        c = left;
    }
    if (c + width * 8 > right) {
        const int cut = (c + width * 8 - right) / 8;
        if (cut >= width) return false;
        var_set(V_blit_src_mod, var_get(V_blit_src_mod) + cut);
        width -= cut;
    }
    if (nothing_to_blit(rows, width)) return false;
    var_set(V_blit_dst_mod, ROW_BYTES - width);
    var_set(V_blit_size, rows << 6 | width / 2);
    var_set(V_blit_dst_offset, c / 8 + y * ROW_BYTES);
    var_set(V_blit_plane_size, amem_rd16(shape + Shape::PlaneSize));
    prep_col = c;
    return true;
}

void blit_shape(uint32_t shape, uint32_t mask, int16_t x, int16_t y)
{
    if (!blit_prep_shift(shape, mask, x, y)) return;
    const bool masked = has_mask(mask);
    // Minterm CA takes B where A is set and the background elsewhere. Unmasked, A is not fetched,
    // and its constant ones, trimmed by the word masks, act as a solid mask.
    shifted_regs(masked ? 0xFCA : 0x7CA);
    if (!masked) blit_regs.bltadat = 0xFFFF;
    blit_planes(false, masked);
}

void blit_shape_word(uint32_t shape, uint32_t mask, int16_t x, int16_t y)
{
    if (!blit_prep_word(shape, mask, x, y)) return;
    const bool masked = has_mask(mask);
    // 0x5CC copies B alone, so an unmasked shape overwrites its whole rectangle, colour 0
    // included.
    word_regs(masked ? 0xFCA : 0x5CC);
    blit_planes(false, masked);
}

void blit_shape_xor(uint32_t shape, int16_t x, int16_t y)
{
    if (!blit_prep_shift(shape, 0, x, y)) return;
    // Minterm 6A is B xor C where A is set, so an identical second draw restores the background.
    shifted_regs(0x76A);
    blit_regs.bltadat = 0xFFFF;
    blit_planes(false, false);
}

void blit_shape_xor_word(uint32_t shape, int16_t x, int16_t y)
{
    const int16_t right = clip(CLIP_RIGHT);
    // Rounding up, 100 to 112 for instance, keeps the word the edge falls in. The old value goes
    // back before the result is tested, so no return leaves it changed.
    var_set(V_clip_rect, CLIP_RIGHT, (right + 15) & ~15);
    const bool ok = blit_prep_word(shape, 0, x, y);
    var_set(V_clip_rect, CLIP_RIGHT, right);
    if (!ok) return;
    // 5A is A xor C; the shape goes on A because the word masks act on that channel only.
    word_regs(0xB5A);
    const int width = (var_get(V_blit_size) & 63) * 2;
    if (prep_col + width * 8 > right) blit_regs.bltalwm = uint16_t(var_get(V_last_word_masks, (right - 1) & 15));
    blit_planes(true, false);
}

void draw_shape_on_view(uint32_t shape, uint32_t view)
{
    set_clip_full();
    const uint32_t vp = amem_rd32(view + View::ViewPort);
    const uint32_t bitmap = amem_rd32(amem_rd32(vp + ViewPort::RasInfo) + RasInfo::BitMap);
    blit_set_dest(bitmap + BitMap::Planes);
    blit_shape_word(shape, 0, int16_t(amem_rd16(shape + Shape::X)), int16_t(amem_rd16(shape + Shape::Y)));
}

// The tags start at byte 6, followed by as many offsets, which count from the end of both lists:
// with 3 entries the offsets start at 18 and the data at 30. Tags must ascend as signed numbers,
// since the scan gives up at the first larger one.
uint32_t find_shape(uint32_t file, uint32_t tag)
{
    const int n = int16_t(amem_rd16(file + 4));
    for (int i = 0; i < n; i++) {
        const int32_t t = int32_t(amem_rd32(file + 6 + 4 * uint32_t(i)));
        if (t < int32_t(tag)) continue;
        if (t != int32_t(tag)) return 0;
        return file + 6 + 8 * uint32_t(n) + amem_rd32(file + 6 + 4 * uint32_t(n + i));
    }
    return 0;
}

uint32_t arena_new(uint32_t size)
{
    const uint32_t arena = alloc_chip(size);
    if (arena == 0) return 0;
    amem_wr32(arena, size);
    // The used count starts at 8 to cover the two header longs, so an arena of 100 bytes has 92 to
    // give.
    amem_wr32(arena + 4, 8);
    return arena;
}

uint32_t arena_alloc(uint32_t arena, uint32_t n)
{
    if (arena == 0) return 0;
    const uint32_t total = amem_rd32(arena), used = amem_rd32(arena + 4);
    // Testing used against total first keeps the subtraction from wrapping.
    if (used > total || total - used < n) return 0;
    amem_wr32(arena + 4, used + n);
    return arena + used;
}

uint32_t mask_size(uint32_t shape)
{
    return uint32_t(amem_rd16(shape + Shape::BytesPerRow)) * amem_rd16(shape + Shape::Rows) + 16;
}

// Sets a mask bit wherever the pixel's colour is not 0, by combining the planes with OR: colour 5
// has bits in planes 0 and 2, and either one is enough. Returns 0 when the arena has no room.
uint32_t make_mask(uint32_t arena, uint32_t shape)
{
    if (shape == 0 || arena == 0) return 0;
    const uint32_t size = mask_size(shape);
    const uint32_t m = arena_alloc(arena, size);
    if (m == 0) return 0;
    for (uint32_t i = 0; i < 12; i++) amem_wr8(m + i, amem_rd8(shape + i));
    amem_wr16(m + Shape::Planes, 1);
    const uint32_t plane_size = amem_rd16(shape + Shape::PlaneSize);
    amem_wr16(m + Shape::PlaneSize, uint16_t(plane_size));
    const int planes = int16_t(amem_rd16(shape + Shape::Planes));
    if (planes <= 0) return m;
    // A plane size beyond rows x bytes per row would run the mask past its
    // own allocation into whatever follows in the arena.
    const uint32_t words = std::min(plane_size, size - 16) / 2;
    for (uint32_t w = 0; w < words; w++) {
        uint16_t v = 0;
        for (int p = 0; p < planes; p++) v |= amem_rd16(shape + Shape::data + uint32_t(p) * plane_size + 2 * w);
        amem_wr16(m + Shape::data + 2 * w, v);
    }
    return m;
}
