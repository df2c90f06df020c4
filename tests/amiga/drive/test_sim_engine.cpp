/*
 * Runs the car simulation from hand-set states and compares the outcome with worked numbers, from
 * loading the car record through shifting, the engine, the pedals and grip to the movement of the
 * gear knob. State passes through the simulation's variables: a test writes them with var_set,
 * calls a routine such as engine_update or knob_update, and reads them back. Speeds are 16.16
 * fixed point, so 0x123456 is about 18.2. Table cases that call SetUp() themselves do so because
 * GoogleTest runs it once per test, and a gear, timer or clutch state left by the previous case
 * would change the result.
 */
#include "sim_setup.h"

namespace {

// Puts the car in gear g at a given speed with no shift under way. shift_gear takes a change of
// gear, so g is the gear reached only when starting from neutral. It also starts a shift, which is
// why V_shifting and V_clutch_hold are cleared. The revs come last because they follow from gear
// and speed; a test that wants other revs sets V_engine_rpm afterwards.
void in_gear(int g, int32_t speed)
{
    shift_gear(g);
    var_set(V_shifting, 0);
    var_set(V_clutch_hold, 0);
    var_set(V_car_speed, speed);
    sim_speed_to_rpm();
}

// The record's filler from offset 366 on is byte i = i x 3 + 5.
int16_t filler_word(uint32_t off)
{
    // The bytes join high byte first, as the 68000 reads them. Offset 378 gives bytes 0x73 and
    // 0x76, so 0x7376; from 0x8000 up the word is negative.
    return int16_t(uint16_t(((off * 3 + 5) & 0xFF) << 8 | (((off + 1) * 3 + 5) & 0xFF)));
}

uint32_t filler_long(uint32_t off)
{
    // Both words go through uint16_t so that a negative low word is not sign-extended over the
    // high one. Offset 386 gives 0x8B8E9194, whose low word 0x9194 would otherwise fill the upper
    // half with ones.
    return uint32_t(uint16_t(filler_word(off))) << 16 | uint16_t(filler_word(off + 2));
}

// Tables inside the record are kept as addresses, CAR_AT plus the table's offset, while plain
// fields are kept as values: V_digit_positions is the address at 366, but V_speed_bar_base is the
// word stored at 380.
TEST_F(SimTest, CarRecordFieldsAndTableAddresses)
{
    EXPECT_EQ(var_get(V_max_gear), 5);
    EXPECT_EQ(var_get(V_gauge_scale), 137);
    EXPECT_EQ(var_get(V_redline_rpm), 7130);
    EXPECT_EQ(var_get(V_slide_factor), 77);
    EXPECT_EQ(var_get(V_wheel_marker_r), 19);
    EXPECT_EQ(var_get(V_gear_ratios), CAR_AT + 18);
    EXPECT_EQ(var_get(V_gate_moves), CAR_AT + 124);
    EXPECT_EQ(var_get(V_torque_curve), CAR_AT + 284);
    EXPECT_EQ(var_get(V_digit_positions), CAR_AT + 366);
    EXPECT_EQ(var_get(V_speed_bar_base), filler_word(380));
    EXPECT_EQ(var_get(V_rpm_digit_tag), amem_rd32(CAR_AT + 812));
}

// Bytes from 378 on are read in two ways, depending on the gauge kind. Kind 0 takes them as the
// bars' numbers and leaves the needle table address at 0; kind 1 takes the address of the same
// place.
TEST_F(SimTest, CarRecordCopiesEveryField)
{
    EXPECT_EQ(var_get(V_turbo_level), 3);
    EXPECT_EQ(var_get(V_grip_limit), 23);
    EXPECT_EQ(var_get(V_wheel_marker_x), 151);
    EXPECT_EQ(var_get(V_wheel_marker_y), 167);
    EXPECT_EQ(var_get(V_knob_positions), CAR_AT + 32);
    EXPECT_EQ(var_get(V_gate_positions), CAR_AT + 60);
    EXPECT_EQ(var_get(V_gate_gears), CAR_AT + 268);
    EXPECT_EQ(var_get(V_gauge_kind), 0);
    EXPECT_EQ(var_get(V_speed_bar_vertical), filler_word(378));
    EXPECT_EQ(var_get(V_speed_bar_scale), filler_word(384));
    EXPECT_EQ(var_get(V_speed_digit_tag), filler_long(386));
    EXPECT_EQ(var_get(V_rpm_digit_positions), CAR_AT + 796);
    EXPECT_EQ(var_get(V_rpm_bar_vertical), filler_word(804));
    EXPECT_EQ(var_get(V_rpm_bar_base), filler_word(806));
    EXPECT_EQ(var_get(V_rpm_bar_scale), filler_word(810));
    EXPECT_EQ(var_get(V_needle_speed_table), 0u);
    // needle gauges take the two table addresses instead
    car.gauge_kind = 1;
    // The second record lies elsewhere, so an address written by this load can be told from one
    // left by the first.
    put_amiga_car(car, CAR_AT + 0x1000);
    EXPECT_EQ(var_get(V_gauge_kind), 1);
    EXPECT_EQ(var_get(V_needle_speed_table), CAR_AT + 0x1000 + 378);
    EXPECT_EQ(var_get(V_needle_rpm_table), CAR_AT + 0x1000 + 808);
    // Still the first record's address: loading a car with needle gauges leaves the digit
    // positions as they were.
    EXPECT_EQ(var_get(V_rpm_digit_positions), CAR_AT + 796);
}

// The argument is a change of gear: 3 from neutral gives gear 3, and 4 more would be 7 but is held
// to the top gear, 5. The knob's target is the gear's table entry plus a fixed offset, for gear 3
// x = 50 + 119 = 169.
TEST_F(SimTest, ShiftGearClampsAndPlacesTheKnob)
{
    EXPECT_EQ(shift_gear(3), 1);
    EXPECT_EQ(var_get(V_gear), 3);
    EXPECT_EQ(var_get(V_gear_ratio), int16_t(car.ratios[3]));
    EXPECT_EQ(var_get(V_knob_target_x), 11 + 13 * 3 + 128 - 9);
    EXPECT_EQ(var_get(V_knob_target_y), 7 + 9 * 3 + 44 - 13);
    EXPECT_EQ(var_get(V_shifting), 1);
    EXPECT_EQ(shift_gear(4), 1);
    EXPECT_EQ(var_get(V_gear), 5);
    // A change of 0 returns 0, ends the shift under way and puts the knob on its target at once,
    // without sliding.
    EXPECT_EQ(shift_gear(0), 0);
    EXPECT_EQ(var_get(V_shifting), 0);
    EXPECT_EQ(var_get(V_knob_x), var_get(V_knob_target_x));
}

TEST_F(SimTest, ShiftingDownFromNeutralStaysInNeutral)
{
    EXPECT_EQ(shift_gear(-1), 1);
    EXPECT_EQ(var_get(V_gear), 0);
    EXPECT_EQ(var_get(V_gear_ratio), 0);
    EXPECT_EQ(var_get(V_knob_target_x), 11 + 128 - 9);
}

// Cell 9 holds gear 48 % 7 = 6, which is above this car's top gear of 5: the cell's gear is taken
// as it stands, without the clamp that shift_gear applies.
TEST_F(SimTest, GateSelectTakesTheCellsGearAndPosition)
{
    gate_select(9);
    EXPECT_EQ(var_get(V_gear), (9 * 5 + 3) % 7);
    EXPECT_EQ(var_get(V_knob_target_x), 5 + 17 * 9 + 128 - 9);
    EXPECT_EQ(var_get(V_gate_cell, 0), 2);
    EXPECT_EQ(var_get(V_gate_cell, 1), 1);
    EXPECT_EQ(var_get(V_shifting), 1);
}

struct pedal_case {
    int16_t throttle;
    int change;  // sign of the speed change
};

// With no pedal in gear the speed must keep its value to the last bit, without even drag, and the
// step distance stays at the fixture's 0.
TEST_F(SimTest, InGearTheSpeedMovesOnlyWithAPedal)
{
    for (pedal_case c : {pedal_case{0, 0}, pedal_case{1, 1}, pedal_case{-1, -1}}) {
        in_gear(3, 0x2A3C71);
        for (int step = 0; step < 3; ++step) {
            var_set(V_throttle, c.throttle);
            engine_update();
        }
        int32_t d = var_get(V_car_speed) - 0x2A3C71;
        EXPECT_EQ((d > 0) - (d < 0), c.change) << c.throttle;
        if (c.change == 0) {
            EXPECT_EQ(var_get(V_step_distance), 0) << "no step was made";
        }
    }
}

TEST_F(SimTest, BrakingTakesItsLossThenDrag)
{
    in_gear(2, 0x2A3C71);
    var_set(V_throttle, -1);
    engine_update();
    // The drag is looked up with the speed after braking. 0x2A3C71 less 0x42000 is 0x261C71, whole
    // part 38, so entry 38 / 4 = 9; its value 4 costs 4 x 0x100 = 0x400 and leaves 0x261871.
    int32_t braked = 0x2A3C71 - 0x42000;
    uint8_t d = var_get(V_drag_table, (fix_int(braked) / 4) & 63);
    int32_t expect = braked + ((0 - int32_t(d) * 65536 * 4) >> 10);
    EXPECT_EQ(var_get(V_car_speed), expect);
    EXPECT_EQ(var_get(V_step_distance), expect >> 6);
}

// A clutch drop takes two steps: the first, during the shift, records the held clutch, and the
// next, with the shift over, lets it in. The halved revs then set the speed's whole part, 2605 x
// 256 / 0x2A37 = 61, and its fraction stays.
TEST_F(SimTest, ClutchDropFromNeutralHalvesTheRpm)
{
    var_set(V_car_speed, 0x00051234);
    shift_gear(1);
    engine_update();  // still shifting: the clutch is held
    EXPECT_EQ(var_get(V_clutch_hold), 1);
    var_set(V_shifting, 0);
    // The step made during the shift has already coasted, which takes from both speed and revs, so
    // both are set again before the clutch is let in.
    var_set(V_car_speed, 0x00051234);
    var_set(V_engine_rpm, 5210);
    engine_update();
    EXPECT_EQ(var_get(V_engine_rpm), 2605);
    EXPECT_EQ(fix_int(var_get(V_car_speed)), 2605 * 256 / 0x2A37);
    EXPECT_EQ(var_get(V_car_speed) & 0xFFFF, 0x1234);
    EXPECT_EQ(var_get(V_clutch_hold), 0);
    EXPECT_EQ(var_get(V_prev_gear), 1);
}

struct engine_case {
    const char* what;
    int16_t gear, throttle, rpm;
    int32_t speed;
    int16_t want_rpm;
    int32_t want_speed;
};

// The distance of a step is the new speed / 64, so it is derived from want_speed and needs no
// field of its own.
void expect_engine_step(const engine_case& c)
{
    EXPECT_EQ(var_get(V_engine_rpm), c.want_rpm) << c.what;
    EXPECT_EQ(var_get(V_car_speed), c.want_speed) << c.what;
    EXPECT_EQ(var_get(V_step_distance), c.want_speed >> 6) << c.what;
}

// In neutral the speed loses 0x7FFF, then any braking, then drag. The revs lose a 32nd, rounded
// down: 3000 loses 93, 32 loses 1, and 31 loses nothing and stays. The throttle adds 500 revs but
// no speed. A speed of 0x7FFE would end at -1 and is held to 0.
TEST_F(SimTest, NeutralLosesSpeedAndTheEngineRunsFree)
{
    // 0x123456 less 0x7FFF is 17.7: drag entry 4 (1); less 0x42000 it is
    // 13.6: entry 3 (2)
    const engine_case cases[] = {
        {"coast", 0, 0, 3000, 0x123456, 3000 - 93, 0x11B457 - 0x100},
        {"throttle", 0, 1, 3000, 0x123456, 3500, 0x11B457 - 0x100},
        {"brake", 0, -1, 3001, 0x123456, 3001 - 93, 0x11B457 - 0x42000 - 0x200},
        {"to a stop", 0, 0, 31, 0x7FFE, 31, 0},
        {"rpm 32", 0, 0, 32, 0x8000, 31, 1},
    };
    for (const engine_case& c : cases) {
        SetUp();
        var_set(V_car_speed, c.speed);
        var_set(V_engine_rpm, c.rpm);
        var_set(V_throttle, c.throttle);
        engine_update();
        expect_engine_step(c);
    }
}

// During a shift the throttle gives no pull and no revs, so its case ends like coasting. Unlike in
// neutral there is no loss of 0x7FFF, just drag and any braking.
TEST_F(SimTest, ShiftingCoastsWithTheClutchHeld)
{
    // 42.2: drag entry 10 (3); braked 38.0: entry 9 (4)
    const engine_case cases[] = {
        {"coast", 3, 0, 5000, 0x2A3C71, 5000 - 156, 0x2A3C71 - 0x300},
        {"throttle", 3, 1, 5000, 0x2A3C71, 5000 - 156, 0x2A3C71 - 0x300},
        {"brake", 3, -1, 4000, 0x2A3C71, 4000 - 125, 0x2A3C71 - 0x42000 - 0x400},
    };
    for (const engine_case& c : cases) {
        SetUp();
        in_gear(c.gear, c.speed);
        // 2 rather than 1 shows that V_clutch_hold takes the value of V_shifting and is not merely
        // set as a flag.
        var_set(V_shifting, 2);
        var_set(V_engine_rpm, c.rpm);
        var_set(V_throttle, c.throttle);
        engine_update();
        expect_engine_step(c);
        EXPECT_EQ(var_get(V_clutch_hold), 2) << c.what;
    }
}

// The revs come from the speed before the pull is added: in first gear 0x1234 x 0x2A37 >> 16 =
// 768, whereas the speed after the step would give 781. The rpm column stays 0 because in_gear
// supplies the starting revs.
TEST_F(SimTest, FirstGearPullsHalfAgainAsHard)
{
    // torque 79 at rpm 768 (gear 1) and 70 at 501 (gear 2); first gear
    // takes f x 3/2 and loses f / 32768 more
    const engine_case cases[] = {
        {"first", 1, 1, 0, 0x123456, 768, 0x12817E},
        {"second", 2, 1, 0, 0x123456, 501, 0x12517C},
        {"first, faster", 1, 1, 0, 0x2A3C71, 1782, 0x2A9C5F},
        {"third", 3, 1, 0, 0x2A3C71, 819, 0x2A5162},
    };
    for (const engine_case& c : cases) {
        SetUp();
        in_gear(c.gear, c.speed);
        var_set(V_throttle, 1);
        engine_update();
        expect_engine_step(c);
    }
}

struct clutch_case {
    const char* what;
    int16_t prev, gear, throttle, rpm;
    uint16_t ratio;  // 0: the gear's own
    int16_t want_rpm, want_speed_int, want_squeal;
};

// The drop needs three things: neutral before, more than 4000 revs and no braking. It then halves
// the revs, sets the speed from them and clears the squeal timer; otherwise the revs follow the
// speed and the timer keeps its 5.
TEST_F(SimTest, ClutchDropsFromNeutralAboveFourThousand)
{
    const int16_t keep = 5;  // the squeal timer before the step
    // With 2000 revs the dividend is 2000 x 256 = 512000, or 0x7D000. Ratio 8 gives 64000, which
    // fits 16 bits. Ratio 7 gives 73142, which does not, and ratio 0 cannot divide; both leave the
    // dividend's low word, 0xD000, as the speed. "Drop and drive" shows 1992 because the revs are
    // worked out again from the speed cut to 47.
    const clutch_case cases[] = {
        {"drop", 0, 1, 0, 4001, 0, 2000, 47, 0},
        {"4000", 0, 1, 0, 4000, 0, 768, 18, keep},
        {"drop and drive", 0, 1, 1, 4001, 0, 1992, 47, 0},
        {"braking", 0, 1, -1, 5000, 0, 594, 14, keep},
        {"from second", 2, 1, 0, 5000, 0, 768, 18, keep},
        {"ratio 0", 0, 1, 0, 4001, 0xFFFF, 2000, int16_t(0xD000), 0},
        {"quotient too big", 0, 1, 0, 4001, 7, 2000, int16_t(0xD000), 0},
        {"quotient fits", 0, 1, 0, 4001, 8, 2000, int16_t(64000), 0},
    };
    for (const clutch_case& c : cases) {
        SetUp();
        in_gear(c.gear, 0x123456);
        // 0 in the table already means the gear's own ratio, so 0xFFFF stands for a ratio of zero.
        if (c.ratio) var_set(V_gear_ratio, int16_t(c.ratio == 0xFFFF ? 0 : c.ratio));
        var_set(V_prev_gear, c.prev);
        var_set(V_clutch_hold, 1);
        var_set(V_squeal_timer, keep);
        var_set(V_engine_rpm, c.rpm);
        var_set(V_throttle, c.throttle);
        engine_update();
        EXPECT_EQ(var_get(V_engine_rpm), c.want_rpm) << c.what;
        EXPECT_EQ(fix_int(var_get(V_car_speed)), c.want_speed_int) << c.what;
        // With the throttle open the pull and drag of the same step change the fraction too, so it
        // is compared just for the cases without a pedal or with the brake's whole-unit loss left
        // out.
        if (c.throttle == 0) {
            EXPECT_EQ(var_get(V_car_speed) & 0xFFFF, 0x3456) << c.what;
        }
        EXPECT_EQ(var_get(V_squeal_timer), c.want_squeal) << c.what;
        EXPECT_EQ(var_get(V_prev_gear), c.gear) << c.what;
        EXPECT_EQ(var_get(V_clutch_hold), 0) << c.what;
    }
}

// The squeal needs a shift from first to second, no braking, and revs falling by more than 1600 to
// match the speed: 4601 to 3000 is 1601 and sets the timer to 11, while 4600 leaves it at 3.
TEST_F(SimTest, SecondGearSquealsWhenTheRpmFallsMoreThan1600)
{
    // 0x6CD500 in second gear is 3000 rpm
    const clutch_case cases[] = {
        {"1601", 1, 2, 0, 4601, 0, 3000, 0x6C, 11},
        {"1600", 1, 2, 0, 4600, 0, 3000, 0x6C, 3},
        {"throttle", 1, 2, 1, 4601, 0, 3000, 0x6C, 11},
        {"braking", 1, 2, -1, 4601, 0, 0, 0x6C, 3},
        {"from neutral", 0, 2, 0, 6000, 0, 3000, 0x6C, 3},
        {"first to third", 1, 3, 0, 6000, 0, 0, 0x6C, 3},
    };
    for (const clutch_case& c : cases) {
        SetUp();
        in_gear(c.gear, 0x6CD500);
        var_set(V_prev_gear, c.prev);
        var_set(V_clutch_hold, 1);
        var_set(V_squeal_timer, 3);
        var_set(V_engine_rpm, c.rpm);
        var_set(V_throttle, c.throttle);
        engine_update();
        EXPECT_EQ(var_get(V_squeal_timer), c.want_squeal) << c.what;
        // 0 in want_rpm means the revs are not compared; those cases are about the timer.
        if (c.want_rpm) {
            EXPECT_EQ(var_get(V_engine_rpm), c.want_rpm) << c.what;
        }
    }
}

struct auto_case {
    const char* what;
    int16_t near_end, demo, gear, rpm, shifting;
    int16_t want_gear, want_throttle;
    bool stepped;  // the car moved on and steered this step
};

// Demo mode shifts up above 6000 revs and otherwise holds the throttle open; near the stage's end
// the car shifts down at 4000 or less and otherwise brakes. The stage's end wins when both are
// set. An automatic shift ends the step at once, so the car does not move on and the pedal stays
// at 0.
TEST_F(SimTest, DemoShiftsUpAndTheStageEndShiftsDown)
{
    const auto_case cases[] = {
        {"demo 6001", 0, 1, 2, 6001, 0, 3, 0, false},
        {"demo 6000", 0, 1, 2, 6000, 0, 2, 1, true},
        {"demo top gear", 0, 1, 5, 6500, 0, 5, 1, true},
        {"demo shifting", 0, 1, 2, 6500, 1, 2, 1, true},
        {"end 4000", 1, 0, 3, 4000, 0, 2, 0, false},
        {"end 4001", 1, 0, 3, 4001, 0, 3, -1, true},
        {"end before demo", 1, 1, 3, 6500, 0, 3, -1, true},
    };
    for (const auto_case& c : cases) {
        SetUp();
        in_gear(c.gear, 0x123456);
        var_set(V_near_end, c.near_end);
        var_set(V_demo_mode, c.demo);
        var_set(V_shifting, c.shifting);
        var_set(V_engine_rpm, c.rpm);
        // These starting values differ from what a shift or a full step would write, so the checks
        // below can tell which of the two happened. The step distance also shows that a pedal
        // chosen in this step does not change the distance yet.
        var_set(V_step_distance, 0x4321);
        var_set(V_knob_timer, 2);
        var_set(V_knob_visible, 0);
        var_set(V_fire_was_held, 1);
        sim_controls();
        EXPECT_EQ(var_get(V_gear), c.want_gear) << c.what;
        EXPECT_EQ(var_get(V_throttle), c.want_throttle) << c.what;
        // a shift under way coasts, which takes a new step distance
        EXPECT_EQ(var_get(V_step_distance) == 0x4321, !c.shifting) << c.what;
        EXPECT_EQ(var_get(V_road_position), 30 * FIX_ONE + (c.stepped ? var_get(V_step_distance) : 0)) << c.what;
        EXPECT_EQ(var_get(V_fire_was_held), c.stepped ? 0 : 1) << c.what;
        EXPECT_EQ(var_get(V_knob_timer), c.stepped ? 2 : 7) << c.what;
        EXPECT_EQ(var_get(V_knob_visible), c.stepped ? 0 : -1) << c.what;
        if (c.stepped) {
            EXPECT_EQ(var_get(V_joy_last), c.near_end ? 5 : 1) << c.what;
        }
    }
}

// 7130 is the redline itself and does not count; 7131 counts on every step, and the tenth sets the
// crash state. The count is back at 0 afterwards.
TEST_F(SimTest, TenStepsOverTheRedlineBlowTheEngine)
{
    for (int16_t rpm : {int16_t(7130), int16_t(7131)}) {
        SetUp();
        in_gear(4, 0);
        for (int step = 1; step <= 10; ++step) {
            var_set(V_engine_rpm, rpm);
            sim_controls();
            if (step < 10) {
                ASSERT_EQ(g_sim.crash_state, 0) << step;
            }
        }
        EXPECT_EQ(g_sim.crash_state, rpm > 7130 ? 1 : 0) << rpm;
        EXPECT_EQ(var_get(V_overrev_steps), 0);
    }
}

// Unlike an automatic shift, the player's shift lets the step go on, so the car still moves by the
// old step distance. V_fire_was_held then blocks a further shift until the button is let go.
TEST_F(SimTest, FireWithTheStickUpShiftsUp)
{
    g_sim_hooks.joy_fire = [] { return 1; };
    g_sim_hooks.joy_dir = [] {
        var_set(V_joy_code, 1);
        return 1;
    };
    in_gear(2, 0x100000);
    var_set(V_step_distance, 0x4321);
    sim_controls();
    EXPECT_EQ(var_get(V_gear), 3);
    EXPECT_EQ(var_get(V_fire_was_held), 1);
    EXPECT_EQ(var_get(V_road_position), 30 * FIX_ONE + 0x4321);
    sim_controls();  // still held: no second shift
    EXPECT_EQ(var_get(V_gear), 3);
}

// sound is the target expected with g_original_bugs at 0, bugged the one with it at 1; they differ
// where the quotient does not fit 16 bits.
struct target_case {
    int16_t curve;
    int32_t step;
    int32_t sound, bugged;
};

// The whole part of the curve is divided by step >> 8. For 0x30000 that is 87 x 65536 / 768 =
// 7424, times 128. For 0x0180 the divisor is 1 and the quotient 5701632 is too big, so it becomes
// 32767, or -32768 for a left-hand sign. For 0x00FF the divisor would be 0, and the curve is only
// shifted.
TEST_F(SimTest, WheelTargetSaturatesWhenTheQuotientOverflows)
{
    const target_case cases[] = {
        {87, 0x00FF, (87 << 16) >> 9, (87 << 16) >> 9},
        {87, 0x30000, (87 * 65536 / 768) * 128, (87 * 65536 / 768) * 128},
        {87, 0x0180, 32767 * 128, 0},
        {-87, 0x0180, -32768 * 128, 0},
    };
    for (int bugs = 0; bugs < 2; ++bugs)
        for (const target_case& c : cases) {
            g_original_bugs = uint8_t(bugs);
            // The added 0x3FF is a fraction that must not reach the target.
            var_set(V_curve_sum, int32_t(c.curve) * 65536 + 0x3FF);
            var_set(V_step_distance, c.step);
            lateral_physics();
            EXPECT_EQ(var_get(V_wheel_target), bugs ? c.bugged : c.sound) << c.curve << " " << c.step;
        }
}

// The crash comes when the left width plus the drawn position is 220 or less. The position is 21,
// so 205 gives 226 and passes, and 199 gives exactly 220.
TEST_F(SimTest, RoadEdgeCrashes)
{
    var_set(V_drawn_lateral, 0x00150000);
    var_set(V_road_left_width, 205);
    lateral_physics();
    EXPECT_EQ(g_sim.crash_state, 0);
    var_set(V_road_left_width, 199);
    lateral_physics();
    EXPECT_EQ(g_sim.crash_state, 1);
}

TEST_F(SimTest, GripLostCapsTheSideForceAndSlows)
{
    var_set(V_side_force, 0xFFD00000);  // -48.0
    var_set(V_car_speed, 0x123456);
    var_set(V_surface_code, 0x21);
    grip_check();
    // The surface lowers the grip limit from 23 to 8, so a side force of 48 is 40 over it. The
    // slide is -(77 x 40) >> 8 = -13, since the shift rounds a negative number down.
    int limit = 23 * 0x6300 >> 16;
    EXPECT_EQ(var_get(V_skid_sound), 5);
    EXPECT_EQ(var_get(V_skid_level), 48 - limit);
    EXPECT_EQ(var_get(V_side_force), -limit * 65536);
    EXPECT_EQ(var_get(V_slide), -(77 * (48 - limit)) >> 8);
    EXPECT_EQ(var_get(V_car_speed), 0x123456 - 0x4000);
    EXPECT_EQ(var_get(V_surface_code), 0);
}

// Across, the knob goes 10, 14, 18, 19, and each of these three moves shows it once. The fourth
// call finds it at rest and takes the timer from 7 to 6; it is hidden when the timer reaches 0.
TEST_F(SimTest, KnobSlidesToItsTargetAndHidesAfterRest)
{
    // Static because a lambda without captures cannot reach ordinary local variables.
    static int shows, hides;
    shows = hides = 0;
    g_sim_hooks.knob_sprites_show = [](int, int) { ++shows; };
    g_sim_hooks.knob_sprites_hide = [] { ++hides; };
    var_set(V_gate_drawn, 0, 1);
    var_set(V_gate_drawn, 1, 1);
    var_set(V_knob_x, 10);
    var_set(V_knob_y, 10);
    var_set(V_knob_target_x, 19);
    var_set(V_knob_target_y, 3);
    var_set(V_knob_visible, -1);
    knob_update();
    EXPECT_EQ(var_get(V_knob_x), 14);
    EXPECT_EQ(var_get(V_knob_y), 3);
    for (int i = 0; i < 3; ++i) knob_update();
    EXPECT_EQ(var_get(V_knob_x), 19);
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(var_get(V_knob_timer), 6);
    for (int i = 0; i < 5; ++i) knob_update();
    EXPECT_EQ(hides, 0);
    EXPECT_EQ(var_get(V_knob_timer), 1);
    knob_update();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(var_get(V_knob_visible), 0);
    EXPECT_EQ(var_get(V_knob_shown), 0);
    EXPECT_EQ(var_get(V_knob_shown_pos, 0), 0);
}

}  // namespace

namespace {

int knob_hides;

struct knob_case {
    int16_t x, y, tx, ty, want_x, want_y;
};

// A distance shorter than a step lands exactly on the target, as 22 to 21 does, and 40 to 31 stops
// at 32 after moving 8. Any move restarts the rest timer at 7.
TEST_F(SimTest, KnobStepsFourAcrossAndEightDown)
{
    // clang-format off
    const knob_case cases[] = {
        {10, 10, 19, 3, 14, 3}, {30, 0, 21, 20, 26, 8}, {22, 18, 21, 20, 21, 20}, {-5, 40, -5, 31, -5, 32},
    };
    // clang-format on
    for (const knob_case& c : cases) {
        SetUp();
        var_set(V_gate_drawn, 0, 1);
        var_set(V_gate_drawn, 1, 1);
        var_set(V_knob_x, c.x);
        var_set(V_knob_y, c.y);
        var_set(V_knob_target_x, c.tx);
        var_set(V_knob_target_y, c.ty);
        var_set(V_knob_visible, -1);
        knob_update();
        EXPECT_EQ(var_get(V_knob_x), c.want_x) << c.x << ", " << c.y;
        EXPECT_EQ(var_get(V_knob_y), c.want_y) << c.x << ", " << c.y;
        EXPECT_EQ(var_get(V_knob_shown_pos, 0), c.want_x);
        EXPECT_EQ(var_get(V_knob_shown_pos, 1), c.want_y);
        EXPECT_EQ(var_get(V_knob_timer), 7);
        EXPECT_EQ(var_get(V_knob_shown), 1);
    }
}

struct rest_case {
    int16_t timer, gearbox_mode;
    int16_t want_timer, want_visible;
};

// The timer stops at 0 and does not go negative. At 0 the knob is hidden, unless V_gearbox_mode is
// set, which keeps it in view.
TEST_F(SimTest, KnobAtRestCountsDownAndStaysWhileTheGateIsInUse)
{
    const rest_case cases[] = {{3, 0, 2, -1}, {1, 0, 0, 0}, {1, 1, 0, -1}, {0, 1, 0, -1}, {0, 0, 0, 0}};
    for (const rest_case& c : cases) {
        SetUp();
        knob_hides = 0;
        g_sim_hooks.knob_sprites_hide = [] { ++knob_hides; };
        for (int v = 0; v < 2; ++v) var_set(V_gate_drawn, v, 1);
        var_set(V_knob_x, 40);
        var_set(V_knob_y, 50);
        var_set(V_knob_target_x, 40);
        var_set(V_knob_target_y, 50);
        var_set(V_knob_shown_pos, 0, 40);
        var_set(V_knob_shown_pos, 1, 50);
        var_set(V_knob_shown, 1);
        var_set(V_knob_visible, -1);
        var_set(V_knob_timer, c.timer);
        var_set(V_gearbox_mode, c.gearbox_mode);
        // Coming to rest is what ends a shift, so this flag must be cleared whether the knob stays
        // or hides.
        var_set(V_shifting, 1);
        knob_update();
        EXPECT_EQ(var_get(V_shifting), 0) << c.timer << " " << c.gearbox_mode;
        EXPECT_EQ(var_get(V_knob_timer), c.want_timer) << c.timer << " " << c.gearbox_mode;
        EXPECT_EQ(var_get(V_knob_visible), c.want_visible) << c.timer << " " << c.gearbox_mode;
        EXPECT_EQ(var_get(V_knob_shown_pos, 0), c.want_visible ? 40 : 0);
        EXPECT_EQ(knob_hides, c.want_visible ? 0 : 1);
        EXPECT_EQ(var_get(V_knob_shown), c.want_visible ? 1 : 0);
    }
}

// With the gate drawn in just one of the two views the knob does not slide, so x stays at 10. It
// is hidden if it is shown but no longer meant to be visible, and a knob already hidden is not
// hidden again.
TEST_F(SimTest, WithoutTheGateInBothViewsTheKnobOnlyHides)
{
    // shown, visible, hides
    const int16_t cases[][3] = {{1, 0, 1}, {1, -1, 0}, {0, 0, 0}};
    for (int view = 0; view < 2; ++view)
        for (const auto& c : cases) {
            SetUp();
            knob_hides = 0;
            g_sim_hooks.knob_sprites_hide = [] { ++knob_hides; };
            var_set(V_gate_drawn, view, 1);
            var_set(V_knob_x, 10);
            var_set(V_knob_target_x, 30);
            var_set(V_knob_shown, c[0]);
            var_set(V_knob_visible, c[1]);
            knob_update();
            EXPECT_EQ(knob_hides, c[2]) << view << " " << c[0] << " " << c[1];
            EXPECT_EQ(var_get(V_knob_shown), c[2] ? 0 : c[0]);
            EXPECT_EQ(var_get(V_knob_x), 10);
        }
}

}  // namespace
