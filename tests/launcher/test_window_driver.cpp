// The launcher's window tests need a display: they run as one program under
// a virtual X server.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

TEST(LauncherWindowUnderXvfb, AllWindowTestsPass)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    // GTK, GLib and the X client libraries keep allocations for the whole
    // process; the suppressions name only those libraries.
    const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' env "
                                "LSAN_OPTIONS=suppressions=" VK_LSAN_SUPP ":print_suppressions=0 "
                                "NO_AT_BRIDGE=1 GTK_A11Y=none " VK_WINDOW_TESTS " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr)
        output += buf;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
}
