// Drawing costs against a yardstick: composing a fully changed EGA frame
// next to a plain copy of a frame of the same size.

#include "gfx.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint32_t> frame(320 * 200);

void fill_planes()
{
    uint32_t seed = 99;
    for (auto& plane : ega.planes)
        for (int o = 0; o < EGA_PAGE; ++o) {
            seed = seed * 1103515245 + 12345;
            plane[o] = uint8_t(seed >> 16);
        }
    for (int i = 0; i < 16; ++i)
        ega.palette[i] = uint8_t(i * 5 + 3);
}

void BM_compose_changed_frame(benchmark::State& state)
{
    fill_planes();
    for (auto _ : state) {
        ega.dirty = 1;
        benchmark::DoNotOptimize(gfx_compose(frame.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_compose_changed_frame);

void BM_copy_frame_yardstick(benchmark::State& state)
{
    std::vector<uint32_t> source(320 * 200, 0x00AA5500);
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size() * sizeof frame[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_copy_frame_yardstick);

}  // namespace
