#pragma once

#include "place.h"

#include <cstdint>

// The road projection: once a frame the road ahead (forward view) and
// behind (mirror) is walked segment by segment, each step turned into a
// screen row and four edge positions, and the per-row edge arrays filled
// between the steps. Everything it reads and writes lives in the image; the
// road drawing reads the results.

// The image places of one view, as data-segment offsets. Each view has its
// own set; the walk itself is the same for both.
struct proj_view {
    uint16_t mirror;  // 0 forward, 1 mirror
    // per step (index i = 2s): words, rows and events bytes
    uint16_t x_offsets, heights, step_rows, step_centres;
    uint16_t step_left_outer, step_left_inner, step_right_inner, step_right_outer;
    uint16_t step_events;
    // per screen row, a word at 2 x row
    uint16_t row_left_outer, row_left_inner, row_right_inner, row_right_outer;
    uint16_t step_end;  // word: 2 x steps + 2; non-zero during the walk: cut
    uint16_t top_row;   // byte
    uint16_t top_step;
    uint16_t min_right, min_right_row, min_right_step;
    uint16_t min_right_top;  // byte
    uint16_t min_left, min_left_row, fill_from_step;
};

#define VK_PROJ_VIEW(v, flag)                                                     \
    proj_view                                                                     \
    {                                                                             \
        flag, img_off(P_##v##_x_offsets), img_off(P_##v##_heights),               \
            img_off(P_##v##_step_rows), img_off(P_##v##_step_centres),            \
            img_off(P_##v##_step_left_outer), img_off(P_##v##_step_left_inner),   \
            img_off(P_##v##_step_right_inner), img_off(P_##v##_step_right_outer), \
            img_off(P_##v##_step_events), img_off(P_##v##_row_left_outer),        \
            img_off(P_##v##_row_left_inner), img_off(P_##v##_row_right_inner),    \
            img_off(P_##v##_row_right_outer), img_off(P_##v##_step_end),          \
            img_off(P_##v##_top_row), img_off(P_##v##_top_step),                  \
            img_off(P_##v##_min_right), img_off(P_##v##_min_right_row),           \
            img_off(P_##v##_min_right_step), img_off(P_##v##_min_right_top),      \
            img_off(P_##v##_min_left), img_off(P_##v##_min_left_row),             \
            img_off(P_##v##_fill_from_step)                                       \
    }
inline constexpr proj_view PROJ_MAIN = VK_PROJ_VIEW(main, 0);
inline constexpr proj_view PROJ_MIRROR = VK_PROJ_VIEW(mirror, 1);
#undef VK_PROJ_VIEW

// Both views of a frame; the forward view first, because the mirror moves
// proj_position back behind the car.
void project_road_main();
void project_road_mirror();
void project_road(const proj_view& view);

// sin of a 16-bit angle in 1/256 degree, from sine_words (16-bit result).
int16_t proj_sin(int16_t angle);

// Row offset 0..69 (69: beyond the screen) of a point at this sideways
// offset, depth and height; below is set when the height is negative.
int proj_y_core(int16_t lateral, int16_t depth, int16_t height, bool& below);

// Writes n values into the per-row array at DS:row_array from row on: x
// moves from x0 toward x1 (b rows further down) one unit at a time, never
// past proj_x_max (growing) or proj_x_min (shrinking).
void interp_edge_span(uint16_t row_array, int16_t x0, int16_t x1, int b, int n, int row);
