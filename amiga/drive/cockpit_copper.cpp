/*
 * Assembles copper lists in 68000 memory and hands them to the graphics library. Small helpers
 * append one instruction each, and the two ucop_ routines append whole runs, the split last
 * because it ends the list. setup_drive_copper and fade_out_palette hang a finished list on the
 * viewport, then remake_view puts it into effect. The first set-up saves the colours that later
 * set-ups and fade_out_drive use below the split, so it must come before that fade.
 */
#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "cockpit.h"
#include "display.h"
#include "var.h"

#include <algorithm>

// The driving view's user copper lists: sprite pointers at the top and a
// palette split where the cockpit begins, so the road window shows the
// road's colours and the cockpit the dashboard picture's own. The fades
// darken both halves step by step.

namespace {

constexpr uint32_t SPRPT = 0x120, SPRPOS = 0x140, SPRCTL = 0x142, COLOR00 = 0x180;
constexpr int COLOURS = 32, DRIVE_SPLIT_LINE = 117;

void cmove(uint32_t ucl, uint32_t reg, uint16_t value)
{
    // CMove fills the current slot and CBump steps to the next; without the step the following
    // instruction would overwrite this one.
    gfx_CMove(ucl, reg, value);
    gfx_CBump(ucl);
}

void cwait(uint32_t ucl, int line, int horizontal)
{
    gfx_CWait(ucl, int16_t(line), int16_t(horizontal));
    gfx_CBump(ucl);
}

void cend(uint32_t ucl) { cwait(ucl, 10000, 255); }

uint32_t new_ucoplist(const char* failure)
{
    // The memory must start cleared, since an all-zero UCopList is an empty one. Callers use the
    // result untested, as a failed allocation ends the program here.
    const uint32_t ucl = exec_AllocMem(UCopList::size, MEMF_PUBLIC | MEMF_CLEAR);
    if (ucl == 0) ahost_fatal("%s", failure);
    return ucl;
}

uint32_t first_viewport(uint32_t view) { return amem_rd32(view + View::ViewPort); }

// Needs a viewport with a colour map, as both pointers are followed as they stand.
uint32_t colour_table(uint32_t viewport)
{
    return amem_rd32(amem_rd32(viewport + ViewPort::ColorMap) + ColorMap::ColorTable);
}

uint16_t clamp_rgb4(uint16_t c, int k)
{
    // The shifts bind tighter than the masks, so each component is taken out before it is limited:
    // 0xFA3 with k 8 gives 0x883.
    const int r = std::min(c >> 8 & 15, k), g = std::min(c >> 4 & 15, k), b = std::min(c & 15, k);
    return uint16_t(r << 8 | g << 4 | b);
}

}  // namespace

void ucop_sprite_pointers(uint32_t ucl)
{
    cwait(ucl, -10, 0);
    for (uint32_t s = 0; s < 8; s++) {
        const uint32_t data = var_get(V_sprite_data, int(s));
        cmove(ucl, SPRPOS + 8 * s, 0x2840);
        cmove(ucl, SPRCTL + 8 * s, 0x2800);
        cmove(ucl, SPRPT + 4 * s, uint16_t(data >> 16));
        cmove(ucl, SPRPT + 4 * s + 2, uint16_t(data));
    }
}

void ucop_palette_split(uint32_t ucl, uint32_t colours, int line)
{
    cwait(ucl, line - 1, var_get(V_split_hpos));
    for (uint32_t i = 0; i < COLOURS; i++) cmove(ucl, COLOR00 + 2 * i, amem_rd16(colours + 2 * i));
    cend(ucl);
}

void remake_view(uint32_t view)
{
    // The order is fixed: MakeVPort builds the viewport's own lists, user list included, and
    // MrgCop merges them into the one the copper runs.
    gfx_MakeVPort(view, first_viewport(view));
    gfx_MrgCop(view);
}

void setup_drive_copper(uint32_t view)
{
    const uint32_t vp = first_viewport(view);
    // Only the first call may save the table. The LoadRGB4 below replaces its contents with the
    // road's colours, which a second save would take for the dashboard's.
    if (!var_get(V_drive_copper_ready)) {
        const uint32_t table = colour_table(vp);
        for (int i = 0; i < COLOURS; i++) var_set(V_drive_palette, i, amem_rd16(table + 2 * uint32_t(i)));
    }
    var_set(V_drive_copper_ready, 1);
    const uint32_t ucl = new_ucoplist("out of memory (drive copper list)");
    ucop_sprite_pointers(ucl);
    // The colours are copied into the moves now, so a later change to the saved palette does not
    // reach this list.
    ucop_palette_split(ucl, AV_ADDR(drive_palette), DRIVE_SPLIT_LINE);
    amem_wr32(vp + ViewPort::UCopIns, ucl);
    remake_view(view);
    gfx_LoadRGB4(vp, AV_ADDR(road_palette), COLOURS);
    gfx_FreeVPortCopLists(AV_ADDR(viewport_a));
    gfx_FreeVPortCopLists(AV_ADDR(viewport_b));
}

void fade_out_palette(int delay, uint32_t split, int line)
{
    const uint32_t view = var_get(V_front_view), vp = first_viewport(view);
    gfx_FreeVPortCopLists(vp);
    const uint32_t table = colour_table(vp);
    uint16_t top[COLOURS], lower[COLOURS];
    for (uint32_t i = 0; i < COLOURS; i++) {
        top[i] = amem_rd16(table + 2 * i);
        lower[i] = split ? amem_rd16(split + 2 * i) : 0;
    }
    // Sixteen steps, each held for delay. Clamping the already clamped colours is harmless because
    // k only falls: 0xC42 is 0x542 at k 5 and 0x442 at k 4.
    for (int k = 15; k >= 0; k--) {
        for (int i = 0; i < COLOURS; i++) top[i] = clamp_rgb4(top[i], k), lower[i] = clamp_rgb4(lower[i], k);
        if (split) {
            // Frees the previous step's list while the viewport still holds its address; the write
            // to UCopIns below replaces that address.
            gfx_FreeVPortCopLists(vp);
            const uint32_t ucl = new_ucoplist("out of memory (fade copper list)");
            cwait(ucl, line - 1, 100);
            for (uint32_t i = 0; i < COLOURS; i++) cmove(ucl, COLOR00 + 2 * i, lower[i]);
            cend(ucl);
            amem_wr32(vp + ViewPort::UCopIns, ucl);
            remake_view(view);
        }
        // The upper colours fade through the colour table itself, the lower ones through the
        // list's moves.
        for (uint32_t i = 0; i < COLOURS; i++) amem_wr16(table + 2 * i, top[i]);
        ahost_delay(delay);
    }
    gfx_FreeVPortCopLists(vp);
}

void fade_out_drive()
{
    fade_out_palette(1, AV_ADDR(drive_palette), DRIVE_SPLIT_LINE);
    gfx_FreeVPortCopLists(first_viewport(var_get(V_front_view)));
    // The fade worked on the front view only, so both views lose their user lists and are rebuilt;
    // otherwise the split could show up again in the other one.
    for (uint32_t view : {AV_ADDR(view_a), AV_ADDR(view_b)}) {
        gfx_FreeVPortCopLists(first_viewport(view));
        remake_view(view);
    }
}
