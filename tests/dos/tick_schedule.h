#pragma once

#include <functional>
#include <map>
#include <utility>

// Actions a test wants done at given tick numbers, run from the tick
// handler as each tick passes.
class TickSchedule {
public:
    void at(int tick, std::function<void()> fn) { due_.emplace(tick, std::move(fn)); }
    // Runs, in order, every action due by tick now (actions may add more).
    void run_due(int now)
    {
        for (auto it = due_.begin(); it != due_.end() && it->first <= now;) {
            auto fn = std::move(it->second);
            it = due_.erase(it);
            fn();
        }
    }

private:
    std::multimap<int, std::function<void()>> due_;
};
