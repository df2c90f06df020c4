#include "sim_setup.h"

#include <vector>

namespace {

// Stage 0's road: record 0 plain, then the given records from segment 31.
void road_with(const std::vector<uint8_t>& from31, int length = 120)
{
    std::vector<uint8_t> stream(size_t(length), 0);
    for (size_t i = 0; i < from31.size(); ++i) stream[31 + i] = from31[i];
    put_road_stream(0, stream);
    stage_road_select(0);
}

TEST_F(SimTest, StageRoadEndsAtTheFirstMarkerAfterIndexZero)
{
    std::vector<uint8_t> stream(100, 3);
    stream[0] = 0xFF;  // the search starts at index 1
    put_road_stream(2, stream);
    stage_road_select(2);
    EXPECT_EQ(var_get(V_road_length), 55);
    EXPECT_EQ(var_get(V_road_stream), 0x22454u);
    EXPECT_EQ(var_get(V_road_records), var_addr(V_road_record_table));
    EXPECT_EQ(g_sim.stage_value, 6);
    EXPECT_EQ(g_sim.par_steps, 1237 + 202);
    EXPECT_EQ(var_get(V_time_limit_steps), 2411 + 194);
    put_road_stream(4, std::vector<uint8_t>(70, 1));
    stage_road_select(7);
    EXPECT_EQ(var_get(V_road_stream), 0x239E5u);
    EXPECT_EQ(var_get(V_road_length), 25);
}

TEST_F(SimTest, RecordLookupPastTheMarkerShortensTheRoad)
{
    put_road_record(4, 0x12, 5, 0, 0);
    road_with({4});
    EXPECT_EQ(road_record_at(31), var_addr(V_road_record_table) + 16);
    EXPECT_EQ(road_record_at(-3), var_addr(V_road_record_table));
    var_set(V_road_length, 200);
    int16_t s = 120;
    EXPECT_EQ(road_record_d7(&s), var_addr(V_road_record_table));
    EXPECT_EQ(s, 75);
    EXPECT_EQ(var_get(V_road_length), 75);
}

TEST_F(SimTest, StreamWithoutMarkerEndsWithAClearMessage)
{
    amem_set(ROAD_STREAMS[4], 1, AMEM_SIZE - ROAD_STREAMS[4]);
    EXPECT_DEATH(stage_road_select(4), "road of stage 4 has no end");
}

TEST_F(SimTest, WalkIntoANewSegmentTurnsAndIntegratesTheCurve)
{
    put_road_record(1, 0x00, 3, 0, 0);
    put_road_record(2, 0x00, -16, 0, 0);
    std::vector<uint8_t> stream(120, 0);
    stream[30] = 1;
    stream[31] = 2;
    put_road_stream(0, stream);
    stage_road_select(0);
    var_set(V_last_position, 0x001EC000);  // 30.75
    var_set(V_road_position, 0x001F2000);  // 31.125
    road_advance();
    EXPECT_EQ(var_get(V_curve_sum), 3 * 0x3FFF - 16 * 0x2000);
    EXPECT_EQ(var_get(V_heading), 358 * FIX_ONE);
    EXPECT_EQ(var_get(V_segment_part), 0x2000);
    EXPECT_EQ(var_get(V_last_position), 0x001F2000);
    // within one segment only the covered part counts
    var_set(V_road_position, 0x001F5000);
    road_advance();
    EXPECT_EQ(var_get(V_curve_sum), -16 * 0x3000);
}

// One car of table A (slot 0) or table B (slot 2), then one traffic step.
void one_car(bool same_way, int32_t rp, int16_t lane, int32_t speed, int32_t pos)
{
    var_set(V_road_position, rp);
    if (same_way) {
        var_set(V_traffic_a_lane, 0, lane);
        var_set(V_traffic_a_speed, 0, speed);
        var_set(V_traffic_a_pos, 0, pos);
    } else {
        var_set(V_traffic_b_lane, 2, lane);
        var_set(V_traffic_b_speed, 2, speed);
        var_set(V_traffic_b_pos, 2, pos);
    }
    traffic_update(fix_int(rp));
}

struct spawn_case {
    uint8_t event;
    uint16_t rand;
    uint32_t sound_at, bugged_at;  // byte offset of the written word, or ~0u for none
};

TEST_F(SimTest, TrafficEventsFillTheirSlotOnlyWhenTheChancePasses)
{
    const uint32_t a = var_addr(V_traffic_a_pos), b = var_addr(V_traffic_b_pos);
    const spawn_case cases[] = {
        {25, 0x0000, a + 4, a + 4},
        {0x40 | 25, 0x00C0, a + 4, a + ((4 * 0x59 + 0x3A0) & 0x3FC)},
        {0x80 | 19, 0x0040, ~0u, ~0u},
        {0x80 | 19, 0x3AD5, b + 12, a + ((4 * 0x93 + 0x3A0) & 0x3FC)},
        {29, 0x0000, a + 20, a + 20},
    };
    for (int bugs = 0; bugs < 2; ++bugs)
        for (const spawn_case& c : cases) {
            SetUp();
            g_original_bugs = uint8_t(bugs);
            static uint16_t r;
            r = c.rand;
            g_sim_hooks.rand16 = [] { return r; };
            var_set(V_spawn_gate_a, 1);
            var_set(V_spawn_gate_b, 1);
            put_road_record(6, 0x00, 0, 0, c.event);
            road_with({6});
            var_set(V_last_position, 0x001E8000);
            var_set(V_road_position, 0x001F1000);
            road_advance();
            uint32_t at = bugs ? c.bugged_at : c.sound_at;
            std::vector<uint32_t> places;
            for (uint32_t k = 0; k < 6; ++k) places.push_back(a + 4 * k);
            for (uint32_t k = 0; k < 8; ++k) places.push_back(b + 4 * k);
            places.push_back(c.bugged_at);
            for (uint32_t p : places) {
                if (p == ~0u) continue;
                EXPECT_EQ(amem_rd16(p), p == at ? 71 : 0) << int(c.event) << " bugs " << bugs << " at " << p - a;
            }
        }
}

TEST_F(SimTest, SpeedLimitEventSetsTrafficSpeeds)
{
    put_road_record(3, 0x00, 0, 0, 6);
    road_with({3});
    var_set(V_last_position, 0x001E8000);
    var_set(V_road_position, 0x001F1000);
    road_advance();
    EXPECT_EQ(var_get(V_speed_limit), 53);
    EXPECT_EQ(var_get(V_traffic_a_speed, 0), 53 * 1024);
    EXPECT_EQ(var_get(V_traffic_a_speed, 1), 53 * 1280);
    EXPECT_EQ(var_get(V_traffic_b_speed, 4), 53 * 1024);
}

TEST_F(SimTest, CarAheadInLaneCrashesFromTwoSegments)
{
    const int32_t rp = 0x00C81357;
    for (int32_t gap : {2 * FIX_ONE, 0x1E666}) {
        SetUp();
        var_set(V_road_position, rp);
        var_set(V_traffic_a_lane, 0, 130);
        var_set(V_traffic_a_speed, 0, 0x8000);
        var_set(V_traffic_a_pos, 0, rp + gap - 0x8000);
        traffic_update(fix_int(rp));
        if (gap == 2 * FIX_ONE) {
            EXPECT_EQ(g_sim.crash_state, 1);
            EXPECT_EQ(var_get(V_traffic_a_pos, 0), rp + gap);
        } else {
            EXPECT_EQ(g_sim.crash_state, 0);
            EXPECT_EQ(var_get(V_traffic_a_pos, 0), rp - 12 * FIX_ONE);
            EXPECT_EQ(var_get(V_traffic_a_passed, 0), 0x0100);
        }
    }
}

TEST_F(SimTest, CarOutOfLaneOrSoftCollisionDoesNotCrash)
{
    const int32_t rp = 0x00C81357;
    one_car(true, rp, 331, 0x8000, rp + 3 * FIX_ONE);
    EXPECT_EQ(g_sim.crash_state, 0);
    var_set(V_traffic_a_lane, 0, 329);
    var_set(V_soft_collisions, 1);
    traffic_update(fix_int(rp));
    EXPECT_EQ(g_sim.crash_state, 0);
    EXPECT_EQ(var_get(V_road_position), rp + 4 * FIX_ONE - 6 * FIX_ONE);
}

TEST_F(SimTest, OncomingCarCrashesAndLeavesBehind)
{
    const int32_t rp = 0x00C81357;
    one_car(false, rp, 90, 0x18000, rp + 5 * FIX_ONE);
    EXPECT_EQ(g_sim.crash_state, 1);
    EXPECT_EQ(var_get(V_traffic_b_pos, 2), rp + 5 * FIX_ONE - 0x18000);
    var_set(V_traffic_b_pos, 2, (fix_int(rp) - 39) * FIX_ONE);
    traffic_update(fix_int(rp));
    EXPECT_EQ(var_get(V_traffic_b_pos, 2), 0);
}

TEST_F(SimTest, PoliceRunFromRadarToCleared)
{
    road_with({}, 900);
    const int16_t lim = 37;
    var_set(V_speed_limit, lim);
    var_set(V_car_speed, (lim + 16) * FIX_ONE);
    var_set(V_radar_level, 4 * FIX_ONE + 0xFF00);
    var_set(V_step_distance, 0x2000);
    int32_t rp = 0x00281357;
    var_set(V_road_position, rp);
    radar_zone(rp);
    ASSERT_EQ(var_get(V_traffic_a_pos, 5), rp - 30 * FIX_ONE);
    EXPECT_EQ(var_get(V_traffic_a_speed, 5), (0 + 0x1B000) & ~0xFF);
    var_set(V_radar_level, 6 * FIX_ONE + 0xFF00);
    radar_zone(rp);
    EXPECT_EQ(var_get(V_radar_level), 0);
    EXPECT_EQ(var_get(V_radar_flash), 50);

    // The chase: the police keeps running up under the player's car.
    var_set(V_traffic_a_lane, 5, 100);
    int steps = 0;
    while (var_get(V_police_stop_timer) == 0 && steps < 200) {
        var_set(V_traffic_a_pos, 5, rp - 0x8000);
        var_set(V_traffic_a_speed, 5, 0x10000);
        traffic_update(fix_int(rp));
        ++steps;
    }
    EXPECT_EQ(steps, 70);
    EXPECT_EQ(var_get(V_siren_state), 10);
    EXPECT_EQ(g_sim.crash_state, 0);

    // Both cars stop: the player stands still while the police slows.
    var_set(V_step_distance, 0);
    steps = 0;
    while (var_get(V_pulled_over) <= 29 && steps < 400) {
        traffic_update(fix_int(rp));
        ++steps;
    }
    ASSERT_LT(steps, 400);
    EXPECT_EQ(var_get(V_siren_state), 15);
    // It drives off and is gone 70 ahead, with the state cleared.
    steps = 0;
    while (fix_int(var_get(V_traffic_a_pos, 5)) != 0 && steps < 2000) {
        traffic_update(fix_int(rp));
        ++steps;
    }
    ASSERT_LT(steps, 2000);
    EXPECT_EQ(var_get(V_pulled_over), 0);
    EXPECT_EQ(var_get(V_siren_state), 0);
    EXPECT_EQ(var_get(V_police_chase_steps), 0);
}

TEST_F(SimTest, TrafficResetEmptiesTablesAndInsects)
{
    var_set(V_traffic_a_pos, 5, 0x120000);
    var_set(V_traffic_b_pos, 4, 0x130000);
    var_set(V_insect_count, 7);
    var_set(V_siren_state, 15);
    var_set(V_radar_level, 0x30000);
    traffic_reset();
    EXPECT_EQ(var_get(V_traffic_a_pos, 5), 0);
    EXPECT_EQ(var_get(V_traffic_b_pos, 4), 0);
    EXPECT_EQ(var_get(V_insect_count), 0);
    EXPECT_EQ(var_get(V_siren_state), 0);
    EXPECT_EQ(var_get(V_radar_level), 0);
}

}  // namespace
