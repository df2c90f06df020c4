/*
 * Checks how road, verge and background spans are painted into a three-plane, 112-row picture
 * buffer, both for the forward view and for the mirror window inside it. Each test puts row edges
 * or limits into the emulated memory, calls one drawing routine and compares whole buffer rows
 * with rows built from span lists. Spans are half open, so one that ends at 37 leaves pixel 37 to
 * the next. The forward view and the mirror share the buffer, so several tests also check that one
 * leaves the other's bytes alone.
 */
#include "scene_test.h"

namespace {

using SceneRoad = SceneTest;

// Plane numbers, used as the first member of a span. In the road rows P2 takes what lies left of
// the road, P1 what lies right of it, and P0 the strips between outer and inner edges; the road
// surface between the inner edges stays clear in all three.
enum {
    P0 = 0,
    P1 = 1,
    P2 = 2
};

TEST_F(SceneRoad, RowsFilledSpanBySpan)
{
    // Rows below 2 x 101 = 202 (as doubled min_left_row) ignore min_left.
    put16(PROJ_MAIN.min_left, 0, 20);
    // Stored undoubled here; drawing doubles it in place, hence the 202 read back at the end. Row
    // 102 (204 doubled) is the first to use min_left, so it splits at 20 where row 101 with the
    // same edges is P2 throughout.
    put16(PROJ_MAIN.min_left_row, 0, 101);
    put8(PROJ_MAIN.top_row, 0, 100);
    row_edges(PROJ_MAIN, 100, 37, 45, 203, 211);
    row_edges(PROJ_MAIN, 101, 400, 410, 420, 430);  // left edge beyond the row
    row_edges(PROJ_MAIN, 102, 400, 410, 420, 430);  // the same with min_left
    row_edges(PROJ_MAIN, 103, -50, -10, -4, 5);     // right road edge left of 0
    row_edges(PROJ_MAIN, 104, 60, 68, 330, 340);    // right inner edge beyond 319
    row_edges(PROJ_MAIN, 105, 100, 102, 104, 106);
    row_edges(PROJ_MAIN, 106, 100, 101, 102, 103);  // inner edges in one byte
    // Of these rows only 107 has an entry in the expected list.
    for (int r = 107; r <= 110; ++r)
        row_edges(PROJ_MAIN, r, 321, 321, 321, 321);
    draw_road_main();

    const std::vector<std::vector<span>> want = {
        {{P2, 0, 37}, {P0, 37, 45}, {P0, 203, 211}, {P1, 211, 320}},
        {{P2, 0, 320}},
        {{P2, 0, 20}, {P1, 20, 320}},
        {{P0, 0, 5}, {P1, 5, 320}},
        {{P2, 0, 20}, {P1, 20, 60}, {P0, 60, 68}},
        {{P2, 0, 20}, {P1, 20, 100}, {P0, 100, 102}, {P0, 104, 106}, {P1, 106, 320}},
        {{P2, 0, 20}, {P1, 20, 100}, {P0, 100, 101}, {P0, 102, 103}, {P1, 103, 320}},
        {{P2, 0, 20}, {P1, 20, 320}},
    };
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(100 + k);
        EXPECT_EQ(buffer_row(int(100 + k)), spans_row(want[k]));
    }
    EXPECT_EQ(buffer_row(99), spans_row({}));
    EXPECT_EQ(mem_rd8(img_addr(P_main_min_left_row)), 202);
}

// The cursor stands at pixel col * 8 + phase, and x is the exclusive end of the fill. From column
// 1, phase 5, the fill starts at pixel 13; ending at 250 leaves column 31, phase 2.
TEST_F(SceneRoad, SpanFillLimits)
{
    struct fill_case {
        int col, phase, first_x, x;
        bool complete;
        std::vector<span> want;
        int col_after, phase_after;
    };
    // With the cursor at pixel 19, x = 16 ends in the byte before and changes nothing. x = 17 ends
    // in the cursor's own byte, where the two masks share no pixel: nothing is drawn, yet the
    // phase still moves to 1.
    const fill_case cases[] = {
        {0, 0, 0, 0, false, {}, 0, 0},  // x <= 0
        {0, 0, 0, -7, false, {}, 0, 0},
        {2, 3, 0, 16, false, {}, 2, 3},                // last byte left of the cursor
        {2, 3, 0, 17, false, {}, 2, 1},                // the cursor's byte: start mask, then AND end mask
        {1, 5, 0, 400, true, {{P2, 13, 320}}, 40, 0},  // beyond 320: to the end
        {1, 5, 0, 320, true, {{P2, 13, 320}}, 40, 0},
        {3, 2, 0, 48, false, {{P2, 26, 48}}, 6, 0},  // ends on a byte's last pixel
        {30, 0, 240, 240, false, {}, 30, 0},         // mirror: not right of 240
        {30, 0, 240, 250, false, {{P2, 240, 250}}, 31, 2},
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.x);
        fill_buffer(0);
        span_cursor cur = scene_span_start(50, c.col);
        cur.first_x = c.first_x;
        // The phase lives in the emulated memory, not in the cursor, so it has to be set
        // separately before every fill.
        img_set(P_span_phase, c.phase);
        EXPECT_EQ(fill_span_to(cur, int16_t(c.x)), c.complete);
        EXPECT_EQ(buffer_row(50), spans_row(c.want));
        EXPECT_EQ(cur.col, c.col_after);
        EXPECT_EQ(img_get(P_span_phase), c.phase_after);
    }
}

TEST_F(SceneRoad, DashFromItsTable)
{
    // The row is passed doubled. Centre 45 is byte 5, pixel 5, and the dash goes into all three
    // planes.
    plot_dash(2 * 50, 45);  // dash_bits[5] marks two pixels
    EXPECT_EQ(buffer_row(50), spans_row({{P0, 45, 47}, {P1, 45, 47}, {P2, 45, 47}}));
    plot_dash(2 * 51, 10);
    EXPECT_EQ(buffer_row(51), spans_row({{P0, 10, 11}, {P1, 10, 11}, {P2, 10, 11}}));
    // A centre left of the buffer has no byte in its row.
    const std::vector<uint8_t> before = buffer_bytes();
    plot_dash(2 * 52, -3);
    EXPECT_EQ(buffer_bytes(), before);
}

TEST_F(SceneRoad, SceneryAboveTheRoad)
{
    struct scenery_case {
        int min_right;
        std::vector<span> row, beside_mirror;  // rows 19..26 and 45.., rows 27..44
    };
    // The split fits b = floor(min_right / 16) + 2, held to 0..20 and counted in 16-pixel units:
    // 100 gives 6 + 2 = 8, pixel 128, and -17 gives -2 + 2 = 0, so no P2 at all. The extreme
    // values check that the limits hold at the ends of the 16-bit range.
    const scenery_case cases[] = {
        {100, {{P2, 0, 128}, {P1, 128, 320}}, {{P2, 0, 128}, {P1, 128, 240}}},  // split at byte 16
        {-16, {{P2, 0, 16}, {P1, 16, 320}}, {{P2, 0, 16}, {P1, 16, 240}}},      // b = 1
        {220, {{P2, 0, 240}, {P1, 240, 320}}, {{P2, 0, 240}}},                  // b = 15
        {280, {{P2, 0, 304}, {P1, 304, 320}}, {{P2, 0, 240}}},                  // b = 19
        {300, {{P2, 0, 320}}, {{P2, 0, 240}}},                                  // b = 20
        {0x7FF0, {{P2, 0, 320}}, {{P2, 0, 240}}},
        {-17, {{P1, 0, 320}}, {{P1, 0, 240}}},  // b = 0
        {-33, {{P1, 0, 320}}, {{P1, 0, 240}}},
        {-32768, {{P1, 0, 320}}, {{P1, 0, 240}}},
    };
    put8(PROJ_MAIN.top_row, 0, 60);
    for (const scenery_case& c : cases) {
        SCOPED_TRACE(c.min_right);
        fill_buffer(0);
        // The mirror window and what lies below the road's top are kept.
        for (int y = 27; y <= 44; ++y)
            for (int p = 0; p < 3; ++p)
                for (int col = 30; col < 40; ++col)
                    mem_wr8(plane_lin(p, col, y), 0xA5);
        put16(PROJ_MAIN.min_right, 0, c.min_right);
        fill_scenery_above_road();
        // Beside the mirror the expected spans stop at 240; columns 30 to 39 must still hold the
        // 0xA5 pattern in every plane.
        row_bytes kept = spans_row(c.beside_mirror);
        for (auto& plane : kept)
            for (int col = 30; col < 40; ++col)
                plane[size_t(col)] = 0xA5;
        for (int y = 0; y < 112; ++y) {
            SCOPED_TRACE(y);
            if (y < 19 || y >= 60)
                EXPECT_EQ(buffer_row(y), spans_row({}));
            else if (y >= 27 && y <= 44)
                EXPECT_EQ(buffer_row(y), kept);
            else
                EXPECT_EQ(buffer_row(y), spans_row(c.row));
        }
    }
}

TEST_F(SceneRoad, MirrorBackgroundKeepsTheForwardView)
{
    struct mirror_case {
        int min_right;
        std::vector<span> row;
    };
    // Here the split is a finer one, at byte a = floor(min_right / 8) + 2: 263 gives 32 + 2 = 34,
    // pixel 272. Up to a = 30 the split is at or left of the window's first byte, so the whole
    // window is P1.
    const mirror_case cases[] = {
        {200, {{P1, 240, 320}}},                  // a = 27
        {231, {{P1, 240, 320}}},                  // a = 30
        {232, {{P2, 240, 248}, {P1, 248, 320}}},  // a = 31
        {240, {{P2, 240, 256}, {P1, 256, 320}}},  // a = 32
        {263, {{P2, 240, 272}, {P1, 272, 320}}},  // a = 34, a pixel short of 35
        {303, {{P2, 240, 312}, {P1, 312, 320}}},  // a = 39, a pixel short of 40
        {296, {{P2, 240, 312}, {P1, 312, 320}}},  // a = 39
        {304, {{P2, 240, 320}}},                  // a = 40
    };
    put8(PROJ_MIRROR.top_row, 0, 9);
    for (const mirror_case& c : cases) {
        SCOPED_TRACE(c.min_right);
        // A non-zero fill shows the difference between window bytes that are cleared and bytes
        // outside it that are not touched.
        fill_buffer(0x3C);
        put16(PROJ_MIRROR.min_right, 0, c.min_right);
        draw_mirror_background();
        for (int y = 0; y < 112; ++y) {
            SCOPED_TRACE(y);
            row_bytes want{};
            for (auto& plane : want)
                plane.fill(0x3C);
            if (y >= 27 && y <= 43) {
                // Top row 9 puts background in buffer rows 27 to 35; the window rows from 36 to 43
                // are cleared in all planes. Row 36 (27 + 9) is also what P_proj_fill_row must
                // hold afterwards.
                const row_bytes window = spans_row(y < 36 ? c.row : std::vector<span>{});
                for (int p = 0; p < 3; ++p)
                    for (int col = 30; col < 40; ++col)
                        want[size_t(p)][size_t(col)] = window[size_t(p)][size_t(col)];
            }
            EXPECT_EQ(buffer_row(y), want);
        }
        EXPECT_EQ(img_get(P_proj_fill_row), 36);
    }
}

TEST_F(SceneRoad, TopRowsPastTheBufferStayInside)
{
    fill_buffer(0);
    put8(PROJ_MAIN.top_row, 0, 200);
    put16(PROJ_MAIN.min_right, 0, 300);
    fill_scenery_above_road();
    EXPECT_EQ(buffer_row(110), spans_row({{P2, 0, 320}}));
    EXPECT_EQ(buffer_row(111), spans_row({}));
    // 27 + 40 would be row 67, so the fill has to stop at the window's last row, 43. Row 44 keeps
    // only what the scenery fill put beside the mirror.
    put8(PROJ_MIRROR.top_row, 0, 40);
    put16(PROJ_MIRROR.min_right, 0, 200);
    draw_mirror_background();
    EXPECT_EQ(buffer_row(43), spans_row({{P2, 0, 240}, {P1, 240, 320}}));
    EXPECT_EQ(buffer_row(44), spans_row({{P2, 0, 240}}));
}

TEST_F(SceneRoad, MirrorRowsFromByteThirty)
{
    // Mirror row 14 is buffer row 27 + 14 = 41.
    put8(PROJ_MIRROR.top_row, 0, 14);
    row_edges(PROJ_MIRROR, 14, 250, 258, 290, 298);
    row_edges(PROJ_MIRROR, 15, 200, 230, 300, 310);  // left edges left of the window
    // The left strip first marks pixels 244 to 251 in P0. The fill from 240 to 246 then replaces
    // byte 30, which drops 246 and 247, while 248 to 251 in the next byte survive.
    row_edges(PROJ_MIRROR, 16, 244, 252, 236, 246);  // right inner edge left of it
    const std::vector<uint8_t> forward_before = buffer_bytes(0, 30);
    draw_road_mirror();
    EXPECT_EQ(buffer_row(41), spans_row({{P2, 240, 250}, {P0, 250, 258}, {P0, 290, 298}, {P1, 298, 320}}));
    EXPECT_EQ(buffer_row(42), spans_row({{P0, 300, 310}, {P1, 310, 320}}));
    // The cursor jumps back to the window's first pixel, and the fill from there
    // rewrites its byte.
    EXPECT_EQ(buffer_row(43), spans_row({{P2, 240, 244}, {P0, 240, 246}, {P0, 248, 252}, {P1, 246, 320}}));
    EXPECT_EQ(buffer_row(40), spans_row({}));
    EXPECT_EQ(buffer_bytes(0, 30), forward_before);
}

}  // namespace
