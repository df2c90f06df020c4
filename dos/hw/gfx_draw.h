#pragma once

#include "build.h"
#include "mem.h"

#include <cstdint>

// The game's drawing interface: a current target (the screen or an
// off-screen buffer, described by 12 words in the image) with a clip
// rectangle, and operations on it. Coordinates are 16-bit signed, x in
// pixels unless said otherwise, y in rows; colours are 4-bit plane masks.
// Every byte drawn is addressed as segment:offset with a 16-bit offset, so
// no operation reaches outside the image whatever its arguments say.

// ---- targets and buffers ----------------------------------------------------

void gfx_select_target(farptr desc);
// Clip in byte columns and rows, upper bounds exclusive; takes effect at
// once when desc shares the current target's first plane.
void gfx_set_clip(farptr desc, int16_t x0, int16_t x1, int16_t y0, int16_t y1);
// One level: the target state and the screen descriptor after it.
void gfx_target_save();
void gfx_target_restore();
// width in bytes; planes is a mask of plane bits 1, 2, 4, 8. Returns the
// new buffer's descriptor, which can also be drawn as a picture.
farptr gfx_create_buffer(uint16_t width, uint16_t rows, uint8_t planes);
// Buffers go back in the reverse order of their creation.
void gfx_free_buffer(farptr desc);
// The picture a buffer holds (its header in the first plane's segment),
// for drawing the buffer as a picture.
farptr gfx_buffer_picture(farptr desc);

// ---- fills and lines ----------------------------------------------------------

void gfx_fill_rect(int16_t x, int16_t y, int16_t w, int16_t rows, uint8_t colour);
void gfx_fill_row(int16_t x, int16_t y, int16_t w, uint8_t colour);
void draw_rect_outline(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour);
void gfx_clear_screen(uint8_t colour);
void gfx_clear_clip(uint8_t colour);
#if VK_BUILD != VK_BUILD_EGA
// The 2-bit builds' two-byte patterns: one byte for even rows, the other
// for odd rows (a plain colour is its byte doubled). The rectangle fill
// takes the high byte on even rows, the clears the low byte.
void gfx_fill_rect_pat(int16_t x, int16_t y, int16_t w, int16_t rows, uint16_t pattern);
void gfx_clear_screen_pat(uint16_t pattern);
void gfx_clear_clip_pat(uint16_t pattern);
#endif
// Clipped, both end points included.
void gfx_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t colour);

// ---- text in the game's font ------------------------------------------------------

// Strings are NUL-terminated; texts taken from the image must be copied out
// with a length bound first.
void gfx_set_text_colours(uint16_t fg, uint16_t bg);
void gfx_set_text_cursor(int16_t x, int16_t y);
void gfx_draw_text(const char* str, int16_t x, int16_t y);
void gfx_draw_text_at_cursor(const char* str);
void draw_text_centered(const char* str, int16_t y);
void text_render(const char* str);
// Entry n of the glyph picture table, XOR-drawn unclipped at (x, y) less its
// hot spot.
void draw_glyph(int16_t x, int16_t y, int n);

// ---- pictures ---------------------------------------------------------------------

enum class blit_kind : uint8_t {
    copy,
    or_,
    and_,
    xor_
};

// The one body behind the 24 picture operations below.
void blit_body(blit_kind kind, farptr picture, int16_t x, int16_t y, bool clip);

void blit_copy_clip_hot(farptr picture, int16_t x, int16_t y);
void blit_copy_clip_raw(farptr picture, int16_t x, int16_t y);
void blit_copy_clip_own(farptr picture);
void blit_or_clip_hot(farptr picture, int16_t x, int16_t y);
void blit_or_clip_raw(farptr picture, int16_t x, int16_t y);
void blit_or_clip_own(farptr picture);
void blit_and_clip_hot(farptr picture, int16_t x, int16_t y);
void blit_and_clip_raw(farptr picture, int16_t x, int16_t y);
void blit_and_clip_own(farptr picture);
void blit_xor_clip_hot(farptr picture, int16_t x, int16_t y);
void blit_xor_clip_raw(farptr picture, int16_t x, int16_t y);
void blit_xor_clip_own(farptr picture);
void blit_copy_hot(farptr picture, int16_t x, int16_t y);
void blit_copy_raw(farptr picture, int16_t x, int16_t y);
void blit_copy_own(farptr picture);
void blit_or_hot(farptr picture, int16_t x, int16_t y);
void blit_or_raw(farptr picture, int16_t x, int16_t y);
void blit_or_own(farptr picture);
void blit_and_hot(farptr picture, int16_t x, int16_t y);
void blit_and_raw(farptr picture, int16_t x, int16_t y);
void blit_and_own(farptr picture);
void blit_xor_hot(farptr picture, int16_t x, int16_t y);
void blit_xor_raw(farptr picture, int16_t x, int16_t y);
void blit_xor_own(farptr picture);

// ---- screen effects -----------------------------------------------------------------

// Step 0-7 of fading picture in at its own place (own x a byte column).
void gfx_dissolve(farptr picture, int step);
#if VK_BUILD == VK_BUILD_EGA
// Moves a screen window by one row (stride 40 up, -40 down) and refills the
// freed row from row picture_row of picture (0: no refill). width in bytes.
// The 2-bit games have no such operation: their showroom redraws instead.
void gfx_scroll_window(int16_t x, int16_t y, uint16_t width, uint16_t rows, int16_t stride,
                       farptr picture, uint16_t picture_row);
#endif
// A screen rectangle (width in bytes) into the current target, plane by plane.
void gfx_grab_screen(int16_t src_x, int16_t src_y, int16_t dst_x, int16_t dst_y, uint16_t width,
                     uint16_t rows);
// The screen under the picture's area at (x, y) into its stored planes.
void grab_into_sprite_raw(farptr picture, int16_t x, int16_t y);
