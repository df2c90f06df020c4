/*
 * Sets up two 320 by 200 screens of five planes and moves pictures between views. display_init
 * builds both screens and their copper lists but shows neither; show_view then loads one and
 * records which is front and which is back, with their RastPorts. Clearing and copying follow the
 * whole chain of viewports, while a dissolve uses the first one only. display_shutdown brings back
 * the view saved by display_init, then frees both screens.
 */
#include "video.h"

#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "display.h"
#include "files.h"
#include "var.h"

#include <algorithm>

// Each entry picks one pixel in eight, and the shifts 0, 3, 6, 1, 4, 7, 2, 5 take each bit of a
// byte once, so eight successive entries cover all pixels.
const uint32_t dissolve_bits[8] = {0x01010101u << 0, 0x01010101u << 3, 0x01010101u << 6, 0x01010101u << 1,
                                   0x01010101u << 4, 0x01010101u << 7, 0x01010101u << 2, 0x01010101u << 5};

namespace {

constexpr int PLANES = 5, WIDTH = 320, HEIGHT = 200;
// More links than distinct viewports fit in memory: the chain is a circle.
constexpr uint32_t CHAIN_LIMIT = AMEM_SIZE / ViewPort::size;

// Addresses in 68000 memory; colormap_var is that of the variable holding the colour map's
// address, not of the map.
struct screen {
    uint32_t view, viewport, rasinfo, bitmap, rastport, colormap_var;
};

screen screen_a()
{
    return {AV_ADDR(view_a), AV_ADDR(viewport_a), AV_ADDR(rasinfo_a), AV_ADDR(bitmap_a), AV_ADDR(rastport_a),
            AV_ADDR(colormap_a)};
}
screen screen_b()
{
    return {AV_ADDR(view_b), AV_ADDR(viewport_b), AV_ADDR(rasinfo_b), AV_ADDR(bitmap_b), AV_ADDR(rastport_b),
            AV_ADDR(colormap_b)};
}

void build(const screen& s)
{
    gfx_InitView(s.view);
    view_viewport_build(s.viewport, s.rasinfo, s.bitmap, s.rastport, s.colormap_var, PLANES, WIDTH, HEIGHT);
    // Linked after gfx_InitView, which resets the view's fields.
    amem_wr32(s.view + View::ViewPort, s.viewport);
}

void tear_down(const screen& s)
{
    for (int p = 0; p < PLANES; p++) free_mem(amem_rd32(s.bitmap + BitMap::Planes + 4 * uint32_t(p)));
    gfx_FreeColorMap(amem_rd32(s.colormap_var));
    gfx_FreeVPortCopLists(s.viewport);
}

// A view other than view_b is treated as the first screen, so passing the saved view on shutdown
// makes view_b the back one.
void set_front(uint32_t view)
{
    var_set(V_front_view, view);
    const bool b = view == var_addr(V_view_b);
    var_set(V_back_view, b ? var_addr(V_view_a) : var_addr(V_view_b));
    var_set(V_front_rastport, b ? var_addr(V_rastport_b) : var_addr(V_rastport_a));
    var_set(V_back_rastport, b ? var_addr(V_rastport_a) : var_addr(V_rastport_b));
}

uint32_t vp_bitmap(uint32_t vp)
{
    const uint32_t ri = amem_rd32(vp + ViewPort::RasInfo);
    return ri == 0 ? 0 : amem_rd32(ri + RasInfo::BitMap);
}

uint32_t first_bitmap(uint32_t view)
{
    const uint32_t vp = amem_rd32(view + View::ViewPort);
    return vp == 0 ? 0 : vp_bitmap(vp);
}

// Calls f(src_vp, dst_vp) for the viewports of two views side by side.
template <class F>
void each_pair(uint32_t src, uint32_t dst, F f)
{
    uint32_t s = amem_rd32(src + View::ViewPort), d = amem_rd32(dst + View::ViewPort);
    // The walk ends with the shorter chain; surplus viewports of the longer one are left alone.
    for (uint32_t guard = 0; s != 0 && d != 0 && guard < CHAIN_LIMIT; guard++) {
        f(s, d);
        s = amem_rd32(s + ViewPort::Next);
        d = amem_rd32(d + ViewPort::Next);
    }
}

}  // namespace

void view_viewport_build(uint32_t viewport, uint32_t rasinfo, uint32_t bitmap, uint32_t rastport, uint32_t colormap_var,
                         int depth, int width, int height)
{
    gfx_InitVPort(viewport);
    gfx_InitBitMap(bitmap, depth, width, height);
    for (int p = 0; p < depth; p++) {
        // 320 by 200 takes 40 x 200 = 8,000 bytes a plane.
        const uint32_t plane = alloc_chip(uint32_t(width / 8 * height));
        // Without its planes a view would be drawn at address 0 on.
        if (plane == 0) ahost_fatal("Out of memory for the display's bitplanes.");
        amem_wr32(bitmap + BitMap::Planes + 4 * uint32_t(p), plane);
    }
    amem_set(rasinfo, 0, RasInfo::size);
    amem_wr32(rasinfo + RasInfo::BitMap, bitmap);
    const uint32_t cm = gfx_GetColorMap(32);
    amem_wr32(colormap_var, cm);
    amem_wr32(viewport + ViewPort::ColorMap, cm);
    amem_wr32(viewport + ViewPort::RasInfo, rasinfo);
    amem_wr16(viewport + ViewPort::DWidth, uint16_t(width));
    amem_wr16(viewport + ViewPort::DHeight, uint16_t(height));
    gfx_InitRastPort(rastport);
    amem_wr32(rastport + RastPort::BitMap, bitmap);
}

void display_init()
{
    gfx_WaitTOF();
    gfx_WaitTOF();
    var_set(V_saved_view, gfx_ActiView());
    for (const screen& s : {screen_a(), screen_b()}) build(s);
    // Copper lists carry the plane addresses, so they are made only after the planes exist.
    for (const screen& s : {screen_a(), screen_b()}) {
        gfx_MakeVPort(s.view, s.viewport);
        gfx_MrgCop(s.view);
    }
}

void display_shutdown()
{
    const uint32_t saved = var_get(V_saved_view);
    // The saved view is loaded first, since the display would otherwise still fetch from the
    // planes freed below.
    gfx_LoadView(saved);
    set_front(saved);
    tear_down(screen_a());
    tear_down(screen_b());
}

void show_view(uint32_t view)
{
    gfx_LoadView(view);
    set_front(view);
}

void view_clear(uint32_t view)
{
    uint32_t vp = amem_rd32(view + View::ViewPort);
    for (uint32_t guard = 0; vp != 0 && guard < CHAIN_LIMIT; guard++) {
        const uint32_t bm = vp_bitmap(vp);
        if (bm != 0) {
            const int depth = std::min<int>(amem_rd8(bm + BitMap::Depth), 8);
            const uint32_t cm = amem_rd32(vp + ViewPort::ColorMap);
            if (cm != 0) {
                // Five planes give 32 colours of two bytes each; the map's own count caps the
                // number.
                const int n = std::min<int>(1 << depth, amem_rd16(cm + ColorMap::Count));
                amem_set(amem_rd32(cm + ColorMap::ColorTable), 0, size_t(n) * 2);
            }
            const uint16_t bytes = uint16_t(amem_rd16(bm + BitMap::BytesPerRow) * amem_rd16(bm + BitMap::Rows));
            for (int p = 0; p < depth; p++) amem_set(amem_rd32(bm + BitMap::Planes + 4 * uint32_t(p)), 0, bytes);
        }
        vp = amem_rd32(vp + ViewPort::Next);
    }
}

void view_copy(uint32_t src, uint32_t dst)
{
    view_copy_palette(src, dst);
    view_copy_bitmaps(src, dst);
}

void view_copy_palette(uint32_t src, uint32_t dst)
{
    each_pair(src, dst, [](uint32_t s, uint32_t d) {
        const uint32_t cm = amem_rd32(s + ViewPort::ColorMap);
        if (cm != 0) gfx_LoadRGB4(d, amem_rd32(cm + ColorMap::ColorTable), amem_rd16(cm + ColorMap::Count));
    });
}

void view_copy_bitmaps(uint32_t src, uint32_t dst)
{
    each_pair(src, dst, [](uint32_t s, uint32_t d) {
        const uint32_t sb = vp_bitmap(s), db = vp_bitmap(d);
        if (sb == 0 || db == 0) return;
        // 0xCC is a plain copy and 0xFF lets all planes through. The size is the source's, so the
        // destination must be at least as large.
        gfx_BltBitMap(sb, 0, 0, db, 0, 0, int16_t(amem_rd16(sb + BitMap::BytesPerRow) * 8),
                      int16_t(amem_rd16(sb + BitMap::Rows)), 0xCC, 0xFF);
    });
}

// Replaces the destination's pixels in eight passes, each taking one pixel in eight; with src 0
// they are cleared instead. Rows are taken as 40 bytes and 200 lines whatever the bitmaps say, so
// both must have that form.
void view_dissolve(uint32_t src, uint32_t dst)
{
    const uint32_t db = first_bitmap(dst), sb = src == 0 ? 0 : first_bitmap(src);
    const int depth = db == 0 ? 0 : std::min<int>(amem_rd8(db + BitMap::Depth), 8);
    const uint64_t step_ns = src == 0 ? 14062500 : 28125000;
    for (int pass = 0; pass < 8; pass++) {
        const int n = (src == 0 ? 8 : 7) - pass;
        const uint64_t start = display_host.now_ns();
        for (int i = 1; i <= HEIGHT; i++) {
            // 7 shares no factor with 200, so the order 0, 7, 14 up to 196, then 3, visits every
            // row once a pass.
            const uint32_t row = uint32_t(7 * (i - 1) % HEIGHT) * (WIDTH / 8);
            // Both forms come to i + 6 - pass, so over the eight passes a row uses each pattern
            // once.
            const uint32_t bits = dissolve_bits[(src == 0 ? i + n - 2 : i + n - 1) & 7];
            for (int p = 0; p < depth; p++) {
                const uint32_t d = amem_rd32(db + BitMap::Planes + 4 * uint32_t(p)) + row;
                const uint32_t s = sb == 0 ? 0 : amem_rd32(sb + BitMap::Planes + 4 * uint32_t(p)) + row;
                for (uint32_t k = 0; k < WIDTH / 8; k += 4) {
                    const uint32_t kept = amem_rd32(d + k) & ~bits;
                    amem_wr32(d + k, sb == 0 ? kept : kept | (amem_rd32(s + k) & bits));
                }
            }
            // A pass has eight steps, which paces a copy at 8 x 28.125 = 225 ms a pass, 1.8 s in
            // all, and a clear at half that. Deadlines count from the pass's start, so drawing
            // time does not add up between steps.
            if (i % 25 == 0) display_host.wait_until_ns(start + uint64_t(i / 25) * step_ns);
        }
    }
}
