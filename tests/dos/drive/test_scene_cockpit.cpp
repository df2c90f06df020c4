/*
 * Checks what the cockpit drawing leaves in EGA memory: the road buffer copied to the screen, the
 * overlays and windscreen mask drawn into that buffer, and the gear box on the panel. SceneCockpit
 * prepares a mask that changes nothing, and SceneGearBox adds a dash, a lever and its mask on top
 * of that. Each test sets the state variables first, calls the drawing routine, then compares
 * plane bytes or pixels with values worked out by hand.
 */
#include "scene_test.h"

#include "timer.h"

namespace {

// A plane holds 40 bytes a row, one for eight pixels, so pixel x is in byte x / 8.
uint8_t screen_byte(int p, int col, int y) { return ega.planes[p][y * 40 + col]; }

class SceneCockpit : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene_put_sprite(263, solid(1, 1, 15, 0, 0));  // a windscreen mask that keeps all
        img_set(P_speed, 0);
        img_set(P_rpm_dirty, 0);
        select_screen();
    }
};

TEST_F(SceneCockpit, PresentCopiesRoadRowsOnly)
{
    gfx_set_clip(screen, 0, 40, 19, 200);
    pattern_screen();
    const std::vector<uint8_t> before = screen_bytes();
    // One row more than is presented gets filled, so a copy running on into row 111 would show.
    // The sum wraps at 256 and differs by plane: plane 1, column 2, row 20 gives 60 + 10 + 70 =
    // 140.
    for (int y = 0; y < 112; ++y)
        for (int p = 0; p < 3; ++p)
            for (int col = 0; col < 40; ++col)
                mem_wr8(plane_lin(p, col, y), uint8_t(y * 3 + col * 5 + p * 70));
    present_road_buffer();
    for (int y = 0; y < 200; ++y)
        for (int p = 0; p < 4; ++p)
            for (int col = 0; col < 40; ++col) {
                // The clip's top bounds the copy at row 19. The fourth plane has no source in the
                // buffer and must keep the pattern.
                const bool copied = y >= 19 && y < 111 && p < 3;
                ASSERT_EQ(screen_byte(p, col, y),
                          copied ? uint8_t(y * 3 + col * 5 + p * 70) : before[size_t(p * 8000 + y * 40 + col)])
                    << p << " " << col << " " << y;
            }
    EXPECT_EQ(int16_t(img_get(P_target_state, 9)), 111);
    EXPECT_EQ(int16_t(img_get(P_target_state, 8)), 19);
}

TEST_F(SceneCockpit, OverlaysFinishTextAndPoliceStop)
{
    gfx_font font;
    gfx_put_printable_font(font, 0xE400);
    // sizeof counts the closing zero, so the loops below store the terminator too.
    const char first[] = "FINISH", second[] = "LAST STAGE DONE";
    for (size_t k = 0; k < sizeof first; ++k)
        mem_wr8(img_at(P_finish_texts, 0) + uint32_t(k), uint8_t(first[k]));
    for (size_t k = 0; k < sizeof second; ++k)
        mem_wr8(img_at(P_finish_texts, 1) + uint32_t(k), uint8_t(second[k]));
    scene_put_sprite(40, solid(2, 2, 6, 64, 50));
    struct overlay_case {
        uint8_t game_state;
        uint16_t stage;
        uint8_t reached, police, counter;
        int text_byte;  // first glyph's byte at row 80, -1 none
        bool police_stop;
    };
    // The text is centred on x 160 and starts at the byte holding its left edge: 136 / 8 = 17, and
    // 100 / 8 rounds down to 12. Stage 4 takes the second text, and none once the dealership is
    // reached. The police picture needs state 6 with the counter at 0.
    const overlay_case cases[] = {
        {2, 1, 0, 0, 0, 17, false},  // 160 - 4 x 6 = 136
        {2, 4, 0, 0, 0, 12, false},  // 160 - 4 x 15 = 100
        {2, 4, 1, 0, 0, -1, false},
        {2, 3, 1, 6, 0, 17, true},
        {0, 1, 0, 6, 1, -1, false},
        {1, 1, 0, 5, 0, -1, false},
    };
    for (const overlay_case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.game_state) << " " << c.stage << " " << int(c.police));
        select_road_buffer();
        // Colour 8 has no bits in planes 0 to 2, so whatever is read there below was drawn by the
        // overlays.
        gfx_clear_clip(8);
        img_set(P_game_state, c.game_state);
        img_set(P_stage_index, c.stage);
        img_set(P_dealership_reached, c.reached);
        img_set(P_police_state, c.police);
        img_set(P_police_counter, c.counter);
        draw_buffer_overlays();
        for (int b : {12, 17})
            EXPECT_EQ(scene_plane_byte(road, 0, b, 80), b == c.text_byte ? 0x7E : 0) << b;
        // Colours 3 on 0: planes 0 and 1 carry the glyph, plane 2 nothing.
        if (c.text_byte >= 0) {
            EXPECT_EQ(scene_plane_byte(road, 1, c.text_byte, 80), 0x7E);
            EXPECT_EQ(scene_plane_byte(road, 2, c.text_byte, 80), 0);
        }
        // The picture at x 64 starts in byte 8, and row 51 is its second row. Colour 6 sets planes
        // 1 and 2 but not 0.
        EXPECT_EQ(scene_plane_byte(road, 1, 8, 51), c.police_stop ? 0xFF : 0);
        EXPECT_EQ(scene_plane_byte(road, 0, 8, 51), 0);
    }
}

TEST_F(SceneCockpit, WindscreenMaskCutsTheRoad)
{
    // Zero bits clear the road and ones keep it. This mask covers bytes 2 and 3 of row 40, so byte
    // 4 and row 41 show that nothing beyond it is cut.
    gfx_picture mask = solid(2, 1, 0, 16, 40);
    scene_put_sprite(263, mask);
    fill_buffer(0xFF);
    draw_buffer_overlays();
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(scene_plane_byte(road, p, 2, 40), 0);
        EXPECT_EQ(scene_plane_byte(road, p, 3, 40), 0);
        EXPECT_EQ(scene_plane_byte(road, p, 4, 40), 0xFF);
        EXPECT_EQ(scene_plane_byte(road, p, 2, 41), 0xFF);
    }
}

class SceneGearBox : public SceneCockpit {
protected:
    void SetUp() override
    {
        SceneCockpit::SetUp();
        scene_dash d;
        d.panel = solid(4, 8, 0, 64, 150);
        d.gearbox = solid(2, 3, 3, 200, 170);
        scene_put_dash(d);
        scene_put_sprite(252, solid(2, 3, 5, 200, 170));
        gfx_picture lever = solid(1, 1, 15, 0, 0);
        // One pixel, the leftmost of the byte, in all four planes. The mask below clears just that
        // pixel, so the box's colour 3 must survive around it.
        lever.data = {0x80, 0x80, 0x80, 0x80};
        scene_put_sprite(254, lever);
        gfx_picture lever_mask = solid(1, 1, 15, 0, 0);
        lever_mask.data = {0x7F, 0x7F, 0x7F, 0x7F};
        scene_put_sprite(255, lever_mask);
        img_set(P_lever_x, 208);
        img_set(P_lever_y, 171);
        pattern_screen();
    }
    // 'b' the box with its lever, '5' the panel piece that hides it, '?'
    // neither.
    static char shown()
    {
        // Both guesses start true and a single wrong pixel rules one out, so a partly drawn box
        // gives '?'.
        bool box = true, hidden = true;
        for (int y = 170; y < 173; ++y)
            for (int x = 200; x < 216; ++x) {
                const uint8_t c = gfx_screen_pixel(x, y);
                box = box && c == (x == 208 && y == 171 ? 15 : 3);
                hidden = hidden && c == 5;
            }
        return box ? 'b' : (hidden ? '5' : '?');
    }
};

// A timer of 13 gives twelve frames with the box, then the panel piece from the thirteenth on.
TEST_F(SceneGearBox, ShownForThirteenFramesAfterFire)
{
    img_set(P_gearbox_shown, 0);
    img_set(P_gearbox_shown_prev, 0);
    img_set(P_gearbox_timer, 13);  // as fire leaves them
    img_set(P_lever_dirty, 1);
    std::string frames;
    for (int f = 0; f < 15; ++f) {
        draw_gear_box();
        frames += shown();
    }
    EXPECT_EQ(frames, "bbbbbbbbbbbb555");
    EXPECT_EQ(img_get(P_gearbox_timer), 0);
    EXPECT_EQ(img_get(P_lever_dirty), 0);
}

TEST_F(SceneGearBox, ShownForGoodAndHiddenAgain)
{
    img_set(P_gearbox_timer, 0);
    img_set(P_lever_dirty, 0);
    img_set(P_gearbox_shown, 1);
    // Differing from the flag above, this makes the first call draw the box although the lever is
    // clean.
    img_set(P_gearbox_shown_prev, 0);
    draw_gear_box();
    EXPECT_EQ(shown(), 'b');
    EXPECT_EQ(img_get(P_gearbox_shown_prev), 1);
    // Shown for good: the timer is left alone, the lever redrawn when dirty.
    pattern_screen();
    // With the flag unchanged and the lever clean nothing is drawn, so the fresh pattern stays.
    draw_gear_box();
    EXPECT_EQ(shown(), '?');
    img_set(P_lever_dirty, 1);
    draw_gear_box();
    EXPECT_EQ(shown(), 'b');
    img_set(P_gearbox_shown, 0);
    // Hiding the box leaves the dirty mark set, unlike drawing the lever, which clears it.
    img_set(P_lever_dirty, 1);
    draw_gear_box();
    EXPECT_EQ(shown(), '5');
    EXPECT_EQ(img_get(P_gearbox_shown_prev), 0);
    EXPECT_EQ(img_get(P_lever_dirty), 1);
}

}  // namespace
