#include "sim_test.h"

namespace {

using SimRoad = SimTest;

// sine_table steps of the fixture: 3, 1, 4, 1, 5, ... from 0.
TEST_F(SimRoad, SinqInterpAddsByTheKeyOfTheTableStep)
{
    const uint16_t turn = img_off(P_interp_keys_turn);
    struct {
        uint8_t index, fraction, result;
    } cases[] = {
        {1, 0xFF, 3},   // step 1: no-add key
        {2, 0x50, 5},   // step 4: 4 x 0x50 / 256 = 1
        {4, 0x3F, 10},  // step 5: 5 x 0x3F = 0x13B, / 256 = 1
        {4, 0x33, 9},   // 5 x 0x33 = 0xFF: nothing yet
        {0, 0xAB, 2},   // step 3: 3 x 0xAB / 256 = 2
    };
    for (auto c : cases)
        EXPECT_EQ(sinq_interp(c.index, c.fraction, turn, SIM_TURN_KEYS), c.result) << int(c.index);

    // Step 2 adds 1 exactly from fraction 128 on.
    img_set(P_sine_table, 40, 100);
    img_set(P_sine_table, 41, 102);
    EXPECT_EQ(sinq_interp(40, 127, turn, SIM_TURN_KEYS), 100);
    EXPECT_EQ(sinq_interp(40, 128, turn, SIM_TURN_KEYS), 101);
    // The key table decides, not the step: step 2 keyed as "6".
    img_set(P_interp_keys_skid, 2, SIM_SKID_KEYS[5]);
    EXPECT_EQ(sinq_interp(40, 128, img_off(P_interp_keys_skid), SIM_SKID_KEYS), 103);
    // A key of neither table adds nothing; so does the other table's key.
    img_set(P_interp_keys_skid, 2, 0x1111);
    EXPECT_EQ(sinq_interp(40, 255, img_off(P_interp_keys_skid), SIM_SKID_KEYS), 100);
    EXPECT_EQ(sinq_interp(40, 255, turn, SIM_SKID_KEYS), 100);
    // The result is a byte.
    img_set(P_sine_table, 40, 0xFE);
    img_set(P_sine_table, 41, 0x02);  // step 4
    EXPECT_EQ(sinq_interp(40, 0xFF, turn, SIM_TURN_KEYS), 0x01);
}

TEST_F(SimRoad, AStepInsideTheSegmentSkipsTheSegmentPhases)
{
    img_set(P_sub_segment, 50);
    img_set(P_speed, 0x0A90);
    img_set(P_skid_flag, 1);
    img_set(P_steering, 0x700);
    const uint16_t pos = road();
    steps(1);
    // The skid brakes first: 0x0A60 advances 10 units.
    EXPECT_EQ(img_get(P_sub_segment), 50 - 10);
    EXPECT_EQ(road(), pos);
    EXPECT_EQ(img_get(P_skid_flag), 1);        // not cleared: no segment entered
    EXPECT_EQ(img_get(P_speed), 0x0A90 - 48);  // the skid brakes
    EXPECT_EQ(img_get(P_lateral), -117);
}

TEST_F(SimRoad, AFastStepEntersSeveralSegments)
{
    sim_put_segment(7, -3, 0, 6);  // zone 1
    sim_put_segment(8, 5, 0, 0);
    sim_put_segment(9, -2, 0, 7);  // zone 2
    put_code(1, 7);
    put_code(2, 8);
    put_code(3, 9);
    in_gear(5);
    img_set(P_speed, 0xC880);  // 200 + 1 units
    img_set(P_sub_segment, 0);
    const uint16_t pos = road();
    steps(1);
    // -201 -> -111 -> -21 -> 69: three segments.
    EXPECT_EQ(road(), pos + 3);
    EXPECT_EQ(img_get(P_sub_segment), 69);
    EXPECT_EQ(img_get(P_segments_passed), 3);
    EXPECT_EQ(img_get(P_segment_curve), -2 * 64);
    EXPECT_EQ(img_get(P_zone_index), 4);
    EXPECT_EQ(img_get(P_prev_road_position), pos);
    // The drift of each segment's turn: none on the first (straight), then
    // -3 x 64 = 0xFF40 (index 1, fraction 0xC0), then 5 x 64 = 0x0140.
    const int v1 = sinq_interp(1, 0xC0, img_off(P_interp_keys_turn), SIM_TURN_KEYS);
    const int v2 = sinq_interp(1, 0x40, img_off(P_interp_keys_turn), SIM_TURN_KEYS);
    EXPECT_EQ(img_get(P_lateral), -117 - 2 * v1 + 2 * v2);
    EXPECT_EQ(img_get(P_lateral_step), 5 * 64);
}

TEST_F(SimRoad, NegativeTurnsNegateEachByteOfTheTableIndex)
{
    const int lo = sinq_interp(1, 0x50, img_off(P_interp_keys_turn), SIM_TURN_KEYS);
    const int hi = sinq_interp(2, 0x50, img_off(P_interp_keys_turn), SIM_TURN_KEYS);
    ASSERT_NE(lo, hi);
    for (int sign : {1, -1}) {
        new_stage();
        img_set(P_skid_limit, 0x7FFF);
        img_set(P_steering, int16_t(sign * 0x0150));
        img_set(P_speed, 0x0100);
        steps(1);
        EXPECT_EQ(img_get(P_lateral), sign > 0 ? -117 + 2 * lo : -117 - 2 * hi);
        EXPECT_EQ(img_get(P_view_turn), sign * 0x0150);
    }
}

TEST_F(SimRoad, SkidTestAtTheLimit)
{
    // F = speed high byte x v + accel; w = 2F + 2F / 4. Steering 0x0350:
    // index 3, fraction 0x50.
    const int v = sinq_interp(3, 0x50, img_off(P_interp_keys_skid), SIM_SKID_KEYS);
    // Neutral: the drag sets accel_amount and the speed's high byte drops
    // to 0x3F before the test.
    const int f = 0x3F * v + tables.drag_table[0x4000 >> 10];
    const int w = 2 * f + (2 * f >> 2);
    for (int limit : {w, w + 1}) {
        new_stage();
        img_set(P_steering, 0x0350);
        img_set(P_speed, 0x4000);
        img_set(P_skid_limit, int16_t(limit));
        steps(1);
        EXPECT_EQ(img_get(P_skid_flag), limit == w ? 1 : 0) << limit;
        EXPECT_EQ(img_get(P_squeal_divisor), limit == w ? 2280 : 0xFFFF);
    }
}

TEST_F(SimRoad, OnlySteeringWithANonZeroHighByteCanSkid)
{
    // With the lowest limit any force skids; -0x0080 is 0xFF80.
    for (int16_t steering : {int16_t(0x00FF), int16_t(0x0180), int16_t(-0x0080)}) {
        new_stage();
        img_set(P_steering, steering);
        img_set(P_speed, 0x4000);
        img_set(P_skid_limit, 1);
        steps(1);
        EXPECT_EQ(img_get(P_skid_flag), steering == 0x00FF ? 0 : 1) << steering;
    }
}

TEST_F(SimRoad, PulledOverTheCarIsSteeredIntoItsLane)
{
    // The police stands beside the player; the car rolls into the next
    // segment, its wheel set to hold it straight in the curve of 3.
    struct {
        int16_t lateral, after;
    } cases[] = {
        {-90, -130}, {-100, -140}, {-101, -101}, {-149, -149}, {-150, -110}};
    for (const auto& c : cases) {
        new_stage();
        img_set(P_police_state, 6);
        img_set(P_police_counter, 10);
        img_set(P_police_position, road());
        sim_put_segment(STRAIGHT, 3, 0, 0);
        img_set(P_segment_curve, 3 * 64);
        img_set(P_steering, 0x0200);
        img_set(P_skid_limit, 0x7FFF);
        img_set(P_lateral, c.lateral);
        img_set(P_speed, 0x0100);
        steps(1);
        EXPECT_EQ(img_get(P_lateral), c.after) << c.lateral;
        EXPECT_EQ(img_get(P_steering), -3 * 64) << c.lateral;
    }
    // In the demo the wheel is held the same way, a skid undone.
    new_stage();
    img_set(P_demo_flag, 1);
    img_set(P_steering, 0x0500);
    img_set(P_skid_limit, 1);
    img_set(P_speed, 0x0100);
    steps(1);
    EXPECT_EQ(img_get(P_steering), 0);
    EXPECT_EQ(img_get(P_skid_flag), 0);
    EXPECT_EQ(img_get(P_lateral), -117);
}

TEST_F(SimRoad, SkiddingFollowsTheCurveAndSwingsTheView)
{
    sim_put_segment(STRAIGHT, 4, 0, 0);
    img_set(P_segment_curve, 4 * 64);
    img_set(P_steering, -0x0300);
    img_set(P_speed, 0x7000);
    img_set(P_skid_limit, 1);
    steps(1);
    ASSERT_EQ(img_get(P_skid_flag), 1);
    const int used = (-0x0300 + 2 * 256) >> 1;
    EXPECT_EQ(img_get(P_lateral_step), used);
    EXPECT_EQ(img_get(P_view_turn), -0x0300 + 256 - (car.skid_slide * 256 >> 3));
}

TEST_F(SimRoad, LeavingTheRoadCrashes)
{
    img_set(P_lateral, -560);
    img_set(P_steering, -0x0300);
    img_set(P_skid_limit, 0x7FFF);
    img_set(P_speed, 0x0100);
    steps(1);
    EXPECT_EQ(img_get(P_game_state), 3);
}

TEST_F(SimRoad, ASegmentWithoutAnEventAheadDrawsNoRandomNumber)
{
    img_set(P_speed, 0xC880);  // three segments in the step
    const uint16_t index = img_get(P_rand_index);
    const uint16_t start = road();
    steps(1);
    ASSERT_EQ(road(), start + 3);
    EXPECT_EQ(img_get(P_rand_index), index);
}

TEST_F(SimRoad, EventsFiveToSevenSetTheSpeedZone)
{
    struct {
        uint8_t event;
        uint16_t zone;
    } cases[] = {{4, 2}, {5, 0}, {7, 4}, {8, 2}};
    for (const auto& c : cases) {
        new_stage();
        sim_put_segment(9, 0, 0, c.event);
        put_code(1, 9);
        img_set(P_zone_index, 2);
        img_set(P_speed, 0x0100);
        steps(1);
        EXPECT_EQ(img_get(P_zone_index), c.zone) << int(c.event);
    }
}

TEST_F(SimRoad, TheRoadSpansFromMinus566To612)
{
    // A turn of 0x0100 either way drifts 2 x sine_table[1] = 6.
    struct {
        int16_t curve, lateral;
        bool crash;
    } cases[] = {
        {-256, -560, false}, {-256, -561, true}, {256, 606, false}, {256, 607, true}};
    for (const auto& c : cases) {
        new_stage();
        img_set(P_segment_curve, c.curve);
        img_set(P_lateral, c.lateral);
        img_set(P_speed, 0x0100);
        steps(1);
        EXPECT_EQ(img_get(P_lateral), c.lateral + (c.curve > 0 ? 6 : -6)) << c.lateral;
        EXPECT_EQ(img_get(P_game_state), c.crash ? 3 : 0) << c.lateral;
    }
}

TEST_F(SimRoad, SteeringTurnsAndReturnsToNeutral)
{
    img_set(P_segment_curve, 10 * 64);  // neutral steering -640
    // Left: 115 a step away from neutral; right: 230 a step back to
    // neutral, then 115 beyond.
    struct {
        uint16_t code;
        int16_t steering;
    } expect[] = {
        {7, 115}, {7, 230}, {3, 0}, {3, -230}, {3, -460}, {3, -640}, {3, -755}};
    for (auto e : expect) {
        hold(e.code);
        steps(1);
        EXPECT_EQ(img_get(P_steering), e.steering);
    }
    img_set(P_steering, -3700);
    hold(3);
    steps(1);
    EXPECT_EQ(img_get(P_steering), -3776);
}

TEST_F(SimRoad, SteeringFromNeutralTurnsAStep)
{
    for (uint16_t code : {uint16_t(7), uint16_t(3)}) {
        new_stage();
        img_set(P_segment_curve, -3 * 64);
        img_set(P_steering, 3 * 64);  // neutral
        hold(code);
        steps(1);
        EXPECT_EQ(img_get(P_steering), code == 7 ? 3 * 64 + 115 : 3 * 64 - 115) << code;
    }
}

TEST_F(SimRoad, TheFinishStopsTheCarByItself)
{
    put_code(45, 0xFF);
    in_gear(3);
    img_set(P_speed, 0x3000);
    img_set(P_clock_running, 1);
    const uint16_t finish = uint16_t(road() + 45);
    int n = 0;
    while (img_get(P_game_state) == 0 && n++ < 20)
        steps(1);
    ASSERT_EQ(img_get(P_game_state), 2);
    EXPECT_EQ(img_get(P_finish_position), finish);
    const uint16_t clock = img_get(P_stage_clock);
    hold(1);  // the driver's throttle no longer counts
    for (n = 0; n < 200 && img_get(P_speed) != 0; n++)
        steps(1);
    EXPECT_EQ(img_get(P_speed), 0);
    EXPECT_EQ(img_get(P_game_state), 2);
    EXPECT_EQ(img_get(P_gear), 1);  // shifted down on the way
    EXPECT_EQ(img_get(P_stage_clock), clock);
}

// The finish 45 segments ahead, and beyond the road's end a stretch that
// bends hard and sets zone 1, as whatever data follows a road might.
class SimFinish : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        put_finish();
    }
    void put_finish()
    {
        finish = uint16_t(road() + 45);
        put_code(45, 0xFF);
        sim_put_segment(9, 20, 0, 6);
        for (int k = 1; k <= 150; k++)
            put_code(45 + k, 9);
        // The end code's own record, which the car never takes, and the
        // record of code 0, which stands in for the road from the end on
        // (zone 1 there).
        sim_put_segment(0xFF, -30, 0, 7);
        sim_put_segment(0, 0, 0, 6);
    }
    // The road as the car must find it: straight, and zone 1 once it has
    // reached the end.
    void expect_road_so_far(const char* when, int n) const
    {
        EXPECT_EQ(img_get(P_segment_curve), 0) << when << ", step " << n;
        EXPECT_EQ(img_get(P_zone_index), beyond() >= 0 ? 2 : 0) << when << ", step " << n;
    }
    // Drives on until the finish comes into sight; the traffic still moves
    // in that step.
    void until_finish_seen(uint8_t gear, uint16_t speed)
    {
        in_gear(gear);
        img_set(P_speed, speed);
        for (int n = 0; n < 40 && img_get(P_game_state) == 0; n++) {
            oncoming_car();
            steps(1);
        }
        ASSERT_EQ(img_get(P_game_state), 2);
        ASSERT_EQ(img_get(P_finish_position), finish);
        EXPECT_EQ(mem_rd16(img_at(P_oncoming_list, 0) + 2), 80 - 63);
    }
    static void oncoming_car()
    {
        mem_wr16(img_at(P_oncoming_list, 0), uint16_t(road() + 30));
        mem_wr16(img_at(P_oncoming_list, 0) + 2, 80);
        img_set(P_oncoming_count, 1);
    }
    // Segments the car stands beyond the finish (negative: short of it).
    int beyond() const { return int16_t(uint16_t(road() - finish)); }
    uint16_t finish = 0;
};

TEST_F(SimFinish, ACrashAfterTheFinishCameIntoSightStillEndsThere)
{
    // Crashed at once, still short of the end; or after rolling past it
    // while braking.
    for (int past : {-40, 3}) {
        new_stage();
        put_finish();
        until_finish_seen(past < 0 ? 3 : 5, past < 0 ? 0x3000 : 0xE000);
        for (int n = 0; n < 200 && beyond() < past; n++) {
            steps(1);
            expect_road_so_far("braking", n);
        }
        ASSERT_GE(beyond(), past);
        // The stage loop's crash: the car stays where it is, reset.
        const int crashed_at = beyond();
        img_set(P_game_state, 3);
        reset_car_state();
        // The driver gets going again and keeps the throttle down.
        in_gear(2);
        img_set(P_speed, 0x2000);
        hold(1);
        int n = 0;
        for (; n < 300 && !(img_get(P_game_state) == 2 && img_get(P_speed) == 0); n++) {
            const bool driving = img_get(P_game_state) == 0;
            if (driving)
                oncoming_car();
            steps(1);
            if (driving) {
                const int zone_speed = tables.zone_traffic_speed[img_get(P_zone_index) / 2];
                EXPECT_EQ(mem_rd16(img_at(P_oncoming_list, 0) + 2), 80 - zone_speed) << n;
            }
            expect_road_so_far(past < 0 ? "short of the end" : "past the end", n);
        }
        EXPECT_EQ(img_get(P_game_state), 2) << past;
        EXPECT_EQ(img_get(P_speed), 0) << past;
        EXPECT_EQ(img_get(P_finish_position), finish);
        // It brakes from the first segment it enters: a few segments on.
        EXPECT_LE(beyond(), crashed_at + 5) << past;
    }
}

TEST_F(SimFinish, NothingIsSpawnedOnceTheFinishIsInSight)
{
    until_finish_seen(3, 0x3000);
    sim_put_segment(9, 0, 0, 32);  // a roadside object, always
    for (int k = 0; k < 80; k++)
        put_code(k - 40, 9);
    const uint16_t index = img_get(P_rand_index);
    steps(10);
    EXPECT_EQ(img_get(P_object_position), 0);
    EXPECT_EQ(img_get(P_rand_index), index);
}

TEST_F(SimFinish, ANewStageHasNotSeenTheLastStagesFinish)
{
    until_finish_seen(3, 0x3000);
    // The next stage's road starts right behind the last one's end.
    sim_put_road(uint16_t(finish + 1), std::vector<uint8_t>(300, STRAIGHT));
    sim_put_stage_start(1, uint16_t(finish + 1));
    img_set(P_stage_index, 1);
    stage_init_road_ptr();
    reset_car_state();
    in_gear(3);
    img_set(P_speed, 0x3000);
    steps(30);
    EXPECT_GT(beyond(), 46 + 5);
    EXPECT_EQ(img_get(P_game_state), 0);
}

}  // namespace
