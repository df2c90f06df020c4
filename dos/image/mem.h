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

// Little-endian access at linear addresses. Callers reach mem only through
// far pointers or image places, whose linear addresses never pass
// 0x10FFEF, so a 32-bit access stays inside.
inline uint8_t mem_rd8(uint32_t lin) { return mem[lin]; }
inline uint16_t mem_rd16(uint32_t lin) { return uint16_t(mem[lin] | (mem[lin + 1] << 8)); }
inline uint32_t mem_rd32(uint32_t lin) { return mem_rd16(lin) | (uint32_t(mem_rd16(lin + 2)) << 16); }
inline void mem_wr8(uint32_t lin, uint8_t v) { mem[lin] = v; }
inline void mem_wr16(uint32_t lin, uint16_t v)
{
    mem[lin] = uint8_t(v);
    mem[lin + 1] = uint8_t(v >> 8);
}
inline void mem_wr32(uint32_t lin, uint32_t v)
{
    mem_wr16(lin, uint16_t(v));
    mem_wr16(lin + 2, uint16_t(v >> 16));
}

// Loads the player's executable (plain MZ or EXEPACK) at segment 0x1000,
// relocates it and checks that it is the build this program was made for.
// On false, message holds one line without a newline, naming the path as
// the system writes it (plat_native) and a failure to read it in the
// system's words.
bool mem_load_exe(const char* path, char* message, size_t size);

// Formats into the caller's buffer, cut at its size.
void set_err(char* message, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
