// The real window under a virtual X server.

#include "run_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostWindow, OpensAndPresentsUnderXvfb)
{
    if (!on_path("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    // The X11 and D-Bus client libraries keep allocations past SDL_Quit;
    // leak checks of the host itself run in the headless tests.
    const std::string command = "xvfb-run -a env -u SDL_VIDEO_DRIVER SDL_AUDIO_DRIVER=dummy "
                                "ASAN_OPTIONS=detect_leaks=0 " VK_WINDOW_PROBE " 2>&1";
    const command_result r = run_command(command);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("driver x11, frames "));
}

}  // namespace
