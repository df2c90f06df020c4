#include "amiga_road.h"
#include "frame.h"
#include "sim.h"
#include "var.h"

#include <benchmark/benchmark.h>

// One picture of the Amiga driving view on a busy synthetic scene: a road
// of curves, hills, signs, patches and scenery, all eleven cars and the
// police car around the player, every shape of the road and the cockpit.

namespace {

void BM_render_frame_busy(benchmark::State& state)
{
    put_drive_scene(40 * FIX_ONE);
    var_set(V_car_speed, 90 * FIX_ONE);
    load_drive_shapes();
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
