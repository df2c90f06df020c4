// The road buffer's background and road surface: the landscape band above
// the road, the mirror window's background, and every road row filled span
// by span from the projection's per-row edges. Pixels are set straight into
// the buffer's planes; the buffer was cleared to colour 8 (all planes empty).

#include "scene_road.h"

#include "build.h"
#include "scene_internal.h"

#include <algorithm>

namespace {

enum : int { PLANE_0 = 0, PLANE_1 = 1, PLANE_2 = 2 };

constexpr int ROW_BYTES = 40, ROW_PIXELS = 320;
// The mirror window: bytes 30..39 of buffer rows 27..43.
constexpr int MIRROR_COL = 30, MIRROR_ROW = 27, MIRROR_END_ROW = 44;
constexpr int LAST_ROAD_ROW = 110;     // forward rows run up to here
constexpr int LAST_MIRROR_ROAD_ROW = 16;
constexpr int SCENERY_TOP = 19, BUFFER_ROWS = 111;

// Whole bytes [from, to) of buffer row y in one plane of the current target.
void fill_bytes(int plane, int y, int from, int to)
{
    const uint16_t seg = scene_plane_seg(plane), row = scene_row_offset(y);
    for (int col = from; col < to; ++col)
        mem_wr8(scene_plane_at(seg, row, col), 0xFF);
}

void set_phase(int p) { img_set(P_span_phase, uint16_t(p)); }

// The cursor jumped to pixel x, never left of the view's first pixel.
void span_jump(span_cursor& c, int16_t x)
{
    const int at = std::max<int>(x, c.first_x);
    c.col = at >> 3;
    set_phase(at & 7);
}

// One road row of a view: left of the road colour 4 (colour 2 left of a
// recorded min_left), the edge stripes colour 1, the road colour 0 and right
// of it colour 2.
void draw_row(const proj_view& v, int r, int y, int col, int first_x)
{
    span_cursor c = span_start(y, col);
    c.first_x = first_x;
    const auto edge = [&](uint16_t array) { return int16_t(scene_ds16(array, 2 * r)); };
    const auto plane = [&](int p) { c.plane_seg = scene_plane_seg(p); };
    const int16_t min_left = int16_t(scene_ds16(v.min_left));
    if (uint8_t(2 * r) > scene_ds8(v.min_left_row) && min_left < edge(v.row_left_outer)) {
        if (fill_span_to(c, min_left))
            return;
        plane(PLANE_1);
    }
    if (fill_span_to(c, edge(v.row_left_outer)))
        return;
    plane(PLANE_0);
    if (fill_span_to(c, edge(v.row_left_inner)))
        return;
    const int16_t right_inner = edge(v.row_right_inner);
    if (right_inner > ROW_PIXELS - 1)
        return;
    span_jump(c, right_inner);
    if (fill_span_to(c, edge(v.row_right_outer)))
        return;
    plane(PLANE_1);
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

span_cursor span_start(int y, int col)
{
    set_phase(0);
    return {scene_plane_seg(PLANE_2), scene_row_offset(y), col, 0};
}

bool fill_span_to(span_cursor& c, int16_t x)
{
    const int to = std::min<int>(x, ROW_PIXELS);
    if (to <= c.first_x)
        return false;
    const int last = (to - 1) >> 3;
    if (last < c.col)
        return false;
    const int phase = img_get(P_span_phase);
    const uint8_t start = img_get(P_span_start_masks, phase & 7);
    const uint8_t end = img_get(P_span_end_masks, (to - 1) & 7);
    const uint32_t first_at = scene_plane_at(c.plane_seg, c.row_off, c.col);
    if (last == c.col) {
        mem_wr8(first_at, uint8_t((mem_rd8(first_at) | start) & end));
    } else {
        mem_wr8(first_at, uint8_t(mem_rd8(first_at) | start));
        for (int col = c.col + 1; col < last; ++col)
            mem_wr8(scene_plane_at(c.plane_seg, c.row_off, col), 0xFF);
        mem_wr8(scene_plane_at(c.plane_seg, c.row_off, last), end);
    }
    if (((to - 1) & 7) == 7) {
        c.col = last + 1;
        set_phase(0);
    } else {
        c.col = last;
        set_phase(to & 7);
    }
    return c.col >= ROW_BYTES;
}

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
        const int end = y >= MIRROR_ROW && y <= MIRROR_END_ROW ? MIRROR_COL : ROW_BYTES;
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
    gfx_set_clip(road, MIRROR_COL, ROW_BYTES, MIRROR_ROW, MIRROR_END_ROW);
    gfx_clear_clip(8);
    const int top = img_get(P_mirror_top_row);
    img_set(P_proj_fill_row, uint8_t(top + MIRROR_ROW));
    const int a = (int16_t(img_get(P_mirror_min_right)) + 16) >> 3;
    const int at = std::clamp(a, MIRROR_COL, ROW_BYTES);
    const int bottom = std::min(top + MIRROR_ROW, MIRROR_END_ROW);
    for (int y = MIRROR_ROW; y < bottom; ++y) {
        fill_bytes(PLANE_2, y, MIRROR_COL, at);
        fill_bytes(PLANE_1, y, at, ROW_BYTES);
    }
}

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
