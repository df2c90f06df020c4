#pragma once

#include "amiga_road.h"
#include "blit.h"
#include "frame.h"
#include "road.h"
#include "shape.h"
#include "sim_setup.h"

#include <vector>

enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};

// A stage 0 road of one record everywhere, the planes and the road tables,
// and the car standing exactly on segment 31 in the middle of the road.
class RoadTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        blit_reset();
        put_road_tables();
        put_road_planes();
        reset_road_shapes();
        road(0x33);
        var_set(V_lateral, 0);
        var_set(V_road_position, 31 * FIX_ONE);
        frame_snapshot();
    }
    static void road(uint8_t widths, int8_t curve = 0, int8_t hill = 0, int length = 200)
    {
        put_road_record(2, widths, curve, hill, 0);
        put_road_stream(0, std::vector<uint8_t>(size_t(length), 2));
        stage_road_select(0);
    }
    static uint16_t word(int p, int y, int w) { return amem_rd16(road_plane(p) + uint32_t(40 * y + 2 * w)); }
    static bool bit(int p, int x, int y) { return (road_pixel(x, y) >> p) & 1; }
    // The windscreen's clip, horizon and cliff bottom, for drawing the queue.
    static void windscreen()
    {
        set_clip(0, 117, 0, 320);
        var_set(V_horizon, 117);
        var_set(V_cliff_bottom, 117);
    }
    struct px {
        int x, y, colour;
    };
    static void expect_pixels(const std::vector<px>& want)
    {
        for (const px& p : want) EXPECT_EQ(road_pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    }
};
