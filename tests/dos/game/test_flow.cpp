// Start-up, CARS.TXT, the play-again menu, the quit prompt and the main
// cycle, on the test machine's virtual clock.

#include "flow_test.h"

#include "archive_builder.h"
#if VK_BUILD == VK_BUILD_EGA
#include "gfx.h"
#else
#include "cga.h"
#endif
#include "input.h"
#include "res.h"
#include "stage.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

// ---- CARS.TXT -------------------------------------------------------------------

struct cars_case {
    const char* name;
    // The whole file as it lies on disk, line ends and any Ctrl-Z included, since the way lines
    // end is what many of the cases turn on.
    std::string file;
    std::vector<std::string> names;
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure, not a dump
// of the struct's bytes.
void PrintTo(const cars_case& c, std::ostream* os) { *os << c.name; }

// Numbers the lines from 0: two lines of "CAR " give "CAR 0", CR LF, "CAR 1", CR LF.
std::string repeat_lines(int n, const std::string& stem)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += stem + std::to_string(i) + "\r\n";
    return text;
}

// Counts from 0 as repeat_lines does, so that the two agree line by line. Eleven lines set against
// ten numbered names mean that "CAR 10" must be dropped.
std::vector<std::string> numbered(int n, const std::string& stem)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        v.push_back(stem + std::to_string(i));
    return v;
}

// 26 letters and 9 digits, 35 characters in all. Cut at 29, the first name ends in "012" and the
// next one is "345678". It has to stand before the table below, which uses it while being
// initialised: globals of one source file are set up in the order they are defined.
const std::string line35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";

const cars_case cars_cases[] = {
    {"crlf_lines", "IVRA\r\nKELD 328\r\n\x1a", {"IVRA", "KELD 328"}},
    {"last_line_without_newline", "IVRA\r\nBRUVANO", {"IVRA", "BRUVANO"}},
    {"lone_cr_kept", "A\rB\nC\n", {"A\rB", "C"}},
    {"empty_line_is_a_name", "X\r\n\r\nY\r\n", {"X", "", "Y"}},
    {"eleventh_line_ignored", repeat_lines(11, "CAR "), numbered(10, "CAR ")},
    {"long_line_continues_as_next_name", line35 + "\r\nNEXT\r\n", {line35.substr(0, 29), line35.substr(29), "NEXT"}},
    // The name takes the whole reach, so the line end comes as a line of its own.
    {"line_of_29_leaves_an_empty_name", std::string(29, 'Q') + "\r\nR\r\n", {std::string(29, 'Q'), "", "R"}},
    {"text_ends_at_ctrl_z", "ONE\r\n\x1aTWO\r\n", {"ONE"}},
    {"empty_file", "", {}},
};

class CarsTxt : public FlowTest, public ::testing::WithParamInterface<cars_case> {};

TEST_P(CarsTxt, NamesArePackedIntoThePool)
{
    const cars_case& c = GetParam();
    dir.write("CARS.TXT", c.file);
    load_cars_txt();
    // An assertion that stops the test, because the loop below goes through the table by the
    // expected count.
    ASSERT_EQ(img_get(P_car_name_count), c.names.size());
    // Follows where the next name should start. Names lie end to end, each with its terminator:
    // after "IVRA" at the pool's start, "KELD 328" is expected 5 bytes on. An empty name still
    // takes one byte.
    uint16_t expect = img_off(P_car_name_pool);
    for (size_t i = 0; i < c.names.size(); i++) {
        EXPECT_EQ(img_get(P_car_name_table, int(i)), expect) << i;
        EXPECT_EQ(dos_img_string(ds(img_get(P_car_name_table, int(i)))), c.names[i]) << i;
        expect = uint16_t(expect + c.names[i].size() + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Flow, CarsTxt, ::testing::ValuesIn(cars_cases),
                         [](const ::testing::TestParamInfo<cars_case>& i) { return i.param.name; });

TEST_F(FlowTest, TenLongNamesFillThePoolExactly)
{
    // One long line: ten names of the most characters, and more text
    // than they can take.
    std::string text;
    // Each run of 29 equal letters is one name: i from 0 to 28 gives A, from 261 to 289 gives J.
    // The last 20 characters are K and must not turn up as an eleventh name.
    for (int i = 0; i < 310; i++)
        text += char('A' + i / 29 % 26);
    dir.write("CARS.TXT", text);
    // The eight bytes after the pool are filled with a marker before the load and looked at again
    // after it, so a write past the end shows up.
    const uint32_t pool = img_addr(P_car_name_pool);
    for (uint32_t a = pool + CAR_NAME_POOL_SIZE; a < pool + CAR_NAME_POOL_SIZE + 8; a++)
        mem_wr8(a, 0xA5);
    load_cars_txt();
    EXPECT_EQ(img_get(P_car_name_count), 10);
    // Nine names of 29 characters and a terminator come before the tenth, which so starts 270
    // bytes in and ends with its terminator at byte 299.
    EXPECT_EQ(img_get(P_car_name_table, 9), img_off(P_car_name_pool) + 9 * 30);
    EXPECT_EQ(dos_img_string(pool + 9 * 30), std::string(29, 'J'));
    EXPECT_EQ(mem_rd8(pool + CAR_NAME_POOL_SIZE - 1), 0);
    for (uint32_t a = pool + CAR_NAME_POOL_SIZE; a < pool + CAR_NAME_POOL_SIZE + 8; a++)
        EXPECT_EQ(mem_rd8(a), 0xA5) << "written past the pool at " << a - pool;
}

TEST_F(FlowTest, ANulInsideALineEndsTheName)
{
    // The length is given because a string built from the bare literal would stop at the NUL and
    // the file would hold just "AB".
    dir.write("CARS.TXT", std::string("AB\0CD\r\nEF\r\n", 11));
    load_cars_txt();
    ASSERT_EQ(img_get(P_car_name_count), 2);
    EXPECT_EQ(dos_img_string(ds(img_get(P_car_name_table, 0))), "AB");
    // Two characters and a terminator: the "CD" after the NUL takes no room in the pool.
    EXPECT_EQ(img_get(P_car_name_table, 1), img_off(P_car_name_pool) + 3);
}

TEST_F(FlowTest, MissingCarsTxtIsFatal)
{
    remove_game_file(dir.path(), "CARS.TXT");
    EXPECT_EQ(fatal_text([] { load_cars_txt(); }), "CARS.TXT open error");
}

// ---- start-up -------------------------------------------------------------------

TEST_F(FlowTest, StartLoadsTheFirstArchiveAndSetsTheGameUp)
{
    // Leftovers that the start must replace.
    img_set(P_cache_top, 0x5000);
    // Any value but 0 will do, so that the check for 0 further down holds only if the start has
    // written it.
    img_set(P_score, 1234);
    img_set(P_selected_car, 3);
    img_set(P_demo_flag, 1);
    flow_start();

    // The four streams, found by name in the first archive at the cache's base.
    const std::vector<archive_entry> entries = first_archive_entries();
    // A real-mode segment counts in units of 16 bytes. The pointers below are compared as linear
    // addresses, since different segment and offset pairs can name the same byte.
    const uint32_t base = uint32_t(CACHE_BASE) * 16;
    EXPECT_EQ(far_linear(img_get(P_snd_results)), base + raw_entry_offset(entries, 1));
    EXPECT_EQ(far_linear(img_get(P_snd_intro)), base + raw_entry_offset(entries, 2));
    EXPECT_EQ(far_linear(img_get(P_snd_showroom)), base + raw_entry_offset(entries, 3));
    EXPECT_EQ(far_linear(img_get(P_snd_name_entry)), base + raw_entry_offset(entries, 4));

#if VK_BUILD == VK_BUILD_EGA
    // The game's palette replaced the adapter's default one.
    EXPECT_EQ(ega.palette[6], 0x14);
    EXPECT_EQ(ega.palette[15], 0x3F);
    EXPECT_EQ(ega.palette[1], 0x01);
    // The width is in bytes: 320 pixels at 8 to a byte in each plane make 40, where the other
    // build's 4 to a byte make 80.
    constexpr uint16_t pool_start = GFX_POOL_START, width = 40;
#else
    constexpr uint16_t pool_start = CGA_POOL_START, width = 80;
#endif
    EXPECT_EQ(img_get(P_input_mode), INPUT_JOY_ONCE);
    const farptr buffer = img_get(P_picture_buffer);
    EXPECT_EQ(buffer, far_make(VK_LOAD_SEG, pool_start));
    // The descriptor is read as 16-bit words, hence the doubled index.
    EXPECT_EQ(mem_rd16(far_linear(buffer) + 2 * 7), width);  // clip x1: the width
    EXPECT_EQ(mem_rd16(far_linear(buffer) + 2 * 9), 200);    // clip y1: the rows
    EXPECT_EQ(img_get(P_score), 0);
    EXPECT_EQ(img_get(P_selected_car), 0xFFFF);
    EXPECT_EQ(img_get(P_demo_flag), 0);
    EXPECT_EQ(img_get(P_car_name_count), fixture_flow_data().cars.size());
}

TEST_F(FlowTest, MissingFirstArchiveIsFatalWithTheExecutablesText)
{
    remove_game_file(dir.path(), fixture_flow_data().first_archive);
    EXPECT_EQ(fatal_text([] { flow_start(); }), "no arc FIRST.ARC");
}

TEST_F(FlowTest, StartFlushesKeysTypedBeforeIt)
{
    plat_test_key(SDL_SCANCODE_ESCAPE, 0);
    uint16_t w;
    // Shows that the key really was waiting. Without this, the last check would also pass if the
    // key had never arrived.
    ASSERT_TRUE(host_kbd_peek(&w));
    flow_start();
    EXPECT_FALSE(host_kbd_peek(&w));
}

// ---- play-again menu ------------------------------------------------------------------

struct menu_case {
    const char* name;
    std::vector<int> keys;  // one every 10 ticks
    // The chosen line, 0 or 1, or -1 for Esc. A time-out returns the line selected at that moment.
    int result;
    uint16_t demo_before, demo;
    int ticks;  // when the menu returned
};

void PrintTo(const menu_case& c, std::ostream* os) { *os << c.name; }

// Enter after a demo makes the next game a real one; a time-out after a
// real game makes it a demo; Esc leaves the flag as it was.
const menu_case menu_cases[] = {
    {"enter_takes_the_first_line", {SDL_SCANCODE_RETURN}, 0, 1, 0, 10},
    {"down_then_enter", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, 1, 1, 0, 20},
    {"down_then_up_selects_the_first_again", {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP, SDL_SCANCODE_RETURN}, 0, 1, 0, 30},
    {"other_keys_do_nothing", {SDL_SCANCODE_DOWN, SDL_SCANCODE_X, SDL_SCANCODE_RETURN}, 1, 1, 0, 30},
    {"escape", {SDL_SCANCODE_DOWN, SDL_SCANCODE_ESCAPE}, -1, 1, 1, 20},
    {"escape_after_a_real_game", {SDL_SCANCODE_ESCAPE}, -1, 0, 0, 10},
    {"time_out_is_a_demo", {}, 0, 0, 1, 12000},
    {"time_out_counts_from_the_last_key", {SDL_SCANCODE_DOWN}, 1, 0, 1, 12010},
};

class PlayAgainMenu : public FlowTest, public ::testing::WithParamInterface<menu_case> {};

TEST_P(PlayAgainMenu, AnswersByKeyOrTimeOut)
{
    const menu_case& c = GetParam();
    flow_start();
    ASSERT_EQ(img_get(P_demo_flag), 0);
    if (c.demo_before != 0)
        img_set(P_demo_flag, c.demo_before);
    // The presses must be scheduled before the menu is called, as it returns only when it has its
    // answer; the timer's ticks deliver them while it waits.
    for (size_t i = 0; i < c.keys.size(); i++)
        press_at(ticks + 10 * int(i + 1), c.keys[i]);
    const int start = ticks;
    EXPECT_EQ(play_again_menu(), c.result);
    EXPECT_EQ(img_get(P_demo_flag), c.demo);
    // With Down alone, the key comes at tick 10 and the 12000 ticks start again there, which makes
    // 12010.
    EXPECT_EQ(ticks - start, c.ticks);
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flow, PlayAgainMenu, ::testing::ValuesIn(menu_cases),
                         [](const ::testing::TestParamInfo<menu_case>& i) { return i.param.name; });

TEST_F(FlowTest, PlayAgainMenuShowsTheSelectedLineInverted)
{
    flow_start();
#if VK_BUILD == VK_BUILD_EGA
    // Sets every pixel of the 200 rows, 40 bytes each, so that the colour 0 found afterwards can
    // only come from the menu's clearing.
    for (auto& p : ega.planes)
        std::memset(p, 0xFF, 8000);
#else
    std::memset(vid.video_memory, 0xFF, sizeof vid.video_memory);
#endif
    press_at(ticks + 5, SDL_SCANCODE_DOWN);
    EXPECT_EQ(play_again_menu(), 1);  // timed out with the second line chosen
    const flow_data& d = fixture_flow_data();
    // On a cleared screen, the lines from rows 90 and 100 and no higher.
    EXPECT_EQ(gfx_screen_pixel(0, 0), 0);
    // One row above the text, at the same columns as its glyphs' top row: a line drawn a row too
    // high would leave colour here.
    EXPECT_EQ(text_background(d.menu_line_1, 89), 0);
    EXPECT_EQ(text_foreground(d.menu_line_1, 89), 0);
    EXPECT_EQ(text_background(d.menu_line_2, 99), 0);
    EXPECT_EQ(text_background(d.menu_line_1, 90), 0);
    EXPECT_EQ(text_foreground(d.menu_line_1, 90), FLOW_TEXT.bright);
    EXPECT_EQ(text_background(d.menu_line_2, 100), FLOW_TEXT.bright);
    EXPECT_EQ(text_foreground(d.menu_line_2, 100), 0);
}

// ---- quit prompt ----------------------------------------------------------------------

struct quit_case {
    const char* name;
    int scancode;
    unsigned mods;
    bool quits;
};

void PrintTo(const quit_case& c, std::ostream* os) { *os << c.name; }

const quit_case quit_cases[] = {
    {"lower_case_y", SDL_SCANCODE_Y, 0, true},
    {"upper_case_y", SDL_SCANCODE_Y, SDL_KMOD_LSHIFT, true},
    {"n", SDL_SCANCODE_N, 0, false},
    {"enter", SDL_SCANCODE_RETURN, 0, false},
    {"escape", SDL_SCANCODE_ESCAPE, 0, false},
};

class QuitPrompt : public FlowTest, public ::testing::WithParamInterface<quit_case> {};

TEST_P(QuitPrompt, OnlyYQuits)
{
    const quit_case& c = GetParam();
    flow_start();
    press_at(ticks + 30, c.scancode, c.mods);
    EXPECT_EQ(flow_quit_prompt(), c.quits);
    // Counted from the start of the test, so this also holds flow_start to taking no ticks. The
    // other keys end the prompt on their tick too, with false as the answer.
    EXPECT_EQ(ticks, 30);
    const std::string& text = fixture_flow_data().quit_prompt;
    EXPECT_EQ(text_background(text, 100), FLOW_TEXT.prompt_back);
    EXPECT_EQ(text_foreground(text, 100), FLOW_TEXT.prompt);
}

INSTANTIATE_TEST_SUITE_P(Flow, QuitPrompt, ::testing::ValuesIn(quit_cases),
                         [](const ::testing::TestParamInfo<quit_case>& i) { return i.param.name; });

// ---- the cycle --------------------------------------------------------------------------

TEST_F(FlowTest, EscapeInTheIntroThenYQuits)
{
    press_at(3, SDL_SCANCODE_ESCAPE);
    press_at(10, SDL_SCANCODE_Y);
    EXPECT_EQ(game_main(), 0);
    // The y at tick 10 ends the program on that very tick.
    EXPECT_EQ(ticks, 10);
}

TEST_F(FlowTest, AnotherAnswerRestartsTheIntro)
{
    press_at(3, SDL_SCANCODE_ESCAPE);
    press_at(10, SDL_SCANCODE_N);
    // The intro again: a y there only ends the intro.
    press_at(20, SDL_SCANCODE_Y);
    press_at(30, SDL_SCANCODE_ESCAPE);
    press_at(40, SDL_SCANCODE_Y);
    EXPECT_EQ(game_main(), 0);
    // Had the y at tick 20 been taken as an answer to the prompt, the count would stop at 20.
    EXPECT_EQ(ticks, 40);
}

TEST_F(FlowTest, AnIntroPlayedOutShowsTheDemoTableTheCreditsAndAttractMode)
{
    // An intro plays out in about 2500 ticks; the table after it is the
    // demo's, and when it times out the credits follow, then the showroom
    // in attract mode, where Esc leads to the quit prompt.
    int table_at = 0, credits_at = 0, showroom_at = 0;
    // The callbacks write to these locals by reference, which holds because game_main returns
    // before they go out of scope.
    bool demo_text = false, attract = false;
    // clang-format off
    when(table_shown, [&] {
        table_at = ticks;
        demo_text = text_foreground(fixture_flow_data().scores_demo, 190) == FLOW_TEXT.bright;
        // Each wait is set up inside the one before it, so the screens are recognised only in this
        // order: table, credits, showroom.
        when(credits_shown, [&] {
            credits_at = ticks;
            when([] { return dos_img_string(img_addr(P_showroom_archive_name)) == showroom_archive_name("ZAROK"); }, [&] {
                showroom_at = ticks;
                attract = img_get(P_demo_flag) == 1;
                // Pressed from inside the callback, since the tick at which the showroom appears
                // is not known beforehand. The y then waits until the prompt can be seen.
                plat_test_key(SDL_SCANCODE_ESCAPE, 0);
                press_when(quit_prompt_shown, SDL_SCANCODE_Y);
            });
        });
    });
    // clang-format on
    EXPECT_EQ(game_main(), 0);
    // A loose bound for the intro's length, while the two gaps after it are exact: a table at tick
    // 2500 would put the credits at 4500 and the showroom at 5500.
    EXPECT_GT(table_at, 2000);
    EXPECT_TRUE(demo_text);
    EXPECT_EQ(credits_at, table_at + 2000);
    EXPECT_EQ(showroom_at, credits_at + 1000);
    EXPECT_TRUE(attract);
}

}  // namespace
