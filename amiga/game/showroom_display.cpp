/*
 * Builds, animates and tears down the split car display on both views. Building links a panel
 * viewport behind each view's upper one. The slides then rewrite position fields of the upper
 * viewport or its RasInfo, and every step is remade, shown and held for a tick. Teardown unlinks
 * the panels before it frees them. The colour fade and the picture cache's release are separate
 * helpers, and views, viewports and colour maps are reached as addresses through the amem calls.
 */
#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "display.h"
#include "files.h"
#include "showroom.h"
#include "var.h"
#include "video.h"

#include <initializer_list>

// The showroom's screen: both views get a high-resolution panel of two
// planes below a picture cut to 88 lines, and the transitions move the
// picture by changing the upper viewport a step each tick.

namespace {

constexpr int PANEL_WIDTH = 640, PANEL_ROWS = 111, PANEL_DEPTH = 2, PANEL_TOP = 88;
constexpr uint16_t FULL_HEIGHT = 200;

// colormap_var is one step further away than the rest: it is the address of a cell holding the
// colour map's address, so it is read through before use and zeroed after the free.
struct panel {
    uint32_t view, upper, viewport, bitmap, rasinfo, rastport, colormap_var;
};

panel panel_a()
{
    // clang-format off
    return {AV_ADDR(view_a),          AV_ADDR(viewport_a),      AV_ADDR(lower_viewport_a), AV_ADDR(lower_bitmap_a),
            AV_ADDR(lower_rasinfo_a), AV_ADDR(lower_rastport_a), AV_ADDR(lower_colormap_a)};
    // clang-format on
}
panel panel_b()
{
    // clang-format off
    return {AV_ADDR(view_b),          AV_ADDR(viewport_b),      AV_ADDR(lower_viewport_b), AV_ADDR(lower_bitmap_b),
            AV_ADDR(lower_rasinfo_b), AV_ADDR(lower_rastport_b), AV_ADDR(lower_colormap_b)};
    // clang-format on
}

void build_panel(const panel& p)
{
    view_viewport_build(p.viewport, p.rasinfo, p.bitmap, p.rastport, p.colormap_var, PANEL_DEPTH, PANEL_WIDTH, PANEL_ROWS);
    colormap_clear(amem_rd32(p.colormap_var));
    amem_wr16(p.viewport + ViewPort::DyOffset, PANEL_TOP);
    amem_wr16(p.viewport + ViewPort::Modes, HIRES);
    amem_wr32(p.upper + ViewPort::Next, p.viewport);
    amem_wr16(p.upper + ViewPort::DHeight, PANEL_TOP);
}

// Viewport fields are plain memory until MakeVPort turns them into copper instructions and MrgCop
// joins those into the view's list, so a changed field shows only after this.
void merge(uint32_t view)
{
    gfx_MakeVPort(view, amem_rd32(view + View::ViewPort));
    gfx_MrgCop(view);
}

// One transition step: the change is made, then shown for a tick.
void step_shown(uint32_t view)
{
    merge(view);
    show_view(view);
    gfx_WaitTOF();
}

uint32_t upper_of(uint32_t view) { return amem_rd32(view + View::ViewPort); }
uint32_t rasinfo_of(uint32_t view) { return amem_rd32(upper_of(view) + ViewPort::RasInfo); }

constexpr int PLATE_FIRST = 29;

// Red and green go at once; blue counts down.
uint16_t plate_step(uint16_t c) { return (c & 0xF) == 0 ? c : uint16_t((c & 0xF) - 1); }

}  // namespace

void colormap_clear(uint32_t cm)
{
    amem_set(amem_rd32(cm + ColorMap::ColorTable), 0, size_t(amem_rd16(cm + ColorMap::Count)) * 2);
}

void wait_frames(int n)
{
    for (int t = 0; t < n; t++) gfx_WaitTOF();
}

// View b covers the screen while the panels are built, and its own list is remerged only after a
// has been shown.
void showroom_display_init()
{
    view_clear(var_addr(V_view_b));
    show_view(var_addr(V_view_b));
    view_clear(var_addr(V_view_a));
    build_panel(panel_a());
    build_panel(panel_b());
    merge(var_addr(V_view_a));
    show_view(var_addr(V_view_a));
    merge(var_addr(V_view_b));
}

void showroom_display_free()
{
    for (const panel& p : {panel_a(), panel_b()}) {
        amem_wr16(p.upper + ViewPort::DHeight, FULL_HEIGHT);
        amem_wr32(p.upper + ViewPort::Next, 0);
    }
    merge(var_addr(V_view_a));
    merge(var_addr(V_view_b));
    // The planes go only now, when both merged lists have been rebuilt without the panels;
    // earlier, the display could still fetch from freed memory.
    for (const panel& p : {panel_a(), panel_b()}) {
        for (int i = 0; i < PANEL_DEPTH; i++) free_mem(amem_rd32(p.bitmap + BitMap::Planes + 4 * uint32_t(i)));
        gfx_FreeColorMap(amem_rd32(p.colormap_var));
        amem_wr32(p.colormap_var, 0);
        gfx_FreeVPortCopLists(p.viewport);
    }
}

// Offset and height always add up to d, so the lower edge stays put: with d = 88 the steps run
// from 0 and 88 to 87 and 1.
void scroll_out_down(uint32_t view)
{
    const uint32_t vp = upper_of(view);
    const int d = int16_t(amem_rd16(vp + ViewPort::DHeight));
    for (int h = d; h >= d - 87; h--) {
        amem_wr16(vp + ViewPort::DHeight, uint16_t(h));
        amem_wr16(vp + ViewPort::DyOffset, uint16_t(d - h));
        step_shown(view);
    }
    // The next slide reads its full height from this field, so the last step's 1 must not stay.
    // Nothing is merged here, so the screen keeps that step.
    amem_wr16(vp + ViewPort::DyOffset, 0);
    amem_wr16(vp + ViewPort::DHeight, uint16_t(d));
}

// Needs the full height in DHeight on entry. The last step, n = 0, writes offset 0 and height d
// itself, so nothing is left to restore.
void scroll_in_up(uint32_t view)
{
    const uint32_t vp = upper_of(view);
    const int d = int16_t(amem_rd16(vp + ViewPort::DHeight));
    for (int n = 87; n >= 0; n--) {
        amem_wr16(vp + ViewPort::DyOffset, uint16_t(n));
        amem_wr16(vp + ViewPort::DHeight, uint16_t(d - n));
        step_shown(view);
    }
}

// Here the viewport stays in place and the bitmap row it starts from moves, 0 to 88 in 89 steps.
void scroll_out_up(uint32_t view)
{
    const uint32_t ri = rasinfo_of(view);
    for (int r = 0; r <= 88; r++) {
        amem_wr16(ri + RasInfo::RyOffset, uint16_t(r));
        step_shown(view);
    }
    amem_wr16(ri + RasInfo::RyOffset, 0);
}

void scroll_in_down(uint32_t view)
{
    const uint32_t ri = rasinfo_of(view);
    for (int r = 88; r >= 0; r--) {
        amem_wr16(ri + RasInfo::RyOffset, uint16_t(r));
        step_shown(view);
    }
}

// Changes the front view's own colour table in place. A blue of 15 reaches 0 in pass 15, and pass
// 16 finds it there and returns after its wait, 16 x 12 = 192 ticks in all.
void fade_plate_colours()
{
    const uint32_t vp = upper_of(var_get(V_front_view));
    const uint32_t cm = amem_rd32(vp + ViewPort::ColorMap);
    if (cm == 0 || amem_rd16(cm + ColorMap::Count) < 32) return;
    const uint32_t table = amem_rd32(cm + ColorMap::ColorTable);
    auto colour = [&](int n) { return amem_rd16(table + 2 * uint32_t(n)); };
    auto step = [&](int n) { amem_wr16(table + 2 * uint32_t(n), plate_step(colour(n))); };
    // Blue falls by one a pass, so every colour is black after 16 passes.
    bool plate_was_black = (colour(PLATE_FIRST) & 0xF) == 0;
    step(PLATE_FIRST);
    for (;;) {
        const bool rest_were_black = (colour(30) & 0xF) == 0 && (colour(31) & 0xF) == 0;
        step(30);
        step(31);
        gfx_LoadRGB4(vp, table, amem_rd16(cm + ColorMap::Count));
        wait_frames(12);
        if (rest_were_black && plate_was_black) return;
        plate_was_black = (colour(PLATE_FIRST) & 0xF) == 0;
        step(PLATE_FIRST);
    }
}

// Zeroing each slot makes car_picture load the file again and keeps a second call from freeing a
// picture twice. A caller can spare a picture by taking it out of its slot first.
void car_pics_free_all()
{
    for (int i = 0; i < CAR_PIC_SLOTS; i++) {
        free_mem(var_get(V_car_st_pics, i));
        var_set(V_car_st_pics, i, 0);
        free_mem(var_get(V_car_sb_pics, i));
        var_set(V_car_sb_pics, i, 0);
    }
}
