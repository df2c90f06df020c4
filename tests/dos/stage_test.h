#pragma once

#include "flow_test.h"

#include "stage.h"
#include "stage_data.h"

#include <functional>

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
        current = this;
        ops = *plat_test_ops();
        ops.wait_event = [](uint64_t ns) {
            current->drive();
            return plat_test_ops()->wait_event(ns);
        };
        ops.poll_event = [](plat_event* ev) {
            current->drive();
            return plat_test_ops()->poll_event(ev);
        };
        plat_select(&ops);
    }
    void TearDown() override
    {
        plat_select(plat_test_ops());
        current = nullptr;
        FlowTest::TearDown();
    }

    static void drop_tick_count() { timer_set_driving_isr(nullptr); }
    void drive()
    {
        if (driver)
            driver();
    }
    static void hold(int scancode, bool down) { plat_test().held[scancode] = down; }
    static void let_go()
    {
        for (bool& h : plat_test().held)
            h = false;
    }

    std::function<void()> driver;

private:
    static inline StageTest* current = nullptr;
    plat_ops ops{};
};
