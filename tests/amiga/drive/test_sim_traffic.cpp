/*
 * Checks the traffic step at its exact limits: lanes, collisions, spacing between cars, dropping
 * of distant cars, and the police car from chase to departure. The fixture fixes the player at RP
 * and offers helpers that fill one slot of table A, for cars going the same way, or table B, for
 * oncoming ones. A step moves the cars first and judges them afterwards, so starting positions are
 * set back by one step's speed. A zero position marks an empty slot, and lane 1000 keeps a car
 * clear of the player.
 */
#include "sim_setup.h"

namespace {

constexpr int POLICE = 5;
constexpr int32_t RP = 0x00C81357;  // the player at 200.07, lateral 100
// This has to stay the whole part of RP, 0xC8, because step() passes it as the player's segment.
constexpr int16_t P = 200;

class TrafficTest : public SimTest {
protected:
    // Tests call this again for each case in their loops, so a case starts with empty tables and
    // no crash. The long road keeps its end out of the way.
    void SetUp() override
    {
        SimTest::SetUp();
        var_set(V_road_position, RP);
        var_set(V_road_length, 2000);
    }
    // With the default speed of 0 the car is judged exactly where it is put.
    static void car_a(int i, int16_t lane, int32_t pos, int32_t speed = 0)
    {
        var_set(V_traffic_a_lane, i, lane);
        var_set(V_traffic_a_pos, i, pos);
        var_set(V_traffic_a_speed, i, speed);
    }
    static void car_b(int j, int16_t lane, int32_t pos, int32_t speed = 0)
    {
        var_set(V_traffic_b_lane, j, lane);
        var_set(V_traffic_b_pos, j, pos);
        var_set(V_traffic_b_speed, j, speed);
    }
    static int32_t pos_a(int i) { return var_get(V_traffic_a_pos, i); }
    static int32_t pos_b(int j) { return var_get(V_traffic_b_pos, j); }
    static void step() { traffic_update(P); }
};

// The lane given, the player at lateral 100: in lane from -130 to 330.
TEST_F(TrafficTest, CarsAreInLaneWithin230EitherSide)
{
    const int16_t lanes[] = {-131, -130, 100, 330, 331};
    for (int16_t lane : lanes) {
        const bool in = lane >= -130 && lane <= 330;
        // with the player: a car 3.0 ahead after its move crashes
        SetUp();
        car_a(0, lane, RP + 3 * FIX_ONE - 0x8000, 0x8000);
        step();
        EXPECT_EQ(g_sim.crash_state, in ? 1 : 0) << lane;
        SetUp();
        car_b(1, lane, RP + 3 * FIX_ONE + 0x8000, 0x8000);
        step();
        EXPECT_EQ(g_sim.crash_state, in ? 1 : 0) << "oncoming " << lane;
        // with another car: car 0 (lane 100) closing on car 2 stays 7.0 behind
        SetUp();
        // 30 ahead is outside the player's collision window and inside the range where cars are
        // kept. Car 0 moves from 1.5 to 1.0 behind car 2, too close, and is set back to 7.0 if the
        // lanes match.
        const int32_t q = RP + 30 * FIX_ONE;
        car_a(2, lane, q);
        car_a(0, 100, q - 0x18000, 0x8000);
        step();
        EXPECT_EQ(pos_a(0), in ? q - 7 * FIX_ONE : q - FIX_ONE) << "car " << lane;
    }
}

struct meet_case {
    int32_t d;  // where the car ends up relative to the player
    int16_t crash;
    bool passed;
};

// After the move, a car from 2.0 to 6.0 ahead crashes. One below 2.0, down to 12.0 behind, is
// passed and set to exactly 12.0 behind. Outside that window nothing happens.
TEST_F(TrafficTest, CollisionWindowRunsFromTwelveBehindToSixAhead)
{
    // clang-format off
    const meet_case cases[] = {
        {6 * FIX_ONE + 1, 0, false}, {6 * FIX_ONE, 1, false},      {2 * FIX_ONE, 1, false},
        {2 * FIX_ONE - 1, 0, true},  {-12 * FIX_ONE, 0, true},     {-12 * FIX_ONE - 1, 0, false},
    };
    // clang-format on
    for (int slot : {0, 3, POLICE})
        for (const meet_case& c : cases) {
            SetUp();
            car_a(slot, 100, RP + c.d - 0x9000, 0x9000);
            step();
            // Hitting the police car gives crash state 2, other cars give 1.
            const int16_t crash = c.crash && slot == POLICE ? 2 : c.crash;
            EXPECT_EQ(g_sim.crash_state, crash) << slot << " " << c.d;
            EXPECT_EQ(pos_a(slot), c.passed ? RP - 12 * FIX_ONE : RP + c.d) << slot << " " << c.d;
            EXPECT_EQ(var_get(V_traffic_a_passed, slot), c.passed ? 0x0100 : 0) << slot << " " << c.d;
        }
}

TEST_F(TrafficTest, PoliceStoppingThePlayerDoesNotCrashIntoIt)
{
    // Siren state 10 alone lets the police car stand 4 ahead without a crash; its neighbours 9 and
    // 11 do not.
    for (int16_t siren : {int16_t(9), int16_t(10), int16_t(11)}) {
        SetUp();
        var_set(V_siren_state, siren);
        car_a(POLICE, 100, RP + 4 * FIX_ONE);
        step();
        EXPECT_EQ(g_sim.crash_state, siren == 10 ? 0 : 2) << siren;
    }
}

TEST_F(TrafficTest, SoftCollisionsPutThePlayerSixBehind)
{
    var_set(V_soft_collisions, 1);
    car_a(1, 100, RP + 5 * FIX_ONE - 0x8000, 0x8000);
    step();
    EXPECT_EQ(g_sim.crash_state, 0);
    // The car ends 5 ahead and the player is put 6 behind it, so he loses one segment: 5 - 6 = -1.
    EXPECT_EQ(var_get(V_road_position), RP - FIX_ONE);
    EXPECT_EQ(pos_a(1), RP + 5 * FIX_ONE);
}

TEST_F(TrafficTest, CarsAreDroppedPast69AheadOrBelow40Behind)
{
    // segments from the player, kept
    const std::pair<int16_t, bool> cases[] = {{69, true}, {70, false}, {-40, true}, {-41, false}};
    for (int slot : {0, 4, POLICE})
        for (auto [ahead, kept] : cases) {
            SetUp();
            // Whole segments decide, so the fraction is there to show that it neither drops a car
            // early nor gets lost.
            const int32_t pos = (P + ahead) * FIX_ONE + 0x2468;
            car_a(slot, 1000, pos);
            step();
            EXPECT_EQ(pos_a(slot), kept ? pos : 0) << slot << " " << ahead;
        }
    // oncoming cars stay while more than 40 behind is not reached
    for (auto [behind, kept] : {std::pair{-39, true}, std::pair{-40, false}}) {
        // Oncoming cars go one segment sooner than the others: -40 is already too far behind.
        SetUp();
        const int32_t pos = (P + behind) * FIX_ONE + 0x2468;
        car_b(3, 1000, pos);
        step();
        EXPECT_EQ(pos_b(3), kept ? pos : 0) << behind;
    }
}

TEST_F(TrafficTest, ACarMovedOntoZeroIsKeptApart)
{
    var_set(V_road_position, 5 * FIX_ONE);
    // Both cars would land on 0 and look like empty slots. They are put two segments further on in
    // their own direction instead, 2 for table A and -2 for table B.
    car_a(2, 1000, -0x8000, 0x8000);
    car_b(2, 1000, 0x18000, 0x18000);
    traffic_update(5);
    EXPECT_EQ(pos_a(2), 2 * FIX_ONE);
    EXPECT_EQ(pos_b(2), -2 * FIX_ONE);
}

TEST_F(TrafficTest, CarsKeepSevenApartAndEqualPositionsStay)
{
    const int32_t q = RP + 30 * FIX_ONE;
    // where car 0 would get to, relative to car 2; where it is kept
    const std::pair<int32_t, int32_t> ahead[] = {
        {0, 0}, {-1, -7 * FIX_ONE}, {-7 * FIX_ONE, -7 * FIX_ONE}, {-7 * FIX_ONE - 1, -7 * FIX_ONE - 1}};
    // A car that comes within 7.0 is pushed back to 7.0, even from one unit behind. At the very
    // same position neither car is moved.
    for (auto [to, kept] : ahead) {
        SetUp();
        car_a(2, 100, q);
        car_a(0, 100, q + to - 0x8000, 0x8000);
        step();
        EXPECT_EQ(pos_a(0), q + kept) << to;
        EXPECT_EQ(pos_a(2), q) << to;
    }
    // oncoming car 0 comes down on car 1 and stays 7.0 above it
    const std::pair<int32_t, int32_t> oncoming[] = {
        {0, 0}, {1, 7 * FIX_ONE}, {7 * FIX_ONE - 1, 7 * FIX_ONE}, {7 * FIX_ONE, 7 * FIX_ONE}};
    for (auto [to, kept] : oncoming) {
        SetUp();
        car_b(1, 1000, q);
        car_b(0, 1000, q + to + 0x8000, 0x8000);
        step();
        EXPECT_EQ(pos_b(0), q + kept) << to;
        EXPECT_EQ(pos_b(1), q) << to;
    }
}

struct way_case {
    int16_t siren;
    int32_t to;  // where the police would get to, relative to car 2
    bool gives_way, held;
};

// Within 7.0 behind a car, the police make it give way: the two shifts part by 56 each, 5 to 61
// and -3 to -59, and the car drops back one segment. In siren state 10 no one gives way, and the
// police car is held 7.0 behind like any other.
TEST_F(TrafficTest, CarsMakeWayForTheChasingPolice)
{
    // clang-format off
    const way_case cases[] = {
        {9, -3 * FIX_ONE, true, false},      {10, -3 * FIX_ONE, false, true}, {0, -7 * FIX_ONE, true, false},
        {0, -7 * FIX_ONE - 1, false, false}, {0, 0, false, false},
    };
    // clang-format on
    const int32_t q = RP + 30 * FIX_ONE + 0x1111;
    for (const way_case& c : cases) {
        SetUp();
        var_set(V_siren_state, c.siren);
        car_a(2, 100, q);
        var_set(V_traffic_a_shift, 2, 5);
        car_a(POLICE, 100, q + c.to - 0x4000, 0x4000);
        var_set(V_traffic_a_shift, POLICE, -3);
        step();
        EXPECT_EQ(var_get(V_traffic_a_shift, 2), c.gives_way ? 61 : 5) << c.siren << " " << c.to;
        EXPECT_EQ(var_get(V_traffic_a_shift, POLICE), c.gives_way ? -59 : -3) << c.siren << " " << c.to;
        EXPECT_EQ(pos_a(2), c.gives_way ? q - FIX_ONE : q) << c.siren << " " << c.to;
        EXPECT_EQ(pos_a(POLICE), c.held ? q - 7 * FIX_ONE : q + c.to) << c.siren << " " << c.to;
    }
}

struct stop_case {
    int16_t timer;  // before the step
    int16_t ahead;  // the police car's segment from the player's, before
    int32_t speed;  // the police car's, before
    int32_t step;   // the player's step distance
    int16_t want_ahead, want_siren;
    int32_t want_speed;
    int16_t want_pulled;
};

// The timer is raised first. Up to 7 the police car sits 14 behind; from 8 to 60 it is at timer /
// 2 - 15, so 30 gives 0 and 60 gives 15, moving at the player's step distance. Above 60 it is held
// to at most 15 ahead. From 91 it loses 0x600 per step, down to 0, and a step with both cars at
// rest adds one to the pulled-over count.
TEST_F(TrafficTest, PoliceStopRunsItsTimeline)
{
    const int16_t pulled = 3;
    const stop_case cases[] = {
        {1, 5, 0, 0x3000, -14, 10, 0x3000, pulled},
        {6, 5, 0, 0x3000, -14, 10, 0x3000, pulled},
        {7, 5, 0, 0x3000, -11, 10, 0x3000, pulled},
        {8, 5, 0, 0x3000, -11, 10, 0x3000, pulled},
        {29, 5, 0, 0x3000, 0, 10, 0x3000, pulled},
        {59, 5, 0, 0x3000, 15, 10, 0x3000, pulled},
        {60, 20, 0x1000, 0x3000, 15, 12, 0x1000, pulled},
        {60, 15, 0x1000, 0x3000, 15, 12, 0x1000, pulled},
        {60, 16, 0x1000, 0x3000, 15, 12, 0x1000, pulled},
        {60, 14, 0x1000, 0x3000, 14, 12, 0x1000, pulled},
        {89, 10, 0x1000, 0, 10, 12, 0x1000, pulled},
        {90, 10, 0x601, 0, 10, 15, 1, pulled},
        {90, 10, 0x600, 0, 10, 15, 0, pulled + 1},
        {90, 10, 0x500, 0, 10, 15, 0, pulled + 1},
        {90, 10, 0x600, 1, 10, 15, 0, pulled},
    };
    for (const stop_case& c : cases) {
        SetUp();
        var_set(V_siren_state, 12);
        var_set(V_pulled_over, pulled);
        var_set(V_police_stop_timer, c.timer);
        var_set(V_step_distance, c.step);
        // Taking the speed off first makes the car arrive in segment P + ahead, and the extra
        // 0x2000 keeps it away from the segment's edge.
        car_a(POLICE, 1000, (P + c.ahead) * FIX_ONE + 0x2000 - c.speed, c.speed);
        step();
        EXPECT_EQ(var_get(V_police_stop_timer), c.timer + 1) << c.timer;
        EXPECT_EQ(fix_int(pos_a(POLICE)) - P, c.want_ahead) << c.timer << " " << c.ahead;
        EXPECT_EQ(var_get(V_siren_state), c.want_siren) << c.timer;
        EXPECT_EQ(var_get(V_traffic_a_speed, POLICE), c.want_speed) << c.timer << " " << c.speed;
        EXPECT_EQ(var_get(V_pulled_over), c.want_pulled) << c.timer << " " << c.speed << " " << c.step;
        EXPECT_EQ(g_sim.crash_state, 0);
    }
}

TEST_F(TrafficTest, AfterThirtyStoppedStepsThePoliceDrivesOff)
{
    for (int16_t pulled : {int16_t(29), int16_t(30)}) {
        SetUp();
        var_set(V_siren_state, 15);
        var_set(V_pulled_over, pulled);
        var_set(V_police_stop_timer, 95);
        var_set(V_radar_level, 2 * FIX_ONE + 0x345);
        car_a(POLICE, 1000, (P + 10) * FIX_ONE, 0x700);
        step();
        // At 30 the braking turns into acceleration: 0x700 + 0x600 = 0xD00 instead of 0x100. The
        // timer stands still and the radar level keeps just its fraction.
        EXPECT_EQ(var_get(V_traffic_a_speed, POLICE), pulled > 29 ? 0xD00 : 0x100) << pulled;
        EXPECT_EQ(var_get(V_radar_level), pulled > 29 ? 0x345 : 2 * FIX_ONE + 0x345) << pulled;
        EXPECT_EQ(var_get(V_police_stop_timer), pulled > 29 ? 95 : 96) << pulled;
    }
}

struct chase_case {
    int16_t steps, length;
    bool behind;  // the police sits right behind the player
    int16_t want_steps, want_timer;
};

// The stop starts when the count reaches 70 with more than 400 segments left: a length of 601 will
// do for a player at 200, 600 will not. A police car 13 behind is outside the window, which resets
// the count to 0.
TEST_F(TrafficTest, ALongChaseStartsTheStop)
{
    // clang-format off
    const chase_case cases[] = {
        {69, P + 401, true, 70, 1}, {69, P + 400, true, 70, 0}, {68, P + 401, true, 69, 0}, {69, P + 401, false, 0, 0},
    };
    // clang-format on
    for (const chase_case& c : cases) {
        SetUp();
        var_set(V_road_length, c.length);
        var_set(V_police_chase_steps, c.steps);
        var_set(V_step_distance, 0x2345);
        car_a(POLICE, 100, RP + (c.behind ? -FIX_ONE : -13 * FIX_ONE), 0);
        step();
        EXPECT_EQ(var_get(V_police_chase_steps), c.want_steps) << c.steps << " " << c.length;
        EXPECT_EQ(var_get(V_police_stop_timer), c.want_timer) << c.steps << " " << c.length;
        if (c.want_timer) {
            EXPECT_EQ(fix_int(pos_a(POLICE)), P - 14);
            EXPECT_EQ(var_get(V_siren_state), 10);
            EXPECT_EQ(var_get(V_traffic_a_speed, POLICE), 0x2345);
        } else {
            EXPECT_EQ(var_get(V_siren_state), 0);
        }
    }
}

TEST_F(TrafficTest, PoliceStateClearsWhenItsCarLeaves)
{
    for (int16_t ahead : {int16_t(68), int16_t(69)}) {
        SetUp();
        var_set(V_pulled_over, 31);
        var_set(V_police_chase_steps, 3);
        var_set(V_police_stop_timer, 97);
        var_set(V_siren_state, 15);
        car_a(POLICE, 1000, (P + ahead) * FIX_ONE, 0x10000);
        step();
        const bool gone = ahead == 69;
        // The car moves a full segment, so from 69 it reaches 70 and is dropped, taking the police
        // state with it; from 68 it stops at 69 and the state stays.
        EXPECT_EQ(pos_a(POLICE), gone ? 0 : (P + ahead + 1) * FIX_ONE) << ahead;
        EXPECT_EQ(var_get(V_pulled_over), gone ? 0 : 31) << ahead;
        EXPECT_EQ(var_get(V_police_chase_steps), gone ? 0 : 3) << ahead;
        EXPECT_EQ(var_get(V_police_stop_timer), gone ? 0 : 97) << ahead;
        EXPECT_EQ(var_get(V_siren_state), gone ? 0 : 15) << ahead;
    }
}

}  // namespace
