#pragma once

#include <cstdint>

// The game's own arithmetic with 68000 results: the absolute value of
// -32768 stays -32768 and a division by zero gives 0 instead of trapping.
int16_t abs_w(int16_t v);
int32_t ldiv_68k(int32_t a, int32_t b);
int32_t abs_l(int32_t v);
// Sine of a 16.16 angle in degrees, 65536 = 1.0 wrapped to 16 bits, read
// from the game's table of whole degrees and interpolated.
uint16_t sin_deg(int32_t angle);
// The table entry of a whole angle from -90 to 90 degrees, read as the
// cosine's factor.
uint16_t cos_deg(int16_t angle);
