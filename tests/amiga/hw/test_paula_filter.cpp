// The output stage through its own seam: sines and squares in, the filter
// facts out.

#include "paula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The largest |output| of the left side over the last second of two, for a
// sine of amplitude a at f Hz.
double sine_peak(double f, double a, bool led)
{
    paula_filter_reset();
    paula_set_led_filter(led);
    double peak = 0;
    for (int i = 0; i < 88200; i++) {
        int16_t out[2];
        const double x = a * std::sin(2 * std::numbers::pi * f * i / 44100.0);
        const double in[2] = {x, -x};
        paula_output(in, 1, out);
        if (i >= 44100) peak = std::max(peak, std::fabs(double(out[0])));
    }
    paula_filter_reset();
    return peak;
}

TEST(PaulaFilter, DirectCurrentPassesUnchanged)
{
    for (bool led : {true, false}) {
        paula_filter_reset();
        paula_set_led_filter(led);
        int16_t out[2] = {};
        const double in[2] = {12345.0, -777.9};
        for (int i = 0; i < 3000; i++)
            paula_output(in, 1, out);
        EXPECT_NEAR(out[0], 12345, 1) << led;
        EXPECT_EQ(out[1], -777) << "truncated toward zero";
    }
    paula_filter_reset();
}

TEST(PaulaFilter, TheLedFilterIsThreeDecibelsDownAtItsCorner)
{
    const double with = sine_peak(3275, 10000, true);
    const double without = sine_peak(3275, 10000, false);
    EXPECT_NEAR(with / without, std::sqrt(0.5), 0.01);
    // Far below its corner the LED filter passes a sine unchanged.
    EXPECT_NEAR(sine_peak(200, 10000, true) / sine_peak(200, 10000, false), 1.0, 0.01);
}

// At Nyquist the one-pole filter passes a / (2 - a) of the signal and the
// LED filter nothing.
TEST(PaulaFilter, AtNyquist)
{
    const double a = 0.4672714594237619;
    for (bool led : {false, true}) {
        paula_filter_reset();
        paula_set_led_filter(led);
        int16_t out[2] = {};
        double peak = 0;
        for (int i = 0; i < 4000; i++) {
            const double in[2] = {i % 2 == 0 ? 20000.0 : -20000.0, 0};
            paula_output(in, 1, out);
            if (i > 3000) peak = std::max(peak, std::fabs(double(out[0])));
        }
        EXPECT_NEAR(peak, led ? 0.0 : 20000 * a / (2 - a), led ? 2.0 : 2.0) << led;
    }
    paula_filter_reset();
}

TEST(PaulaFilter, AFullScaleSquareClipsWithoutWrapping)
{
    paula_filter_reset();
    int lowest_high = 32767, highest_low = -32768, top = 0, bottom = 0;
    for (int i = 0; i < 4400; i++) {
        const bool high = (i / 220) % 2 == 0;
        int16_t out[2];
        const double in[2] = {high ? 65024.0 : -65024.0, high ? -65024.0 : 65024.0};
        paula_output(in, 1, out);
        top = std::max(top, int(out[0]));
        bottom = std::min(bottom, int(out[0]));
        if (i % 220 >= 20) {  // past each edge's slope
            if (high)
                lowest_high = std::min(lowest_high, int(out[0]));
            else
                highest_low = std::max(highest_low, int(out[0]));
        }
    }
    EXPECT_EQ(top, 32767);
    EXPECT_EQ(bottom, -32768);
    EXPECT_EQ(lowest_high, 32767);
    EXPECT_EQ(highest_low, -32768);
    paula_filter_reset();
}

// The chain written out plainly, one side, as the board's two filters are
// described: the model the output stage must match sample for sample.
struct plain_side {
    double rc = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int16_t step(double x)
    {
        rc = rc + 0.4672714594237619 * (x - rc);
        const double y = 0.04055114633617871 * rc + 0.08110229267235743 * x1 + 0.04055114633617871 * x2 -
                         -1.3551321631404185 * y1 - 0.5173367484851333 * y2;
        x2 = x1, x1 = rc, y2 = y1, y1 = y;
        return y > 32767.0 ? 32767 : (y < -32768.0 ? -32768 : int16_t(y));
    }
};

// Bursts of uneven tones with silences long enough for the filters'
// history to fade below the smallest normal number, and sound again after
// them: the same samples as the plain chain, whatever the block lengths.
TEST(PaulaFilter, SoundAfterLongSilencesMatchesThePlainChain)
{
    paula_filter_reset();
    plain_side left, right;
    const int blocks[] = {735, 1, 734, 2, 735, 735, 333, 735, 735, 735, 735, 402, 735};
    int n = 0, mismatches = 0, audible = 0, first_bad = -1;
    for (int round = 0; round < 6; round++) {
        for (int frames : blocks) {
            std::vector<double> in(size_t(frames) * 2);
            for (int i = 0; i < frames; i++, n++) {
                // 900 frames of sound, then 4100 of silence
                const bool on = n % 5000 < 900;
                in[2 * size_t(i)] = on ? 2.0 * 64 * ((n * 37 + round * 11) % 255 - 127) : 0.0;
                in[2 * size_t(i) + 1] = on && n % 7 != 0 ? -2.0 * 17 * (n % 19) : 0.0;
            }
            std::vector<int16_t> out(size_t(frames) * 2);
            paula_output(in.data(), frames, out.data());
            for (int i = 0; i < frames; i++) {
                const int16_t l = left.step(in[2 * size_t(i)]), r = right.step(in[2 * size_t(i) + 1]);
                audible += l != 0;
                if (out[2 * size_t(i)] != l || out[2 * size_t(i) + 1] != r) {
                    if (first_bad < 0) first_bad = n - frames + i;
                    mismatches++;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "first at frame " << first_bad;
    EXPECT_GT(audible, 4000);
    EXPECT_LT(std::fabs(left.rc) + std::fabs(left.y1), 1e-300) << "the silences fade out the history";
    paula_filter_reset();
}

}  // namespace
