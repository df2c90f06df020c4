// The real window under a virtual X server.

#include "plat_flag.h"
#include "run_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The probe on a virtual screen of the given size, at the given scale; with
// a shell command, that run while the window is open (with its id in
// VK_WINDOW_ID).
command_result run_probe(const std::string& screen, const std::string& scale, const std::string& while_open = "")
{
    // The X11 and D-Bus client libraries keep allocations past SDL_Quit;
    // leak checks of the host itself run in the headless tests.
    // clang-format off
    const std::string command = VK_XVFB_RUN " --screen " + screen + "x24 env -u SDL_VIDEO_DRIVER "
                                "SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " VK_WINDOW_PROBE " " +
                                scale + (while_open.empty() ? "" : " '" + while_open + "'") + " 2>&1";
    // clang-format on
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
    struct Case {
        const char *screen, *scale, *window;
    };
    for (Case c : {Case{"1280x1024", "1", ", window 320x240"}, Case{"1600x1000", "1000", ", window 1280x960"}}) {
        const command_result r = run_probe(c.screen, c.scale);
        ASSERT_TRUE(r.exited) << r.output;
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_THAT(r.output, ::testing::HasSubstr("driver x11, frames "));
        EXPECT_THAT(r.output, ::testing::HasSubstr(c.window));
    }
}

// The window shows the flag in its title bar and on its taskbar button: the
// icon the window manager reads from the window (width, height, then each
// pixel as 0xAARRGGBB) is the flag drawn at that size.
TEST(HostWindow, TheWindowCarriesTheFlagAsItsIconOnTheXServer)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (!on_path("xvfb-run") || !on_path("xprop"))
        GTEST_SKIP() << "xvfb-run or xprop is not installed";
    const command_result r = run_probe("1280x1024", "1", "xprop -id $VK_WINDOW_ID -notype 32c _NET_WM_ICON");
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 400);
    const size_t at = r.output.find("_NET_WM_ICON = ");
    ASSERT_NE(at, std::string::npos) << r.output.substr(0, 400);
    std::istringstream values(r.output.substr(at + 15));
    std::vector<uint32_t> icon;
    for (unsigned long v; values >> v;) {
        icon.push_back(uint32_t(v));
        values.ignore(1);  // the comma
    }
    ASSERT_GE(icon.size(), 2u);
    const int size = int(icon[0]);
    EXPECT_EQ(icon[1], icon[0]);
    EXPECT_GE(size, 32);
    icon.erase(icon.begin(), icon.begin() + 2);
    EXPECT_TRUE(icon == plat_flag_draw(size)) << "not the flag at " << size << " pixels";
}

}  // namespace
