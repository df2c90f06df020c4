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

class SharpScale : public testing::TestWithParam<sharp_case> {
protected:
    void TearDown() override { sharp_release(); }
};

TEST_P(SharpScale, MatchesNearestThenLinear)
{
    const sharp_case c = GetParam();
    const std::vector<uint32_t> src = uneven(c.sw * c.sh, 97);
    const int pitch = c.ow + 3;
    std::vector<uint32_t> picture(size_t(pitch * c.oh), 0xABCDEF);
    sharp_setup(c.sw, c.sh, c.ow, c.oh);
    int first = -1, count = -1;
    ASSERT_TRUE(sharp_scale(src.data(), picture.data(), pitch, &first, &count));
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

INSTANTIATE_TEST_SUITE_P(Sizes, SharpScale,
                         testing::Values(sharp_case{8, 5, 24, 18},    // 3 x 3, rows stretched further
                                         sharp_case{7, 4, 17, 13},    // neither axis a whole multiple
                                         sharp_case{6, 6, 6, 6},      // one to one
                                         sharp_case{9, 7, 5, 4}));    // smaller than the source

TEST_F(SharpScale, OnlyTheRowsOfAChangedSourceRowAreRedone)
{
    std::vector<uint32_t> src = uneven(8 * 5, 5);
    std::vector<uint32_t> picture(size_t(24 * 18));
    sharp_setup(8, 5, 24, 18);
    int first = 0, count = 0;
    ASSERT_TRUE(sharp_scale(src.data(), picture.data(), 24, &first, &count));
    EXPECT_FALSE(sharp_scale(src.data(), picture.data(), 24, &first, &count)) << "nothing changed";

    src[size_t(2 * 8 + 6)] ^= 0x102030;  // row 2 of 5
    const std::vector<uint32_t> before = picture;
    ASSERT_TRUE(sharp_scale(src.data(), picture.data(), 24, &first, &count));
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
    sharp_setup(8, 5, 24, 18);
    ASSERT_TRUE(sharp_scale(src.data(), whole.data(), 24, &first, &count));
    EXPECT_EQ(whole, picture) << "the same as scaling it all afresh";
}

}  // namespace
