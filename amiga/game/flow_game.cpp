// One game: five stages (a demo plays the fourth only), each driven one
// simulation step every five ticks while the road drawer fills the ticks
// between with pictures; crashes, police stops, lost cars and each stage's
// points.

#include "flow.h"

#include "agfx.h"
#include "ahost.h"
#include "amem.h"
#include "arast.h"
#include "audio_drive.h"
#include "blit.h"
#include "cockpit.h"
#include "display.h"
#include "files.h"
#include "fixed.h"
#include "frame.h"
#include "input.h"
#include "results.h"
#include "scores.h"
#include "sfx.h"
#include "shape.h"
#include "sim.h"
#include "song.h"
#include "textscan.h"
#include "var.h"
#include "video.h"

#include <initializer_list>

namespace {

constexpr uint32_t ARENA_SIZE = 31000;
// At 12 steps a second this is about 46 seconds. stage_step ends a demo at this count, and
// leave_game uses the same number to tell a demo that ran its full length from one cut short.
constexpr int32_t DEMO_STEPS = 550;
constexpr int32_t CRASH_STEPS = 240;  // 20 seconds
constexpr int32_t SLOW_AT_END = 0x110000;

// Counters of the stage being played.
struct stage_run {
    // steps starts at 1 and only grows, so it can serve as the divisor of the average speed. Both
    // sums live on through a restart after a crash; run_game resets them for a new stage.
    int32_t steps = 1, speed_sum = 0;
    bool counting = false;
    uint16_t noted_tick = 0;
};

uint32_t back_view() { return var_get(V_back_view); }
uint16_t tick16() { return uint16_t(var_get(V_vbl_count)); }

// Clearing the variable along with the block lets the same one be passed again: leave_game does so
// for V_drive_arena even when run_game has already freed it.
void free_var(auto tag)
{
    if (var_get(tag) != 0) free_mem(var_get(tag));
    var_set(tag, 0);
}

uint32_t load_car_file(const char* stem, const char* suffix, bool chip)
{
    char name[100];
    if (!scores_car_file_name(name, sizeof name, stem, suffix)) return 0;
    return chip ? load_file_chip(name) : load_file(name);
}

// The first stage of a game loads the car's driving files behind a
// "Loading Game..." screen.
void load_game_files(int car)
{
    view_clear(var_addr(V_view_a));
    view_clear(var_addr(V_view_b));
    const uint32_t rp = var_addr(V_rastport_a);
    gfx_SetAPen(rp, 1);
    gfx_Move(rp, 100, 100);
    gfx_Text(rp, "Loading Game...", 15);
    gfx_LoadRGB4(var_addr(V_viewport_a), var_addr(V_loading_colours), 2);
    show_view(var_addr(V_view_a));

    char stem[80];
    amem_cstr(flow_car_line(car), stem, sizeof stem);
    // A car whose dashboard shapes are missing comes back here at every
    // start; what an earlier pass loaded is let go first.
    free_var(V_road_shapes);
    free_var(V_car_record_file);
    free_var(V_drive_arena);
    var_set(V_road_shapes, load_file_chip("Pics/Road.Shp"));
    var_set(V_car_record_file, load_car_file(stem, ".b", false));
    car_record_copy();
    var_set(V_gate_drawn, 0, 0);
    var_set(V_gate_drawn, 1, 0);
    // stage_begin takes a zero here as the sign that nothing is loaded, so this variable decides
    // whether the next stage start comes through here again.
    var_set(V_dash_shapes, load_car_file(stem, "Dash.Shp", true));
    var_set(V_drive_arena, arena_new(ARENA_SIZE));
    load_road_shapes();
    const uint32_t picture = load_car_file(stem, "Dash", false);
    sprites_init();
    init_clouds();
    reset_wheel_state(0);
    if (picture != 0) ilbm_to_view(picture, back_view());
    setup_drive_copper(back_view());
    render_frame(back_view());
    show_view(back_view());
    // back_view() is read anew after show_view, so the picture goes into the second buffer as
    // well; only then can its file be freed.
    if (picture != 0) {
        ilbm_to_view(picture, back_view());
        free_mem(picture);
    }
}

void stage_begin(int car, stage_run& run)
{
    flow_stage_start_values();
    run.counting = false;
    if (var_get(V_dash_shapes) == 0) {
        load_game_files(car);
    } else {
        sprites_init();
        init_clouds();
        reset_wheel_state(1);
        setup_drive_copper(back_view());
        render_frame(back_view());
        show_view(back_view());
    }
    setup_drive_copper(back_view());
    render_frame(back_view());
    road_drawer_start();
    shift_gear(0);
    var_set(V_drawer_hold, 0);
    var_set(V_knob_x, var_get(V_knob_target_x));
    var_set(V_knob_y, var_get(V_knob_target_y));
    var_set(V_knob_shown_pos, 0, 0);
    var_set(V_knob_shown_pos, 1, 0);
    vbl_gate_select = sim_gate_shift_vbl;
    song_stop();
    engine_sound_start();
    // Noted last, so that the time spent loading is not taken off the first step's five ticks.
    run.noted_tick = tick16();
    var_set(V_frames_drawn, 0);
}

// The pictures between two steps: as many ticks as are left of the step's
// five, each one picture (or, while the drawer is held, one wait).
void step_pictures(stage_run& run)
{
    // The cast to 16 bits keeps the count right when the tick counter wraps: noted at 65534 and
    // now at 1 gives 65538, which becomes 2 pictures. A step that has already taken five ticks or
    // more gives zero or less, and no picture.
    const int16_t n = int16_t(run.noted_tick + 5 - tick16());
    for (int i = 0; i < n; i++) {
        if (var_get(V_drawer_hold) != 0) {
            frame_drawer_flags = 1;
            ahost_wait_tof();
        } else {
            frame_drawer_flags = 0;
            road_drawer_step();
        }
    }
    // Taken from the clock, not advanced by five, so a late step moves the schedule back instead
    // of being caught up later.
    run.noted_tick = tick16();
}

// One step; false when the stage ends with it. quit: a quit request ended it.
bool stage_step(stage_run& run, bool& quit)
{
    const bool demo = var_get(V_demo_mode) != 0;
    if (var_get(V_police_chase_steps) < 70) {
        const int16_t soft = (var_get(V_near_end) != 0 || demo) ? 1 : 0;
        var_set(V_soft_collisions, soft);
        var_set(V_autopilot, soft);
    } else {
        var_set(V_autopilot, 1);
    }
    if (var_get(V_pulled_over) == 0) sim_controls();
    road_advance();
    // The stage clock starts with the first step in a gear; counting then keeps it running in
    // neutral too, until stage_begin clears the flag.
    if (var_get(V_gear) != 0 || run.counting) {
        run.counting = true;
        run.steps++;
        run.speed_sum += fix_int(var_get(V_car_speed));
    }
    traffic_update(fix_int(var_get(V_road_position)));
    step_pictures(run);
    knob_update();
    if (quit_requested() != 0) {
        quit = true;
        return false;
    }
    poll_input();
    const int16_t at = fix_int(var_get(V_road_position));
    var_set(V_near_end, int16_t(var_get(V_road_length) - at <= 79 ? 1 : 0));
    radar_zone(var_get(V_road_position));
    // Has to come before the end test below, which would take a crash state left standing as the
    // end of the stage.
    if (var_get(V_ignore_crashes) != 0 && g_sim.crash_state != 0) g_sim.crash_state = 0;

    if (at >= var_get(V_road_length) || g_sim.crash_state != 0 || var_get(V_abort_request) != 0) return false;
    if (var_get(V_demo_mode) != 0 && (joy_fire() != 0 || run.steps >= DEMO_STEPS)) return false;
    // Within the last 79 units a car that has slowed to 17 (0x110000 / 65536) or less ends the
    // stage too; it need not reach the end of the road.
    return !(var_get(V_car_speed) <= SLOW_AT_END && var_get(V_near_end) != 0);
}

void draw_game_over()
{
    const uint32_t shape = var_get(V_game_over_shape);
    if (shape == 0) return;
    set_clip_full();
    gfx_OwnBlitter();
    const uint32_t vp = amem_rd32(back_view() + View::ViewPort);
    blit_set_dest(amem_rd32(amem_rd32(vp + ViewPort::RasInfo) + RasInfo::BitMap) + BitMap::Planes);
    blit_shape(shape, var_get(V_game_over_mask), int16_t(amem_rd16(shape + Shape::X)),
               int16_t(amem_rd16(shape + Shape::Y)));
    blit_wait();
    gfx_DisownBlitter();
    show_view(back_view());
}

// After a crash: a car less (all of them when the police caught the
// player), the game-over picture when none is left, 20 seconds on the
// clock, and a wait for fire. True while cars are left.
bool crashed(stage_run& run)
{
    frame_drawer_flags = 1;
    road_drawer_stop();
    if (g_sim.crash_state <= 1) var_set(V_cars_left, int16_t(var_get(V_cars_left) - 1));
    else var_set(V_cars_left, 0);
    crash_sequence();
    const bool left = var_get(V_cars_left) > 0;
    if (!left) draw_game_over();
    run.steps += CRASH_STEPS;
    // A quit request ends the wait as well. The result still tells only whether cars are left; the
    // quit is picked up later, by stage_step after a restart or by the caller of run_game.
    while (joy_fire() == 0 && quit_requested() == 0) {
        poll_input();
        ahost_pump();
    }
    return left;
}

void reset_dy_offsets()
{
    for (uint32_t view : {var_addr(V_view_a), var_addr(V_view_b)})
        amem_wr16(amem_rd32(view + View::ViewPort) + ViewPort::DyOffset, 0);
}

void leave_game(const stage_run& run)
{
    // Demo mode outlives only a demo that ran its full length; the outer loop chooses the next
    // screen by it.
    if (run.steps < DEMO_STEPS) var_set(V_demo_mode, 0);
    stage_unload();
    free_var(V_dash_shapes);
    free_var(V_road_shapes);
    free_var(V_drive_arena);
    free_var(V_car_record_file);
    sfx_free_drive();
}

}  // namespace

void flow_stage_start_values()
{
    traffic_reset();
    g_sim.crash_state = 0;
    var_set(V_gear, 0);
    var_set(V_near_end, 0);
    var_set(V_throttle, 0);
    amem_wr32(var_addr(V_engine_rpm), 0);
    var_set(V_car_speed, 0);
    var_set(V_wheel_angle, 0);
    var_set(V_heading, 0);
    var_set(V_step_distance, 0);
    var_set(V_gate_cell, 0, 0);
    var_set(V_gate_cell, 1, 1);
    var_set(V_last_position, -1);
    var_set(V_lateral, 100 * FIX_ONE);
}

// Up to 99 steps over par the points are a hundredth of the base plus a bonus that shrinks by 100
// a step; from 100 on the base is divided by the overrun. For a stage value of 3 that gives 40000
// at par, 30100 at 99 over, 30000 at 100 and 10000 at 300. The split keeps the divisor at 100 or
// more, and the base fits 32 bits for stage values up to 2147.
int32_t flow_stage_points(int32_t steps, int32_t par_steps, int16_t stage_value)
{
    const int32_t diff = steps - par_steps;
    const int32_t base = int32_t(stage_value) * 1000000;
    return diff <= 99 ? ldiv_68k(base, 100) + (100 - diff) * 100 : ldiv_68k(base, diff);
}

void stage_unload()
{
    // The vertical-blank hook goes first and the road drawer is stopped before the sprites are
    // freed, so that neither works on what is being taken down.
    vbl_gate_select = nullptr;
    frame_drawer_flags = 1;
    road_drawer_stop();
    reset_wheel_state(1);
    sprites_free();
    reset_dy_offsets();
    fade_out_drive();
}

int16_t run_game(int car)
{
    const int16_t demo = var_get(V_demo_mode);
    var_set(V_soft_collisions, demo);
    var_set(V_autopilot, demo);
    sfx_load_drive();
    var_set(V_game_over, 0);
    var_set(V_cars_left, 5);
    var_set(V_drive_copper_ready, 0);
    g_sim.stage_index = int16_t(demo != 0 ? 3 : 0);
    var_set(V_total_score, 0);
    var_set(V_spawn_gate_a, 1);
    var_set(V_spawn_gate_b, 1);

    stage_run run;
    bool quit = false;
    for (;;) {
        // Set outside the restart loop: after a crash the stage goes on from the position the car
        // had reached.
        var_set(V_road_position, 30 * FIX_ONE);
        stage_road_select(g_sim.stage_index);
        run.steps = 1;
        run.speed_sum = 0;
        bool restart = true;
        while (restart) {
            restart = false;
            stage_begin(car, run);
            while (stage_step(run, quit)) {
            }
            engine_sound_fade_out();
            if (quit || var_get(V_abort_request) != 0 || var_get(V_demo_mode) != 0 || quit_requested() != 0) {
                leave_game(run);
                return quit ? 1 : 0;
            }
            // When crashed returns false, restart stays false and the crash state stays set: the
            // inner loop ends, the test below breaks out and leave_game does the unloading.
            if (g_sim.crash_state == 0) {
                stage_unload();
            } else if (crashed(run)) {
                stage_unload();
                restart = true;
            }
        }
        if (var_get(V_near_end) == 0 || g_sim.crash_state != 0) break;
        const int32_t points = flow_stage_points(run.steps, g_sim.par_steps, g_sim.stage_value);
        var_set(V_total_score, var_get(V_total_score) + points);
        free_var(V_drive_arena);
        if (g_sim.stage_index > 3) {
            frame_drawer_flags = 1;
            road_drawer_stop();
            song_play_endsuccess();
            dealership_ending();
            break;
        }
        // Twelve steps make a second, so 1440 steps are passed as 120. The average speed also
        // counts the 240 steps added by each crash, which lowers it.
        stage_results(car, ldiv_68k(run.speed_sum, run.steps), int16_t(ldiv_68k(run.steps, 12)), points,
                      int16_t(ldiv_68k(var_get(V_time_limit_steps), 12)));
        var_set(V_drive_arena, arena_new(ARENA_SIZE));
        load_road_shapes();
        g_sim.stage_index++;
        if (var_get(V_game_over) != 0) break;
    }
    leave_game(run);
    return 0;
}
