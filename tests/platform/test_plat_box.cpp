#include "plat.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void set(const char* name, const char* value)
{
#ifdef _WIN32
    // An empty value removes the variable there.
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

TEST(PlatBox, WhereXOrWaylandDrawsTheBoxItNeedsANamedDisplay)
{
    struct Case { const char *x11, *wayland; bool shows; };
    for (Case c : {Case{nullptr, nullptr, false}, Case{"", "", false}, Case{":7", nullptr, true},
                   Case{nullptr, "wayland-3", true}, Case{"", "wayland-3", true}, Case{":7", "", true}}) {
        set("DISPLAY", c.x11);
        set("WAYLAND_DISPLAY", c.wayland);
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
        EXPECT_EQ(plat_box_can_show(), c.shows) << (c.x11 ? c.x11 : "unset") << " " << (c.wayland ? c.wayland : "unset");
#elif defined(_WIN32)
        static_cast<void>(c.shows);
#else
        EXPECT_TRUE(plat_box_can_show());
#endif
    }
    set("DISPLAY", nullptr);
    set("WAYLAND_DISPLAY", nullptr);
}

// Windows draws the box whatever SDL drives, so under the headless drivers
// nobody could close it; under any other it shows.
TEST(PlatBox, OnWindowsTheHeadlessVideoDriversShowNoBox)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only: elsewhere the display variables decide";
#else
    const char* before = std::getenv("SDL_VIDEO_DRIVER");
    const std::string kept = before != nullptr ? before : "";
    for (const auto& [driver, shows] : {std::pair{"dummy", false}, {"offscreen", false}, {"windows", true}}) {
        set("SDL_VIDEO_DRIVER", driver);
        EXPECT_EQ(plat_box_can_show(), shows) << driver;
    }
    set("SDL_VIDEO_DRIVER", nullptr);
    EXPECT_TRUE(plat_box_can_show());
    set("SDL_VIDEO_DRIVER", before != nullptr ? kept.c_str() : nullptr);
#endif
}

}  // namespace
