/*
 * Writes display data into 68000 memory: user copper lists, colour tables and sprite control
 * words. ucop_sprite_pointers and ucop_palette_split append to a list the caller made, and the
 * split also ends it, so the sprite pointers must go in first. Both the pointer list and
 * sprite_set_segment use the addresses that sprites_init stores.
 */
#include "cockpit_standin.h"

#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "var.h"

#include <algorithm>

namespace {

constexpr uint32_t SPR0PTH = 0x120, SPR0POS = 0x140, SPR0CTL = 0x142, COLOR00 = 0x180;
constexpr uint32_t SPRITE_BLOCK = 2000, SPRITE_AREA = 250;

uint32_t front_viewport() { return amem_rd32(var_get(V_front_view) + View::ViewPort); }

void clamp_colour(uint16_t& c, int k)
{
    // Each component is limited separately: 0xF84 with k 6 becomes 0x664.
    const int r = std::min((c >> 8) & 15, k), g = std::min((c >> 4) & 15, k), b = std::min(c & 15, k);
    c = uint16_t(r << 8 | g << 4 | b);
}

}  // namespace

void ucop_sprite_pointers(uint32_t list)
{
    // A line above the viewport's top, so the pointers are set before its first line is drawn.
    gfx_CWait(list, -10, 0);
    gfx_CBump(list);
    for (uint32_t s = 0; s < 8; s++) {
        const uint32_t data = var_get(V_sprite_data, int(s));
        // Control registers lie 8 bytes apart per sprite and pointers 4, high word first: sprite 3
        // uses 0x158, 0x15A, 0x12C and 0x12E.
        const uint16_t moves[4][2] = {{uint16_t(SPR0POS + 8 * s), 0x2840},
                                      {uint16_t(SPR0CTL + 8 * s), 0x2800},
                                      {uint16_t(SPR0PTH + 4 * s), uint16_t(data >> 16)},
                                      {uint16_t(SPR0PTH + 4 * s + 2), uint16_t(data)}};
        for (const auto& m : moves) {
            gfx_CMove(list, m[0], m[1]);
            gfx_CBump(list);
        }
    }
}

void ucop_palette_split(uint32_t list, uint32_t colours, int16_t line)
{
    gfx_CWait(list, int16_t(line - 1), var_get(V_split_hpos));
    gfx_CBump(list);
    for (uint32_t n = 0; n < 32; n++) {
        gfx_CMove(list, COLOR00 + 2 * n, amem_rd16(colours + 2 * n));
        gfx_CBump(list);
    }
    gfx_CWait(list, 10000, 255);
    gfx_CBump(list);
}

void fade_out_palette(int delay, uint32_t split, int16_t line)
{
    const uint32_t vp = front_viewport();
    gfx_FreeVPortCopLists(vp);
    const uint32_t cm = amem_rd32(vp + ViewPort::ColorMap);
    // Without a colour map the count is 0, so the table is neither read nor written. The limit of
    // 32 keeps the copy inside top.
    const int count = cm == 0 ? 0 : std::min<int>(amem_rd16(cm + ColorMap::Count), 32);
    const uint32_t table = cm == 0 ? 0 : amem_rd32(cm + ColorMap::ColorTable);
    uint16_t top[32] = {}, low[32] = {};
    for (int n = 0; n < count; n++) top[n] = amem_rd16(table + 2 * uint32_t(n));
    if (split != 0)
        for (uint32_t n = 0; n < 32; n++) low[n] = amem_rd16(split + 2 * n);
    // Bright components fall first and dark ones hold until k reaches them; 15 changes nothing and
    // 0 is black.
    for (int k = 15; k >= 0; k--) {
        for (int n = 0; n < 32; n++) clamp_colour(top[n], k), clamp_colour(low[n], k);
        if (split != 0) {
            // The list holds its colours by value, so each step needs a new one. The old one is
            // freed first, because storing the new address would lose it.
            gfx_FreeVPortCopLists(vp);
            const uint32_t list = exec_AllocMem(UCopList::size, MEMF_PUBLIC | MEMF_CLEAR);
            if (list == 0) ahost_fatal("out of memory (fade copper list)");
            gfx_CWait(list, int16_t(line - 1), 100);
            gfx_CBump(list);
            for (uint32_t n = 0; n < 32; n++) {
                gfx_CMove(list, COLOR00 + 2 * n, low[n]);
                gfx_CBump(list);
            }
            gfx_CWait(list, 10000, 255);
            gfx_CBump(list);
            amem_wr32(vp + ViewPort::UCopIns, list);
            gfx_MakeVPort(var_get(V_front_view), vp);
            gfx_MrgCop(var_get(V_front_view));
        }
        for (int n = 0; n < count; n++) amem_wr16(table + 2 * uint32_t(n), top[n]);
        dos_Delay(delay);
    }
    gfx_FreeVPortCopLists(vp);
}

void sprite_set_segment(int offset, int x, int y, int y_end, bool attach, int sprite)
{
    y -= var_get(V_sprite_y_base);
    y_end -= var_get(V_sprite_y_base);
    const uint32_t at = var_get(V_sprite_data, sprite) + 2 * uint32_t(offset);
    // The position word has room for only eight bits of y, so the ninth bits of y and y_end and
    // the lowest bit of x go into the control word. After the base is taken off, x 201, y 260 and
    // y_end 276 give 0x0464 and, unattached, 0x1407.
    amem_wr16(at, uint16_t((y << 8) + (x >> 1)));
    amem_wr16(at + 2, uint16_t((y_end & 0xFF) << 8 | (attach ? 0x80 : 0) | ((y >> 8) & 1) << 2 |
                               ((y_end >> 8) & 1) << 1 | (x & 1)));
}

void sprites_init()
{
    for (int i = 0; i < 8; i++) var_set(V_sprite_fill, i, 0);
    const uint32_t block = alloc_chip(SPRITE_BLOCK);
    // The block is cut into eight areas of 250 bytes. If it could not be had, every address is 0
    // instead of a small offset from 0.
    for (uint32_t i = 0; i < 8; i++) var_set(V_sprite_data, int(i), block == 0 ? 0 : block + SPRITE_AREA * i);
    for (int i = 0; i < 4; i++) var_set(V_knob_segment, i, 0);
    // Switches sprite DMA on, after the addresses are stored.
    gfx_dmacon(0x8020);
}

void load_cockpit_shapes() {}
void redraw_cockpit_back() {}
void update_gauges() {}
