// The audio chip's mixer and output filters: one second of output (60 ticks
// of 735 frames) with all four channels playing looped samples at uneven
// periods, one second of silence after them, beside a plain copy of the
// same number of output bytes.
#include "amem.h"
#include "paula.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int TICKS = 60;
constexpr int FRAMES = 735;
constexpr size_t SECOND_BYTES = size_t(TICKS) * FRAMES * 4;

void acknowledge(int c) { paula_intreq(uint16_t(0x0080 << c)); }

void start_four_channels()
{
    paula_init();
    paula_set_level4_handler(acknowledge);
    paula_intena(PAULA_SET | PAULA_AUDIO_INTS);
    const uint16_t periods[4] = {428, 214, 339, 160};
    for (int c = 0; c < 4; c++) {
        const uint32_t at = 0x40000 + 0x2000 * uint32_t(c);
        for (uint32_t i = 0; i < 0x1000; i++)
            amem_wr8(at + i, uint8_t((i * 37 + uint32_t(c) * 11) & 0xFF));
        paula_set_lc(c, at);
        paula_set_len(c, 0x800);
        paula_set_per(c, periods[c]);
        paula_set_vol(c, uint16_t(64 - 7 * c));
    }
    paula_dmacon(PAULA_SET | 0x000F);
}

void mix_seconds(benchmark::State& state, std::vector<int16_t>& tick)
{
    for (auto _ : state) {
        for (int t = 0; t < TICKS; t++) {
            paula_render(tick.data(), FRAMES);
            benchmark::DoNotOptimize(tick.data());
        }
    }
    paula_set_level4_handler(nullptr);
}

void BM_MixOneSecond(benchmark::State& state)
{
    start_four_channels();
    std::vector<int16_t> tick(FRAMES * 2);
    mix_seconds(state, tick);
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMicrosecond);

// One second after every channel has stopped: what the game's quiet
// stretches cost once the filters' history has faded out.
void BM_SilentSecond(benchmark::State& state)
{
    start_four_channels();
    std::vector<int16_t> tick(FRAMES * 2);
    for (int t = 0; t < TICKS; t++)
        paula_render(tick.data(), FRAMES);
    paula_dmacon(0x000F);
    for (int t = 0; t < 10 * TICKS; t++)
        paula_render(tick.data(), FRAMES);
    mix_seconds(state, tick);
}
BENCHMARK(BM_SilentSecond)->Unit(benchmark::kMicrosecond);

void BM_CopyOneSecond(benchmark::State& state)
{
    std::vector<uint8_t> from(SECOND_BYTES, 0x5A), to(SECOND_BYTES);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), SECOND_BYTES);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
