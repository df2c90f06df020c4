// The one measure of readable text: known pairs of colours and the blend
// of the Hercules card's dots.

#include "text_contrast.h"

#include <gtest/gtest.h>

namespace {

struct pair_case {
    const char* name;
    uint32_t a, b;
    double ratio;
};

void PrintTo(const pair_case& c, std::ostream* os) { *os << c.name; }

// Worked out from the sRGB curve and the channels' weights.
const pair_case pairs[] = {
    {"black_and_white", 0x000000, 0xFFFFFF, 21.0},
    {"either_way_round", 0xFFFFFF, 0x000000, 21.0},
    {"a_colour_and_itself", 0x55FFFF, 0x55FFFF, 1.0},
    {"dark_blue_on_black", 0x0000AA, 0x000000, 1.581},
    {"white_on_dark_blue", 0xFFFFFF, 0x0000AA, 13.287},
    {"magenta_on_cyan", 0xAA00AA, 0x00AAAA, 2.228},
    {"grey_on_black", 0xAAAAAA, 0x000000, 9.040},
    {"red_weighs_less_than_green", 0xFF0000, 0x000000, 5.252},
    {"green", 0x00FF00, 0x000000, 15.304},
    {"blue", 0x0000FF, 0x000000, 2.444},
    {"a_low_channel_on_the_straight_part_of_the_curve", 0x0A0A0A, 0x000000, 1.061},
};

class TextContrast : public ::testing::TestWithParam<pair_case> {};

TEST_P(TextContrast, OfKnownPairs)
{
    const pair_case& c = GetParam();
    EXPECT_NEAR(contrast_ratio(c.a, c.b), c.ratio, 0.005);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TextContrast, ::testing::ValuesIn(pairs),
                         [](const ::testing::TestParamInfo<pair_case>& i) { return i.param.name; });

TEST(TextContrast, ReadableFromFourAndAHalf)
{
    EXPECT_EQ(READABLE_CONTRAST, 4.5);
    EXPECT_LT(contrast_ratio(0x0000AA, 0x000000), READABLE_CONTRAST);
    EXPECT_GE(contrast_ratio(0xFFFFFF, 0x0000AA), READABLE_CONTRAST);
}

// A lit dot beside a dark one shows half the lit dot's light: in linear
// light, not half its sRGB value (which would be far darker).
TEST(TextContrast, TwoDotsBlendInLinearLight)
{
    for (const uint32_t phosphor : {0x33FF33u, 0xFFB000u, 0xFFFFFFu}) {
        const uint32_t half = blended_colour(phosphor, 0);
        EXPECT_NEAR(relative_luminance(half), relative_luminance(phosphor) / 2, 0.004) << std::hex << phosphor;
        EXPECT_EQ(blended_colour(phosphor, phosphor), phosphor);
        EXPECT_EQ(blended_colour(0, phosphor), half);
    }
    EXPECT_EQ(blended_colour(0xFFFFFF, 0), 0xBCBCBCu);
    EXPECT_EQ(blended_colour(0, 0), 0u);
}

}  // namespace
