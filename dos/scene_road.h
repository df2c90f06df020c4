#pragma once

#include "mem.h"

#include <array>
#include <cstdint>

// The driving view drawn into the stage's road buffer: the landscape band,
// the road and its sides row by row from the projection's edge arrays, and
// the sprites of the road (posts, markers, signs, objects, traffic, the
// police car and the road's cut), for the forward view and for the mirror
// window at bytes 30..39, rows 27..43. Colours are plane bits set straight
// into the buffer's planes 0-2, which the stage clears to colour 8 first.

// ---- spans -------------------------------------------------------------------

// Where a row's span fill stands: the plane written, the row's start in the
// planes, the byte column (0..40) and, in span_phase, the pixel inside it.
struct span_cursor {
    uint16_t plane_seg;
    uint16_t row_off;
    int col;
    int first_x;  // fills ending at or left of this pixel do nothing
};

// Starts the cursor at byte column col of buffer row y of the current
// target, in plane 2.
span_cursor span_start(int y, int col);
// Fills the cursor's plane from the cursor up to pixel x - 1; true once the
// row is complete.
bool fill_span_to(span_cursor& c, int16_t x);
// The centre-line dash: dash_bits[x & 7] ORed into planes 2, 1 and 0 at
// byte x >> 3 of row row2 / 2.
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
