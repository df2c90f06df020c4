// The host on the real SDL machine, with SDL's dummy video and audio.

#include "host.h"
#include "plat.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdlib>

namespace {

int ticks = 0;
void count_tick() { ticks++; }
int frames = 0;
bool pattern(uint32_t* frame)
{
    for (int i = 0; i < 320 * 200; i++)
        frame[i] = uint32_t(i) * 2654435761u & 0xFFFFFFu;
    return frames++ == 0;
}

TEST(HostSdl, RunsOnTheDummyDrivers)
{
    ASSERT_EQ(plat, &plat_sdl);
    ASSERT_TRUE(host_init(".", 1));
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
    host_set_tick_handler(count_tick);
    host_set_frame_source(pattern, 320, 200);
    const uint64_t start = SDL_GetTicksNS();
    while (SDL_GetTicksNS() - start < 60000000)
        host_pump();
    host_speaker(1193, true);
    host_frame_begin();
    host_frame_begin();
    host_shutdown();
    // 60 ms and a frame are at least 15 ticks; a pump that sleeps too long
    // would fall far short.
    EXPECT_GE(ticks, 15);
    EXPECT_GE(frames, 2);
}

// Keys SDL holds for the window when an error box closes (it is skipped
// here, with no display) are dropped; what else it holds stays.
TEST(HostSdl, AnErrorBoxDropsTheKeysWaitingForTheWindow)
{
    ASSERT_TRUE(host_init(".", 1));
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.scancode = SDL_SCANCODE_RETURN;
    key.key.down = true;
    SDL_Event other{};
    other.type = SDL_EVENT_USER;
    ASSERT_TRUE(SDL_PushEvent(&key));
    ASSERT_TRUE(SDL_PushEvent(&other));
    host_error_box("SAVE FAILED");
    EXPECT_EQ(SDL_PeepEvents(&other, 1, SDL_PEEKEVENT, SDL_EVENT_USER, SDL_EVENT_USER), 1);
    uint16_t w = 0;
    EXPECT_FALSE(host_kbd_peek(&w)) << std::hex << w;
    // The same key pushed after the box is typed.
    ASSERT_TRUE(SDL_PushEvent(&key));
    EXPECT_TRUE(host_kbd_read(&w));
    EXPECT_EQ(w, 0x1C0D);
    host_shutdown();
}

TEST(HostSdlDeathTest, FatalPrintsTheMessageAndExitsThree)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
#ifndef _WIN32
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
#endif
            if (host_init(".", 1))
                host_fatal("road %s broken at %d", "ROAD1", 12);
        },
        testing::ExitedWithCode(3), "fatal: road ROAD1 broken at 12\n");
}

}  // namespace
