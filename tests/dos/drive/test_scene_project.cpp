#include "mem.h"
#include "place.h"
#include "road_builder.h"
#include "scene_project.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Entries of the builder's tables that the hand computations below use:
// sine_words[1..5] 2, 5, 6, 8, 10, [11] 22, [12] 25, [75] 197; depth words
// 2..5: 26, 39, 61, 89; half-width words 2..5: 925, 618, 393, 270;
// persp_values[11] 42965, [22] 48597, [23] 50321, [24] 48712, [25] 50436,
// [26] 52160, [27] 50551, [36] 56068; persp_thresholds[12] 436, [23] 601,
// [24] 616, [25] 641, [26] 706, [27] 896, [28] 1217, [37] 9857, [46] 28865;
// persp_values[45] shares its word with persp_thresholds[0], 256.

constexpr uint16_t ROAD = 0x3000;  // road stream in the data segment
constexpr uint16_t CAR = ROAD + 40;
constexpr uint16_t POISON = 0xEEEE;

uint16_t ds16(uint16_t off, int i) { return mem_rd16(img_ds(uint16_t(off + i))); }
int16_t ds16s(uint16_t off, int i) { return int16_t(ds16(off, i)); }
uint8_t ds8(uint16_t off, int i) { return mem_rd8(img_ds(uint16_t(off + i))); }

class Projection : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(mem, 0, sizeof mem);
        road_put_projection_tables();
        road_put_stream(ROAD, std::vector<uint8_t>(200, 0));
        road_put_car(CAR, -117, 0);
    }
    static void frame()
    {
        img_set(P_proj_position, img_get(P_road_position));
        project_road_main();
        project_road_mirror();
    }
    // The forward view of a road made of one code from end to end.
    static void project_uniform_road(uint8_t code, road_segment seg, int16_t view_turn)
    {
        road_put_segment(code, seg);
        road_put_stream(ROAD, std::vector<uint8_t>(200, code));
        road_put_car(CAR, -117, view_turn);
        img_set(P_main_step_end, 0);
        project_road_main();
    }
    static void poison_rows()
    {
        for (const proj_view* v : {&PROJ_MAIN, &PROJ_MIRROR})
            for (uint16_t a : {v->row_left_outer, v->row_left_inner, v->row_right_inner, v->row_right_outer})
                for (int r = 0; r < (v->mirror ? 18 : 111); r++)
                    mem_wr16(img_ds(uint16_t(a + 2 * r)), POISON);
    }
    // Rows of one view that the last projection wrote (any of the four).
    static std::vector<int> written_rows(const proj_view& v)
    {
        std::vector<int> rows;
        for (int r = 0; r < (v.mirror ? 18 : 111); r++)
            for (uint16_t a : {v.row_left_outer, v.row_left_inner, v.row_right_inner, v.row_right_outer})
                if (ds16(a, 2 * r) != POISON) {
                    rows.push_back(r);
                    break;
                }
        return rows;
    }
};

TEST_F(Projection, SineByQuadrant)
{
    // clang-format off
    struct {
        int16_t angle;
        int16_t sine;
    } cases[] = {
        {0x0000, 0},       {0x1EFF, 65},       {89 * 256, 227},   {90 * 256, 230},
        {91 * 256, 227},   {127 * 256, 139},   {-1, -2},          {-37 * 256, -90},
        {-22783, -227},    {-22785, -230},     {-89 * 256, -227}, {-90 * 256, -230},
        {-91 * 256, -227}, {-32768, -137},     {2 * 256 + 255, 5},
    };
    // clang-format on
    for (auto c : cases)
        EXPECT_EQ(proj_sin(c.angle), c.sine) << c.angle;
}

TEST_F(Projection, RowOffsetByHand)
{
    struct {
        int16_t lateral, depth, height;
        int row;
        bool below;
    } cases[] = {
        // 39 x 256 / 15 = 665 > 634: from entry 46 down, threshold 25 (641)
        // is the first not above it: 48712 x 12 / 39 = 14988, >> 8 = 58
        {-15, 39, -12, 58, true},
        // 443: from 24 down to entry 12; q clamps at 17919
        {-15, 26, -12, 69, true},
        // no sideways offset: entry 23 at any depth: 50321 x 20 / 100 = 10064
        {0, 100, 20, 39, false},
        // depth below the offset: 300 x 256 / 100 = 768, entry 26 (706):
        // 50436 x 90 / 300 = 15130
        {300, 100, -90, 59, true},
        // ratio 76800 beyond 16 bits: entry 23: 50321 x 9000 / 30000 = 15096
        {30000, 100, 9000, 58, false},
        // 34133 is negative as a signed word: searched from 24, entry 24
        // (616): 50321 x 700 / 2000 = 17612
        {15, 2000, 700, 68, false},
        // 30720: entry 46 (28865), whose factor word is threshold 0:
        // 256 x 700 / 1200 = 149
        {10, 1200, 700, 0, false},
        {5, 0, -3, 69, true},
        {7, -5, 3, 69, false},
        // depth 1: ratio 768, entry 26: 50436 x 1 / 3 = 16812
        {3, 1, 1, 65, false},
        // 50321 x 10 / 1 is beyond 16 bits
        {0, 1, 10, 69, false},
        // level with the eye is not below it: 50321 x 0
        {5, 100, 0, 0, false},
        // ratio 640 (5 x 256 / 2), searched from 46 down to entry 24 (616);
        // 641 would take entry 25: 50321 / 5 = 10064
        {5, 2, 1, 39, false},
        {2, 5, -1, 39, true},
    };
    for (auto c : cases) {
        bool below = !c.below;
        EXPECT_EQ(proj_y_core(c.lateral, c.depth, c.height, below), c.row) << c.lateral << " " << c.depth;
        EXPECT_EQ(below, c.below) << c.lateral << " " << c.depth;
    }
}

TEST_F(Projection, RowSearchStopsAtTheFirstThreshold)
{
    // A threshold table that starts above every ratio: the search ends at
    // entry 0 and takes the word before the factors.
    for (int t = 0; t < 47; t++)
        img_set(P_persp_thresholds, t, uint16_t(60000 + t));
    mem_wr16(img_ds(uint16_t(img_off(P_persp_values) - 2)), 2560);
    bool below = false;
    EXPECT_EQ(proj_y_core(20, 100, 50, below), 5);  // 2560 x 50 / 100 = 1280
}

TEST_F(Projection, OnlyRatiosAbove634SearchFromTheTop)
{
    // A low threshold at entry 40 is found only from entry 46: factor 39,
    // 57907, instead of entry 24's 50321. Ratios 634 and 635: offset 256 at
    // depths 634 and 635.
    img_set(P_persp_thresholds, 40, 100);
    bool below = false;
    EXPECT_EQ(proj_y_core(256, 634, 100, below), 31);  // 50321 x 100 / 634 = 7937
    EXPECT_EQ(proj_y_core(256, 635, 100, below), 35);  // 57907 x 100 / 635 = 9119
}

TEST_F(Projection, EdgeSpanLimits)
{
    struct {
        int16_t x0, x1;
        int b, n;
        int16_t x_min, x_max;
        std::vector<int16_t> rows;
    } cases[] = {
        // shallow: one unit every other row
        {10, 13, 6, 6, 0, 321, {10, 10, 11, 11, 12, 12}},
        // shallow, shrinking into the minimum: the rest at the limit
        {5, 0, 10, 10, 3, 321, {5, 5, 4, 4, 3, 3, 3, 3, 3, 3}},
        // steep: each row gets the x where the error passes half a step
        {100, 90, 2, 2, 0, 321, {98, 93}},
        // steep, growing toward the maximum: stops short and fills with it
        {310, 330, 2, 2, 0, 315, {315, 315}},
        // starting at the limit: every row is the limit
        {315, 400, 3, 3, 0, 315, {315, 315, 315}},
        {241, 200, 2, 2, 240, 321, {240, 240}},
        // the error term is a byte: a 300-unit run counts 44 to the step
        {0, 300, 3, 3, 0, 321, {7, 22, 36}},
        // steep, one short of the limit: the first row still gets its x
        {314, 319, 3, 3, 0, 315, {314, 315, 315}},
        {316, 321, 3, 3, 0, 315, {315, 315, 315}},
        {241, 236, 3, 3, 240, 321, {241, 240, 240}},
        {239, 234, 3, 3, 240, 321, {240, 240, 240}},
        // steep, growing: the x one short of the limit is still written
        {300, 307, 6, 5, 0, 303, {300, 301, 302, 303, 303}},
        // shallow, growing: the limit taken as the x reaches it
        {310, 313, 6, 7, 0, 312, {310, 310, 311, 311, 312, 312, 312}},
        // one row, and none
        {10, 13, 6, 1, 0, 321, {10}},
        {10, 13, 6, 0, 0, 321, {}},
    };
    const uint16_t arr = PROJ_MAIN.row_left_outer;
    for (const auto& c : cases) {
        poison_rows();
        img_set(P_proj_x_min, uint16_t(c.x_min));
        img_set(P_proj_x_max, uint16_t(c.x_max));
        interp_edge_span(arr, c.x0, c.x1, c.b, c.n, 20);
        for (int k = 0; k < c.n; k++)
            EXPECT_EQ(ds16s(arr, 2 * (20 + k)), c.rows[k]) << c.x0 << " -> " << c.x1 << " row " << k;
        EXPECT_EQ(ds16(arr, 2 * 19), POISON);
        EXPECT_EQ(ds16(arr, 2 * (20 + c.n)), POISON);
    }
}

TEST_F(Projection, StraightLevelRoadProjectsEveryStepOnce)
{
    poison_rows();
    project_road_main();
    EXPECT_EQ(img_get(P_proj_first_changed), 2);
    EXPECT_EQ(img_get(P_main_step_end), 80);
    // lateral -117 >> 3 = -15, height -12, depths 26, 39, 61, 89
    const int rows[] = {111, 100, 82, 68};
    for (int s = 1; s <= 4; s++)
        EXPECT_EQ(ds8(PROJ_MAIN.step_rows, 2 * s), rows[s - 1]) << s;
    const uint8_t top = img_get(P_main_top_row);
    EXPECT_EQ(top, ROAD_HORIZON_MAIN);
    std::vector<int> expect;
    for (int r = top; r <= 110; r++)
        expect.push_back(r);
    EXPECT_EQ(written_rows(PROJ_MAIN), expect);

    project_road_mirror();
    EXPECT_EQ(img_get(P_mirror_step_end), 50);
    EXPECT_FALSE(written_rows(PROJ_MIRROR).empty());
}

TEST_F(Projection, ARisingBendByHand)
{
    // Curve 5 and slope 100 on every segment: the slope angle grows by 400 a
    // step (sines 2, 6, 8), the heading by 320 (sines 2, 5, 6).
    project_uniform_road(5, {5, 100, 0}, 0);
    const int16_t heights[] = {-12, -10, -4, 4};
    const int16_t offsets[] = {-15, -11, -1, 11};
    for (int s = 0; s <= 3; s++) {
        EXPECT_EQ(ds16s(PROJ_MAIN.heights, 2 * s), heights[s]) << s;
        EXPECT_EQ(ds16s(PROJ_MAIN.x_offsets, 2 * s), offsets[s]) << s;
    }
    // Step 1: ratio 26 x 256 / 11 = 605, threshold 23: 48597 x 10 / 26 is
    // beyond 17919: 69 below the horizon. Step 2: 9984, threshold 37:
    // 56068 x 4 / 39 = 5750: 22 below. Step 3, above the eye: 1419,
    // threshold 28: 50551 x 4 / 61 = 3314: 12 above.
    const int rows[] = {111, 64, 30};
    // x = 11 x 600 / 26 = 253 left of 644; half widths 925, 618, 393 and
    // outer ones 1156, 773, 491; each edge a quarter, rounded down.
    struct {
        int16_t centre, left_outer, left_inner, right_inner, right_outer;
    } edges[] = {
        {97, -192, -134, 329, 386},  // 391
        {157, -36, 2, 311, 350},     // 629
        {188, 65, 89, 286, 310},     // 752
    };
    for (int s = 1; s <= 3; s++) {
        const auto& e = edges[s - 1];
        EXPECT_EQ(ds8(PROJ_MAIN.step_rows, 2 * s), rows[s - 1]) << s;
        EXPECT_EQ(ds16s(PROJ_MAIN.step_centres, 2 * s), e.centre) << s;
        EXPECT_EQ(ds16s(PROJ_MAIN.step_left_outer, 2 * s), e.left_outer) << s;
        EXPECT_EQ(ds16s(PROJ_MAIN.step_left_inner, 2 * s), e.left_inner) << s;
        EXPECT_EQ(ds16s(PROJ_MAIN.step_right_inner, 2 * s), e.right_inner) << s;
        EXPECT_EQ(ds16s(PROJ_MAIN.step_right_outer, 2 * s), e.right_outer) << s;
    }
    // Step 3's right outer edge is the first left of 321, so the edge limit
    // stays 321 up to there.
    EXPECT_GE(img_get(P_main_min_right_step), 6);

    // Rows 64..110 lie between steps 2 and 1. The left edges run off the
    // screen's left (the inner one keeps 1 for one row); the right outer
    // edge starts at 350 and is then held at 321; the right inner one
    // climbs 18 units over the 47 rows.
    const int16_t right_inner[] = {311, 311, 312, 312, 313, 313, 313, 314, 314, 314, 315, 315, 316};
    for (int r = 64; r <= 110; r++) {
        EXPECT_EQ(ds16s(PROJ_MAIN.row_left_outer, 2 * r), 0) << r;
        EXPECT_EQ(ds16s(PROJ_MAIN.row_left_inner, 2 * r), r == 64 ? 1 : 0) << r;
        EXPECT_EQ(ds16s(PROJ_MAIN.row_right_outer, 2 * r), r == 64 ? 350 : 321) << r;
        if (r <= 76) {
            EXPECT_EQ(ds16s(PROJ_MAIN.row_right_inner, 2 * r), right_inner[r - 64]) << r;
        }
    }
}

TEST_F(Projection, MirrorRowsAndEdgesByHand)
{
    project_road_main();
    poison_rows();
    project_road_mirror();
    // Offset -15 and height -12 on every step. Ratios 443, 665, 1041, 1518:
    // factors 42965, 48712, 52160, 50551; rows 69, 58, 40, 26 below, a
    // quarter of that under horizon 1.
    const int rows[] = {18, 15, 11, 7};
    for (int s = 1; s <= 4; s++)
        EXPECT_EQ(ds8(PROJ_MIRROR.step_rows, 2 * s), rows[s - 1]) << s;
    // x = 15 x 150 / depth left of 1122; half the half widths: 462, 309.
    struct {
        int16_t centre, left_outer, left_inner, right_inner, right_outer;
    } edges[] = {
        {259, 114, 143, 374, 403},  // 1036
        {266, 169, 189, 343, 362},  // 1065
    };
    for (int s = 1; s <= 2; s++) {
        const auto& e = edges[s - 1];
        EXPECT_EQ(ds16s(PROJ_MIRROR.step_centres, 2 * s), e.centre) << s;
        EXPECT_EQ(ds16s(PROJ_MIRROR.step_left_outer, 2 * s), e.left_outer) << s;
        EXPECT_EQ(ds16s(PROJ_MIRROR.step_left_inner, 2 * s), e.left_inner) << s;
        EXPECT_EQ(ds16s(PROJ_MIRROR.step_right_inner, 2 * s), e.right_inner) << s;
        EXPECT_EQ(ds16s(PROJ_MIRROR.step_right_outer, 2 * s), e.right_outer) << s;
    }
    // Step 4's right outer edge, (1097 + 169) / 4, is the first left of 321,
    // so the edge limit stays 321 up to there.
    EXPECT_EQ(ds16s(PROJ_MIRROR.step_right_outer, 8), 316);
    EXPECT_GE(img_get(P_mirror_min_right_step), 8);
    // Rows 15 and 16, between steps 2 and 1, are held inside the mirror's
    // columns 240..321.
    for (int r = 15; r <= 16; r++) {
        EXPECT_EQ(ds16s(PROJ_MIRROR.row_left_outer, 2 * r), 240) << r;
        EXPECT_EQ(ds16s(PROJ_MIRROR.row_left_inner, 2 * r), 240) << r;
        EXPECT_EQ(ds16s(PROJ_MIRROR.row_right_inner, 2 * r), 321) << r;
        EXPECT_EQ(ds16s(PROJ_MIRROR.row_right_outer, 2 * r), 321) << r;
    }
    EXPECT_EQ(ds16(PROJ_MIRROR.row_left_outer, 2 * 17), POISON);
}

TEST_F(Projection, WhereTheRoadTurnsAwayAndIsCut)
{
    // Straight for the first segments, then a bend of the given curve to the
    // end. Worked step by step: the top row and its step, the smallest left
    // outer edge falling leftwards and its row, the smallest right outer
    // edge with its row, step and top row then, and where the walk ends
    // (steps by their array index, twice the step).
    struct {
        bool mirror;
        int straight;
        int8_t curve;
        int16_t lateral;
        int end, top, top_step, min_left, min_left_row, min_right, min_right_row, min_right_step, min_right_top;
    } cases[] = {
        {false, 40, 0, -117, 80, 42, 46, 321, 140, 163, 42, 46, 42},
        // bending left from the seventh segment: the left edge falls back
        // from step 10 on (109 -> 108 ...), last at step 25 on the horizon
        {false, 6, -6, -117, 80, 42, 50, 70, 42, 78, 42, 50, 42},
        // sharper and later: the right edge reaches 5 at step 21 and -11 at
        // step 22, where the road is cut; the left edge was last lower at
        // step 20
        {false, 10, -20, -117, 46, 42, 40, 10, 42, -33, 42, 44, 42},
        // bending right: no right edge left of 321, and the left edge of
        // step 8 (333) passes it
        {false, 0, 10, -117, 18, 42, 8, 321, 140, 321, 111, 0, 0},
        // from the right of the road, bending right: step 1's right edge,
        // 254, is passed by the left edge of step 11 (262), not by step
        // 10's (254)
        {false, 0, 6, -300, 24, 45, 22, 321, 140, 254, 93, 2, 93},
        {true, 40, 0, -117, 50, 1, 28, 321, 30, 285, 1, 28, 1},
        {true, 0, 6, -117, 50, 1, 22, 321, 30, 320, 1, 22, 1},
    };
    for (const auto& c : cases) {
        const proj_view& v = c.mirror ? PROJ_MIRROR : PROJ_MAIN;
        road_put_segment(5, {c.curve, 0, 0});
        for (int k = -40; k < 60; k++)
            road_put_stream(uint16_t(CAR + k), {uint8_t(k >= 0 && k < c.straight ? 0 : 5)});
        mem_wr8(img_ds(v.min_right_top), 0);
        road_put_car(CAR, c.lateral, 0);
        mem_wr16(img_ds(v.step_end), 0);
        img_set(P_proj_position, CAR);
        if (c.mirror)
            project_road_mirror();
        else
            project_road_main();
        const std::string what = std::to_string(c.mirror) + " " + std::to_string(c.curve);
        EXPECT_EQ(ds16(v.step_end, 0), c.end) << what;
        EXPECT_EQ(ds8(v.top_row, 0), c.top) << what;
        EXPECT_EQ(ds16(v.top_step, 0), c.top_step) << what;
        EXPECT_EQ(ds16s(v.min_left, 0), c.min_left) << what;
        EXPECT_EQ(ds16(v.min_left_row, 0), c.min_left_row) << what;
        EXPECT_EQ(ds16s(v.min_right, 0), c.min_right) << what;
        EXPECT_EQ(ds16(v.min_right_row, 0), c.min_right_row) << what;
        EXPECT_EQ(ds16(v.min_right_step, 0), c.min_right_step) << what;
        EXPECT_EQ(ds8(v.min_right_top, 0), c.min_right_top) << what;
    }
}

// Bending left, a little right, then left again: the left outer edge falls
// from -41 to -44 at step 8 (row 47), rises to -43 and falls back to -44 at
// step 10 (row 45). Only an edge left of the recorded one moves the record.
TEST_F(Projection, ALeftEdgeFallingBackToTheRecordLeavesIt)
{
    road_put_segment(5, {-12, 0, 0});
    road_put_segment(6, {2, 0, 0});
    for (int k = -40; k < 60; k++)
        road_put_stream(uint16_t(CAR + k), {uint8_t(k < 2 ? 5 : (k < 4 ? 6 : 5))});
    road_put_car(CAR, -117, 0);
    mem_wr16(img_ds(PROJ_MAIN.step_end), 0);
    img_set(P_proj_position, CAR);
    project_road_main();
    EXPECT_EQ(ds16s(PROJ_MAIN.min_left, 0), -44);
    EXPECT_EQ(ds16(PROJ_MAIN.min_left_row, 0), 47);
}

TEST_F(Projection, MirrorStepsAboveTheEyeLieOnItsHorizon)
{
    // Slope 100: heights -10, -4, 4 behind the car too.
    road_put_segment(5, {0, 100, 0});
    road_put_stream(ROAD, std::vector<uint8_t>(200, 5));
    project_road_main();
    project_road_mirror();
    const int rows[] = {17, 5, 1};  // 64 and 19 below the eye, then above it
    for (int s = 1; s <= 3; s++)
        EXPECT_EQ(ds8(PROJ_MIRROR.step_rows, 2 * s), rows[s - 1]) << s;
}

TEST_F(Projection, FarSidewaysTheEdgesStopAtTheViewsLimit)
{
    // Turned 75 degrees (sine 197): offsets 379 forward and -409 in the
    // mirror at depth 26, beyond x 3200 and 800.
    road_put_car(CAR, -117, 19200);
    project_road_main();
    EXPECT_EQ(ds16s(PROJ_MAIN.x_offsets, 2), 379);
    EXPECT_EQ(ds16s(PROJ_MAIN.step_centres, 2), 961);     // 3844 / 4
    EXPECT_EQ(ds16s(PROJ_MAIN.step_left_inner, 2), 729);  // (3844 - 925) / 4
    EXPECT_EQ(ds16s(PROJ_MAIN.step_right_outer, 2), 1250);
    project_road_mirror();
    EXPECT_EQ(ds16s(PROJ_MIRROR.x_offsets, 2), -409);
    EXPECT_EQ(ds16s(PROJ_MIRROR.step_centres, 2), 80);      // 322 / 4
    EXPECT_EQ(ds16s(PROJ_MIRROR.step_left_inner, 2), -35);  // (322 - 462) / 4
    EXPECT_EQ(ds16s(PROJ_MIRROR.step_left_outer, 2), -64);  // (322 - 578) / 4
}

TEST_F(Projection, ADepthOfZeroPutsTheStepAtTheViewsLimit)
{
    struct {
        uint16_t depth;
        int16_t lateral, centre;
    } cases[] = {
        {0, -117, -639},       // 644 - 3200
        {0xFFF0, -117, -639},  // negative
        {1, -8, 11},           // 644 - 1 x 600
    };
    for (const auto& c : cases) {
        img_set(P_depth_table, 2, c.depth);
        road_put_car(CAR, c.lateral, 0);
        img_set(P_main_step_end, 0);
        project_road_main();
        EXPECT_EQ(ds16s(PROJ_MAIN.step_centres, 2), c.centre) << c.depth;
    }
}

TEST_F(Projection, AStepOnThePreviousRowTakesItsEdges)
{
    project_road_main();
    int copied = 0;
    for (int i = 4; i <= 78; i += 2) {
        if (ds8(PROJ_MAIN.step_rows, i) != ds8(PROJ_MAIN.step_rows, i - 2))
            continue;
        copied++;
        for (uint16_t a : {PROJ_MAIN.step_centres, PROJ_MAIN.step_left_outer, PROJ_MAIN.step_left_inner,
                           PROJ_MAIN.step_right_inner, PROJ_MAIN.step_right_outer})
            EXPECT_EQ(ds16(a, i), ds16(a, i - 2)) << i;
    }
    EXPECT_GT(copied, 0);
    // The far steps lie on the horizon row with ever smaller offsets, so
    // their edges would differ if they were projected.
    EXPECT_NE(ds16(PROJ_MAIN.x_offsets, 78), 0);
}

TEST_F(Projection, AnIdenticalFrameWritesNoRow)
{
    frame();
    poison_rows();
    // One segment on along the same straight road is the same picture.
    road_put_car(CAR + 1, -117, 0);
    img_set(P_proj_position, CAR + 1);
    project_road_main();
    EXPECT_EQ(img_get(P_proj_first_changed), 0);
    project_road_mirror();
    EXPECT_EQ(img_get(P_proj_first_changed), 0);
    EXPECT_TRUE(written_rows(PROJ_MAIN).empty());
    EXPECT_TRUE(written_rows(PROJ_MIRROR).empty());
    EXPECT_EQ(img_get(P_main_step_end), 80);
    EXPECT_EQ(img_get(P_mirror_step_end), 50);
    // The reused steps still find the top row: first reached at step 23.
    EXPECT_EQ(img_get(P_main_top_step), 46);
    EXPECT_EQ(img_get(P_main_fill_from_step), 46);
    EXPECT_EQ(img_get(P_proj_reuse_top), 1);  // the mirror's, projected last
}

TEST_F(Projection, OnlyStepsInsideTheLastWalkAreReused)
{
    project_road_main();
    // As if the last walk had ended after step 4: step 5 is projected again
    // although nothing changed, and so is every step after it.
    img_set(P_main_step_end, 10);
    mem_wr8(img_ds(uint16_t(PROJ_MAIN.step_rows + 10)), 0x77);
    mem_wr8(img_ds(uint16_t(PROJ_MAIN.step_rows + 8)), 0x66);
    project_road_main();
    EXPECT_EQ(img_get(P_proj_first_changed), 10);
    EXPECT_EQ(ds8(PROJ_MAIN.step_rows, 10), 62);
    EXPECT_EQ(ds8(PROJ_MAIN.step_rows, 8), 0x66);  // reused as it stands
    // With no last walk (after a reset) every step is projected and the
    // rows are filled again.
    img_set(P_main_step_end, 0);
    poison_rows();
    project_road_main();
    EXPECT_EQ(img_get(P_proj_first_changed), 2);
    EXPECT_EQ(ds8(PROJ_MAIN.step_rows, 8), 68);
    EXPECT_EQ(written_rows(PROJ_MAIN).size(), 111u - ROAD_HORIZON_MAIN);
}

TEST_F(Projection, AChangeRefillsFromTheFirstChangedStep)
{
    project_road_main();
    const int reused_rows[] = {111, 100, 82, 68};
    poison_rows();
    // The fifth segment ahead now bends: 64 x 20 = 1280, sin 5 degrees = 10.
    road_put_segment(1, {20, 0, 0});
    road_put_stream(CAR + 4, {1});
    img_set(P_proj_position, CAR);
    project_road_main();
    EXPECT_EQ(img_get(P_proj_first_changed), 10);
    EXPECT_EQ(int16_t(ds16(PROJ_MAIN.x_offsets, 10) - ds16(PROJ_MAIN.x_offsets, 8)), 20);
    for (int s = 1; s <= 4; s++)
        EXPECT_EQ(ds8(PROJ_MAIN.step_rows, 2 * s), reused_rows[s - 1]);
    EXPECT_EQ(img_get(P_proj_reuse_top), 68);
    EXPECT_EQ(img_get(P_main_fill_from_step), 8);
    const std::vector<int> rows = written_rows(PROJ_MAIN);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), img_get(P_main_top_row));
    EXPECT_EQ(rows.back(), 67);  // below the reused steps nothing is written
}

TEST_F(Projection, HeadingIsClampedForTheRestOfTheWalk)
{
    struct {
        int8_t curve;
        int16_t view_turn;
        int from_step;
        int16_t heading;
    } cases[] = {
        {127, 0, 3, 19200},    // 8128, 16256, then clamped
        {-128, 0, 3, -19200},  // -8192, -16384, then clamped
        {0, 25000, 1, 19200},  // the turn alone is beyond the limit
        {0, -30000, 1, -19200},
    };
    for (auto c : cases) {
        project_uniform_road(2, {c.curve, 0, 0}, c.view_turn);
        EXPECT_EQ(img_get(P_proj_heading), c.heading) << int(c.curve);
        // 2 x sin 75 degrees = 394 per step once clamped
        for (int s = c.from_step; 2 * s < img_get(P_main_step_end); s++)
            EXPECT_EQ(int16_t(ds16(PROJ_MAIN.x_offsets, 2 * s) - ds16(PROJ_MAIN.x_offsets, 2 * s - 2)),
                      c.heading > 0 ? 394 : -394)
                << int(c.curve) << " step " << s;
    }
}

TEST_F(Projection, MirrorLooksBackTurnedTheOtherWay)
{
    // Codes from 0x80 up are read unsigned: their records lie above 127.
    for (int k = 0; k < 100; k++) {
        road_put_segment(uint8_t(0x80 + k), {0, 0, uint8_t(k * 7 + 3)});
        road_put_stream(uint16_t(CAR - 50 + k), {uint8_t(0x80 + k)});
    }
    road_put_car(CAR, -117, 300);
    img_set(P_proj_position, CAR);
    project_road_main();
    EXPECT_EQ(img_get(P_proj_position), CAR + 39);
    for (int s = 1; s <= 39; s++)
        EXPECT_EQ(ds8(PROJ_MAIN.step_events, 2 * s), uint8_t((50 + s - 1) * 7 + 3)) << s;
    // 300 >> 8 = 1: 2 x 2
    EXPECT_EQ(int16_t(ds16(PROJ_MAIN.x_offsets, 2) - ds16(PROJ_MAIN.x_offsets, 0)), 4);

    project_road_mirror();
    EXPECT_EQ(img_get(P_proj_position), CAR - 2 - 24);
    for (int s = 1; s <= 24; s++)
        EXPECT_EQ(ds8(PROJ_MIRROR.step_events, 2 * s), uint8_t((50 - 2 - (s - 1)) * 7 + 3)) << s;
    // -300 >> 8 = -2: 2 x -5
    EXPECT_EQ(int16_t(ds16(PROJ_MIRROR.x_offsets, 2) - ds16(PROJ_MIRROR.x_offsets, 0)), -10);
    EXPECT_EQ(ds16s(PROJ_MIRROR.x_offsets, 0), -15);
}

TEST_F(Projection, PastTheFinishTheRoadIsCodeZero)
{
    road_put_segment(0, {0, 0, 0x33});
    road_put_segment(4, {0, 0, 0x44});
    road_put_stream(ROAD, std::vector<uint8_t>(200, 4));
    img_set(P_game_state, 2);
    img_set(P_finish_position, CAR + 5);
    project_road_main();
    for (int s = 1; s <= 39; s++)
        EXPECT_EQ(ds8(PROJ_MAIN.step_events, 2 * s), s <= 5 ? 0x44 : 0x33) << s;
}

TEST_F(Projection, ARoadBendingOffTheScreenIsCut)
{
    struct {
        int8_t curve;
        int16_t view_turn;
        int first_cut, end;  // step index where the right edge first reaches 0
    } cases[] = {
        {-10, 0, 12, 14},       // the walk stops right after the cut
        {-128, -19000, 2, 10},  // cut at once: the first four steps still go
    };
    for (auto c : cases) {
        project_uniform_road(3, {c.curve, 0, 0}, c.view_turn);
        EXPECT_EQ(img_get(P_main_step_end), c.end) << int(c.curve);
        EXPECT_EQ(img_get(P_main_min_right), -33) << int(c.curve);
        for (int i = 2; i < c.end; i += 2)
            EXPECT_EQ(ds16s(PROJ_MAIN.step_right_outer, i) <= 0, i >= c.first_cut) << int(c.curve) << " " << i;
        if (c.curve == -10) {
            // Rows 49..51, from the cut step (12) on, hold the right edges
            // at the cut's -33 + 6.
            for (int r = 49; r <= 51; r++) {
                EXPECT_EQ(ds16s(PROJ_MAIN.row_right_inner, 2 * r), -27) << r;
                EXPECT_EQ(ds16s(PROJ_MAIN.row_right_outer, 2 * r), -27) << r;
            }
        }
    }
}

}  // namespace
