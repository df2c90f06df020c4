// One simulation step (eight driving ticks) on a winding road with traffic,
// nothing pressed, on the test machine.

#include "host.h"
#include "keybind.h"
#include "place.h"
#include "plat_test.h"
#include "sim.h"
#include "sim_world.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr uint16_t ROAD = 0x3000;
constexpr int ROAD_LEN = 2000;

void set_up()
{
    std::memset(mem, 0, sizeof mem);
    // Generator bytes that let most chances through at first; rand8 turns
    // them over as it goes, so traffic comes and goes as in play.
    std::vector<uint8_t> rands(256);
    for (size_t i = 0; i < rands.size(); i++)
        rands[i] = uint8_t(0x40 + (i * 37) % 0xC0);
    script_rand8(rands);
    sim_put_tables(SimTables());
    SimCar car;
    sim_put_car(car);
    std::vector<uint8_t> codes(ROAD_LEN);
    for (int i = 0; i < ROAD_LEN; i++)
        codes[size_t(i)] = uint8_t(1 + i % 7);
    for (uint8_t c = 1; c <= 7; c++)
        sim_put_segment(c, int8_t(c * 3 % 7 - 3), 0, c == 4 ? uint8_t(0x40 | 17) : (c == 6 ? uint8_t(26) : 0));
    sim_put_road(ROAD, codes);
    sim_put_stage_start(0, ROAD);
    stage_init_road_ptr();
    reset_car_state();
    img_set(P_gear, 4);
    img_set(P_gear_ratio, car.gear_ratios[4]);
    img_set(P_lateral, 60);  // clear of the traffic going the same way
}

void BM_SimStep(benchmark::State& state)
{
    kb_init(1);
    plat_test_reset();
    if (!host_init("/nonexistent-game", 3)) {
        state.SkipWithError("host did not start");
        return;
    }
    set_up();
    for (auto _ : state) {
        img_set(P_speed, 0x9000);
        img_set(P_game_state, 0);
        img_set(P_lateral, 60);
        if (img_get(P_road_position) > ROAD + ROAD_LEN - 100)
            img_set(P_road_position, ROAD + 45);
        for (int i = 0; i < 8; i++)
            sim_timer_isr();
        benchmark::DoNotOptimize(mem[img_addr(P_road_position)]);
    }
    host_shutdown();
}
BENCHMARK(BM_SimStep);

}  // namespace
