// Whole games of the synthetic game on the virtual clock: the demo
// the showroom's time-out starts; the first stage driven in many ways, with
// and without a crash; every stage driven with a crash in each; and a
// player who picks a car, drives the first stage to its finish, sees the
// results, crashes until the last car is lost and enters a name (typed
// without Shift) into the high-score table.

#include "stage_test.h"

#include "stage_player.h"

#include "input.h"
#include "score_table.h"
#include "textfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class StageGame : public StageTest {
protected:
    static uint64_t now() { return plat_test().now_ns; }

    // Types the key at most once a period.
    void type_every(uint64_t period, int scancode)
    {
        if (now() < next_key)
            return;
        plat_test_key(scancode, 0);
        next_key = now() + period;
    }

    uint64_t next_key = 0;
};

// ---- the demo --------------------------------------------------------------------------

struct demo_end {
    int select, game;
    int32_t score;
    uint16_t clock, lives, road, stage, timer_ticks, rand_index, buf_bottom;
    int16_t avg_speed;
    uint8_t reached;
    std::vector<uint8_t> screen;
    bool operator==(const demo_end&) const = default;
};

class StageDemo : public StageGame {
protected:
    // The showroom left alone until it times out, then the demo game.
    demo_end run_demo()
    {
        drop_tick_count();
        demo_end e{};
        e.select = car_select();
        img_set(P_demo_flag, 1);
        driver = [this] { frames_driving += kb_active() ? 1 : 0; };
        e.game = run_game();
        driver = nullptr;
        e.score = img_get(P_score);
        e.clock = img_get(P_stage_clock);
        e.lives = img_get(P_lives);
        e.road = img_get(P_road_position);
        e.stage = img_get(P_stage_index);
        e.timer_ticks = ticks_now();
        e.rand_index = img_get(P_rand_index);
        e.buf_bottom = img_get(P_buf_bottom);
        e.avg_speed = img_get(P_avg_speed);
        e.reached = img_get(P_dealership_reached);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                e.screen.push_back(gfx_screen_pixel(x, y));
        return e;
    }
    int frames_driving = 0;
};

TEST_F(StageDemo, TheShowroomsTimeOutPlaysTheLastStageToItsEndTheSameEveryTime)
{
    const uint64_t start = now();
    const demo_end first = run_demo();
    const uint64_t took = now() - start;
    EXPECT_EQ(first.select, -1);
    // The demo drives the last stage to the dealership, for no points.
    EXPECT_EQ(first.game, 0);
    EXPECT_EQ(first.stage, 4);
    EXPECT_EQ(first.score, 0);
    EXPECT_EQ(first.lives, 5);
    EXPECT_EQ(first.reached, 1);
    // It stood beyond where the finish came into sight, 40 segments ahead.
    EXPECT_GE(first.road, img_get(P_stage_starts, 4) + 45 + fixture_stage_data().roads[4].size() - 40);
    EXPECT_GT(first.avg_speed, 0);
    EXPECT_GT(first.clock, 0);
    EXPECT_LT(first.clock, 720 / 12);
    EXPECT_GT(frames_driving, 50);
    // The showroom's two minutes, the load's 4 seconds and the stage.
    EXPECT_GT(took, 124000 * MS);

    TearDown();
    SetUp();
    const demo_end second = run_demo();
    EXPECT_TRUE(first == second) << "the demo ran differently the second time";
}

TEST_F(StageDemo, AKeyEndsTheDemoAndItsGame)
{
    drop_tick_count();
    img_set(P_demo_flag, 1);
    bool pressed = false;
    driver = [&] {
        if (!pressed && kb_active() && img_get(P_stage_clock) > 24) {
            plat_test_key(SDL_SCANCODE_X, 0);
            pressed = true;
        }
    };
    img_set(P_score, 77);
    EXPECT_EQ(run_game(), 1);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(img_get(P_score), 0);
    EXPECT_LT(img_get(P_stage_clock), 720 / 12);
}

TEST_F(StageDemo, TheDemoEndsAfter720Steps)
{
    // A car with one gear and a low limit: the demo shifts up a thousand
    // below it, is refused and crawls on, far from the end of its road.
    SimCar slow = stage_car();
    slow.top_gear = 1;
    slow.rpm_limit = 3000;
    write_file(dir.path() + "/" + fixture_flow_data().cars[0] + ".bin", sim_car_file(slow));
    drop_tick_count();
    img_set(P_demo_flag, 1);
    // The average is worked out from whatever the aborted stage left, over
    // its steps: a large value shows the step count exactly. Near the end
    // every step is followed by a frame, so the stage ends on the first
    // step past the limit.
    uint16_t most = 0;
    driver = [&] {
        if (!kb_active())
            return;
        if (img_get(P_stage_clock) == 0)
            img_set(P_avg_speed, 32000);
        most = std::max<uint16_t>(most, img_get(P_stage_clock));
        if (img_get(P_stage_clock) >= 700)
            host_set_frame_rate(0);
    };
    img_set(P_score, 77);
    EXPECT_EQ(run_game(), 1);
    driver = nullptr;
    host_set_frame_rate(8);
    EXPECT_EQ(img_get(P_score), 0);
    EXPECT_EQ(img_get(P_stage_index), 4);
    EXPECT_EQ(img_get(P_game_state), 0);
    EXPECT_LE(most, 721);
    EXPECT_EQ(img_get(P_avg_speed), 32000 * 90 / 721);
    EXPECT_EQ(img_get(P_stage_clock), 721 / 12);
    EXPECT_LT(img_get(P_road_position), img_get(P_stage_starts, 4) + STAGE_LEAD + fixture_stage_data().roads[4].size() - 40);
}

// ---- the first stage as people drive it --------------------------------------------------

// Shifting up whenever the engine passes an engine speed, or tapping the
// shift key at a steady beat with the pedal held down throughout.
struct driving_style {
    const char* name;
    int shift_rpm;
    int tap_ms;
};

void PrintTo(const driving_style& s, std::ostream* os) { *os << s.name; }

// clang-format off
const driving_style driving_styles[] = {
    {"shift_at_1000", 1000, 0}, {"shift_at_2000", 2000, 0}, {"shift_at_3500", 3500, 0},
    {"shift_at_6500", 6500, 0}, {"tap_every_1600ms", 0, 1600}, {"tap_every_3s", 0, 3000},
    {"tap_every_5s", 0, 5000},
};
// clang-format on

// What the first stage left for its results screen.
struct first_stage {
    uint16_t clock = 0;           // steps, as the finish stopped the clock
    uint16_t seen_finish_at = 0;  // the road position when the finish came into sight
    uint16_t road = 0, speed = 0xFFFF, seconds = 0, lives = 0, too_slow = 0xFFFF;
    int16_t avg_speed = 0;
    bool results = false, second_stage = false;
    int game = -2;
};

class StageOneRun : public StageGame {
protected:
    // Plays the first stage with `drive`, then its results, and gives up
    // the game as soon as the second stage is on.
    first_stage play(const std::function<void()>& drive)
    {
        drop_tick_count();
        // The results screen shows the car the showroom last loaded.
        const std::string showroom = showroom_archive_name(fixture_flow_data().cars[0]);
        std::memcpy(mem + img_addr(P_showroom_archive_name), showroom.c_str(), showroom.size() + 1);
        first_stage r;
        driver = [&] {
            if (kb_active() && img_get(P_stage_index) == 0) {
                drive();
                if (img_get(P_game_state) == 2) {
                    r.clock = img_get(P_stage_clock);
                    if (r.seen_finish_at == 0)
                        r.seen_finish_at = img_get(P_road_position);
                }
            } else if (kb_active()) {
                if (!r.second_stage) {
                    r.second_stage = true;
                    r.too_slow = img_get(P_too_slow);
                    let_go();
                }
                type_every(300 * MS, SDL_SCANCODE_ESCAPE);
            } else if (r.clock != 0) {
                if (!r.results) {
                    r.results = true;
                    let_go();
                    r.road = img_get(P_road_position);
                    r.speed = img_get(P_speed);
                    r.seconds = img_get(P_stage_clock);
                    r.avg_speed = img_get(P_avg_speed);
                    r.lives = img_get(P_lives);
                }
                type_every(200 * MS, SDL_SCANCODE_SPACE);
            }
        };
        r.game = run_game();
        driver = nullptr;
        return r;
    }

    // The finish came into sight 40 segments ahead of the end mark; the
    // stage ended only once the car stood, some way beyond that. The
    // average is the segments driven times 90 over the steps.
    static void expect_finished(const first_stage& r)
    {
        ASSERT_TRUE(r.results);
        const uint16_t start = uint16_t(img_get(P_stage_starts, 0) + STAGE_LEAD);
        EXPECT_EQ(r.seen_finish_at, start + fixture_stage_data().roads[0].size() - 40);
        EXPECT_EQ(r.speed, 0);
        EXPECT_GT(r.road, r.seen_finish_at);
        const int segments = r.road - start;
        EXPECT_EQ(r.avg_speed, segments * 90 / r.clock) << segments << " segments in " << r.clock << " steps";
        EXPECT_EQ(r.seconds, r.clock / 12);
    }
};

class StageOne : public StageOneRun, public ::testing::WithParamInterface<driving_style> {
protected:
    // Drives as the style does; a tap holds the shift key for the one
    // step that reads it.
    void drive(const driving_style& s)
    {
        if (s.shift_rpm > 0) {
            player_accelerate(s.shift_rpm);
            return;
        }
        if (now() >= next_tap) {
            tapping = true;
            next_tap = (next_tap == 0 ? now() : next_tap) + uint64_t(s.tap_ms) * MS;
        }
        if (tapping && img_get(P_clutch_held) != 0)
            tapping = false;
        player_hold(SDL_SCANCODE_UP, true);
        player_hold(SDL_SCANCODE_A, tapping);
    }

    uint64_t next_tap = 0;
    bool tapping = false;
};

TEST_P(StageOne, OrdinaryDrivingPassesTheFirstStage)
{
    const first_stage r = play([this] { drive(GetParam()); });
    expect_finished(r);
    EXPECT_GE(r.avg_speed, 50);
    EXPECT_EQ(r.too_slow, 0);
    EXPECT_TRUE(r.second_stage);
    EXPECT_EQ(r.game, 1);  // given up in the second stage
}

INSTANTIATE_TEST_SUITE_P(StageGame, StageOne, ::testing::ValuesIn(driving_styles),
                         [](const ::testing::TestParamInfo<driving_style>& i) { return i.param.name; });

TEST_F(StageOneRun, ACrashCostsTwentySecondsAndALife)
{
    // Off the road once; on again with fire.
    enum class phase {
        off_road,
        crashed,
        driving
    } p = phase::off_road;
    uint16_t clock_at_crash = 0, clock_after = 0;
    const first_stage r = play([&] {
        const uint8_t state = img_get(P_game_state);
        switch (p) {
        case phase::off_road:
            if (state == 3) {
                clock_at_crash = img_get(P_stage_clock);
                p = phase::crashed;
                player_let_go();
                player_hold(SDL_SCANCODE_A, true);
                break;
            }
            player_drive_off_the_road();
            break;
        case phase::crashed:
            if (state == 0) {
                clock_after = img_get(P_stage_clock);
                p = phase::driving;
            }
            break;
        case phase::driving: player_accelerate(3500); break;
        }
    });
    ASSERT_EQ(p, phase::driving);
    EXPECT_GT(clock_at_crash, 0);
    EXPECT_EQ(clock_after, clock_at_crash + 240);
    // Five cars, one lost, two more at the results.
    EXPECT_EQ(r.lives, 6);
    expect_finished(r);
    // The stage is long enough to make up for the penalty.
    EXPECT_GE(r.avg_speed, 50);
    EXPECT_TRUE(r.second_stage);
    EXPECT_EQ(r.game, 1);
}

// ---- the first stage with a crash at speed ------------------------------------------------

// Full speed through the gears up to `top`, shifting at `shift_rpm`;
// with `crash`, off the road at full speed once half the stage is behind.
struct crash_case {
    const char* name;
    int shift_rpm, top;
    bool crash, passes;
};

void PrintTo(const crash_case& c, std::ostream* os) { *os << c.name; }

const crash_case crash_cases[] = {
    {"shift_at_2000_and_a_crash", 2000, 5, true, true},
    {"shift_at_5000_and_a_crash", 5000, 5, true, true},
    {"shift_at_6500_and_a_crash", 6500, 5, true, true},
    // Into second at 5000, and then on the limiter: the pedal down with
    // the engine at its cut.
    {"second_gear_on_the_limiter", 5000, 2, false, false},
    {"second_gear_on_the_limiter_and_a_crash", 5000, 2, true, false},
};

class StageOneCrash : public StageOneRun, public ::testing::WithParamInterface<crash_case> {};

TEST_P(StageOneCrash, OrdinaryDrivingAffordsACrashSecondGearNever)
{
    const crash_case& c = GetParam();
    const int half = int(fixture_stage_data().roads[0].size() / 2);
    int crashes = 0;
    bool crashed = false;
    uint8_t gear_most = 0;
    const first_stage r = play([&] {
        if (img_get(P_game_state) == 3) {
            crashes += crashed ? 0 : 1;
            crashed = true;
            player_let_go();
            player_hold(SDL_SCANCODE_A, true);  // on again
            return;
        }
        gear_most = std::max<uint8_t>(gear_most, img_get(P_gear));
        const int driven = img_get(P_road_position) - (img_get(P_stage_starts, 0) + STAGE_LEAD);
        if (c.crash && !crashed && driven > half)
            player_swerve_off();
        else
            player_accelerate(c.shift_rpm, c.top);
    });
    expect_finished(r);
    EXPECT_EQ(crashes, c.crash ? 1 : 0);
    EXPECT_EQ(gear_most, c.top);
    if (c.passes) {
        EXPECT_GE(r.avg_speed, 50);
        EXPECT_EQ(r.too_slow, 0);
        EXPECT_TRUE(r.second_stage);
        EXPECT_EQ(r.game, 1);
    } else {
        EXPECT_LT(r.avg_speed, 50);
        EXPECT_FALSE(r.second_stage);
        EXPECT_EQ(r.game, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(StageGame, StageOneCrash, ::testing::ValuesIn(crash_cases),
                         [](const ::testing::TestParamInfo<crash_case>& i) { return i.param.name; });

// ---- every stage with a crash -----------------------------------------------------------------

// A driver who keeps to the radars' limits goes off the road at speed half
// way through each stage, and still finishes every one fast enough, meets
// no police and reaches the dealer.
TEST_F(StageGame, EveryStageAffordsACrashToTheDealer)
{
    drop_tick_count();
    const std::string showroom = showroom_archive_name(fixture_flow_data().cars[0]);
    std::memcpy(mem + img_addr(P_showroom_archive_name), showroom.c_str(), showroom.size() + 1);
    std::vector<int> crashes(5, 0), averages, slow;
    int stage = -1;
    bool police = false, crashed = false;
    driver = [&] {
        if (!kb_active()) {
            if (stage >= 0 && int(averages.size()) == stage) {
                averages.push_back(int16_t(img_get(P_avg_speed)));
                slow.push_back(img_get(P_too_slow));
                player_let_go();
            }
            type_every(200 * MS, SDL_SCANCODE_SPACE);
            return;
        }
        stage = img_get(P_stage_index);
        police = police || img_get(P_police_state) != 0;
        const uint8_t state = img_get(P_game_state);
        if (state == 3) {
            crashes[size_t(stage)] += crashed ? 0 : 1;
            crashed = true;
            player_let_go();
            player_hold(SDL_SCANCODE_A, true);
            return;
        }
        crashed = false;
        if (state == 2 && img_get(P_speed) == 0) {
            // At the dealer's: fire, let go, fire again.
            player_let_go();
            player_hold(SDL_SCANCODE_A, (now() / (300 * MS)) % 2 == 0);
            return;
        }
        const int driven = img_get(P_road_position) - (img_get(P_stage_starts, stage) + STAGE_LEAD);
        if (crashes[size_t(stage)] == 0 && driven > int(fixture_stage_data().roads[size_t(stage)].size() / 2))
            player_swerve_off();
        else
            player_keep_to_the_limits();
    };
    EXPECT_EQ(run_game(), 0);
    driver = nullptr;
    EXPECT_EQ(img_get(P_stage_index), 4);
    EXPECT_EQ(img_get(P_dealership_reached), 1);
    EXPECT_FALSE(police);
    EXPECT_EQ(crashes, std::vector<int>(5, 1));
    // The four results screens, and the last stage's average, which no
    // results screen shows: each stage fast enough.
    ASSERT_EQ(averages.size(), 4u);
    averages.push_back(int16_t(img_get(P_avg_speed)));
    for (size_t k = 0; k < averages.size(); k++)
        EXPECT_GE(averages[k], 50) << "stage " << k + 1;
    EXPECT_EQ(slow, std::vector<int>(4, 0));
    // Seven cars after the first results, one lost in each stage, two
    // more at each of the others.
    EXPECT_EQ(img_get(P_lives), 5 - 5 + 2 * 4);
}

// ---- a car without its file ---------------------------------------------------------------

// Taken out of the sample's copy, a car's file leaves the car block as the
// executable holds it: that car drives with the executable's limit, not
// with its own.
TEST_F(StageGame, ACarWithoutItsFileDrivesWithTheBlockItHad)
{
    const std::string car = fixture_flow_data().cars[3];
    remove_game_file(dir.path(), car + ".bin");
    img_set(P_selected_car, 3);
    drop_tick_count();
    uint16_t limit = 0;
    driver = [&] {
        if (kb_active() && limit == 0) {
            limit = img_get(P_rpm_limit);
            plat_test_key(SDL_SCANCODE_ESCAPE, 0);  // the quit key: the game is given up
        }
    };
    EXPECT_EQ(run_game(), 1);
    driver = nullptr;
    EXPECT_EQ(limit, stage_car().rpm_limit);
    EXPECT_NE(limit, stage_car_limit(3));
}

// ---- a player ----------------------------------------------------------------------------

TEST_F(StageGame, APlayerFinishesAStageCrashesOutAndIsInTheTable)
{
    drop_tick_count();
    enum class phase {
        intro,
        first_stage,
        results,
        crashing,
        game_over,
        name,
        table,
        prompt,
        done
    };
    phase p = phase::intro;
    int finished_with_lives = -1, crashes = 0;
    uint8_t was_state = 0;
    int32_t points_after_first = -1;
    bool stage_seen_twice = false;
    const std::vector<int> name = {SDL_SCANCODE_A, SDL_SCANCODE_C, SDL_SCANCODE_E, SDL_SCANCODE_RETURN};
    size_t typed = 0;
    driver = [&] {
        switch (p) {
        case phase::intro:
            // Enter ends the intro and takes the first car.
            if (kb_active()) {
                p = phase::first_stage;
                break;
            }
            type_every(300 * MS, SDL_SCANCODE_RETURN);
            break;
        case phase::first_stage:
            if (!kb_active()) {
                finished_with_lives = img_get(P_lives);
                points_after_first = img_get(P_score);
                let_go();
                p = phase::results;
                break;
            }
            player_accelerate();
            break;
        case phase::results:
            if (kb_active()) {
                stage_seen_twice = img_get(P_stage_index) == 1;
                p = phase::crashing;
                break;
            }
            type_every(200 * MS, SDL_SCANCODE_SPACE);
            break;
        case phase::crashing: {
            const uint8_t state = img_get(P_game_state);
            if (state == 3 && was_state != 3)
                crashes++;
            was_state = state;
            if (!kb_active()) {
                let_go();
                p = phase::game_over;
                break;
            }
            if (state == 3) {
                player_let_go();
                player_hold(SDL_SCANCODE_A, true);  // fire: on with the next car
            } else {
                player_drive_off_the_road();
            }
            break;
        }
        case phase::game_over:
            // The name entry's frame.
            if (name_entry_shown()) {
                next_key = now() + 100 * MS;
                p = phase::name;
            }
            break;
        case phase::name:
            // The name, a key at a time while the line editor waits.
            if (typed < name.size() && now() >= next_key) {
                plat_test_key(name[typed++], 0);
                next_key = now() + 100 * MS;
            }
            if (typed == name.size() && table_shown())
                p = phase::table;
            break;
        case phase::table:
            // Keys typed while the table is drawn are dropped: Esc until
            // the prompt asks.
            if (!quit_prompt_shown()) {
                type_every(300 * MS, SDL_SCANCODE_ESCAPE);
            } else {
                plat_test_key(SDL_SCANCODE_Y, 0);
                p = phase::prompt;
            }
            break;
        default: break;
        }
    };
    const uint64_t start = now();
    EXPECT_EQ(game_main(), 0);
    driver = nullptr;
    EXPECT_EQ(p, phase::prompt);
    EXPECT_EQ(img_get(P_selected_car), 0);
    EXPECT_EQ(img_get(P_car_by_timeout), 0);
    EXPECT_EQ(img_get(P_demo_flag), 0);
    // The first stage was finished with every car, the results gave two
    // more, and each of the seven was lost in the second stage.
    EXPECT_EQ(finished_with_lives, 7);
    EXPECT_TRUE(stage_seen_twice);
    EXPECT_EQ(crashes, 7);
    EXPECT_GT(points_after_first, 0);
    EXPECT_LT(now() - start, 3600000 * MS);

    // The table's file holds the name with the car and the points.
    const flow_data& f = fixture_flow_data();
    const bytes saved = read_file(dir.path() + "/" + f.scores_save_name);
    const std::string text(saved.begin(), saved.end());
    const std::string first_pair = score_pair({"ace", f.cars[0], points_after_first}, 0);
    EXPECT_EQ(text.substr(0, first_pair.size()), first_pair);
}

}  // namespace
