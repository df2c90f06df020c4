#pragma once

// The game's conventional memory and its archives. Archives are cached in
// blocks that grow upwards from paragraph 0x2D00; off-screen buffers are
// taken downwards from paragraph 0xA000 (buf.h). Every piece of this state
// lives in the image (cache_table, cache_top, buf_bottom, buffer_slots), so
// the game code sees it where it always did.
//
// Names (archive file names, resource keys, name lists) are image texts,
// passed as linear addresses: img_addr(P_x) for a place, far_linear(p) for a
// far pointer. Sizes and reserves are in paragraphs of 16 bytes.
//
// Every failure ends the program through fatal (fatal.h).

#include "fatal.h"
#include "mem.h"

#include <cstdint>

inline constexpr uint16_t CACHE_BASE = 0x2D00;  // cache_top at start
inline constexpr int CACHE_ENTRIES = 30;

// cache_top := 0x2D00, buf_bottom := 0xA000.
void mem_init();

// segment:0 of the cached archive of that name, or 0 when it is not cached.
farptr res_cache_find(uint32_t name);
// Reserves a block of paragraphs for the named archive above the newest one,
// dropping the most recent archives (never the first) until paragraphs and
// reserve fit below the buffers. Sizes are compared in full width, so a
// block too large for memory is "cache full", never a wrapped size.
uint16_t cache_alloc(uint32_t name, uint32_t paragraphs, uint16_t reserve);

// An unpacked archive file, cached and relocated.
farptr load_raw_archive(uint32_t name, uint16_t reserve);
// A packed archive of this build (".pes" in the EGA build), cached and
// relocated.
farptr load_archive(uint32_t name, uint16_t reserve);
// EGA: reads and unpacks a ".pes" file into a fresh cache block; not yet
// relocated. A cached name returns its block.
farptr load_packed_archive(uint32_t name, uint16_t reserve);

// Replaces the u32 offsets of the archive at segment:offset by normalised far
// pointers (offset word, then segment word).
void archive_relocate(uint16_t segment, uint16_t offset);
// Whether the header and tables of the archive at segment:offset lie inside
// its length bytes.
bool res_archive_fits(uint16_t segment, uint16_t offset, uint32_t length);
// Relocates a freshly loaded archive of length bytes at segment:0, after
// checking that it fits; one that does not ends the program with the
// loader's own unreadable_format (an image text) and the name.
void res_archive_settle(uint32_t name, uint16_t segment, uint32_t length, uint32_t unreadable_format);

// The far pointer of the entry with the four-character name key; the key is
// padded with blanks in place.
farptr res_find(farptr archive, uint32_t key);
// The same for a key in the program's own memory (a name read from a game
// text file), padded in the caller's buffer, which holds at least four bytes.
farptr res_find(farptr archive, char* key);
// The same without the fatal path: 0 when the archive has no such entry.
farptr res_lookup(farptr archive, char* key);
// Looks up every four-character name of the list at names (up to one whose
// first character is NUL) and stores the far pointers at segment:offset + 4i.
void res_find_list(farptr archive, uint32_t names, uint16_t segment, uint16_t offset);

// The game's byte generator over rand_table.
uint8_t rand8();
// The DOS run-time's generator over runtime_rand_seed: 0 to 32767.
uint16_t crt_rand();
void crt_srand(uint16_t seed);
