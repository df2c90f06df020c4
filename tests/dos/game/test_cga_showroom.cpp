// The 2-bit games' showroom slide: the old car's picture redrawn a row
// further each tick until it has left the 88 rows, the new one coming in
// the same way, each way in 88 ticks.

#include "dosfmt.h"
#include "flow_test.h"

#include <gmock/gmock.h>

#include <string>

namespace {

constexpr int SHOW_ROWS = 88;

// Column 0 of row r of car c's background, its pillar, shows the car's
// colour when r / 6 is even, 0 otherwise.
int car_row(int car, int row) { return (row / 6) % 2 == 0 ? stage_colour(car_colour(size_t(car))) : 0; }

class CgaShowroom : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        flow_start();
    }
    static std::string shown_archive() { return dos_img_string(img_addr(P_showroom_archive_name)); }
    // Column 0 of the showroom's rows, at the tick a check runs.
    static std::vector<int> column()
    {
        std::vector<int> c;
        for (int y = 0; y < SHOW_ROWS; ++y)
            c.push_back(gfx_screen_pixel(0, y));
        return c;
    }
};

TEST_F(CgaShowroom, ACarIsDrawnAtOnceWithItsPlate)
{
    show_car(1, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(shown_archive(), fixture_flow_data().cars[1] + "sb.cmp");
    for (int y : {0, 6, 87})
        EXPECT_EQ(gfx_screen_pixel(0, y), car_row(1, y)) << y;
    // the car over the background, the plate below the showroom
    EXPECT_TRUE(shows_picture(showroom_car_picture(1), SHOWROOM_CAR_X, SHOWROOM_CAR_Y));
    EXPECT_TRUE(shows_picture(showroom_plate(1, fixture_flow_data().cars[1]), SHOWROOM_PLATE_X, SHOWROOM_PLATE_Y));
    EXPECT_EQ(gfx_screen_pixel(0, 88), 0);  // the showroom's rows only
}

struct slide_case {
    const char* name;
    int direction;
    int old_car, new_car;
};

void PrintTo(const slide_case& c, std::ostream* os) { *os << c.name; }

class CgaSlide : public CgaShowroom, public ::testing::WithParamInterface<slide_case> {};

// Row r of the picture buffer's picture (200 rows, cleared below the
// showroom's 88).
int picture_row(int car, int r) { return r < SHOW_ROWS ? car_row(car, r) : 0; }

// What the showroom's column 0 shows once a slide has put car's picture at
// row offset `at`, over `before`: rows the picture covers show it. A
// leaving picture moving down leaves its first row on the rows above it
// (each step drew it there); rows an arriving one has not reached keep
// what they showed.
std::vector<int> slid(int car, int at, std::vector<int> before, bool leaving)
{
    for (int y = 0; y < SHOW_ROWS; ++y) {
        const int r = y - at;
        if (r >= 0 && r < 200)
            before[size_t(y)] = picture_row(car, r);
        else if (leaving)
            before[size_t(y)] = car_row(car, 0);
    }
    return before;
}

TEST_P(CgaSlide, OneRowATickEachWay)
{
    const slide_case& c = GetParam();
    show_car(c.old_car, 0);
    const int start = ticks;
    std::vector<int> leaving, arriving, left_behind;
    // Ten ticks into each half: nine steps drawn.
    at(start + 10, [&] { leaving = column(); });
    at(start + SHOW_ROWS, [&] { left_behind = column(); });
    at(start + SHOW_ROWS + 10, [&] { arriving = column(); });
    show_car(c.new_car, c.direction);
    EXPECT_EQ(ticks - start, 2 * SHOW_ROWS);
    EXPECT_EQ(shown_archive(), fixture_flow_data().cars[size_t(c.new_car)] + "sb.cmp");

    std::vector<int> old_shown(SHOW_ROWS), new_shown(SHOW_ROWS);
    for (int y = 0; y < SHOW_ROWS; ++y) {
        old_shown[size_t(y)] = car_row(c.old_car, y);
        new_shown[size_t(y)] = car_row(c.new_car, y);
    }
    // Step i of the old car's leaving draws it at row offset direction x i.
    const auto left_after = [&](int steps) { return slid(c.old_car, c.direction * (steps - 1), old_shown, true); };
    EXPECT_EQ(leaving, left_after(9));
    EXPECT_EQ(left_behind, left_after(87));
    // Step i of the new car's arriving draws it at -direction x (87 - i).
    EXPECT_EQ(arriving, slid(c.new_car, -c.direction * (SHOW_ROWS - 1 - 8), left_after(SHOW_ROWS), false));
    EXPECT_EQ(column(), new_shown);
}

// Direction 1 (the previous car): the old picture moves down and the new
// one comes in from the top; -1 (the next car) the mirror of it.
const slide_case slide_cases[] = {
    {"previous_car_down", 1, 0, 5},
    {"next_car_up", -1, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Flow, CgaSlide, ::testing::ValuesIn(slide_cases),
                         [](const ::testing::TestParamInfo<slide_case>& i) { return i.param.name; });

}  // namespace
