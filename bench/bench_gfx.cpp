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

// ---- a frame's worth of typical drawing ---------------------------------------------

#include "gfx_builder.h"
#include "gfx_draw.h"
#include "place.h"

#include <string>

namespace {

const farptr full_picture = far_make(0x3000, 0);
const farptr sprite = far_make(0x5000, 0);
std::string screen_text;

void drawing_setup()
{
    std::memset(mem, 0, MEM_SIZE);
    gfx_put_tables(gfx_uneven_tables());
    gfx_put_screen();
    gfx_put_picture(full_picture, gfx_uneven_picture(40, 200));
    gfx_picture s = gfx_uneven_picture(3, 20, {0x31, 2, 4, 8});
    s.hot_x = 11;
    s.hot_y = 10;
    gfx_put_picture(sprite, s);
    gfx_font font;
    font.height = 8;
    font.advance = 8;
    font.line_height = 8;
    font.left_margin = 0;
    gfx_put_font(font);
    for (int ch = 32; ch < 128; ++ch)
        gfx_put_glyph(font, uint8_t(ch), uint16_t(0xE400 + 8 * ch),
                      {uint8_t(ch), 0x3C, 0x66, uint8_t(~ch), 0x7E, 0x66, 0x66, 0x00});
    screen_text.clear();
    for (int row = 0; row < 25; ++row) {
        for (int c = 0; c < 40; ++c)
            screen_text += char(32 + (row * 40 + c) % 96);
        screen_text += '\r';
    }
}

void BM_frame_of_drawing(benchmark::State& state)
{
    drawing_setup();
    gfx_set_clip(img_ptr(P_screen_descriptor), 0, 40, 19, 111);
    for (auto _ : state) {
        blit_copy_raw(full_picture, 0, 0);
        for (int i = 0; i < 40; ++i)
            blit_or_clip_hot(sprite, int16_t(-20 + i * 9), int16_t(10 + (i * 23) % 110));
        gfx_set_text_colours(0x0F, 0x01);
        gfx_draw_text(screen_text.c_str(), 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_frame_of_drawing)->Unit(benchmark::kMicrosecond);

}  // namespace
