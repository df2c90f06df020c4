// The intro's three screens, on the virtual clock.

#include "flow_test.h"

#include "gfx.h"
#include "res.h"

#include <gmock/gmock.h>

#include <string>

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
    EXPECT_EQ(text_foreground(fixture_flow_data().help_text.size(), 180), 15);
    EXPECT_EQ(text_background(fixture_flow_data().help_text.size(), 180), 0);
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
    // The strip's last copy lies at x = 42 on its row; its colours 14 and 6.
    const uint8_t c = gfx_screen_pixel(42 + 8, d.anim_row);
    EXPECT_TRUE(c == 14 || c == 6) << int(c);
    // The first picture at its place (0, 10), colours 1 and 9.
    EXPECT_TRUE(gfx_screen_pixel(0, 10) == 1 || gfx_screen_pixel(0, 10) == 9);
}

TEST_F(Intro, LogoTakesItsFramesAndTheLastWait)
{
    title_archive();
    EXPECT_EQ(intro_velkaromba_logo(), -1);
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
        logo_step(m);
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
    logo_step(m);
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
