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
    const std::string command = "xvfb-run -a -s '-screen 0 " + screen + "x24' env -u SDL_VIDEO_DRIVER "
                                "SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " VK_WINDOW_PROBE " " +
                                scale + " 2>&1";
    return run_command(command);
}

TEST(HostWindow, OpensAndPresentsUnderXvfb)
{
    if (!on_path("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    const command_result r = run_probe("1280x1024", "1");
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("driver x11, frames "));
    EXPECT_THAT(r.output, ::testing::HasSubstr(", window 320x240"));
}

// Far past the screen, the window is the largest whole scale that fits:
// 1000 on a 1600 x 1000 screen is scale 4 (1000 / 240), 1280 x 960.
TEST(HostWindow, AHugeScaleGivesAWindowThatFitsTheScreen)
{
    if (!on_path("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    const command_result r = run_probe("1600x1000", "1000");
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr(", window 1280x960"));
}

}  // namespace
