// The frame drawer: one whole picture of the driving view into a hidden
// view, and the road drawer that shows one per tick.

#include "agfx.h"
#include "arast.h"
#include "blit.h"
#include "cockpit.h"
#include "cockpit_internal.h"
#include "display.h"
#include "frame.h"
#include "road.h"
#include "shape.h"
#include "sim.h"
#include "var.h"
#include "video.h"

#include <cstring>

int16_t frame_drawer_flags;

namespace {

enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};

uint32_t first_viewport(uint32_t view) { return amem_rd32(view + View::ViewPort); }

uint32_t view_bitmap(uint32_t view)
{
    return amem_rd32(amem_rd32(first_viewport(view) + ViewPort::RasInfo) + RasInfo::BitMap);
}

int view_index(uint32_t view) { return view == var_addr(V_view_a) ? 0 : 1; }

// Each view remembers whether its picture holds the gate, since the XOR that draws it also removes
// it. The flag flips between 0 and 0xFF, so V_knob_visible must use those same two values to
// match.
void gear_gate(uint32_t view)
{
    const int i = view_index(view);
    const uint8_t drawn = var_get(V_gate_drawn, i);
    if (drawn == amem_rd8(var_addr(V_knob_visible) + uint32_t(i))) return;
    var_set(V_gate_drawn, i, uint8_t(~drawn));
    xor_at_own_place(var_get(V_gate_shape));
}

void ticket()
{
    if (var_get(V_pulled_over) <= 29) return;
    const uint32_t shape = var_get(V_ticket_shape);
    blit_shape(shape, var_get(V_ticket_mask), own_x(shape), own_y(shape));
}

}  // namespace

void render_frame(uint32_t view)
{
    var_set(V_sprite_y_base, 0);
    const uint32_t back = var_get(V_back_view);
    // The shake is read from the view not being drawn; an offset outside -10 to 10 counts as none.
    const uint32_t other = view == back ? var_get(V_front_view) : back;
    const int16_t dy = int16_t(amem_rd16(first_viewport(other) + ViewPort::DyOffset));
    var_set(V_shake_y, dy >= -10 && dy <= 10 ? dy : 0);
    blit_set_dest(view_bitmap(view) + BitMap::Planes);
    var_set(V_drawing_view_b, view != var_addr(V_view_a) ? 1 : 0);

    frame_snapshot();
    gfx_OwnBlitter();
    frame_windscreen_setup();
    walk_road_rows(fix_int(var_get(V_drawn_position)));
    frame_ground_left_of_bend();
    frame_clouds();
    draw_object_queue();
    // frame_clouds cut the clip off at the horizon, but insects may sit anywhere on the
    // windscreen.
    var_set(V_clip_rect, CLIP_BOTTOM, ROAD_WINDOW_BOTTOM);
    frame_insects();

    frame_mirror_setup();
    walk_road_rows(fix_int(var_get(V_drawn_position)));
    draw_object_queue();

    draw_cockpit_overlays();
    gear_gate(view);
    ticket();
    blit_wait();
    gfx_DisownBlitter();
    // This follows the release of the blitter because the bar gauges claim it themselves.
    update_gauges();
}

// The drawer starts on hold: road_drawer_step makes no picture until V_drawer_hold is cleared
// elsewhere.
void road_drawer_start()
{
    frame_drawer_flags = 0;
    var_set(V_drawer_hold, 1);
}

void road_drawer_stop()
{
    var_set(V_drawer_hold, 1);
    frame_drawer_flags = 1;
}

void road_drawer_step()
{
    if (var_get(V_drawer_hold)) {
        frame_drawer_flags = 1;
        return;
    }
    frame_drawer_flags = 0;
    const uint32_t view = var_get(V_back_view);
    render_frame(view);
    if (var_get(V_near_end)) {
        const uint32_t rp = var_get(V_back_rastport);
        // A stage_value of 8 or more names the dealership: 8 - 4 is above 3, 7 - 4 is not.
        const char* line = g_sim.stage_value - 4 > 3 ? "Pulling into the dealership..." : "Pulling into the gas station...";
        gfx_SetAPen(rp, 8);
        gfx_SetBPen(rp, 0);
        gfx_Move(rp, 48, 85);
        gfx_Text(rp, line, int(std::strlen(line)));
    }
    // The view is shown only once the picture and its text are complete.
    show_view(view);
    gfx_WaitTOF();
    var_set(V_frames_drawn, var_get(V_frames_drawn) + 1);
}

// The wheel is XORed, so V_wheel_pose must already name the pose present in the back picture;
// crash_sequence sets it after copying the front view.
void redraw_cockpit_back()
{
    gfx_OwnBlitter();
    blit_wait();
    blit_set_dest(view_bitmap(var_get(V_back_view)) + BitMap::Planes);
    blit_begin();
    draw_cockpit_overlays();
    blit_wait();
}
