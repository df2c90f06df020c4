// Engine, torque, brakes and drag.

#include "sim_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t RPM_IDLE = 800;
constexpr uint16_t SKID_BRAKE = 48;
constexpr uint16_t FOOT_BRAKE = 772;

bool engaged() { return img_get(P_gear) != 0 && img_get(P_clutch_held) == 0; }
bool free_running() { return img_get(P_gear) == 0 || img_get(P_clutch_held) != 0; }

// The torque at the wheels: the curve at this engine speed times the gear
// ratio rounded to a whole number, half as much again in first gear.
uint16_t gear_torque()
{
    const uint16_t rpm = img_get(P_rpm);
    const uint8_t curve = img_get(P_torque_curve, std::min(rpm >> 7, 80));
    const uint16_t ratio = img_get(P_gear_ratio);
    const uint8_t whole = uint8_t((ratio >> 8) + ((ratio >> 7) & 1));
    uint16_t t = uint16_t(curve * whole);
    if (img_get(P_gear) == 1)
        t = uint16_t(t + (t >> 1));
    return t;
}

}  // namespace

int16_t sim_rpm_from_speed()
{
    const uint16_t old = img_get(P_rpm);
    const uint32_t product = uint32_t(img_get(P_speed)) * img_get(P_gear_ratio);
    const uint16_t rpm = product < uint32_t(RPM_IDLE) << 16 ? RPM_IDLE : uint16_t(product >> 16);
    img_set(P_rpm, rpm);
    if (rpm > img_get(P_rpm_limit))
        sim_crash();
    return int16_t(uint16_t(old - rpm));
}

int sim_phase_engine(sim_step& s)
{
    if (free_running()) {
        const uint16_t rpm = img_get(P_rpm);
        const uint16_t idle = uint16_t(std::max(int(rpm) - 300, int(RPM_IDLE)));
        if (idle != rpm) {
            img_set(P_rpm, idle);
            img_set(P_rpm_dirty, 1);
        }
    }
    if (img_get(P_skid_flag) != 0) {
        s.brake = SKID_BRAKE;
        return 9;
    }
    const int8_t pedal = img_get(P_pedal);
    if (pedal == 0) {
        s.torque = 0;
        return 10;
    }
    if (pedal < 0)
        return 8;
    if (sim_police_stopping())
        return 12;
    if (img_get(P_gear) == 0) {
        const uint16_t rpm = uint16_t(img_get(P_rpm) + 800);
        img_set(P_rpm, rpm);
        if (int16_t(rpm) > int16_t(img_get(P_rpm_limit)))
            sim_crash();
        s.torque = uint16_t(pedal);
        return 10;
    }
    s.torque = gear_torque();
    return 11;
}

int sim_phase_brake(sim_step& s)
{
    s.brake = FOOT_BRAKE;
    return 9;
}

int sim_phase_brake_apply(sim_step& s)
{
    img_set(P_accel_amount, s.brake);
    img_set(P_rpm_dirty, 1);
    const uint16_t speed = img_get(P_speed);
    img_set(P_speed, speed < s.brake ? 0 : uint16_t(speed - s.brake));
    if (engaged())
        sim_rpm_from_speed();
    return 12;
}

int sim_phase_coast(sim_step&)
{
    // Rolling in gear holds the speed; only a free-running engine lets the
    // drag slow the car.
    return free_running() ? 11 : 12;
}

int sim_phase_throttle(sim_step& s)
{
    const uint16_t speed = img_get(P_speed);
    const uint16_t drag = uint16_t(64 * img_get(P_drag_table, speed >> 10));
    const int delta = int16_t(uint16_t(s.torque - drag)) >> 6;
    // Drag stops the car; it never rolls it below standstill, nor does the
    // throttle take it past the top speed (either would wrap round).
    img_set(P_speed, uint16_t(std::clamp(int(speed) + delta, 0, 0xFFFF)));
    img_set(P_accel_amount, uint16_t(std::abs(delta)));
    img_set(P_rpm_dirty, 1);
    if (engaged())
        sim_rpm_from_speed();
    return 12;
}
