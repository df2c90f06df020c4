/*
 * Copies what the display needs of a View out of 68000 memory into a snapshot, and keeps track of
 * which view is loaded. gfx_MrgCop walks the chain of ViewPorts and fills the view's slot with
 * geometry, plane addresses and user copper instructions. gfx_LoadView then makes the view current
 * and reuses a snapshot that exists, so structures changed after a merge need another gfx_MrgCop.
 */
#include "agfx.h"
#include "amem.h"
#include "display.h"

#include <algorithm>

namespace {

// The longest chain a walk follows: more links than distinct structures fit
// in memory means the chain runs in a circle.
constexpr uint32_t CHAIN_LIMIT = AMEM_SIZE / UCopList::size;

void capture_copper(uint32_t viewport, vp_snap& s)
{
    s.ncop = 0;
    uint32_t ucl = amem_rd32(viewport + ViewPort::UCopIns);
    for (uint32_t guard = 0; ucl != 0 && guard < CHAIN_LIMIT && s.ncop < SNAP_COP; guard++) {
        const uint32_t block = amem_rd32(ucl + UCopList::FirstCopList);
        if (block != 0) {
            const int count = amem_rd16(block + CopBlock::Count);
            // The room is tested here as well as in the outer loop, because one block can hold
            // more instructions than s.cop has left; the rest are dropped.
            for (int i = 0; i < count && s.ncop < SNAP_COP; i++) {
                const uint32_t at = block + CopBlock::Ins + CopBlock::ins_size * uint32_t(i);
                s.cop[s.ncop++] = {amem_rd16(at), amem_rd16(at + 2), amem_rd16(at + 4)};
            }
        }
        ucl = amem_rd32(ucl + UCopList::Next);
    }
}

void capture_viewport(uint32_t vp, uint32_t bitmap, uint32_t rasinfo, vp_snap& s)
{
    s.dx = int16_t(amem_rd16(vp + ViewPort::DxOffset));
    s.dy = int16_t(amem_rd16(vp + ViewPort::DyOffset));
    s.rx = int16_t(amem_rd16(rasinfo + RasInfo::RxOffset));
    s.ry = int16_t(amem_rd16(rasinfo + RasInfo::RyOffset));
    s.dwidth = amem_rd16(vp + ViewPort::DWidth);
    s.dheight = amem_rd16(vp + ViewPort::DHeight);
    s.modes = amem_rd16(vp + ViewPort::Modes);
    s.colormap = amem_rd32(vp + ViewPort::ColorMap);
    s.bytes_per_row = amem_rd16(bitmap + BitMap::BytesPerRow);
    s.rows = amem_rd16(bitmap + BitMap::Rows);
    // A Depth of 8 is kept as 6, and entries past the depth are set to 0 so that no plane address
    // from an earlier merge stays in the slot.
    s.depth = std::min<int>(amem_rd8(bitmap + BitMap::Depth), 6);
    for (int p = 0; p < 8; p++) s.planes[p] = p < s.depth ? amem_rd32(bitmap + BitMap::Planes + 4 * uint32_t(p)) : 0;
    capture_copper(vp, s);
}

}  // namespace

void gfx_MrgCop(uint32_t view)
{
    view_snap* slot = display_slot(view);
    slot->view = view;
    slot->nvp = 0;
    uint32_t vp = amem_rd32(view + View::ViewPort);
    for (uint32_t guard = 0; vp != 0 && guard < CHAIN_LIMIT && slot->nvp < SNAP_VPORTS; guard++) {
        const uint32_t rasinfo = amem_rd32(vp + ViewPort::RasInfo);
        const uint32_t bitmap = rasinfo == 0 ? 0 : amem_rd32(rasinfo + RasInfo::BitMap);
        // A hidden ViewPort, or one without a bitmap, takes no entry, so an index into slot->vp is
        // not the position in the chain.
        if (bitmap != 0 && !(amem_rd16(vp + ViewPort::Modes) & VP_HIDE))
            capture_viewport(vp, bitmap, rasinfo, slot->vp[slot->nvp++]);
        vp = amem_rd32(vp + ViewPort::Next);
    }
}

void gfx_LoadView(uint32_t view)
{
    if (view != 0 && display_snap(view) == nullptr) gfx_MrgCop(view);
    loaded_view = view;
}

uint32_t gfx_ActiView() { return loaded_view; }

void gfx_dmacon(uint16_t dmacon)
{
    // Bit 15 says set or clear, as in the DMACON register: 0x8020 turns sprites on, 0x0020 turns
    // them off, and 0x8100 leaves them as they are.
    if (dmacon & 0x20) sprite_dma = (dmacon & 0x8000) ? 1 : 0;
}

void gfx_WaitTOF() { display_host.wait_tof(); }

void gfx_display_init()
{
    display_host.add_vbl_server(display_vbl, 127);
    display_host.set_frame_source(compose_kept, FRAME_W, FRAME_H);
}
