// The game run and the stage loop: the stage's archives and car data, the
// frame loop that draws what the driving ticks leave behind and watches
// how the stage goes, crashes and lives, and the points of a finished
// stage.

#include "stage.h"

#include "build.h"
#include "gfx_draw.h"
#include "host.h"
#include "keybind.h"
#include "place.h"
#include "res.h"
#include "scene_cockpit.h"
#include "scene_project.h"
#include "scene_road.h"
#include "sim.h"
#include "timer.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr uint16_t FIRST_STAGE = 0, DEMO_STAGE = 4, LAST_STAGE = 4;
constexpr uint16_t START_LIVES = 5;
constexpr uint16_t LOAD_WAIT = 400;
constexpr uint16_t DEMO_STEPS = 720;
constexpr uint16_t CRASH_PENALTY = 20 * STEPS_PER_SECOND;
constexpr uint16_t ROAD_LEAD = 45;   // the car starts this many segments into the stream
constexpr uint16_t LOOK_AHEAD = 40;  // how far ahead the driving ticks read the stream
constexpr uint8_t ROAD_END = 0xFF;
constexpr int16_t STAGE_TOP_ROW = 19;
constexpr uint8_t STAGE_BACKGROUND = 8;

enum : uint8_t {
    GAME_DRIVING = 0,
    GAME_ABORTED = 1,
    GAME_FINISH = 2,
    GAME_CRASHED = 3
};
enum : int {
    STAGE_ABORTED = -1,
    STAGE_LOST = 0,
    STAGE_FINISHED = 1
};

bool demo() { return img_get(P_demo_flag) != 0; }

int16_t screen_bytes() { return int16_t(vk_build.picture_buffer_w); }

void wait_ticks(uint16_t n)
{
    set_deadline(n);
    wait_deadline();
}

// The stage's scenery archives (EGA three, the 2-bit games one) and the
// car's own archive and data.
void load_stage_files()
{
    const auto names = img_parts(P_scenery_archive_names);
    const auto slots = img_parts(P_scenery_archives);
    const uint16_t reserves[] = {vk_build.stage_reserve, vk_build.stage_extra_reserve_1,
                                 vk_build.stage_extra_reserve_2};
    static_assert(names.size() <= std::size(reserves) && names.size() == slots.size());
    for (size_t k = 0; k < names.size(); k++)
        mem_wr32(slots[k], load_archive(names[k], reserves[k]));

    const std::string car = dos_img_string(img_ds(img_get(P_car_name_table, img_get(P_selected_car))), CAR_NAME_LEN);
    char name[img_size(P_car_archive_name)];
    std::snprintf(name, sizeof name, "%s%s", car.c_str(), vk_build.packed_ext);
    std::memcpy(mem + img_addr(P_car_archive_name), name, std::strlen(name) + 1);
    img_set(P_car_archive, load_archive(img_addr(P_car_archive_name), vk_build.car_reserve));
    sim_load_car_block(car.c_str());
}

// The driving ticks read the stream up to its end mark, from the first
// segment their look-ahead reaches; a stream without one would have them
// drive on through whatever data follows it.
void check_road_end(uint16_t stage)
{
    const uint32_t from = uint32_t(img_get(P_stage_starts, stage)) + ROAD_LEAD + 1 + LOOK_AHEAD;
    for (uint32_t off = from; off <= 0xFFFF; off++)
        if (mem_rd8(img_ds(uint16_t(off))) == ROAD_END)
            return;
    fatal("The road of stage %d has no end", {stage + 1});
}

void clip_below_title()
{
    gfx_set_clip(vk_build.screen_target, 0, screen_bytes(), STAGE_TOP_ROW, int16_t(vk_build.picture_buffer_h));
}

void draw_cockpit_pictures()
{
    for (const uint32_t at : img_parts(P_cockpit_pictures))
        blit_copy_own(mem_rd32(at));
}

// The cockpit around the road view. The EGA game first clears the screen
// below the title rows to the stage's background; the 2-bit games draw
// the cockpit over the whole screen as it stands and clip afterwards.
void draw_cockpit()
{
    select_screen();
    if (ROAD_NEEDS_CLEAR) {
        clip_below_title();
        gfx_clear_clip(STAGE_BACKGROUND);
        draw_cockpit_pictures();
    } else {
        draw_cockpit_pictures();
        clip_below_title();
    }
}

}  // namespace

void stage_draw_frame()
{
    snapshot_sim_state();
    project_road_main();
    project_road_mirror();
    select_road_buffer();
    if (ROAD_NEEDS_CLEAR)
        gfx_clear_clip(STAGE_BACKGROUND);
    fill_scenery_above_road();
    draw_road_main();
    draw_mirror_background();
    draw_road_mirror();
    draw_buffer_overlays();
    present_road_buffer();
    draw_dashboard_dynamic();
    draw_gear_box();
    rand8();
}

namespace {

// A crash: the penalty, the cracked windscreen and a life; the stage goes
// on with the car standing where it crashed, or ends with the last life.
bool crash_goes_on()
{
    snd_stop_all();
    img_set(P_clock_running, 0);
    img_set(P_stage_clock, uint16_t(img_get(P_stage_clock) + CRASH_PENALTY));
    snapshot_sim_state();
    crash_windscreen_sequence();
    img_set(P_lives, uint16_t(img_get(P_lives) - 1));
    if (img_get(P_lives) == 0) {
        scene_draw_game_over_pictures();
        wait_fire_button();
        return false;
    }
    reset_car_state();
    snd_set_loop(img_ptr(P_sound_engine_loop));
    return true;
}

// What the frame just drawn leaves the stage at: 2 to draw on.
constexpr int STAGE_GOES_ON = 2;
int stage_outcome()
{
    if (demo() && img_get(P_stage_clock) > DEMO_STEPS)
        return STAGE_ABORTED;
    switch (img_get(P_game_state)) {
    case GAME_ABORTED: return STAGE_ABORTED;
    case GAME_FINISH:
        if (img_get(P_speed) != 0)
            return STAGE_GOES_ON;
        snd_stop_all();
        img_set(P_avg_speed, int16_t(img_get(P_road_position) - ROAD_LEAD -
                                     img_get(P_stage_starts, img_get(P_stage_index))));
        if (img_get(P_stage_index) == LAST_STAGE)
            dealership_ending();
        return STAGE_FINISHED;
    case GAME_CRASHED: return crash_goes_on() ? STAGE_GOES_ON : STAGE_LOST;
    default: return STAGE_GOES_ON;
    }
}

// The stage buffers go back in the reverse order of their making.
void leave_stage()
{
    kb_set_active(false);
    snd_stop_all();
    gfx_free_buffer(img_get(P_gearbox_buffer));
    gfx_free_buffer(img_get(P_panel_buffer));
    gfx_free_buffer(img_get(P_road_buffer));
    timer_set_driving_isr(nullptr);
    timer_restore();
}

// The screen dissolved to the cleared picture buffer after the last car.
void fade_to_black()
{
    gfx_select_target(img_get(P_picture_buffer));
    gfx_clear_clip(0);
    select_screen();
    const farptr picture = gfx_buffer_picture(img_get(P_picture_buffer));
    for (int pass = 0; pass < 8; pass++) {
        wait_ticks(1);
        gfx_dissolve(picture, pass);
        host_present_now();
    }
}

// The stage's clock and distance as the results read them: the average
// speed and the time in whole seconds.
void settle_stage_clock()
{
    if (img_get(P_stage_clock) == 0)
        img_set(P_stage_clock, 1);
    const int32_t distance = img_get(P_avg_speed);
    const int32_t clock = img_get(P_stage_clock);
    img_set(P_avg_speed, int16_t(distance * 90 / clock));
    img_set(P_stage_clock, uint16_t(clock / STEPS_PER_SECOND));
}

}  // namespace

int32_t stage_score()
{
    const uint16_t over = uint16_t(img_get(P_stage_clock) - img_get(P_par_seconds));
    const int16_t c = int16_t(STEPS_PER_SECOND * over);
    // The game's product is a 32-bit long: it wraps there.
    const int32_t worth = int32_t(uint32_t(int64_t(img_get(P_stage_values, img_get(P_stage_index))) * 1000000));
    if (c <= 99)
        return int32_t(100 - c) + worth / 100;
    return worth / c;
}

int run_stage()
{
    check_road_end(img_get(P_stage_index));
    stage_init_road_ptr();
    reset_car_state();
    stage_enter_install_isr();
    draw_cockpit();
    img_set(P_stage_clock, 0);
    kb_set_active(true);
    int outcome;
    do {
        // The ticks that came due run in the frame start's pump, before
        // the drawing takes its copy of their results.
        host_frame_begin();
        stage_draw_frame();
        outcome = stage_outcome();
    } while (outcome == STAGE_GOES_ON);
    leave_stage();
    return outcome;
}

int run_game()
{
    img_set(P_lives, START_LIVES);
    img_set(P_too_slow, 0);
    img_set(P_score, 0);
    for (uint16_t stage = demo() ? DEMO_STAGE : FIRST_STAGE;; stage++) {
        img_set(P_stage_index, stage);
        img_set(P_par_seconds, img_get(P_stage_pars, stage));
        load_stage_files();
        delay_ticks(LOAD_WAIT);
        gfx_free_buffer(img_get(P_picture_buffer));
        const int outcome = run_stage();
        img_set(P_picture_buffer, gfx_create_buffer(vk_build.picture_buffer_w, vk_build.picture_buffer_h, 15));
        settle_stage_clock();
        timer_install_menu();

        if (outcome == STAGE_ABORTED) {
            img_set(P_score, 0);
            return 1;
        }
        if (outcome == STAGE_LOST) {
            fade_to_black();
            return 0;
        }
        const int32_t points = demo() ? 0 : stage_score();
        img_set(P_score, int32_t(uint32_t(img_get(P_score)) + uint32_t(points)));
        if (stage == LAST_STAGE)
            return 0;
        stage_results(points);
        if (img_get(P_too_slow) != 0)
            return 0;
    }
}
