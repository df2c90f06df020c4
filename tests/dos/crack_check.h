#pragma once

#include "crack_data.h"
#include "plat_test.h"
#include "scene_cockpit.h"

#include <gtest/gtest.h>

#include <cstdint>

// Runs the crash sequence and checks that it took its seven frames at 8 a
// second and presented them.
inline void run_crash_in_seven_frames()
{
    const int presents = plat_test().presents;
    const uint64_t start = plat_test().now_ns;
    crash_windscreen_sequence();
    EXPECT_GE(plat_test().now_ns - start, 6 * 125'000'000ull);
    EXPECT_LT(plat_test().now_ns - start, 8 * 125'000'000ull);
    EXPECT_GT(plat_test().presents, presents);
}

// The screen after put_test_cracks' cracks: every crack pixel shows
// `crack`, the pixels beside them `land`.
template <class Pixel>
void expect_test_cracks(Pixel pixel, int crack, int land)
{
    for (int x = 40; x <= 60; ++x)
        EXPECT_EQ(pixel(x, 30), crack) << x;
    for (int y = 30; y <= 50; ++y)
        EXPECT_EQ(pixel(60, y), crack) << y;
    for (int j = 0; j < 6; ++j)
        for (int y = 60; y <= 70; ++y)
            EXPECT_EQ(pixel(20 + 6 * j, y), crack) << j << " " << y;
    EXPECT_EQ(pixel(41, 31), land);
    EXPECT_EQ(pixel(21, 65), land);
    EXPECT_EQ(pixel(20, 59), land);
}
