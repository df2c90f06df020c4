// The road buffer's background and road surface: the landscape band above
// the road, the mirror window's background, and every road row filled span
// by span from the projection's per-row edges. The EGA game sets pixels
// straight into the buffer's planes over a buffer cleared to colour 8 (all
// planes empty); the 2-bit games write two-byte patterns into their one
// plane and write the road itself too, so their buffer is never cleared.

#include "scene_road.h"

#include "build.h"
#include "scene_internal.h"

#include <algorithm>

namespace {

// A row is 40 span columns of 8 pixels: bytes in the EGA buffer, words of
// two bytes in the 2-bit one.
constexpr int SPAN_COLS = 40, ROW_PIXELS = 320;
// The mirror window: columns 30..39 of buffer rows 27..43.
constexpr int MIRROR_COL = 30, MIRROR_ROW = 27, MIRROR_END_ROW = 44;
constexpr int LAST_ROAD_ROW = 110;  // forward rows run up to here
constexpr int LAST_MIRROR_ROAD_ROW = 16;
constexpr int SCENERY_TOP = 19, BUFFER_ROWS = 111;

void set_phase(int p) { img_set(P_span_phase, uint16_t(p)); }

#if VK_BUILD == VK_BUILD_EGA
enum : int {
    PLANE_0 = 0,
    PLANE_1 = 1,
    PLANE_2 = 2
};

// Whole bytes [from, to) of buffer row y in one plane of the current target.
void fill_bytes(int plane, int y, int from, int to)
{
    const uint16_t seg = scene_plane_seg(plane), row = scene_row_offset(y);
    for (int col = from; col < to; ++col)
        mem_wr8(scene_plane_at(seg, row, col), 0xFF);
}

void set_paint(span_cursor& c, span_paint p, int)
{
    c.plane_seg = scene_plane_seg(p == span_paint::land ? PLANE_2 : (p == span_paint::side ? PLANE_1 : PLANE_0));
}

// The cursor jumped to pixel x, never left of the view's first pixel.
void span_jump(span_cursor& c, int16_t x)
{
    const int at = std::max<int>(x, c.first_x);
    c.col = at >> 3;
    set_phase(at & 7);
}

// The road is the cleared buffer: the cursor jumps over it, and a right
// inner edge past the row leaves the rest of the row as it is.
bool road_gap(span_cursor& c, int16_t right_inner)
{
    if (right_inner > ROW_PIXELS - 1)
        return true;
    span_jump(c, right_inner);
    return false;
}

void span_write(const span_cursor& c, int last, int phase, int end_px)
{
    const uint8_t start = img_get(P_span_start_masks, phase);
    const uint8_t end = img_get(P_span_end_masks, end_px);
    const uint32_t first_at = scene_plane_at(c.plane_seg, c.row_off, c.col);
    if (last == c.col) {
        mem_wr8(first_at, uint8_t((mem_rd8(first_at) | start) & end));
        return;
    }
    mem_wr8(first_at, uint8_t(mem_rd8(first_at) | start));
    for (int col = c.col + 1; col < last; ++col)
        mem_wr8(scene_plane_at(c.plane_seg, c.row_off, col), 0xFF);
    mem_wr8(scene_plane_at(c.plane_seg, c.row_off, last), end);
}

void span_row_start(const span_cursor&) {}
void span_clear_next(const span_cursor&) {}
#else
constexpr uint16_t LAND = 0x5555, STRIPE = 0xAAAA, ROAD = 0;
constexpr uint16_t CHECKER_ODD = 0x2222, CHECKER_EVEN = 0x8888;

uint16_t checker(int y) { return (y & 1) ? CHECKER_ODD : CHECKER_EVEN; }

// Word column col of a row, as two bytes that each wrap inside the segment.
uint16_t word_at(uint16_t seg, uint16_t row, int col)
{
    return uint16_t(mem_rd8(scene_plane_at(seg, row, 2 * col)) |
                    mem_rd8(scene_plane_at(seg, row, 2 * col + 1)) << 8);
}
void put_word(uint16_t seg, uint16_t row, int col, uint16_t v)
{
    mem_wr8(scene_plane_at(seg, row, 2 * col), uint8_t(v));
    mem_wr8(scene_plane_at(seg, row, 2 * col + 1), uint8_t(v >> 8));
}

// Words [from, to) of buffer row y of the current target.
void fill_words(uint16_t pattern, int y, int from, int to)
{
    const uint16_t seg = scene_plane_seg(0), row = scene_row_offset(y);
    for (int col = from; col < to; ++col)
        put_word(seg, row, col, pattern);
}

void set_paint(span_cursor& c, span_paint p, int y)
{
    c.pattern = p == span_paint::land     ? LAND
                : p == span_paint::side   ? checker(y)
                : p == span_paint::stripe ? STRIPE
                                          : ROAD;
}

// The road is written like any other span.
bool road_gap(span_cursor& c, int16_t right_inner)
{
    c.pattern = ROAD;
    return fill_span_to(c, right_inner);
}

// The first word ORs the span in, so that the pixels a span before it left
// there stay; every later word is written whole, which leaves the pixels
// past the span's end 0 for the next span to OR into.
void span_write(const span_cursor& c, int last, int phase, int end_px)
{
    const uint16_t start = img_get(P_cga_span_start_masks, phase);
    const uint16_t end = img_get(P_cga_span_end_masks, end_px);
    const uint16_t first = uint16_t(word_at(c.plane_seg, c.row_off, c.col) | (c.pattern & start));
    if (last == c.col) {
        put_word(c.plane_seg, c.row_off, c.col, uint16_t(first & end));
        return;
    }
    put_word(c.plane_seg, c.row_off, c.col, first);
    for (int col = c.col + 1; col < last; ++col)
        put_word(c.plane_seg, c.row_off, col, c.pattern);
    put_word(c.plane_seg, c.row_off, last, uint16_t(c.pattern & end));
}

// A row's first word is cleared before its first span ORs into it.
void span_row_start(const span_cursor& c) { put_word(c.plane_seg, c.row_off, c.col, 0); }

// A span that ended on a word's last pixel leaves the next word clean for
// the next span. The word after column 39 is the next row's, or, on the
// last row, past the buffer: it is never touched.
void span_clear_next(const span_cursor& c)
{
    if (c.col < SPAN_COLS)
        put_word(c.plane_seg, c.row_off, c.col, 0);
}
#endif

// One road row of a view: left of the road the land (the sides' colour
// left of a recorded min_left), the edge stripes, the road, and right of it
// the sides' colour.
void draw_row(const proj_view& v, int r, int y, int col, int first_x)
{
    span_cursor c = scene_span_start(y, col);
    c.first_x = first_x;
    span_row_start(c);
    const auto edge = [&](uint16_t array) { return int16_t(scene_ds16(array, 2 * r)); };
    const int16_t min_left = int16_t(scene_ds16(v.min_left));
    if (uint8_t(2 * r) > scene_ds8(v.min_left_row) && min_left < edge(v.row_left_outer)) {
        if (fill_span_to(c, min_left))
            return;
        set_paint(c, span_paint::side, y);
    }
    if (fill_span_to(c, edge(v.row_left_outer)))
        return;
    set_paint(c, span_paint::stripe, y);
    if (fill_span_to(c, edge(v.row_left_inner)))
        return;
    if (road_gap(c, edge(v.row_right_inner)))
        return;
    set_paint(c, span_paint::stripe, y);
    if (fill_span_to(c, edge(v.row_right_outer)))
        return;
    set_paint(c, span_paint::side, y);
    fill_span_to(c, ROW_PIXELS);
}

// The rows of a view from its top row down, with min_left_row doubled first
// (as a byte, the way the row test compares it).
void draw_rows(const proj_view& v, int last_row, int row_add, int col)
{
    const uint32_t mlr = img_ds(v.min_left_row);
    mem_wr8(mlr, uint8_t(mem_rd8(mlr) * 2));
    const int first_x = 8 * col;
    for (int r = scene_ds8(v.top_row); r <= last_row; ++r)
        draw_row(v, r, r + row_add, col, first_x);
}

}  // namespace

span_cursor scene_span_start(int y, int col)
{
    set_phase(0);
    span_cursor c{scene_plane_seg(0), scene_row_offset(y), col, 0};
    set_paint(c, span_paint::land, y);
    return c;
}

bool fill_span_to(span_cursor& c, int16_t x)
{
    const int to = std::min<int>(x, ROW_PIXELS);
    if (to <= c.first_x)
        return false;
    const int last = (to - 1) >> 3;
    if (last < c.col)
        return false;
    const int end_px = (to - 1) & 7;
    span_write(c, last, img_get(P_span_phase) & 7, end_px);
    if (end_px == 7) {
        c.col = last + 1;
        set_phase(0);
        span_clear_next(c);
    } else {
        c.col = last;
        set_phase(to & 7);
    }
    return c.col >= SPAN_COLS;
}

#if VK_BUILD == VK_BUILD_EGA
void plot_dash(uint16_t row2, int16_t x)
{
    // A centre left of the buffer has no byte in this row.
    if (x < 0 || x >= ROW_PIXELS)
        return;
    const uint16_t row = scene_row_offset(row2 / 2);
    const uint8_t bit = img_get(P_dash_bits, x & 7);
    for (int p : {PLANE_2, PLANE_1, PLANE_0}) {
        const uint32_t at = scene_plane_at(scene_plane_seg(p), row, x >> 3);
        mem_wr8(at, uint8_t(mem_rd8(at) | bit));
    }
}

void fill_scenery_above_road()
{
    const int a = int16_t(img_get(P_main_min_right));
    const int b = (a + 32) >> 4;
    const int bottom = std::min<int>(img_get(P_main_top_row), BUFFER_ROWS);
    const bool split = b >= 1 && b <= 19;
    const int whole_plane = a <= -17 ? PLANE_1 : PLANE_2;
    for (int y = SCENERY_TOP; y < bottom; ++y) {
        // Beside the mirror window only its left part is scenery.
        const int end = y >= MIRROR_ROW && y <= MIRROR_END_ROW ? MIRROR_COL : SPAN_COLS;
        if (!split) {
            fill_bytes(whole_plane, y, 0, end);
            continue;
        }
        const int at = std::min(2 * b, end);
        fill_bytes(PLANE_2, y, 0, at);
        fill_bytes(PLANE_1, y, at, end);
    }
}

void draw_mirror_background()
{
    const farptr road = scene_road_buffer();
    gfx_select_target(road);
    gfx_set_clip(road, MIRROR_COL, SPAN_COLS, MIRROR_ROW, MIRROR_END_ROW);
    gfx_clear_clip(8);
    const int top = img_get(P_mirror_top_row);
    img_set(P_proj_fill_row, uint8_t(top + MIRROR_ROW));
    const int a = (int16_t(img_get(P_mirror_min_right)) + 16) >> 3;
    const int at = std::clamp(a, MIRROR_COL, SPAN_COLS);
    const int bottom = std::min(top + MIRROR_ROW, MIRROR_END_ROW);
    for (int y = MIRROR_ROW; y < bottom; ++y) {
        fill_bytes(PLANE_2, y, MIRROR_COL, at);
        fill_bytes(PLANE_1, y, at, SPAN_COLS);
    }
}
#else
void plot_dash(uint16_t row2, int16_t x)
{
    // A centre left of the buffer has no byte in this row.
    if (x < 0 || x >= ROW_PIXELS)
        return;
    const uint32_t at = scene_plane_at(scene_plane_seg(0), scene_row_offset(row2 / 2), x >> 2);
    mem_wr8(at, uint8_t(mem_rd8(at) | img_get(P_cga_dash_masks, x & 3)));
}

// Every row across the whole buffer, the mirror's rows too: the mirror is
// drawn over them afterwards.
void fill_scenery_above_road()
{
    const int a = int16_t(img_get(P_main_min_right));
    const int land = a >= 288 && a <= 32735 ? SPAN_COLS : (a < -24 || a > 32735 ? 0 : (a + 32) >> 3);
    const int bottom = std::min<int>(img_get(P_main_top_row), BUFFER_ROWS);
    for (int y = SCENERY_TOP; y < bottom; ++y) {
        fill_words(LAND, y, 0, land);
        fill_words(checker(y), y, land, SPAN_COLS);
    }
}

// Drawn into the target the caller selected, over whatever the scenery
// left in the window.
void draw_mirror_background()
{
    const int top = img_get(P_mirror_top_row);
    img_set(P_proj_fill_row, uint8_t(top + MIRROR_ROW));
    const int b = int16_t(img_get(P_mirror_min_right));
    const int land = b < 232 || b > 32751 ? MIRROR_COL : std::min((b + 16) >> 3, SPAN_COLS);
    const int bottom = std::min(top + MIRROR_ROW, MIRROR_END_ROW);
    for (int y = MIRROR_ROW; y < bottom; ++y) {
        fill_words(LAND, y, MIRROR_COL, land);
        fill_words(checker(y), y, land, SPAN_COLS);
    }
}
#endif

void draw_road_main()
{
    fs_main_stack().count = 0;
    draw_rows(PROJ_MAIN, LAST_ROAD_ROW, 0, 0);
    scene_sprites_main();
}

void draw_road_mirror()
{
    fs_mirror_stack().count = 0;
    draw_rows(PROJ_MIRROR, LAST_MIRROR_ROAD_ROW, MIRROR_ROW, MIRROR_COL);
    scene_sprites_mirror();
}
