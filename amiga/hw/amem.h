#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The emulated 68000 memory: 2 MB, big-endian, addressed 0 to 0x1FFFFF.
// The game's program file is placed from 0x10000; every game variable,
// table, view and loaded file lives at its 68000 address.
//
// Every access is checked with one unsigned comparison against the last
// address at which it still fits, and byte order is converted at the
// access, so game state is only ever kept in the image's own form.

inline constexpr uint32_t AMEM_SIZE = 0x200000;
inline constexpr uint32_t AMEM_LOAD = 0x10000;
extern uint8_t amem[AMEM_SIZE];

// Ends the program through the fatal path, naming the address.
[[noreturn]] void amem_fault(uint32_t address);
// The fatal path a fault hands its text to, which must not return; the
// host gives it when it starts. Without one a fault prints its text and
// aborts.
using amem_fatal_fn = void (*)(const char* text);
void amem_set_fatal(amem_fatal_fn fn);

inline uint8_t amem_rd8(uint32_t a)
{
    if (a > AMEM_SIZE - 1) amem_fault(a);
    return amem[a];
}
inline uint16_t amem_rd16(uint32_t a)
{
    if (a > AMEM_SIZE - 2) amem_fault(a);
    uint16_t v;
    std::memcpy(&v, amem + a, 2);
    return __builtin_bswap16(v);
}
inline uint32_t amem_rd32(uint32_t a)
{
    if (a > AMEM_SIZE - 4) amem_fault(a);
    uint32_t v;
    std::memcpy(&v, amem + a, 4);
    return __builtin_bswap32(v);
}
inline void amem_wr8(uint32_t a, uint8_t v)
{
    if (a > AMEM_SIZE - 1) amem_fault(a);
    amem[a] = v;
}
inline void amem_wr16(uint32_t a, uint16_t v)
{
    if (a > AMEM_SIZE - 2) amem_fault(a);
    v = __builtin_bswap16(v);
    std::memcpy(amem + a, &v, 2);
}
inline void amem_wr32(uint32_t a, uint32_t v)
{
    if (a > AMEM_SIZE - 4) amem_fault(a);
    v = __builtin_bswap32(v);
    std::memcpy(amem + a, &v, 4);
}

// Copy into, copy out of and fill the image. A length of 0 does nothing;
// otherwise a range reaching past the image faults with its last address.
void amem_put(uint32_t address, const void* source, size_t length);
void amem_get(void* destination, uint32_t address, size_t length);
void amem_set(uint32_t address, uint8_t byte, size_t length);

// ---- the program file ---------------------------------------------------

inline constexpr int AMEM_MAX_HUNKS = 16;

// Loads an AmigaDOS load file: places its hunks from 0x10000 at 16-byte
// steps, relocates them and checks that the layout is the expected build.
// On false, message holds one line without a newline.
bool amem_load_exe(const uint8_t* data, size_t length, char* message, size_t message_size);

// First address after the last placed hunk, rounded up to 16.
uint32_t amem_image_end();
int amem_hunk_count();
// kind is "CODE", "DATA", "BSS" or "?" when no block named the hunk.
void amem_hunk_info(int i, uint32_t* start, uint32_t* size, const char** kind, bool* overlay);

// ---- exec memory ----------------------------------------------------------

inline constexpr uint32_t MEMF_PUBLIC = 0x1;
inline constexpr uint32_t MEMF_CHIP = 0x2;
inline constexpr uint32_t MEMF_FAST = 0x4;
inline constexpr uint32_t MEMF_CLEAR = 0x10000;

// One pool, from the first 4 KB step after the program up to the end of the
// image; only MEMF_CLEAR changes anything.
uint32_t exec_AllocMem(uint32_t size, uint32_t flags);
void exec_FreeMem(uint32_t address, uint32_t size);
uint32_t exec_AvailMem();
// Forgets the free list; the loader calls it, so the pool of a new image is
// made afresh at the next exec call.
void exec_reset();
