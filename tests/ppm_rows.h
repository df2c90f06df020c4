#pragma once

#include "fixture_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Screenshots of a real window, as ImageMagick's import writes them.

// The colours of a binary PPM picture's pixels in rows y0..y1 (fractions
// of its height), or nothing when it is not one.
inline std::vector<uint32_t> ppm_rows(const bytes& ppm, double y0, double y1)
{
    const std::string head(ppm.begin(), ppm.begin() + std::min<size_t>(ppm.size(), 64));
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255)
        return {};
    const size_t data = size_t(used) + 1;
    std::vector<uint32_t> px;
    for (int y = int(h * y0); y < int(h * y1); y++)
        for (int x = 0; x < w; x++) {
            const size_t at = data + 3 * (size_t(y) * size_t(w) + size_t(x));
            if (at + 2 < ppm.size())
                px.push_back(uint32_t(ppm[at] << 16 | ppm[at + 1] << 8 | ppm[at + 2]));
        }
    return px;
}
