#pragma once

#include <cstdint>

// The drawing operations the line editor uses, from the drawing interface
// of the current target.

// Sets the text cursor to x, y and draws the NUL-terminated string.
void gfx_draw_text(const char* str, int16_t x, int16_t y);
// Glyph picture n of the executable's glyph table, XORed at x, y less its
// hot spot: drawn twice at one place it leaves nothing behind.
void draw_glyph(int16_t x, int16_t y, int n);
