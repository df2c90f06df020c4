// Start, quitting and the fatal path on the test machine.

#include "build.h"
#include "host.h"
#include "keybind.h"
#include "plat_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_scancode.h>

#include <string>

#include <climits>

namespace {

using ::testing::HasSubstr;

// Each program's window title.
constexpr const char* TITLE = VK_BUILD == VK_BUILD_EGA   ? "Velkaromba (EGA)"
                              : VK_BUILD == VK_BUILD_CGA ? "Velkaromba (CGA)"
                                                         : "Velkaromba (Hercules)";

// The title depends on the build, not on the first argument of host_init.
TEST(HostStart, OpensTheBuildsWindowAt320By240TimesTheScale)
{
    struct Case {
        int scale, w, h;
    };
    // Scales of 0 and below fall back to 3. A huge scale is cut so that the width still fits an
    // int: INT_MAX / 320 is 6710886, which gives 2147483520 x 1610612640.
    for (Case c : {Case{3, 960, 720}, Case{0, 960, 720}, Case{-4, 960, 720}, Case{2, 640, 480}, Case{5, 1600, 1200},
                   Case{INT_MAX, 320 * (INT_MAX / 320), 240 * (INT_MAX / 320)}}) {
        // Each case starts from a fresh machine, so nothing set or opened by the one before can
        // carry over.
        plat_test_machine& m = plat_test_reset();
        ASSERT_TRUE(host_init("Game", c.scale));
        EXPECT_EQ(m.title, TITLE);
        EXPECT_EQ(m.window_w, c.w);
        EXPECT_EQ(m.window_h, c.h);
        host_shutdown();
        EXPECT_FALSE(m.started || m.window_open || m.audio_open);
    }
}

TEST(HostStart, TheWindowKeepsToTheDisplaysUsableArea)
{
    // A 1917 x 1033 area (a task bar taken off) fits scale 4 across
    // (1280) and 4 down (960), not 5 (1200); a tiny area still gets scale 1.
    struct Case {
        int area_w, area_h, scale, w, h;
    };
    // The smaller of the two quotients limits the scale: 3000 x 725 allows 9 across but 3 down,
    // and 700 x 5000 allows 2 across. A scale that fits, or the default for 0, is kept.
    for (Case c : {Case{1917, 1033, 120, 1280, 960}, Case{1917, 1033, 3, 960, 720},
                   Case{1917, 1033, 0, 960, 720}, Case{3000, 725, 1000, 960, 720},
                   Case{700, 5000, INT_MAX, 640, 480}, Case{200, 100, 7, 320, 240}}) {
        plat_test_machine& m = plat_test_reset();
        // Without a known area the size is not limited by the display, as the INT_MAX case of the
        // test above shows.
        m.area_known = true;
        m.area_w = c.area_w;
        m.area_h = c.area_h;
        ASSERT_TRUE(host_init("Game", c.scale));
        EXPECT_EQ(m.window_w, c.w) << c.area_w << "x" << c.area_h << " scale " << c.scale;
        EXPECT_EQ(m.window_h, c.h) << c.area_w << "x" << c.area_h << " scale " << c.scale;
        host_shutdown();
    }
}

TEST(HostStart, FailuresAreReportedOnTheErrorStream)
{
    struct Case {
        bool start, window, audio, ok;
        const char* message;
    };
    // A failed start or window makes host_init fail. Missing audio is reported, but the host runs
    // on without sound.
    for (Case c : {Case{true, false, false, false, "SDL_Init failed: no video\n"},
                   Case{false, true, false, false, "window/renderer failed: no video\n"},
                   Case{false, false, true, true, "audio unavailable: no video\n"}}) {
        plat_test_machine& m = plat_test_reset();
        m.fail_start = c.start;
        m.fail_window = c.window;
        m.fail_audio = c.audio;
        m.error_text = "no video";
        testing::internal::CaptureStderr();
        EXPECT_EQ(host_init("Game", 3), c.ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_TRUE(m.boxes.empty());
        // Checked before the shutdown below: a failed host_init has to undo by itself what it had
        // already started. Calling host_shutdown after it must still be allowed.
        if (!c.ok) {
            EXPECT_FALSE(m.started || m.window_open);
        }
        host_shutdown();
    }
}

TEST(HostStart, HeldKeysAreReadFromThePlatformOnceStarted)
{
    // These tests have no fixture, so the bindings are set up here.
    kb_init(1);
    plat_test_machine& m = plat_test_reset();
    m.held[SDL_SCANCODE_UP] = true;
    ASSERT_TRUE(host_init("Game", 3));
    EXPECT_TRUE(kb_held(0));
    host_shutdown();
    // The machine still has Up held; the answer changes because the host no longer supplies key
    // states after its shutdown.
    EXPECT_FALSE(kb_held(0));
}

TEST(HostEnd, ClosingTheWindowReleasesEverythingAndExitsZero)
{
    plat_test_machine& m = plat_test_reset();
    ASSERT_TRUE(host_init("Game", 3));
    // Opened first, so that the id of 0 below shows the quit closed the gamepad.
    plat_test_event(PLAT_EV_GAMEPAD_ADDED, 3);
    plat_test_event(PLAT_EV_QUIT);
    plat_test_key(SDL_SCANCODE_A, 0);
    try {
        // On the test machine the exit is an exception, which lets the test look at what is left.
        // It never calls host_shutdown, so the quit path must have released everything itself.
        host_pump();
        FAIL() << "the quit event did not end the program";
    } catch (const plat_test_exit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_FALSE(m.started || m.window_open || m.audio_open);
    EXPECT_EQ(m.gamepad_id, 0u);
    // The one event left is the A press queued behind the quit.
    EXPECT_EQ(m.events.size(), 1u);  // nothing after the quit is handled
}

TEST(HostEnd, FatalShowsTheMessageOverTheWindowAndExitsThree)
{
    plat_test_machine& m = plat_test_reset();
    ASSERT_TRUE(host_init("Game", 3));
    const std::string long_name(600, 'x');
    testing::internal::CaptureStderr();
    try {
        host_fatal("can't load %s (%d)", "road.pes", -7);
    } catch (const plat_test_exit& e) {
        EXPECT_EQ(e.status, 3);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fatal: can't load road.pes (-7)\n");
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].title, "Velkaromba");
    EXPECT_EQ(m.boxes[0].text, "can't load road.pes (-7)");
    // The box has to come before the shutdown, while there is still a window to show it over. The
    // error stream gets the same text with a prefix and a line end.
    EXPECT_TRUE(m.boxes[0].over_window);
    EXPECT_FALSE(m.started || m.window_open || m.audio_open);

    // The message is cut to 511 characters.
    testing::internal::CaptureStderr();
    EXPECT_THROW(host_fatal("%s", long_name.c_str()), plat_test_exit);
    // The line end right after 511 of the 600 characters proves the cut.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("fatal: " + long_name.substr(0, 511) + "\n"));
    // The first fatal error closed the window, so the second box stands alone.
    EXPECT_FALSE(m.boxes[1].over_window);
}

}  // namespace
