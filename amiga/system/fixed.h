#pragma once

#include <cstdint>

// The game's own arithmetic with 68000 results: the absolute value of
// -32768 stays -32768 and a division by zero gives 0 instead of trapping.
int16_t abs_w(int16_t v);
int32_t ldiv_68k(int32_t a, int32_t b);
int32_t abs_l(int32_t v);

// Sines from the program's table of one word per whole degree. sin_deg
// takes a 16.16 angle and interpolates between two entries (meant for 0 to
// 180 degrees); cos_deg takes whole degrees from -90 to 90 and does not.
uint16_t sin_deg(int32_t angle);
uint16_t cos_deg(int16_t degrees);
