// The high-score screens on the virtual clock: who gets a place, the name
// entry, the table with its car pictures, and the credits after it.

#include "scores_test.h"

#include "dosfmt.h"
#include "input.h"

#include <gmock/gmock.h>

namespace {

constexpr uint8_t SND_ONESHOT = 1;

// The sample's cars, but cars 2 and 3 under names shorter than a picture
// key: the lookups must pad their keys without padding the names.
const flow_data& short_named()
{
    static const flow_data d = [] {
        flow_data f = fixture_flow_data();
        f.cars[2] = "VYL";
        f.cars[3] = "ORK";
        return f;
    }();
    return d;
}

class ScoreScreens : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        write_flow_files(dir.path(), short_named());
        flow_start();
    }
    void write_table(const std::vector<score_row>& rows) const
    {
        dir.write(fixture_flow_data().scores_load_name, score_file(rows));
    }
    static std::string table_text() { return game_file_text(fixture_flow_data().scores_load_name); }
    static std::string car(int i) { return short_named().cars[size_t(i)]; }
};

// clang-format off
const std::vector<score_row> full = {
    {"ANNA", "ORK", 900}, {"BEN", "VYL", 850}, {"CLEO", "KESTRA", 800}, {"DAN", "ORK", 700},
    {"EVA", "SOLMAR", 600}, {"FINN", "VYL", 500}, {"GUS", "VANTIR", 400}, {"HEDY", "ORK", 300},
};
// clang-format on

bool title_shown()
{
    const std::string& t = fixture_flow_data().scores_title;
    return text_foreground(t, 0) == 12 && text_background(t, 0) == 0;
}

TEST_F(ScoreScreens, NoPointsOnABlankTableOnlyShowIt)
{
    bool shown = false;
    at(20, [&] { shown = title_shown(); });
    press_at(25, SDL_SCANCODE_SPACE);
    EXPECT_EQ(high_scores(0), ' ');
    EXPECT_EQ(ticks, 25);
    EXPECT_TRUE(shown);
    EXPECT_EQ(table_text(), "(none)") << "nothing to save";
}

TEST_F(ScoreScreens, PointsEqualToTheLastEntryGetNoPlace)
{
    write_table(full);
    press_at(10, SDL_SCANCODE_SPACE);
    EXPECT_EQ(high_scores(300), ' ');
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(table_text(), score_file(full));
}

TEST_F(ScoreScreens, TheNameIsTypedAndTheEntryGoesBelowEqualPoints)
{
    write_table(full);
    img_set(P_selected_car, 2);
    img_set(P_score, 800);
    int text_fg = -1, frame = -1;
    bool badge = false;
    uint8_t sound = 0;
    at(5, [&] {
        badge = shows_picture(name_entry_badge(2, car(2)), NAME_BADGE_X, NAME_BADGE_Y);  // at its own place
        text_fg = text_foreground(fixture_flow_data().name_entry_texts[0], 150);
        frame = gfx_screen_pixel(172, 175);
        sound = img_get(P_snd_flags);
    });
    for (int i = 0; const int sc : {SDL_SCANCODE_Z, SDL_SCANCODE_E, SDL_SCANCODE_D})
        press_at(10 + 5 * i++, sc, SDL_KMOD_LSHIFT);
    press_at(30, SDL_SCANCODE_RETURN);
    press_at(60, SDL_SCANCODE_SPACE);
    EXPECT_EQ(high_scores(800), ' ');
    EXPECT_TRUE(badge);
    EXPECT_EQ(text_fg, 3);
    EXPECT_EQ(frame, 15);
    EXPECT_EQ(sound & SND_ONESHOT, SND_ONESHOT);
    EXPECT_EQ(img_get(P_snd_flags) & SND_ONESHOT, 0);

    // Equal to CLEO's points: below her, DAN and the rest one down, HEDY gone.
    std::vector<score_row> expect;
    for (const score_row& r : full)
        expect.push_back({padded(r.name), padded(r.car), r.points});
    expect.insert(expect.begin() + 3, {"ZED", "VYL", 800});
    expect.pop_back();
    EXPECT_EQ(table_text(), score_file(expect));
    // The picture's lookup padded its own copy of the name, not the list.
    EXPECT_EQ(dos_img_string(ds(img_get(P_car_name_table, 2))), "VYL");
    EXPECT_EQ(dos_img_string(ds(img_get(P_car_name_table, 3))), "ORK");
    EXPECT_EQ(text_foreground("Your Score : 800", 190), 15);
}

TEST_F(ScoreScreens, TheInsertedEntryHoldsTheTypedFieldAndTheCar)
{
    score_arrays t;
    t.set_all(full);
    press_at(10, SDL_SCANCODE_Q);
    press_at(12, SDL_SCANCODE_RETURN);
    scores_enter_name(2000000000, 1, t.names, t.points, t.cars);
    EXPECT_EQ(t.name(0), "q" + std::string(14, ' ') + std::string(5, '\0'));
    EXPECT_EQ(t.car(0), nul_padded("VANTIR"));
    EXPECT_EQ(t.points[0], 2000000000);
    EXPECT_EQ(t.name(1), nul_padded("ANNA"));
    EXPECT_EQ(t.points[7], 400);
}

// The name takes the characters from the blank to a lower-case z: z, the
// last of them, is typed and saved; the ones just past it ({ | } ~ and
// Ctrl+Backspace's 127) are refused and move nothing.
TEST_F(ScoreScreens, ANameTakesCharactersUpToALowerCaseZ)
{
    write_table(full);
    img_set(P_selected_car, 4);
    const std::pair<int, unsigned> keys[] = {
        {SDL_SCANCODE_Z, 0},
        {SDL_SCANCODE_LEFTBRACKET, SDL_KMOD_LSHIFT},
        {SDL_SCANCODE_SPACE, 0},
        {SDL_SCANCODE_BACKSLASH, SDL_KMOD_LSHIFT},
        {SDL_SCANCODE_RIGHTBRACKET, SDL_KMOD_RSHIFT},
        {SDL_SCANCODE_GRAVE, SDL_KMOD_LSHIFT},
        {SDL_SCANCODE_BACKSPACE, SDL_KMOD_LCTRL},
        {SDL_SCANCODE_Z, 0},
        {SDL_SCANCODE_Y, SDL_KMOD_LSHIFT},
    };
    int at = 10;
    for (const auto& [key, mods] : keys)
        press_at(at += 7, key, mods);
    press_at(at + 7, SDL_SCANCODE_RETURN);
    press_at(at + 40, SDL_SCANCODE_SPACE);
    EXPECT_EQ(high_scores(950), ' ');
    std::vector<score_row> expect;
    for (const score_row& r : full)
        expect.push_back({padded(r.name), padded(r.car), r.points});
    expect.insert(expect.begin(), {"z zY", car(4), 950});
    expect.pop_back();
    EXPECT_EQ(table_text(), score_file(expect));
}

TEST_F(ScoreScreens, ANameNotTypedInTimeIsBlank)
{
    write_table(full);
    img_set(P_selected_car, 5);
    // No key at all: the name entry's 3000 ticks, the table's 2000, then
    // the credits' 1000, whose time-out is the answer.
    EXPECT_EQ(high_scores(301), -1);
    EXPECT_EQ(ticks, 3000 + 2000 + 1000);
    EXPECT_THAT(table_text(), ::testing::EndsWith(score_pair({"", car(5), 301}, 7)));
}

TEST_F(ScoreScreens, ACarOutsideTheListHasNoPicture)
{
    // A table that a negative entry lets anyone into, before any car was
    // chosen.
    std::vector<score_row> rows = full;
    rows[7].points = -10;
    write_table(rows);
    press_at(3, SDL_SCANCODE_RETURN);
    press_at(10, SDL_SCANCODE_SPACE);
    EXPECT_EQ(high_scores(0), ' ');
    EXPECT_EQ(img_get(P_selected_car), 0xFFFF);
    EXPECT_THAT(table_text(), ::testing::EndsWith(score_pair({"", "", 0}, 7)));
}

TEST_F(ScoreScreens, TheTableShowsThePicturesOfTheFirstFourCars)
{
    score_arrays t;
    // clang-format off
    t.set_all({{"A", "ORK", 9}, {"B", "NOSUCHCAR", 8}, {"C", " ", 7}, {"D", "VYL", 6}, {"E", "KESTRA", 5},
               {"F", "ORK", 4}, {"G", "VYL", 3}, {"H", "KESTRA", 2}});
    // clang-format on
    const score_arrays before = t;
    press_at(10, SDL_SCANCODE_SPACE);
    EXPECT_EQ(scores_show(t.names, t.points, t.cars), ' ');
    // Drawn by the hot spot (2, 2) at (34, row + 5), each car's own.
    EXPECT_TRUE(shows_picture(table_badge(3, car(3)), 32, 15 + 3));
    EXPECT_EQ(gfx_screen_pixel(32, 50 + 3), 0) << "a car without a picture";
    EXPECT_EQ(gfx_screen_pixel(32, 85 + 3), 0) << "a blank car";
    EXPECT_TRUE(shows_picture(table_badge(2, car(2)), 32, 120 + 3));
    EXPECT_EQ(gfx_screen_pixel(32, 145 + 3), 0) << "from the fifth entry on, text only";
    for (int i = 0; i < SCORE_ENTRIES; i++)
        EXPECT_EQ(t.car(i), before.car(i)) << "the lookup changed the table";
    // Each entry's text at x 90 in the table's colours: the points right
    // in seven places, then two blanks and the name; each on its own row,
    // not a row off.
    const int rows[SCORE_ENTRIES] = {15, 50, 85, 120, 145, 155, 165, 175};
    for (int i = 0; i < SCORE_ENTRIES; i++) {
        const std::string line = std::string(6, ' ') + char('9' - i) + "  " + char('A' + i);
        EXPECT_TRUE(text_reads(line, 90, rows[i], 15, 0)) << rows[i];
    }
}

struct bottom_case {
    const char* name;
    uint16_t demo;
    int32_t score;
    std::string text;  // what row 190 shows, or empty
};

void PrintTo(const bottom_case& c, std::ostream* os) { *os << c.name; }

const bottom_case bottom_cases[] = {
    {"the_demo", 1, 5000, "DEMO - PRESS A KEY"},
    {"the_players_points", 0, 4321, "Your Score : 4321"},
    {"ten_digit_points", 0, 2147483647, "Your Score : 2147483647"},
    {"no_points", 0, 0, ""},
};

class TableBottom : public ScoreScreens, public ::testing::WithParamInterface<bottom_case> {};

TEST_P(TableBottom, RowBelowTheEntries)
{
    const bottom_case& c = GetParam();
    img_set(P_demo_flag, c.demo);
    img_set(P_score, c.score);
    score_arrays t;
    t.set_all(full);
    press_at(10, SDL_SCANCODE_SPACE);
    EXPECT_EQ(scores_show(t.names, t.points, t.cars), ' ');
    if (c.text.empty()) {
        for (int x = 0; x < 320; x++)
            EXPECT_EQ(gfx_screen_pixel(x, 190), 0) << x;
    } else {
        EXPECT_EQ(text_foreground(c.text, 190), 15);
        EXPECT_EQ(text_background(c.text, 190), 0);
        EXPECT_EQ(gfx_screen_pixel(text_start(c.text.size()) - 1, 190), 0) << "a longer text";
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, TableBottom, ::testing::ValuesIn(bottom_cases),
                         [](const ::testing::TestParamInfo<bottom_case>& i) { return i.param.name; });

TEST_F(ScoreScreens, TheTableIgnoresKeysTypedBeforeIt)
{
    plat_test_key(SDL_SCANCODE_SPACE, 0);
    score_arrays t;
    t.set_all(full);
    press_at(300, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(scores_show(t.names, t.points, t.cars), 1);
    EXPECT_EQ(ticks, 300);
}

TEST_F(ScoreScreens, AKeyInTheCreditsIsTheAnswer)
{
    press_at(2000 + 50, SDL_SCANCODE_K);
    EXPECT_EQ(high_scores(0), 'k');
    EXPECT_EQ(ticks, 2050);
    EXPECT_EQ(text_background(fixture_flow_data().credits[0], 0), 1);
}

}  // namespace
