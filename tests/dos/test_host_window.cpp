// The real window under a virtual X server.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

bool on_path(const char* program)
{
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(HostWindow, OpensAndPresentsUnderXvfb)
{
    if (!on_path("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    // The X11 and D-Bus client libraries keep allocations past SDL_Quit;
    // leak checks of the host itself run in the headless tests.
    const std::string command = "xvfb-run -a env -u SDL_VIDEO_DRIVER SDL_AUDIO_DRIVER=dummy "
                                "ASAN_OPTIONS=detect_leaks=0 " VK_WINDOW_PROBE " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr)
        output += buf;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_THAT(output, ::testing::HasSubstr("driver x11, frames "));
}

}  // namespace
