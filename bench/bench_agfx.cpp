/*
 * Times three jobs: composing a view with copper colour changes and eight sprites, a plain memory
 * copy of 640 x 200 pixels as a yardstick, and thirty masked shape blits. The first and last start
 * from the scene that driving_view builds in a fresh image and loads as the shown view.
 */
#include "agfx.h"
#include "agfx_builder.h"
#include "amem.h"
#include "display.h"
#include "shape.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// The Amiga display's per-frame work: composing the shown view (beside a
// plain copy of a frame of the same size) and a frame's worth of shape blits.

namespace {

std::vector<built_vp> driving_view()
{
    agfx_fresh_image();
    std::vector<built_vp> v;
    const uint32_t view = build_view({vp_def{}}, &v);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) set_pixel(v[0], x, y, (x / 10 + y / 7) % 32);
    std::vector<cop_def> cop = {cop_wait(116, 100)};
    // Colour registers 0x180 to 0x1BE get values falling from 0xFFF to 0x060, so none leaves the
    // 12 bits of a colour.
    for (int i = 0; i < 32; i++) cop.push_back(cop_move(uint16_t(0x180 + 2 * i), uint16_t(0xFFF - 0x81 * i)));
    for (int n = 0; n < 8; n++) {
        std::vector<uint16_t> data;
        // Two data words per line, 80 for the 40 lines of a sprite.
        for (int l = 0; l < 40; l++) data.push_back(uint16_t(0xF0F0 >> (l % 8))), data.push_back(uint16_t(0x0FF0 << (l % 4)));
        const uint32_t spr = put_in_image(make_sprite({{44 + 20 * n, 44 + 20 * n + 40, 128 + 36 * n, n % 2 == 1, data}}));
        // The sprite's address goes to its pointer registers in two halves, high word first.
        cop.push_back(cop_move(uint16_t(0x120 + 4 * n), uint16_t(spr >> 16)));
        cop.push_back(cop_move(uint16_t(0x122 + 4 * n), uint16_t(spr)));
    }
    add_copper(v[0].vp, cop);
    // Bit 15 makes this a set rather than a clear; bit 5 turns on sprite DMA.
    gfx_dmacon(0x8020);
    gfx_LoadView(view);
    display_vbl();
    return v;
}

void BM_compose_changed_frame(benchmark::State& state)
{
    const std::vector<built_vp> v = driving_view();
    std::vector<uint32_t> frame(640 * 256);
    int n = 0;
    for (auto _ : state) {
        gfx_SetRGB4(v[0].vp, 0, n & 15, 0, 0);  // every frame differs
        n++;
        benchmark::DoNotOptimize(compose(frame.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_compose_changed_frame);

void BM_plain_copy_of_the_frame(benchmark::State& state)
{
    std::vector<uint32_t> src(640 * 200, 0x123456), dst(640 * 256);
    for (auto _ : state) {
        // Touching the source each time keeps the copy from being the same work repeated.
        src[0]++;
        std::memcpy(dst.data(), src.data(), 640 * 200 * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_plain_copy_of_the_frame);

void BM_thirty_masked_shapes(benchmark::State& state)
{
    const std::vector<built_vp> v = driving_view();
    shape_def s{4, 32, 0, 0, 5, bytes(5 * 4 * 32, 0)};
    for (size_t i = 0; i < s.data.size(); i++) s.data[i] = uint8_t(i * 37 + 11);
    const uint32_t shape = put_in_image(make_shape(s));
    const uint32_t mask = make_mask(arena_new(1024), shape);
    // The blits go straight into the view's planes; nothing is composed inside the timed loop.
    blit_set_dest(v[0].bitmap + BitMap::Planes);
    set_clip_full();
    for (auto _ : state) {
        // The positions scatter: i = 0 gives -8, -6, over the top left edge, and i = 10 gives 102,
        // 34.
        for (int i = 0; i < 30; i++) blit_shape(shape, mask, int16_t(i * 41 % 300 - 8), int16_t(i * 23 % 190 - 6));
        benchmark::ClobberMemory();
    }
    state.SetLabel("per frame of 30 shapes");
}
BENCHMARK(BM_thirty_masked_shapes);

}  // namespace
