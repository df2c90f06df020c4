#pragma once

// The off-screen buffers of the drawing operations, taken downwards from
// paragraph 0xA000 towards the archive cache that grows up to meet them.
// The bottom (buf_bottom) and the slots (buffer_slots) live in the image;
// sizes are in paragraphs of 16 bytes. A buffer that does not fit, a ninth
// one or the return of one never taken ends the program through fatal.

#include <cstdint>

inline constexpr uint16_t BUF_TOP = 0xA000;  // buf_bottom at start
inline constexpr int BUFFER_SLOTS = 8;

// A buffer from the top of memory, and its return.
uint16_t buf_alloc(uint16_t paragraphs);
void buf_free(uint16_t segment);
