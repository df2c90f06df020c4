// The flag every program shows as its icon, drawn from its 16 by 16
// pattern at any size.

#include "plat_flag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pattern row by row: a dot is clear, a and b are the pole's two
// greys, # is dark and W white.
// clang-format off
const char* const pattern_rows[16] = {
    "..ab............", "..ab############", "..ab###WW##WW###", "..ab###WW##WW###",
    "..ab#WW##WW##WW#", "..ab#WW##WW##WW#", "..ab###WW##WW###", "..ab###WW##WW###",
    "..ab#WW##WW##WW#", "..ab#WW##WW##WW#", "..ab############", "..ab............",
    "..ab............", "..ab............", "..ab............", "..ab............",
};
// clang-format on

uint32_t colour_of(char c)
{
    switch (c) {
    case 'a': return 0xFF606060;
    case 'b': return 0xFF909090;
    case '#': return 0xFF101010;
    case 'W': return 0xFFFFFFFF;
    default: return 0;
    }
}

struct scaled_case {
    int size;
    // The pattern's row and column that each row and column of the drawing
    // shows.
    std::vector<int> source;
};

void PrintTo(const scaled_case& c, std::ostream* os) { *os << c.size; }

std::vector<int> each_repeated(int times)
{
    std::vector<int> source;
    for (int i = 0; i < 16 * times; i++)
        source.push_back(i / times);
    return source;
}

// Each pixel takes the pattern pixel its centre falls on: at 20 and 24,
// which are no multiples of 16, some rows and columns come twice and the
// others once, spread over the whole flag.
const scaled_case scaled_cases[] = {
    {16, each_repeated(1)},
    {20, {0, 1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 14, 15}},
    {24, {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10, 11, 11, 12, 13, 13, 14, 15, 15}},
    {32, each_repeated(2)},
    {48, each_repeated(3)},
    {256, each_repeated(16)},
};

class PlatFlagScaled : public testing::TestWithParam<scaled_case> {};

TEST_P(PlatFlagScaled, EachPixelIsThePatternPixelItsCentreFallsOn)
{
    const scaled_case& c = GetParam();
    ASSERT_EQ(c.source.size(), size_t(c.size));
    const std::vector<uint32_t> flag = plat_flag_draw(c.size);
    ASSERT_EQ(flag.size(), size_t(c.size) * size_t(c.size));
    int wrong = 0;
    for (int y = 0; y < c.size; y++)
        for (int x = 0; x < c.size; x++) {
            const uint32_t want = colour_of(pattern_rows[c.source[size_t(y)]][c.source[size_t(x)]]);
            if (flag[size_t(y) * size_t(c.size) + size_t(x)] != want && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(PlatFlag, PlatFlagScaled, testing::ValuesIn(scaled_cases),
                         [](const testing::TestParamInfo<scaled_case>& i) { return std::to_string(i.param.size); });

TEST(PlatFlag, NothingIsDrawnBelowOnePixel)
{
    EXPECT_TRUE(plat_flag_draw(0).empty());
    EXPECT_TRUE(plat_flag_draw(-16).empty());
    EXPECT_EQ(plat_flag_draw(1), std::vector<uint32_t>{0xFF101010});  // the field's square at its centre
}

}  // namespace
