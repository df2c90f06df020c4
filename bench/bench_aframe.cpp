#include "agfx_builder.h"
#include "amiga_road.h"
#include "amiga_sim.h"
#include "blit.h"
#include "cockpit_data.h"
#include "frame.h"
#include "sim.h"
#include "var.h"
#include "video.h"

#include <benchmark/benchmark.h>

// One picture of the Amiga driving view on a busy synthetic scene: a road
// of curves, hills, signs, patches and scenery, all eleven cars and the
// police car around the player, every shape of the road and the cockpit.

namespace {

void busy_scene()
{
    agfx_fresh_image();
    display_init();
    show_view(AV_ADDR(view_a));
    put_road_tables();
    put_sim_tables();
    put_bar_car(AmigaCar{}, {});
    sim_stage_start();
    put_busy_road(0);
    stage_road_select(0);
    var_set(V_lateral, 20 * FIX_ONE);
    var_set(V_road_position, 40 * FIX_ONE);
    var_set(V_car_speed, 90 * FIX_ONE);
    var_set(V_drive_arena, arena_new(31000));
    var_set(V_dash_shapes,
            put_in_image(tagged_shp(dash_shape_tags(var_get(V_rpm_digit_tag), var_get(V_speed_digit_tag)))));
    var_set(V_road_shapes, put_in_image(tagged_shp(road_shape_tags())));
    load_road_shapes();
    put_road_set_tables();
}

void BM_render_frame_busy(benchmark::State& state)
{
    busy_scene();
    int32_t position = 40 * FIX_ONE;
    for (auto _ : state) {
        // the scene moves on, with the traffic kept around the car
        position = position >= 400 * FIX_ONE ? 40 * FIX_ONE : position + 0x3000;
        var_set(V_road_position, position);
        put_busy_traffic(position);
        var_set(V_heading, (position >> 4) % (360 * FIX_ONE));
        render_frame(var_get(V_back_view));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_render_frame_busy);

}  // namespace
