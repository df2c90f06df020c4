#include "sim_test.h"

namespace {

// The police car set up in one of its states, on the straight road of the
// fixture, with the player standing until a test moves it.
class SimChase : public SimTest {
protected:
    static constexpr uint16_t KEY_CHASE = SIM_POLICE_KEYS[0];
    static constexpr uint16_t KEY_STOPPED = SIM_POLICE_KEYS[4];

    static void police(uint8_t state, int ahead, uint16_t sub, int16_t speed, uint8_t counter = 0)
    {
        img_set(P_police_state, state);
        img_set(P_police_position, uint16_t(road() + ahead));
        img_set(P_police_sub, sub);
        img_set(P_police_speed, speed);
        img_set(P_police_counter, counter);
    }
    // Same-direction cars at these distances from the player, newest first.
    static void cars_ahead(const std::vector<int>& ahead, uint16_t sub = 80)
    {
        for (size_t i = 0; i < ahead.size(); i++) {
            mem_wr16(same_dir(int(i)), uint16_t(road() + ahead[i]));
            mem_wr16(same_dir(int(i)) + 2, sub);
        }
        img_set(P_same_dir_count, uint8_t(ahead.size()));
    }
    // The player rolling in gear without the pedal: the speed holds.
    void rolling(uint8_t gear, uint16_t speed)
    {
        in_gear(gear);
        img_set(P_speed, speed);
    }
    static uint32_t same_dir(int i) { return img_at(P_same_dir_list, i); }
    static int police_ahead() { return int16_t(uint16_t(img_get(P_police_position) - road())); }
};

TEST_F(SimChase, TheChaseClimbsToItsTopSpeedOf118)
{
    struct {
        int16_t speed;
        uint16_t sub;
        int moved, sub_after;
        int16_t speed_after;
    } cases[] = {
        {60, 50, 1, 80, 62},
        {62, 80, 0, 18, 64},
        {116, 20, 2, 84, 118},  // below -90: two segments
        {118, 30, 1, 2, 118},   // 120 is never reached
        {117, 30, 1, 3, 119},
    };
    for (const auto& c : cases) {
        new_stage();
        police(1, -30, c.sub, c.speed);
        img_set(P_police_follow_steps, 7);
        steps(1);
        EXPECT_EQ(police_ahead(), -30 + c.moved) << c.speed;
        EXPECT_EQ(img_get(P_police_sub), c.sub_after) << c.speed;
        EXPECT_EQ(img_get(P_police_speed), c.speed_after) << c.speed;
        EXPECT_EQ(img_get(P_police_state), 1) << c.speed;
        EXPECT_EQ(img_get(P_police_follow_steps), 120) << c.speed;  // not caught up yet
    }
}

TEST_F(SimChase, TheNearestCarAheadHoldsTheChaseUp)
{
    // Two cars ahead of the police: the newer far ahead of the player, the
    // older between the police and the player. The police moves from 24 to
    // 23 behind the player; it may come no closer than 3 behind that car.
    struct {
        int car, state, police_at;
    } cases[] = {
        {-21, 2, -24},  // it would pass the limit: put on it
        {-20, 2, -23},  // exactly on it
        {-19, 1, -23},
    };
    for (const auto& c : cases) {
        new_stage();
        cars_ahead({20, c.car});
        img_set(P_police_slot, 2);
        police(1, -24, 10, 60);
        steps(1);
        EXPECT_EQ(img_get(P_police_state), c.state) << c.car;
        EXPECT_EQ(police_ahead(), c.police_at) << c.car;
        EXPECT_EQ(img_get(P_police_slot), 2) << c.car;
    }
    // One car ahead of the police: the first record.
    new_stage();
    cars_ahead({-20, -50});
    img_set(P_police_slot, 1);
    police(1, -24, 10, 60);
    steps(1);
    EXPECT_EQ(img_get(P_police_state), 2);
    EXPECT_EQ(police_ahead(), -23);
}

TEST_F(SimChase, OvertakingSwingsOutBesideTheCarAndPassesIt)
{
    cars_ahead({20, -30});
    img_set(P_police_slot, 2);
    police(2, -33, 0, 77);
    img_set(P_police_lateral, 0);
    // An oncoming car keeps the police waiting behind.
    mem_wr16(img_at(P_oncoming_list, 0), uint16_t(road() + 30));
    img_set(P_oncoming_count, 1);
    steps(1);
    EXPECT_EQ(img_get(P_police_counter), 0);
    EXPECT_EQ(police_ahead(), -33);
    EXPECT_EQ(img_get(P_police_lateral), 0);
    mem_wr16(img_at(P_oncoming_list, 0), 0);
    img_set(P_oncoming_count, 0);

    const uint32_t car = same_dir(1);
    for (int n = 1; n <= 24; n++) {
        steps(1);
        const int counter = 2 * n;
        EXPECT_EQ(img_get(P_police_lateral), tables.police_lateral_table[counter]) << n;
        EXPECT_EQ(img_get(P_police_position), uint16_t(mem_rd16(car) + counter / 8 - 3)) << n;
        EXPECT_EQ(img_get(P_police_sub), mem_rd16(car + 2)) << n;
        EXPECT_EQ(img_get(P_police_state), n < 24 ? 2 : 1) << n;
        EXPECT_EQ(img_get(P_police_counter), n < 24 ? counter : 0) << n;
        EXPECT_EQ(img_get(P_police_slot), n < 24 ? 2 : 1) << n;
    }
    EXPECT_EQ(img_get(P_police_speed), 77);
}

TEST_F(SimChase, CaughtUpAStandingPlayerIsPulledOverAtOnce)
{
    // The police moves one segment on: to 3 behind the player it has caught
    // up, to 4 behind not yet.
    struct {
        int from;
        uint16_t speed;
        bool caught;
        uint8_t state, follow;
    } cases[] = {
        {-4, 0, true, 3, 120},
        {-4, 1, true, 1, 119},
        {-5, 0, false, 1, 120},
    };
    for (const auto& c : cases) {
        new_stage();
        rolling(2, c.speed);
        img_set(P_sub_segment, 37);
        police(1, c.from, 10, 60);
        img_set(P_police_follow_steps, 120);
        steps(1);
        EXPECT_EQ(police_ahead(), c.from + 1) << c.from << " " << c.speed;
        EXPECT_EQ(img_get(P_police_sub), c.caught ? 37 : 40) << c.from << " " << c.speed;
        EXPECT_EQ(img_get(P_police_state), c.state) << c.from << " " << c.speed;
        EXPECT_EQ(img_get(P_police_follow_steps), c.follow) << c.from << " " << c.speed;
    }
}

TEST_F(SimChase, AMovingPlayerIsFollowedFor120StepsThenPulledOver)
{
    rolling(5, 0x3C00);
    police(1, -10, 0, 60);
    img_set(P_police_follow_steps, 0x55);
    int n = 0;
    while (img_get(P_police_follow_steps) != 119 && n++ < 100) {
        steps(1);
        ASSERT_EQ(img_get(P_police_state), 1);
    }
    ASSERT_EQ(img_get(P_police_follow_steps), 119) << "never caught up";
    for (int k = 1; k <= 120; k++) {
        if (k > 1)
            steps(1);
        EXPECT_EQ(police_ahead(), -3) << k;
        EXPECT_EQ(img_get(P_police_sub), uint16_t(img_get(P_sub_segment))) << k;
        EXPECT_EQ(img_get(P_police_follow_steps), 120 - k) << k;
        EXPECT_EQ(img_get(P_police_state), k < 120 ? 1 : 3) << k;
    }
    EXPECT_EQ(img_get(P_speed), 0x3C00);
}

TEST_F(SimChase, APlayerFasterThanThePolicesTopSpeedPullsAway)
{
    // At 118 units a step the police keeps its distance for ever; at 128
    // the player gains 10 units a step until the police drops out of range.
    rolling(5, 0x7600);
    police(1, -10, 0, 118);
    for (int n = 0; n < 150; n++) {
        steps(1);
        ASSERT_EQ(police_ahead(), -10) << n;
        ASSERT_EQ(img_get(P_police_sub), uint16_t(img_get(P_sub_segment))) << n;
    }
    EXPECT_EQ(img_get(P_police_state), 1);

    new_stage();
    rolling(5, 0x8000);
    police(1, -10, 0, 118);
    int n = 0;
    while (img_get(P_police_state) == 1 && n++ < 400)
        steps(1);
    EXPECT_EQ(img_get(P_police_state), 0);
    EXPECT_EQ(police_ahead(), -37);
    EXPECT_GT(n, 200);  // 27 segments at 10 units a step
}

TEST_F(SimChase, AlongsideTheLeadTakesTheDriversSpeed)
{
    rolling(3, 0x2A00);
    img_set(P_sub_segment, 60);
    police(3, -3, 0, 99);
    for (int n = 1; n <= 48; n++) {
        steps(1);
        EXPECT_EQ(img_get(P_police_lateral), tables.police_lateral_table[n]) << n;
        EXPECT_EQ(police_ahead(), n / 8 - 3) << n;
        EXPECT_EQ(img_get(P_police_sub), uint16_t(img_get(P_sub_segment))) << n;
        EXPECT_EQ(img_get(P_police_state), n < 48 ? 3 : 5) << n;
        EXPECT_EQ(img_get(P_police_counter), n < 48 ? n : 60) << n;
    }
    EXPECT_EQ(img_get(P_police_speed), 0x2A + 5);
    EXPECT_EQ(img_get(P_speed), 0x2A00);
}

TEST_F(SimChase, TheLeadCountsDownThenBrakesToAStopAndStopsThePlayer)
{
    rolling(3, 0x2A00);
    img_set(P_sub_segment, 80);
    police(5, 5, 40, 3, 2);
    const uint16_t at = img_get(P_police_position);
    struct {
        uint8_t state, counter;
        int16_t speed;
        uint16_t sub;
    } expect[] = {
        {5, 1, 3, 37}, {5, 0, 3, 34}, {5, 0, 2, 32}, {5, 0, 1, 31}, {6, 60, 0, 31}};
    for (const auto& e : expect) {
        EXPECT_NE(img_get(P_speed), 0);
        steps(1);
        EXPECT_EQ(img_get(P_police_state), e.state);
        EXPECT_EQ(img_get(P_police_counter), e.counter);
        EXPECT_EQ(img_get(P_police_speed), e.speed);
        EXPECT_EQ(img_get(P_police_sub), e.sub);
        EXPECT_EQ(img_get(P_police_position), at);
    }
    EXPECT_EQ(img_get(P_speed), 0);
}

TEST_F(SimChase, TheLeadIsHeldThirteenAheadAtTheDriversPace)
{
    // The player, at sub-position 89, enters no segment (0x9000 enters
    // one). The police's speed is lowered in its low byte, signed.
    // clang-format off
    struct { int from; uint16_t sub; int16_t speed; uint16_t player; bool held; int16_t speed_after; } cases[] = {
        {12, 10, 60, 0x2000, true, 32},        // ends exactly 13 ahead
        {11, 10, 60, 0x2000, false, 60},       // ends 12 ahead
        {20, 10, 20, 0x2000, true, 20},        // slower than the player
        {20, 10, 0x013C, 0x2000, true, 0x0120},
        {20, 10, 0x0190, 0x2000, true, 0x0190},  // 0x90 is below 0x20 as a signed byte
        {20, 10, 60, 0x9000, true, 0x0090},      // and so is the player's
    };
    // clang-format on
    for (const auto& c : cases) {
        new_stage();
        rolling(5, c.player);
        img_set(P_sub_segment, 89);
        police(5, c.from, c.sub, c.speed, 5);
        const uint16_t start = road();
        steps(1);
        EXPECT_EQ(img_get(P_police_state), 5) << c.from << " " << c.speed;
        EXPECT_EQ(img_get(P_police_speed), c.speed_after) << c.from << " " << c.speed;
        if (c.held) {
            EXPECT_EQ(police_ahead(), 13) << c.from << " " << c.speed;
            EXPECT_EQ(img_get(P_police_sub), uint16_t(img_get(P_sub_segment))) << c.from << " " << c.speed;
        } else {
            EXPECT_EQ(img_get(P_police_position), uint16_t(start + 12));
            EXPECT_EQ(img_get(P_police_sub), 40);
        }
    }
}

TEST_F(SimChase, ReachingTheLeadingPoliceCarEndsTheGame)
{
    // The police counts down standing; the player stands too.
    for (int at : {0, 1}) {
        new_stage();
        img_set(P_lives, 4);
        police(5, at, 50, 0, 5);
        steps(1);
        EXPECT_EQ(img_get(P_game_state), at == 0 ? 3 : 0) << at;
        EXPECT_EQ(img_get(P_lives), at == 0 ? 1 : 4) << at;
        EXPECT_EQ(police_ahead(), 1) << at;  // a crash puts it just ahead
        EXPECT_EQ(img_get(P_police_sub), at == 0 ? uint16_t(img_get(P_sub_segment)) : 50) << at;
    }
}

TEST_F(SimChase, TheStoppedPoliceWaitsThenDrivesOff)
{
    police(6, 5, 50, 0, 2);
    struct {
        uint8_t counter;
        int16_t speed;
        uint16_t sub;
    } expect[] = {
        {1, 0, 50}, {0, 0, 50}, {0, 1, 49}, {0, 2, 47}, {0, 3, 44}};
    for (const auto& e : expect) {
        steps(1);
        EXPECT_EQ(img_get(P_police_counter), e.counter);
        EXPECT_EQ(img_get(P_police_speed), e.speed);
        EXPECT_EQ(img_get(P_police_sub), e.sub);
        EXPECT_EQ(police_ahead(), 5);
        EXPECT_EQ(img_get(P_police_state), 6);
    }
}

TEST_F(SimChase, OutOfRangeBeyond36BehindOr60Ahead)
{
    for (int at : {-36, -37, 60, 61}) {
        new_stage();
        police(6, at, 50, 0, 10);  // standing
        steps(1);
        EXPECT_EQ(img_get(P_police_state), at >= -36 && at <= 60 ? 6 : 0) << at;
    }
}

TEST_F(SimChase, HandlersAreChosenByTheirKeys)
{
    // State 5 given the stopped handler's key stands and counts down
    // instead of leading.
    tables.police_handlers[5] = KEY_STOPPED;
    tables.police_handlers[2] = KEY_CHASE;
    sim_put_tables(tables);
    police(5, 5, 50, 40, 3);
    steps(1);
    EXPECT_EQ(img_get(P_police_counter), 2);
    EXPECT_EQ(police_ahead(), 5);
    EXPECT_EQ(img_get(P_police_sub), 50);
    EXPECT_EQ(img_get(P_police_state), 5);
    // State 2 chases.
    police(2, -30, 50, 40, 3);
    steps(1);
    EXPECT_EQ(img_get(P_police_sub), 10);
    EXPECT_EQ(img_get(P_police_speed), 42);
    // A key of no handler does nothing, not even the range check.
    for (uint8_t state : {uint8_t(4), uint8_t(7)}) {
        police(state, 100, 50, 40, 3);
        steps(1);
        EXPECT_EQ(img_get(P_police_state), state);
        EXPECT_EQ(police_ahead(), 100);
        EXPECT_EQ(img_get(P_police_counter), 3);
    }
}

TEST_F(SimChase, TheRadarFlagsWithinEightAhead)
{
    // 0x3A00 from sub-position 89 enters no segment.
    for (int at : {0, 8, 9}) {
        new_stage();
        rolling(5, 0x3A00);
        img_set(P_sub_segment, 89);
        img_set(P_radar_position, uint16_t(road() + at));
        steps(1);
        EXPECT_EQ(img_get(P_police_state), at <= 8 ? 7 : 0) << at;
        EXPECT_EQ(img_get(P_radar_position), uint16_t(road() + at)) << at;
    }
    // Passed without having flagged: the radar just goes.
    new_stage();
    img_set(P_radar_position, uint16_t(road() - 1));
    steps(1);
    EXPECT_EQ(img_get(P_radar_position), 0);
    EXPECT_EQ(img_get(P_police_state), 0);
}

TEST_F(SimChase, PassingTheRadarStartsTheChaseBehindTheCarsAhead)
{
    // The player enters one segment and passes the radar; the chase starts
    // 10 behind, and police_slot counts the cars ahead of that.
    struct {
        std::vector<int> cars;
        int slot;
    } cases[] = {
        {{20, -5, -15}, 2},
        {{-12, -20, -30}, 0},
        {{20, -5}, 2},       // none behind: the count
        {{20, -9, -19}, 2},  // the car 9 behind ends exactly 10 behind
    };
    for (const auto& c : cases) {
        new_stage();
        cars_ahead(c.cars);
        img_set(P_police_state, 7);
        img_set(P_radar_position, road());
        img_set(P_speed, 0x0100);
        img_set(P_police_lateral, 77);
        img_set(P_police_sub, 33);
        img_set(P_police_counter, 9);
        img_set(P_police_light_timer, 3);
        img_set(P_police_speed, 5);
        const uint16_t start = road();
        steps(1);
        ASSERT_EQ(road(), start + 1);
        EXPECT_EQ(img_get(P_radar_position), 0);
        EXPECT_EQ(img_get(P_police_state), 1);
        EXPECT_EQ(img_get(P_police_slot), c.slot) << c.cars.size() << " " << c.cars[0];
        EXPECT_EQ(police_ahead(), -10);
        EXPECT_EQ(img_get(P_police_speed), 60);
        EXPECT_EQ(img_get(P_police_lateral), 0);
        EXPECT_EQ(img_get(P_police_sub), 0);
        EXPECT_EQ(img_get(P_police_counter), 0);
        EXPECT_EQ(img_get(P_police_light_timer), 10);
    }
}

}  // namespace
