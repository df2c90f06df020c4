#pragma once

// The drawing operation the stage set-up calls, until the drawing module
// that owns it is part of the build.

#include "mem.h"

#include <cstdint>

// A new off-screen buffer; returns the far pointer of its target descriptor.
farptr gfx_create_buffer(uint16_t width, uint16_t rows, uint16_t planes);
