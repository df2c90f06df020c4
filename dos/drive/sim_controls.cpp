// The driver's inputs: the drive code, command keys, clutch and gear lever
// (with the gear gate), pedals and the steering wheel.

#include "input.h"
#include "sim_internal.h"

#include <algorithm>

namespace {

enum : uint16_t {
    CODE_FIRE = 0x10,
    CODE_BRAKE = 5,
    CODE_THROTTLE = 1,
    CODE_SHIFT_UP = 0x11,
    CODE_SHIFT_DOWN = 0x15
};

constexpr int STEER_STEP = 115;
constexpr int STEER_RETURN = 230;
constexpr int STEER_MAX = 3776;
constexpr int LEVER_STEP = 6;

bool lever_moving() { return img_get(P_lever_moving) != 0; }
bool clutch_held() { return img_get(P_clutch_held) != 0; }

uint8_t toggled(uint8_t flag) { return flag == 0 ? 1 : 0; }

// Big rpm jumps on engaging a gear: the wheels slip (a lower gear at speed)
// or the car leaps forward (first gear at high revs).
enum class jump {
    down,
    none,
    up
};
jump engage_jump(int16_t d)
{
    if (d < -2500)
        return jump::down;
    if (d > 3500)
        return jump::up;
    return jump::none;
}

void add_speed(int delta) { img_set(P_speed, uint16_t(img_get(P_speed) + delta)); }

// Releasing the clutch with the lever at rest.
int engage()
{
    img_set(P_clutch_held, 0);
    img_set(P_rpm_dirty, 1);
    if (img_get(P_gear) == 0)
        return 5;
    switch (engage_jump(sim_rpm_from_speed())) {
    case jump::down:
        add_speed(-1280);
        img_set(P_squeal_steps, 3);
        break;
    case jump::up:
        if (img_get(P_gear) == 1) {
            add_speed(7680);
            img_set(P_squeal_steps, 18);
        }
        break;
    case jump::none: break;
    }
    return 5;
}

int release_check()
{
    if (clutch_held() && !lever_moving())
        return engage();
    return 4;
}

uint32_t lever_target_entry(int entry) { return img_at(P_lever_targets, entry); }

void aim_lever(int entry)
{
    const uint32_t t = lever_target_entry(entry);
    img_set(P_lever_target_x, mem_rd16(t));
    img_set(P_lever_target_y, mem_rd16(t + 2));
    img_set(P_lever_moving, 1);
    img_set(P_shift_done, 1);
}

void gate_shift(uint8_t direction)
{
    if (direction == 0) {
        img_set(P_shift_done, 0);
        return;
    }
    const uint8_t pos = img_get(P_gate_moves, 16 * direction + img_get(P_gate_position));
    img_set(P_gate_position, pos);
    img_set(P_gear, img_get(P_gate_gears, pos));
    aim_lever(7 + pos);
}

void lever_shift(uint8_t direction)
{
    const int8_t change = int8_t(img_get(P_shift_by_code, direction));
    const uint8_t g = uint8_t(img_get(P_gear) + change);
    if (change == 0 || g > img_get(P_top_gear)) {
        img_set(P_shift_done, 0);
        return;
    }
    if (img_get(P_shift_done) != 0 || lever_moving()) {
        img_set(P_shift_done, 1);
        return;
    }
    img_set(P_gear, g);
    aim_lever(g);
}

// One coordinate 6 units toward its aim, the last stretch in one go when
// the car's data puts the aim less than a step away (otherwise the lever
// would swing about it for ever). A coordinate already at its aim moves a
// step away from it.
uint16_t toward(uint16_t v, uint16_t aim)
{
    const uint16_t gap = v < aim ? uint16_t(aim - v) : uint16_t(v - aim);
    if (gap != 0 && gap < LEVER_STEP)
        return aim;
    return uint16_t(v < aim ? v + LEVER_STEP : v - LEVER_STEP);
}

// The lever travels in an H: to the cross lane, along it, then into the
// gear's lane. One move a step, then the test whether it stands at its
// target; a lever pushed toward where it already stands thus arrives every
// second step.
bool move_lever()
{
    uint16_t x = img_get(P_lever_x), y = img_get(P_lever_y);
    const uint16_t tx = img_get(P_lever_target_x), ty = img_get(P_lever_target_y);
    const uint16_t cross = mem_rd16(lever_target_entry(0) + 2);
    if (x == tx)
        y = toward(y, ty);
    else if (y != cross)
        y = toward(y, cross);
    else
        x = toward(x, tx);
    img_set(P_lever_x, x);
    img_set(P_lever_y, y);
    return x == tx && y == ty;
}

}  // namespace

int sim_phase_input(sim_step& s)
{
    img_set(P_accel_amount, 0);
    img_set(P_pedal, 0);
    img_set(P_steer_input, 0);
    s.code = input_poll_drive();
    if (s.code == 0)
        return 3;
    if (sim_in_demo() || (s.code & 0xFF) == 0xFF) {
        img_set(P_game_state, GAME_ABORTED);
        return 12;
    }
    return (s.code >> 8) == 0xFF ? 2 : 3;
}

int sim_phase_command(sim_step& s)
{
    uint8_t c = uint8_t(s.code);
    if (c >= 'a' && c <= 'z')
        c = uint8_t(c - 'a' + 'A');
    if (c == 'D') {
        img_set(P_gearbox_shown, toggled(img_get(P_gearbox_shown)));
    } else if (c == 'O') {
        const uint8_t on = toggled(img_get(P_gate_mode));
        img_set(P_gate_mode, on);
        if (on != 0) {
            const uint8_t gear = img_get(P_gear);
            uint8_t pos = 15;
            if (gear == 0) {
                pos = 1;
            } else {
                for (int p = 0; p < 16; p++)
                    if (img_get(P_gate_gears, p) == gear) {
                        pos = uint8_t(p);
                        break;
                    }
            }
            img_set(P_gate_position, pos);
        }
    }
    s.code &= 0xFF00;
    return 3;
}

int sim_phase_drive_code(sim_step& s)
{
    if (sim_at_finish()) {
        // The car brakes and shifts down by itself; the clock stops.
        img_set(P_stage_clock, uint16_t(img_get(P_stage_clock) - 1));
        s.code = CODE_BRAKE;
        if (int16_t(img_get(P_rpm)) > 3000)
            return release_check();
        if (lever_moving())
            return 4;
        if (img_get(P_gear) > 1) {
            s.code = CODE_SHIFT_DOWN;
            return 4;
        }
        return clutch_held() ? engage() : 4;
    }
    if (sim_in_demo()) {
        img_set(P_gearbox_timer, 10);
        s.code = CODE_THROTTLE;
        if (int16_t(img_get(P_rpm) + 1000) >= int16_t(img_get(P_rpm_limit))) {
            if (!lever_moving())
                s.code = CODE_SHIFT_UP;
            return 4;
        }
        return release_check();
    }
    if (s.code & CODE_FIRE)
        return 4;
    return release_check();
}

int sim_phase_controls(sim_step& s)
{
    const uint8_t direction = s.code & 15;
    if ((s.code & CODE_FIRE) == 0) {
        img_set(P_shift_done, 0);
        if (lever_moving())
            return 5;
        img_set(P_clutch_held, 0);
        img_set(P_steer_input, img_get(P_steer_by_code, direction));
        img_set(P_pedal, img_get(P_pedal_by_code, direction));
        return 5;
    }
    img_set(P_clutch_held, 1);
    img_set(P_lever_dirty, 1);
    img_set(P_gearbox_timer, 13);
    if (img_get(P_gate_mode) != 0 && img_get(P_game_state) == GAME_DRIVING && img_get(P_joystick_on) != 0)
        gate_shift(direction);
    else
        lever_shift(direction);
    return 5;
}

int sim_phase_steering(sim_step&)
{
    const int8_t input = img_get(P_steer_input);
    if (input == 0)
        return 6;
    const int neutral = int16_t(-int16_t(img_get(P_segment_curve)));
    const int steering = img_get(P_steering);
    int next;
    if (input > 0)
        next = steering >= neutral ? std::clamp(steering + STEER_STEP, -STEER_MAX, STEER_MAX)
                                   : std::min(steering + STEER_RETURN, neutral);
    else
        next = steering <= neutral ? std::clamp(steering - STEER_STEP, -STEER_MAX, STEER_MAX)
                                   : std::max(steering - STEER_RETURN, neutral);
    img_set(P_steering, int16_t(next));
    return 6;
}

int sim_phase_lever(sim_step&)
{
    if (!lever_moving())
        return 7;
    img_set(P_lever_dirty, 1);
    img_set(P_clock_running, 1);
    if (!move_lever())
        return 7;
    img_set(P_lever_moving, 0);
    img_set(P_clutch_held, 0);
    const uint8_t gear = img_get(P_gear);
    if (gear == 0)
        return 7;
    img_set(P_gear_ratio, img_get(P_gear_ratios, gear));
    img_set(P_rpm_dirty, 1);
    // The speed's high byte is changed on its own: 5 or 30 units a step.
    switch (engage_jump(sim_rpm_from_speed())) {
    case jump::down:
        add_speed(-5 * 256);
        img_set(P_squeal_steps, 3);
        return 8;
    case jump::none: return 12;
    case jump::up:
        if (gear == 1) {
            add_speed(30 * 256);
            img_set(P_squeal_steps, 18);
        }
        return 8;
    }
    return 12;
}
