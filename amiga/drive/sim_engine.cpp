// Engine, gearbox and the per-step controls.

#include "sim.h"
#include "var.h"

// Turns throttle, brake and gear changes into car speed, engine rpm and distance per step, all
// kept in game variables. sim_controls runs one step: engine_update works with the throttle left
// by the step before, then the stick sets the next throttle or shifts a gear, and the road
// position moves on. In gear the rpm follows from speed and gear ratio. A shift sets V_shifting,
// which parts the two until knob_update finds the knob at rest; clutch_engage then joins them
// again.
sim_hooks g_sim_hooks{};
sim_state g_sim{};

namespace {

enum class after {
    stop,
    drive,
    coast,
    neutral,
    in_gear
};

constexpr int32_t BRAKE_LOSS = 0x42000;

// The value returned goes into V_joy_last, while shifting, throttle and steering look up
// V_joy_code, so a hook has to store its code there too.
int sim_joy_dir()
{
    return g_sim_hooks.joy_dir ? g_sim_hooks.joy_dir() : var_get(V_joy_code);
}

int sim_joy_fire()
{
    return g_sim_hooks.joy_fire ? g_sim_hooks.joy_fire() : var_get(V_fire_held);
}

int8_t joy_vertical_of(int code)
{
    return int8_t(amem_rd8(var_addr(V_joy_vertical) + uint32_t(uint16_t(code))));
}

// The long at engine_rpm's address holds the whole product, its high word
// the rpm.
void set_rpm_long(uint32_t v)
{
    amem_wr32(var_addr(V_engine_rpm), v);
}

uint16_t ratio_u()
{
    return uint16_t(var_get(V_gear_ratio));
}

// The speed's integer word from the rpm; a quotient that does not fit
// leaves the dividend, as the game's unsigned division does.
void rpm_to_speed()
{
    // Undoes speed * ratio / 256: 3906 rpm at ratio 20000 gives 3906 * 256 / 20000 = 49. The
    // fraction of the old speed stays.
    uint32_t num = uint32_t(uint16_t(var_get(V_engine_rpm))) << 8;
    uint16_t r = ratio_u();
    uint32_t q = num;
    if (r != 0 && num / r < 0x10000) q = num / r;
    var_set(V_car_speed, fix_with_int(var_get(V_car_speed), int16_t(uint16_t(q))));
}

void brake()
{
    int32_t s = var_get(V_car_speed) - BRAKE_LOSS;
    var_set(V_car_speed, s < 0 ? 0 : s);
}

void drag(int32_t acc, int32_t e)
{
    int32_t speed = var_get(V_car_speed);
    // One table entry serves four whole speed units. With d = 20 and no force, 20 * 0x10000 * 4 >>
    // 10 takes 5120, about 0.08 units, off the speed.
    uint8_t d = var_get(V_drag_table, (fix_int(speed) / 4) & 63);
    int32_t loss = int32_t((uint32_t(d) << 16) + uint32_t(e)) * 4;
    int32_t next = int32_t(uint32_t(speed) + uint32_t((acc - loss) >> 10));
    if (var_get(V_engine_rpm) <= 0) var_set(V_engine_rpm, 0);
    if (next < 0) {
        var_set(V_car_speed, 0);
        var_set(V_step_distance, 0);
    } else {
        var_set(V_car_speed, next);
        // Speed 64.0 gives 0x10000, one road segment per step.
        var_set(V_step_distance, uint32_t(next) >> 6);
    }
    if (g_sim_hooks.engine_sound_update) g_sim_hooks.engine_sound_update();
}

void coast(int16_t t)
{
    uint16_t rpm = uint16_t(var_get(V_engine_rpm));
    // With the clutch out the rpm falls by 1/32 a step, 6400 to 6200, whatever the speed does.
    var_set(V_engine_rpm, uint16_t(rpm - (rpm >> 5)));
    if (t < 0) brake();
    drag(0, 0);
}

void drive()
{
    sim_speed_to_rpm();
    uint16_t rpm = uint16_t(var_get(V_engine_rpm));
    // The curve has one byte per 128 rpm, so 6400 rpm reads entry 50. Even 255 * 16 * 65535 * 3
    // fits in 32 bits, so the first gear's extra half cannot overflow.
    uint8_t torque = amem_rd8(var_get(V_torque_curve) + rpm / 128u);
    int32_t f = int32_t(uint32_t(torque) * 16u * ratio_u());
    bool first = var_get(V_gear) == 1;
    drag(first ? f * 3 / 2 : f, first ? f / 32768 : 0);
}

// The step after a gear change: the clutch engages. Returns how the step
// goes on.
after clutch_engage(int16_t t)
{
    int16_t old = var_get(V_engine_rpm);
    // Pulling away from neutral at high revs: the rpm is halved, 6000 to 3000, and the speed is
    // set to match it, the reverse of the usual direction. The caller returns early after this, so
    // the shift is closed here.
    if (var_get(V_gear) == 1 && var_get(V_prev_gear) == 0 && t >= 0 && old > 4000) {
        var_set(V_engine_rpm, int16_t(old / 2));
        rpm_to_speed();
        var_set(V_squeal_timer, 0);
        var_set(V_prev_gear, var_get(V_gear));
        var_set(V_clutch_hold, 0);
        return t == 0 ? after::stop : after::drive;
    }
    sim_speed_to_rpm();
    // Going from first to second with more than 1600 rpm to lose starts the squeal.
    if (var_get(V_prev_gear) == 1 && var_get(V_gear) == 2 && t >= 0 &&
        int32_t(old) - int32_t(var_get(V_engine_rpm)) > 1600)
        var_set(V_squeal_timer, 11);
    return after::in_gear;
}

void set_knob_target(uint32_t pos)
{
    // The shape's own offsets are taken off, so V_knob_shape must be set before a target is worked
    // out.
    uint32_t shape = var_get(V_knob_shape);
    var_set(V_knob_target_x, int16_t(amem_rd16(pos) + 128 - amem_rd16(shape + 4)));
    var_set(V_knob_target_y, int16_t(amem_rd16(pos + 2) + 44 - amem_rd16(shape + 6)));
}

void set_ratio()
{
    uint32_t at = var_get(V_gear_ratios) + 2u * uint32_t(uint16_t(var_get(V_gear)));
    var_set(V_gear_ratio, int16_t(amem_rd16(at)));
}

void keep_knob_shown()
{
    var_set(V_knob_timer, 7);
    var_set(V_knob_visible, -1);
}

}  // namespace

void sim_speed_to_rpm()
{
    // The speed as 8.8 times the ratio leaves the rpm in the high word: 50.0 is 0x3200, times
    // 20000 and >> 16 is 3906.
    uint32_t bits = (uint32_t(var_get(V_car_speed)) >> 8) & 0xFFFF;
    set_rpm_long(bits * ratio_u());
}

void engine_update()
{
    int16_t t = var_get(V_throttle);
    if (var_get(V_shifting)) {
        // V_prev_gear is left alone during a shift, so clutch_engage can still see which gear was
        // left.
        var_set(V_clutch_hold, var_get(V_shifting));
        coast(t);
        return;
    }
    if (var_get(V_clutch_hold)) {
        switch (clutch_engage(t)) {
        case after::stop:
            return;
        case after::drive:
            drive();
            return;
        default:
            break;
        }
    }
    var_set(V_prev_gear, var_get(V_gear));
    var_set(V_clutch_hold, 0);
    if (var_get(V_gear) == 0) {
        // Neutral loses about half a unit a step. The result may be negative here; drag, reached
        // on both paths below, brings it back to 0.
        var_set(V_car_speed, var_get(V_car_speed) - 0x7FFF);
        if (t > 0) {
            var_set(V_engine_rpm, int16_t(var_get(V_engine_rpm) + 500));
            drag(0, 0);
        } else {
            coast(t);
        }
        return;
    }
    // In gear with no throttle neither branch runs, so speed, rpm and step distance hold.
    if (t > 0) {
        drive();
    } else if (t < 0) {
        brake();
        sim_speed_to_rpm();
        drag(0, 0);
    }
}

int shift_gear(int delta)
{
    int g = var_get(V_gear) + delta;
    int top = var_get(V_max_gear);
    if (g > top) g = top;
    if (g < 0) g = 0;
    var_set(V_gear, int16_t(g));
    set_knob_target(var_get(V_knob_positions) + 4u * uint32_t(g));
    set_ratio();
    // A real shift leaves the knob to slide to its target with the clutch out. A delta of 0
    // refreshes ratio and target for the current gear and puts the knob there at once.
    if (delta != 0) {
        var_set(V_knob_visible, -1);
        var_set(V_shifting, 1);
        return 1;
    }
    var_set(V_knob_x, var_get(V_knob_target_x));
    var_set(V_knob_y, var_get(V_knob_target_y));
    var_set(V_shifting, 0);
    return 0;
}

void gate_select(int cell)
{
    uint32_t c = uint32_t(cell) & 0xFF;
    var_set(V_gear, int16_t(int8_t(amem_rd8(var_get(V_gate_gears) + c))));
    set_knob_target(var_get(V_gate_positions) + 4u * c);
    set_ratio();
    // Cell 6 splits into 1 and 2, as the gate is four cells wide.
    var_set(V_gate_cell, 0, int16_t(c / 4));
    var_set(V_gate_cell, 1, int16_t(c & 3));
    if (var_get(V_knob_target_x) != var_get(V_knob_x) || var_get(V_knob_target_y) != var_get(V_knob_y))
        var_set(V_shifting, 1);
}

void sim_gate_shift_vbl(int cell)
{
    // The gate must come first, so that the engine step already sees V_shifting.
    gate_select(cell);
    engine_update();
}

void sim_controls()
{
    engine_update();
    // Cleared after its use, so that a path which sets no throttle leaves none for the next step.
    var_set(V_throttle, 0);
    if (var_get(V_engine_rpm) > var_get(V_redline_rpm)) {
        var_set(V_overrev_steps, int16_t(var_get(V_overrev_steps) + 1));
        // The tenth step in a row above the redline wrecks the engine; one step below it restarts
        // the count.
        if (var_get(V_overrev_steps) > 9) {
            g_sim.crash_state = 1;
            var_set(V_overrev_steps, 0);
        }
    } else {
        var_set(V_overrev_steps, 0);
    }
    int code = -1;
    if (var_get(V_near_end)) {
        // A step that shifts here ends at once, without sideways motion or a change of road
        // position.
        if (!var_get(V_shifting) && var_get(V_engine_rpm) <= 4000) {
            keep_knob_shown();
            shift_gear(-1);
            return;
        }
        code = 5;
    } else if (var_get(V_demo_mode)) {
        if (!var_get(V_shifting) && var_get(V_gear) < var_get(V_max_gear) && var_get(V_engine_rpm) > 6000) {
            keep_knob_shown();
            shift_gear(+1);
            return;
        }
        code = 1;
    }
    if (code >= 0) {
        var_set(V_joy_code, int16_t(code));
        var_set(V_joy_last, int16_t(code));
    } else if (sim_joy_fire()) {
        var_set(V_throttle, 0);
        keep_knob_shown();
        // One push gives one shift: fire must be newly pressed, or the stick must have been
        // centred on the step before.
        if ((var_get(V_fire_was_held) == 0 || var_get(V_joy_last) == 0) && var_get(V_gate_mode) == 0) {
            var_set(V_joy_last, int16_t(sim_joy_dir()));
            int8_t v = joy_vertical_of(var_get(V_joy_code));
            if (v != 0) shift_gear(v > 0 ? 1 : -1);
        }
        var_set(V_fire_was_held, 1);
        var_set(V_joy_last, int16_t(sim_joy_dir()));
        var_set(V_road_position, var_get(V_road_position) + var_get(V_step_distance));
        return;
    } else {
        var_set(V_joy_last, int16_t(sim_joy_dir()));
    }
    lateral_physics();
    int8_t v = joy_vertical_of(var_get(V_joy_code));
    if (v != 0) var_set(V_throttle, int16_t(v));
    var_set(V_fire_was_held, 0);
    var_set(V_road_position, var_get(V_road_position) + var_get(V_step_distance));
}
