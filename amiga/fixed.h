#pragma once

#include <cstdint>

// The game's own arithmetic with 68000 results: the absolute value of
// -32768 stays -32768 and a division by zero gives 0 instead of trapping.
int16_t abs_w(int16_t v);
int32_t ldiv_68k(int32_t a, int32_t b);
