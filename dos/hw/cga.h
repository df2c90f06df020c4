#pragma once

#include "build.h"

#include <cstdint>

// The emulated CGA adapter and, in the Hercules build, the Hercules card
// that shows the same 2-bit screen memory. Drawing reaches the screen
// memory at segment 0xB800 only through vid_write and vid_read, which apply
// the build's rule of what a byte at an offset is.

struct vid_adapter {
    uint8_t video_memory[32768];
    uint8_t bios_mode;      // 3 text, 4 graphics, 7 Hercules text
    uint8_t colour_select;  // bits 0-3 background, bit 4 intensity, bit 5 palette
    uint8_t herc_config;    // bit 0 allows graphics, bit 1 the second page
    uint8_t mode_control;
    uint8_t crtc[12];
    uint8_t dirty;
};
extern vid_adapter vid;

inline constexpr uint16_t CGA_SEG = 0xB800;
inline constexpr uint16_t CGA_BANK = 0x2000;  // odd rows
inline constexpr int CGA_PITCH = 80;
inline constexpr int CGA_BANK_BYTES = 8000;    // the visible rows of one bank
inline constexpr uint16_t VID_LIMIT = 0x8000;  // nothing answers at or above

// The screen byte at an offset: the CGA card's 16 KB answer twice below
// 0x8000; the Hercules card's 32 KB answer only while its second page is
// enabled. Returns whether the write reached memory.
inline bool vid_write(uint16_t off, uint8_t v)
{
    if (off >= VID_LIMIT)
        return false;
    if constexpr (VK_BUILD == VK_BUILD_HERC) {
        if (!(vid.herc_config & 2))
            return false;
    } else {
        off &= 0x3FFF;
    }
    vid.video_memory[off] = v;
    vid.dirty = 1;
    return true;
}

inline uint8_t vid_read(uint16_t off)
{
    if (off >= VID_LIMIT)
        return 0xFF;
    if constexpr (VK_BUILD == VK_BUILD_HERC) {
        if (!(vid.herc_config & 2))
            return 0xFF;
    } else {
        off &= 0x3FFF;
    }
    return vid.video_memory[off];
}

// The 16 RGBI colours as 0x00RRGGBB.
extern const uint32_t cga_rgbi[16];
// Colour of lit Hercules pixels.
extern uint32_t herc_phosphor;

// Resets the adapter and registers gfx_compose as the host's frame source
// (320 x 200 CGA, 640 x 300 Hercules).
void gfx_init();
// The BIOS mode set into graphics mode 4 (named as in the EGA build), and
// back into text mode 3.
void gfx_init_ega();
void gfx_shutdown();
// The Hercules card into its graphics page, and back to text mode 7.
void gfx_herc_init();
void gfx_herc_shutdown();
// Phosphor colour by monitor name ("green", "amber", "white", any case);
// false when the name is none of them.
bool gfx_set_monitor(const char* name);

// The frame source of this build, and the two compositions it is made of.
// Each returns false, leaving the frame alone, while nothing changed.
bool gfx_compose(uint32_t* frame);
bool cga_compose(uint32_t* frame);   // 320 x 200
bool herc_compose(uint32_t* frame);  // 640 x 300
