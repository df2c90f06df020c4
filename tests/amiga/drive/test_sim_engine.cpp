#include "sim_setup.h"

namespace {

void in_gear(int g, int32_t speed)
{
    shift_gear(g);
    var_set(V_shifting, 0);
    var_set(V_clutch_hold, 0);
    var_set(V_car_speed, speed);
    sim_speed_to_rpm();
}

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
    EXPECT_EQ(var_get(V_speed_bar_base), int16_t(uint16_t(((380 * 3 + 5) & 0xFF) << 8 | ((381 * 3 + 5) & 0xFF))));
    EXPECT_EQ(var_get(V_rpm_digit_tag), amem_rd32(CAR_AT + 812));
}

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
    EXPECT_EQ(shift_gear(0), 0);
    EXPECT_EQ(var_get(V_shifting), 0);
    EXPECT_EQ(var_get(V_knob_x), var_get(V_knob_target_x));
}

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
    int32_t braked = 0x2A3C71 - 0x42000;
    uint8_t d = var_get(V_drag_table, (fix_int(braked) / 4) & 63);
    int32_t expect = braked + ((0 - int32_t(d) * 65536 * 4) >> 10);
    EXPECT_EQ(var_get(V_car_speed), expect);
    EXPECT_EQ(var_get(V_step_distance), expect >> 6);
}

TEST_F(SimTest, ClutchDropFromNeutralHalvesTheRpm)
{
    var_set(V_car_speed, 0x00051234);
    shift_gear(1);
    engine_update();  // still shifting: the clutch is held
    EXPECT_EQ(var_get(V_clutch_hold), 1);
    var_set(V_shifting, 0);
    var_set(V_car_speed, 0x00051234);
    var_set(V_engine_rpm, 5210);
    engine_update();
    EXPECT_EQ(var_get(V_engine_rpm), 2605);
    EXPECT_EQ(fix_int(var_get(V_car_speed)), 2605 * 256 / 0x2A37);
    EXPECT_EQ(var_get(V_car_speed) & 0xFFFF, 0x1234);
    EXPECT_EQ(var_get(V_clutch_hold), 0);
    EXPECT_EQ(var_get(V_prev_gear), 1);
}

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

struct target_case {
    int16_t curve;
    int32_t step;
    int32_t sound, bugged;
};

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
            var_set(V_curve_sum, int32_t(c.curve) * 65536 + 0x3FF);
            var_set(V_step_distance, c.step);
            lateral_physics();
            EXPECT_EQ(var_get(V_wheel_target), bugs ? c.bugged : c.sound) << c.curve << " " << c.step;
        }
}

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
    int limit = 23 * 0x6300 >> 16;
    EXPECT_EQ(var_get(V_skid_sound), 5);
    EXPECT_EQ(var_get(V_skid_level), 48 - limit);
    EXPECT_EQ(var_get(V_side_force), -limit * 65536);
    EXPECT_EQ(var_get(V_slide), -(77 * (48 - limit)) >> 8);
    EXPECT_EQ(var_get(V_car_speed), 0x123456 - 0x4000);
    EXPECT_EQ(var_get(V_surface_code), 0);
}

TEST_F(SimTest, KnobSlidesToItsTargetAndHidesAfterRest)
{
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
