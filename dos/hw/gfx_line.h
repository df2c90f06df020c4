#pragma once

// The game's clipped line, both end points included, on any build's
// pixels. The walk decides which pixels a line has; the build's ops draw
// them: span_h(x, y, n) and span_v(x, y, n) for horizontal and vertical
// lines already cut to the clip, and for any other line begin() once before
// the first point, point(x, y) per point and end() after the last.
// Clip bounds are pixel columns and rows, both inclusive.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

struct gfx_line_clip {
    int x0, x1, y0, y1;
};

template <class Ops>
void gfx_line_walk(int16_t x0, int16_t y0, int16_t x1, int16_t y1, const gfx_line_clip& c, Ops& ops)
{
    if (y0 == y1) {
        if (y0 < c.y0 || y0 > c.y1)
            return;
        const int a = std::max<int>(std::min(x0, x1), c.x0), b = std::min<int>(std::max(x0, x1), c.x1);
        if (a <= b)
            ops.span_h(a, y0, b - a + 1);
        return;
    }
    if (x0 == x1) {
        if (x0 < c.x0 || x0 > c.x1)
            return;
        const int a = std::max<int>(std::min(y0, y1), c.y0), b = std::min<int>(std::max(y0, y1), c.y1);
        if (a <= b)
            ops.span_v(x0, a, b - a + 1);
        return;
    }

    const int nx = std::abs(x1 - x0) + 1, ny = std::abs(y1 - y0) + 1;
    const bool y_major = ny > nx;
    // Start from the upper (y-major) or left (x-major) end point.
    const bool swap = y_major ? y1 < y0 : x1 < x0;
    int x = swap ? x1 : x0, y = swap ? y1 : y0;
    const int ex = swap ? x0 : x1, ey = swap ? y0 : y1;
    const int points = std::max(nx, ny), minor_count = std::min(nx, ny);
    const bool diagonal = nx == ny;
    const uint32_t step = std::min<uint32_t>(uint32_t(minor_count) * 65536 / uint32_t(points), 0xFFFF);
    const int minor_dir = y_major ? (ex > x ? 1 : -1) : (ey > y ? 1 : -1);

    auto inside = [&](int px, int py) { return px >= c.x0 && px <= c.x1 && py >= c.y0 && py <= c.y1; };
    // Before the clip: out sideways, or not yet reached along the major axis.
    auto before = [&](int px, int py) {
        return y_major ? (px < c.x0 || px > c.x1 || py < c.y0) : (py < c.y0 || py > c.y1 || px < c.x0);
    };
    uint16_t f = 0;
    auto advance = [&] {
        const uint32_t sum = uint32_t(f) + step;
        f = uint16_t(sum);
        const bool move = diagonal || sum > 0xFFFF;
        if (y_major) {
            ++y;
            if (move)
                x += minor_dir;
        } else {
            ++x;
            if (move)
                y += minor_dir;
        }
    };

    int i = 0;
    for (; i < points && before(x, y); ++i)
        advance();
    if (i == points || !inside(x, y))
        return;
    ops.begin();
    for (; i < points && inside(x, y); ++i) {
        ops.point(x, y);
        advance();
    }
    ops.end();
}
