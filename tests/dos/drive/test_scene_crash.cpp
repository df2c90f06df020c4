#include "scene_test.h"

#include "crack_check.h"
#include "host.h"
#include "keybind.h"
#include "timer.h"

#include <SDL3/SDL_scancode.h>

namespace {

// The road view's sequences run frames and wait for the player: a host on
// the test machine, with keys typed there.
class SceneCrash : public SceneTest {
protected:
    void SetUp() override
    {
        kb_init(1);
        SceneTest::SetUp();
        plat_test().fail_audio = true;
        testing::internal::CaptureStderr();  // "audio unavailable"
        ASSERT_TRUE(host_init("/nonexistent-game", 3));
        testing::internal::GetCapturedStderr();
        timer_init();
        gfx_init();
        select_screen();
        gfx_set_clip(screen, 0, 40, 19, 200);
        scene_put_sprite(263, solid(1, 1, 15, 0, 0));  // a windscreen that keeps all
        put_test_cracks();
    }
    void TearDown() override
    {
        timer_set_driving_isr(nullptr);
        host_shutdown();
        kb_set_active(false);
    }

    // Types Esc on the given tick from now.
    static void escape_at(int tick)
    {
        ticks = 0;
        escape_tick = tick;
        timer_set_driving_isr(&SceneCrash::tick);
    }
    static void tick()
    {
        timer_isr();
        if (++ticks == escape_tick)
            plat_test_key(SDL_SCANCODE_ESCAPE, 0);
    }
    static inline int ticks = 0, escape_tick = 0;
};

TEST_F(SceneCrash, WindscreenCracksOverSevenFrames)
{
    img_set(P_lives, 1);  // the last car: no wait
    escape_at(300);       // what a wait would end with
    run_crash_in_seven_frames();
    EXPECT_LT(ticks, 150);
    // Scenery is colour 4 (min_right 321); the cracks set all three planes.
    expect_test_cracks(gfx_screen_pixel, 7, 4);
}

TEST_F(SceneCrash, WaitsForTheDriverUnlessLastCarOrDemo)
{
    // In the demo the wait ends at once.
    img_set(P_lives, 3);
    img_set(P_demo_flag, 1);
    escape_at(300);
    crash_windscreen_sequence();
    EXPECT_LT(ticks, 150);
    img_set(P_demo_flag, 0);
    // Otherwise until quit comes, long after the seven frames.
    escape_at(300);
    crash_windscreen_sequence();
    EXPECT_GE(ticks, 300);
    EXPECT_LT(ticks, 310);
}

TEST_F(SceneCrash, DealershipPictures)
{
    scene_put_sprite(38, solid(2, 3, 6, 64, 40));
    scene_put_sprite(39, solid(2, 3, 9, 64, 40));
    scene_put_sprite(263, solid(1, 1, 3, 64, 41));  // the windscreen keeps planes 0 and 1
    img_set(P_demo_flag, 1);
    img_set(P_dealership_reached, 0);
    dealership_ending();
    EXPECT_EQ(img_get(P_dealership_reached), 1);
    EXPECT_EQ(gfx_screen_pixel(64, 40), 9);
    EXPECT_EQ(gfx_screen_pixel(79, 42), 9);
}

// The lost game's picture goes on through its mask: planes 0 and 3 kept
// of colour 5, then colour 2 ORed on.
TEST_F(SceneCrash, TheLastCarLostIsDrawnThroughItsMask)
{
    gfx_clear_clip(5);
    scene_put_sprite(36, solid(1, 2, 9, 64, 40));
    scene_put_sprite(37, solid(1, 2, 2, 64, 40));
    scene_draw_game_over_pictures();
    for (int x = 64; x < 72; ++x) {
        EXPECT_EQ(gfx_screen_pixel(x, 40), 3) << x;
        EXPECT_EQ(gfx_screen_pixel(x, 41), 3) << x;
    }
    EXPECT_EQ(gfx_screen_pixel(72, 40), 5);
    EXPECT_EQ(gfx_screen_pixel(64, 42), 5);
}

}  // namespace
