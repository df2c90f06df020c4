#pragma once

#include <cstddef>
#include <cstdint>

// Every game file comes into 68000 memory through load_file: read through
// the disk layer and, when it is a "Pckd" packed file, unpacked on the way,
// into a block of the game allocator. Blocks carry a guard before and after
// the caller's bytes and sit on one circular list in the image, so single
// blocks are freed with their guards checked and all can be freed at once.

// Returns the address of the loaded (unpacked) bytes, or 0; sets the game
// variables last_file_addr and last_file_len either way.
uint32_t load_file(const char* name);
uint32_t load_file_chip(const char* name);
uint32_t load_file_flags(const char* name, uint32_t flags);

// A zeroed guarded block of at least size bytes, or 0. MEMF_CLEAR is always
// added.
uint32_t mem_alloc(uint32_t size, uint32_t flags);
uint32_t alloc_public(uint32_t size);
uint32_t alloc_chip(uint32_t size);
// 0 does nothing; 0xFFFFFFFF (-1) frees every block, oldest first; any
// other address frees that block. Returns 0, or -1 when a block's guards,
// alignment or place are wrong (nothing is then changed).
int32_t free_mem(uint32_t address);

// The caller's bytes of the guarded block at address (its size rounded up to
// 4), or 0 when no block with both guards in place starts there.
uint32_t mem_block_bytes(uint32_t address);

// "Pckd" files: magic, packed size, unpacked size, method, CRC-16/ARC of
// the unpacked data, all big-endian, then the data.
inline constexpr uint32_t PCKD_HEADER = 16;
inline constexpr uint16_t PCKD_STORED = 2, PCKD_RLE90 = 3, PCKD_SQUEEZED = 4, PCKD_CRUNCHED = 8;
bool pckd_is_packed(const uint8_t* data, size_t length);

// Unpacks the packed file of file_length bytes at packed into the block at
// out, which holds the header's unpacked size, and returns the bytes of
// data it read. The data read is never more than the file holds, whatever
// its header says, and ends once the output is full.
uint32_t pckd_unpack(uint32_t packed, uint32_t out, uint32_t file_length);
// The RLE90 stage on its own, for tests; its remembered byte carries over
// from one file to the next.
void rle90_out(uint8_t b);

// CRC-16/ARC: polynomial 0xA001 reflected, initial 0, no final inversion.
uint16_t pckd_crc16_arc(const uint8_t* data, size_t length);
