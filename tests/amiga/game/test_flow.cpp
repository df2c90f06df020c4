// The game flow: points, the play-again menu, demo games, crashes, the
// sample's stages and the high-score screens.

#include "agfx.h"
#include "drive_art.h"
#include "files.h"
#include "fixed.h"
#include "flow_fixture.h"
#include "input.h"
#include "paula.h"
#include "scores.h"
#include "sfx.h"
#include "song.h"
#include "stage_roads.h"
#include "textscan.h"

#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

std::vector<uint32_t> frame_none;

TEST(StagePoints, FollowTheStepsAgainstPar)
{
    struct pc {
        int32_t steps, par;
        int16_t value;
        int32_t want;
    };
    const pc cases[] = {
        {1337, 1237, 4, 4000000 / 100},              // par + 100
        {1336, 1237, 4, 4000000 / 100 + 100},        // par + 99
        {1237, 1237, 7, 7000000 / 100 + 100 * 100},  // at par
        {1000, 1237, 5, 50000 + 337 * 100},          // under par
        {2237, 1237, 8, 8000000 / 1000},             // far over par
        {1578, 1237, 6, 6000000 / 341},              // rounds down
    };
    for (const pc& c : cases)
        EXPECT_EQ(flow_stage_points(c.steps, c.par, c.value), c.want) << c.steps;
}

// The hot keys reach the sound drivers through what the game's start-up
// hands the input services: S silences the effects, M fades the song out.
TEST_F(FlowGame, AfterTheStartTheSAndMKeysStopTheSoundsAndTheMusic)
{
    open();
    start();
    var_set(V_sound_enabled, -1);
    var_set(V_music_enabled, -1);
    play_sample(load_file_chip("sfx/Starter"), 3, 40);
    ahost_delay(2);
    ASSERT_NE(paula_dmaconr() & 0x0008, 0);
    input_handler(0x21, 0);  // S
    poll_input();
    EXPECT_EQ(var_get(V_sound_enabled), 0);
    EXPECT_EQ(sfx_channel_busy(3), 0);
    EXPECT_EQ(paula_dmaconr() & 0x0008, 0);

    song_play_velkaromba();
    ahost_delay(30);
    ASSERT_NE(var_get(V_song_block), 0u);
    input_handler(0x37, 0);  // M
    poll_input();
    EXPECT_EQ(var_get(V_music_enabled), 0);
    EXPECT_EQ(var_get(V_song_block), 0u);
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
        if (stopped == 0 && first_gear != 0 && frame_drawer_flags != 0) stopped = tick_no;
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

// On the sample's own fourth road the demo drives its 550 steps and stops
// short of the stage's end.
TEST_F(Game, TheSamplesDemoRoadOutlastsTheDemo)
{
    var_set(V_demo_mode, 1);
    static int16_t furthest;
    furthest = 0;
    on_tick = [] { furthest = std::max(furthest, fix_int(var_get(V_road_position))); };
    const uint64_t before = ticks();
    EXPECT_EQ(run_game(1), 0);
    EXPECT_EQ(var_get(V_demo_mode), 1) << "the demo ran its steps";
    EXPECT_GE(ticks() - before, 549u * 5);
    EXPECT_LT(ticks() - before, 570u * 5);
    EXPECT_GT(furthest, 650) << "most of its steps at its cruising speed";
    EXPECT_LT(furthest, stage_road_length(3) - 79) << "not even the stage's end in sight";
}

// The sample's first stage as the player sees it a little way down the
// road: sky and the rock face over the road, the road at the bottom of
// the windscreen running up to a horizon, things beside it, and the
// cockpit below, every pixel in the driving palette and none of the
// parts one flat colour.
TEST_F(Game, TheSamplesStageReadsAsARoadUnderTheSky)
{
    static std::vector<uint32_t> frame;
    frame.clear();
    on_tick = [] {
        drive_player(tick_no, true);
        if (frame.empty() && fix_int(var_get(V_road_position)) >= 200 && var_get(V_drawer_hold) == 0) {
            frame.resize(size_t(FRAME_W) * FRAME_H);
            compose(frame.data());
            input_handler(0x13, 0x0008);
        }
    };
    EXPECT_EQ(run_game(0), 0);
    ASSERT_FALSE(frame.empty());
    ppm_on_request("sample_stage", frame.data());

    // the windscreen below the roof, right of the pillar and left of the mirror
    std::map<int, double> glass = drive_inks(frame, 30, 224, 12, 117);
    EXPECT_EQ(glass[-1], 0.0) << "colours outside the palette";
    EXPECT_GT(glass[SKY], 0.2);
    EXPECT_GT(glass[ASPHALT], 0.08);
    EXPECT_GT(glass[ROCK] + drive_inks(frame, 224, 320, 50, 117)[ROCK], 0.05);
    EXPECT_GT(glass[VERGE], 0.002);
    EXPECT_GT(glass[CENTRE_LINE] + glass[LANE_LINE], 0.0005);
    EXPECT_GT(glass[PINE] + glass[STONE] + glass[YELLOW] + glass[WHITE], 0.0005) << "nothing beside the road";
    for (const auto& [ink, share] : glass) EXPECT_LT(share, 0.7) << ink;
    // sky above the horizon, the road below it at the bottom
    EXPECT_GT(drive_inks(frame, 40, 200, 12, 50)[SKY] + drive_inks(frame, 40, 200, 12, 50)[CLOUD], 0.6);
    EXPECT_EQ(drive_inks(frame, 30, 224, 12, 50)[ASPHALT], 0.0);
    EXPECT_GT(drive_inks(frame, 100, 220, 96, 103)[ASPHALT], 0.6);
    // the bonnet over the road's near end, in the first car's colour
    EXPECT_GT(drive_inks(frame, 120, 200, 110, 117)[RED], 0.9);

    std::map<int, double> cockpit = drive_inks(frame, 0, 320, 117, 200);
    EXPECT_EQ(cockpit[-1], 0.0) << "colours outside the palette";
    EXPECT_GT(cockpit[INK], 0.05) << "the wheel and the gauges";
    EXPECT_GT(cockpit[SKIN], 0.005) << "the hands on the wheel";
    EXPECT_GT(cockpit[CAR_GREEN], 0.0005) << "the speed bar";
    for (const auto& [ink, share] : cockpit) EXPECT_LT(share, 0.8) << ink;
}

// Where the pixels of one needle's colour lie in the cockpit: how many,
// how many outside its dial's circle, and their mean angle about the
// dial's centre (degrees, counterclockwise from the right).
struct needle_seen {
    int pixels = 0, outside = 0;
    double angle = 0;
};

needle_seen needle_in(const std::vector<uint32_t>& frame, int needle)
{
    const int ink = needle == 0 ? 17 : 21;
    const std::array<int, 2> c = drive_art_dial_centre(needle);
    needle_seen s;
    double sx = 0, sy = 0;
    for (int y = 117; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            if (frame[size_t(y) * FRAME_W + 2 * size_t(x)] != drive_rgb(ink)) continue;
            const double dx = x + 0.5 - (c[0] + 0.5), dy = c[1] + 0.5 - (y + 0.5);
            if (std::hypot(dx, dy) > DIAL_RADIUS) {
                s.outside++;
                continue;
            }
            s.pixels++;
            sx += dx, sy += dy;
        }
    s.angle = std::atan2(sy, sx) * 180 / M_PI;
    return s;
}

// The sample's needle car: as it gathers speed the speedometer's needle
// turns clockwise over its dial, and no pixel of either needle strays off
// its dial.
TEST_F(Game, TheSamplesNeedleCarsNeedlesSweepTheirDials)
{
    static std::vector<uint32_t> slow, fast;
    slow.clear(), fast.clear();
    on_tick = [] {
        drive_player(tick_no, true);
        // Into first gear below 4000 rpm, so the clutch does not throw the
        // car past both speeds at once.
        if (var_get(V_gear) == 0) plat_test().held[SDL_SCANCODE_RCTRL] = var_get(V_engine_rpm) > 2000;
        const int v = fix_int(var_get(V_car_speed));
        if (var_get(V_drawer_hold) != 0) return;
        std::vector<uint32_t>& into = slow.empty() && v >= 25 ? slow : (fast.empty() && v >= 65 ? fast : frame_none);
        if (&into == &frame_none) return;
        into.resize(size_t(FRAME_W) * FRAME_H);
        compose(into.data());
        if (!fast.empty()) input_handler(0x13, 0x0008);
    };
    EXPECT_EQ(run_game(NEEDLE_CAR), 0);
    ASSERT_FALSE(slow.empty());
    ASSERT_FALSE(fast.empty());
    ppm_on_request("needles_slow", slow.data());
    ppm_on_request("needles_fast", fast.data());
    for (int needle : {0, 1}) {
        const needle_seen a = needle_in(slow, needle), b = needle_in(fast, needle);
        EXPECT_GE(a.pixels, 12) << needle;
        EXPECT_GE(b.pixels, 12) << needle;
        EXPECT_EQ(a.outside + b.outside, 0) << needle;
        if (needle == 0) continue;
        // clockwise: the angle falls, by a good part of the scale
        double turn = a.angle - b.angle;
        if (turn < 0) turn += 360;
        EXPECT_GT(turn, 30) << needle;
        EXPECT_LT(turn, 270) << needle;
    }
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

// A car standing 80 road units before the end is not yet near it; at 79
// it is, and standing there ends the stage with its points.
TEST_F(Game, TheRoadsEndIsNearFromSeventyNineUnitsOn)
{
    static std::vector<int16_t> near_at_80, near_at_79;
    static uint64_t moved_at;
    static int32_t fastest;
    near_at_80.clear();
    near_at_79.clear();
    moved_at = 0;
    fastest = 0;
    on_tick = [] {
        const int16_t length = var_get(V_road_length);
        if (moved_at == 0 && frame_drawer_flags == 0 && tick_no > 10) moved_at = tick_no;
        if (moved_at == 0) return;
        const uint64_t since = tick_no - moved_at;
        fastest = std::max(fastest, var_get(V_car_speed));
        if (since < 60) {
            var_set(V_road_position, (length - 80) * FIX_ONE);
            if (since >= 10) near_at_80.push_back(var_get(V_near_end));
        } else if (frame_drawer_flags == 0 && since < 600) {
            var_set(V_road_position, (length - 79) * FIX_ONE);
        } else if (near_at_79.empty()) {
            near_at_79.push_back(var_get(V_near_end));
            var_set(V_quit_flag, 1);
        }
    };
    EXPECT_EQ(run_game(0), 1);
    EXPECT_EQ(fastest, 0) << "the car stood";
    EXPECT_EQ(near_at_80, std::vector<int16_t>(50, 0));
    EXPECT_EQ(near_at_79, std::vector<int16_t>{1});
    EXPECT_GT(var_get(V_total_score), 0) << "the stage was scored";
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

// The third car without its dashboard shapes.
class GameWithoutDashShapes : public FlowScripted {
protected:
    void SetUp() override
    {
        FlowScripted::SetUp();
        open([](amiga_files& f) { remove_game_file(f, "KarvexDash.Shp"); });
        start();
    }
};

TEST_F(GameWithoutDashShapes, EveryCrashCostsACarUntilTheGameIsOver)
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
    // Every restart loads the car again; the copy before is let go each
    // time.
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
