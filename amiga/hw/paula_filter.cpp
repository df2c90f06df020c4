// The audio output stage of the machine: a fixed one-pole RC low-pass at
// 4420 Hz, then the switchable LED filter, a second-order Butterworth
// low-pass at 3275 Hz, then the clip to 16 bits. Both are filters of the
// real board, so the sound keeps its muffled Amiga character.

#include "paula.h"

#include <cmath>
#include <limits>

namespace {

// 1 - e^(-2 pi 4420 / 44100)
constexpr double RC_A = 0.4672714594237619;
// The bilinear Butterworth at 3275 Hz for 44100 Hz.
constexpr double LED_B0 = 0.04055114633617871;
constexpr double LED_B1 = 0.08110229267235743;
constexpr double LED_B2 = 0.04055114633617871;
constexpr double LED_A1 = -1.3551321631404185;
constexpr double LED_A2 = 0.5173367484851333;

struct side {
    double rc;
    double x1, x2, y1, y2;
};

side sides[2];
bool led_filter = true;

// After the sound stops the history decays into subnormal numbers, on
// which the processor's arithmetic is many times slower, and the one-pole
// part settles on the smallest of them rather than on 0. Such a value is
// far below half a unit in the last place of anything a playing channel
// adds, so it can never reach a sample: it is dropped once a block.
double settle(double v) { return std::fabs(v) < std::numeric_limits<double>::min() ? 0.0 : v; }

void settle(side& s)
{
    s.rc = settle(s.rc);
    s.x1 = settle(s.x1);
    s.x2 = settle(s.x2);
    s.y1 = settle(s.y1);
    s.y2 = settle(s.y2);
}

int16_t clip(double v)
{
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return int16_t(v);  // toward zero
}

// A block of frames, both sides in one pass so that their filter chains
// overlap, with the state in locals so that it stays in registers.
template <bool LED>
void filter_block(const double* in, int frames, int16_t* out)
{
    side l = sides[0], r = sides[1];
    for (int i = 0; i < frames; i++) {
        l.rc += RC_A * (in[2 * i] - l.rc);
        r.rc += RC_A * (in[2 * i + 1] - r.rc);
        double vl = l.rc, vr = r.rc;
        if constexpr (LED) {
            const double yl = LED_B0 * vl + LED_B1 * l.x1 + LED_B2 * l.x2 - LED_A1 * l.y1 - LED_A2 * l.y2;
            const double yr = LED_B0 * vr + LED_B1 * r.x1 + LED_B2 * r.x2 - LED_A1 * r.y1 - LED_A2 * r.y2;
            l.x2 = l.x1;
            l.x1 = vl;
            l.y2 = l.y1;
            l.y1 = yl;
            r.x2 = r.x1;
            r.x1 = vr;
            r.y2 = r.y1;
            r.y1 = yr;
            vl = yl;
            vr = yr;
        }
        out[2 * i] = clip(vl);
        out[2 * i + 1] = clip(vr);
    }
    settle(l);
    settle(r);
    sides[0] = l;
    sides[1] = r;
}

}  // namespace

void paula_set_led_filter(bool on) { led_filter = on; }

void paula_filter_reset()
{
    sides[0] = {};
    sides[1] = {};
    led_filter = true;
}

void paula_output(const double* mixed, int frames, int16_t* out)
{
    if (led_filter)
        filter_block<true>(mixed, frames, out);
    else
        filter_block<false>(mixed, frames, out);
}
