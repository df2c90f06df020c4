#pragma once

// The picture as the player sees it: the frame last presented, in the
// colours the palette (or the Hercules monitor's phosphor) gave it, read at
// the pixels of the game's 320 x 200 screen.

#include "build.h"
#include "plat_test.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

// The colour shown at game pixel (x, y). The Hercules card shows the
// screen's two banks on the first two of every three of its lines and a
// pixel's two bits as two dots side by side: their mean is the colour.
inline uint32_t shown_colour(int x, int y)
{
    const plat_test_machine& m = plat_test();
    if constexpr (VK_BUILD != VK_BUILD_HERC) {
        return m.picture.at(size_t(y) * 320 + size_t(x)) & 0xFFFFFF;
    } else {
        const size_t at = size_t(3 * (y / 2) + y % 2) * 640 + 2 * size_t(x);
        const uint32_t a = m.picture.at(at), b = m.picture.at(at + 1);
        uint32_t mean = 0;
        for (int shift = 0; shift < 24; shift += 8)
            mean |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
        return mean;
    }
}

// Relative luminance of a colour (sRGB), 0 to 1.
inline double shown_luminance(uint32_t c)
{
    const auto channel = [c](int shift) {
        const double v = ((c >> shift) & 0xFF) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
}

// How far apart two colours are to the eye: the ratio of their luminances
// with the glare of the screen added, 1 (the same) to 21 (black and white).
inline double shown_contrast(uint32_t a, uint32_t b)
{
    const double la = shown_luminance(a), lb = shown_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text in the game rectangle x0..x1 - 1, y0..y1 - 1 as it reads: its
// paper is the colour most of the rectangle shows, its ink the colour of
// the most contrast with the paper among those of at least `least` pixels.
struct shown_text {
    uint32_t paper = 0, ink = 0;
    int ink_pixels = 0;
    double contrast = 1;
};

inline shown_text shown_text_in(int x0, int y0, int x1, int y1, int least = 8)
{
    std::map<uint32_t, int> count;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            count[shown_colour(x, y)]++;
    shown_text t;
    int most = 0;
    for (const auto& [colour, n] : count)
        if (n > most) {
            most = n;
            t.paper = colour;
        }
    for (const auto& [colour, n] : count)
        if (colour != t.paper && n >= least && shown_contrast(colour, t.paper) > t.contrast) {
            t.ink = colour;
            t.ink_pixels = n;
            t.contrast = shown_contrast(colour, t.paper);
        }
    return t;
}
