#pragma once

#include "agfx.h"
#include "agfx_builder.h"
#include "amem.h"
#include "cockpit.h"
#include "cockpit_data.h"
#include "display.h"
#include "options.h"
#include "plat_test.h"
#include "shape.h"
#include "sim.h"
#include "var.h"

#include <gtest/gtest.h>

// The expected program in a fresh image with the sine table, the blitter's
// edge masks and a 5-plane picture to draw into.
class CockpitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        agfx_fresh_image();
        g_original_bugs = 0;
        g_sim_hooks = {};
        put_sine_table();
        for (int n = 0; n < 16; n++) {
            var_set(V_first_word_masks, n, 0xFFFF >> n);
            var_set(V_last_word_masks, n, uint16_t(0xFFFF << (15 - n)));
        }
        build_view({vp_def{}}, &vps);
        blit_set_dest(vps[0].bitmap + BitMap::Planes);
        set_clip_full();
    }
    // Word of plane p at pixel column x (rounded down to its word), row y.
    uint16_t plane_word(int p, int x, int y) const
    {
        return amem_rd16(vps[0].planes[p] + uint32_t(y * 40 + x / 16 * 2));
    }
    void clear_planes() const
    {
        for (int p = 0; p < 5; p++) amem_set(vps[0].planes[p], 0, 8000);
    }
    static uint16_t sprite_word(int sprite, int word)
    {
        return amem_rd16(var_get(V_sprite_data, sprite) + 2 * uint32_t(word));
    }
    // A 5-plane shape one word by one row at its own place, plane 0 the
    // pattern, the others empty.
    static uint32_t marked_shape(uint16_t pattern, int16_t x, int16_t y, int words = 1, int rows = 1)
    {
        return put_shape_by(words, rows, 5, x, y, [pattern](int p, int, int) { return p == 0 ? pattern : uint16_t(0); });
    }
    std::vector<built_vp> vps;
    AmigaCar car;
};

// Control words of a segment, worked out from the sprite hardware's
// fields: start line bits 0-7 and 8, stop line bits 0-7 and 8, horizontal
// start bits 1-8 and 0.
inline std::pair<uint16_t, uint16_t> control_words(int x, int y, int y_end, bool attach)
{
    const uint16_t pos = uint16_t((y & 0xFF) << 8 | (x >> 1 & 0xFF));
    const uint16_t ctl = uint16_t((y_end & 0xFF) << 8 | (attach ? 0x80 : 0) | (y >> 8 & 1) << 2 | (y_end >> 8 & 1) << 1 | (x & 1));
    return {pos, ctl};
}
