// Sharp scaling on the processor: nearest to the largest whole multiple,
// then linear to the output size, redone only where the source changed.

#include "plat_sharp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The two steps done one after the other in floating point: a k-times
// nearest picture, then linear sampling at the output's pixel centres.
std::vector<double> reference(const std::vector<uint32_t>& src, int sw, int sh, int ow, int oh, int channel)
{
    const int kx = std::max(1, ow / sw), ky = std::max(1, oh / sh);
    const int uw = sw * kx, uh = sh * ky;
    auto up = [&](int x, int y) { return double(src[size_t(y / ky * sw + x / kx)] >> (8 * channel) & 0xFF); };
    std::vector<double> out(size_t(ow * oh));
    for (int y = 0; y < oh; y++)
        for (int x = 0; x < ow; x++) {
            const double fx = std::max(0.0, (x + 0.5) * uw / ow - 0.5), fy = std::max(0.0, (y + 0.5) * uh / oh - 0.5);
            const int x0 = std::min(int(fx), uw - 1), y0 = std::min(int(fy), uh - 1);
            const int x1 = std::min(x0 + 1, uw - 1), y1 = std::min(y0 + 1, uh - 1);
            const double ax = fx - x0, ay = fy - y0;
            const double top = up(x0, y0) * (1 - ax) + up(x1, y0) * ax;
            const double bottom = up(x0, y1) * (1 - ax) + up(x1, y1) * ax;
            out[size_t(y * ow + x)] = top * (1 - ay) + bottom * ay;
        }
    return out;
}

std::vector<uint32_t> uneven(int n, uint32_t seed)
{
    std::vector<uint32_t> v(static_cast<size_t>(n));
    for (uint32_t& p : v) p = (seed = seed * 1103515245 + 12345) >> 8 & 0xFFFFFF;
    return v;
}

struct sharp_case {
    int sw, sh, ow, oh;
};

void PrintTo(const sharp_case& c, std::ostream* os) { *os << c.sw << 'x' << c.sh << " to " << c.ow << 'x' << c.oh; }

class SharpScale : public testing::TestWithParam<sharp_case> {
protected:
    void TearDown() override { plat_sharp_release(); }
};

TEST_P(SharpScale, MatchesNearestThenLinear)
{
    const sharp_case c = GetParam();
    const std::vector<uint32_t> src = uneven(c.sw * c.sh, 97);
    const int pitch = c.ow + 3;
    std::vector<uint32_t> picture(size_t(pitch * c.oh), 0xABCDEF);
    plat_sharp_setup(c.sw, c.sh, c.ow, c.oh);
    int first = -1, count = -1;
    ASSERT_TRUE(plat_sharp_scale(src.data(), nullptr, picture.data(), pitch, &first, &count));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, c.oh);
    for (int ch = 0; ch < 3; ch++) {
        const std::vector<double> want = reference(src, c.sw, c.sh, c.ow, c.oh, ch);
        for (int y = 0; y < c.oh; y++)
            for (int x = 0; x < c.ow; x++)
                ASSERT_NEAR(double(picture[size_t(y * pitch + x)] >> (8 * ch) & 0xFF), want[size_t(y * c.ow + x)], 3.0)
                    << x << "," << y << " channel " << ch;
    }
    for (int y = 0; y < c.oh; y++) {
        EXPECT_EQ(picture[size_t(y * pitch + c.ow)], 0xABCDEFu) << "beyond the row";
        for (int x = 0; x < c.ow; x++) ASSERT_EQ(picture[size_t(y * pitch + x)] >> 24, 0u);
    }
}

// A source of the sequence below and the rows it changed from the one
// before; none flagged for the first, which a fresh scaler must draw whole.
struct hinted_step {
    const char* what;
    std::vector<uint32_t> src;
    std::vector<uint8_t> changed;
};

std::vector<hinted_step> hinted_steps(int sw, int sh)
{
    std::vector<hinted_step> steps;
    std::vector<uint32_t> src = uneven(sw * sh, 31);
    std::vector<uint8_t> none(size_t(sh), 0);
    steps.push_back({"first picture, no row flagged", src, none});
    const auto change = [&](const char* what, std::vector<int> rs) {
        std::vector<uint8_t> flags = none;
        for (int r : rs) {
            for (int x = 0; x < sw; x++) src[size_t(r * sw + x)] ^= 0x5A3C96u + uint32_t(x * 0x10101);
            flags[size_t(r)] = 1;
        }
        steps.push_back({what, src, flags});
    };
    change("the top row", {0});
    change("the bottom row", {sh - 1});
    change("rows apart", sh / 2 > 1 && sh / 2 < sh - 2 ? std::vector<int>{1, sh / 2, sh - 2} : std::vector<int>{1, sh - 2});
    steps.push_back({"nothing", src, none});
    change("the top row back", {0});
    return steps;
}

// What scaling each source afresh gives, with pitch pixels a row.
std::vector<uint32_t> afresh(const std::vector<uint32_t>& src, const sharp_case& c, int pitch)
{
    std::vector<uint32_t> picture(size_t(pitch * c.oh), 0x77);
    int first = 0, count = 0;
    plat_sharp_setup(c.sw, c.sh, c.ow, c.oh);
    EXPECT_TRUE(plat_sharp_scale(src.data(), nullptr, picture.data(), pitch, &first, &count));
    return picture;
}

// Told which source rows changed, the scaler leaves its compare out and
// redoes only the output rows that read them; each picture is still the
// one the compare and a whole scaling give, at the edges too, and so is one
// compared afterwards, or scaled afresh as after a resize.
TEST_P(SharpScale, ChangedRowsGiveThePictureOfAWholeScaling)
{
    const sharp_case c = GetParam();
    const int pitch = c.ow + 2;
    const std::vector<hinted_step> steps = hinted_steps(c.sw, c.sh);
    std::vector<std::vector<uint32_t>> want;
    for (const hinted_step& step : steps) want.push_back(afresh(step.src, c, pitch));

    std::vector<uint32_t> picture(size_t(pitch * c.oh), 0x77);
    plat_sharp_setup(c.sw, c.sh, c.ow, c.oh);
    for (size_t i = 0; i < steps.size(); i++) {
        const std::vector<uint32_t> before = picture;
        int first = -1, count = -1;
        const bool any = plat_sharp_scale(steps[i].src.data(), steps[i].changed.data(), picture.data(), pitch, &first, &count);
        EXPECT_EQ(any, i == 0 || std::count(steps[i].changed.begin(), steps[i].changed.end(), 1) > 0) << steps[i].what;
        ASSERT_EQ(picture, want[i]) << steps[i].what;
        for (int y = 0; y < c.oh && any; y++) {
            if (y >= first && y < first + count) continue;
            ASSERT_TRUE(std::equal(picture.begin() + y * pitch, picture.begin() + (y + 1) * pitch,
                                   before.begin() + y * pitch))
                << steps[i].what << ": row " << y << " lies outside the rows reported";
        }
    }

    // Compared, then told, then compared again: the top row changed back is
    // seen, as the copy compared with followed the flagged row.
    int first = 0, count = 0;
    plat_sharp_setup(c.sw, c.sh, c.ow, c.oh);
    ASSERT_TRUE(plat_sharp_scale(steps[4].src.data(), nullptr, picture.data(), pitch, &first, &count));
    ASSERT_TRUE(plat_sharp_scale(steps[5].src.data(), steps[5].changed.data(), picture.data(), pitch, &first, &count));
    ASSERT_EQ(picture, want[5]);
    ASSERT_TRUE(plat_sharp_scale(steps[4].src.data(), nullptr, picture.data(), pitch, &first, &count));
    EXPECT_EQ(picture, want[4]);

    // set up again, as a resize or a redraw does, nothing flagged
    plat_sharp_setup(c.sw, c.sh, c.ow, c.oh);
    std::fill(picture.begin(), picture.end(), 0x77u);
    const std::vector<uint8_t> none(size_t(c.sh), 0);
    ASSERT_TRUE(plat_sharp_scale(steps[4].src.data(), none.data(), picture.data(), pitch, &first, &count));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, c.oh);
    EXPECT_EQ(picture, want[4]);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SharpScale,
                         testing::Values(sharp_case{8, 5, 24, 18},      // 3 x 3, rows stretched further
                                         sharp_case{7, 4, 17, 13},      // neither axis a whole multiple
                                         sharp_case{6, 6, 6, 6},        // one to one
                                         sharp_case{9, 7, 5, 4},        // smaller than the source
                                         sharp_case{64, 20, 96, 72}));  // the Amiga frame's shape

// A window far smaller than the picture samples only some source rows, so
// the bottom ones may be read by no output row at all. Changing only them,
// flagged or compared, must leave the picture that of a whole scaling, the
// rows reported inside it and nothing written past its last row.
TEST_F(SharpScale, ChangedBottomRowsOfAShrunkPictureStayInside)
{
    // the case a player met, then every height of a small picture down to
    // one row, across widths mixed and whole multiples
    std::vector<std::pair<sharp_case, int>> cases = {{{320, 200, 107, 66}, 1}, {{320, 200, 107, 66}, 2}};
    for (int oh = 1; oh <= 26; oh++)
        for (const int bottom : {1, 2, 3}) cases.push_back({{40, 25, oh % 3 == 0 ? 40 : 7 + oh, oh}, bottom});
    constexpr uint32_t guard = 0xC0FFEE;
    for (const auto& [c, bottom] : cases)
        for (const bool flagged : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.ow << "x" << c.oh << ", last "
                                            << bottom << (flagged ? " flagged" : " compared"));
            const int pitch = c.ow + 1;
            const std::vector<uint32_t> before = uneven(c.sw * c.sh, 53);
            std::vector<uint32_t> src = before;
            std::vector<uint8_t> changed(size_t(c.sh), 0);
            for (int r = c.sh - bottom; r < c.sh; r++) {
                for (int x = 0; x < c.sw; x++) src[size_t(r * c.sw + x)] ^= 0x3C5A69u + uint32_t(x);
                changed[size_t(r)] = 1;
            }
            const std::vector<uint32_t> want = afresh(src, c, pitch);

            // two rows of guard below the picture catch a write past it
            std::vector<uint32_t> picture(size_t(pitch * c.oh), 0x77);
            picture.resize(size_t(pitch * (c.oh + 2)), guard);
            plat_sharp_setup(c.sw, c.sh, c.ow, c.oh);
            int first = -1, count = -1;
            ASSERT_TRUE(plat_sharp_scale(before.data(), nullptr, picture.data(), pitch, &first, &count));
            if (plat_sharp_scale(src.data(), flagged ? changed.data() : nullptr, picture.data(), pitch, &first, &count)) {
                EXPECT_GE(first, 0);
                EXPECT_GE(count, 1);
                EXPECT_LE(first + count, c.oh) << "rows reported past the picture";
            }
            ASSERT_TRUE(std::equal(want.begin(), want.end(), picture.begin())) << "not the whole scaling's picture";
            EXPECT_EQ(std::count(picture.begin() + pitch * c.oh, picture.end(), guard), 2 * pitch)
                << "written past the picture";
        }
}

TEST_F(SharpScale, OnlyTheRowsOfAChangedSourceRowAreRedone)
{
    std::vector<uint32_t> src = uneven(8 * 5, 5);
    std::vector<uint32_t> picture(size_t(24 * 18));
    plat_sharp_setup(8, 5, 24, 18);
    int first = 0, count = 0;
    ASSERT_TRUE(plat_sharp_scale(src.data(), nullptr, picture.data(), 24, &first, &count));
    EXPECT_FALSE(plat_sharp_scale(src.data(), nullptr, picture.data(), 24, &first, &count)) << "nothing changed";

    src[size_t(2 * 8 + 6)] ^= 0x102030;  // row 2 of 5
    const std::vector<uint32_t> before = picture;
    ASSERT_TRUE(plat_sharp_scale(src.data(), nullptr, picture.data(), 24, &first, &count));
    // 15 rows of the 3-times picture over 18: output row y samples
    // (y + 0.5) * 15 / 18 - 0.5 and the row below, so rows 7 to 10 reach
    // its rows 5 to 9, which hold source row 2
    EXPECT_EQ(first, 7);
    EXPECT_EQ(count, 4);
    for (int y = 0; y < 18; y++) {
        if (y >= first && y < first + count) continue;
        for (int x = 0; x < 24; x++) ASSERT_EQ(picture[size_t(y * 24 + x)], before[size_t(y * 24 + x)]);
    }

    std::vector<uint32_t> whole(size_t(24 * 18));
    plat_sharp_setup(8, 5, 24, 18);
    ASSERT_TRUE(plat_sharp_scale(src.data(), nullptr, whole.data(), 24, &first, &count));
    EXPECT_EQ(whole, picture) << "the same as scaling it all afresh";
}

}  // namespace
