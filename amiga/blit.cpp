/*
 * Emulates the Amiga blitter on the memory image. Callers fill blt and call blit_run, which
 * finishes the whole transfer before it returns, so blit_wait and the two ownership calls have
 * nothing to do. Each output word joins three sources through blit_minterm. The pointers in blt
 * advance with the words and keep their final values, so a later blit can carry on from there.
 */
#include "blit.h"

#include "amem.h"

blitter_regs blt;

void blit_reset() { blt = {}; }

uint16_t blit_minterm(uint8_t minterm, uint16_t a, uint16_t b, uint16_t c)
{
    // The game's own minterms first: clear, fill, copy, the masked cookie
    // cut and the two XORs.
    switch (minterm) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFF;
    case 0xF0: return a;
    case 0xCC: return b;
    case 0xCA: return uint16_t((a & b) | (~a & c));
    case 0x6A: return uint16_t(c ^ (a & b));
    case 0x5A: return uint16_t(a ^ c);
    default: break;
    }
    // Each set minterm bit adds the positions whose A, B and C bits spell
    // its number; eight masks cover every combination once.
    uint16_t d = 0;
    for (int n = 0; n < 8; n++) {
        // Minterm 0x88, for example, has bits 3 and 7 set: (~a & b & c) | (a & b & c), which is b
        // & c.
        if (!(minterm & (1 << n))) continue;
        const uint16_t ta = (n & 4) ? a : uint16_t(~a);
        const uint16_t tb = (n & 2) ? b : uint16_t(~b);
        const uint16_t tc = (n & 1) ? c : uint16_t(~c);
        d |= uint16_t(ta & tb & tc);
    }
    return d;
}

void blit_run(uint16_t size)
{
    // The low six bits are the words in a row and the rest the rows, with 0 standing for the
    // maximum: 0x0042 is 1 row of 2 words, 0 is 1024 rows of 64.
    const int width = (size & 63) == 0 ? 64 : size & 63;
    const int height = (size >> 6) == 0 ? 1024 : size >> 6;
    const uint16_t con0 = blt.bltcon0;
    const int ash = con0 >> 12, bsh = blt.bltcon1 >> 12;
    const uint8_t minterm = uint8_t(con0 & 0xFF);
    // A shift carries bits of one A word into the next, so even a constant A needs the full loop
    // when ash is not 0.
    if (!(con0 & (USEA | USEB | USEC)) && ash == 0) {
        // Nothing is read: a word's result depends only on its place in
        // the row, as the edge masks apply to the first and last.
        if (!(con0 & USED)) return;
        const uint16_t a = blt.bltadat, b = blt.bltbdat, c = blt.bltcdat;
        const uint16_t first_a = uint16_t(a & blt.bltafwm & (width == 1 ? blt.bltalwm : 0xFFFF));
        const uint16_t first = blit_minterm(minterm, first_a, b, c), middle = blit_minterm(minterm, a, b, c);
        const uint16_t last = blit_minterm(minterm, uint16_t(a & blt.bltalwm), b, c);
        for (int row = 0; row < height; row++) {
            for (int w = 0; w < width; w++) {
                amem_wr16(blt.bltdpt, w == 0 ? first : w == width - 1 ? last : middle);
                blt.bltdpt += 2;
            }
            blt.bltdpt += uint32_t(int32_t(blt.bltdmod));
        }
        return;
    }
    // Declared outside the row loop, so bits shifted out at the end of one row enter the first
    // word of the next.
    uint32_t prev_a = 0, prev_b = 0;
    uint16_t a_raw = blt.bltadat, b_raw = blt.bltbdat, c = blt.bltcdat;
    for (int row = 0; row < height; row++) {
        for (int w = 0; w < width; w++) {
            uint16_t a = blt.bltadat, b = blt.bltbdat;
            if (con0 & USEA) {
                a_raw = amem_rd16(blt.bltapt);
                blt.bltapt += 2;
                a = a_raw;
            }
            if (w == 0) a &= blt.bltafwm;
            if (w == width - 1) a &= blt.bltalwm;
            // With ash 4, a previous word 0x000F and a current 0x1230 give 0xF123. The edge masks
            // come before the shift, so masked-off bits do not reach the next word either.
            const uint16_t a_val = uint16_t((prev_a << 16 | a) >> ash);
            prev_a = a;
            if (con0 & USEB) {
                b_raw = amem_rd16(blt.bltbpt);
                blt.bltbpt += 2;
                b = uint16_t((prev_b << 16 | b_raw) >> bsh);
                prev_b = b_raw;
            }
            if (con0 & USEC) {
                c = amem_rd16(blt.bltcpt);
                blt.bltcpt += 2;
            }
            if (con0 & USED) {
                amem_wr16(blt.bltdpt, blit_minterm(minterm, a_val, b, c));
                blt.bltdpt += 2;
            }
        }
        if (con0 & USEA) blt.bltapt += uint32_t(int32_t(blt.bltamod));
        if (con0 & USEB) blt.bltbpt += uint32_t(int32_t(blt.bltbmod));
        if (con0 & USEC) blt.bltcpt += uint32_t(int32_t(blt.bltcmod));
        if (con0 & USED) blt.bltdpt += uint32_t(int32_t(blt.bltdmod));
    }
    // The last words read stay in the data registers, unmasked and unshifted; a later blit with
    // that channel off uses them as its constant.
    if (con0 & USEA) blt.bltadat = a_raw;
    if (con0 & USEB) blt.bltbdat = b_raw;
    if (con0 & USEC) blt.bltcdat = c;
}

void blit_begin()
{
    // A plain copy from A to D: both channels on, no shift, minterm 0xF0. The pointers are left
    // alone, so the caller sets them before blit_run.
    blt.bltcon0 = 0x09F0;
    blt.bltcon1 = 0;
    blt.bltafwm = blt.bltalwm = 0xFFFF;
    blt.bltamod = blt.bltdmod = 0;
}

void blit_wait() {}
void gfx_OwnBlitter() {}
void gfx_DisownBlitter() {}
