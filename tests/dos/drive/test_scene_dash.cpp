#include "scene_test.h"

#include <set>
#include <utility>

namespace {

using pixels = std::set<std::pair<int, int>>;

constexpr int16_t PANEL_X = 64, PANEL_Y = 150;
constexpr int WHEEL_X = 151, WHEEL_Y = 120;  // the hand stays clear of the panel

// One pixel of colour d + 1 (a digit's picture).
gfx_picture digit_picture(int d)
{
    gfx_picture p;
    for (int k = 0; k < 4; ++k)
        p.data.push_back(((d + 1) >> k) & 1 ? 0x80 : 0);
    return p;
}

class SceneDash : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene_dash d;
        d.panel = solid(20, 40, 0, PANEL_X, PANEL_Y);
        d.gearbox = solid(1, 1, 0, 0, 0);
        scene_put_dash(d);
        for (int e = 264; e <= 270; ++e)
            scene_put_sprite(e, [e] {
                gfx_picture p = scene_code_picture(e);
                p.own_x = 0;
                p.own_y = 190;
                return p;
            }());
        for (int e : {256, 257, 258, 259, 260, 261})  // needle panels' wheels: keep everything
            scene_put_sprite(e, solid(1, 1, e % 2 ? 15 : 0, 0, 0));
        for (int d = 0; d < 10; ++d)
            scene_put_sprite(274 + d, digit_picture(d));
        // A hand four pixels wide, so the save area of two bytes from x - 2
        // covers it wherever it stands.
        gfx_picture hand = solid(1, 2, 9, 0, 0), mask = solid(1, 2, 15, 0, 0);
        for (size_t k = 0; k < hand.data.size(); ++k) {
            hand.data[k] &= 0xF0;
            mask.data[k] = 0x0F;
        }
        scene_put_sprite(250, hand);
        scene_put_sprite(251, mask);
        gfx_picture left = gfx_uneven_picture(3, 5, {1, 2, 4, 8}, 7);
        left.own_x = 40;
        left.own_y = 160;
        scene_put_sprite(272, left);
        gfx_picture right = gfx_uneven_picture(2, 4, {1, 2, 4, 8}, 9);
        right.own_x = 264;
        right.own_y = 158;
        scene_put_sprite(273, right);
        scene_put_hand_save(2, 4);
        // The last x offset shares its byte with the first y offset.
        for (int k = 0; k <= 60; ++k)
            img_set(P_hand_dx_table, k, uint8_t(k * 7 % 23 + 1));
        for (int k = 0; k <= 60; ++k)
            img_set(P_hand_dy_table, k, uint8_t(k * 5 % 11));
        img_set(P_wheel_x, WHEEL_X);
        img_set(P_wheel_y, WHEEL_Y);
        img_set(P_wheel_state, 1);
        img_set(P_rpm_dirty, 0);
        img_set(P_rpm_limit, 7130);
        select_screen();
    }
    // Pixels of the panel's area that are not colour 0.
    static pixels lit_panel()
    {
        pixels out;
        for (int y = PANEL_Y; y < PANEL_Y + 40; ++y)
            for (int x = PANEL_X; x < PANEL_X + 160; ++x)
                if (gfx_screen_pixel(x, y) != 0)
                    out.insert({x - PANEL_X, y - PANEL_Y});
        return out;
    }
    // Putting back what the hand covers leaves the screen as it was, but for
    // the radar lamp (byte 0 of row 190).
    static void expect_screen_back(const std::vector<uint8_t>& before)
    {
        blit_copy_raw(img_ptr(P_hand_save), int16_t(img_get(P_hand_saved_x)),
                      int16_t(img_get(P_hand_saved_y)));
        std::vector<uint8_t> after = screen_bytes();
        for (int p = 0; p < 4; ++p)
            after[size_t(p * 8000 + 190 * 40)] = before[size_t(p * 8000 + 190 * 40)];
        EXPECT_EQ(after, before);
    }
    static uint16_t tip(int x, int y) { return uint16_t((y + PANEL_Y) << 8 | (x + PANEL_X)); }
};

TEST_F(SceneDash, NeedleTips)
{
    img_set(P_instrument_flag, 1);
    // Every tip at its pivot but the one the case reads: the speedometer's
    // a vertical needle up to row 2, the tachometer's a level one to x 40.
    struct needle_case {
        uint16_t speed, car, rpm, limit;
        int speed_at, rpm_at;
    };
    const needle_case cases[] = {
        {0x2A40, 0, 5000, 7130, 42, 78},
        {0xC800, 0, 9000, 7130, 160, 111},  // above the limit: the limit's tip
        {0x2A00, 2, 700, 7130, 24, 10},     // car 2 starts 18 later
        {0x1100, 2, 0, 7130, 0, 0},
        {0xFA00, 2, 0xFFFF, 0xFFFF, 160, 1023},  // past the table, still in the image
    };
    for (const needle_case& c : cases) {
        SCOPED_TRACE(c.speed);
        for (int k = 0; k <= 160; ++k)
            img_set(P_speedo_table, k, tip(13, 9));
        for (int k = 0; k <= 1023; ++k)
            img_set(P_tach_table, k, tip(29, 11));
        img_set(P_speedo_table, c.speed_at, tip(13, 2));
        img_set(P_tach_table, c.rpm_at, tip(40, 11));
        img_set(P_speed, c.speed);
        img_set(P_selected_car, c.car);
        img_set(P_rpm, c.rpm);
        img_set(P_rpm_limit, c.limit);
        img_set(P_rpm_dirty, 1);
        draw_dashboard_dynamic();
        pixels want;
        for (int y = 2; y <= 9; ++y)
            want.insert({13, y});
        for (int x = 29; x <= 40; ++x)
            want.insert({x, 11});
        EXPECT_EQ(lit_panel(), want);
        EXPECT_EQ(img_get(P_rpm_dirty), 0);
        EXPECT_EQ(gfx_screen_pixel(PANEL_X + 13, PANEL_Y + 5), 15);  // colour 255 sets every plane
    }
}

TEST_F(SceneDash, InstrumentsOnlyWhenDirty)
{
    img_set(P_instrument_flag, 1);
    pattern_screen();
    const std::vector<uint8_t> before = screen_bytes();
    img_set(P_stage_clock, 0);
    draw_dashboard_dynamic();
    // Only the radar lamp and the hand changed.
    expect_screen_back(before);
}

TEST_F(SceneDash, DigitalReadouts)
{
    img_set(P_instrument_flag, 0);
    // Speed bar: a column of colour 1 at x 136 down to row 35; rpm bars
    // below it.
    scene_put_sprite(284, solid(1, 36, 1, 136, 0));
    scene_put_sprite(285, solid(20, 1, 2, 0, 38));
    for (int d = 1; d <= 3; ++d)
        scene_put_sprite(285 + d, solid(1, 1, 4, int16_t(16 * d), 36));
    struct digital_case {
        uint16_t speed, rpm;
        std::vector<std::pair<int, int>> digits;  // screen x, digit
        int bar_top;                              // first row of the speed bar
        int rpm_bar;                              // 285: bytes drawn; else the picture
        int rpm_bytes;
    };
    const digital_case cases[] = {
        {0x8E00, 10500, {{76, 1}, {82, 4}, {88, 2}, {185, 9}, {191, 9}}, 5, 285, 20},  // 86 at most
        {0x0700, 850, {{88, 7}, {191, 8}}, 37, 285, 16},                               // d 0
        {0x2300, 4321, {{82, 3}, {88, 5}, {185, 4}, {191, 3}}, 25, 285, 18},           // q 5
        {0x6400, 3300, {{76, 1}, {82, 0}, {88, 0}, {185, 3}, {191, 3}}, 5, 287, 0},    // q 4
        {0x6300, 7900, {{82, 9}, {88, 9}, {185, 7}, {191, 9}}, 5, 285, 20},            // 7200 at most: d 4
        {0x4A00, 6500, {{82, 7}, {88, 4}, {185, 6}, {191, 5}}, 10, 285, 20},           // q 8: d 4, even
        {0x0100, 700, {{88, 1}, {191, 7}}, 39, 285, 16},                               // q 0
        {0x1000, 1700, {{82, 1}, {88, 6}, {185, 1}, {191, 7}}, 33, 286, 0},            // q 2
        {0x5600, 5000, {{82, 8}, {88, 6}, {185, 5}, {191, 0}}, 5, 288, 0},             // q 6
        // Past 189 the tens of s - 100 run on from 0.
        {0xBE00, 6000, {{76, 1}, {82, 9}, {88, 0}, {185, 6}, {191, 0}}, 5, 285, 19},  // q 7
        {0xC800, 3100, {{76, 1}, {82, 0}, {88, 0}, {185, 3}, {191, 1}}, 5, 285, 17},  // q 3
        {0xFF00, 9999, {{76, 1}, {82, 5}, {88, 5}, {185, 9}, {191, 9}}, 5, 285, 20},
    };
    for (const digital_case& c : cases) {
        SCOPED_TRACE(c.speed);
        img_set(P_speed, c.speed);
        img_set(P_rpm, c.rpm);
        img_set(P_rpm_dirty, 1);
        draw_dashboard_dynamic();
        for (int x : {76, 82, 88, 185, 191}) {
            int want = 0;
            for (auto [dx, d] : c.digits)
                if (dx == x)
                    want = d + 1;
            EXPECT_EQ(gfx_screen_pixel(x, PANEL_Y + 32), want) << x;
        }
        for (int y = 0; y < 36; ++y)
            EXPECT_EQ(gfx_screen_pixel(PANEL_X + 136, PANEL_Y + y), y >= c.bar_top ? 1 : 0) << y;
        for (int col = 0; col < 20; ++col)
            EXPECT_EQ(gfx_screen_pixel(PANEL_X + 8 * col, PANEL_Y + 38),
                      c.rpm_bar == 285 && col < c.rpm_bytes ? 2 : 0)
                << col;
        for (int d = 1; d <= 3; ++d)
            EXPECT_EQ(gfx_screen_pixel(PANEL_X + 16 * d, PANEL_Y + 36), c.rpm_bar == 285 + d ? 4 : 0) << d;
        EXPECT_EQ(int16_t(img_get(P_target_state, 8)), 0);
    }
}

TEST_F(SceneDash, WheelAndHandPutTheScreenBack)
{
    pattern_screen();
    const std::vector<uint8_t> before = screen_bytes();
    img_set(P_stage_clock, 8);
    img_set(P_draw_position, 0x3000);
    struct frame {
        int16_t steering;
        uint8_t state_after;
    };
    // Right, then left: two frames of overlays through the centre.
    const frame frames[] = {{-500, 2}, {1000, 1}, {1000, 0}, {0, 1}, {0, 1}};
    for (const frame& f : frames) {
        SCOPED_TRACE(f.steering);
        img_set(P_steering, f.steering);
        draw_dashboard_dynamic();
        EXPECT_EQ(img_get(P_wheel_state), f.state_after);
        const int k = std::min((f.steering < 0 ? -f.steering : f.steering) * 4 / 256, 60);
        const int dx = k * 7 % 23 + 1, dy = k * 5 % 11;
        const int x = f.steering >= 0 ? WHEEL_X - dx : WHEEL_X + dx, y = WHEEL_Y - dy;
        EXPECT_EQ(int16_t(img_get(P_hand_saved_x)), (x - 2) & ~7);
        EXPECT_EQ(int16_t(img_get(P_hand_saved_y)), y - 2);
        EXPECT_EQ(gfx_screen_pixel(x, y), 9);
        EXPECT_EQ(gfx_screen_pixel(x + 3, y + 1), 9);
    }
    EXPECT_EQ(img_get(P_hand_drawn), 1);
    expect_screen_back(before);
}

TEST_F(SceneDash, RadarLampByDistance)
{
    struct radar_case {
        uint16_t clock, radar, position;
        int entry;
        bool beep;
    };
    const radar_case cases[] = {
        {8, 0x3030, 0x3000, 267, true},  // 0x2F / 16 = 2
        {8, 0x3001, 0x3000, 265, true},
        {15, 0x3050, 0x3000, 269, true},
        {8, 0x3000, 0x3000, 264, false},  // passed
        {8, 0, 0x3000, 264, false},       // none
        {0, 0x3030, 0x3000, 270, false},  // blink phase
        {23, 0x3030, 0x3000, 270, false},
    };
    for (const radar_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock << " " << c.radar);
        img_set(P_snd_stream, 0);
        img_set(P_stage_clock, c.clock);
        mem_wr16(img_at(P_draw_lists, 88), c.radar);
        img_set(P_draw_position, c.position);
        draw_dashboard_dynamic();
        EXPECT_EQ(ega.planes[0][190 * 40], uint8_t(c.entry));
        EXPECT_EQ(ega.planes[1][190 * 40], 0x40 | (c.entry >> 8));
        EXPECT_EQ(img_get(P_snd_stream), c.beep ? img_ptr(P_sound_radar_beep) : 0u);
    }
}

}  // namespace
