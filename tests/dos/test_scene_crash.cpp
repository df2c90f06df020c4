#include "scene_test.h"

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
        // The first crack: (40, 30) - (60, 30) - (60, 50); then one line a frame.
        const uint8_t first[] = {20, 30, 30, 30, 30, 50};
        for (size_t k = 0; k < sizeof first; ++k)
            mem_wr8(img_ds(uint16_t(CRACKS + k)), first[k]);
        img_set(P_crack_first_count, 2);
        img_set(P_crack_first_points, CRACKS);
        for (int j = 0; j < 6; ++j) {
            const uint16_t at = uint16_t(CRACKS + 16 + 8 * j);
            const uint8_t line[4] = {uint8_t(10 + 3 * j), 60, uint8_t(10 + 3 * j), 70};
            for (int k = 0; k < 4; ++k)
                mem_wr8(img_ds(uint16_t(at + k)), line[k]);
            img_set(P_crack_counts, j, 1);
            img_set(P_crack_frames, j, at);
        }
    }
    void TearDown() override
    {
        timer_set_driving_isr(nullptr);
        host_shutdown();
        kb_set_active(false);
    }
    static constexpr uint16_t CRACKS = 0xE800;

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
    const int presents = plat_test().presents;
    const uint64_t start = plat_test().now_ns;
    crash_windscreen_sequence();
    EXPECT_LT(ticks, 150);
    // Seven frames at 8 a second.
    EXPECT_GE(plat_test().now_ns - start, 6 * 125'000'000ull);
    EXPECT_LT(plat_test().now_ns - start, 8 * 125'000'000ull);
    EXPECT_GT(plat_test().presents, presents);
    // Scenery is colour 4 (min_right 321); the cracks set all three planes.
    for (int x = 40; x <= 60; ++x)
        EXPECT_EQ(gfx_screen_pixel(x, 30), 7) << x;
    for (int y = 30; y <= 50; ++y)
        EXPECT_EQ(gfx_screen_pixel(60, y), 7) << y;
    for (int j = 0; j < 6; ++j)
        for (int y = 60; y <= 70; ++y)
            EXPECT_EQ(gfx_screen_pixel(20 + 6 * j, y), 7) << j << " " << y;
    EXPECT_EQ(gfx_screen_pixel(41, 31), 4);
    EXPECT_EQ(gfx_screen_pixel(21, 65), 4);
    EXPECT_EQ(gfx_screen_pixel(20, 59), 4);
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
    draw_game_over_pictures();
    for (int x = 64; x < 72; ++x) {
        EXPECT_EQ(gfx_screen_pixel(x, 40), 3) << x;
        EXPECT_EQ(gfx_screen_pixel(x, 41), 3) << x;
    }
    EXPECT_EQ(gfx_screen_pixel(72, 40), 5);
    EXPECT_EQ(gfx_screen_pixel(64, 42), 5);
}

}  // namespace
