#pragma once

// The CGA game's ".cmp" archives and its packed near-data file: a u32 total
// length L, then a run-length code of the bytes after it (0x83 V N stands
// for N copies of V, any other byte for itself).

#include "mem.h"

#include <cstdint>
#include <cstdio>

// Decodes the rest of an open file into memory from segment:offset on,
// storing at most limit bytes (what lies beyond them is read and dropped,
// so a stream longer than its block writes nothing past it). True at a
// clean end of the file (a run cut off by it ends the output there), false
// when a read fails.
bool cmp_unpack(std::FILE* file, uint16_t segment, uint16_t offset, uint32_t limit);

// Unpacks the named file into the data segment at offset, inside the
// near-data area, and relocates it there; size_out receives the low 16
// bits of L. Returns data segment:offset.
farptr load_packed_near(uint32_t name, uint16_t offset, uint16_t* size_out);
