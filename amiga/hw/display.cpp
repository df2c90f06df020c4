/*
 * Keeps track of the loaded and the shown view and of a small table of snapshots looked up by view
 * address, and reads palettes live from memory.
 */
#include "display.h"

#include "amem.h"
#include "display_layout.h"

#include <algorithm>

uint32_t loaded_view, shown_view;
int sprite_dma;
view_snap snaps[SNAP_VIEWS];

namespace {

void no_wait() {}
uint64_t clock_zero() { return 0; }
void no_wait_until(uint64_t) {}
void no_server(void (*)(), int) {}
void no_source(bool (*)(uint32_t*, uint8_t*), int, int) {}

}  // namespace

display_host_ops display_host = {no_wait, clock_zero, no_wait_until, no_server, no_source};

void display_reset()
{
    loaded_view = shown_view = 0;
    sprite_dma = 0;
    for (view_snap& s : snaps) s.view = 0, s.nvp = 0;
}

const view_snap* display_snap(uint32_t view)
{
    // Free slots hold 0, so without this test view 0 would match one of them.
    if (view == 0) return nullptr;
    for (const view_snap& s : snaps)
        if (s.view == view) return &s;
    return nullptr;
}

view_snap* display_slot(uint32_t view)
{
    view_snap* slot = nullptr;
    for (view_snap& s : snaps)
        if (s.view == view) slot = &s;
    for (int i = 0; slot == nullptr && i < SNAP_VIEWS; i++)
        if (snaps[i].view == 0) slot = &snaps[i];
    // The slot comes back with its old contents, view field included, so the caller has to fill it
    // in.
    return slot != nullptr ? slot : &snaps[0];
}

void display_vbl() { shown_view = loaded_view; }

void load_palette(uint32_t cm, uint16_t out[32])
{
    std::fill(out, out + 32, uint16_t(0));
    if (cm == 0) return;
    // The cap keeps a larger Count from writing past the 32 entries of out.
    const int n = std::min<int>(amem_rd16(cm + ColorMap::Count), 32);
    const uint32_t table = amem_rd32(cm + ColorMap::ColorTable);
    for (int i = 0; i < n; i++) out[i] = amem_rd16(table + 2 * uint32_t(i)) & 0x0FFF;
}
