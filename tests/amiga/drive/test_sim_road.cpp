/*
 * Runs stage selection, record lookup, the road walk, the radar zone and the traffic step on small
 * made-up roads. A test puts records and a stream in place, selects the stage and sets the last
 * and the current road position; road_advance then handles the segments entered between the two.
 * Results are read back from variables the whole simulation shares, so tests that loop over cases
 * usually call SetUp again to start afresh. Positions, speeds and headings are 16.16 fixed point,
 * FIX_ONE being one segment or one degree.
 */
#include "sim_setup.h"

#include <vector>

namespace {

// Stage 0's road: record 0 plain, then the given records from segment 31.
void road_with(const std::vector<uint8_t>& from31, int length = 120)
{
    // The copy is unchecked, so length must be at least 31 + from31.size(). It also sets the
    // road's length, which comes out 45 shorter: the default 120 gives 75.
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
    // The road ends 45 entries before the marker that follows the data: 100 - 45 = 55 here, and 70
    // - 45 = 25 below, where stage 7 runs on the stream put under index 4.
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
    // A record takes 4 bytes, so record 4 starts 16 bytes into the table. A segment before the
    // start of the road gets record 0.
    EXPECT_EQ(road_record_at(31), var_addr(V_road_record_table) + 16);
    EXPECT_EQ(road_record_at(-3), var_addr(V_road_record_table));
    // A length of 200 makes segment 120 look valid although the end marker is there. The lookup
    // then answers with record 0 and pulls both the caller's segment and the stored length back to
    // 120 - 45 = 75.
    var_set(V_road_length, 200);
    int16_t s = 120;
    EXPECT_EQ(road_record_d7(&s), var_addr(V_road_record_table));
    EXPECT_EQ(s, 75);
    EXPECT_EQ(var_get(V_road_length), 75);
}

TEST_F(SimTest, StreamWithoutMarkerEndsWithAClearMessage)
{
    // Filling memory with 1s up to its end leaves no marker to find. EXPECT_DEATH runs the call in
    // a child process and matches the text against its error output, so the other tests still run.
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
    // The rest of segment 30 is measured to 0xFFFF, not to 0x10000: 0xFFFF - 0xC000 = 0x3FFF at
    // curvature 3. Segment 31 adds its covered 0x2000 at curvature -16.
    EXPECT_EQ(var_get(V_curve_sum), 3 * 0x3FFF - 16 * 0x2000);
    // Entering a segment turns the heading by its curvature in eighths of a degree: -16 is -2
    // degrees, and 0 - 2 wraps to 358.
    EXPECT_EQ(var_get(V_heading), 358 * FIX_ONE);
    EXPECT_EQ(var_get(V_segment_part), 0x2000);
    EXPECT_EQ(var_get(V_last_position), 0x001F2000);
    // within one segment only the covered part counts
    var_set(V_road_position, 0x001F5000);
    road_advance();
    // The sum belongs to one step and does not build up: 0x5000 - 0x2000 = 0x3000 of segment 31,
    // without the earlier total.
    EXPECT_EQ(var_get(V_curve_sum), -16 * 0x3000);
}

// One car of table A (slot 0) or table B (slot 2), then one traffic step.
void one_car(bool same_way, int32_t rp, int16_t lane, int32_t speed, int32_t pos)
{
    // The position given is the one before the step. The update adds the speed for a car going the
    // same way and subtracts it for an oncoming one, so callers must allow for that move when they
    // want a certain distance.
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

// A spawn event and the random value it meets. The top two bits of the event are its chance and
// pass when the same bits of rand are at least as high: 0x80 fails against 0x0040 but passes
// against 0x3AD5, where they are 0xC0.
struct spawn_case {
    uint8_t event;
    uint16_t rand;
    uint32_t sound_at, bugged_at;  // byte offset of the written word, or ~0u for none
};

TEST_F(SimTest, TrafficEventsFillTheirSlotOnlyWhenTheChancePasses)
{
    // With g_original_bugs set, the chance bits stay in the slot index: 0x40 | 25 is 0x59, and 4 *
    // 0x59 + 0x3A0 = 0x504, masked to 0x104 bytes past a. Otherwise 25 means slot 1, at a + 4.
    // Without chance bits both ways agree, since 4 * 25 + 0x3A0 = 0x404 is masked to 4.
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
            // Static storage lets the lambda below read r without capturing it.
            static uint16_t r;
            r = c.rand;
            g_sim_hooks.rand16 = [] { return r; };
            var_set(V_spawn_gate_a, 1);
            var_set(V_spawn_gate_b, 1);
            put_road_record(6, 0x00, 0, 0, c.event);
            road_with({6});
            // From 30.5 to 31.0625, so the step enters segment 31, where the event lies.
            var_set(V_last_position, 0x001E8000);
            var_set(V_road_position, 0x001F1000);
            road_advance();
            uint32_t at = bugs ? c.bugged_at : c.sound_at;
            // Both tables are searched in full, along with the address used when the flag is set,
            // so a car written to a wrong place fails the test as surely as a missing one.
            std::vector<uint32_t> places;
            for (uint32_t k = 0; k < 6; ++k) places.push_back(a + 4 * k);
            for (uint32_t k = 0; k < 8; ++k) places.push_back(b + 4 * k);
            places.push_back(c.bugged_at);
            for (uint32_t p : places) {
                if (p == ~0u) continue;
                // The first word of a position is its whole segment. The new car stands at 71,
                // which is 40 ahead of segment 31.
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
    // Traffic speed is the limit times 1024 in fixed point, here 0xD400 or about 0.83 segments per
    // step. Slot 1 gets 1280, a quarter more.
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
        // Starting back by one step's speed puts the car exactly gap ahead of the player when the
        // collision is judged. 0x1E666 is about 1.9, just under the two segments at which a crash
        // begins.
        var_set(V_traffic_a_pos, 0, rp + gap - 0x8000);
        traffic_update(fix_int(rp));
        if (gap == 2 * FIX_ONE) {
            EXPECT_EQ(g_sim.crash_state, 1);
            EXPECT_EQ(var_get(V_traffic_a_pos, 0), rp + gap);
        } else {
            EXPECT_EQ(g_sim.crash_state, 0);
            // Closer than two segments the car counts as passed: it is set 12 behind the player
            // and marked.
            EXPECT_EQ(var_get(V_traffic_a_pos, 0), rp - 12 * FIX_ONE);
            EXPECT_EQ(var_get(V_traffic_a_passed, 0), 0x0100);
        }
    }
}

TEST_F(SimTest, CarOutOfLaneOrSoftCollisionDoesNotCrash)
{
    const int32_t rp = 0x00C81357;
    // Lane 331 is one past the limit of 230 from the player's lateral of 100. The car moves half a
    // segment, to 3.5 ahead, without effect.
    one_car(true, rp, 331, 0x8000, rp + 3 * FIX_ONE);
    EXPECT_EQ(g_sim.crash_state, 0);
    var_set(V_traffic_a_lane, 0, 329);
    var_set(V_soft_collisions, 1);
    traffic_update(fix_int(rp));
    EXPECT_EQ(g_sim.crash_state, 0);
    // The second step brings the car to 4 ahead. Instead of crashing, the player is put 6 behind
    // it, which is rp - 2.
    EXPECT_EQ(var_get(V_road_position), rp + 4 * FIX_ONE - 6 * FIX_ONE);
}

TEST_F(SimTest, OncomingCarCrashesAndLeavesBehind)
{
    const int32_t rp = 0x00C81357;
    one_car(false, rp, 90, 0x18000, rp + 5 * FIX_ONE);
    EXPECT_EQ(g_sim.crash_state, 1);
    EXPECT_EQ(var_get(V_traffic_b_pos, 2), rp + 5 * FIX_ONE - 0x18000);
    // The car still moves 1.5 per step: 161.0 becomes 159.5, in segment 159 and 41 behind the
    // player, so its slot is emptied.
    var_set(V_traffic_b_pos, 2, (fix_int(rp) - 39) * FIX_ONE);
    traffic_update(fix_int(rp));
    EXPECT_EQ(var_get(V_traffic_b_pos, 2), 0);
}

TEST_F(SimTest, PoliceRunFromRadarToCleared)
{
    // The stop needs more than 400 segments of road ahead. 900 entries give a length of 855, ample
    // for a player at segment 40.
    road_with({}, 900);
    const int16_t lim = 37;
    var_set(V_speed_limit, lim);
    var_set(V_car_speed, (lim + 16) * FIX_ONE);
    // The radar step adds 0x100, which brings the level to exactly 5.0, where the police car
    // appears. The same addition to the 6 and 0xFF00 set below reaches 7.0 and ends the zone.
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
    // Each round puts the police car half a segment behind, and its speed takes it half a segment
    // ahead. That is inside the passing window but short of a crash, so the chase count rises by
    // one, and the stop starts at 70. The bound of 200 ends the loop if it never does.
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
    // The pulled-over count rises only while the police car's speed and the player's step distance
    // are both zero. Reaching 30 ends the wait.
    while (var_get(V_pulled_over) <= 29 && steps < 400) {
        traffic_update(fix_int(rp));
        ++steps;
    }
    ASSERT_LT(steps, 400);
    EXPECT_EQ(var_get(V_siren_state), 15);
    // It drives off and is gone 70 ahead, with the state cleared.
    steps = 0;
    // A whole segment of 0 means an empty slot.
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
    var_set(V_traffic_a_pos, 0, 0x110000);
    var_set(V_traffic_a_pos, 5, 0x120000);
    var_set(V_traffic_a_speed, 0, 0x150000);
    var_set(V_traffic_b_pos, 4, 0x130000);
    const uint32_t beyond = var_at(V_traffic_b_pos, 4) + 4;  // a slot only road events write
    amem_wr32(beyond, 0x140000);
    // The word right after table A is a sentinel that shows a reset running one entry too far.
    // Speeds may stay as they are, because a zero position alone empties a slot.
    const uint32_t after_a = var_at(V_traffic_a_pos, 5) + 4;
    amem_wr32(after_a, 0x160000);
    var_set(V_insect_count, 7);
    var_set(V_siren_state, 15);
    var_set(V_radar_level, 0x30000);
    traffic_reset();
    EXPECT_EQ(var_get(V_traffic_a_pos, 5), 0);
    EXPECT_EQ(var_get(V_traffic_b_pos, 4), 0);
    EXPECT_EQ(amem_rd32(beyond), 0x140000u);
    EXPECT_EQ(var_get(V_traffic_a_pos, 0), 0);
    EXPECT_EQ(var_get(V_traffic_a_speed, 0), 0x150000);
    EXPECT_EQ(amem_rd32(after_a), 0x160000u);
    EXPECT_EQ(var_get(V_insect_count), 0);
    EXPECT_EQ(var_get(V_siren_state), 0);
    EXPECT_EQ(var_get(V_radar_level), 0);
}

}  // namespace

namespace {

// One step from 31.5 into segment s (32 unmarked, 36 with bit 2 set) on a
// road of plain records, unless the record at s is given.
void step_into(int16_t s, int32_t speed, int16_t lateral, int16_t left, int16_t right)
{
    var_set(V_car_speed, speed);
    // The fraction must not affect the outcome. For -33 the sum is about -32.5, whose whole part,
    // rounded down, is still -33.
    var_set(V_lateral, lateral * FIX_ONE + 0x7777);
    var_set(V_road_left_width, left);
    var_set(V_road_right_width, right);
    var_set(V_bump_flag, 0);
    // Setting the last position on each call lets a test step into the same segment again without
    // a new SetUp.
    var_set(V_last_position, 0x001F8000);
    var_set(V_road_position, s * FIX_ONE + 0x4000);
    road_advance();
}

struct bump_case {
    int16_t segment, lateral, right;
    bool bump;
};

// The centre band lies 38 to 56 either side of 5, doubled 76 to 112: that is 43 to 61 and -33 to
// -51. With a right width of 640 the same distances around 229 give 267 to 285 and 173 to 191. A
// road counts as wide from a right width of 529; 528 is still narrow.
TEST_F(SimTest, BumpsLieInTheBand76To112FromTheLaneLines)
{
    // clang-format off
    const bump_case cases[] = {
        // a narrow road: only the centre line's band, on marked segments
        {36, 43, 511, true},   {32, 43, 511, false},  {36, 42, 511, false}, {36, 61, 511, true},
        {36, 62, 511, false},  {36, -33, 511, true},  {36, -32, 511, false}, {36, -51, 511, true},
        {36, -52, 511, false}, {32, 43, 528, false},
        // a wide road: the centre band everywhere, the right line's on marked segments
        {32, 43, 529, true},   {32, 42, 529, false},  {36, 267, 640, true}, {32, 267, 640, false},
        {36, 266, 640, false}, {36, 285, 640, true},  {36, 286, 640, false}, {36, 191, 640, true},
        {36, 192, 640, false}, {36, 173, 640, true},  {36, 172, 640, false},
    };
    // clang-format on
    for (const bump_case& c : cases) {
        SetUp();
        road_with({}, 200);
        step_into(c.segment, 0x183456, c.lateral, 700, c.right);
        EXPECT_EQ(var_get(V_bump_flag), c.bump ? -1 : 0) << c.segment << " " << c.lateral << " " << c.right;
        EXPECT_EQ(var_get(V_car_speed), 0x183456) << "on the road " << c.lateral;
    }
}

TEST_F(SimTest, BumpsAndTheRoadsideNeedMoreThanSpeed23)
{
    // The whole part of the speed decides: 0x17FFFF is a hair under 24 and counts as 23, 0x180000
    // is 24.
    for (int32_t speed : {0x17FFFF, 0x180000}) {
        SetUp();
        road_with({}, 200);
        step_into(36, speed, 43, 700, 511);
        EXPECT_EQ(var_get(V_bump_flag), speed > 0x17FFFF ? -1 : 0) << speed;
        step_into(36, speed, 254, 700, 511);
        EXPECT_EQ(var_get(V_car_speed), speed > 0x17FFFF ? speed - 0x3000 : speed) << speed;
    }
}

struct roadside_case {
    int16_t left, right, lateral;
    bool off;
};

// The cases differ by one unit of width: at lateral -96 a left width of 319 is off the road and
// 320 is on it, and at lateral 254 the right widths 511 and 512 split the same way.
TEST_F(SimTest, OffTheRoadTheCarSlowsOncePerStep)
{
    // clang-format off
    const roadside_case cases[] = {
        {319, 511, -96, true}, {320, 511, -96, false}, {700, 511, 254, true}, {700, 512, 254, false},
    };
    // clang-format on
    for (int shifting : {0, 1})
        for (const roadside_case& c : cases) {
            SetUp();
            road_with({}, 200);
            shift_gear(2);
            var_set(V_shifting, int16_t(shifting));
            var_set(V_engine_rpm, 1234);
            // two segments in one step: the edge counts once
            step_into(33, 0x183456, c.lateral, c.left, c.right);
            // Segments 32 and 33 are both entered, yet 0x3000 is taken off just once.
            EXPECT_EQ(var_get(V_car_speed), c.off ? 0x183456 - 0x3000 : 0x183456) << c.left << " " << c.lateral;
            EXPECT_EQ(var_get(V_bump_flag), c.off ? -1 : 0) << c.left << " " << c.lateral;
            // The engine speed follows the reduced speed, 0x183456 - 0x3000 = 0x180456: its low
            // byte is dropped, it is multiplied by the ratio of gear 2, and the high word is kept.
            // During a gear change the old value stays.
            const int16_t rpm = int16_t((uint32_t(0x180456 >> 8) * car.ratios[2]) >> 16);
            EXPECT_EQ(var_get(V_engine_rpm), c.off && !shifting ? rpm : 1234) << c.left << " " << c.lateral;
            EXPECT_EQ(var_get(V_edge_checked), 0);
        }
}

TEST_F(SimTest, EventsThatAreNotRoadsideSkipTheBumps)
{
    // event byte at segment 36, the car in the centre band
    // clang-format off
    const std::pair<uint8_t, bool> cases[] = {{0, true}, {1, false}, {6, false}, {0x14, false}, {0x1D, false},
                                              {0xD4, false}, {0x10, false}, {0x05, false}, {0x07, false}, {0x02, true}, {0x1E, true}, {0x21, true}, {0x04, true}, {0x08, true}};
    // clang-format on
    for (auto [event, bump] : cases) {
        SetUp();
        // The top two bits do not change the kind of event: 0xD4 is 0x14 with both set and skips
        // the bumps just the same.
        put_road_record(9, 0x00, 0, 0, event);
        road_with({0, 0, 0, 0, 0, 9});
        step_into(36, 0x183456, 43, 700, 511);
        EXPECT_EQ(var_get(V_bump_flag), bump ? -1 : 0) << int(event);
    }
}

// The low six bits select the patch: 0xE3 holds 0x23 and counts, while 0x24 and 0x1F do not. Bit 6
// moves the band sideways, its edge going from -20 for 0x21 to 108 for 0x61. The whole event byte
// is stored, top bits included.
struct surface_case {
    uint8_t event;
    int16_t lateral;
    bool taken;
};

TEST_F(SimTest, SurfacePatchesCountWithinTheirBand)
{
    // clang-format off
    const surface_case cases[] = {
        {0x21, -20, true},  {0x21, -19, false}, {0x21, -56, true}, {0x21, -57, false}, {0x21, 132, true},
        {0x21, 131, false}, {0x61, 108, true},  {0x61, 109, false}, {0xE3, 368, true}, {0x24, -20, false},
        {0x1F, -20, false},
    };
    // clang-format on
    for (const surface_case& c : cases) {
        SetUp();
        put_road_record(9, 0x00, 0, 0, c.event);
        road_with({0, 9});
        step_into(32, 0x100000, c.lateral, 700, 900);
        EXPECT_EQ(var_get(V_surface_code), c.taken ? c.event : 0) << int(c.event) << " " << c.lateral;
    }
}

TEST_F(SimTest, RadarEventStartsAZoneWhenTheChancePasses)
{
    const std::pair<uint8_t, uint16_t> cases[] = {{0x41, 0x40}, {0x41, 0x3F}, {0x01, 0}, {0xC1, 0xBF}, {0xC1, 0xFFC0}};
    for (auto [event, r] : cases) {
        SetUp();
        static uint16_t rnd;
        rnd = r;
        g_sim_hooks.rand16 = [] { return rnd; };
        put_road_record(9, 0x00, 0, 0, event);
        road_with({0, 9});
        var_set(V_radar_level, 0x1234);
        step_into(32, 0x100000, 100, 700, 511);
        const bool starts = (r & 0xC0) >= (event & 0xC0);
        // Starting a zone adds one whole unit and keeps the fraction, so 0x1234 becomes 0x11234.
        EXPECT_EQ(var_get(V_radar_level), starts ? FIX_ONE + 0x1234 : 0x1234) << int(event) << " " << r;
    }
}

// Police appear from level 5.0 up, at 16 or more over the limit, outside demo mode and with slot 5
// free. At 7.0 the zone ends, and a car can still appear in that step. A level below 1.0 means no
// zone, so 0xFFFF does not even grow.
struct radar_case {
    int32_t level;  // before; the step adds 0x100
    int16_t over;   // the player's speed over the limit
    int16_t demo;
    bool police_there, appears, ends;
};

TEST_F(SimTest, RadarZoneCallsThePoliceOnASpeeder)
{
    // clang-format off
    const radar_case cases[] = {
        {5 * FIX_ONE - 0x101, 16, 0, false, false, false}, {5 * FIX_ONE - 0x100, 16, 0, false, true, false},
        {5 * FIX_ONE, 15, 0, false, false, false},          {5 * FIX_ONE, 16, 1, false, false, false},
        {5 * FIX_ONE, 16, 0, true, false, false},           {7 * FIX_ONE - 0x101, 16, 0, false, true, false},
        {7 * FIX_ONE - 0x100, 40, 0, false, true, true},    {0xFFFF, 40, 0, false, false, false},
    };
    // clang-format on
    for (const radar_case& c : cases) {
        SetUp();
        g_sim.stage_value = 7;
        var_set(V_speed_limit, 37);
        // The fraction of 0xFFFF must not round up: 15 over the limit stays 15.
        var_set(V_car_speed, (37 + c.over) * FIX_ONE + 0xFFFF);
        var_set(V_step_distance, 0x2000);
        var_set(V_radar_level, c.level);
        var_set(V_demo_mode, c.demo);
        if (c.police_there) var_set(V_traffic_a_pos, 5, 0x70000);
        const int32_t at = 0x00401357;
        radar_zone(at);
        const int32_t level = c.level == 0xFFFF ? 0xFFFF : (c.ends ? 0 : c.level + 0x100);
        EXPECT_EQ(var_get(V_radar_level), level) << c.level;
        EXPECT_EQ(var_get(V_radar_flash), c.ends ? 50 : 0) << c.level;
        EXPECT_EQ(var_get(V_traffic_a_pos, 5), c.appears ? at - 30 * FIX_ONE : (c.police_there ? 0x70000 : 0)) << c.level;
        if (c.appears) {
            EXPECT_EQ(var_get(V_traffic_a_speed, 5), 0x1E000) << c.level;
        }
    }
}

TEST_F(SimTest, HeadingStaysWithinAFullTurn)
{
    // heading before, curvature, heading after
    const int32_t cases[][3] = {
        {359 * FIX_ONE + 0x8000, 8, 0x8000},
        {359 * FIX_ONE, 8, 0},
        {358 * FIX_ONE, 8, 359 * FIX_ONE},
        {0, -1, 359 * FIX_ONE + 0xE000},
        {FIX_ONE, -8, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        // Curvature 8 is one degree: 359.5 + 1 wraps to 0.5, and -1 from 0 gives 359.875, or 359
        // and 0xE000.
        put_road_record(9, 0x00, int8_t(c[1]), 0, 0);
        road_with({0, 9});
        var_set(V_heading, c[0]);
        step_into(32, 0x100000, 100, 700, 511);
        EXPECT_EQ(var_get(V_heading), c[2]) << c[0] << " " << c[1];
    }
}

TEST_F(SimTest, TheOldSegmentsRestCountsUnlessNoneIsLeft)
{
    put_road_record(8, 0x00, 5, 0, 0);
    put_road_record(9, 0x00, -3, 0, 0);
    road_with({8, 9});
    // last position, curve sum after a step to 32.25
    const int32_t cases[][2] = {
        {0x001FFFFF, -3 * 0x4000},
        {0x001FFFFE, 5 - 3 * 0x4000},
        {0x001F0000, 5 * 0xFFFF - 3 * 0x4000},
    };
    // The old segment's rest is 0xFFFF minus the fraction: nothing from 0x1FFFFF, 1 from 0x1FFFFE,
    // 0xFFFF from 0x1F0000.
    for (const auto& c : cases) {
        var_set(V_last_position, c[0]);
        var_set(V_road_position, 0x00204000);
        road_advance();
        EXPECT_EQ(var_get(V_curve_sum), c[1]) << c[0];
        EXPECT_EQ(var_get(V_segment_part), 0x4000) << c[0];
        EXPECT_EQ(var_get(V_last_position), 0x00204000) << c[0];
    }
    // from segment 0 the walk is a plain one
    var_set(V_last_position, 0x8000);
    var_set(V_road_position, 0x12000);
    road_advance();
    EXPECT_EQ(var_get(V_curve_sum), 0);  // segments 0 and 1 are plain
    EXPECT_EQ(var_get(V_segment_part), 0x2000);
    EXPECT_EQ(var_get(V_last_position), 0x12000);
    // standing still, and the first step after a start, add nothing
    var_set(V_curve_sum, 77);
    // Both positions are equal now, so the stale 77 must give way to 0.
    road_advance();
    EXPECT_EQ(var_get(V_curve_sum), 0);
    // A last position of -1 marks the start. The step then just catches up with the road position.
    var_set(V_last_position, -FIX_ONE);
    var_set(V_road_position, 0x00214000);
    road_advance();
    EXPECT_EQ(var_get(V_curve_sum), 0);
    EXPECT_EQ(var_get(V_last_position), 0x00214000);
    EXPECT_EQ(var_get(V_edge_checked), -1);
}

TEST_F(SimTest, SpeedLimitEventsSetEveryCarsSpeedAndNothingBeyond)
{
    const int8_t limits[3] = {37, 53, 29};
    for (uint8_t code : {5, 6, 7}) {
        SetUp();
        put_road_record(9, 0x00, 0, 0, code);
        road_with({0, 0, 0, 0, 0, 9});
        // Slot 5 is the police car's, and the limit must not touch its speed. The lane set next
        // guards against a write outside the speeds.
        var_set(V_traffic_a_speed, 5, 0x7777);
        var_set(V_traffic_b_lane, 0, 321);
        step_into(36, 0x183456, 43, 700, 511);
        const int32_t v = limits[code - 5];
        EXPECT_EQ(var_get(V_speed_limit), v) << int(code);
        for (int i : {0, 2, 3, 4}) EXPECT_EQ(var_get(V_traffic_a_speed, i), v * 1024) << int(code) << " " << i;
        EXPECT_EQ(var_get(V_traffic_a_speed, 1), v * 1280) << int(code);
        EXPECT_EQ(var_get(V_traffic_a_speed, 5), 0x7777) << int(code);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(var_get(V_traffic_b_speed, j), v * 1024) << int(code) << " " << j;
        EXPECT_EQ(var_get(V_traffic_b_lane, 0), 321) << int(code);
        EXPECT_EQ(var_get(V_bump_flag), 0) << int(code);
    }
}

}  // namespace
