// The 2-bit games' driving view: the span writer's words, the landscape
// band and the mirror's background at their boundary values, the road rows
// in their patterns, the dash, the road's cut on odd pixels and rows, and
// the sprite entries of the 2-bit table.

#include "cga_scene_builder.h"
#include "cga_test.h"
#include "gfx_common.h"
#include "scene_cockpit.h"
#include "scene_project.h"
#include "scene_road.h"
#include "scene_views.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

constexpr int BUF_W = 80, BUF_H = 112;

// A view's min_right and the words of the land pattern it gives.
struct land_case {
    int min_right, land_words;
};

class CgaScene : public CgaTest, protected SceneViews {
protected:
    void SetUp() override
    {
        CgaTest::SetUp();
        cga_put_scene_tables(cga_scene_uneven_tables());
        road = cga_put_road_buffer();
        select_road_buffer();
        reset_views();
    }
    // For each case: its min_right at the view's place, draw() over a
    // buffer of 0x3C bytes, then every byte against want(land words, byte
    // column, row).
    template <class F>
    void expect_land(uint16_t min_right, std::initializer_list<land_case> cases, void (*draw)(), F want) const
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.min_right);
            fill_buffer(0x3C);
            put16(min_right, 0, c.min_right);
            draw();
            for (int y = 0; y < BUF_H; ++y)
                for (int b = 0; b < BUF_W; ++b) {
                    SCOPED_TRACE(100 * y + b);
                    ASSERT_EQ(byte_at(b, y), want(c.land_words, b, y));
                }
        }
    }

    uint8_t* plane() const { return mem + far_linear(gfx_buffer_picture(road)) + 16; }
    uint8_t& byte_at(int col, int y) const { return plane()[BUF_W * y + col]; }
    void fill_buffer(uint8_t v) const { std::memset(plane(), v, BUF_W * BUF_H); }
    std::vector<int> pixel_row(int y) const
    {
        std::vector<int> r;
        for (int x = 0; x < 320; ++x)
            r.push_back(cga_pixel_of(byte_at(x / 4, y), x));
        return r;
    }
    std::vector<uint8_t> bytes() const { return {plane(), plane() + BUF_W * BUF_H}; }
    // The pixels that are not 0, row by row.
    std::vector<std::pair<int, int>> lit_pixels() const
    {
        std::vector<std::pair<int, int>> lit;
        for (int y = 0; y < BUF_H; ++y)
            for (int x = 0; x < 320; ++x)
                if (cga_pixel_of(byte_at(x / 4, y), x) != 0)
                    lit.emplace_back(x, y);
        return lit;
    }

    farptr road = 0;
};

// What a pixel of an expected row shows.
enum class px {
    old,
    ored,
    pat,
    zero,
    land,
    stripe,
    road,
    checker,
    lit
};
struct span {
    int from, to;  // pixels [from, to)
    px kind;
};

// Row y pixel by pixel: the old pixel of the buffer filled with 0x1B bytes
// is x & 3; the pattern in the span tests is 0xAAAA (pixel 2); the checker
// (0x88 bytes on even rows, 0x22 on odd ones) lights the pixels whose x has
// the row's parity.
std::vector<int> expect_row(int y, const std::vector<span>& spans, px rest = px::old)
{
    std::vector<int> r;
    for (int x = 0; x < 320; ++x) {
        px k = rest;
        for (const span& s : spans)
            if (x >= s.from && x < s.to)
                k = s.kind;
        const int old = x & 3;
        const int checker = ((x & 1) == (y & 1)) ? 2 : 0;
        const int v[] = {old, old | 2, 2, 0, 1, 2, 0, checker, 3};
        r.push_back(v[int(k)]);
    }
    return r;
}

TEST_F(CgaScene, SpanWordTable)
{
    struct fill_case {
        const char* what;
        int y, col, phase, first_x, x;
        bool complete;
        std::vector<span> want;
        int col_after, phase_after;
    };
    // clang-format off
    const fill_case cases[] = {
        {"inside one word", 50, 2, 3, 0, 21, false, {{19, 21, px::ored}, {21, 24, px::zero}}, 2, 5},
        {"ends on a word's last pixel: the next word cleared", 50, 2, 3, 0, 48, false,
         {{19, 24, px::ored}, {24, 48, px::pat}, {48, 56, px::zero}}, 6, 0},
        {"ends inside its last word", 51, 1, 5, 0, 43, false,
         {{13, 16, px::ored}, {16, 43, px::pat}, {43, 48, px::zero}}, 5, 3},
        {"past the row: to its end", 50, 1, 5, 0, 400, true, {{13, 16, px::ored}, {16, 320, px::pat}}, 40, 0},
        {"at or left of the first pixel", 50, 0, 0, 0, 0, false, {}, 0, 0},
        {"left of the cursor's word", 50, 2, 3, 0, 16, false, {}, 2, 3},
        {"mirror: not right of 240", 30, 30, 0, 240, 240, false, {}, 30, 0},
        {"mirror: the end word written", 30, 30, 0, 240, 250, false,
         {{240, 248, px::ored}, {248, 250, px::pat}, {250, 256, px::zero}}, 31, 2},
    };
    // clang-format on
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_buffer(0x1B);
        span_cursor cur = scene_span_start(c.y, c.col);
        cur.first_x = c.first_x;
        cur.pattern = 0xAAAA;
        img_set(P_span_phase, uint16_t(c.phase));
        EXPECT_EQ(fill_span_to(cur, int16_t(c.x)), c.complete);
        EXPECT_EQ(pixel_row(c.y), expect_row(c.y, c.want));
        EXPECT_EQ(pixel_row(c.y + 1), expect_row(c.y + 1, {}));
        EXPECT_EQ(cur.col, c.col_after);
        EXPECT_EQ(img_get(P_span_phase), c.phase_after);
    }
}

TEST_F(CgaScene, TheLastRowsSpanStaysInsideTheBuffer)
{
    uint8_t* after = plane() + BUF_W * BUF_H;
    after[0] = 0x77;
    after[1] = 0x78;
    fill_buffer(0x1B);
    span_cursor cur = scene_span_start(BUF_H - 1, 39);
    cur.pattern = 0xAAAA;
    EXPECT_TRUE(fill_span_to(cur, 320));
    EXPECT_EQ(pixel_row(BUF_H - 1), expect_row(BUF_H - 1, {{312, 320, px::ored}}));
    EXPECT_EQ(after[0], 0x77);
    EXPECT_EQ(after[1], 0x78);
}

// The checker's byte on row y.
uint8_t checker_byte(int y) { return (y & 1) ? 0x22 : 0x88; }

TEST_F(CgaScene, SceneryAboveTheRoadAtItsBoundaries)
{
    put8(PROJ_MAIN.top_row, 0, 60);
    // Every byte of rows 19..59, the mirror's included.
    expect_land(PROJ_MAIN.min_right,
                {{-25, 0}, {-24, 1}, {100, 16}, {287, 39}, {288, 40}, {32735, 40}, {32736, 0}, {-32768, 0}},
                fill_scenery_above_road, [](int land, int b, int y) {
                    return uint8_t(y < 19 || y >= 60 ? 0x3C : (b < 2 * land ? 0x55 : checker_byte(y)));
                });
}

TEST_F(CgaScene, MirrorBackgroundAtItsBoundaries)
{
    put8(PROJ_MIRROR.top_row, 0, 9);
    // Another clip than the mirror's: the background neither selects nor
    // clips the buffer.
    gfx_set_clip(road, 3, 50, 20, 100);
    expect_land(PROJ_MIRROR.min_right,
                {{231, 0}, {232, 1}, {300, 9}, {303, 9}, {304, 10}, {32751, 10}, {32752, 0}, {-5, 0}},
                draw_mirror_background, [](int land, int b, int y) {
                    if (y < 27 || y > 35 || b < 60)
                        return uint8_t(0x3C);
                    return uint8_t(b < 60 + 2 * land ? 0x55 : checker_byte(y));
                });
    EXPECT_EQ(img_get(P_proj_fill_row), 36);
    EXPECT_EQ(img_get(P_target_state, GW_CLIP_X0), 3);
    EXPECT_EQ(img_get(P_target_state, GW_CLIP_Y1), 100);
}

TEST_F(CgaScene, RoadRowsInTheirPatterns)
{
    fill_buffer(0xFF);  // last frame's picture: every pixel is rewritten
    put16(PROJ_MAIN.min_left, 0, 20);
    put16(PROJ_MAIN.min_left_row, 0, 101);  // doubled to 202: rows from 102
    put8(PROJ_MAIN.top_row, 0, 100);
    row_edges(PROJ_MAIN, 100, 37, 45, 203, 211);
    row_edges(PROJ_MAIN, 101, 38, 46, 205, 213);    // the same on an odd row
    row_edges(PROJ_MAIN, 102, 400, 410, 420, 430);  // left edge beyond the row
    row_edges(PROJ_MAIN, 103, -50, -10, -4, 5);     // the road left of 0
    row_edges(PROJ_MAIN, 104, 60, 68, 330, 340);    // right inner edge beyond 319
    row_edges(PROJ_MAIN, 105, 100, 101, 102, 103);  // edges in one word
    for (int r = 106; r <= 110; ++r)
        row_edges(PROJ_MAIN, r, 321, 321, 321, 321);
    draw_road_main();

    // clang-format off
    const std::vector<std::vector<span>> want = {
        {{0, 37, px::land}, {37, 45, px::stripe}, {45, 203, px::road}, {203, 211, px::stripe}, {211, 320, px::checker}},
        {{0, 38, px::land}, {38, 46, px::stripe}, {46, 205, px::road}, {205, 213, px::stripe}, {213, 320, px::checker}},
        {{0, 20, px::land}, {20, 320, px::checker}},
        {{0, 5, px::stripe}, {5, 320, px::checker}},
        {{0, 20, px::land}, {20, 60, px::checker}, {60, 68, px::stripe}, {68, 320, px::road}},
        {{0, 20, px::land}, {20, 100, px::checker}, {100, 101, px::stripe}, {101, 102, px::road},
         {102, 103, px::stripe}, {103, 320, px::checker}},
        {{0, 20, px::land}, {20, 320, px::checker}},
    };
    // clang-format on
    for (size_t k = 0; k < want.size(); ++k) {
        const int y = int(100 + k);
        SCOPED_TRACE(y);
        EXPECT_EQ(pixel_row(y), expect_row(y, want[k]));
    }
    EXPECT_EQ(pixel_row(110), expect_row(110, {{0, 20, px::land}, {20, 320, px::checker}}));
    EXPECT_EQ(pixel_row(99), std::vector<int>(320, 3));
}

TEST_F(CgaScene, DashFromItsTable)
{
    fill_buffer(0);
    plot_dash(2 * 50, 45);  // mask 1 marks two pixels
    EXPECT_EQ(pixel_row(50), expect_row(50, {{45, 47, px::lit}}, px::zero));
    fill_buffer(0);
    plot_dash(2 * 51, 10);
    EXPECT_EQ(pixel_row(51), expect_row(51, {{10, 11, px::lit}}, px::zero));
    EXPECT_EQ(byte_at(2, 51), 0x0C);
    // Over what the row holds already, the dash is ORed in.
    byte_at(2, 51) = 0x95;
    plot_dash(2 * 51, 10);
    EXPECT_EQ(byte_at(2, 51), 0x9D);
    const std::vector<uint8_t> before = bytes();
    plot_dash(2 * 52, -3);
    plot_dash(2 * 52, 320);
    EXPECT_EQ(bytes(), before);
}

// A walk of one step (step 2) that finds the cut there and nothing else:
// no dash and no post (segments passed 5), no traffic, no marker. The cut's
// pictures are one pixel of colour 3 with masks that keep everything.
void put_cut_step(const proj_view& v, int row, int min_right, int min_right_row)
{
    cga_picture mask, cut;
    mask.data = {0xFF};
    cut.data = {0xC0};
    cga_put_sprite(v.mirror ? 34 : 0, mask);
    cga_put_sprite(v.mirror ? 35 : 1, cut);
    img_set(P_segments_passed, 5);
    img_set(P_draw_position, 1000);
    SceneViews::put16(v.min_right_step, 0, 2);
    SceneViews::put16(v.step_end, 0, 6);
    SceneViews::put8(v.step_rows, 2, row);
    SceneViews::put16(v.step_right_outer, 2, 400);
    SceneViews::put16(v.min_right, 0, min_right);
    SceneViews::put16(v.min_right_row, 0, min_right_row);
}

TEST_F(CgaScene, RoadCutsOnOddPixelsAndRows)
{
    put_cut_step(PROJ_MAIN, 90, 100, 40);
    put_cut_step(PROJ_MIRROR, 16, 250, 11);
    fill_buffer(0);
    draw_road_main();
    draw_road_mirror();
    EXPECT_THAT(lit_pixels(), ::testing::ElementsAre(std::pair(251, 39), std::pair(101, 41)));
}

TEST_F(CgaScene, MirrorCutFromRowFifteenOnIsAtRowFortyThree)
{
    put_cut_step(PROJ_MIRROR, 17, 262, 15);
    fill_buffer(0);
    draw_road_mirror();
    EXPECT_THAT(lit_pixels(), ::testing::ElementsAre(std::pair(263, 43)));
}

// The sprite limits count the buffer's 80 bytes of four pixels: from the
// cut's step on, (min_right + 32) >> 2 bytes forward and (min_right + 16)
// >> 2 in the mirror; before it, all 80 bytes and 320 pixels.
TEST_F(CgaScene, SpriteLimitsInBytesOfFourPixels)
{
    put_cut_step(PROJ_MAIN, 90, 101, 40);
    fill_buffer(0);
    draw_road_main();
    EXPECT_EQ(img_get(P_sprite_clip_bytes), 33);
    EXPECT_EQ(img_get(P_sprite_x_limit), 132);
    put_cut_step(PROJ_MIRROR, 16, 250, 11);
    draw_road_mirror();
    EXPECT_EQ(img_get(P_sprite_clip_bytes), 66);
    EXPECT_EQ(img_get(P_sprite_x_limit), 264);
    put16(PROJ_MAIN.min_right_step, 0, 0);  // a step the walk never reaches
    draw_road_main();
    EXPECT_EQ(img_get(P_sprite_clip_bytes), 80);
    EXPECT_EQ(img_get(P_sprite_x_limit), 320);
}

// Marker 1 of size 0 (entry 14) at the step's right outer edge, one row up
// by its hot spot: ORed onto the buffer, where the EGA game XORs.
TEST_F(CgaScene, RightMarkersAreOred)
{
    put_cut_step(PROJ_MAIN, 90, 400, 40);  // the cut's step, the cut off the view
    put16(PROJ_MAIN.step_right_outer, 2, 200);
    img_set(P_marker_pattern, 5, 0x0001);
    cga_picture marker;
    marker.hot_y = 1;
    marker.data = {0xF0};
    cga_put_sprite(14, marker);
    fill_buffer(0);
    byte_at(50, 89) = 0x3C;
    draw_road_main();
    EXPECT_EQ(byte_at(50, 89), 0xFC);
}

// Entries from 38 on are one lower than the EGA game's: the police stop
// picture, EGA entry 40, is entry 39 here, and the windscreen mask, EGA
// 263, is 262.
TEST_F(CgaScene, SpriteEntriesOfTheTwoBitTable)
{
    EXPECT_THAT(vk_sprite_list_starts, ::testing::ElementsAre(0, 116, 248, 273));
    cga_picture keep, stop, wrong;
    keep.w = 20;
    keep.h = 1;
    keep.own_y = 30;
    keep.data.assign(20, 0xFF);
    cga_put_sprite(262, keep);
    stop.w = 2;
    stop.own_x = 8;
    stop.own_y = 30;
    stop.data = {0x1B, 0xE4};
    cga_put_sprite(39, stop);
    wrong = stop;
    wrong.data = {0xFF, 0xFF};
    cga_put_sprite(40, wrong);
    img_set(P_police_state, 6);
    img_set(P_police_counter, 0);
    img_set(P_game_state, 1);
    fill_buffer(0);
    draw_buffer_overlays();
    std::vector<int> want(320, 0);
    const int stop_pixels[] = {0, 1, 2, 3, 3, 2, 1, 0};
    for (int k = 0; k < 8; ++k)
        want[size_t(8 + k)] = stop_pixels[k];
    EXPECT_EQ(pixel_row(30), want);
}

// With no sprites drawn but the one under test, the dashboard's moving
// parts leave only what the 2-bit games do differently.
class CgaDash : public CgaScene {
protected:
    void SetUp() override
    {
        CgaScene::SetUp();
        img_set(P_wheel_state, 1);  // centred, as the steering
        img_set(P_steering, 0);
        img_set(P_rpm_dirty, 0);
    }
};

TEST_F(CgaDash, TheHandsSaveAreaStartsOnAByteOfFourPixels)
{
    img_set(P_wheel_x, 151);
    img_set(P_wheel_y, 120);
    img_set(P_hand_dx_table, 0, 0);
    draw_dashboard_dynamic();
    EXPECT_EQ(int16_t(img_get(P_hand_saved_x)), 148);
    img_set(P_wheel_x, 154);
    draw_dashboard_dynamic();
    EXPECT_EQ(int16_t(img_get(P_hand_saved_x)), 152);
    // Two pixels left of the hand, rounded down to four, a pixel at a time.
    const int saved[] = {148, 148, 148, 148, 152, 152, 152, 152, 156};
    for (int k = 0; k < 9; ++k) {
        img_set(P_wheel_x, 150 + k);
        draw_dashboard_dynamic();
        EXPECT_EQ(int16_t(img_get(P_hand_saved_x)), saved[k]) << 150 + k;
    }
}

// q = (3300 / 8) / 100 = 4: the first bar picture cut at byte 20 + 4 - 9,
// where the EGA game would draw its third picture whole.
TEST_F(CgaDash, TheDigitalRpmBarIsTheFirstPictureCutByTheRpm)
{
    const farptr panel = gfx_create_buffer(20, 4, 0);
    img_set(P_panel_buffer, panel);
    mem_wr32(img_addr(P_panel_buffer) + 4, gfx_buffer_picture(panel));
    const int16_t geometry[4] = {0, 150, 4, 20};
    for (int k = 0; k < 4; ++k)
        img_set(P_dash_geometry, k, uint16_t(geometry[k]));
    cga_picture bar;
    bar.w = 20;
    bar.data.assign(20, 0xFF);
    cga_put_sprite(284, bar);  // the EGA game's entry 285
    bar.data.assign(20, 0x55);
    cga_put_sprite(286, bar);
    img_set(P_instrument_flag, 0);
    img_set(P_speed, 0);
    img_set(P_rpm, 3300);
    img_set(P_rpm_dirty, 1);
    draw_dashboard_dynamic();
    const uint8_t* row = mem + far_linear(gfx_buffer_picture(panel)) + 16;
    for (int b = 0; b < 20; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(row[b], b < 15 ? 0xFF : 0);
    }
}

}  // namespace
