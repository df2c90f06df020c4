// Drawing costs against a yardstick: composing a fully changed frame of
// the build (EGA, CGA or Hercules) next to a plain copy of a frame of the
// same size.

#include "build.h"

#if VK_BUILD == VK_BUILD_EGA
#include "gfx.h"
#else
#include "cga.h"
#endif

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Shared by the compose and copy benchmarks, so both write to the same memory. For a 320 by 200
// build it holds 64000 pixels, or 256000 bytes; for the 640 by 300 one, 192000 pixels.
std::vector<uint32_t> frame(size_t(vk_build.frame_w) * vk_build.frame_h);

#if VK_BUILD == VK_BUILD_EGA
void fill_planes()
{
    // A fixed seed gives the same plane contents on every run, so timings can be compared.
    uint32_t seed = 99;
    for (auto& plane : ega.planes)
        for (int o = 0; o < EGA_PAGE; ++o) {
            seed = seed * 1103515245 + 12345;
            // The byte comes from bits 16 to 23, because the low bits of a generator that wraps at
            // a power of two repeat after a few steps.
            plane[o] = uint8_t(seed >> 16);
        }
    for (int i = 0; i < 16; ++i)
        ega.palette[i] = uint8_t(i * 5 + 3);
}

void BM_compose_changed_frame(benchmark::State& state)
{
    fill_planes();
    for (auto _ : state) {
        // Raised again on each pass, so that every timed call starts with the flag set, whatever
        // the call before left in it.
        ega.dirty = 1;
        benchmark::DoNotOptimize(gfx_compose(frame.data()));
        // Makes the compiler treat the pixels as read, so the writes to frame cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_compose_changed_frame);
#else
void BM_compose_changed_frame(benchmark::State& state)
{
    uint32_t seed = 99;
    for (uint8_t& b : vid.video_memory) {
        seed = seed * 1103515245 + 12345;
        b = uint8_t(seed >> 16);
    }
    // The adapter as the game leaves it: graphics mode, and on the
    // Hercules card its graphics page with the card's usual CRTC values.
    const uint8_t crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    vid.bios_mode = 4;
    vid.colour_select = 0x30;
    vid.herc_config = 3;
    vid.mode_control = 0x8A;
    for (int i = 0; i < 12; ++i)
        vid.crtc[i] = crtc[i];
    for (auto _ : state) {
        vid.dirty = 1;
        benchmark::DoNotOptimize(gfx_compose(frame.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_compose_changed_frame);
#endif

void BM_copy_frame_yardstick(benchmark::State& state)
{
    std::vector<uint32_t> source(frame.size(), 0x00AA5500);
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size() * sizeof frame[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_copy_frame_yardstick);

}  // namespace

#if VK_BUILD == VK_BUILD_EGA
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
    // Wipes all of the emulated memory, so it has to come before the tables, pictures and font are
    // put there.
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
    // Each glyph takes 8 bytes, from 0xE500 for code 32 to 0xE7F8 for code 127. Its first and
    // fourth rows carry the code and its complement, so no two glyphs are alike.
    for (int ch = 32; ch < 128; ++ch)
        gfx_put_glyph(font, uint8_t(ch), uint16_t(0xE400 + 8 * ch),
                      {uint8_t(ch), 0x3C, 0x66, uint8_t(~ch), 0x7E, 0x66, 0x66, 0x00});
    // The library may call a benchmark function several times, and without this the text would
    // grow with each call.
    screen_text.clear();
    // The codes run on through 32 to 127 across row ends: row 1 starts at 32 + 40 = 72, row 3 at
    // 32 + 120 % 96 = 56.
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
        // x runs from -20 to 331 and y from 10 to 117, so the sprites reach past the left and
        // right edges and below the clip's last rows.
        for (int i = 0; i < 40; ++i)
            blit_or_clip_hot(sprite, int16_t(-20 + i * 9), int16_t(10 + (i * 23) % 110));
        gfx_set_text_colours(0x0F, 0x01);
        gfx_draw_text(screen_text.c_str(), 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_frame_of_drawing)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
