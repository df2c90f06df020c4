#pragma once

#include <cstddef>
#include <cstdint>

// The emulated real-mode memory: 1 MB plus 64 KB, addressed linearly as
// segment * 16 + offset without wrapping at 1 MB.
inline constexpr uint32_t MEM_SIZE = 0x110000;
extern uint8_t mem[MEM_SIZE];
extern uint32_t mem_image_size;

// Far pointer: segment in the high 16 bits, offset in the low 16 bits.
using farptr = uint32_t;
inline constexpr farptr far_make(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 16) | off; }
inline constexpr uint16_t far_seg(farptr p) { return uint16_t(p >> 16); }
inline constexpr uint16_t far_off(farptr p) { return uint16_t(p); }
inline constexpr uint32_t far_linear(farptr p) { return uint32_t(far_seg(p)) * 16 + far_off(p); }

// Loads the player's executable (plain MZ or EXEPACK) at segment 0x1000,
// relocates it and checks that it is the build this program was made for.
// On false, message holds one line without a newline.
bool mem_load_exe(const char* path, char* message, size_t size);

// Formats into the caller's buffer, cut at its size.
void set_err(char* message, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
