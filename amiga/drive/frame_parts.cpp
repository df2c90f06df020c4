// The parts of one picture of the driving view that are not cockpit: the
// snapshot, the windscreen and mirror set-ups of the road walk, the ground
// left of a bend, the clouds and the insects on the glass.

#include "blit.h"
#include "frame.h"
#include "road.h"
#include "shape.h"
#include "sim.h"
#include "var.h"

namespace {

enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};

constexpr int INSECTS = 30;
enum {
    INSECT_X = 0,
    INSECT_Y = 2,
    INSECT_SHAPE = 4,
    INSECT_MASK = 8,
    INSECT_TIMER = 12
};

// Drift per picture and height above the road's end of the four clouds.
constexpr int32_t cloud_drift[4] = {4000, 5000, 6000, 7000};
constexpr int16_t cloud_dy[4] = {17, 20, 35, 38};

uint16_t rand16() { return g_sim_hooks.rand16 ? g_sim_hooks.rand16() : 0; }

// Whole turns of 800 pixels keep the fraction, so the slow drift is not lost: 401 becomes -399,
// and -401 becomes 399.
int32_t wrap_cloud(int32_t x)
{
    const int16_t i = fix_int(x);
    if (i > 400) return x - 800 * FIX_ONE;
    if (i < -400) return x + 800 * FIX_ONE;
    return x;
}

}  // namespace

// Both road walks of a picture and the overlays work from these copies, so they agree on one
// position, lateral place and wheel angle.
void frame_snapshot()
{
    var_set(V_drawn_speed, var_get(V_car_speed));
    var_set(V_drawn_position, var_get(V_road_position));
    var_set(V_drawn_lateral, var_get(V_lateral));
    var_set(V_drawn_wheel_angle, var_get(V_wheel_angle));
    for (int i = 0; i < 6; ++i) var_set(V_drawn_traffic_a, i, var_get(V_traffic_a_pos, i));
    for (int i = 0; i < 5; ++i) var_set(V_drawn_traffic_b, i, var_get(V_traffic_b_pos, i));
}

void frame_windscreen_setup()
{
    var_set(V_horizon, ROAD_WINDOW_BOTTOM);
    set_clip(0, ROAD_WINDOW_BOTTOM, 0, 320);
    var_set(V_cliff_bottom, ROAD_WINDOW_BOTTOM);
    blit_begin();
    var_set(V_queue_count, 0);
    clear_window();
    var_set(V_cliff_x, 20000);
    var_set(V_cliff_y, 20000);
    var_set(V_cliff_min_y, 20000);
    var_set(V_row_angle, 0);
    var_set(V_row_y, int32_t(160 + var_get(V_shake_y)) * FIX_ONE);
    var_set(V_row_scale_b, 0xFFFF);
    // x is what remains of the position's fraction up to the next whole step. A fraction of 0x4000
    // gives x 0xC000, a row part of 0x6000 and a scale of 65535 - 4424 = 61111. On a whole step x
    // is 0, the scale is 65535 and the row part is raised to 1 so that it is never zero.
    const uint16_t x = uint16_t(-var_get(V_drawn_position));
    var_set(V_row_part, int16_t(x >> 1 == 0 ? 1 : x >> 1));
    const uint16_t scale = uint16_t(65535 - ((uint32_t(x) * 5899) >> 16));
    var_set(V_row_scale, scale);
    var_set(V_row_x, 160 * FIX_ONE - int32_t(fix_int(var_get(V_drawn_lateral))) * scale);
    var_set(V_mirror_view, 0);
    // If this start value is left standing, no ordinary shoulder lies left of it and
    // frame_ground_left_of_bend fills nothing.
    var_set(V_shoulder_max, -10000);
    var_set(V_prev_row_y, 116);
}

// Searches upward from the row of V_shoulder_max_row for the leftmost left shoulder, then fills
// the gap between that column and the shoulder on the rows below it. It needs the rows
// walk_road_rows has just left, so it runs before the mirror's walk.
void frame_ground_left_of_bend()
{
    const int16_t z = var_get(V_prev_row_y), r = var_get(V_shoulder_max_row);
    if (z >= r) return;
    // shoulder_left holds a word for scanlines -1 to 199 only.
    const int low = z + 1 < 0 ? 0 : z + 1;
    int16_t m = var_get(V_shoulder_left, r);
    int rm = r;
    for (int i = r - 1; i >= low; --i) {
        if (var_get(V_shoulder_left, i) < m) {
            m = var_get(V_shoulder_left, i);
            rm = i;
        }
    }
    if (m >= var_get(V_shoulder_max)) return;
    const uint32_t plane = var_get(V_dest_planes, 1);
    for (int j = rm + 1; j <= var_get(V_cliff_bottom); ++j) {
        // Entry j belongs to scanline j - 1, and a scanline is 40 bytes. With m 60 and a shoulder
        // at 90, the span runs from 60 to 89; a shoulder at or left of m gives none.
        const int16_t e = int16_t(var_get(V_shoulder_left, j) - 1);
        if (e >= m) fill_row_span(plane, uint32_t(j - 1) * 40, m, e);
    }
}

void frame_clouds()
{
    var_set(V_clip_rect, CLIP_BOTTOM, var_get(V_horizon));
    const int16_t heading = fix_int(var_get(V_heading));
    int d = heading - var_get(V_cloud_heading);
    // Takes the short way round the circle: from 350 to 10 degrees d is -340, corrected to 20,
    // which moves the first two clouds 100 pixels left and the others 120.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    var_set(V_cloud_heading, heading);
    const int16_t road_end = fix_int(var_get(V_row_y));
    for (int j = 0; j < 4; ++j) {
        const int32_t move = (j < 2 ? -5 : -6) * d * FIX_ONE;
        const int32_t x = wrap_cloud(var_get(V_cloud_x, j) + move + cloud_drift[j]);
        var_set(V_cloud_x, j, x);
        road_draw_shape_hot(var_get(V_cloud_shapes, j), var_get(V_cloud_masks, j), fix_int(x),
                            int16_t(road_end - cloud_dy[j]));
    }
}

void frame_insects()
{
    int16_t count = var_get(V_insect_count);
    // From a whole speed of 85 on, a picture has one chance in 1024 of a new insect. The count is
    // tested first, so a full table is never written past its 30 records.
    if (count >= 0 && count < INSECTS && var_get(V_car_speed) > 0x54FFFF && (rand16() & 0x3FF) == 0) {
        const uint32_t at = var_at(V_insects, count);
        amem_wr16(at + INSECT_X, uint16_t(32 + (rand16() & 0xFF)));
        amem_wr16(at + INSECT_Y, uint16_t(rand16() & 0x7F));
        amem_wr32(at + INSECT_SHAPE, var_get(V_insect_shape));
        amem_wr32(at + INSECT_MASK, var_get(V_insect_mask));
        amem_wr16(at + INSECT_TIMER, 5);
        var_set(V_insect_count, ++count);
    }
    // A count beyond the records is taken as all of them.
    const int n = count < 0 || count > INSECTS ? INSECTS : count;
    for (int i = 0; i < n; ++i) {
        const uint32_t at = var_at(V_insects, i);
        int16_t y = int16_t(amem_rd16(at + INSECT_Y));
        blit_shape(amem_rd32(at + INSECT_SHAPE), amem_rd32(at + INSECT_MASK), int16_t(amem_rd16(at + INSECT_X)), y);
        // The timer acts after the blit, so each change shows in the next picture. From 5, the
        // first shape is drawn four times and the second once, rising 2 pixels after each; then
        // one of four splats stays for good, 10 pixels above the start.
        const uint16_t t = amem_rd16(at + INSECT_TIMER);
        if (t == 0) continue;
        amem_wr16(at + INSECT_Y, uint16_t(y - 2));
        amem_wr16(at + INSECT_TIMER, uint16_t(t - 1));
        if (t == 2) {
            amem_wr32(at + INSECT_SHAPE, var_get(V_insect_shape_b));
            amem_wr32(at + INSECT_MASK, var_get(V_insect_mask_b));
        } else if (t == 1) {
            const int k = rand16() & 3;
            amem_wr32(at + INSECT_SHAPE, var_get(V_insect_splat_shapes, k));
            amem_wr32(at + INSECT_MASK, var_get(V_insect_splat_masks, k));
        }
    }
}

void frame_mirror_setup()
{
    var_set(V_cliff_min_y, 20000);
    var_set(V_row_scale, 20480);
    var_set(V_horizon, 43);
    var_set(V_cliff_x, 20000);
    var_set(V_cliff_y, 20000);
    var_set(V_row_angle, 0);
    var_set(V_row_y, 62 * FIX_ONE);
    const int16_t lateral = fix_int(var_get(V_drawn_lateral));
    // The factor 5/16 equals the row scale of 20480 out of 65536, and 280 is the middle of the
    // mirror's 240 to 320 clip. A lateral of 32 puts the road at 280 - 10 = 270.
    var_set(V_row_x, int32_t(int16_t(280 - (int16_t(lateral * 5) >> 4))) * FIX_ONE);
    set_clip(26, 43, 240, 320);
    var_set(V_cliff_bottom, 43);
    clear_window();
    var_set(V_mirror_view, -1);
}
