#include "plat.h"
#include "plat_box.h"
#include "plat_test.h"

#include <SDL3/SDL_scancode.h>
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
    struct Case {
        const char *x11, *wayland;
        bool shows;
    };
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

// The program a box interrupts, as far as a box sees it: each pump waits
// a millisecond, or less when an event comes, and takes what came.
int pumps = 0, keys_taken = 0;

void pump()
{
    pumps++;
    plat->wait_event(1000000);
    plat_event ev;
    while (plat->poll_event(&ev))
        keys_taken += ev.kind == PLAT_EV_KEY_DOWN;
}

constexpr uint64_t MS = 1000000;

// A key held when the box is due: the box opens once it is let go, or,
// held longer than the wait's bound, at the bound; one held when the box
// closes (the test machine's box closes at once) is waited out the same
// way before the program goes on. The held Enter repeats as a window
// system repeats it, and the pump takes its repeats meanwhile.
TEST(PlatErrorBox, OpensOnceNoKeyIsHeldAndWaitsOutTheKeysHeldAfter)
{
    const uint64_t bound = PLAT_BOX_KEY_WAIT_NS / MS;
    const struct {
        const char* what;
        int scancode;
        uint64_t held_ms;  // 0: none
        uint64_t opens_ms, returns_ms;
    } cases[] = {
        {"nothing held", 0, 0, 0, 0},
        {"Enter let go", SDL_SCANCODE_RETURN, 1270, 1270, 1270},
        {"Space let go just before the bound", SDL_SCANCODE_SPACE, bound - 3, bound - 3, bound - 3},
        {"Enter let go after the bound", SDL_SCANCODE_RETURN, bound + 1410, bound, bound + 1410},
        {"a key never let go", SDL_SCANCODE_LSHIFT, 100000, bound, 2 * bound},
    };
    for (const auto& c : cases) {
        plat_test_machine& m = plat_test_reset();
        const uint64_t start = m.now_ns;
        if (c.held_ms != 0)
            plat_test_hold(c.scancode, 0, start, start + c.held_ms * MS, 500 * MS, 33 * MS);
        keys_taken = 0;
        EXPECT_EQ(plat_any_key_held(), c.held_ms != 0) << c.what;
        plat_error_box("NOT SAVED", pump);
        ASSERT_EQ(m.boxes.size(), 1u) << c.what;
        EXPECT_EQ(m.boxes[0].title, "Velkaromba");
        EXPECT_EQ(m.boxes[0].text, "NOT SAVED");
        // Within the millisecond a pump waits at most.
        EXPECT_GE(m.boxes[0].at_ns, start + c.opens_ms * MS) << c.what;
        EXPECT_LE(m.boxes[0].at_ns, start + c.opens_ms * MS + MS) << c.what;
        EXPECT_GE(m.now_ns, start + c.returns_ms * MS) << c.what;
        EXPECT_LE(m.now_ns, start + c.returns_ms * MS + MS) << c.what;
        if (c.held_ms > 600 && c.held_ms < 100000) {
            EXPECT_GT(keys_taken, 1) << c.what << ": the repeats never reached the pump";
        }
    }
}

// Without a pump (no window yet) nothing can wait: the box opens at once.
TEST(PlatErrorBox, WithoutAPumpOpensAtOnce)
{
    plat_test_machine& m = plat_test_reset();
    const uint64_t start = m.now_ns;
    plat_test_hold(SDL_SCANCODE_RETURN, 0, start, start + 2000 * MS);
    plat_error_box("NO GAME", nullptr);
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].at_ns, start);
    EXPECT_EQ(m.now_ns, start);
}

// Every scancode counts, the first and the last.
TEST(PlatErrorBox, AnyKeyHeldCountsEveryScancode)
{
    for (int scancode : {1, int(SDL_SCANCODE_A), int(SDL_SCANCODE_RETURN), PLAT_SCANCODES - 1}) {
        plat_test_machine& m = plat_test_reset();
        EXPECT_FALSE(plat_any_key_held());
        m.held[scancode] = true;
        EXPECT_TRUE(plat_any_key_held()) << scancode;
    }
}

}  // namespace
