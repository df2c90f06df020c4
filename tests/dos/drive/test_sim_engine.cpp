#include "sim_test.h"

#include <cstdlib>

namespace {

using SimTick = SimTest;

TEST_F(SimTick, EveryTickDoesTheTimerWorkAndEveryEighthAStep)
{
    press(DRIVE_QUIT);  // seen only by a step
    img_set(P_rpm, 2000);
    ticks(7);
    EXPECT_EQ(img_get(P_timer_ticks), 7);
    EXPECT_EQ(img_get(P_tick_count), 7);
    EXPECT_EQ(img_get(P_game_state), 0);
    // The shown engine speed climbs 64 a tick and sets the drone's divisor.
    EXPECT_EQ(img_get(P_rpm_shown), 800 + 7 * 64);
    EXPECT_EQ(img_get(P_engine_divisor), tables.engine_divisors[(800 + 7 * 64) >> 6]);
    img_set(P_sub_segment, 5);
    const uint16_t pos = road();
    ticks(1);
    EXPECT_EQ(img_get(P_game_state), 1);
    EXPECT_EQ(img_get(P_tick_count), 8);
    // Straight on to the road advance: standing, the car stays put.
    EXPECT_EQ(road(), pos);
    EXPECT_EQ(img_get(P_sub_segment), 5);
}

TEST_F(SimTick, ShownRpmFollowsDownwardsWithoutOvershoot)
{
    img_set(P_rpm_shown, 1000);
    img_set(P_rpm, 900);
    ticks(1);
    EXPECT_EQ(img_get(P_rpm_shown), 936);
    ticks(1);
    EXPECT_EQ(img_get(P_rpm_shown), 900);
}

TEST_F(SimTick, StageClockRunsOnlyOnceTheClockIsStarted)
{
    steps(2);
    EXPECT_EQ(img_get(P_stage_clock), 0);
    img_set(P_clock_running, 1);
    steps(3);
    EXPECT_EQ(img_get(P_stage_clock), 3);
}

TEST_F(SimTick, PauseAndCrashLeaveOnlyTheTimerWork)
{
    for (int state : {0, 3}) {
        img_set(P_pause_flag, state == 0 ? 1 : 0);
        img_set(P_game_state, uint8_t(state));
        img_set(P_speed, 0x4000);
        const uint16_t t = img_get(P_timer_ticks), pos = road();
        steps(4);
        EXPECT_EQ(img_get(P_timer_ticks), uint16_t(t + 32));
        EXPECT_EQ(img_get(P_tick_count), 0);
        EXPECT_EQ(road(), pos);
        EXPECT_EQ(img_get(P_speed), 0x4000);
    }
}

using SimEngine = SimTest;

TEST_F(SimEngine, CoastingInGearHoldsTheSpeed)
{
    in_gear(3);
    img_set(P_speed, 0x2A40);
    img_set(P_accel_amount, 99);
    steps(5);
    EXPECT_EQ(img_get(P_speed), 0x2A40);
    EXPECT_EQ(img_get(P_accel_amount), 0);
}

TEST_F(SimEngine, DragSlowsTheCarInNeutralAndWithTheClutchHeld)
{
    img_set(P_speed, 0x2A40);
    steps(1);
    const uint16_t after = uint16_t(0x2A40 - tables.drag_table[0x2A40 >> 10]);
    EXPECT_EQ(img_get(P_speed), after);
    EXPECT_EQ(img_get(P_accel_amount), tables.drag_table[0x2A40 >> 10]);

    in_gear(2);
    img_set(P_clutch_held, 1);
    img_set(P_lever_moving, 1);  // the lever holds the clutch down
    img_set(P_lever_target_x, img_get(P_lever_x));
    img_set(P_lever_target_y, uint16_t(img_get(P_lever_y) + 60));
    img_set(P_lever_dirty, 0);
    img_set(P_clock_running, 0);
    steps(1);
    EXPECT_EQ(img_get(P_speed), uint16_t(after - tables.drag_table[after >> 10]));
    // A travelling lever is redrawn and starts the clock.
    EXPECT_EQ(img_get(P_lever_dirty), 1);
    EXPECT_EQ(img_get(P_clock_running), 1);
}

// Drag over n steps of a free-running engine from speed v.
static uint16_t after_drag(const SimTables& t, uint16_t v, int n)
{
    for (int i = 0; i < n; i++)
        v = uint16_t(std::max(0, v - t.drag_table[v >> 10]));
    return v;
}

TEST_F(SimEngine, ArrivingInNeutralLetsTheCarRoll)
{
    // From first gear's place down to neutral: three moves to the cross
    // lane, two along it. No brake at the arrival.
    in_gear(1);
    img_set(P_lever_x, car.lever_targets[1].first);
    img_set(P_lever_y, car.lever_targets[1].second);
    img_set(P_speed, 0x3000);
    hold(DRIVE_SHIFT_DOWN);
    steps(5);
    EXPECT_EQ(img_get(P_gear), 0);
    EXPECT_EQ(img_get(P_lever_moving), 0);
    EXPECT_EQ(img_get(P_speed), after_drag(tables, 0x3000, 5));
}

TEST_F(SimEngine, ArrivingInALowGearAtSpeedSlipsAndBrakes)
{
    // Third gear's place to second's: eight moves. The engine runs free
    // meanwhile (3000 down to 900); second gear at the speed then left is
    // more than 2500 faster: 5 off the speed's high byte, a squeal, and on
    // to the brake.
    in_gear(3);
    img_set(P_lever_x, car.lever_targets[3].first);
    img_set(P_lever_y, car.lever_targets[3].second);
    img_set(P_speed, 0x6000);
    img_set(P_rpm, 3000);
    hold(DRIVE_SHIFT_DOWN);
    steps(7);
    ASSERT_EQ(img_get(P_lever_moving), 1);
    EXPECT_EQ(img_get(P_rpm), 900);
    const uint16_t speed = img_get(P_speed);
    ASSERT_EQ(speed, after_drag(tables, 0x6000, 7));
    ASSERT_LT(900 - int((uint32_t(speed) * car.gear_ratios[2]) >> 16), -2500);
    img_set(P_rpm_dirty, 0);
    steps(1);
    EXPECT_EQ(img_get(P_lever_moving), 0);
    EXPECT_EQ(img_get(P_speed), speed - 5 * 256 - 772);
    EXPECT_EQ(img_get(P_squeal_steps), 2);
    EXPECT_EQ(img_get(P_rpm_dirty), 1);
}

TEST_F(SimEngine, DragStopsTheCarButNeverRollsItBackwards)
{
    // Drag at standstill is the table's first byte, 7.
    ASSERT_EQ(tables.drag_table[0], 7);
    struct {
        uint16_t speed;
        bool clutch;
        uint16_t after;
    } cases[] = {
        {5, false, 0}, {7, false, 0}, {8, false, 1}, {3, true, 0}};
    for (const auto& c : cases) {
        new_stage();
        if (c.clutch) {
            in_gear(2);
            img_set(P_clutch_held, 1);
            img_set(P_lever_moving, 1);
            img_set(P_lever_target_y, uint16_t(img_get(P_lever_y) + 60));
            img_set(P_lever_target_x, img_get(P_lever_x));
        }
        img_set(P_speed, c.speed);
        steps(1);
        EXPECT_EQ(img_get(P_speed), c.after) << c.speed;
        EXPECT_EQ(img_get(P_accel_amount), 7) << c.speed;
    }
}

TEST_F(SimEngine, ThrottleUsesTheTorqueCurveAndTheRoundedRatio)
{
    // rpm 3000: curve entry 23, 89. From 10240 on the last entry, 80, which
    // shares its byte with instrument_flag's low byte (1; the byte after it
    // is 0). At 0x1200 the drag is entry 4, 13.
    struct {
        uint8_t gear;
        uint16_t rpm;
        int torque;
    } cases[] = {
        {1, 3000, (89 * 91) * 3 / 2},  // 0x5AB7 rounds up to 91; first gear x 1.5
        {2, 3000, 89 * 60},            // 0x3B91 rounds up to 60
        {3, 3000, 89 * 42},            // 0x2A66 rounds down
        {1, 10500, 91 + 45},
    };
    for (const auto& c : cases) {
        new_stage();
        in_gear(c.gear);
        img_set(P_speed, 0x1200);
        img_set(P_rpm, c.rpm);
        img_set(P_rpm_dirty, 0);
        hold(1);  // up: throttle
        steps(1);
        const int delta = (c.torque - 64 * 13) >> 6;
        EXPECT_EQ(img_get(P_speed), 0x1200 + delta) << int(c.gear) << " " << c.rpm;
        EXPECT_EQ(img_get(P_accel_amount), std::abs(delta)) << int(c.gear) << " " << c.rpm;
        EXPECT_EQ(img_get(P_rpm_dirty), 1);
        // (third gear's engine speed would be 770: idle)
        EXPECT_EQ(img_get(P_rpm), std::max(800u, ((0x1200u + delta) * car.gear_ratios[c.gear]) >> 16)) << int(c.gear);
    }
}

TEST_F(SimEngine, ThrottleAtTheTopHoldsTheHighestSpeed)
{
    // Top gear at full speed: rpm 6599 gives curve entry 51, 118, and the
    // ratio 0x19C8 rounds up to 26; the drag of entry 63 is 25. The car still
    // gains 22 a step, which must not wrap it round to a standstill.
    const int delta = (118 * 26 - 64 * 25) >> 6;
    ASSERT_EQ(delta, 22);
    struct {
        uint16_t speed, after;
    } cases[] = {
        {0xFF00, 0xFF16}, {0xFFE9, 0xFFFF}, {0xFFEA, 0xFFFF}, {0xFFF0, 0xFFFF}, {0xFFFF, 0xFFFF}};
    for (const auto& c : cases) {
        new_stage();
        in_gear(5);
        img_set(P_speed, c.speed);
        img_set(P_rpm, 6599);
        hold(1);
        steps(1);
        EXPECT_EQ(img_get(P_speed), c.after) << c.speed;
        EXPECT_EQ(img_get(P_accel_amount), delta) << c.speed;
        EXPECT_EQ(img_get(P_rpm), (uint32_t(c.after) * car.gear_ratios[5]) >> 16) << c.speed;
        EXPECT_EQ(img_get(P_game_state), 0) << c.speed;
    }
}

TEST_F(SimEngine, TheEngineGoesAboveItsLimitNotAtIt)
{
    // Engaging third gear: 43056 x 0x2A66 gives 7130, the limit; 43057 gives
    // 7131.
    for (uint16_t speed : {uint16_t(43056), uint16_t(43057)}) {
        new_stage();
        in_gear(3);
        img_set(P_speed, speed);
        img_set(P_rpm, 7000);
        img_set(P_clutch_held, 1);
        steps(1);
        EXPECT_EQ(img_get(P_rpm), speed == 43056 ? 7130 : 7131);
        EXPECT_EQ(img_get(P_game_state), speed == 43056 ? 0 : 3) << speed;
    }
    // Revving in neutral: -300, then +800.
    for (uint16_t rpm : {uint16_t(6630), uint16_t(6631)}) {
        new_stage();
        img_set(P_rpm, rpm);
        hold(1);
        steps(1);
        EXPECT_EQ(img_get(P_rpm), rpm + 500);
        EXPECT_EQ(img_get(P_game_state), rpm == 6630 ? 0 : 3) << rpm;
    }
}

TEST_F(SimEngine, AnEngineSpeedChangeIsMarkedForTheInstruments)
{
    // With the police stopping the player the throttle does nothing: only
    // the free-running engine's fall toward idle marks the change.
    for (uint16_t rpm : {uint16_t(2000), uint16_t(800)}) {
        new_stage();
        img_set(P_police_state, 6);
        img_set(P_police_counter, 10);
        img_set(P_police_position, road());
        img_set(P_rpm, rpm);
        img_set(P_rpm_dirty, 0);
        hold(1);
        steps(1);
        EXPECT_EQ(img_get(P_rpm), std::max(800, rpm - 300));
        EXPECT_EQ(img_get(P_rpm_dirty), rpm == 800 ? 0 : 1) << rpm;
        EXPECT_EQ(img_get(P_speed), 0);
    }
    // Braking marks it too.
    new_stage();
    in_gear(2);
    img_set(P_rpm_dirty, 0);
    hold(5);
    steps(1);
    EXPECT_EQ(img_get(P_rpm_dirty), 1);
}

TEST_F(SimEngine, BrakeTakes772AndStopsAtZero)
{
    in_gear(2);
    img_set(P_speed, 0x5000);
    img_set(P_rpm, 2500);
    hold(5);
    steps(1);
    EXPECT_EQ(img_get(P_speed), 0x5000 - 772);
    EXPECT_EQ(img_get(P_accel_amount), 772);
    EXPECT_EQ(img_get(P_rpm), uint16_t(((0x5000u - 772) * car.gear_ratios[2]) >> 16));
    img_set(P_speed, 1000);
    steps(1);
    EXPECT_EQ(img_get(P_speed), 1000 - 772);
    EXPECT_EQ(img_get(P_rpm), 800);  // never below idle
    steps(1);
    EXPECT_EQ(img_get(P_speed), 0);
}

TEST_F(SimEngine, RevvingInNeutralDestroysTheEngine)
{
    hold(1);
    int n = 0;
    while (img_get(P_game_state) == 0 && n < 40) {
        steps(1);
        n++;
    }
    // Each step: -300 (free running, not below 800), then +800.
    EXPECT_EQ(n, 13);
    EXPECT_EQ(img_get(P_rpm), 1600 + 12 * 500);
    EXPECT_EQ(img_get(P_game_state), 3);
}

TEST_F(SimEngine, ShiftUpTravelsTheLeverThenEngagesWithALeap)
{
    img_set(P_speed, 0x1000);
    img_set(P_rpm, 7000);
    // The clutch is down while the lever travels: drag slows the car.
    uint16_t speed = 0x1000;
    for (int i = 0; i < 4; i++)
        speed = uint16_t(speed - tables.drag_table[speed >> 10]);
    hold(DRIVE_SHIFT_UP);  // fire and up, held
    steps(1);
    EXPECT_EQ(img_get(P_gear), 1);
    EXPECT_EQ(img_get(P_lever_moving), 1);
    EXPECT_EQ(img_get(P_clutch_held), 1);
    EXPECT_EQ(img_get(P_clock_running), 1);
    // Through the cross lane: x first (on the cross lane), then y.
    EXPECT_EQ(img_get(P_lever_x), 18);
    EXPECT_EQ(img_get(P_lever_y), 31);
    steps(3);
    EXPECT_EQ(img_get(P_lever_x), 12);
    EXPECT_EQ(img_get(P_lever_y), 19);
    EXPECT_EQ(img_get(P_rpm), 7000 - 4 * 300);
    steps(1);
    EXPECT_EQ(img_get(P_lever_moving), 0);
    EXPECT_EQ(img_get(P_gear_ratio), car.gear_ratios[1]);
    // rpm fell from 5800 by more than 3500 in first gear: +7680, and
    // the step goes on to the brake.
    EXPECT_EQ(img_get(P_speed), speed + 7680 - 772);
    EXPECT_EQ(img_get(P_squeal_steps), 17);
    EXPECT_EQ(img_get(P_squeal_divisor), 1140);
}

TEST_F(SimEngine, ReleasingFireAtRestEngagesWithTheJumpRules)
{
    in_gear(2);
    img_set(P_speed, 0x6000);
    img_set(P_rpm, 1000);
    img_set(P_clutch_held, 1);
    steps(1);
    // rpm jumps from 1000 to 0x6000 x ratio: slip, 1280 off and a squeal.
    const uint16_t rpm = uint16_t((0x6000u * car.gear_ratios[2]) >> 16);
    EXPECT_EQ(img_get(P_clutch_held), 0);
    EXPECT_LT(int16_t(1000 - rpm), -2500);
    EXPECT_EQ(img_get(P_speed), 0x6000 - 1280);
    EXPECT_EQ(img_get(P_squeal_steps), 2);
}

TEST_F(SimEngine, RefusedShiftsLeaveTheGear)
{
    // Fire with a direction other than up or down comes from the stick.
    img_set(P_joystick_on, 1);
    struct {
        uint8_t gear;
        uint16_t code;
    } cases[] = {{0, 0x15}, {5, 0x11}, {2, 0x13}};
    img_set(P_shift_done, 1);
    for (auto c : cases) {
        in_gear(c.gear);
        img_set(P_lever_moving, 0);
        hold(c.code);
        steps(1);
        EXPECT_EQ(img_get(P_gear), c.gear) << c.code;
        EXPECT_EQ(img_get(P_lever_moving), 0);
        EXPECT_EQ(img_get(P_shift_done), 0);
    }
}

TEST_F(SimEngine, AHeldShiftShiftsOnce)
{
    in_gear(2);
    hold(DRIVE_SHIFT_UP);
    steps(6);
    EXPECT_EQ(img_get(P_gear), 3);
    EXPECT_EQ(img_get(P_shift_done), 1);
    // Neither pedal nor wheel while fire is held.
    EXPECT_EQ(img_get(P_steering), 0);
    EXPECT_EQ(img_get(P_steer_input), 0);
}

TEST_F(SimEngine, ShiftingIntoTheTopGear)
{
    in_gear(4);
    hold(DRIVE_SHIFT_UP);
    steps(1);
    EXPECT_EQ(img_get(P_gear), 5);
    EXPECT_EQ(img_get(P_lever_moving), 1);
    EXPECT_EQ(img_get(P_shift_done), 1);
}

TEST_F(SimEngine, EngagingJumpsBeyond2500DownOr3500UpInFirst)
{
    // Second gear at 17191 turns 4000; first gear at 4096 turns 1451.
    struct {
        uint8_t gear;
        uint16_t speed, rpm;
        int speed_after;
        int squeal;
    } cases[] = {
        {2, 17191, 1500, 17191, 0},
        {2, 17191, 1499, 17191 - 1280, 2},
        {1, 4096, 4951, 4096, 0},
        {1, 4096, 4952, 4096 + 7680, 17},
        {2, 4096, 9000, 4096, 0},  // only in first gear
    };
    for (const auto& c : cases) {
        new_stage();
        in_gear(c.gear);
        img_set(P_speed, c.speed);
        img_set(P_rpm, c.rpm);
        img_set(P_clutch_held, 1);
        img_set(P_rpm_dirty, 0);
        img_set(P_accel_amount, 99);
        if (c.gear == 2 && c.rpm == 9000)
            img_set(P_rpm_limit, 9999);
        steps(1);
        EXPECT_EQ(img_get(P_speed), c.speed_after) << int(c.gear) << " " << c.rpm;
        EXPECT_EQ(img_get(P_squeal_steps), c.squeal) << int(c.gear) << " " << c.rpm;
        EXPECT_EQ(img_get(P_clutch_held), 0);
        EXPECT_EQ(img_get(P_rpm_dirty), 1);
        EXPECT_EQ(img_get(P_accel_amount), 0);  // rolling on: cleared
    }
    // In neutral there is nothing to engage: the engine runs free.
    new_stage();
    img_set(P_gear_ratio, car.gear_ratios[2]);
    img_set(P_speed, 0x4000);
    img_set(P_rpm, 3000);
    img_set(P_clutch_held, 1);
    steps(1);
    EXPECT_EQ(img_get(P_clutch_held), 0);
    EXPECT_EQ(img_get(P_rpm), 2700);
}

TEST_F(SimEngine, ALeverTargetOffTheLeversStepsIsReached)
{
    // The car's first gear lies 11 and 15 units from neutral: each
    // coordinate takes its last short stretch in one move.
    car.lever_targets[1] = {13, 16};
    sim_put_car(car);
    hold(DRIVE_SHIFT_UP);
    const struct {
        uint16_t x, y;
    } path[] = {{18, 31}, {13, 31}, {13, 25}, {13, 19}, {13, 16}};
    for (const auto& p : path) {
        ASSERT_EQ(img_get(P_lever_moving), &p == path ? 0 : 1);
        steps(1);
        EXPECT_EQ(img_get(P_lever_x), p.x);
        EXPECT_EQ(img_get(P_lever_y), p.y);
    }
    EXPECT_EQ(img_get(P_lever_moving), 0);
    EXPECT_EQ(img_get(P_gear_ratio), car.gear_ratios[1]);
    steps(3);
    EXPECT_EQ(img_get(P_lever_x), 13);
    EXPECT_EQ(img_get(P_lever_y), 16);
    // Second gear 31 below it: 5 steps of 6 and one of 1.
    car.lever_targets[2] = {13, 47};
    sim_put_car(car);
    // Let go: the clutch comes up, then the next shift may start.
    hold(0);
    host_kbd_flush();  // the repeats typed while the key was held
    steps(2);
    hold(DRIVE_SHIFT_UP);
    steps(6);
    EXPECT_EQ(img_get(P_lever_moving), 0);
    EXPECT_EQ(img_get(P_lever_y), 47);
    EXPECT_EQ(img_get(P_gear_ratio), car.gear_ratios[2]);
}

using SimGate = SimTest;

TEST_F(SimGate, GateModeMovesThroughTheCarsGateTable)
{
    img_set(P_joystick_on, 1);
    in_gear(4);
    press(DRIVE_COMMAND + 'o');
    steps(1);
    EXPECT_EQ(img_get(P_gate_mode), 1);
    int first = 15;
    for (int p = 15; p >= 0; p--)
        if (car.gate_gears[p] == 4)
            first = p;
    ASSERT_EQ(first, 2);
    EXPECT_EQ(img_get(P_gate_position), first);
    hold(0x13);
    steps(2);
    const uint8_t p1 = car.gate_moves[16 * 3 + first];
    const uint8_t p2 = car.gate_moves[16 * 3 + p1];
    EXPECT_EQ(img_get(P_gate_position), p2);
    EXPECT_EQ(img_get(P_gear), car.gate_gears[p2]);
    EXPECT_EQ(img_get(P_lever_target_x), car.lever_targets[7 + p2].first);
    EXPECT_EQ(img_get(P_lever_target_y), car.lever_targets[7 + p2].second);
}

TEST_F(SimGate, PushingTowardABlockedPositionEngagesEverySecondStep)
{
    // Right from gate position 1 leads nowhere: the lever, already at the
    // position's target, is moved off it and back, and only its return
    // engages the gear.
    car.gate_moves[16 * 3 + 1] = 1;
    sim_put_car(car);
    img_set(P_joystick_on, 1);
    img_set(P_gate_mode, 1);
    img_set(P_gate_position, 1);
    const auto [tx, ty] = car.lever_targets[7 + 1];
    img_set(P_lever_x, tx);
    img_set(P_lever_y, ty);
    img_set(P_speed, 0x3000);
    img_set(P_rpm, 2500);
    hold(0x13);
    const uint8_t gear = car.gate_gears[1];
    ASSERT_NE(gear, 0);
    // The gear engages at the speed the drag has left after the first step.
    const uint16_t speed = uint16_t(0x3000 - tables.drag_table[0x3000 >> 10]);
    const uint16_t engaged_rpm = uint16_t((uint32_t(speed) * car.gear_ratios[gear]) >> 16);
    for (int n = 0; n < 4; n++) {
        img_set(P_rpm_dirty, 0);
        const int sub = int16_t(img_get(P_sub_segment));
        const uint16_t speed_before = img_get(P_speed);
        steps(1);
        const bool arrived = n % 2 == 1;
        if (arrived) {
            // Engaged without a jump: no drag, the road advance goes on.
            EXPECT_EQ(img_get(P_rpm_dirty), 1) << n;
            EXPECT_EQ(img_get(P_speed), speed_before) << n;
            const int s = sub - (speed_before >> 8) - ((speed_before & 0xFF) >> 7);
            EXPECT_EQ(int16_t(img_get(P_sub_segment)), s < 0 ? s + 90 : s) << n;
        }
        EXPECT_EQ(img_get(P_gear), gear) << n;
        EXPECT_EQ(img_get(P_lever_x), tx) << n;
        EXPECT_EQ(img_get(P_lever_y), arrived ? ty : ty - 6) << n;
        EXPECT_EQ(img_get(P_lever_moving), arrived ? 0 : 1) << n;
        EXPECT_EQ(img_get(P_clutch_held), arrived ? 0 : 1) << n;
        if (n == 0) {
            EXPECT_EQ(img_get(P_gear_ratio), 0);
            EXPECT_EQ(img_get(P_rpm), 2500 - 300);
        }
        if (n == 1) {
            EXPECT_EQ(img_get(P_gear_ratio), car.gear_ratios[gear]);
            EXPECT_EQ(img_get(P_rpm), engaged_rpm);
        }
    }
}

TEST_F(SimGate, WithoutTheJoystickTheLeverShifts)
{
    img_set(P_gate_mode, 1);
    hold(DRIVE_SHIFT_UP);
    steps(1);
    EXPECT_EQ(img_get(P_gear), 1);
    EXPECT_EQ(img_get(P_gate_position), 1);
}

TEST_F(SimGate, CommandKeys)
{
    press(DRIVE_COMMAND + 'd');
    steps(1);
    EXPECT_EQ(img_get(P_gearbox_shown), 1);
    press(DRIVE_COMMAND + 'D');
    steps(1);
    EXPECT_EQ(img_get(P_gearbox_shown), 0);
    img_set(P_gate_position, 7);
    press(DRIVE_COMMAND + 'O');
    steps(1);
    EXPECT_EQ(img_get(P_gate_mode), 1);
    EXPECT_EQ(img_get(P_gate_position), 1);  // neutral
    // Turned off, the gate keeps its position; a gear the gate does not
    // hold turns it on at position 15.
    in_gear(6);
    press(DRIVE_COMMAND + 'o');
    steps(1);
    EXPECT_EQ(img_get(P_gate_mode), 0);
    EXPECT_EQ(img_get(P_gate_position), 1);
    press(DRIVE_COMMAND + 'o');
    steps(1);
    EXPECT_EQ(img_get(P_gate_position), 15);
    // Second gear is the first one at position 0.
    in_gear(2);
    press(DRIVE_COMMAND + 'o');
    steps(1);
    press(DRIVE_COMMAND + 'o');
    steps(1);
    EXPECT_EQ(img_get(P_gate_position), 0);
    // A command key counts as no direction: released fire engages.
    img_set(P_speed, 0x4000);
    img_set(P_rpm, 2000);
    img_set(P_clutch_held, 1);
    press(DRIVE_COMMAND + 'd');
    steps(1);
    EXPECT_EQ(img_get(P_clutch_held), 0);
    EXPECT_EQ(img_get(P_rpm), (0x4000u * car.gear_ratios[2]) >> 16);
}

TEST_F(SimGate, AtTheFinishTheCarShiftsDownFrom3000)
{
    for (uint16_t rpm : {uint16_t(3000), uint16_t(3001)}) {
        new_stage();
        img_set(P_game_state, 2);
        img_set(P_finish_position, uint16_t(road() + 40));
        in_gear(3);
        img_set(P_rpm, rpm);
        steps(1);
        EXPECT_EQ(img_get(P_gear), rpm == 3000 ? 2 : 3) << rpm;
        EXPECT_EQ(img_get(P_lever_moving), rpm == 3000 ? 1 : 0) << rpm;
    }
}

TEST_F(SimGate, TheDemoShiftsUpAThousandBelowTheLimit)
{
    for (uint16_t rpm : {uint16_t(6130), uint16_t(6129)}) {
        new_stage();
        img_set(P_demo_flag, 1);
        in_gear(2);
        img_set(P_rpm, rpm);
        steps(1);
        EXPECT_EQ(img_get(P_gear), rpm == 6130 ? 3 : 2) << rpm;
        EXPECT_EQ(img_get(P_lever_moving), rpm == 6130 ? 1 : 0) << rpm;
    }
}

TEST_F(SimGate, FireWithoutADirectionLeavesTheGate)
{
    img_set(P_joystick_on, 1);
    img_set(P_gate_mode, 1);
    img_set(P_gate_position, 4);
    in_gear(3);
    img_set(P_shift_done, 1);
    img_set(P_lever_dirty, 0);
    img_set(P_gearbox_timer, 2);
    hold(DRIVE_FIRE);
    steps(1);
    // Fire alone shows the gear box and marks the lever.
    EXPECT_EQ(img_get(P_lever_dirty), 1);
    EXPECT_EQ(img_get(P_gearbox_timer), 13);
    EXPECT_EQ(img_get(P_gate_position), 4);
    EXPECT_EQ(img_get(P_gear), 3);
    EXPECT_EQ(img_get(P_lever_moving), 0);
    EXPECT_EQ(img_get(P_shift_done), 0);
    EXPECT_EQ(img_get(P_clutch_held), 1);
    // Up moves it.
    hold(DRIVE_FIRE | 1);
    steps(1);
    EXPECT_EQ(img_get(P_gate_position), car.gate_moves[16 * 1 + 4]);
    EXPECT_EQ(img_get(P_shift_done), 1);
}

TEST_F(SimGate, AnyKeyEndsTheDemo)
{
    img_set(P_demo_flag, 1);
    steps(2);
    EXPECT_EQ(img_get(P_game_state), 0);
    EXPECT_EQ(img_get(P_gearbox_timer), 10);
    hold(7);
    steps(1);
    EXPECT_EQ(img_get(P_game_state), 1);
}

}  // namespace
