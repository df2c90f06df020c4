// The real window under a virtual X server.

#include "run_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The probe on a virtual screen of the given size, at the given scale.
command_result run_probe(const std::string& screen, const std::string& scale)
{
    // The X11 and D-Bus client libraries keep allocations past SDL_Quit;
    // leak checks of the host itself run in the headless tests.
    const std::string command = VK_XVFB_RUN " --screen " + screen + "x24 env -u SDL_VIDEO_DRIVER "
                                "SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " VK_WINDOW_PROBE " " +
                                scale + " 2>&1";
    return run_command(command);
}

// At scale 1 the window is 320 x 240. Far past the screen it is the largest
// whole scale that fits: 1000 on a 1600 x 1000 screen is scale 4 (1000 / 240),
// 1280 x 960.
TEST(HostWindow, OpensAndPresentsUnderXvfbInAWindowThatFitsTheScreen)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    struct Case { const char *screen, *scale, *window; };
    for (Case c : {Case{"1280x1024", "1", ", window 320x240"}, Case{"1600x1000", "1000", ", window 1280x960"}}) {
        const command_result r = run_probe(c.screen, c.scale);
        ASSERT_TRUE(r.exited) << r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_THAT(r.output, ::testing::HasSubstr("driver x11, frames "));
        EXPECT_THAT(r.output, ::testing::HasSubstr(c.window));
    }
}

}  // namespace
