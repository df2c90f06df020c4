// The launcher's window tests need a display: they run as one program under
// a virtual X server.

#include "run_command.h"

#include <gtest/gtest.h>

#include <string>

TEST(LauncherWindowUnderXvfb, AllWindowTestsPass)
{
    if (!on_path("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    // GTK, GLib and the X client libraries keep allocations for the whole
    // process; the suppressions name only those libraries.
    // clang-format off
    const std::string command = VK_XVFB_RUN " env "
                                "LSAN_OPTIONS=suppressions=" VK_LSAN_SUPP ":print_suppressions=0 "
                                "NO_AT_BRIDGE=1 GTK_A11Y=none " VK_WINDOW_TESTS " 2>&1";
    // clang-format on
    const command_result r = run_command(command);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ]"), std::string::npos) << r.output;
}
