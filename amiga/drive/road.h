#pragma once

// The road picture: the walk over the road segments ahead of the car (or
// behind it, for the mirror) that fills the road, its shoulders and the
// ground scanline by scanline into the five planes at dest_planes, and the
// depth-ordered queue of everything standing on the segments, drawn far to
// near with shapes graded by size. The state is in the image's game
// variables; the walk's start values are the frame drawer's.

#include <cstdint>

inline constexpr int QUEUE_CAPACITY = 199;
// The windscreen's road window is rows 0 to 116 of the picture.
inline constexpr int16_t ROAD_WINDOW_BOTTOM = 117;

// Object kinds.
enum : int16_t {
    KIND_SIGN_FIRST = 2,
    KIND_SIGN_LAST = 15,
    KIND_ONCOMING = 16,  // 16-20
    KIND_SAME_WAY = 24,  // 24-28
    KIND_POLICE = 29,
    KIND_PATCH = 32,  // 32-35
    KIND_SCENERY_A = 48,
    KIND_SCENERY_B = 49,
    KIND_SCENERY_C = 50,
    KIND_POST = 65,
};

// First-word and last-word masks of a span by column mod 16.
uint16_t road_left_mask(int column);
uint16_t road_right_mask(int column);

// Sets pixels x1..x2 of the scanline at row_offset of the plane, clipped
// to clip_rect's left and right and to the row itself.
void fill_row_span(uint32_t plane, uint32_t row_offset, int16_t x1, int16_t x2);
void clear_window();
// One pixel of the plane plot_plane selects, only inside the road window
// above the horizon.
void plot_pixel_clear(int16_t x, int16_t y);
void road_plot_pixel_set(int16_t x, int16_t y);

struct row_width_pair {
    int16_t left, right;
};
row_width_pair row_widths(uint32_t record);

void walk_road_rows(int16_t segment);

// A shape with its mask at (x, y) less its hot spot (header words +4 and
// +6); shape 0 draws nothing.
void road_draw_shape_hot(uint32_t shape, uint32_t mask, int16_t x, int16_t y);
void road_xor_shape_hot(uint32_t shape, int16_t x, int16_t y);

void queue_object(int16_t x, int16_t y, int16_t kind);
void draw_object_queue();
void draw_horizon_cliff();

// By segment & 63.
extern const uint8_t scenery_wed[64];
extern const uint8_t scenery_rck[64];
extern const uint8_t scenery_lin[64];
