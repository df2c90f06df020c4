// The crash: the windscreen cracks in seven pictures, a star from the
// point of impact and then six rounds of longer cracks, each drawn over a
// copy of the picture shown before it, with the cockpit drawn over again.

#include "agfx.h"
#include "ahost.h"
#include "arast.h"
#include "blit.h"
#include "files.h"
#include "frame.h"
#include "var.h"
#include "video.h"

namespace {

constexpr uint8_t CRACK_PEN = 28;
constexpr int ROUNDS = 7;

int view_index(uint32_t view) { return view == var_addr(V_view_a) ? 0 : 1; }

void point_at_back_view(uint32_t rp)
{
    const uint32_t vp = amem_rd32(var_get(V_back_view) + View::ViewPort);
    amem_wr32(rp + RastPort::BitMap, amem_rd32(amem_rd32(vp + ViewPort::RasInfo) + RasInfo::BitMap));
}

int16_t word_at(uint32_t at) { return int16_t(amem_rd16(at)); }

// Cracks are stored at half their width.
void crack(uint32_t rp, uint32_t from, uint32_t to)
{
    gfx_Move(rp, int16_t(word_at(from) * 2), word_at(from + 2));
    gfx_Draw(rp, int16_t(word_at(to) * 2), word_at(to + 2));
}

void copy_front_to_back()
{
    view_copy(var_get(V_front_view), var_get(V_back_view));
}

}  // namespace

void crash_sequence()
{
    const uint32_t rp = alloc_public(RastPort::size);
    if (rp == 0) ahost_fatal("out of memory (crash)");
    gfx_InitRastPort(rp);
    gfx_SetAPen(rp, CRACK_PEN);

    copy_front_to_back();
    var_set(V_gate_drawn, view_index(var_get(V_back_view)), var_get(V_gate_drawn, view_index(var_get(V_front_view))));
    var_set(V_marker_cache, int32_t(0x87654321));
    var_set(V_wheel_pose, var_get(V_wheel_pose_other));

    point_at_back_view(rp);
    const uint32_t star = var_get(V_crack_star_points);
    for (int i = 1; i <= var_get(V_crack_star_count); ++i) crack(rp, star, star + 4 * uint32_t(i));
    redraw_cockpit_back();

    for (int k = 0; k < ROUNDS; ++k) {
        show_view(var_get(V_back_view));
        copy_front_to_back();
        ahost_delay(2);
        if (k == ROUNDS - 1) break;
        point_at_back_view(rp);
        const uint32_t segments = var_get(V_crack_tables, k);
        for (int i = 0; i < var_get(V_crack_counts, k); ++i) {
            const uint32_t at = segments + 8 * uint32_t(i);
            crack(rp, at, at + 4);
        }
        redraw_cockpit_back();
        gfx_DisownBlitter();
    }
    free_mem(rp);
}
