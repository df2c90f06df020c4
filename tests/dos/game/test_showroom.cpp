// Car selection and the showroom on the virtual clock: the cars' slides,
// the wrap round the list, the time-out, attract mode, the drive out of
// the showroom as the car's script says, and the credits.

#include "flow_test.h"

#include "input.h"
#include "res.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int SLIDE = 2 * 88;  // ticks of a change of car
// The fixture's script (7 frames, off after 3 of its 5): 3 frames, then 34
// steps of the drive of which the first 4 still show a frame, and the wait.
constexpr int DRIVE = 3 * 30 + 4 * 30 + 30 * 6 + 100;
constexpr uint8_t SND_ONESHOT = 1;

class Showroom : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        flow_start();
        img_set(P_car_by_timeout, 7);
    }
    static std::string shown_archive() { return dos_img_string(img_addr(P_showroom_archive_name)); }
    // The car in the showroom's rows: the pillar at the top left shows its
    // colour.
    static int shown_car()
    {
        for (size_t i = 0; i < fixture_flow_data().cars.size(); i++)
            if (gfx_screen_pixel(0, 0) == car_colour(i))
                return int(i);
        return -1;
    }
    // The showroom's rows as they show car i.
    static bool shows_showroom(size_t car) { return shows_picture(showroom_view(car).cut(0, 0, 320, 88), 0, 0); }
    static bool shows_plate(size_t car)
    {
        return shows_picture(showroom_plate(car, fixture_flow_data().cars[car]), SHOWROOM_PLATE_X, SHOWROOM_PLATE_Y);
    }
    // The picture row a showroom row shows: the background numbers its rows.
    static int shown_row(int y)
    {
        int row = 0;
        for (int k = 0; k < 8; k++)
            row = row << 1 | (gfx_screen_pixel(8 + k, y) != 0 ? 1 : 0);
        return row;
    }
    void write_script(const std::string& car, const flow_data::ss_script& s) { dir.write(car + ".ss", ss_text(s)); }
};

TEST_F(Showroom, ACarIsDrawnAtOnceWithItsPlate)
{
    show_car(2, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(shown_archive(), "MIRELOsb.pes");
    EXPECT_EQ(shown_car(), 2);
    EXPECT_TRUE(shows_showroom(2));         // the car over the background
    EXPECT_TRUE(shows_plate(2));            // the plate below the showroom
    EXPECT_EQ(gfx_screen_pixel(0, 88), 0);  // the showroom's rows only
    EXPECT_EQ(far_linear(img_get(P_showroom_background)) > far_linear(img_get(P_showroom_archive)), true);
}

// The new car's pillar is in the car's colour in bands of six rows, so
// that picture row r of car c shows its colour when r / 6 is even and 0
// otherwise; the old car's rows that slid out leave its last row behind.
TEST_F(Showroom, TheNextCarComesInFromTheBottom)
{
    show_car(0, 0);
    const int start = ticks;
    int seen_rows[3] = {};
    // Nine rows of the new car are in.
    at(start + 88 + 10, [&] {
        seen_rows[0] = gfx_screen_pixel(0, 78);  // car 0's row 87, left behind
        seen_rows[1] = gfx_screen_pixel(0, 79);  // car 1's row 0
        seen_rows[2] = gfx_screen_pixel(0, 85);  // car 1's row 6
    });
    show_car(1, -1);
    EXPECT_EQ(ticks - start, SLIDE);
    EXPECT_THAT(seen_rows, ::testing::ElementsAre(car_colour(0), car_colour(1), 0));
    EXPECT_EQ(shown_car(), 1);
    EXPECT_EQ(gfx_screen_pixel(0, 87), car_colour(1));  // row 87: 87 / 6 = 14
}

TEST_F(Showroom, ThePreviousCarComesInFromTheTop)
{
    show_car(0, 0);
    const int start = ticks;
    int seen_rows[3] = {};
    at(start + 88 + 10, [&] {
        seen_rows[0] = gfx_screen_pixel(0, 4);  // car 5's row 83
        seen_rows[1] = gfx_screen_pixel(0, 8);  // car 5's row 87
        seen_rows[2] = gfx_screen_pixel(0, 9);  // car 0's row 0, left behind
    });
    show_car(5, 1);
    EXPECT_EQ(ticks - start, SLIDE);
    EXPECT_THAT(seen_rows, ::testing::ElementsAre(0, car_colour(5), car_colour(0)));
    EXPECT_EQ(shown_car(), 5);
}

// The picture row that screen row y shows after s one-row scrolls of a
// change of car: the old car's rows move on, leaving its edge row behind
// them, then the new car's rows come in from the other edge.
int slid_row(int direction, int s, int y)
{
    const int in = s - 88;
    if (direction < 0)
        return in <= 0 ? std::min(y + s, 87) : (y >= 88 - in ? y - (88 - in) : 87);
    return in <= 0 ? std::max(y - s, 0) : (y < in ? 88 - in + y : 0);
}

// Every row of the showroom through both slides, by the row numbers the
// background carries in pixels 8 to 15.
TEST_F(Showroom, EveryRowOfASlideComesFromItsPlace)
{
    for (const int direction : {-1, 1}) {
        SCOPED_TRACE(direction);
        show_car(0, 0);
        const int start = ticks;
        std::vector<std::vector<int>> seen;
        const int steps[] = {1, 2, 3, 40, 88, 89, 90, 91, 133, 175, 176};
        for (int n : steps)
            at(start + n, [&seen] {
                std::vector<int> rows;
                for (int y = 0; y < 88; y++)
                    rows.push_back(shown_row(y));
                seen.push_back(rows);
            });
        show_car(direction < 0 ? 1 : 5, direction);
        ASSERT_EQ(seen.size(), std::size(steps));
        for (size_t k = 0; k < seen.size(); k++)
            for (int y = 0; y < 88; y++)
                ASSERT_EQ(seen[k][size_t(y)], slid_row(direction, steps[k] - 1, y))
                    << "tick " << steps[k] << " row " << y;
        for (int y = 0; y < 88; y++)
            EXPECT_EQ(shown_row(y), y);
    }
}

struct select_case {
    const char* name;
    std::vector<int> keys;  // one after every slide, then Enter
    int car;
};

void PrintTo(const select_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const select_case select_cases[] = {
    {"enter_at_once", {}, 0},
    {"down_on_the_first_wraps_to_the_last", {SDL_SCANCODE_DOWN}, 5},
    {"up_steps_on", {SDL_SCANCODE_UP, SDL_SCANCODE_UP}, 2},
    {"down_steps_back", {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN}, 3},
    {"up_on_the_last_wraps_to_the_first",
     {SDL_SCANCODE_DOWN, SDL_SCANCODE_UP}, 0},
    {"other_keys_are_ignored", {SDL_SCANCODE_UP, SDL_SCANCODE_X, SDL_SCANCODE_SPACE}, 1},
};
// clang-format on

class CarSelect : public Showroom, public ::testing::WithParamInterface<select_case> {};

TEST_P(CarSelect, EnterTakesTheShownCar)
{
    const select_case& c = GetParam();
    int t = 10;
    for (int k : c.keys) {
        press_at(t, k);
        t += SLIDE + 10;
    }
    press_at(t, SDL_SCANCODE_RETURN);
    EXPECT_EQ(car_select(), 0);
    EXPECT_EQ(img_get(P_selected_car), c.car);
    EXPECT_EQ(img_get(P_car_by_timeout), 0);
    EXPECT_EQ(shown_car(), c.car);
    EXPECT_EQ(shown_archive(), fixture_flow_data().cars[size_t(c.car)] + "sb.pes");
    EXPECT_EQ(img_get(P_snd_flags) & SND_ONESHOT, 0) << "the showroom's sound goes on";
}

INSTANTIATE_TEST_SUITE_P(Flow, CarSelect, ::testing::ValuesIn(select_cases),
                         [](const ::testing::TestParamInfo<select_case>& i) { return i.param.name; });

TEST_F(Showroom, TheWholeListWrapsRound)
{
    const int n = int(fixture_flow_data().cars.size());
    for (int i = 0; i < n; i++)
        press_at(10 + i * (SLIDE + 10), SDL_SCANCODE_UP);
    press_at(10 + n * (SLIDE + 10), SDL_SCANCODE_RETURN);
    EXPECT_EQ(car_select(), 0);
    EXPECT_EQ(img_get(P_selected_car), 0);
}

TEST_F(Showroom, EscapeLeavesWithoutACar)
{
    press_at(40, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(car_select(), 1);
    EXPECT_EQ(ticks, 40);
    EXPECT_EQ(img_get(P_selected_car), 0xFFFF);
    EXPECT_EQ(img_get(P_snd_flags) & SND_ONESHOT, 0);
}

TEST_F(Showroom, EnterDrivesTheCarOutFirst)
{
    press_at(30, SDL_SCANCODE_RETURN);
    EXPECT_EQ(car_select(), 0);
    EXPECT_EQ(ticks, 30 + DRIVE);
}

TEST_F(Showroom, NoKeyTakesTheShownCarByTimeOut)
{
    EXPECT_EQ(car_select(), -1);
    EXPECT_EQ(ticks, 12000 + DRIVE);
    EXPECT_EQ(img_get(P_selected_car), 0);
    EXPECT_EQ(img_get(P_car_by_timeout), 1);
    EXPECT_EQ(img_get(P_demo_flag), 0);
}

TEST_F(Showroom, TheTimeOutCountsFromTheLastCarShown)
{
    press_at(100, SDL_SCANCODE_UP);
    EXPECT_EQ(car_select(), -1);
    EXPECT_EQ(ticks, 100 + SLIDE + 12000 + DRIVE);
    EXPECT_EQ(img_get(P_selected_car), 1);
}

// Attract mode leafs through (crt_rand & 3) + 5 cars, 400 ticks apart.
class Attract : public Showroom, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(Attract, ShowsSomeCarsThenTakesTheLast)
{
    crt_srand(GetParam());
    const int turns = (crt_rand() & 3) + 5;
    crt_srand(GetParam());
    img_set(P_demo_flag, 1);
    EXPECT_EQ(car_select(), -1);
    EXPECT_EQ(ticks, turns * (400 + SLIDE) + DRIVE);
    EXPECT_EQ(img_get(P_selected_car), turns % 6);
    EXPECT_EQ(img_get(P_car_by_timeout), 1);
    EXPECT_EQ(img_get(P_demo_flag), 1);
}

// Seeds whose first draws give each of the four counts.
INSTANTIATE_TEST_SUITE_P(Flow, Attract, ::testing::Values(uint16_t(3), uint16_t(1), uint16_t(5), uint16_t(4)));

TEST_F(Showroom, TheSeedsCoverEveryAttractCount)
{
    std::set<int> counts;
    for (uint16_t seed : {3, 1, 5, 4}) {
        crt_srand(seed);
        counts.insert(crt_rand() & 3);
    }
    EXPECT_EQ(counts.size(), 4u);
}

TEST_F(Showroom, AKeyEndsAttractModeAndIsActedOn)
{
    img_set(P_demo_flag, 1);
    crt_srand(1);
    // Up in the second turn: the next car but one, and then the player's
    // own choice with the usual time-out.
    press_at(400 + SLIDE + 50, SDL_SCANCODE_UP);
    bool attract_over = false;
    at(400 + SLIDE + 51, [&] { attract_over = img_get(P_demo_flag) == 0; });
    press_at(400 + SLIDE + 50 + SLIDE + 300, SDL_SCANCODE_RETURN);
    EXPECT_EQ(car_select(), 0);
    EXPECT_TRUE(attract_over);
    EXPECT_EQ(img_get(P_selected_car), 2);
    EXPECT_EQ(img_get(P_car_by_timeout), 0);
    EXPECT_EQ(ticks, 400 + SLIDE + 50 + SLIDE + 300 + DRIVE);
}

TEST_F(Showroom, EscapeInAttractMode)
{
    img_set(P_demo_flag, 1);
    press_at(120, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(car_select(), 1);
    EXPECT_EQ(ticks, 120);
    EXPECT_EQ(img_get(P_demo_flag), 0);
}

TEST_F(Showroom, AMissingScriptIsFatal)
{
    remove_game_file(dir.path(), "ZAROK.ss");
    press_at(10, SDL_SCANCODE_RETURN);
    EXPECT_EQ(fatal_text([] { car_select(); }), fixture_flow_data().ss_missing);
}

TEST_F(Showroom, ACarNameIsNeverAPath)
{
    // A showroom archive inside the game folder, but reached through a
    // subfolder: the name from CARS.TXT must be a bare name.
    dir.write("sub/Xsb.pes", make_showroom_archive(0));
    dir.write("CARS.TXT", std::string("sub/X\r\n"));
    load_cars_txt();
    EXPECT_EQ(fatal_text([] { car_select(); }), "cannot read packed sub/Xsb.pes");
}

// ---- the drive out --------------------------------------------------------------

struct drive_case {
    const char* name;
    int frames, start, bodies;
    int ticks;
};

void PrintTo(const drive_case& c, std::ostream* os) { *os << c.name; }

// 34 steps of the drive; a frame takes 30 ticks, a drive step without one 6.
const drive_case drive_cases[] = {
    {"the_fixture_script", 7, 3, 5, DRIVE},
    {"start_0_drives_after_the_first_frame", 7, 0, 5, 30 + 6 * 30 + 28 * 6 + 100},
    {"frames_not_held_still_take_their_time", 12, 2, 5, 2 * 30 + 10 * 30 + 24 * 6 + 100},
    {"no_frames_at_all", 0, 0, 0, 30 + 34 * 6 + 100},
    // The car sets off after the frames the script counts, found or not,
    // or after the last it names when it names more.
    {"a_huge_start_count", 7, 30000, 5, 7 * 30 + 34 * 6 + 100},
    {"a_start_count_beyond_the_frames_found", 8, 8, 3, 8 * 30 + 34 * 6 + 100},
    {"named_frames_past_the_count_still_show", 3, 30000, 5, 5 * 30 + 34 * 6 + 100},
    {"frames_beyond_the_drive", 30000, 1, 5, 30 + 34 * 30 + 100},
    // A script can name no more than 20 frames, and no longer is waited.
    {"a_huge_frame_count_waits_for_the_frames_a_script_can_name", 30000, 30000, 5, 20 * 30 + 34 * 30 + 100},
    {"a_frame_count_just_past_them", 21, 30000, 5, 20 * 30 + 30 + 33 * 6 + 100},
};

class DriveAway : public Showroom, public ::testing::WithParamInterface<drive_case> {};

TEST_P(DriveAway, TakesTheScriptsTime)
{
    const drive_case& c = GetParam();
    flow_data::ss_script s = fixture_flow_data().script;
    s.frames = c.frames;
    s.start = c.start;
    s.body.resize(size_t(c.bodies));
    write_script("VANTIR", s);
    show_car(1, 0);
    showroom_drive_away(1);
    EXPECT_EQ(ticks, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(Flow, DriveAway, ::testing::ValuesIn(drive_cases),
                         [](const ::testing::TestParamInfo<drive_case>& i) { return i.param.name; });

// Each step of the drive draws wheel A ((x + 4) / 5 mod 3) and, while
// there is one, wheel B (x mod 3) from the travel x before the step, and
// shows the picture moved by the travel after it. The wheels are told by
// their lower halves, which the body frames of the first steps leave.
TEST_F(Showroom, TheWheelsTurnWithTheTravel)
{
    struct step {
        int tick, x, wheel_a, wheel_b;
    };
    // Steps 0 to 3 still show body frames (30 ticks), then 6 ticks each;
    // x is the travel after the step, the wheels come from the one before
    // (0 0 0 1 2 4 7 10 14 19 24 30 36); with two wheels B the last one
    // drawn stays while that travel mod 3 is 2.
    // clang-format off
    const step steps[] = {
        {90, 0, 0, 0},   {120, 0, 0, 0},  {150, 1, 0, 0},  {180, 2, 1, 1},  {210, 4, 1, 1},
        {216, 7, 1, 1},  {222, 10, 2, 1}, {228, 14, 2, 1}, {234, 19, 0, 1}, {240, 24, 1, 1},
        {246, 30, 2, 0}, {252, 36, 0, 0}, {258, 43, 2, 0},
    };
    // clang-format on
    const flow_data::ss_script& script = fixture_flow_data().script;
    std::vector<canvas> wheels[2];
    for (int w = 0; w < 2; w++) {
        const size_t n = (w == 0 ? script.wheels_a : script.wheels_b).size();
        for (size_t k = 0; k < n; k++)
            wheels[w].push_back(showroom_wheel(1, w == 0, int(k), int(n)).cut(0, 8, 16, 8));
    }
    show_car(1, 0);
    std::vector<std::pair<int, int>> seen;
    for (const step& s : steps)
        at(s.tick + 2, [&, x = s.x] {
            seen.push_back({picture_shown(wheels[0], SHOWROOM_WHEEL_X[0] - x, SHOWROOM_WHEEL_Y + 8),
                            picture_shown(wheels[1], SHOWROOM_WHEEL_X[1] - x, SHOWROOM_WHEEL_Y + 8)});
        });
    showroom_drive_away(1);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t k = 0; k < seen.size(); k++) {
        SCOPED_TRACE(steps[k].tick);
        EXPECT_EQ(seen[k].first, steps[k].wheel_a);
        EXPECT_EQ(seen[k].second, steps[k].wheel_b);
    }
}

TEST_F(Showroom, TheCarLeavesTheBackgroundBehind)
{
    show_car(3, 0);
    bool at_start = false, mid = true;
    at(1, [&] { at_start = shows_picture(showroom_car_picture(3), SHOWROOM_CAR_X, SHOWROOM_CAR_Y); });
    at(400, [&] { mid = shows_picture(showroom_car_picture(3), SHOWROOM_CAR_X, SHOWROOM_CAR_Y); });
    showroom_drive_away(3);
    // Midway the car has moved off its place; at the end the showroom's
    // rows have left the picture, and the plate below stays.
    EXPECT_TRUE(at_start);
    EXPECT_FALSE(mid);
    EXPECT_TRUE(shows_plate(3));
}

TEST_F(Showroom, ScriptLinesLoseTheirLastCharacter)
{
    dir.write("T.ss", std::string("AB\r\nCDEF\r\nXYZ"));
    flow_text t;
    ASSERT_TRUE(flow_text_open(&t, "T.ss"));
    char line[30];
    EXPECT_STREQ(read_line_strip(line, 30, &t), "AB");
    EXPECT_STREQ(read_line_strip(line, 4, &t), "CD");  // three taken, the third dropped
    EXPECT_STREQ(read_line_strip(line, 30, &t), "F");
    EXPECT_STREQ(read_line_strip(line, 30, &t), "XY");
    EXPECT_EQ(read_line_strip(line, 30, &t), nullptr);
    flow_text_close(&t);
}

// ---- credits ----------------------------------------------------------------------

TEST_F(Showroom, CreditsShowEveryTextInItsColours)
{
    const flow_data& d = fixture_flow_data();
    const int rows[17] = {0, 36, 112, 148, 12, 20, 48, 56, 64, 72, 80, 88, 96, 124, 132, 160, 168};
    EXPECT_EQ(credits_show(), -1);
    EXPECT_EQ(ticks, 1000);
    for (int k = 0; k < 17; k++) {
        EXPECT_EQ(text_foreground(d.credits[size_t(k)], rows[k]), 15) << k;
        EXPECT_EQ(text_background(d.credits[size_t(k)], rows[k]), k < 4 ? 1 : 0) << k;
    }
}

TEST_F(Showroom, AKeyEndsTheCredits)
{
    press_at(77, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(credits_show(), 1);
    EXPECT_EQ(ticks, 77);
}

}  // namespace
