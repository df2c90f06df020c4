/*
 * Keeps a single TextFont structure in 68000 memory for its metrics, while the glyph rows come
 * from host memory through font8_row. The first gfx_OpenFont allocates the structure, later ones
 * return the same address, and gfx_SetFont copies its metrics into a RastPort.
 */
#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "arast.h"
#include "plat_font8.h"

// The built-in font is the platform's, with a box for every other code.

namespace {

// Every code outside the printable range.
const uint8_t box[8] = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};

// 0 until the first open. font8_reset only drops the address and frees nothing, so the next open
// allocates again.
uint32_t the_font;

}  // namespace

void font8_reset() { the_font = 0; }

uint8_t font8_row(int ch, int row)
{
    if (row < 0 || row > 7) return 0;
    const uint8_t* glyph = plat_font8_glyph(ch);
    return glyph != nullptr ? glyph[row] : box[row];
}

// The requested attributes are ignored: each caller gets the same 8 x 8 font.
uint32_t gfx_OpenFont(uint32_t)
{
    if (the_font == 0) {
        the_font = exec_AllocMem(TextFont::size, MEMF_PUBLIC | MEMF_CLEAR);
        if (the_font == 0) ahost_fatal("Out of memory for the font.");
        amem_wr16(the_font + TextFont::YSize, 8);
        amem_wr8(the_font + TextFont::Flags, 0x41);
        amem_wr16(the_font + TextFont::XSize, 8);
        amem_wr16(the_font + TextFont::Baseline, 6);
        amem_wr16(the_font + TextFont::BoldSmear, 1);
        amem_wr8(the_font + TextFont::LoChar, 32);
        amem_wr8(the_font + TextFont::HiChar, 255);
    }
    amem_wr16(the_font + TextFont::Accessors, uint16_t(amem_rd16(the_font + TextFont::Accessors) + 1));
    return the_font;
}

void gfx_CloseFont(uint32_t font)
{
    // Closing only lowers the count, which stops at 0 instead of wrapping to 65535; the structure
    // stays allocated for the next open.
    if (font == 0 || font != the_font) return;
    const uint16_t n = amem_rd16(font + TextFont::Accessors);
    if (n != 0) amem_wr16(font + TextFont::Accessors, uint16_t(n - 1));
}

void gfx_SetFont(uint32_t rp, uint32_t font)
{
    if (font == 0) return;
    amem_wr32(rp + RastPort::Font, font);
    amem_wr16(rp + RastPort::TxHeight, amem_rd16(font + TextFont::YSize));
    amem_wr16(rp + RastPort::TxWidth, amem_rd16(font + TextFont::XSize));
    amem_wr16(rp + RastPort::TxBaseline, amem_rd16(font + TextFont::Baseline));
    amem_wr16(rp + RastPort::TxSpacing, 0);
}
