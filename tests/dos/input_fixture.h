#pragma once

#include "host_fixture.h"
#include "input.h"
#include "input_tables.h"
#include "place.h"
#include "tick_schedule.h"
#include "timer.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// The input layer on the test machine, with things that happen at given
// ticks while the code under test waits: key presses, gamepad changes.
// Every tick runs the timer's tick work and notes the pause flag.
class InputTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        std::memset(mem, 0, sizeof mem);
        put_input_tables();
        input_set_mode(INPUT_JOY_ONCE);
        current = this;
        host_set_tick_handler(&InputTest::tick);
    }
    void TearDown() override
    {
        host_set_tick_handler(nullptr);
        current = nullptr;
        HostTest::TearDown();
    }

    // Runs fn when the tick that many ticks from now has run.
    void at(int ticks_from_now, std::function<void()> fn) { due.at(ticks + ticks_from_now, std::move(fn)); }
    void press_at(int ticks_from_now, int scancode, unsigned mods = 0)
    {
        at(ticks_from_now, [scancode, mods] { plat_test_key(scancode, mods); });
    }
    // Keys pressed one a tick, after those typed before.
    void type(const std::vector<int>& scancodes, unsigned mods = 0)
    {
        for (int sc : scancodes) {
            typed_until = std::max(typed_until, ticks) + 1;
            press_at(typed_until - ticks, sc, mods);
        }
    }
    // A gamepad, connected and seen by the host at once.
    void connect_pad()
    {
        plat_test_event(PLAT_EV_GAMEPAD_ADDED, 7);
        host_pump();
    }
    // Presses a key and lets the host put its word into the ring.
    void press(int scancode, unsigned mods = 0)
    {
        plat_test_key(scancode, mods);
        uint16_t w;
        host_kbd_peek(&w);
    }
    int ring_count()
    {
        int n = 0;
        uint16_t w;
        while (host_kbd_read(&w))
            n++;
        return n;
    }

    int ticks = 0;
    int typed_until = 0;
    std::vector<uint8_t> pause_seen;  // the pause flag at each tick

private:
    static void tick()
    {
        timer_isr();
        InputTest& t = *current;
        t.ticks++;
        t.pause_seen.push_back(img_get(P_pause_flag));
        t.due.run_due(t.ticks);
    }
    static inline InputTest* current = nullptr;
    TickSchedule due;
};
