#include "sim_setup.h"

namespace {

// Joystick codes of the fixture's tables.
constexpr int16_t STICK_NONE = 0, STICK_LEFT = 3, STICK_RIGHT = 7;

// The state one sideways step starts from; the widths keep clear of the
// edges unless a case is about them.
struct lateral_state {
    int32_t curve_sum = 0, wheel_angle = 0, step = 0, lateral = 100 * FIX_ONE;
    int16_t stick = STICK_NONE, left = 700, right = 511;
};

struct lateral_result {
    int32_t next, force, slide, lateral;
};

lateral_result step_from(const lateral_state& s)
{
    var_set(V_curve_sum, s.curve_sum);
    var_set(V_wheel_angle, s.wheel_angle);
    var_set(V_step_distance, s.step);
    var_set(V_lateral, s.lateral);
    var_set(V_joy_code, s.stick);
    var_set(V_road_left_width, s.left);
    var_set(V_road_right_width, s.right);
    lateral_physics();
    return {var_get(V_lateral_next), var_get(V_side_force), var_get(V_slide), var_get(V_lateral)};
}

struct lateral_case {
    const char* what;
    lateral_state from;
    lateral_result want;
};

TEST_F(SimTest, OneSidewaysStepFromFixedStates)
{
    const int32_t L = 100 * FIX_ONE;
    // clang-format off
    const lateral_case cases[] = {
        // the curve pushes outward by c - c/4; the slide takes c/16 + 1
        {"curve 5", {5 * FIX_ONE + 0x3FFF}, {L - 0x3C000, 0, 0x5001, L - 0x3C000}},
        {"curve -7", {-7 * FIX_ONE + 0x1234}, {L + 0x54000, 0, -0x7000 + 1, L + 0x54000}},
        // a turned wheel at speed: 8 x 0x380 x 0x2A, of which f/4 - f/16 moves the car
        {"wheel 3.5 at speed", {0, 0x38000, 0x2A00}, {L + 0x12600 - 0x4980, 0x49800, -0x1260 + 1, L + 0x12600 - 0x4980}},
        // the stick turns the wheel back and adds the left help
        {"left, help", {0, 0x38000, 0x2A00, L, STICK_LEFT}, {L - 0x18000 + 0x6000, -0x60000, 0x1800 + 1, L - 0x12000}},
        // near the left edge (lw + l below 350) a right turn gets the right help
        {"right near left edge", {0, 0, 0x2A00, 20 * FIX_ONE, STICK_RIGHT, 320},
         {20 * FIX_ONE + 0x1D400 - 0x7500, 0x60000 + 0x15000, -0x1D40 + 1, 20 * FIX_ONE + 0x1D400 - 0x7500}},
        // at lw + l = 350 the right help needs rw - 350 - l >= 0
        {"right at 350, rw short", {0, 0, 0x2A00, 30 * FIX_ONE, STICK_RIGHT, 320, 379},
         {30 * FIX_ONE + 0x5400 - 0x1500, 0x15000, -0x540 + 1, 30 * FIX_ONE + 0x5400 - 0x1500}},
        {"right at 350, rw enough", {0, 0, 0x2A00, 30 * FIX_ONE, STICK_RIGHT, 320, 380},
         {30 * FIX_ONE + 0x1D400 - 0x7500, 0x75000, -0x1D40 + 1, 30 * FIX_ONE + 0x1D400 - 0x7500}},
        {"right at 349", {0, 0, 0x2A00, 30 * FIX_ONE, STICK_RIGHT, 319, 379},
         {30 * FIX_ONE + 0x1D400 - 0x7500, 0x75000, -0x1D40 + 1, 30 * FIX_ONE + 0x1D400 - 0x7500}},
        // a wheel already right of its target clears the right help; the rate is 1.0
        {"right, wheel past target", {0, 0x20000, 0, 20 * FIX_ONE, STICK_RIGHT, 320}, {20 * FIX_ONE, 0, 1, 20 * FIX_ONE}},
        // and a wheel left of it clears the left help
        {"left, wheel short of target", {0, -0x20000, 0, L, STICK_LEFT}, {L, 0, 1, L}},
        // a centred wheel keeps both helps
        {"left, wheel on target", {0, 0, 0, L, STICK_LEFT}, {L - 0x18000 + 0x6000, -0x60000, 0x1800 + 1, L - 0x12000}},
        // the side position is held to 1000 either way, its fraction kept
        {"clamp high", {-7 * FIX_ONE, 0, 0, 999 * FIX_ONE}, {1000 * FIX_ONE + 0x4000, 0, -0x7000 + 1, 1000 * FIX_ONE + 0x4000}},
        {"clamp low", {7 * FIX_ONE, 0, 0, -999 * FIX_ONE}, {int32_t(0xFC18C000), 0, 0x7001, int32_t(0xFC18C000)}},
    };
    // clang-format on
    for (const lateral_case& c : cases) {
        SetUp();
        const lateral_result r = step_from(c.from);
        EXPECT_EQ(r.next, c.want.next) << c.what;
        EXPECT_EQ(r.force, c.want.force) << c.what;
        EXPECT_EQ(r.slide, c.want.slide) << c.what;
        EXPECT_EQ(r.lateral, c.want.lateral) << c.what;
        EXPECT_EQ(g_sim.crash_state, 0) << c.what;
    }
}

TEST_F(SimTest, SteeringRatesFollowTheWheelsDistanceFromItsTarget)
{
    // wheel angle, stick, angle after
    const int32_t cases[][3] = {
        {0x8000, STICK_LEFT, 0x8000 - FIX_ONE},  // closer than 1.0: the rate is 1.0
        {0x28000, STICK_LEFT, 0},                // 2.5 away: 2.5
        {7 * FIX_ONE, STICK_LEFT, FIX_ONE},      // at most 6.0
        {-7 * FIX_ONE, STICK_RIGHT, -FIX_ONE},
        {-0x28000, STICK_RIGHT, 0},
        {0x28000, STICK_RIGHT, 0x38000},  // away from the target: 1.0
        {-0x28000, STICK_LEFT, -0x38000},
        {0, STICK_RIGHT, FIX_ONE},
    };
    for (const auto& c : cases) {
        SetUp();
        step_from({0, c[0], 0, 100 * FIX_ONE, int16_t(c[1])});
        EXPECT_EQ(var_get(V_wheel_angle), c[2]) << c[0] << " stick " << c[1];
    }
}

TEST_F(SimTest, DirectSteeringMovesTheCarAndCentresTheWheel)
{
    var_set(V_direct_steering, 1);
    step_from({0, 0x30000, 0, 100 * FIX_ONE, STICK_LEFT});
    EXPECT_EQ(var_get(V_lateral), 88 * FIX_ONE);
    EXPECT_EQ(var_get(V_wheel_angle), 0);
    step_from({0, 0x30000, 0, 100 * FIX_ONE, STICK_RIGHT});
    EXPECT_EQ(var_get(V_lateral), 112 * FIX_ONE);
    step_from({0, 0x30000, 0, 100 * FIX_ONE, STICK_NONE});
    EXPECT_EQ(var_get(V_lateral), 100 * FIX_ONE);
    EXPECT_EQ(var_get(V_wheel_angle), 0);
}

TEST_F(SimTest, AutopilotStepsTheCarTowardTheLaneCentre)
{
    // lateral integer part before and after; the fraction stays
    const int16_t cases[][2] = {{100, 90}, {91, 81}, {90, 80}, {85, 80}, {80, 80}, {75, 80}, {70, 80}, {60, 70}, {-30, -20}};
    for (const auto& c : cases) {
        SetUp();
        var_set(V_autopilot, 1);
        step_from({-7 * FIX_ONE, 0, 0, c[0] * FIX_ONE + 0x1357});
        EXPECT_EQ(var_get(V_lateral), c[1] * FIX_ONE + 0x1357) << c[0];
        EXPECT_EQ(var_get(V_lateral_next), c[0] * FIX_ONE + 0x1357 + 0x54000) << c[0];
    }
}

struct edge_case {
    int16_t left, right, drawn;
    bool crash;
};

TEST_F(SimTest, RoadEdgesCrashOnlyWhileThePlayerSteers)
{
    // clang-format off
    const edge_case cases[] = {
        {320, 511, -100, true}, {320, 511, -99, false}, {220, 900, 0, true}, {221, 900, 0, false},
        {700, 511, 319, true},  {700, 511, 318, false}, {700, 192, 0, true}, {700, 193, 0, false},
    };
    // clang-format on
    for (int autopilot : {0, 1})
        for (const edge_case& c : cases) {
            SetUp();
            var_set(V_autopilot, int16_t(autopilot));
            var_set(V_drawn_lateral, c.drawn * FIX_ONE + 0xFFFF);
            step_from({0, 0, 0, 100 * FIX_ONE, STICK_NONE, c.left, c.right});
            EXPECT_EQ(g_sim.crash_state, c.crash && !autopilot ? 1 : 0)
                << c.left << " " << c.right << " " << c.drawn << " autopilot " << autopilot;
        }
}

TEST_F(SimTest, WideRoadSlowsTheFirstCarToThreeQuartersOfTheLimit)
{
    for (int16_t right : {int16_t(599), int16_t(600)}) {
        SetUp();
        var_set(V_speed_limit, 53);
        var_set(V_traffic_a_speed, 0, 0x12345);
        step_from({0, 0, 0, 100 * FIX_ONE, STICK_NONE, 700, right});
        EXPECT_EQ(var_get(V_traffic_a_speed, 0), right > 599 ? 53 * 768 : 0x12345) << right;
        EXPECT_EQ(var_get(V_traffic_a_speed, 1), 0) << right;
    }
}

struct grip_case {
    int32_t wheel;  // with a step of 0x1000 the side force is 8 x (wheel >> 8) x 16
    int32_t force;
    bool lost;
};

TEST_F(SimTest, GripIsLostFromTheLimitOn)
{
    const grip_case cases[] = {
        {45 * FIX_ONE, 0x168000, false},       // 22.5
        {47 * FIX_ONE, 23 * FIX_ONE, true},    // 23.5 held to 23.0
        {-45 * FIX_ONE, -23 * FIX_ONE, true},  // -22.5 has a high word of -23
        {-43 * FIX_ONE, -0x158000, false},     // -21.5
    };
    for (const grip_case& c : cases) {
        SetUp();
        shift_gear(3);
        var_set(V_car_speed, 0x123456);
        var_set(V_engine_rpm, 1234);
        step_from({0, c.wheel, 0x1000});
        const int16_t rpm = int16_t((uint32_t((0x123456 - 0x4000) >> 8) * car.ratios[3]) >> 16);
        EXPECT_EQ(var_get(V_engine_rpm), c.lost ? rpm : 1234) << c.wheel;
        EXPECT_EQ(var_get(V_side_force), c.force) << c.wheel;
        EXPECT_EQ(var_get(V_car_speed), c.lost ? 0x123456 - 0x4000 : 0x123456) << c.wheel;
        EXPECT_EQ(var_get(V_skid_level), 0) << c.wheel;
    }
}

TEST_F(SimTest, SlidingPastTheLimitAddsToTheSlideBySkid)
{
    // side force high word, skid level, slide from grip_check
    const int32_t cases[][3] = {{24, 1, 0}, {27, 4, 1}, {-27, 4, -2}, {23 + 64, 64, 19}, {23 + 90, 64, 19}, {22, 0, 0}};
    for (const auto& c : cases) {
        SetUp();
        var_set(V_side_force, c[0] * FIX_ONE + 0x10);
        grip_check();
        EXPECT_EQ(var_get(V_skid_level), c[1]) << c[0];
        EXPECT_EQ(var_get(V_slide), c[2]) << c[0];
        EXPECT_EQ(var_get(V_skid_sound), 0) << c[0];
    }
}

}  // namespace
