#include "plat.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void set(const char* name, const char* value)
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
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
#else
        EXPECT_TRUE(plat_box_can_show());
#endif
    }
    set("DISPLAY", nullptr);
    set("WAYLAND_DISPLAY", nullptr);
}

}  // namespace
