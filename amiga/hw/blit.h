#pragma once

#include <cstdint>

// The blitter in area mode, synchronous: a blit is done when blit_run
// returns. One register set for the process, shared by all drawing code.

struct blitter_regs {
    uint16_t bltcon0, bltcon1, bltafwm, bltalwm;
    uint32_t bltapt, bltbpt, bltcpt, bltdpt;
    int16_t bltamod, bltbmod, bltcmod, bltdmod;
    uint16_t bltadat, bltbdat, bltcdat;
};
extern blitter_regs blit_regs;

inline constexpr uint16_t USEA = 0x800, USEB = 0x400, USEC = 0x200, USED = 0x100;

// One blit of (size & 63) words (0: 64) by (size >> 6) rows (0: 1024).
void blit_run(uint16_t size);
void blit_begin();
void blit_wait();
void gfx_OwnBlitter();
void gfx_DisownBlitter();
// Zeroes the registers (a new process state).
void blit_reset();

// D for every combination of the A, B and C bits of one word.
uint16_t blit_minterm(uint8_t minterm, uint16_t a, uint16_t b, uint16_t c);
