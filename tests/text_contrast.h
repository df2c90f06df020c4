#pragma once

// How well a text reads, the one measure of every program's tests: the
// contrast ratio of two colours' relative luminances (sRGB channels
// linearised, weighted for the eye), with the screen's glare added to
// both: 1 for the same colour, 21 for black and white.

#include <algorithm>
#include <cmath>
#include <cstdint>

// A text reads when its ink and its paper stand at least so far apart.
inline constexpr double READABLE_CONTRAST = 4.5;

// An sRGB channel (0 to 255) as linear light, 0 to 1.
inline double linear_light(uint32_t channel)
{
    const double v = double(channel & 0xFF) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance of a colour 0xRRGGBB, 0 to 1.
inline double relative_luminance(uint32_t rgb)
{
    return 0.2126 * linear_light(rgb >> 16) + 0.7152 * linear_light(rgb >> 8) + 0.0722 * linear_light(rgb);
}

inline double luminance_contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

inline double contrast_ratio(uint32_t a, uint32_t b)
{
    return luminance_contrast(relative_luminance(a), relative_luminance(b));
}

// The colour two dots side by side show the eye, too fine to be told
// apart: their mean in linear light, back in sRGB.
inline uint32_t blended_colour(uint32_t a, uint32_t b)
{
    uint32_t mean = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double v = (linear_light(a >> shift) + linear_light(b >> shift)) / 2;
        const double s = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        mean |= uint32_t(std::lround(std::clamp(s, 0.0, 1.0) * 255)) << shift;
    }
    return mean;
}
