// Sideways motion: the curve's push, the steering wheel, grip and the road
// edges.

#include "fixed.h"
#include "options.h"
#include "sim.h"
#include "var.h"

namespace {

// Works out how far the car moves across the road in a step. lateral_physics sets up the curve's
// push and the wheel angle that would balance it, steering moves the wheel by the stick, and
// grip_check caps the resulting force before it is turned into a new position. The three share
// V_side_force, so their order matters.
constexpr int32_t HELP = 6 * FIX_ONE;

int32_t clamp_rate(int32_t d)
{
    // The wheel turns back towards its target at a rate equal to its distance, held between 1 and
    // 6 units a step.
    if (d < FIX_ONE) return FIX_ONE;
    if (d > 6 * FIX_ONE) return 6 * FIX_ONE;
    return d;
}

int16_t word_above(int32_t v)
{
    return int16_t(v >> 8);
}

int32_t wheel_target_for(int32_t c)
{
    if (c == 0) return 0;
    int16_t d = word_above(var_get(V_step_distance));
    if (d == 0) return c >> 9;
    // The result is half of curve sum over distance: c = 2.0 and distance 1.0 give 0x20000 / 256 =
    // 512, times 128 is 1.0. At half the distance the target doubles.
    int32_t q = c / d;
    if (q >= -32768 && q <= 32767) return int32_t(uint32_t(q) << 16) >> 9;
    // A sharp curve at a crawl: the quotient does not fit a word.
    if (g_original_bugs) return 0;
    return q > 0 ? 32767 * 128 : -32768 * 128;
}

void clamp_int(int32_t* v, int16_t lim)
{
    int16_t i = fix_int(*v);
    if (i > lim) *v = fix_with_int(*v, lim);
    if (i < -lim) *v = fix_with_int(*v, int16_t(-lim));
}

}  // namespace

void lateral_physics()
{
    int32_t c = int32_t(uint32_t(var_get(V_curve_sum)) & 0xFFFF0000u);
    // The curve moves the car by three quarters of its sum. This comes before steering, which in
    // direct mode adds its own move to V_lateral_next.
    var_set(V_lateral_next, var_get(V_lateral) - (c - (c >> 2)));
    var_set(V_side_accum, c);
    var_set(V_wheel_target, wheel_target_for(c));
    var_set(V_side_force, 0);
    steering();
    // Two 8.8 factors give a 16.16 product: angle 2.0 and distance 0.5 make 8 * 512 * 128 = 8.0.
    int32_t push = 8 * int32_t(word_above(var_get(V_wheel_angle))) * int32_t(word_above(var_get(V_step_distance)));
    var_set(V_side_force, var_get(V_side_force) + push);
    var_set(V_side_accum, var_get(V_side_accum) - (var_get(V_side_force) >> 2));
    grip_check();
    int32_t f = var_get(V_side_force);
    // Adds 3/16 of the capped force. With the wheel on target this cancels the curve: sum 2.0 at
    // distance 1.0 needs angle 1.0, the push is 8.0, and both sides come to 1.5.
    int32_t next = var_get(V_lateral_next) + (f >> 2) - (f >> 4);
    clamp_int(&next, 1000);
    var_set(V_lateral_next, next);
    var_set(V_slide, var_get(V_slide) + (var_get(V_side_accum) >> 4) + 1);
    if (var_get(V_autopilot)) {
        int32_t lat = var_get(V_lateral);
        int16_t l = fix_int(lat);
        // The autopilot steers for lateral 80, at most 10 units a step.
        int16_t step = int16_t(80 - l);
        if (step > 10) step = 10;
        if (step < -10) step = -10;
        var_set(V_lateral, fix_with_int(lat, int16_t(l + step)));
    } else if (!var_get(V_direct_steering)) {
        var_set(V_lateral, next);
    }
    // While the car steers itself the player has no say, so the edges
    // cannot cost a car.
    int16_t dl = fix_int(var_get(V_drawn_lateral));
    if (!var_get(V_autopilot) &&
        (int16_t(var_get(V_road_left_width) + dl) <= 220 || int16_t(var_get(V_road_right_width) - dl) <= 192))
        g_sim.crash_state = 1;
    if (var_get(V_road_right_width) > 599) {
        int32_t lim = var_get(V_speed_limit);
        var_set(V_traffic_a_speed, 0, lim * 1024 - lim * 256);
    }
}

void steering()
{
    int16_t l = fix_int(var_get(V_lateral));
    int16_t lw = var_get(V_road_left_width), rw = var_get(V_road_right_width);
    int32_t left_help = 0, right_help = 0;
    // Near the left edge help is given to the right alone; otherwise to the left, and to the right
    // too if there is room.
    if (350 - (lw + l) > 0) {
        right_help = HELP;
    } else {
        left_help = HELP;
        if (rw - 350 - l >= 0) right_help = HELP;
    }
    int32_t d = var_get(V_wheel_angle) - var_get(V_wheel_target);
    int32_t left_rate = FIX_ONE, right_rate = FIX_ONE;
    if (d > 0) {
        // Turning back towards the target is quicker, and help for turning further away is
        // dropped.
        left_rate = clamp_rate(d);
        right_help = 0;
    } else if (d < 0) {
        right_rate = clamp_rate(-d);
        left_help = 0;
    }
    int8_t h = int8_t(amem_rd8(var_addr(V_joy_horizontal) + uint32_t(uint16_t(var_get(V_joy_code)))));
    bool direct = var_get(V_direct_steering) != 0;
    if (h < 0) {
        var_set(V_wheel_angle, var_get(V_wheel_angle) - left_rate);
        var_set(V_side_force, var_get(V_side_force) - left_help);
    } else if (h > 0) {
        var_set(V_wheel_angle, var_get(V_wheel_angle) + right_rate);
        var_set(V_side_force, var_get(V_side_force) + right_help);
    }
    if (direct && h != 0) {
        int32_t move = h < 0 ? -12 * FIX_ONE : 12 * FIX_ONE;
        var_set(V_lateral, var_get(V_lateral) + move);
        var_set(V_lateral_next, var_get(V_lateral_next) + move);
    }
    // Direct steering moves the car itself, so the wheel is pinned to the balancing angle.
    if (direct) var_set(V_wheel_angle, var_get(V_wheel_target));
    if (g_sim_hooks.wheel_marker) g_sim_hooks.wheel_marker();
}

void grip_check()
{
    var_set(V_skid_sound, 0);
    var_set(V_slide, 0);
    int32_t limit = var_get(V_grip_limit);
    int16_t surface = var_get(V_surface_code);
    if (surface != 0) {
        int k = surface & 3;
        var_set(V_skid_sound, var_get(V_surface_sounds, k));
        // The grip entry is a fraction of 65536, so 0x8000 halves the limit.
        limit = int32_t(int64_t(limit) * uint16_t(var_get(V_surface_grip, k)) >> 16);
    }
    int16_t f = fix_int(var_get(V_side_force));
    int32_t over = int32_t(abs_w(f)) - limit;
    int16_t skid = int16_t(over < 0 ? 0 : (over > 64 ? 64 : over));
    var_set(V_skid_level, skid);
    if (over > 0) {
        int32_t s = int32_t(var_get(V_slide_factor)) * skid;
        var_set(V_slide, var_get(V_slide) + ((f < 0 ? -s : s) >> 8));
    }
    // At the limit the force is cut to it and the slide costs a quarter unit of speed, so the rpm
    // is worked out anew.
    if (abs_w(f) >= limit) {
        var_set(V_side_force, int32_t(uint32_t(f < 0 ? -limit : limit) << 16));
        int32_t s = var_get(V_car_speed) - 0x4000;
        var_set(V_car_speed, s < 0 ? 0 : s);
        sim_speed_to_rpm();
    }
    // A surface patch counts for one step; road_event sets it again if the car meets another.
    if (surface != 0) var_set(V_surface_code, 0);
}
