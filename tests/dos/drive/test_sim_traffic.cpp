/*
 * Runs single simulation steps over planted traffic and checks how cars appear, move, keep apart,
 * collide and go, then how the radar and the police act. A test usually starts a new stage, writes
 * cars and their count, sets the player's speed, steps once and compares positions with road(),
 * which has itself moved on if the player entered a segment. Positions are road addresses, one per
 * segment; the word after a position counts down what is left of the segment's 90 units. New cars
 * enter their list at slot 0, before the older ones.
 */
#include "sim_test.h"

#include <string>

namespace {

// Gives the traffic tests their access to the two car lists. put_car writes just the position and
// the units left, so a test must also set the list's count: a slot past it is no car.
class SimTraffic : public SimTest {
protected:
    // One slow step into the next segment: the look-ahead then reads the
    // segment 41 beyond the car's position before the step.
    void spawn_step(uint8_t event, uint8_t rand)
    {
        // Code 9 is defined to carry the event and then placed where the look-ahead will read, so
        // the step meets this event.
        sim_put_segment(9, 0, 0, event);
        put_code(41, 9);
        img_set(P_speed, 0x0100);
        // With nothing left of the segment, even this slow speed takes the player into the next
        // one.
        img_set(P_sub_segment, 0);
        script_rand8({rand});
        // The index runs downward by one for each number drawn, so the difference taken after the
        // step is the number of draws.
        const uint16_t index = img_get(P_rand_index);
        steps(1);
        rand_calls = uint16_t(index - img_get(P_rand_index));
    }
    static uint32_t oncoming(int i) { return img_at(P_oncoming_list, i); }
    static uint32_t same_dir(int i) { return img_at(P_same_dir_list, i); }
    static uint16_t pos_of(uint32_t rec) { return mem_rd16(rec); }
    static uint16_t sub_of(uint32_t rec) { return mem_rd16(rec + 2); }
    static void put_car(uint32_t rec, uint16_t pos, uint16_t sub)
    {
        mem_wr16(rec, pos);
        mem_wr16(rec + 2, sub);
    }
    int rand_calls = 0;  // in the last spawn step
};

TEST_F(SimTraffic, SpawnsAtTheChanceThresholdAndNotOneBelow)
{
    struct {
        // The event byte holds two things. Its top two bits are the lowest random byte that lets
        // it happen, its low six bits say what happens: 0x40 | 17 spawns at 0x40 but not at 0x3F.
        uint8_t event, rand;
        bool oncoming, same_dir;
    } cases[] = {
        {0x40 | 17, 0x40, true, false},
        {0x40 | 17, 0x3F, false, false},
        {0x80 | 26, 0x80, false, true},
        {0x80 | 26, 0x7F, false, false},
        {0x00 | 20, 0x00, true, false},
    };
    for (auto c : cases) {
        new_stage();
        // This older car, 20 ahead, shows that a new one takes slot 0 and pushes it to slot 1.
        put_car(oncoming(0), uint16_t(road() + 20), 45);
        img_set(P_oncoming_count, 1);
        // Taken before the step, because the step moves road() on by one.
        const uint16_t at = uint16_t(road() + 41);
        spawn_step(c.event, c.rand);
        EXPECT_EQ(rand_calls, 1);
        EXPECT_EQ(img_get(P_oncoming_count), c.oncoming ? 2 : 1) << int(c.event) << " " << int(c.rand);
        EXPECT_EQ(img_get(P_same_dir_count), c.same_dir ? 1 : 0);
        EXPECT_EQ(img_get(P_police_slot), c.same_dir ? 1 : 0);
        // Both lists moved once in the same step, by zone 0's speed 63.
        if (c.oncoming) {
            // The car appears 15 past the look-ahead segment with 0 units left, so its first move
            // crosses a border: 0 - 63 + 90 = 27 left, one segment nearer.
            EXPECT_EQ(pos_of(oncoming(0)), at + 15 - 1);
            EXPECT_EQ(sub_of(oncoming(0)), 90 - 63);
            // Oncoming kinds count from event 16 and are stored times 40, so event 17 gives 40 and
            // event 20 gives 160.
            EXPECT_EQ(mem_rd16(oncoming(0) + 6), ((c.event & 63) - 16) * 40);
            EXPECT_EQ(pos_of(oncoming(1)), uint16_t(road() - 1 + 20 - 1));  // the older car, moved on a slot
        }
        if (c.same_dir) {
            EXPECT_EQ(pos_of(same_dir(0)), at + 15 + 1);
            // Kinds going the player's way count from event 19: 26 - 19 = 7, stored as 280.
            EXPECT_EQ(mem_rd16(same_dir(0) + 6), 7 * 40);
        }
    }
}

TEST_F(SimTraffic, WhatEachEventSpawnsAndWhenTheRoadIsFull)
{
    // clang-format off
    struct {
        // Events 16 to 20 bring oncoming cars and 24 to 28 cars going the player's way; the rows
        // for 15, 21, 23 and 29 stand just outside those ranges. A kind of -1 means there is no
        // new car to look at.
        uint8_t event, oncoming, same, police;  // cars and police state before
        int oncoming_after, same_after, kind;   // kind x 40 of a new first car
    } cases[] = {
        {15, 0, 0, 0, 0, 0, -1}, {16, 0, 0, 0, 1, 0, 0}, {20, 1, 0, 0, 2, 0, 160}, {21, 0, 0, 0, 0, 0, -1},
        {17, 2, 0, 0, 2, 0, -1},  // two oncoming cars at most
        {17, 0, 0, 1, 0, 0, -1},  // none while the police is out
        {23, 0, 0, 0, 0, 0, -1}, {24, 0, 0, 0, 0, 1, 200}, {28, 0, 4, 0, 0, 5, 360}, {29, 0, 0, 0, 0, 0, -1},
        {25, 0, 5, 0, 0, 5, -1},  // five going the player's way at most
        {25, 0, 1, 2, 0, 2, 240},  // while the police overtakes, yes
        {25, 0, 1, 3, 0, 1, -1},  // while it stops the player, no
        {31, 0, 0, 0, 0, 0, -1}, {36, 0, 0, 0, 0, 0, -1}, {2, 0, 0, 0, 0, 0, -1},
    };
    // clang-format on
    for (const auto& c : cases) {
        new_stage();
        for (int i = 0; i < c.oncoming; i++)
            put_car(oncoming(i), uint16_t(road() + 20 + 10 * i), 45);
        img_set(P_oncoming_count, c.oncoming);
        // Slot 0 is the farthest ahead, at 50, then 40, 30 and so on: the 10 between them is clear
        // of the 6-segment spacing rule.
        for (int i = 0; i < c.same; i++)
            put_car(same_dir(i), uint16_t(road() + 50 - 10 * i), 45);
        img_set(P_same_dir_count, c.same);
        if (c.police != 0) {
            img_set(P_police_state, c.police);
            img_set(P_police_position, uint16_t(road() - 20));
            img_set(P_police_speed, 60);
        }
        img_set(P_police_slot, c.same);
        const uint16_t object_before = img_get(P_object_position);
        // The events in the table have their top two bits clear, so a random byte of 0 is enough
        // and the outcome rests on the event, the counts and the police.
        spawn_step(c.event, 0);
        const std::string what = std::to_string(c.event) + " " + std::to_string(c.oncoming) + " " +
                                 std::to_string(c.same) + " " + std::to_string(c.police);
        EXPECT_EQ(img_get(P_oncoming_count), c.oncoming_after) << what;
        EXPECT_EQ(img_get(P_same_dir_count), c.same_after) << what;
        EXPECT_EQ(img_get(P_police_slot), c.same_after) << what;
        if (c.kind >= 0) {
            // Looks at slot 0 of whichever list grew.
            EXPECT_EQ(mem_rd16((c.same_after > c.same ? same_dir(0) : oncoming(0)) + 6), c.kind) << what;
        }
        EXPECT_EQ(img_get(P_radar_position), 0) << what;
        EXPECT_EQ(img_get(P_object_position), object_before) << what;
        // The slot past the count stays an empty one: never moved.
        EXPECT_EQ(sub_of(oncoming(c.oncoming_after)), 0) << what;
        // An empty slot that was moved by mistake would read 0 - 63 + 90 = 27 here.
        EXPECT_EQ(sub_of(same_dir(c.same_after)), 0) << what;
    }
}

TEST_F(SimTraffic, RadarAndRoadsideObjects)
{
    // Fixed before the first step. Each spawn step takes the player one segment on, so the later
    // objects land at at + 1, at + 2 and at + 3.
    const uint16_t at = uint16_t(road() + 41);
    spawn_step(0x01, 0x00);
    // The radar stands 40 beyond the look-ahead segment, while the roadside objects below stand in
    // that segment itself.
    EXPECT_EQ(img_get(P_radar_position), at + 40);
    spawn_step(0xC0 | 34, 0xC0);
    EXPECT_EQ(img_get(P_object_position), uint16_t(at + 1));
    // The high byte is the event's top two bits, 3 for 0xC0, and the low byte is the event's
    // number past 32 times 16: 34 gives 32, so the word is 0x0320.
    EXPECT_EQ(img_get(P_object_kind), 3 * 256 + 2 * 16);
    spawn_step(32, 0);
    EXPECT_EQ(img_get(P_object_position), uint16_t(at + 2));
    EXPECT_EQ(img_get(P_object_kind), 0);
    spawn_step(0x40 | 35, 0x40);
    EXPECT_EQ(img_get(P_object_position), uint16_t(at + 3));
    EXPECT_EQ(img_get(P_object_kind), 256 + 3 * 16);
    // No radar while the police is out.
    img_set(P_radar_position, 0);
    img_set(P_police_state, 1);
    img_set(P_police_position, uint16_t(road() - 20));
    spawn_step(0x01, 0x00);
    EXPECT_EQ(img_get(P_radar_position), 0);
}

TEST_F(SimTraffic, NoCarsGoingTheWayInTheDemo)
{
    img_set(P_demo_flag, 1);
    // Event 24 adds a car to an empty road in ordinary play, so the demo flag is what keeps the
    // count at 0.
    spawn_step(24, 0);
    EXPECT_EQ(img_get(P_same_dir_count), 0);
}

TEST_F(SimTraffic, MeetingAnOncomingCarInItsLaneCrashes)
{
    struct {
        // With a car one segment ahead, 37 is already in its lane and 36 is not. At 200 the player
        // is well inside the lane, but a car 10 ahead is still too far to hit.
        int16_t lateral;
        int ahead;
        bool crash;
    } cases[] = {
        {37, 1, true}, {36, 1, false}, {200, 10, false}};
    for (auto c : cases) {
        new_stage();
        img_set(P_lateral, c.lateral);
        put_car(oncoming(0), uint16_t(road() + c.ahead), 10);
        img_set(P_oncoming_count, 1);
        img_set(P_speed, 0x0100);
        img_set(P_sub_segment, 0);
        steps(1);
        EXPECT_EQ(img_get(P_game_state), c.crash ? 3 : 0) << c.lateral;
        if (c.crash) {
            // A car that was hit is put one segment ahead of the player, with the player's own
            // units left, wherever its move had taken it.
            EXPECT_EQ(pos_of(oncoming(0)), road() + 1);
            EXPECT_EQ(sub_of(oncoming(0)), uint16_t(img_get(P_sub_segment)));
        }
    }
}

TEST_F(SimTraffic, RunningIntoACarAheadCrashesUnlessOvertakingBesideIt)
{
    // The checks after the loop go on from the stage its last pass leaves, so 109, the value
    // without a crash, has to stay last.
    for (int16_t lateral : {108, 109}) {
        new_stage();
        img_set(P_lateral, lateral);
        put_car(same_dir(0), uint16_t(road() + 1), 80);
        img_set(P_same_dir_count, 1);
        img_set(P_speed, 0x0100);
        steps(1);
        EXPECT_EQ(img_get(P_game_state), lateral <= 108 ? 3 : 0) << lateral;
    }
    // Passed beside it, the car is kept 6 segments behind.
    img_set(P_speed, 0x5A00);
    steps(1);
    EXPECT_EQ(img_get(P_game_state), 0);
    EXPECT_EQ(pos_of(same_dir(0)), road() - 6);
}

TEST_F(SimTraffic, CarsLeftBehindAreDropped)
{
    // All three cars have 0 units left and cross a border in this step: -41 becomes -42 and 70
    // becomes 71, both past the limits of 40 behind and 60 ahead, while 20 becomes 21.
    put_car(oncoming(0), uint16_t(road() - 41), 0);
    img_set(P_oncoming_count, 1);
    put_car(same_dir(0), uint16_t(road() + 70), 0);
    put_car(same_dir(1), uint16_t(road() + 20), 0);
    img_set(P_same_dir_count, 2);
    steps(1);
    EXPECT_EQ(img_get(P_oncoming_count), 0);
    EXPECT_EQ(pos_of(oncoming(0)), 0);
    // The first car, far ahead, goes; the second (moved on by one
    // segment) takes its slot.
    EXPECT_EQ(img_get(P_same_dir_count), 1);
    EXPECT_EQ(pos_of(same_dir(1)), 0);
    EXPECT_EQ(pos_of(same_dir(0)), uint16_t(road() + 21));
}

TEST_F(SimTraffic, CarsMoveByTheZonesSpeedOrThePolicesPace)
{
    // A car going the player's way, 20 ahead; the player stands. Zone 2
    // moves 77 a step, the police stopping the player 120.
    struct {
        uint16_t zone;
        uint8_t police;
        // The move is taken from the units left; while the result is below 0, 90 is added and the
        // car goes on a segment. 76 - 77 = -1 gives 89 and one segment, 29 - 120 = -91 gives 89
        // and two.
        uint16_t sub;
        int moved, sub_after;
    } cases[] = {
        {4, 0, 77, 0, 0},
        {4, 0, 76, 1, 89},
        {0, 6, 30, 1, 0},   // -90: one segment
        {0, 6, 29, 2, 89},  // -91: two
        {0, 3, 80, 1, 50},
        {0, 7, 80, 0, 17},  // the radar's flag is no stop: zone 0
    };
    for (const auto& c : cases) {
        new_stage();
        // The index is twice the zone's number, so 4 selects zone 2.
        img_set(P_zone_index, c.zone);
        img_set(P_police_state, c.police);
        img_set(P_police_counter, 10);
        img_set(P_police_position, road());
        put_car(same_dir(0), uint16_t(road() + 20), c.sub);
        img_set(P_same_dir_count, 1);
        steps(1);
        EXPECT_EQ(pos_of(same_dir(0)), uint16_t(road() + 20 + c.moved)) << c.sub << " " << int(c.police);
        EXPECT_EQ(sub_of(same_dir(0)), c.sub_after) << c.sub << " " << int(c.police);
    }
    // Oncoming cars come toward the player by the zone's speed.
    for (uint16_t sub : {uint16_t(63), uint16_t(62)}) {
        new_stage();
        put_car(oncoming(0), uint16_t(road() + 20), sub);
        img_set(P_oncoming_count, 1);
        steps(1);
        EXPECT_EQ(pos_of(oncoming(0)), uint16_t(road() + (sub == 63 ? 20 : 19)));
        EXPECT_EQ(sub_of(oncoming(0)), sub == 63 ? 0 : 89);
    }
}

TEST_F(SimTraffic, OncomingCarsKeepEightSegmentsApart)
{
    // The first car moves from 30 to 29 ahead; the second, which moves
    // after it, counts where it stood before its move.
    struct {
        // The first car may come no nearer than 8 segments to the second's old place. With the
        // second at 21, 29 is allowed; with it at 22 or 25 the first is put at 30 or 33, so it can
        // end farther off than it began.
        int second, first_after;
    } cases[] = {{21, 29}, {22, 30}, {25, 33}};
    for (const auto& c : cases) {
        new_stage();
        put_car(oncoming(0), uint16_t(road() + 30), 0);
        put_car(oncoming(1), uint16_t(road() + c.second), 0);
        img_set(P_oncoming_count, 2);
        // A slot past the count is no car, whatever it holds.
        put_car(oncoming(2), uint16_t(road() + 50), 0);
        steps(1);
        EXPECT_EQ(pos_of(oncoming(0)), uint16_t(road() + c.first_after)) << c.second;
        EXPECT_EQ(pos_of(oncoming(1)), uint16_t(road() + c.second - 1)) << c.second;
        EXPECT_EQ(pos_of(oncoming(2)), uint16_t(road() + 50));
        EXPECT_EQ(sub_of(oncoming(2)), 0);
    }
}

TEST_F(SimTraffic, CarsGoingTheWayKeepSixSegmentsBehindTheOneAhead)
{
    struct {
        // Each car has 80 units left and uses 63, so none crosses a border by itself. What changes
        // is the rule's doing: 30 - 6 = 24 is the nearest the second may come, which pulls 25 back
        // and leaves 24 and 23 alone.
        int second, second_after;
    } cases[] = {{25, 24}, {24, 24}, {23, 23}};
    for (const auto& c : cases) {
        new_stage();
        put_car(same_dir(0), uint16_t(road() + 30), 80);
        put_car(same_dir(1), uint16_t(road() + c.second), 80);
        img_set(P_same_dir_count, 2);
        steps(1);
        EXPECT_EQ(pos_of(same_dir(0)), uint16_t(road() + 30)) << c.second;
        EXPECT_EQ(pos_of(same_dir(1)), uint16_t(road() + c.second_after)) << c.second;
        EXPECT_EQ(pos_of(same_dir(2)), 0);
        EXPECT_EQ(sub_of(same_dir(2)), 0);
    }
}

TEST_F(SimTraffic, ACarJustAheadIsHitAndOneJustOvertakenDropsBack)
{
    // The player enters one segment; each car moves less than a segment.
    struct {
        // Both at and after count from the road before the step. The player ends one segment
        // further on, so an after of -5 means 6 behind.
        int at;
        bool crash;
        int after;
    } cases[] = {
        {2, true, 2},     // ahead, now one ahead: hit
        {3, false, 3},    // now two ahead
        {0, false, -5},   // level at the start: not ahead, put 6 behind
        {-5, false, -5},  // 6 behind afterwards: the same
        {-6, false, -6},  // 7 behind: left alone
    };
    for (const auto& c : cases) {
        new_stage();
        put_car(same_dir(0), uint16_t(road() + c.at), 80);
        img_set(P_same_dir_count, 1);
        img_set(P_speed, 0x0100);
        const uint16_t start = road();
        steps(1);
        // The table's numbers hold only if the player enters exactly one segment, so the test
        // stops here otherwise.
        ASSERT_EQ(road(), start + 1);
        EXPECT_EQ(img_get(P_game_state), c.crash ? 3 : 0) << c.at;
        if (!c.crash) {
            EXPECT_EQ(pos_of(same_dir(0)), uint16_t(start + c.after)) << c.at;
        }
    }
}

TEST_F(SimTraffic, DropsAtFortyBehindAndSixtyAhead)
{
    // Cars 80 into their segment move no segment; the player stands.
    struct {
        // The rows with 60 and -40 are the last distances kept, those with 61 and -41 the first
        // dropped. In {61, 20, -10} the first car goes and the others each move up a slot.
        std::vector<int> same, kept;
        int oncoming;
        bool oncoming_kept;
    } cases[] = {
        {{61}, {}, -41, false},
        {{60}, {60}, -40, true},
        {{61, 20, -10}, {20, -10}, -41, false},
        {{30, 20, -41}, {30, 20}, -40, true},
        {{30, 20, -40}, {30, 20, -40}, -40, true},
    };
    for (const auto& c : cases) {
        new_stage();
        for (size_t i = 0; i < c.same.size(); i++)
            put_car(same_dir(int(i)), uint16_t(road() + c.same[i]), 80);
        img_set(P_same_dir_count, uint8_t(c.same.size()));
        // An older oncoming car is the one that may go.
        put_car(oncoming(0), uint16_t(road() + 30), 80);
        put_car(oncoming(1), uint16_t(road() + c.oncoming), 80);
        img_set(P_oncoming_count, 2);
        steps(1);
        const std::string what = std::to_string(c.same[0]) + " " + std::to_string(c.same.size());
        ASSERT_EQ(img_get(P_same_dir_count), c.kept.size()) << what;
        for (size_t i = 0; i < c.kept.size(); i++)
            EXPECT_EQ(pos_of(same_dir(int(i))), uint16_t(road() + c.kept[i])) << what << " slot " << i;
        // Slots freed by a drop must be emptied too, with the position back at 0.
        for (size_t i = c.kept.size(); i < c.same.size(); i++)
            EXPECT_EQ(pos_of(same_dir(int(i))), 0) << what << " slot " << i;
        EXPECT_EQ(img_get(P_oncoming_count), c.oncoming_kept ? 2 : 1) << c.oncoming;
        EXPECT_EQ(pos_of(oncoming(1)), c.oncoming_kept ? uint16_t(road() + c.oncoming) : 0) << c.oncoming;
        EXPECT_EQ(pos_of(oncoming(0)), uint16_t(road() + 30));
    }
}

TEST_F(SimTraffic, AnObjectGoesOnceThePlayerHasPassedIt)
{
    // An object level with the player stays; one segment behind, its position is cleared to 0,
    // which means no object.
    for (int at : {0, -1}) {
        new_stage();
        img_set(P_object_position, uint16_t(road() + at));
        steps(1);
        EXPECT_EQ(img_get(P_object_position), at == 0 ? road() : 0) << at;
    }
}

using SimPolice = SimTest;

TEST_F(SimPolice, RadarLimitIsTheZonesWord)
{
    for (uint16_t speed : {uint16_t(0x3A00), uint16_t(0x39FF)}) {
        new_stage();
        in_gear(5);
        img_set(P_radar_position, uint16_t(road() + 5));
        img_set(P_speed, speed);
        steps(1);
        // A speed equal to the limit is already enough for state 7. The limit is the table's entry
        // for zone 0.
        EXPECT_EQ(img_get(P_police_state), speed >= tables.radar_limits[0] ? 7 : 0) << speed;
    }
}

TEST_F(SimPolice, FromTheRadarToTheStopAndAway)
{
    in_gear(5);
    img_set(P_radar_position, uint16_t(road() + 5));
    img_set(P_speed, 0x3A00);
    std::vector<int> states;
    int chase_at = -1;
    int throttle_steps = 0;
    // The state may still be 0 before the first step, so the empty list lets the loop begin; after
    // that, 0 means the police has gone. The bound of 1000 ends the loop if that never happens.
    for (int n = 0; n < 1000 && (states.empty() || img_get(P_police_state) != 0); n++) {
        steps(1);
        if (throttle_steps > 0) {
            // The throttle is read, and refused.
            EXPECT_EQ(img_get(P_pedal), uint8_t(tables.pedal_by_code[1]));
            if (--throttle_steps == 0)
                hold(0);
        }
        const int s = img_get(P_police_state);
        // Only changes are recorded, so the list compared at the end is the path through the
        // states, not the time spent in each.
        if (states.empty() || states.back() != s) {
            states.push_back(s);
            if (s == 1) {
                // The chase starts 10 behind; the player then stops.
                chase_at = n;
                EXPECT_EQ(img_get(P_police_position), road() - 10);
                EXPECT_EQ(img_get(P_police_speed), 60);
                EXPECT_EQ(img_get(P_police_light_timer), 10);
                img_set(P_speed, 0);
            }
            if (s == 3) {  // caught up with a standing player: at once
                EXPECT_EQ(img_get(P_police_position), road() - 3);
            }
            if (s == 5) {
                EXPECT_EQ(img_get(P_police_counter), 60);
                EXPECT_EQ(img_get(P_police_speed), 5);
                throttle_steps = 3;  // no throttle while being stopped
                hold(1);
            }
        }
        // This covers the steps with the throttle held as well: the pedal's value arrives, but the
        // speed must stay 0.
        if (s == 5 || s == 3) {
            EXPECT_EQ(img_get(P_speed), 0);
        }
    }
    EXPECT_GE(chase_at, 0);
    EXPECT_EQ(states, (std::vector<int>{7, 1, 3, 5, 6, 0}));
    // The difference has to be read as a signed word, or a police car behind the player would look
    // far ahead.
    EXPECT_GT(int16_t(img_get(P_police_position) - road()), 60);  // gone ahead
}

TEST_F(SimPolice, RunningIntoTheLeadingPoliceCarEndsTheGame)
{
    in_gear(5);
    img_set(P_speed, 0x5A00);
    img_set(P_police_state, 5);
    img_set(P_police_counter, 0);
    img_set(P_police_speed, 2);
    // The police car starts in the player's own segment with 50 units left and a speed of 2, so
    // the fast player runs into it within this one step.
    img_set(P_police_position, road());
    img_set(P_police_sub, 50);
    img_set(P_lives, 4);
    steps(1);
    EXPECT_EQ(img_get(P_game_state), 3);
    // The lives fall from 4 to 1 in this single step, not by one.
    EXPECT_EQ(img_get(P_lives), 1);
    // Like an oncoming car that was hit, the police car ends one segment ahead of the player.
    EXPECT_EQ(img_get(P_police_position), road() + 1);
}

}  // namespace
