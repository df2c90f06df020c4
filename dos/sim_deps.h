#pragma once

// What the driving simulation calls in modules that are not part of this
// tree yet, with the signatures they are to have.

#include "mem.h"

#include <cstdint>

// Game input (input.*): this step's drive code.
uint16_t input_poll_drive();

// Archive memory (res.*): the game's byte random generator, and the lookup
// of a list of four-character names in an archive, storing a far pointer
// per name at segment:offset + 4i.
uint8_t rand8();
void res_find_list(farptr archive, farptr names, uint16_t segment, uint16_t offset);

// Drawing targets (the drawing module): a new off-screen
// buffer; returns the far pointer of its target descriptor.
farptr gfx_create_buffer(uint16_t width, uint16_t rows, uint16_t planes);
