#include "mem.h"
#include "place.h"
#include "road_builder.h"
#include "scene_project.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t ROAD = 0x3000;

// A winding, rolling road, so that every step has its own row and edges.
void setup_road()
{
    std::memset(mem, 0, sizeof mem);
    road_put_projection_tables();
    std::vector<uint8_t> codes(400);
    for (size_t k = 0; k < codes.size(); k++)
        codes[k] = uint8_t(k * 7 % 11);
    for (int c = 0; c < 11; c++)
        road_put_segment(uint8_t(c), {int8_t((c - 5) * 3), int8_t(c % 3 - 1), 0});
    road_put_stream(ROAD, codes);
}

// Both views of one frame, as the stage loop projects them.
void frame(uint16_t position, int16_t lateral)
{
    road_put_car(position, lateral, int16_t(lateral * 4));
    project_road_main();
    project_road_mirror();
}

// The car moves on every frame: every step is projected and every row filled.
void BM_project_moving(benchmark::State& state)
{
    setup_road();
    uint16_t k = 0;
    for (auto _ : state) {
        frame(uint16_t(ROAD + 40 + k % 300), int16_t(-117 + k % 9));
        ++k;
    }
}
BENCHMARK(BM_project_moving);

// The car stands: every step is taken over from the last frame.
void BM_project_standing(benchmark::State& state)
{
    setup_road();
    for (auto _ : state)
        frame(ROAD + 40, -117);
}
BENCHMARK(BM_project_standing);

}  // namespace
