#pragma once

#include "plat_test.h"

#include <functional>

// The test machine with a driver: a function called whenever the host
// looks for events or waits, which plays through the machine's held and
// typed keys from what the game shows. Selected while it lives.
class plat_driver {
public:
    plat_driver()
    {
        current_ = this;
        ops_ = *plat_test_ops();
        ops_.wait_event = [](uint64_t ns) {
            current_->drive();
            return plat_test_ops()->wait_event(ns);
        };
        ops_.poll_event = [](plat_event* ev) {
            current_->drive();
            return plat_test_ops()->poll_event(ev);
        };
        plat_select(&ops_);
    }
    ~plat_driver()
    {
        plat_select(plat_test_ops());
        current_ = nullptr;
    }
    plat_driver(const plat_driver&) = delete;
    plat_driver& operator=(const plat_driver&) = delete;

    std::function<void()> fn;

private:
    void drive()
    {
        if (fn)
            fn();
    }
    static inline plat_driver* current_ = nullptr;
    plat_ops ops_{};
};
