#pragma once

#include <cstdint>

// The archive-memory services the buffers are made from: blocks taken from
// the top of memory in paragraphs and returned in reverse order, and the
// game's fatal exit (formats up to 512 bytes, then the host's fatal path).
uint16_t buf_alloc(uint16_t paragraphs);
void buf_free(uint16_t segment);
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
