#include "arast.h"
#include "cockpit.h"
#include "cockpit_internal.h"
#include "shape.h"

#include <algorithm>

// The needle gauges: each needle is drawn as a line into a one-plane
// 32 x 51 image and packed into a pair of sprites. A needle whose tip lies
// right of column 24 is drawn 16 pixels further left into the image and
// shown by the pair swapped and moved 32 pixels right, so the two sprites
// cover 48 columns between them.

namespace {

constexpr uint32_t NEEDLE_PLANE_BYTES = 204;

uint32_t overlay_now(int needle) { return needle == 0 ? var_get(V_pose_overlay_a_now) : var_get(V_pose_overlay_b_now); }

}  // namespace

void draw_needle(int x, int y, int sprite)
{
    const uint32_t image = var_get(V_needle_image);
    amem_set(image + Shape::data, 0, NEEDLE_PLANE_BYTES);
    const bool left = int16_t(x) < 25;
    const int h = left ? 0 : 16;
    if (uint16_t(x - h) >= 32 || uint16_t(y) > 50) return;
    const int needle = sprite / 2;
    const uint32_t rp = var_get(V_needle_rastport);
    gfx_Move(rp, int16_t(needle_pivot_x(needle) - needle_origin_x(needle) - h),
             int16_t(needle_pivot_y(needle) - needle_origin_y(needle)));
    gfx_Draw(rp, int16_t(x - h), int16_t(y));
    const uint32_t segment = 2 * uint32_t(var_get(V_needle_segment)) + 4;
    const uint32_t mask = overlay_now(needle);
    const uint32_t into_s = var_get(V_sprite_data, sprite) + segment;
    const uint32_t into_next = var_get(V_sprite_data, sprite + 1) + segment;
    if (left) {
        pack_shape_to_sprite(image, into_s, 1, 0, mask, 0);
        pack_shape_to_sprite(image, into_next, 1, 1, mask, 1);
    } else {
        pack_shape_to_sprite(image, into_next, 1, 0, mask, 1);
        pack_shape_to_sprite(image, into_s, 1, 1, mask, 2);
    }
    const int half = left ? 0 : 32;
    if (var_get(V_needle_half, needle) == half) return;
    var_set(V_needle_half, needle, half);
    const int oy = needle_origin_y(needle);
    sprite_set_segment(var_get(V_needle_segment), needle_origin_x(needle) - (left ? 32 : 0) + 160, oy + 44, oy + 95,
                       false, sprite);
}

void cockpit_needles_update(int v, int r)
{
    r = std::max(std::min<int>(r, var_get(V_gauge_scale)), 800);
    const uint32_t rpm_at = var_get(V_needle_rpm_table) + uint32_t((r >> 5) & 0x1FE);
    draw_needle(amem_rd8(rpm_at) - needle_origin_x(0), amem_rd8(rpm_at + 1) - needle_origin_y(0), 0);
    var_set(V_gauge_last_speed, v);
    const uint32_t speed_at = var_get(V_needle_speed_table) + 2 * uint32_t(std::max(v - 10, 0));
    draw_needle(amem_rd8(speed_at) - needle_origin_x(1), amem_rd8(speed_at + 1) - needle_origin_y(1), 2);
}
