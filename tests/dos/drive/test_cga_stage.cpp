// The 2-bit games' stage around the driving view: the stage entry's
// buffers, sprite lists and timer; the road buffer presented within the
// screen's clip; the cracked windscreen and the dealership drawn through
// the road buffer; the lost game's picture without a mask.

#include "cga_scene_builder.h"
#include "cga_stage_builder.h"
#include "cga_test.h"
#include "crack_check.h"
#include "gfx_common.h"
#include "host.h"
#include "keybind.h"
#include "scene_cockpit.h"
#include "scene_views.h"
#include "sim.h"
#include "sound_stream.h"
#include "timer.h"

#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int BUF_W = 80, BUF_H = 112;

// A host on the test machine over the 2-bit drawing set-up, the screen
// clipped as the stage sets it (rows 19..200), with a hook on every tick.
class CgaStage : public CgaTest, protected SceneViews {
protected:
    void SetUp() override
    {
        kb_init(1);
        CgaTest::SetUp();
        plat_test().fail_audio = !with_audio;
        testing::internal::CaptureStderr();  // "audio unavailable"
        ASSERT_TRUE(host_init("/nonexistent-game", 3));
        testing::internal::GetCapturedStderr();
        host_set_frame_source(gfx_compose, vk_build.frame_w, vk_build.frame_h);  // the adapter stays as set up
        timer_init();
        cga_put_scene_tables(cga_scene_uneven_tables());
        reset_views();
        select_screen();
        gfx_set_clip(screen, 0, 80, 19, 200);
        ticks = 0;
        on_tick = nullptr;
        timer_set_driving_isr(&CgaStage::tick);
    }
    void TearDown() override
    {
        timer_set_driving_isr(nullptr);
        host_shutdown();
        kb_set_active(false);
    }
    static void tick()
    {
        timer_isr();
        ++ticks;
        if (on_tick)
            on_tick(ticks);
    }
    // Types Esc on each of the given ticks.
    static void escape_on(std::vector<int> at)
    {
        on_tick = [at](int t) {
            for (int a : at)
                if (t == a)
                    plat_test_key(SDL_SCANCODE_ESCAPE, 0);
        };
    }
    static int pixel(int x, int y) { return cga_target_pixel(vk_build.screen_target, x, y); }
    // Row y of the screen, pixels [from, to).
    static std::vector<int> screen_row(int y, int from = 0, int to = 320)
    {
        std::vector<int> r;
        for (int x = from; x < to; ++x)
            r.push_back(pixel(x, y));
        return r;
    }
    uint8_t* road_plane() const { return mem + far_linear(gfx_buffer_picture(road)) + 16; }

    farptr road = 0;
    bool with_audio = false;
    static inline int ticks = 0;
    static inline std::function<void(int)> on_tick;
};

// The road buffer of the stage entry's making: the row-table offset the
// entry keeps on the plane pointer's segment word does not stop the
// presentation, which copies every buffer row inside the screen's clip.
class CgaStageEntry : public CgaStage {
protected:
    void SetUp() override
    {
        CgaStage::SetUp();
        img_set(P_instrument_flag, 0);
        const uint8_t pivots[4] = {61, 23, 203, 29};
        for (int k = 0; k < 4; ++k)
            img_set(P_car_block, 366 + k, pivots[k]);
        cga_put_stage_sprites(sprites);
        // The engine drone: one note over and over, the sound switched on.
        const auto drone = SoundStream().note(ENGINE_NOTE, 2).end().bytes();
        for (size_t k = 0; k < drone.size(); ++k)
            mem_wr8(img_addr(P_sound_engine_loop) + uint32_t(k), drone[k]);
        img_set(P_note_divisors, ENGINE_NOTE, 2706);
        img_set(P_snd_flags, 4);
        img_set(P_tick_count, 5);
        img_set(P_rpm, 800);
        img_set(P_rpm_shown, 800);
        stage_enter_install_isr();
        road = img_get(P_road_buffer);
    }
    void TearDown() override
    {
        timer_restore();
        CgaStage::TearDown();
    }
    static constexpr uint8_t ENGINE_NOTE = 85;
    const cga_stage_sprites sprites;
};

TEST_F(CgaStageEntry, TheSpriteListsComeFromTheNearDataTheSceneryAndTheCar)
{
    const int starts[] = {0, 116, 248, 273};
    const size_t archive_of[] = {cga_stage_sprites::NEAR_DATA, cga_stage_sprites::SCENERY,
                                 cga_stage_sprites::CAR, cga_stage_sprites::CAR};
    for (size_t k = 0; k < sprites.lists.size(); k++) {
        const auto& names = sprites.lists[k];
        for (size_t i = 0; i < names.size(); i++)
            EXPECT_EQ(img_get(P_sprite_table, starts[k] + int(i)), sprites.entry(archive_of[k], names[i]))
                << "list " << k << " name " << i;
        EXPECT_EQ(img_get(P_sprite_table, starts[k] + int(names.size())), 0u) << "past list " << k;
    }
}

TEST_F(CgaStageEntry, NeedleGaugesLeaveTheCarsLastListOut)
{
    timer_restore();
    timer_set_driving_isr(nullptr);
    for (farptr b : {img_get(P_gearbox_buffer), img_get(P_panel_buffer), road})
        gfx_free_buffer(b);
    for (int i = 0; i < 300; ++i)
        img_set(P_sprite_table, i, 0u);
    img_set(P_instrument_flag, 1);
    stage_enter_install_isr();
    EXPECT_NE(img_get(P_sprite_table, 248), 0u);
    EXPECT_EQ(img_get(P_sprite_table, 273), 0u);
    EXPECT_EQ(img_get(P_sprite_table, 274), 0u);
}

TEST_F(CgaStageEntry, BuffersOfOnePlaneAndTheRowTableOnThePlanePointer)
{
    // The road buffer: 80 bytes by 112 rows in one plane.
    const uint32_t pic = far_linear(gfx_buffer_picture(road));
    EXPECT_EQ(mem_rd16(pic), BUF_W);
    EXPECT_EQ(mem_rd16(pic + 2), BUF_H);
    EXPECT_EQ(seg_rd16(far_seg(road), uint16_t(far_off(road) + 2 * GW_PITCH)), BUF_W);
    // Its plane pointer's offset, then the row-table offset over the
    // pointer's segment word.
    const uint16_t rows = seg_rd16(far_seg(road), uint16_t(far_off(road) + 2 * GW_ROW_TABLE));
    EXPECT_EQ(rows, far_off(road) + 24);
    EXPECT_EQ(mem_rd16(img_addr(P_road_buffer) + 4), far_off(gfx_buffer_picture(road)));
    EXPECT_EQ(mem_rd16(img_addr(P_road_buffer) + 6), rows);
    EXPECT_NE(mem_rd32(img_addr(P_road_buffer) + 4), gfx_buffer_picture(road));

    // The panel's and the gear box's buffers of their pictures' sizes.
    const farptr panel = img_get(P_panel_buffer), box = img_get(P_gearbox_buffer);
    EXPECT_EQ(mem_rd32(img_addr(P_panel_buffer) + 4), gfx_buffer_picture(panel));
    EXPECT_EQ(mem_rd16(far_linear(gfx_buffer_picture(panel))), sprites.panel.w);
    EXPECT_EQ(mem_rd16(far_linear(gfx_buffer_picture(panel)) + 2), sprites.panel.h);
    EXPECT_EQ(mem_rd32(img_addr(P_gearbox_buffer) + 4), gfx_buffer_picture(box));
    EXPECT_EQ(mem_rd16(far_linear(gfx_buffer_picture(box))), sprites.gearbox.w);
    EXPECT_EQ(mem_rd16(img_addr(P_gearbox_buffer) + 8), 252);
    EXPECT_EQ(mem_rd16(img_addr(P_gearbox_buffer) + 10), 150);
    const int16_t geometry[8] = {88, 160, 9, 17, 61 - 88, 23 - 160, 203 - 88, 29 - 160};
    for (int k = 0; k < 8; k++)
        EXPECT_EQ(img_get(P_dash_geometry, k), geometry[k]) << k;
}

TEST_F(CgaStageEntry, PresentingCopiesTheBufferWithinTheScreensClip)
{
    for (int y = 0; y < BUF_H; ++y)
        for (int b = 0; b < BUF_W; ++b)
            road_plane()[BUF_W * y + b] = uint8_t(y == 111 ? 0xE4 : 0x55 * (1 + (y + b) % 3));
    select_screen();
    gfx_set_clip(screen, 0, 80, 19, 200);
    present_road_buffer();
    EXPECT_EQ(img_get(P_target_state, GW_CLIP_Y1), 200);
    EXPECT_EQ(screen_row(18), std::vector<int>(320, 0));
    for (int y : {19, 20, 64, 110}) {
        SCOPED_TRACE(y);
        std::vector<int> want;
        for (int x = 0; x < 320; ++x)
            want.push_back(1 + (y + x / 4) % 3);
        EXPECT_EQ(screen_row(y), want);
    }
    // The buffer's last row too, below the road's clip.
    EXPECT_EQ(screen_row(111, 0, 8), (std::vector<int>{3, 2, 1, 0, 3, 2, 1, 0}));
    EXPECT_EQ(screen_row(112), std::vector<int>(320, 0));
}

TEST_F(CgaStageEntry, TheTicksRunTheSimulationUntilTheTimerIsRestored)
{
    EXPECT_EQ(img_get(P_snd_loop_stream), img_ptr(P_sound_engine_loop));
    EXPECT_EQ(img_get(P_snd_play), 2);  // the loop, playing
    timer_host_tick();
    timer_host_tick();
    EXPECT_EQ(img_get(P_tick_count), 7);
    const uint16_t before = ticks_now();
    timer_set_driving_isr(nullptr);
    timer_restore();
    timer_host_tick();
    EXPECT_EQ(img_get(P_tick_count), 7);
    EXPECT_EQ(ticks_now(), uint16_t(before + 1));
}

// The drone sounds from the stage entry on, and the speaker falls silent
// once the sound is stopped and the timer restored, as a stage's end does.
class CgaStageSound : public CgaStageEntry {
protected:
    CgaStageSound() { with_audio = true; }
    // Whether any sample from `from` on is not silence.
    static bool sounding(size_t from)
    {
        const auto& a = plat_test().audio;
        return std::any_of(a.begin() + std::ptrdiff_t(std::min(from, a.size())), a.end(),
                           [](uint8_t b) { return b != 0; });
    }
};

TEST_F(CgaStageSound, TheDroneUntilTheTimerIsRestored)
{
    img_set(P_game_state, 3);  // the ticks do the timer's own work only
    const size_t entered = plat_test().audio.size();
    delay_ticks(12);
    EXPECT_TRUE(sounding(entered));
    timer_set_driving_isr(nullptr);
    snd_stop_all();
    timer_restore();
    const size_t left = plat_test().audio.size();
    delay_ticks(12);
    EXPECT_GT(plat_test().audio.size(), left);
    EXPECT_FALSE(sounding(left));
}

// The crash's seven frames over a view that reached no road row: scenery of
// colour 1 everywhere; the cracks (colour 255) light every bit.
class CgaCrash : public CgaStage {
protected:
    void SetUp() override
    {
        CgaStage::SetUp();
        road = cga_put_road_buffer();
        cga_picture keep;
        keep.w = BUF_W;
        keep.data.assign(BUF_W, 0xFF);
        cga_put_sprite(262, keep);  // the windscreen keeps all
        put_test_cracks();
    }
};

TEST_F(CgaCrash, WindscreenCracksOverSevenFrames)
{
    img_set(P_lives, 1);  // the last car: no wait
    escape_on({300});     // what a wait would end with
    run_crash_in_seven_frames();
    EXPECT_LT(ticks, 150);
    expect_test_cracks(pixel, 3, 1);
    // Presented within the stage's clip: its bottom row stays.
    EXPECT_EQ(img_get(P_target_state, GW_CLIP_Y1), 200);
}

TEST_F(CgaCrash, WaitsForTheDriverUnlessLastCarOrDemo)
{
    img_set(P_lives, 3);
    img_set(P_demo_flag, 1);
    escape_on({300});
    crash_windscreen_sequence();
    EXPECT_LT(ticks, 150);
    img_set(P_demo_flag, 0);
    ticks = 0;
    crash_windscreen_sequence();
    EXPECT_GE(ticks, 300);
    EXPECT_LT(ticks, 310);
}

// The dealership's two pictures (entries 37 and 38 of the 2-bit table),
// the first under the windscreen (262), both through the road buffer.
class CgaDealership : public CgaCrash {
protected:
    void SetUp() override
    {
        CgaCrash::SetUp();
        cga_put_sprite(37, cga_band_picture(4, 6, 1, 2, 64, 40, 2));
        cga_put_sprite(38, cga_band_picture(4, 6, 3, 2, 64, 40, 3));
        cga_picture screen_mask;
        screen_mask.w = 4;
        screen_mask.own_x = 64;
        screen_mask.own_y = 41;
        screen_mask.data = {0xFF, 0x0F, 0xFF, 0x00};
        cga_put_sprite(262, screen_mask);
        img_set(P_game_state, 2);
        img_set(P_stage_index, 4);
        img_set(P_dealership_reached, 0);
    }
    // Pixels 64..79 of rows 40..45.
    static std::vector<int> shown()
    {
        std::vector<int> p;
        for (int y = 40; y < 46; ++y)
            for (int x = 64; x < 80; ++x)
                p.push_back(pixel(x, y));
        return p;
    }
    // The band picture of colours a and b, `band` rows a band, with row
    // `masked` under the windscreen's bytes.
    static std::vector<int> band(int a, int b, int rows_a_band, bool masked)
    {
        const int mask_pixels[16] = {3, 3, 3, 3, 0, 0, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0};
        std::vector<int> p;
        for (int r = 0; r < 6; ++r)
            for (int x = 0; x < 16; ++x) {
                const int c = ((r / rows_a_band + x / 4) & 1) ? b : a;
                p.push_back(masked && r == 1 ? c & mask_pixels[x] : c);
            }
        return p;
    }
};

TEST_F(CgaDealership, ThePicturesWaitForTheDriverOutsideTheDemo)
{
    std::vector<int> during_first_wait;
    on_tick = [&](int t) {
        if (t == 40) {
            during_first_wait = shown();
            plat_test_key(SDL_SCANCODE_ESCAPE, 0);
        }
        if (t == 90)
            plat_test_key(SDL_SCANCODE_ESCAPE, 0);
    };
    dealership_ending();
    EXPECT_EQ(img_get(P_dealership_reached), 1);
    EXPECT_EQ(during_first_wait, band(1, 2, 2, true));
    EXPECT_EQ(shown(), band(3, 2, 3, false));
    EXPECT_GE(ticks, 90);
    EXPECT_LT(ticks, 100);
}

TEST_F(CgaDealership, TheDemoDoesNotWait)
{
    img_set(P_demo_flag, 1);
    escape_on({300});
    dealership_ending();
    EXPECT_LT(ticks, 10);
    EXPECT_EQ(shown(), band(3, 2, 3, false));
    EXPECT_EQ(img_get(P_target_state, GW_CLIP_Y1), 200);
}

// The 2-bit games have no mask for the lost game's picture (entry 36): it
// is ORed onto the screen, whatever the next entry holds.
TEST_F(CgaStage, TheLastCarLostIsDrawnWithoutMask)
{
    gfx_clear_clip_pat(0x5555);
    cga_picture over;
    over.w = 3;
    over.h = 2;
    over.own_x = 100;
    over.own_y = 60;
    over.data = {0xC0, 0x0A, 0xFF, 0x30, 0x00, 0x82};
    cga_put_sprite(36, over);
    cga_picture not_a_mask = over;
    not_a_mask.data.assign(6, 0x00);
    cga_put_sprite(37, not_a_mask);
    scene_draw_game_over_pictures();
    EXPECT_EQ(screen_row(60, 96, 116),
              (std::vector<int>{1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1}));
    EXPECT_EQ(screen_row(61, 96, 116),
              (std::vector<int>{1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1}));
    EXPECT_EQ(screen_row(62, 96, 116), std::vector<int>(20, 1));
}

}  // namespace
