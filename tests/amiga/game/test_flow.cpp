// The game flow: points, the play-again menu, demo games, crashes and the
// high-score screens.

#include "agfx.h"
#include "fixed.h"
#include "flow_fixture.h"
#include "input.h"
#include "scores.h"
#include "textscan.h"

#include <SDL3/SDL_scancode.h>

#include <vector>

namespace {

TEST(StagePoints, FollowTheStepsAgainstPar)
{
    struct pc {
        int32_t steps, par;
        int16_t value;
        int32_t want;
    };
    const pc cases[] = {
        {1337, 1237, 4, 4000000 / 100},               // par + 100
        {1336, 1237, 4, 4000000 / 100 + 100},         // par + 99
        {1237, 1237, 7, 7000000 / 100 + 100 * 100},   // at par
        {1000, 1237, 5, 50000 + 337 * 100},           // under par
        {2237, 1237, 8, 8000000 / 1000},              // far over par
        {1578, 1237, 6, 6000000 / 341},               // rounds down
    };
    for (const pc& c : cases)
        EXPECT_EQ(stage_points(c.steps, c.par, c.value), c.want) << c.steps;
}

class Menu : public FlowScripted {
protected:
    void SetUp() override
    {
        FlowScripted::SetUp();
        open();
        start();
    }
};

TEST_F(Menu, FallsBackToADemoAfterAMinute)
{
    const uint64_t before = ticks();
    EXPECT_EQ(play_again_menu(), 0);
    EXPECT_EQ(var_get(V_demo_mode), 1);
    // More than 3600 ticks after the menu was drawn: at the 3601st.
    EXPECT_EQ(ticks() - before, 3601u);
}

TEST_F(Menu, UnderTheOriginalBugsItWaitsForever)
{
    g_original_bugs = 1;
    on_tick = hold_at(SDL_SCANCODE_RCTRL, 9000, 100);
    const uint64_t before = ticks();
    EXPECT_EQ(play_again_menu(), 1);
    EXPECT_EQ(var_get(V_demo_mode), 0);
    EXPECT_GT(ticks() - before, 8900u);
}

TEST_F(Menu, TheStickTogglesAndFireChooses)
{
    std::vector<std::function<void()>> steps = {hold_at(SDL_SCANCODE_KP_2, 100, 3),
                                                hold_at(SDL_SCANCODE_RCTRL, 300, 30)};
    on_tick = [steps] {
        for (const auto& s : steps)
            s();
    };
    EXPECT_EQ(play_again_menu(), 0);
    EXPECT_EQ(var_get(V_demo_mode), 0);
    EXPECT_LT(ticks(), 400u);
}

// Leaving the driving view fades its colours out over 16 ticks.
constexpr uint64_t FADE_TICKS = 16;

class Game : public FlowScripted {
protected:
    void SetUp() override
    {
        FlowScripted::SetUp();
        open();
        start();
    }
};

TEST_F(Game, ADemoEndsAfterItsStepLimit)
{
    long_road();
    var_set(V_demo_mode, 1);
    // The step that first has a gear counts the second step; it and the
    // 548 after it, to the 550th, each last their five ticks of pictures
    // before the drawer stops.
    static uint64_t first_gear, stopped;
    first_gear = stopped = 0;
    on_tick = [] {
        if (first_gear == 0 && var_get(V_gear) != 0) first_gear = tick_no;
        if (stopped == 0 && first_gear != 0 && g_drawer_flags != 0) stopped = tick_no;
    };
    const uint64_t before = ticks();
    EXPECT_EQ(run_game(1), 0);
    EXPECT_EQ(var_get(V_demo_mode), 1);
    EXPECT_EQ(g_sim.stage_index, 3);
    EXPECT_EQ(stopped - first_gear, 549u * 5);
    EXPECT_GE(ticks() - before, 549u * 5);
    EXPECT_LT(ticks() - before, 570u * 5);
    EXPECT_EQ(var_get(V_game_running), 0);
    EXPECT_EQ(var_get(V_dash_shapes), 0u);
    EXPECT_EQ(var_get(V_car_record_file), 0u);
}

TEST_F(Game, FireEndsADemo)
{
    long_road();
    var_set(V_demo_mode, 1);
    on_tick = hold_at(SDL_SCANCODE_RCTRL, 500, 1000);
    const uint64_t before = ticks();
    EXPECT_EQ(run_game(1), 0);
    EXPECT_EQ(var_get(V_demo_mode), 0);
    EXPECT_LT(ticks() - before, 520u + FADE_TICKS);
}

TEST_F(Game, AbortEndsAGame)
{
    uint64_t abort_at = 0;
    on_tick = [&] {
        if (tick_no == 700) {
            input_handler(0x13, 0x0008);
            abort_at = ticks();
        }
    };
    EXPECT_EQ(run_game(0), 0);
    EXPECT_EQ(var_get(V_abort_request), 1);
    EXPECT_LE(ticks() - abort_at, 6u + FADE_TICKS);
    EXPECT_EQ(var_get(V_total_score), 0);
}

TEST_F(Game, FiveStagesScorePointsAndEndAtTheDealership)
{
    on_tick = [] { drive_player(tick_no, true); };
    g_sim_hooks.engine_sound_update = [] {};
    EXPECT_EQ(run_game(2), 0);
    EXPECT_EQ(g_sim.stage_index, 4);
    EXPECT_GT(var_get(V_total_score), 5 * 40000);
    EXPECT_GT(var_get(V_cars_left), 0);
    EXPECT_EQ(var_get(V_drive_arena), 0u);
}

// What a demo leaves behind: where the car got to, the pictures drawn and
// the bytes of both views' planes.
struct demo_end {
    int32_t position, speed, lateral, frames;
    uint64_t ticks, picture;
    bool operator==(const demo_end&) const = default;
};

uint64_t view_planes_hash(uint32_t view)
{
    const uint32_t bitmap = amem_rd32(amem_rd32(amem_rd32(view + View::ViewPort) + ViewPort::RasInfo) + RasInfo::BitMap);
    const uint32_t plane_size = uint32_t(amem_rd16(bitmap + BitMap::BytesPerRow)) * amem_rd16(bitmap + BitMap::Rows);
    uint64_t h = 14695981039346656037ull;
    for (int p = 0; p < amem_rd8(bitmap + BitMap::Depth); p++) {
        const uint32_t plane = amem_rd32(bitmap + BitMap::Planes + 4 * uint32_t(p));
        for (uint32_t i = 0; i < plane_size; i++) h = (h ^ amem_rd8(plane + i)) * 1099511628211ull;
    }
    return h;
}

class Demo : public Game {
protected:
    demo_end play()
    {
        var_set(V_demo_mode, 1);
        const uint64_t before = ticks();
        EXPECT_EQ(run_game(1), 0);
        return {var_get(V_road_position), var_get(V_car_speed), var_get(V_lateral), var_get(V_frames_drawn),
                ticks() - before, view_planes_hash(var_addr(V_view_a)) ^ 3 * view_planes_hash(var_addr(V_view_b))};
    }
};

TEST_F(Demo, ADemoStagePlaysTheSameWayEveryTime)
{
    long_road();
    const demo_end first = play();
    // 550 steps, each but a few with its pictures.
    EXPECT_GT(first.frames, 2000);
    EXPECT_GT(first.position, 100 * FIX_ONE);
    TearDown();
    started_ = host_ = false;
    SetUp();
    long_road();
    const demo_end second = play();
    EXPECT_EQ(second, first);
}

int engine_calls;
int crash_every;
int16_t crash_kind;
void crash_now()
{
    if (++engine_calls % crash_every == 0) g_sim.crash_state = crash_kind;
}

TEST_F(Game, EveryCrashCostsACarUntilTheGameIsOver)
{
    engine_calls = 0, crash_every = 40, crash_kind = 1;
    g_sim_hooks.engine_sound_update = crash_now;
    std::vector<int16_t> cars_seen;
    int16_t last = 5;
    on_tick = [&] {
        plat_test().held[SDL_SCANCODE_RCTRL] = tick_no % 400 > 300;
        if (var_get(V_cars_left) != last) cars_seen.push_back(last = var_get(V_cars_left));
    };
    const int16_t blocks = var_get(V_mem_block_count);
    EXPECT_EQ(run_game(2), 0);
    EXPECT_EQ(cars_seen, (std::vector<int16_t>{4, 3, 2, 1, 0}));
    // Every restart loads the third car again (it has no dashboard
    // shapes); the copy before is let go each time.
    EXPECT_EQ(var_get(V_mem_block_count), blocks);
    EXPECT_EQ(var_get(V_total_score), 0);
    EXPECT_EQ(g_sim.stage_index, 0);
}

TEST_F(Game, ThePoliceTakeEveryCarAtOnce)
{
    engine_calls = 0, crash_every = 40, crash_kind = 2;
    g_sim_hooks.engine_sound_update = crash_now;
    on_tick = [] { plat_test().held[SDL_SCANCODE_RCTRL] = tick_no % 400 > 300; };
    EXPECT_EQ(run_game(0), 0);
    EXPECT_EQ(var_get(V_cars_left), 0);
    EXPECT_EQ(engine_calls / crash_every, 1);
}

}  // namespace
