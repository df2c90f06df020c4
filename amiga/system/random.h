#pragma once

#include <cstdint>

// The game's random generator, seeded from where the display's beam would
// be; its state is in the image's game variables.
uint16_t rand16();
