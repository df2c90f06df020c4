// Whole games of the synthetic game on the virtual clock: the demo
// the showroom's time-out starts, and a player who picks a car, drives the
// first stage to its finish, sees the results, crashes until the last car
// is lost and enters a name (typed without Shift) into the high-score table.

#include "stage_test.h"

#include "input.h"
#include "score_table.h"
#include "textfile.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr uint64_t MS = 1000000;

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

    // Pedal down and up through the gears: fire and up (A) until the
    // press has shifted, then the pedal while the lever travels.
    static void accelerate(bool steer_left)
    {
        const uint8_t gear = img_get(P_gear);
        const bool up = gear == 0 || (img_get(P_rpm) > 5600 && gear < 5);
        const bool shift = up && img_get(P_shift_done) == 0 && img_get(P_lever_moving) == 0;
        let_go();
        hold(SDL_SCANCODE_A, shift);
        hold(SDL_SCANCODE_UP, !shift);
        hold(SDL_SCANCODE_LEFT, !shift && steer_left);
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

// ---- a player ----------------------------------------------------------------------------

TEST_F(StageGame, APlayerFinishesAStageCrashesOutAndIsInTheTable)
{
    drop_tick_count();
    enum class phase { intro, first_stage, results, crashing, game_over, name, table, prompt, done };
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
            accelerate(false);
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
                let_go();
                hold(SDL_SCANCODE_A, true);  // fire: on with the next car
            } else {
                accelerate(true);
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
