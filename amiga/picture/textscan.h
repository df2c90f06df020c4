#pragma once

#include <cstddef>
#include <cstdint>

// Reading the game's text files where they lie in 68000 memory. Every byte
// is read through the checked accessors, so running past the image ends
// the program through the memory fault.

// The position after the next "\n"; at a zero byte the position stays on it.
uint32_t skip_line(uint32_t pos);
// Up to count decimal numbers (blanks and control bytes 9 to 13 before
// each, one optional sign, 16-bit wrap) into out; the first item that is no
// number ends the scan. Returns how many were read; 0 for pos 0.
int amem_scan_ints(uint32_t pos, int16_t* out, int count);
// A decimal number at pos: blanks and control bytes 9 to 13 before it, one
// optional sign, then digits, wrapping at 32 bits. False, with pos and
// value untouched, when no digit follows; else pos is moved past it.
bool amem_scan_decimal(uint32_t& pos, int32_t& value);
// The zero-terminated text at addr into out, cut to size - 1 bytes and
// always terminated; addr 0 gives "", size 0 writes nothing.
void amem_cstr(uint32_t addr, char* out, size_t size);

// Blanks as the game's scanners skip them: 9 to 13 and space.
inline bool text_blank(uint8_t c) { return c == ' ' || (c >= 9 && c <= 13); }
