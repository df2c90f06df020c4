#pragma once

// The picture as the player sees it: a frame presented, in the colours the
// palette (or the Hercules monitor's phosphor) gave it, read at the pixels
// of the game's 320 x 200 screen, with the contrast of a text to its paper.

#include "build.h"
#if VK_BUILD == VK_BUILD_HERC
#include "cga.h"
#endif
#include "plat_test.h"
#include "text_contrast.h"

#include <cstdint>
#include <map>
#include <vector>

// The colour shown at game pixel (x, y) of a frame the window was given
// (its 0xRRGGBB pixels, row by row). The Hercules card shows the screen's
// two banks on the first two of every three of its lines and a pixel's two
// bits as two dots side by side, too fine to be told apart: the colour is
// their blend, each lit dot in the monitor's phosphor (the frame's own, or
// the one given).
inline uint32_t shown_colour_in(const std::vector<uint32_t>& frame, int x, int y, uint32_t phosphor = 0)
{
    if constexpr (VK_BUILD != VK_BUILD_HERC) {
        return frame.at(size_t(y) * 320 + size_t(x)) & 0xFFFFFF;
    } else {
        const size_t at = size_t(3 * (y / 2) + y % 2) * 640 + 2 * size_t(x);
        const auto dot = [&](size_t i) {
            const uint32_t c = frame.at(i) & 0xFFFFFF;
            return phosphor != 0 && c != 0 ? phosphor : c;
        };
        return blended_colour(dot(at), dot(at + 1));
    }
}

// The same in the picture last presented.
inline uint32_t shown_colour(int x, int y) { return shown_colour_in(plat_test().picture, x, y); }

// How far apart two colours are to the eye.
inline double shown_contrast(uint32_t a, uint32_t b) { return contrast_ratio(a, b); }

// The monitor colours a picture is looked at in: the Hercules card's every
// phosphor (0 elsewhere: the frame's own colours).
inline std::vector<uint32_t> shown_monitors()
{
#if VK_BUILD == VK_BUILD_HERC
    const uint32_t kept = herc_phosphor;
    std::vector<uint32_t> colours;
    for (const char* name : {"green", "amber", "white"}) {
        gfx_set_monitor(name);
        colours.push_back(herc_phosphor);
    }
    herc_phosphor = kept;
    return colours;
#else
    return {0};
#endif
}

// A text in the game rectangle x0..x1 - 1, y0..y1 - 1 of a frame as it
// reads, in the frame's colours or the given phosphor's: its paper is the
// colour most of the rectangle shows, its ink the commonest other colour.
struct shown_text {
    uint32_t paper = 0, ink = 0;
    int ink_pixels = 0;
    double contrast = 1;
};

inline shown_text shown_text_in(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1,
                                uint32_t phosphor = 0)
{
    std::map<uint32_t, int> count;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            count[shown_colour_in(frame, x, y, phosphor)]++;
    shown_text t;
    int most = 0;
    for (const auto& [colour, n] : count)
        if (n > most) {
            most = n;
            t.paper = colour;
        }
    for (const auto& [colour, n] : count)
        if (colour != t.paper && n > t.ink_pixels) {
            t.ink = colour;
            t.ink_pixels = n;
        }
    if (t.ink_pixels > 0)
        t.contrast = shown_contrast(t.ink, t.paper);
    return t;
}

// The same in the picture last presented.
inline shown_text shown_text_in(int x0, int y0, int x1, int y1) { return shown_text_in(plat_test().picture, x0, y0, x1, y1); }
