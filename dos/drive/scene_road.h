#pragma once

#include "build.h"
#include "mem.h"

#include <array>
#include <cstdint>

// The driving view drawn into the stage's road buffer: the landscape band,
// the road and its sides row by row from the projection's edge arrays, and
// the sprites of the road (posts, markers, signs, objects, traffic, the
// police car and the road's cut), for the forward view and for the mirror
// window at columns 30..39 of 8 pixels, rows 27..43. The EGA game sets
// plane bits straight into the buffer's planes 0-2, which the stage clears
// to colour 8 first; the 2-bit games write every pixel in patterns.

// ---- spans -------------------------------------------------------------------

// What a span paints: the land left of the road, the sides' colour, the
// edge stripes or the road. The EGA game paints a plane (2, 1 and 0; the
// road is the cleared buffer), the 2-bit games a pattern of 8 pixels
// (0x5555, a checker of 0x8888 on even and 0x2222 on odd rows, 0xAAAA, 0).
enum class span_paint : uint8_t {
    land,
    side,
    stripe,
    road
};

// Where a row's span fill stands: the plane written, the row's start in the
// planes, the column of 8 pixels (0..40; a byte in the EGA buffer, a word in
// the 2-bit one) and, in span_phase, the pixel inside it.
struct span_cursor {
    uint16_t plane_seg;
    uint16_t row_off;
    int col;
    int first_x;  // fills ending at or left of this pixel do nothing
#if VK_BUILD != VK_BUILD_EGA
    uint16_t pattern = 0;
#endif
};

// Starts the cursor at column col of buffer row y of the current target,
// painting the land.
span_cursor scene_span_start(int y, int col);
// Fills from the cursor up to pixel x - 1; true once the row is complete.
bool fill_span_to(span_cursor& c, int16_t x);
// The centre-line dash: EGA dash_bits[x & 7] ORed into planes 2, 1 and 0 at
// byte x >> 3, 2-bit cga_dash_masks[x & 3] into byte x >> 2, of row row2 / 2.
void plot_dash(uint16_t row2, int16_t x);

// ---- the views -------------------------------------------------------------------

void fill_scenery_above_road();
void draw_mirror_background();
void draw_road_main();
void draw_road_mirror();

// ---- deferred sprites --------------------------------------------------------------

// Sprites of a view are pushed while its steps are walked from near to far
// and drawn when the walk is done, in the reverse order, so a nearer sprite
// and its mask cut into a farther one. The stacks live on the host.
inline constexpr int FRAME_STACK_WORDS = 16384;
inline constexpr uint16_t FRAME_BOTTOM = 0xFFFF;   // -1
inline constexpr uint16_t FRAME_NO_MASK = 0xFFFE;  // -2: a five-word record

struct frame_stack {
    std::array<uint16_t, FRAME_STACK_WORDS> words{};
    int count = 0;
};

// The stacks of the forward view and of the mirror.
frame_stack& fs_main_stack();
frame_stack& fs_mirror_stack();

// One word; a word that does not fit any more is dropped.
void fs_push_word(frame_stack& s, uint16_t w);
// Ten words: y, x, the picture's segment and offset, y, x, the mask's
// segment and offset, the right clip in bytes and the clip's bottom row.
void fs_push_frame(frame_stack& s, int16_t x, int16_t y, int picture, int mask, uint16_t clip_bytes,
                   uint16_t clip_row);
// Five words: y, x, the picture's segment and offset, -2: a picture drawn
// without a mask under the clip the record below it set.
void fs_push_picture(frame_stack& s, int16_t x, int16_t y, int picture);
// Draws and pops records down to the bottom mark into the road buffer.
// A ten-word record sets the clip's right byte and bottom row (its clip row
// plus row_add) and draws its mask (AND), then its picture (OR), each at
// (x, y) less the hot spot; the clip's left and top stay as they are.
void fs_unwind(frame_stack& s, int row_add);
