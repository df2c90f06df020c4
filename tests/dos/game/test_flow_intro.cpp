// The intro's three screens, on the virtual clock.

#include "flow_test.h"

#if VK_BUILD == VK_BUILD_EGA
#include "gfx.h"
#else
#include "cga.h"
#endif
#include "res.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t SND_ONESHOT = 1;

class Intro : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        flow_start();
    }
    // The title archive, as the intro has it after its first screen.
    void title_archive()
    {
        img_set(P_intro_archive, load_archive(img_addr(P_intro_archive_2), vk_build.intro_reserve));
    }
};

// Esc in each screen ends the whole intro on the tick it is read.
class IntroEscape : public Intro, public ::testing::WithParamInterface<int> {};

TEST_P(IntroEscape, EndsAtOnce)
{
    const int when = GetParam();
    press_at(when, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(run_intro(), 1);
    EXPECT_EQ(ticks, when);
    EXPECT_EQ(img_get(P_snd_flags) & SND_ONESHOT, 0) << "the intro's sound goes on";
}

// In the publisher's dissolve, its strip, its pause; the title car's
// dissolve, build-up and drive; the logo's fall and its last wait.
INSTANTIATE_TEST_SUITE_P(Flow, IntroEscape, ::testing::Values(3, 20, 100, 150, 400, 720, 800, 1200, 2300));

TEST_F(Intro, AnotherKeyEndsItWithThatKey)
{
    press_at(60, SDL_SCANCODE_A);
    EXPECT_EQ(run_intro(), 'a');
    EXPECT_EQ(ticks, 60);
}

TEST_F(Intro, PlaysToItsEnd)
{
    EXPECT_EQ(run_intro(), -1);
    EXPECT_EQ(img_get(P_snd_flags) & SND_ONESHOT, 0);
    // The last screen: the help text on row 180 in the bright colour, the
    // two closing pictures at their own places.
    EXPECT_EQ(text_foreground(fixture_flow_data().help_text, 180), FLOW_TEXT.bright);
    EXPECT_EQ(text_background(fixture_flow_data().help_text, 180), 0);
    EXPECT_NE(gfx_screen_pixel(0, 186) | gfx_screen_pixel(8, 186), 0);
    EXPECT_NE(gfx_screen_pixel(240, 186) | gfx_screen_pixel(248, 186), 0);
}

TEST_F(Intro, PublisherScreenDrawsItsPicturesAndStrip)
{
    const flow_data& d = fixture_flow_data();
    img_set(P_intro_archive, load_archive(img_addr(P_intro_archive_1), vk_build.intro_reserve));
    EXPECT_EQ(intro_tovarine(), -1);
    // 8 dissolve steps, the strip every second pixel, then 100 ticks.
    EXPECT_EQ(ticks, 8 + d.anim_count / 2 + 100);
    // The strip's last copy lies at x = 42 on its row; the three pictures
    // stand at their places, whole.
    EXPECT_TRUE(shows_picture(publisher_strip(), 42, d.anim_row));
    EXPECT_FALSE(shows_picture(publisher_strip(), 40, d.anim_row));
    for (const placed_canvas& p : publisher_pictures())
        EXPECT_TRUE(shows_picture(p.pixels, p.x, p.y)) << p.x << ", " << p.y;
}

TEST_F(Intro, StartsOnACleanScreen)
{
    // After the first dissolve step, the pixels not yet dissolved show the
    // cleared screen, not what was there before.
#if VK_BUILD == VK_BUILD_EGA
    for (auto& p : ega.planes)
        std::memset(p, 0xFF, 8000);
    constexpr uint8_t white = 15;
#else
    std::memset(vid.video_memory, 0xFF, sizeof vid.video_memory);
    constexpr uint8_t white = 3;
#endif
    // The screen the dissolve leads to: the publisher's pictures on colour 0.
    canvas to(320, 200);
    for (const placed_canvas& p : publisher_pictures())
        for (int y = 0; y < p.pixels.h(); y++)
            for (int x = 0; x < p.pixels.w(); x++)
                to.set(p.x + x, p.y + y, p.pixels.at(x, y));
    int whites = -1;
    at(1, [&] {
        whites = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                whites += gfx_screen_pixel(x, y) == white && (to.at(x, y) == CLEAR || stage_colour(to.at(x, y)) != white);
    });
    press_at(2, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(run_intro(), 1);
    EXPECT_EQ(whites, 0);
}

TEST_F(Intro, LogoTakesItsFramesAndTheLastWait)
{
    title_archive();
    // Frame 48, drawn on tick 480, has the logo 4 rows below its place
    // (40): its 10 blank rows, then its picture from row 54.
    bool looked = false;
    at(481, [&] {
        looked = true;
        EXPECT_EQ(gfx_screen_pixel(40, 53), 0);
        EXPECT_NE(gfx_screen_pixel(40, 54), 0);
    });
    EXPECT_EQ(intro_velkaromba_logo(), -1);
    EXPECT_TRUE(looked);
    // 62 frames to settle, 6 more at rest, 10 ticks each, then 1000.
    EXPECT_EQ(ticks, 68 * 10 + 1000);
}

TEST(LogoMotion, FallsBouncesAndSettles)
{
    // Worked out by hand from the rule: it starts still, drifts a row at
    // the 6th frame, passes its place at the 49th, and rests at the 62nd.
    logo_motion m;
    std::vector<int16_t> offsets;
    while (m.phase != 2 && offsets.size() < 1000) {
        flow_logo_step(m);
        offsets.push_back(m.offset);
    }
    ASSERT_EQ(offsets.size(), 62u);
    EXPECT_EQ(offsets[4], -195);
    EXPECT_EQ(offsets[5], -195);
    EXPECT_EQ(offsets[6], -194);
    EXPECT_EQ(offsets[47], -5);
    EXPECT_EQ(offsets[48], 4);  // the bounce
    EXPECT_EQ(offsets[49], -6);
    EXPECT_EQ(offsets[51], -9);  // the highest point after it
    EXPECT_EQ(offsets[55], 2);
    EXPECT_EQ(offsets[60], -2);
    EXPECT_EQ(offsets[61], 0);
    flow_logo_step(m);
    EXPECT_EQ(m.offset, 0) << "at rest it stays";
}

TEST_F(Intro, TitleCarRunsWithListsFilledOnlyInPart)
{
    // Three slow shapes, five fast ones, 28 of the 33 build-up shapes:
    // the indices past each list's end are passed over.
    title_archive();
    EXPECT_EQ(intro_velkaromba_car(), -1);
    // The whole picture has driven off: the strip behind it is cleared.
    EXPECT_EQ(gfx_screen_pixel(300, 120), 0);
}

#if VK_BUILD == VK_BUILD_EGA
// The title car frame by frame, with the build-up list naming 28 shapes or
// all 33. Each frame is looked at on the tick after it was drawn, and the
// screen is then painted over in colour 15, so that every look sees one
// frame's drawing alone: the picture buffer at x = -d on rows 100 to 199,
// the blank trail right of it, and nothing else.
class TitleCar : public Intro, public ::testing::WithParamInterface<int> {};

// Worked from the rule, for each driving frame: the fast shape d mod 5 and
// the slow shape ((d + 4) / 5) mod 5 with d before the frame, and d after
// it, which grows by the speed / 16 while the speed grows by 10 a frame.
struct drive_frame {
    int fast, slow, d;
};
// clang-format off
const drive_frame drive_frames[] = {
    {0, 0, 0},   {0, 0, 0},   {0, 0, 1},   {1, 1, 2},   {2, 1, 4},   {4, 1, 7},   {2, 2, 10},
    {0, 2, 14},  {4, 3, 19},  {4, 4, 24},  {4, 0, 30},  {0, 1, 36},  {1, 3, 43},  {3, 4, 51},
    {1, 1, 59},  {4, 2, 68},  {3, 4, 78},  {3, 1, 88},  {3, 3, 99},  {4, 0, 110}, {0, 2, 122},
    {2, 0, 135}, {0, 2, 148}, {3, 0, 162}, {2, 3, 177}, {2, 1, 192}, {2, 4, 208}, {3, 2, 224},
    {4, 0, 241}, {1, 4, 259}, {4, 2, 277}, {2, 1, 296}, {1, 0, 316}, {1, 4, 336},
};
// clang-format on
constexpr int BUILD_FRAMES = 26;  // shapes 0 to 25, then it drives

TEST_P(TitleCar, FrameByFrame)
{
    const flow_data& fd = fixture_flow_data();
    const int listed = GetParam();
    for (int i = int(fd.car_names.size()); i < listed; i++) {
        const std::string name = "C" + std::to_string(i);
        for (int k = 0; k < 4; k++)
            mem_wr8(img_at(P_intro_car_names, i) + uint32_t(k), k < int(name.size()) ? uint8_t(name[size_t(k)]) : 0);
    }
    // Plain fill masks, so the trail is exactly its rectangle.
    gfx_tables t = gfx_uneven_tables();
    t.fill_left[3] = 0x1F;
    t.fill_right[4] = 0xF8;
    gfx_put_tables(t);
    title_archive();
    const farptr buffer = img_get(P_picture_buffer);
    std::vector<canvas> slow_wheels, fast_wheels;
    for (size_t k = 0; k < fd.slow_names.size(); k++)
        slow_wheels.push_back(title_wheel(false, int(k), int(fd.slow_names.size())));
    for (size_t k = 0; k < fd.fast_names.size(); k++)
        fast_wheels.push_back(title_wheel(true, int(k), int(fd.fast_names.size())));
    // Tile i in the buffer, as far as the wheels, drawn over the tiles once
    // the car drives, leave it.
    const auto tile_shown = [&fd, buffer](int i) {
        const canvas tile = title_tile(i);
        const auto under_a_wheel = [&fd](int x, int y) {
            return y >= fd.shapes_y && y < fd.shapes_y + fd.WHEEL_SIZE &&
                   ((x >= fd.fast_x && x < fd.fast_x + fd.WHEEL_SIZE) || (x >= fd.slow_x && x < fd.slow_x + fd.WHEEL_SIZE));
        };
        for (int y = 0; y < tile.h(); y++)
            for (int x = 0; x < tile.w(); x++) {
                const int bx = fd.car_x(i) + x, by = fd.car_y(i) + y;
                if (!under_a_wheel(bx, by) && gfx_target_pixel(buffer, bx, by) != stage_colour(tile.at(x, y)))
                    return false;
            }
        return true;
    };

    auto repaint = [] {
        for (auto& p : ega.planes)
            std::memset(p, 0xFF, 8000);
    };
    int slow_shown = -1, looks = 0;
    auto look = [&](int frame) {
        looks++;
        const bool driving = frame >= BUILD_FRAMES;
        const drive_frame* df = driving ? &drive_frames[frame - BUILD_FRAMES] : nullptr;
        const int d = df ? df->d : 0;
        SCOPED_TRACE(testing::Message() << "frame " << frame << " d " << d);
        // The picture buffer: build-up shapes 0 to the frame's, the slow
        // shape last drawn (only 3 exist), the fast one of this frame; no
        // wheel turns before the car drives.
        for (int i = 0; i < listed; i++)
            EXPECT_EQ(tile_shown(i), i <= frame) << i;
        if (df && df->slow < int(slow_wheels.size()))
            slow_shown = df->slow;
        EXPECT_EQ(picture_shown(slow_wheels, fd.slow_x, fd.shapes_y, buffer), slow_shown);
        EXPECT_EQ(picture_shown(fast_wheels, fd.fast_x, fd.shapes_y, buffer), df ? df->fast : -1);
        // The screen: rows 100 to 179 are blank for min(d, 32) pixels from
        // x = 320 - d, counted along the page (before x = 0 is the end of
        // the row above); rows 100 to 199 left of that show the buffer,
        // unless its last byte column lies left of the screen (d > 312):
        // then nothing of it is drawn, its spill byte included.
        const int trail = std::min(d, 32);
        const bool shown = d <= 312;
        int wrong = 0;
        for (int y = 0; y < 200 && wrong == 0; y++)
            for (int x = 0; x < 320; x++) {
                const int along = y * 320 + x - (320 - d);
                const int row = along >= 0 ? along / 320 : -1;
                uint8_t want = 15;
                if (shown && y >= 100 && x < 320 - d)
                    want = gfx_target_pixel(buffer, x + d, y);
                else if (trail > 0 && row >= 100 && row < 180 && along - 320 * row < trail)
                    want = 0;
                if (gfx_screen_pixel(x, y) != want && wrong++ == 0)
                    ADD_FAILURE() << "screen (" << x << ", " << y << ") is " << int(gfx_screen_pixel(x, y))
                                  << ", not " << int(want);
            }
        repaint();
    };
    // The dissolve takes 8 x 10 ticks; build-up frames wait 20 ticks, the
    // one that sets it driving and every frame after it 4.
    at(80, repaint);
    for (int f = 0; f < BUILD_FRAMES; f++)
        at(80 + 20 * f + 1, [&look, f] { look(f); });
    const int drives = int(std::size(drive_frames));
    for (int m = 0; m < drives; m++)
        at(80 + 20 * (BUILD_FRAMES - 1) + 4 + 4 * m + 1, [&look, m] { look(BUILD_FRAMES + m); });
    EXPECT_EQ(intro_velkaromba_car(), -1);
    EXPECT_EQ(ticks, 80 + 20 * 25 + 4 + 4 * drives);
    EXPECT_EQ(looks, BUILD_FRAMES + drives);
}

INSTANTIATE_TEST_SUITE_P(Flow, TitleCar, ::testing::Values(28, 33));
#endif

TEST_F(Intro, TitleCarWithEmptyListsStillDrives)
{
    mem_wr8(img_addr(P_intro_slow_names), 0);
    mem_wr8(img_addr(P_intro_fast_names), 0);
    mem_wr8(img_addr(P_intro_car_names), 0);
    title_archive();
    EXPECT_EQ(intro_velkaromba_car(), -1);
}

TEST_F(Intro, AListedShapeMissingFromTheArchiveIsFatal)
{
    const uint32_t c5 = img_at(P_intro_car_names, 5);
    mem_wr8(c5, 'Z');
    mem_wr8(c5 + 1, 'Z');
    title_archive();
    EXPECT_THAT(fatal_text([] { intro_velkaromba_car(); }), ::testing::StartsWith("no res ZZ"));
}

}  // namespace
