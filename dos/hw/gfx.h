#pragma once

#include <cstdint>

// The emulated EGA adapter in its 320 x 200, 16-colour planar mode. Screen
// drawing reaches video memory only through ega_write and ega_read, which
// apply the adapter's registers as the hardware does; a read-modify-write is
// always an ega_read followed by an ega_write of the value computed from it.

struct ega_adapter {
    uint8_t planes[4][65536];  // a byte holds 8 pixels, the top bit leftmost
    uint8_t latch[4];
    uint8_t map_mask;  // bits 0-3 enable planes 0-3 for writes
    uint8_t set_reset;
    uint8_t enable_set_reset;
    uint8_t rotate_function;  // bits 3-4: 0 replace, 1 AND, 2 OR, 3 XOR
    uint8_t read_map;         // bits 0-1: the plane a read returns
    uint8_t mode;             // bits 0-1: the write mode
    uint8_t bit_mask;         // 1 bits take the new value
    uint8_t palette[16];
    uint8_t overscan;  // kept, never shown
    uint8_t dirty;     // something changed since the last composition
};
extern ega_adapter ega;

// Logical functions as they stand in rotate_function.
inline constexpr uint8_t EGA_REPLACE = 0x00, EGA_AND = 0x08, EGA_OR = 0x10, EGA_XOR = 0x18;

inline constexpr uint16_t EGA_SEG = 0xA000;
inline constexpr int EGA_PITCH = 40;   // bytes a row
inline constexpr int EGA_PAGE = 8000;  // bytes of the visible page

inline void ega_write(uint16_t offset, uint8_t value)
{
    const unsigned mode = ega.mode & 3;
    const unsigned fn = (ega.rotate_function >> 3) & 3;
    for (int p = 0; p < 4; ++p) {
        if (!(ega.map_mask & (1 << p)))
            continue;
        uint8_t& cell = ega.planes[p][offset];
        if (mode == 1) {
            cell = ega.latch[p];
            continue;
        }
        uint8_t s;
        if (mode == 2)
            s = (value >> p) & 1 ? 0xFF : 0x00;
        else if (ega.enable_set_reset & (1 << p))
            s = (ega.set_reset >> p) & 1 ? 0xFF : 0x00;
        else
            s = value;
        const uint8_t old = cell;
        uint8_t r = s;
        switch (fn) {
        case 1: r = s & old; break;
        case 2: r = s | old; break;
        case 3: r = s ^ old; break;
        default: break;
        }
        cell = uint8_t((r & ega.bit_mask) | (old & ~ega.bit_mask));
    }
    ega.dirty = 1;
}

inline uint8_t ega_read(uint16_t offset)
{
    for (int p = 0; p < 4; ++p)
        ega.latch[p] = ega.planes[p][offset];
    return ega.latch[ega.read_map & 3];
}

// The colour word 0x00RRGGBB of a palette register value.
uint32_t ega_colour(uint8_t value);

// Resets the adapter and registers gfx_compose as the host's frame source.
void gfx_init();
// The BIOS mode set into the 16-colour mode, and back on the way out.
void gfx_init_ega();
void gfx_shutdown();
// Palette and overscan from the 17 bytes at this data-segment offset.
void gfx_set_palette(uint16_t table);
// Writes the visible page as 320 x 200 colour words when anything changed
// since the last call; returns whether it did.
bool gfx_compose(uint32_t* frame);
