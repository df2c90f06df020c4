/*
 * Checks which shapes the cockpit and road loaders put in the program's tables, and what happens
 * when a tag is missing. SetUp builds two shape files in a fresh memory image, each with two tags
 * left out, and an arena from which the masks are taken. After a loader has run, the table entries
 * are compared with the addresses that find_shape gives for the same tags. Masks are made during
 * loading and have no tag, so mask_of recognises them by place and size.
 */
#include "agfx_builder.h"
#include "amiga_road.h"
#include "frame.h"
#include "shape.h"
#include "var.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Tables that are checked by plain offset are read relative to this address through at().
constexpr uint32_t SHAPE_BASE = 0x17C10;

std::vector<std::string> without(std::vector<std::string> tags, std::initializer_list<const char*> gone)
{
    // The list is passed by value, so the caller's tags stay as they were; a name that is not in
    // the list is simply ignored.
    for (const char* g : gone) tags.erase(std::remove(tags.begin(), tags.end(), g), tags.end());
    return tags;
}

class ShapeLoad : public testing::Test {
protected:
    uint32_t dash = 0, road = 0;
    void SetUp() override
    {
        agfx_fresh_image();
        var_set(V_drive_arena, arena_new(31000));
        var_set(V_gauge_kind, 0);
        // The last character is only a placeholder that the loader replaces with a digit: rpmX
        // must lead to rpm7, and kphZ to kph0 and kph9.
        var_set(V_rpm_digit_tag, tag4("rpmX"));
        var_set(V_speed_digit_tag, tag4("kphZ"));
        // tcm1 and spm3 are left out to reach the centre pose fallback; tick and cpb3 below are
        // left out to show entries that stay 0.
        dash = put_in_image(tagged_shp(without(dash_shape_tags(tag4("rpm?"), tag4("kph?")), {"tcm1", "spm3"})));
        road = put_in_image(tagged_shp(without(road_shape_tags(), {"tick", "cpb3"})));
        var_set(V_dash_shapes, dash);
        var_set(V_road_shapes, road);
    }
    uint32_t in_dash(const char* t) const { return find_shape(dash, tag4(t)); }
    uint32_t in_road(const char* t) const { return find_shape(road, tag4(t)); }
    static uint32_t at(uint32_t offset) { return amem_rd32(SHAPE_BASE + offset); }
    // A mask made of the shape: one plane, the shape's size, in the arena.
    static bool mask_of(uint32_t mask, uint32_t shape)
    {
        const uint32_t arena = var_get(V_drive_arena);
        // A missing shape is refused first. The rest tests that the mask lies inside the arena,
        // has one plane and matches the shape's width and rows; its pixels are not compared.
        return shape != 0 && mask > arena && mask < arena + 31000 && amem_rd16(mask + Shape::Planes) == 1 &&
               amem_rd16(mask) == amem_rd16(shape) && amem_rd16(mask + Shape::Rows) == amem_rd16(shape + Shape::Rows);
    }
};

TEST_F(ShapeLoad, CockpitShapesGoToTheirTablesAndAMissingPoseTakesTheCentre)
{
    load_cockpit_shapes();
    EXPECT_EQ(at(9588), in_dash("hood"));
    EXPECT_TRUE(mask_of(at(9592), in_dash("hood")));
    EXPECT_EQ(at(9864), in_dash("roof"));
    EXPECT_EQ(at(9728), in_dash("post"));
    EXPECT_EQ(at(9664), in_dash("mirr"));
    EXPECT_TRUE(mask_of(at(9668), in_dash("mirr")));
    EXPECT_EQ(var_get(V_pose_overlay_a, 0), in_dash("tcm0"));
    // The centre pose is entry 2, with the numbered ones around it: tcm0 and tcm1 before, tcm2
    // after. The fallback for entry 1 also shares the centre's mask and gets no copy of its own.
    EXPECT_EQ(var_get(V_pose_overlay_a, 1), in_dash("tcmC"));  // "tcm1" is missing
    EXPECT_EQ(var_get(V_pose_overlay_a_masks, 1), var_get(V_pose_overlay_a_masks, 2));
    EXPECT_TRUE(mask_of(var_get(V_pose_overlay_a_masks, 2), in_dash("tcmC")));
    EXPECT_EQ(var_get(V_pose_overlay_a, 3), in_dash("tcm2"));
    // In this set the missing spm3 belongs in entry 4, so the fallback is tested at the end of the
    // table as well.
    EXPECT_EQ(var_get(V_pose_overlay_b, 4), in_dash("spmC"));
    EXPECT_EQ(var_get(V_pose_overlay_b, 3), in_dash("spm2"));
    EXPECT_EQ(var_get(V_pose_overlay_a_now), in_dash("tcmC"));
    EXPECT_EQ(var_get(V_pose_overlay_b_now), in_dash("spmC"));
    EXPECT_EQ(var_get(V_rpm_digits, 7), in_dash("rpm7"));
    EXPECT_EQ(var_get(V_speed_digits, 0), in_dash("kph0"));
    EXPECT_EQ(var_get(V_speed_digits, 9), in_dash("kph9"));
    EXPECT_EQ(var_get(V_gauge_back_shape), in_dash("inst"));
    EXPECT_EQ(var_get(V_speed_bar_shape), in_dash("sped"));
    EXPECT_EQ(var_get(V_rpm_bar_shape), in_dash("tach"));
    EXPECT_EQ(var_get(V_knob_shape), in_dash("gnob"));
    EXPECT_EQ(var_get(V_gate_shape), in_dash("gbox"));
    EXPECT_EQ(var_get(V_wheel_pose_shapes, 3), in_dash("whl3"));
    EXPECT_EQ(var_get(V_radar_lamp_shapes, 5), in_dash("rad5"));
    EXPECT_TRUE(mask_of(var_get(V_radar_lamp_masks, 5), in_dash("rad5")));
    // Without this, the digit check above could pass by comparing 0 with 0.
    EXPECT_NE(in_dash("rpm7"), 0u);
}

TEST_F(ShapeLoad, NeedleGaugesTakeNoDigitsBarsOrPoseMasks)
{
    // The kind has to be set before loading, because the loader decides from it which shapes to
    // look up. The knob is needed with either kind of gauge.
    var_set(V_gauge_kind, 1);
    load_cockpit_shapes();
    EXPECT_EQ(var_get(V_rpm_digits, 7), 0u);
    EXPECT_EQ(var_get(V_gauge_back_shape), 0u);
    EXPECT_EQ(var_get(V_pose_overlay_a_masks, 0), 0u);
    EXPECT_EQ(var_get(V_knob_shape), in_dash("gnob"));
}

TEST_F(ShapeLoad, RoadShapesFillTheirTablesAndSets)
{
    load_road_shapes();
    EXPECT_EQ(var_get(V_knob_shape), in_dash("gnob"));  // the cockpit first
    // The tag's number is not always the entry's index: cld0 is in entry 2 here, and pst1 is in
    // entry 0 below.
    EXPECT_EQ(var_get(V_cloud_shapes, 2), in_road("cld0"));
    EXPECT_TRUE(mask_of(var_get(V_cloud_masks, 3), in_road("cld1")));
    EXPECT_EQ(var_get(V_post_shapes, 0), in_road("pst1"));
    EXPECT_EQ(var_get(V_scenery_b_shapes, 0), in_road("rckA"));
    EXPECT_EQ(var_get(V_scenery_b_shapes, 7), in_road("rckH"));
    EXPECT_TRUE(mask_of(var_get(V_scenery_b_masks, 6), in_road("rckG")));
    // the rx7 set lies at the program's offset 11634, its masks 20 bytes on
    for (int i = 0; i < 5; ++i) {
        const std::string t = "rx7" + std::to_string(i);
        // A set has five shape addresses and then five mask addresses, 40 bytes in all; for i 4
        // the shape is at 11650 and its mask at 11670.
        EXPECT_EQ(at(11634 + 4 * uint32_t(i)), in_road(t.c_str())) << t;
        EXPECT_TRUE(mask_of(at(11654 + 4 * uint32_t(i)), in_road(t.c_str()))) << t;
    }
    EXPECT_EQ(at(11394), in_road("vnf0"));
    EXPECT_EQ(amem_rd32(var_at(V_car_sets, 11) + 16), in_road("x7r4"));  // the last set of the area
    // The set before it starts at 11594 and ends where the rx7 set begins, so an entry too many
    // there would spoil the first rx7 shape.
    EXPECT_EQ(at(11594 + 16), in_road("sdr4"));
    const uint32_t oil = var_at(V_patch_shape_sets, 0), gra = var_at(V_patch_shape_sets, 2);
    EXPECT_EQ(amem_rd32(oil + 8), in_road("oil2"));
    EXPECT_EQ(amem_rd32(gra + 16), in_road("gra4"));
    // Mask 4 of the set is at 20 + 4 * 4 = 36.
    EXPECT_TRUE(mask_of(amem_rd32(gra + 36), in_road("gra4")));
    EXPECT_EQ(amem_rd32(var_at(V_sign_shape_sets, 3)), in_road("sp30"));
    // Sets 6 to 10 share the gas shapes, but sets 6 and 7 must each have a mask of their own.
    for (int s = 6; s <= 10; ++s) EXPECT_EQ(amem_rd32(var_at(V_sign_shape_sets, s) + 12), in_road("gas3")) << s;
    EXPECT_NE(amem_rd32(var_at(V_sign_shape_sets, 6) + 20), amem_rd32(var_at(V_sign_shape_sets, 7) + 20));
    EXPECT_EQ(amem_rd32(var_at(V_sign_shape_sets, 12)), in_road("mrg0"));
    EXPECT_EQ(var_get(V_sign_back_shapes, 1), in_road("gsr1"));
    EXPECT_TRUE(mask_of(var_get(V_sign_back_masks, 1), in_road("gsr1")));
    EXPECT_EQ(var_get(V_sign_post_shapes, 4), in_road("pol4"));
    EXPECT_EQ(var_get(V_sign_post_shapes, 6), in_road("rpl1"));
    const uint32_t cop = var_at(V_police_shape_sets, 0);
    EXPECT_EQ(amem_rd32(cop + 12), in_road("cop3"));
    // The fifth entry repeats the fourth shape, and its mask has to be made from that same shape.
    EXPECT_EQ(amem_rd32(cop + 16), in_road("cop3"));
    EXPECT_TRUE(mask_of(amem_rd32(cop + 36), in_road("cop3")));
    EXPECT_EQ(amem_rd32(var_at(V_police_shape_sets, 1) + 16), in_road("cpr4"));
    EXPECT_EQ(var_get(V_police_light_shapes_mirror, 4), in_road("cpl3"));
    EXPECT_EQ(var_get(V_police_light_shapes, 4), in_road("clr4"));
    EXPECT_EQ(var_get(V_police_brake_shapes, 4), in_road("cpb4"));
    // Unlike the poses, a missing brake shape gets no substitute; its entry stays 0, so code that
    // draws it must expect that.
    EXPECT_EQ(var_get(V_police_brake_shapes, 3), 0u);  // "cpb3" is missing
    EXPECT_EQ(var_get(V_police_brake_shapes, 0), 0u);
    EXPECT_TRUE(mask_of(var_get(V_cliff_mask), in_road("clf0")));
    EXPECT_EQ(var_get(V_scenery_a_shapes, 3), in_road("wed3"));
    EXPECT_EQ(var_get(V_scenery_c_shapes, 0), in_road("linA"));
    EXPECT_EQ(var_get(V_insect_shape), in_road("bug1"));
    EXPECT_EQ(var_get(V_insect_shape_b), in_road("bug1"));
    // Both insect shapes are the same picture, yet each gets its own mask.
    EXPECT_NE(var_get(V_insect_mask), var_get(V_insect_mask_b));
    EXPECT_EQ(var_get(V_insect_splat_shapes, 3), in_road("bugD"));
    // The missing ticket leaves both the shape and the mask at 0, and loading still goes on to the
    // shapes checked below.
    EXPECT_EQ(var_get(V_ticket_shape), 0u);
    EXPECT_EQ(var_get(V_ticket_mask), 0u);
    EXPECT_EQ(var_get(V_game_over_shape), in_road("game"));
    EXPECT_TRUE(mask_of(var_get(V_game_over_mask), in_road("game")));
}

}  // namespace
