#include "audio_drive.h"
#include "blit.h"
#include "cockpit.h"
#include "cockpit_internal.h"
#include "shape.h"
#include "sim.h"

#include <algorithm>

// The gauges drawn once per picture (needles as sprites, or bars and
// digits blitted into the picture), the radar lamp and the clouds' start.

namespace {

enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};
// What the bars reset the clip's right edge to: beyond any picture.
constexpr int16_t BAR_CLIP_RIGHT = 16385;
constexpr int POSES = 5, LAMP_SHAPES = 6, LAMP_DARK_TICKS = 7;

void bar_clip_reset()
{
    var_set(V_clip_rect, CLIP_TOP, 0);
    var_set(V_clip_rect, CLIP_RIGHT, BAR_CLIP_RIGHT);
}

// A bar shape XORed on, cut to length pixels from base: by the clip's
// right edge when vertical is set, else by its top. The lengths' scales
// are factors with 65536 = 1.0, so unsigned.
void draw_bar(uint32_t shape, int16_t vertical, int16_t base, int length)
{
    if (vertical)
        var_set(V_clip_rect, CLIP_RIGHT, int16_t(base + length));
    else
        var_set(V_clip_rect, CLIP_TOP, int16_t(base - length));
    xor_at_own_place(shape);
}

int rpm_reading(int r)
{
    if (r <= 800) return 8;
    if (r < 10000) return (r >> 2) / 25;
    return 99;
}

void take_pose_overlays()
{
    const int pose = var_get(V_wheel_pose_other);
    var_set(V_wheel_pose_seen, pose);
    // Only the five poses have overlays; no pose drawn yet keeps the
    // current ones rather than reading before the tables.
    if (pose >= 0 && pose < POSES) {
        var_set(V_pose_overlay_a_now, var_get(V_pose_overlay_a, pose));
        var_set(V_pose_overlay_b_now, var_get(V_pose_overlay_b, pose));
        var_set(V_pose_overlay_a_mask_now, var_get(V_pose_overlay_a_masks, pose));
        var_set(V_pose_overlay_b_mask_now, var_get(V_pose_overlay_b_masks, pose));
    }
    var_set(V_gauge_last_speed, -1);
    var_set(V_gauge_cache, 0, -1);
    var_set(V_gauge_cache, 1, -1);
}

void bars_update(int v, int r)
{
    const int view = var_get(V_drawing_view_b) ? 1 : 0;
    const int r32 = r & ~31;
    if (v == var_get(V_gauge_cache, view) && r32 == var_get(V_gauge_cache, 2 + view)) return;
    var_set(V_gauge_cache, view, v);
    var_set(V_gauge_cache, 2 + view, r32);
    gfx_OwnBlitter();
    set_clip_full();
    const uint32_t back = var_get(V_gauge_back_shape);
    blit_shape_word(back, 0, own_x(back), own_y(back));
    draw_bar(var_get(V_speed_bar_shape), var_get(V_speed_bar_vertical), var_get(V_speed_bar_base),
             (v * uint16_t(var_get(V_speed_bar_scale))) >> 16);
    bar_clip_reset();
    draw_bar(var_get(V_rpm_bar_shape), var_get(V_rpm_bar_vertical), var_get(V_rpm_bar_base),
             ((std::max(r, 800) >> 4) * uint16_t(var_get(V_rpm_bar_scale))) >> 16);
    bar_clip_reset();
    draw_number(v, AV_ADDR(speed_digits), var_get(V_digit_positions));
    draw_number(rpm_reading(r), AV_ADDR(rpm_digits), var_get(V_rpm_digit_positions) - 4);
    const uint32_t a = var_get(V_pose_overlay_a_now), b = var_get(V_pose_overlay_b_now);
    blit_shape_word(a, var_get(V_pose_overlay_a_mask_now), own_x(a), own_y(a));
    blit_shape_word(b, var_get(V_pose_overlay_b_mask_now), own_x(b), own_y(b));
    blit_wait();
}

}  // namespace

void update_gauges()
{
    if (var_get(V_wheel_pose_other) != var_get(V_wheel_pose_seen)) take_pose_overlays();
    const int v = fix_int(var_get(V_car_speed)), r = var_get(V_engine_rpm);
    if (var_get(V_gauge_kind))
        cockpit_needles_update(v, r);
    else
        bars_update(v, r);
}

void draw_number(int n, uint32_t digits, uint32_t positions)
{
    auto digit = [&](int d, uint32_t at) {
        const uint32_t shape = amem_rd32(digits + 4 * uint32_t(d));
        blit_shape_xor_word(shape, int16_t(amem_rd16(positions + at)), int16_t(amem_rd16(positions + at + 2)));
    };
    if (n >= 100) digit(n / 100, 0);
    if (n >= 10) digit(n / 10 % 10, 4);
    digit(n % 10, 8);
}

void radar_lamp()
{
    const int32_t now = var_get(V_vbl_count);
    const int16_t d = int16_t(now - var_get(V_lamp_time));
    const int level = fix_int(var_get(V_radar_level));
    if (var_get(V_lamp_off) == 0) {
        xor_at_own_place(var_get(V_radar_lamp_shapes, std::clamp(level, 0, LAMP_SHAPES - 1)));
        if (d >= var_get(V_radar_flash)) {
            var_set(V_lamp_off, -1);
            var_set(V_lamp_time, now);
        }
    } else if (d > LAMP_DARK_TICKS) {
        var_set(V_lamp_time, now);
        var_set(V_lamp_off, 0);
        if (level != 0) radar_beep();
    }
}

void init_clouds()
{
    var_set(V_cloud_heading, 0);
    const int16_t x[4] = {30, 120, 50, 350}, y[3] = {120, 350, -200};
    for (int i = 0; i < 4; i++) var_set(V_cloud_x, i, fix_with_int(var_get(V_cloud_x, i), x[i]));
    for (int i = 0; i < 3; i++) var_set(V_cloud_y, i, fix_with_int(var_get(V_cloud_y, i), y[i]));
}
