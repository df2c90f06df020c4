// Checked big-endian access to the 68000 image against the same mix of
// reads and writes through a plain host array: 10^8 accesses of 8, 16 and
// 32 bits at scattered addresses per iteration.
#include "amem.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int64_t ACCESSES = 100'000'000;
constexpr uint32_t SPAN = AMEM_SIZE - 4;

uint8_t raw[AMEM_SIZE];

struct raw_ops {
    static uint32_t rd8(uint32_t a) { return raw[a]; }
    static uint32_t rd16(uint32_t a)
    {
        uint16_t v;
        std::memcpy(&v, raw + a, 2);
        return v;
    }
    static uint32_t rd32(uint32_t a)
    {
        uint32_t v;
        std::memcpy(&v, raw + a, 4);
        return v;
    }
    static void wr8(uint32_t a, uint32_t v) { raw[a] = uint8_t(v); }
    static void wr16(uint32_t a, uint32_t v)
    {
        const uint16_t w = uint16_t(v);
        std::memcpy(raw + a, &w, 2);
    }
    static void wr32(uint32_t a, uint32_t v) { std::memcpy(raw + a, &v, 4); }
};

struct amem_ops {
    static uint32_t rd8(uint32_t a) { return amem_rd8(a); }
    static uint32_t rd16(uint32_t a) { return amem_rd16(a); }
    static uint32_t rd32(uint32_t a) { return amem_rd32(a); }
    static void wr8(uint32_t a, uint32_t v) { amem_wr8(a, uint8_t(v)); }
    static void wr16(uint32_t a, uint32_t v) { amem_wr16(a, uint16_t(v)); }
    static void wr32(uint32_t a, uint32_t v) { amem_wr32(a, v); }
};

// Half reads, half writes, the widths in turn; the addresses come from a
// small generator so neither side can keep them in a table. Scattered over
// the whole image the cache decides; within 16 KB (where the game's
// variables lie) the cost of the access itself shows.
template <class Ops>
uint32_t mixed(int64_t n, uint32_t base, uint32_t span)
{
    uint32_t x = 12345, sum = 0;
    for (int64_t i = 0; i < n; i++) {
        x = x * 1664525u + 1013904223u;
        const uint32_t a = base + (x >> 9) % span;
        switch (i % 6) {
        case 0: sum += Ops::rd8(a); break;
        case 1: sum += Ops::rd16(a & ~1u); break;
        case 2: sum += Ops::rd32(a & ~1u); break;
        case 3: Ops::wr8(a, sum); break;
        case 4: Ops::wr16(a & ~1u, sum); break;
        default: Ops::wr32(a & ~1u, sum); break;
        }
    }
    return sum;
}

template <class Ops>
void BM_mixed(benchmark::State& state)
{
    const uint32_t base = uint32_t(state.range(0)), span = uint32_t(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(mixed<Ops>(ACCESSES, base, span));
    state.SetItemsProcessed(state.iterations() * ACCESSES);
}

// clang-format off
BENCHMARK_TEMPLATE(BM_mixed, raw_ops)->Name("raw_host_array")->Args({0, SPAN})->Args({0x17C10, 0x4000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_mixed, amem_ops)->Name("amem_checked")->Args({0, SPAN})->Args({0x17C10, 0x4000})
    ->Unit(benchmark::kMillisecond);
// clang-format on

}  // namespace
