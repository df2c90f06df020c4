#pragma once

#include "gfx_test.h"
#include "scene_builder.h"
#include "scene_cockpit.h"
#include "scene_project.h"
#include "scene_road.h"
#include "scene_views.h"

#include <array>
#include <vector>

// Every screen plane byte set to an uneven pattern.
inline void pattern_screen()
{
    for (int p = 0; p < 4; ++p)
        for (int o = 0; o < 8000; ++o)
            ega.planes[p][o] = uint8_t(o * 37 + p * 11 + 5);
}

inline std::vector<uint8_t> screen_bytes()
{
    std::vector<uint8_t> all;
    for (int p = 0; p < 4; ++p)
        all.insert(all.end(), ega.planes[p], ega.planes[p] + 8000);
    return all;
}

// A picture of one colour, at its own place.
inline gfx_picture solid(uint16_t w, uint16_t h, uint8_t colour, int16_t own_x, int16_t own_y)
{
    return gfx_band_picture(w, h, colour, colour, own_x, own_y);
}

// The drawing tables, a cleared road buffer selected as the target, and
// both views as a projection that reached no row leaves them; tests write
// the edges and steps they draw from straight into the view's places.
class SceneTest : public GfxTest, protected SceneViews {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        scene_put_tables(scene_uneven_tables());
        road = scene_put_road_buffer();
        select_road_buffer();
        gfx_clear_clip(8);
        reset_views();
    }
    struct step_data {
        int i, row, centre, lo, li, ri, ro;
        int event = 0;
    };
    static void put_step(const proj_view& v, const step_data& s)
    {
        put8(v.step_rows, s.i, s.row);
        put16(v.step_centres, s.i, s.centre);
        put16(v.step_left_outer, s.i, s.lo);
        put16(v.step_left_inner, s.i, s.li);
        put16(v.step_right_inner, s.i, s.ri);
        put16(v.step_right_outer, s.i, s.ro);
        put8(v.step_events, s.i, s.event);
    }

    // Three planes of 40 bytes.
    using row_bytes = std::array<std::array<uint8_t, 40>, 3>;
    struct span {
        int plane, from, to;  // pixels [from, to)
    };
    // A row built pixel by pixel from spans.
    static row_bytes spans_row(const std::vector<span>& spans)
    {
        row_bytes r{};
        for (const span& s : spans)
            for (int x = s.from; x < s.to; ++x)
                r[size_t(s.plane)][size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        return r;
    }
    row_bytes buffer_row(int y) const
    {
        row_bytes r{};
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 40; ++c)
                r[size_t(p)][size_t(c)] = scene_plane_byte(road, p, c, y);
        return r;
    }
    // Bytes col0..col1 - 1 of the three planes, row by row.
    std::vector<uint8_t> buffer_bytes(int col0 = 0, int col1 = 40) const
    {
        std::vector<uint8_t> all;
        for (int y = 0; y < 112; ++y)
            for (int p = 0; p < 3; ++p)
                for (int c = col0; c < col1; ++c)
                    all.push_back(scene_plane_byte(road, p, c, y));
        return all;
    }
    void fill_buffer(uint8_t v) const
    {
        for (int y = 0; y < 112; ++y)
            for (int p = 0; p < 3; ++p)
                for (int c = 0; c < 40; ++c)
                    mem_wr8(plane_lin(p, c, y), v);
    }
    uint32_t plane_lin(int p, int c, int y) const
    {
        const uint32_t d = far_linear(road);
        const uint16_t row = mem_rd16(0x10000u + uint16_t(mem_rd16(d + 10) + 2 * y));
        return uint32_t(mem_rd16(d + 2 + 2 * p)) * 16 + uint16_t(row + c);
    }

    farptr road = 0;
};
