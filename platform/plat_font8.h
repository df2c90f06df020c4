#pragma once

// The programs' built-in 8 x 8 font, which knows no program: rows top to
// bottom, bit 7 leftmost; capitals and digits stand on row 6, descenders
// use row 7.

#include <cstdint>

// The eight rows of printable character ch (32 to 126), or nullptr for any
// other code.
const uint8_t* plat_font8_glyph(int ch);
