#pragma once

#include "flow_test.h"
#include "plat_driver.h"

#include "stage.h"
#include "stage_data.h"
#include "stage_player.h"

#include <cstdint>
#include <functional>
#include <optional>

// A millisecond on the test machine's clock, in its nanoseconds.
inline constexpr uint64_t MS = 1000000;

// The whole synthetic game, started, with car 0 selected. The flow
// fixture's tick count runs until a stage replaces it with the driving
// ticks (drop_tick_count() ends it first, as the game starts without
// one). A driver can be set: it is
// called whenever the host looks for events or waits, and plays through
// the test machine (its held keys and typed keys) from what the game
// shows.
class StageTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        put_stage_image();
        write_stage_files(dir.path());
        flow_start();
        img_set(P_selected_car, 0);
        machine.emplace();
        machine->fn = [this] {
            if (driver)
                driver();
        };
    }
    void TearDown() override
    {
        machine.reset();
        FlowTest::TearDown();
    }

    static void drop_tick_count() { timer_set_driving_isr(nullptr); }
    static void hold(int scancode, bool down) { player_hold(scancode, down); }
    static void let_go() { player_let_go(); }

    std::function<void()> driver;

private:
    std::optional<plat_driver> machine;
};
