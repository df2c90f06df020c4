// The stage loop's parts on the virtual clock: a stage's points, the
// results text in its speed bands and time wordings, what a stage leaves
// behind, and a road without its end mark.

#include "stage_test.h"

#include "gfx_draw.h"
#include "res.h"

#include <string>
#include <vector>

namespace {

// ---- points ------------------------------------------------------------------------

struct score_case {
    const char* name;
    uint16_t seconds, par;
    int16_t value;
    int32_t points;
};

void PrintTo(const score_case& c, std::ostream* os) { *os << c.name; }

const score_case score_cases[] = {
    {"at_par", 61, 61, 389, 100 + 389 * 10000},
    {"over_par_by_8", 69, 61, 389, 4 + 389 * 10000},
    {"over_par_by_9_loses_the_bonus", 70, 61, 389, 389 * 1000000 / 108},
    {"over_par_by_a_minute", 121, 61, 523, 523 * 1000000 / 720},
    {"under_par_adds_12_a_second", 58, 61, 389, 136 + 389 * 10000},
    // 12 x 2990 = 35880 is -29656 as a word: a bonus of 29756.
    {"sixteen_bit_wrap", 3051, 61, 211, 29756 + 211 * 10000},
    // 3000 x 10^6 passes 32 bits: the game's long keeps the low 32.
    {"wide_product_wraps_as_a_long", 61, 61, 3000, 100 + int32_t(3000000000u - 4294967296u) / 100},
    {"negative_value", 70, 61, -137, -137 * 1000000 / 108},
};

class StageScore : public StageTest, public ::testing::WithParamInterface<score_case> {};

TEST_P(StageScore, FromTheTimeAgainstPar)
{
    const score_case& c = GetParam();
    img_set(P_stage_index, 2);
    img_set(P_stage_values, 1, int16_t(c.value + 1));  // neighbours that must not be read
    img_set(P_stage_values, 3, int16_t(c.value - 1));
    img_set(P_stage_values, 2, c.value);
    img_set(P_stage_clock, c.seconds);
    img_set(P_par_seconds, c.par);
    EXPECT_EQ(stage_score(), c.points);
}

INSTANTIATE_TEST_SUITE_P(Stage, StageScore, ::testing::ValuesIn(score_cases),
                         [](const ::testing::TestParamInfo<score_case>& i) { return i.param.name; });

// ---- the results text ------------------------------------------------------------------

struct text_case {
    const char* name;
    int16_t speed;
    uint16_t seconds;
    int32_t points;
    uint16_t seed;
    int band;
    const char* time_line;
};

void PrintTo(const text_case& c, std::ostream* os) { *os << c.name; }

const text_case text_cases[] = {
    {"speed_106_is_the_top_band", 106, 59, 4530137, 7, 0, "you 59 seconds."},
    {"speed_105", 105, 60, 4530137, 11, 1, "you  1 minute and 00 seconds."},
    {"speed_96", 96, 119, 12345, 3, 1, "you  1 minute and 59 seconds."},
    {"speed_95", 95, 120, 12345, 29, 2, "you  2 minutes and 00 seconds."},
    {"speed_66", 66, 61, 777, 5, 2, "you  1 minute and 01 seconds."},
    {"speed_65", 65, 185, 777, 13, 3, "you  3 minutes and 05 seconds."},
    {"speed_50", 50, 9, 90, 17, 3, "you  9 seconds."},
    {"speed_49_is_too_slow", 49, 601, 3, 23, 4, "you 10 minutes and 01 seconds."},
};

class ResultsText : public StageTest, public ::testing::WithParamInterface<text_case> {
protected:
    // Every pixel of the picture buffer.
    static std::vector<uint8_t> buffer_pixels()
    {
        std::vector<uint8_t> px;
        const farptr b = img_get(P_picture_buffer);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                px.push_back(gfx_target_pixel(b, x, y));
        return px;
    }
};

TEST_P(ResultsText, LinesOfTheBandTheTimeAndThePoints)
{
    const text_case& c = GetParam();
    const stage_data& d = fixture_stage_data();
    crt_srand(c.seed);
    const int r = crt_rand() % 3;
    const int closing = crt_rand() % 3;
    std::vector<std::string> lines = {d.first_remarks[size_t(c.band)][size_t(r)],
                                      d.second_remarks[size_t(c.band)][size_t(r)]};
    lines.push_back("Your average speed was " + std::to_string(c.speed) + " and it took");
    lines.push_back(c.time_line);
    lines.push_back("That kind of time is worth");
    lines.push_back(std::to_string(c.points) + " points.");
    if (c.band != 4)
        lines.push_back(d.closing_remarks[size_t(closing)]);
    lines.push_back(d.footer);
    std::erase(lines, std::string());

    crt_srand(c.seed);
    img_set(P_avg_speed, c.speed);
    img_set(P_stage_clock, c.seconds);
    img_set(P_too_slow, 0);
    img_set(P_results_delay, 15);
    const int start = ticks;
    results_text(c.points);
    EXPECT_EQ(img_get(P_too_slow), c.band == 4 ? 1 : 0);
    ASSERT_EQ(img_get(P_results_lines), lines.size());
    EXPECT_EQ(img_get(P_results_y), 8 * lines.size());
    // 50 ticks first; then each line rises 8 rows at 15 ticks a row and
    // stays 100.
    EXPECT_EQ(ticks - start, 50 + int(lines.size()) * (8 * 15 + 100));

    // The last three lines stand in the screen's bottom band.
    const farptr b = img_get(P_picture_buffer);
    const int first_shown = 8 * (int(lines.size()) - 3);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 320; x += 3)
            ASSERT_EQ(gfx_screen_pixel(x, 176 + y), gfx_target_pixel(b, x, first_shown + y)) << x << "," << y;

    // The buffer holds exactly the lines, drawn one under the other.
    const std::vector<uint8_t> drawn = buffer_pixels();
    gfx_select_target(b);
    gfx_clear_clip(0);
    gfx_set_text_colours(FLOW_TEXT.bright, 0);
    for (size_t i = 0; i < lines.size(); i++)
        gfx_draw_text(lines[i].c_str(), 0, int16_t(8 * i));
    EXPECT_EQ(drawn, buffer_pixels());
}

INSTANTIATE_TEST_SUITE_P(Stage, ResultsText, ::testing::ValuesIn(text_cases),
                         [](const ::testing::TestParamInfo<text_case>& i) { return i.param.name; });

TEST_F(StageTest, AKeyMakesTheLinesRiseATickARow)
{
    img_set(P_avg_speed, 80);
    img_set(P_stage_clock, 70);
    img_set(P_results_delay, 15);
    // The key comes while the first line's second row is due.
    press_at(ticks + 50 + 20, SDL_SCANCODE_SPACE);
    const int start = ticks;
    results_text(100);
    const int lines = img_get(P_results_lines);
    EXPECT_EQ(img_get(P_results_delay), 1);
    // Row 1 at 15 ticks, row 2 cut short by the key, then a tick a row.
    EXPECT_EQ(ticks - start, 50 + 15 + 5 + 6 + 100 + (lines - 1) * (8 + 100));
}

TEST_F(StageTest, AnEmptyLineIsNotAdded)
{
    gfx_select_target(img_get(P_picture_buffer));
    img_set(P_results_y, 16);
    img_set(P_results_lines, 2);
    results_add_line("");
    EXPECT_EQ(img_get(P_results_y), 16);
    EXPECT_EQ(img_get(P_results_lines), 2);
    results_add_line("X");
    EXPECT_EQ(img_get(P_results_y), 24);
    EXPECT_EQ(img_get(P_results_lines), 3);
}

// ---- entering and leaving a stage ---------------------------------------------------------

TEST_F(StageTest, AStageLeavesTimerKeysSpeakerAndBuffersAsItFoundThem)
{
    drop_tick_count();
    img_set(P_demo_flag, 1);
    const uint16_t bottom = img_get(P_buf_bottom);
    const farptr picture_buffer = img_get(P_picture_buffer);
    bool bound_while_driving = false;
    driver = [&] { bound_while_driving = bound_while_driving || (kb_active() && img_get(P_tick_count) != 0); };
    img_set(P_tick_count, 0);
    img_set(P_stage_clock, 0);
    const int outcome = run_game();
    driver = nullptr;
    EXPECT_EQ(outcome, 0);
    EXPECT_TRUE(bound_while_driving);
    EXPECT_FALSE(kb_active());
    // The picture buffer is made again where it was, over the freed stage
    // buffers.
    EXPECT_EQ(img_get(P_buf_bottom), bottom);
    EXPECT_EQ(img_get(P_picture_buffer), picture_buffer);
    // Nothing is left to play and the driving ticks are gone: the timer
    // counts on and the simulation stands.
    EXPECT_EQ(img_get(P_snd_flags) & 3, 0);
    EXPECT_EQ(img_get(P_snd_play), 0);
    const uint16_t steps = img_get(P_tick_count);
    const uint16_t t = ticks_now();
    delay_ticks(40);
    EXPECT_EQ(ticks_now(), uint16_t(t + 40));
    EXPECT_EQ(img_get(P_tick_count), steps);
}

// The EGA game clears the road view to the stage's background before the
// cockpit is drawn; the 2-bit games draw the cockpit over the screen as it
// stands, so until the first frame the view shows what was there.
TEST_F(StageTest, TheCockpitIsDrawnOverTheViewClearedOnlyInTheEgaGame)
{
    drop_tick_count();
    img_set(P_demo_flag, 1);
    uint8_t before = 0, at_start = 0;
    bool seen = false;
    driver = [&] {
        if (!kb_active()) {
            // While the stage's files load: the whole screen in one colour.
            gfx_select_target(vk_build.screen_target);
            gfx_set_clip(vk_build.screen_target, 0, int16_t(vk_build.picture_buffer_w), 0, 200);
#if VK_BUILD == VK_BUILD_EGA
            gfx_clear_clip(2);
#else
            gfx_clear_clip_pat(0xAAAA);
#endif
            before = gfx_screen_pixel(160, 60);
        } else if (!seen) {
            at_start = gfx_screen_pixel(160, 60);
            seen = true;
            plat_test_key(SDL_SCANCODE_X, 0);
        }
    };
    EXPECT_EQ(run_game(), 1);
    driver = nullptr;
    ASSERT_TRUE(seen);
    ASSERT_NE(before, 8);
    ASSERT_NE(before, 0);
    EXPECT_EQ(at_start, VK_BUILD == VK_BUILD_EGA ? 8 : before);
}

// Stage s is the current one; the end mark of its road, and every other
// byte after its start that could pass for one, are gone. Its start.
uint16_t erase_end_marks(int s)
{
    img_set(P_stage_index, uint16_t(s));
    const uint16_t start = img_get(P_stage_starts, s);
    for (uint32_t off = start; off <= 0xFFFF; off++)
        if (mem_rd8(img_ds(uint16_t(off))) == 0xFF)
            mem_wr8(img_ds(uint16_t(off)), 0);
    return start;
}

TEST_F(StageTest, ARoadWithoutItsEndIsFatal)
{
    erase_end_marks(3);
    const uint16_t bottom = img_get(P_buf_bottom);
    EXPECT_EQ(fatal_text([] { run_stage(); }), "The road of stage 4 has no end");
    EXPECT_EQ(img_get(P_buf_bottom), bottom);
}

TEST_F(StageTest, AnEndMarkWithinTheFirstLookAheadIsNoEnd)
{
    const uint16_t start = erase_end_marks(1);
    // Before the first segment the look-ahead reads.
    mem_wr8(img_ds(uint16_t(start + 45 + 40)), 0xFF);
    EXPECT_EQ(fatal_text([] { run_stage(); }), "The road of stage 2 has no end");
}

}  // namespace
