#include "cockpit.h"
#include "cockpit_internal.h"
#include "fixed.h"
#include "shape.h"
#include "sim.h"

#include <algorithm>

// The steering wheel: its pose in each picture (hands and rim XORed over
// the cockpit), the marker dot on its rim (a sprite), and the cockpit's
// fixed overlay shapes drawn under it.

namespace {

constexpr int STRAIGHT = 2, NO_POSE = -500, MARKER_LIMIT = 35;
constexpr int32_t MARKER_FORCE = int32_t(0x87654321u);

int pose_for(int16_t angle)
{
    const int w = abs_w(angle);
    const int g = w >= 20 ? 2 : (w + 4) >> 3;
    return angle < 0 ? STRAIGHT - g : STRAIGHT + g;
}

}  // namespace

void wheel_marker()
{
    const int32_t a = int32_t(uint32_t(var_get(V_wheel_angle)) * 2);
    if (a == var_get(V_marker_cache)) return;
    var_set(V_marker_cache, a);
    const int16_t whole = std::clamp<int16_t>(fix_int(a), -MARKER_LIMIT, MARKER_LIMIT);
    const int32_t angle = fix_with_int(a, whole);
    var_set(V_marker_angle, angle);
    const int r = var_get(V_wheel_marker_r);
    const int y = var_get(V_wheel_marker_y) - ((cos_deg(whole) * r) >> 16);
    const int dx = (r * sin_deg(angle < 0 ? int32_t(0u - uint32_t(angle)) : angle)) >> 16;
    const int x = var_get(V_wheel_marker_x) + (angle < 0 ? -dx : dx) + 128;
    sprite_set_segment(var_get(V_marker_segment), x, y + 44, y + 48, false, SPRITES - 1);
}

void xor_wheel_pose(int pose)
{
    if (pose < 0 || pose > 4 || pose == STRAIGHT) return;
    xor_at_own_place(var_get(V_wheel_pose_shapes, pose < STRAIGHT ? pose : pose - 1));
}

void reset_wheel_state(int flag)
{
    if (flag) {
        var_set(V_wheel_pose, var_get(V_wheel_pose_other));
    } else {
        var_set(V_wheel_pose, NO_POSE);
        var_set(V_wheel_pose_other, NO_POSE);
    }
    var_set(V_marker_cache, MARKER_FORCE);
}

void draw_cockpit_overlays()
{
    set_clip_full();
    for (const auto& p : cockpit_overlays) {
        const uint32_t shape = amem_rd32(COCKPIT_SHAPE_BASE + p[0]);
        blit_shape_word(shape, amem_rd32(COCKPIT_SHAPE_BASE + p[1]), own_x(shape), own_y(shape));
    }
    radar_lamp();
    const int pose = pose_for(fix_int(var_get(V_drawn_wheel_angle)));
    const int old = var_get(V_wheel_pose);
    if (pose != old) {
        xor_wheel_pose(old);
        xor_wheel_pose(pose);
        var_set(V_wheel_pose, pose);
    }
    // Each picture keeps its own pose: the other picture's is drawn next.
    var_set(V_wheel_pose, var_get(V_wheel_pose_other));
    var_set(V_wheel_pose_other, pose);
}
