/*
 * Combines up to three sources of 16-bit words into a destination rectangle in the memory image,
 * driven by the shared blit_regs. Callers fill the registers, then blit_run walks the rows, puts
 * each word's inputs through the minterm logic and stores the result. Pointers of the channels in
 * use are left advanced, so a blit that starts elsewhere needs them set again.
 */
#include "blit.h"

#include "amem.h"

blitter_regs blit_regs;

void blit_reset() { blit_regs = {}; }

namespace {

// The minterm's eight bits, each as a mask of 16 positions.
struct minterm_masks {
    uint16_t bit[8];
};

minterm_masks masks_of(uint8_t minterm)
{
    minterm_masks m;
    for (int n = 0; n < 8; n++) m.bit[n] = uint16_t((minterm >> n & 1) ? 0xFFFF : 0);
    return m;
}

uint16_t choose(uint16_t s, uint16_t one, uint16_t zero) { return uint16_t((s & one) | (~s & zero)); }

// Minterm bit n is the result where A, B and C spell n: C chooses between
// neighbouring bits, then B between those pairs, then A, each choice made
// for all 16 positions at once.
inline uint16_t apply(const minterm_masks& m, uint16_t a, uint16_t b, uint16_t c)
{
    // With minterm 0xCA, bits 7, 6, 3 and 1 are set, so b1 comes out as B and b0 as C; the last
    // choice then gives B where A is 1 and C where it is 0.
    const uint16_t b0 = choose(b, choose(c, m.bit[3], m.bit[2]), choose(c, m.bit[1], m.bit[0]));
    const uint16_t b1 = choose(b, choose(c, m.bit[7], m.bit[6]), choose(c, m.bit[5], m.bit[4]));
    return choose(a, b1, b0);
}

}  // namespace

uint16_t blit_minterm(uint8_t minterm, uint16_t a, uint16_t b, uint16_t c)
{
    return apply(masks_of(minterm), a, b, c);
}

void blit_run(uint16_t size)
{
    const int width = (size & 63) == 0 ? 64 : size & 63;
    const int height = (size >> 6) == 0 ? 1024 : size >> 6;
    const uint16_t con0 = blit_regs.bltcon0;
    const int ash = con0 >> 12, bsh = blit_regs.bltcon1 >> 12;
    const uint8_t code = uint8_t(con0 & 0xFF);
    // A nonzero A shift needs the general loop even when nothing is read, since bits of one masked
    // word then move into the next.
    if (!(con0 & (USEA | USEB | USEC)) && ash == 0) {
        // Nothing is read: a word's result depends only on its place in
        // the row, as the edge masks apply to the first and last.
        if (!(con0 & USED)) return;
        const uint16_t a = blit_regs.bltadat, b = blit_regs.bltbdat, c = blit_regs.bltcdat;
        const uint16_t first_a = uint16_t(a & blit_regs.bltafwm & (width == 1 ? blit_regs.bltalwm : 0xFFFF));
        const uint16_t first = blit_minterm(code, first_a, b, c), middle = blit_minterm(code, a, b, c);
        const uint16_t last = blit_minterm(code, uint16_t(a & blit_regs.bltalwm), b, c);
        for (int row = 0; row < height; row++) {
            for (int w = 0; w < width; w++) {
                amem_wr16(blit_regs.bltdpt, w == 0 ? first : (w == width - 1 ? last : middle));
                blit_regs.bltdpt += 2;
            }
            // The signed modulo is widened before the unsigned add, so -2 becomes 0xFFFFFFFE and
            // wraps the pointer back two bytes.
            blit_regs.bltdpt += uint32_t(int32_t(blit_regs.bltdmod));
        }
        return;
    }
    const minterm_masks minterm = masks_of(code);
    uint32_t prev_a = 0, prev_b = 0;
    uint16_t a_raw = blit_regs.bltadat, b_raw = blit_regs.bltbdat, c = blit_regs.bltcdat;
    for (int row = 0; row < height; row++) {
        for (int w = 0; w < width; w++) {
            uint16_t a = blit_regs.bltadat, b = blit_regs.bltbdat;
            if (con0 & USEA) {
                a_raw = amem_rd16(blit_regs.bltapt);
                blit_regs.bltapt += 2;
                a = a_raw;
            }
            if (w == 0) a &= blit_regs.bltafwm;
            if (w == width - 1) a &= blit_regs.bltalwm;
            // The previous masked word supplies the bits shifted in on the left: with a shift of
            // 4, 0x000F followed by 0x1234 gives 0xF123. prev_a is not cleared between rows, so a
            // row's last word feeds the next row's first.
            const uint16_t a_val = uint16_t((prev_a << 16 | a) >> ash);
            prev_a = a;
            if (con0 & USEB) {
                b_raw = amem_rd16(blit_regs.bltbpt);
                blit_regs.bltbpt += 2;
                b = uint16_t((prev_b << 16 | b_raw) >> bsh);
                prev_b = b_raw;
            }
            if (con0 & USEC) {
                c = amem_rd16(blit_regs.bltcpt);
                blit_regs.bltcpt += 2;
            }
            if (con0 & USED) {
                amem_wr16(blit_regs.bltdpt, apply(minterm, a_val, b, c));
                blit_regs.bltdpt += 2;
            }
        }
        if (con0 & USEA) blit_regs.bltapt += uint32_t(int32_t(blit_regs.bltamod));
        if (con0 & USEB) blit_regs.bltbpt += uint32_t(int32_t(blit_regs.bltbmod));
        if (con0 & USEC) blit_regs.bltcpt += uint32_t(int32_t(blit_regs.bltcmod));
        if (con0 & USED) blit_regs.bltdpt += uint32_t(int32_t(blit_regs.bltdmod));
    }
    // The words go back as fetched, before mask or shift, so a later blit with the channel off
    // uses the last one read.
    if (con0 & USEA) blit_regs.bltadat = a_raw;
    if (con0 & USEB) blit_regs.bltbdat = b_raw;
    if (con0 & USEC) blit_regs.bltcdat = c;
}

void blit_begin()
{
    // Channels A and D with minterm 0xF0, which makes D equal A: a plain copy. Pointers, data
    // registers and the B and C modulos keep their old values.
    blit_regs.bltcon0 = 0x09F0;
    blit_regs.bltcon1 = 0;
    blit_regs.bltafwm = blit_regs.bltalwm = 0xFFFF;
    blit_regs.bltamod = blit_regs.bltdmod = 0;
}

void blit_wait() {}
void gfx_OwnBlitter() {}
void gfx_DisownBlitter() {}
