/*
 * Each timer tick moves the shown engine speed and the pitch divisor taken from it; every eighth
 * tick runs one simulation step, a chain of phases that each return the next one's number.
 */
#include "sim.h"

#include "sim_internal.h"
#include "timer.h"

#include <algorithm>

namespace {

using phase_fn = int (*)(sim_step&);

// Indexed by the numbers the phases return, so the order is fixed; 0 ends a step.
constexpr phase_fn phases[SIM_LAST_PHASE + 1] = {
    nullptr,
    sim_phase_input,
    sim_phase_command,
    sim_phase_drive_code,
    sim_phase_controls,
    sim_phase_steering,
    sim_phase_lever,
    sim_phase_engine,
    sim_phase_brake,
    sim_phase_brake_apply,
    sim_phase_coast,
    sim_phase_throttle,
    sim_phase_road,
    sim_phase_auto_steer,
    sim_phase_segment,
    sim_phase_loop,
    sim_phase_spawn,
    sim_phase_traffic,
    sim_phase_police,
    sim_phase_bookkeeping,
};

void run_step()
{
    sim_step s;
    for (int ph = 1; ph != 0;)
        ph = phases[ph](s);
}

// The shown engine speed follows the real one by at most 64 a tick.
void smooth_rpm()
{
    const int shown = int16_t(img_get(P_rpm_shown));
    const int rpm = int16_t(img_get(P_rpm));
    if (shown > rpm)
        img_set(P_rpm_shown, uint16_t(std::max(shown - 64, rpm)));
    else if (shown < rpm)
        img_set(P_rpm_shown, uint16_t(std::min(shown + 64, rpm)));
}

}  // namespace

void sim_timer_isr()
{
    timer_isr();
    // The timer's own work still runs, but the tick count freezes too.
    if (img_get(P_pause_flag) != 0 || img_get(P_game_state) == GAME_CRASHED)
        return;
    smooth_rpm();
    // One divisor per 64 rpm: 3000 picks entry 46.
    img_set(P_engine_divisor, img_get(P_engine_divisors, img_get(P_rpm_shown) >> 6));
    const uint16_t ticks = uint16_t(img_get(P_tick_count) + 1);
    img_set(P_tick_count, ticks);
    if ((ticks & 7) != 0)
        return;
    // At the finish sim_phase_drive_code takes this 1 back, which holds the clock.
    if (img_get(P_clock_running) != 0)
        img_set(P_stage_clock, uint16_t(img_get(P_stage_clock) + 1));
    run_step();
}
