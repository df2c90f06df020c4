// One whole driving frame of the EGA build, as the stage loop draws it: a
// simulation step (eight driving ticks), both projections, the road with its
// scenery and sprites, the mirror, the overlays, the dashboard, the gear box
// and the composition of the 320 x 200 picture. The scene is busy: a winding,
// rolling road with signs, three cars, the police car and a roadside object.

#include "gfx.h"
#include "gfx_draw.h"
#include "host.h"
#include "keybind.h"
#include "place.h"
#include "plat_test.h"
#include "res.h"
#include "road_builder.h"
#include "scene_builder.h"
#include "scene_cockpit.h"
#include "scene_project.h"
#include "scene_road.h"
#include "sim.h"
#include "sim_world.h"
#include "stage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t ROAD = 0x3000;
constexpr int ROAD_LEN = 2000;
constexpr uint16_t START = ROAD + 200;

std::vector<uint32_t> frame_pixels(320 * 200);

// Pictures of the sizes the game's are, hot spot at their bottom centre.
gfx_picture sprite_picture(int entry)
{
    const uint16_t w = uint16_t(1 + entry % 3), h = uint16_t(6 + entry % 9);
    gfx_picture p = gfx_uneven_picture(w, h, {1, 2, 4, 8}, uint32_t(entry + 1));
    p.hot_x = int16_t(4 * w);
    p.hot_y = int16_t(h);
    p.own_x = int16_t(8 * (entry % 30));
    p.own_y = int16_t(120 + entry % 60);
    return p;
}

void set_up_world()
{
    std::memset(mem, 0, sizeof mem);
    mem_init();
    gfx_put_tables(gfx_uneven_tables());
    gfx_init();
    gfx_put_screen();
    road_put_projection_tables();
    scene_put_tables(scene_uneven_tables());
    sim_put_tables(SimTables());
    SimCar car;
    sim_put_car(car);
    // Curves both ways, hills, and signs on both sides of the road.
    std::vector<uint8_t> codes(ROAD_LEN);
    for (int i = 0; i < ROAD_LEN; i++)
        codes[size_t(i)] = uint8_t(1 + i * 5 % 9);
    for (uint8_t c = 1; c <= 9; c++)
        sim_put_segment(c, int8_t((c % 5) * 3 - 6), int8_t(c % 3 - 1), c == 3 ? 0x84 : (c == 8 ? 0x03 : 0));
    sim_put_road(ROAD, codes);
    sim_put_stage_start(0, ROAD);
    stage_init_road_ptr();
    reset_car_state();

    for (int e = 0; e < 290; ++e)
        scene_put_sprite(e, sprite_picture(e));
    gfx_picture windscreen = gfx_uneven_picture(40, 112, {7, 0, 0, 0}, 5);
    scene_put_sprite(263, windscreen, far_make(0x7400, 0));
    scene_dash d;
    d.panel = gfx_uneven_picture(20, 40, {1, 2, 4, 8}, 3);
    d.panel.own_x = 64;
    d.panel.own_y = 150;
    d.gearbox = gfx_uneven_picture(4, 30, {1, 2, 4, 8}, 4);
    d.gearbox.own_x = 248;
    d.gearbox.own_y = 160;
    scene_put_dash(d);
    scene_put_hand_save(2, 4);
    scene_put_road_buffer();
    select_screen();
    gfx_set_clip(vk_build.screen_target, 0, 40, 19, 200);
}

void put_traffic_record(uint32_t rec, uint16_t ahead, uint16_t sub, uint16_t kind)
{
    mem_wr16(rec, uint16_t(img_get(P_road_position) + ahead));
    mem_wr16(rec + 2, sub);
    mem_wr16(rec + 6, kind);
}

// The car at speed in fourth gear, with three cars and the police about.
void busy_state()
{
    img_set(P_road_position, START);
    img_set(P_game_state, 0);
    img_set(P_speed, 0x9000);
    img_set(P_gear, 4);
    img_set(P_gear_ratio, SimCar().gear_ratios[4]);
    img_set(P_lateral, -60);
    img_set(P_steering, -700);
    img_set(P_oncoming_count, 1);
    img_set(P_same_dir_count, 2);
    put_traffic_record(img_at(P_oncoming_list, 0), 9, 50, 80);
    put_traffic_record(img_at(P_same_dir_list, 0), 14, 30, 280);
    put_traffic_record(img_at(P_same_dir_list, 1), 4, 60, 240);
    img_set(P_police_state, 1);
    img_set(P_police_position, uint16_t(START + 6));
    img_set(P_police_sub, 40);
    img_set(P_police_lateral, 3);
    img_set(P_object_position, uint16_t(START + 11));
    img_set(P_object_kind, 0x0130);
    img_set(P_rpm_dirty, 1);
    img_set(P_lever_dirty, 1);
}

void driving_frame()
{
    for (int t = 0; t < 8; t++)
        sim_timer_isr();
    stage_draw_frame();
    gfx_compose(frame_pixels.data());
}

void BM_driving_frame(benchmark::State& state)
{
    kb_init(1);
    plat_test_reset().fail_audio = true;
    if (!host_init("/nonexistent-game", 3)) {
        state.SkipWithError("host did not start");
        return;
    }
    set_up_world();
    for (auto _ : state) {
        busy_state();
        driving_frame();
        benchmark::DoNotOptimize(frame_pixels.data());
        benchmark::ClobberMemory();
    }
    host_shutdown();
}
BENCHMARK(BM_driving_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
