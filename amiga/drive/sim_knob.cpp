// The gear knob's sprite: it slides to its target while the gear gate is
// shown and hides once it has rested long enough.

#include "sim.h"
#include "var.h"

namespace {

// Slides the gear knob's sprite towards the target set by a shift and ends the shift once it
// rests. toward stops at the target instead of overshooting it, and knob_update applies it, shows
// or hides the sprite through the hooks and clears V_shifting, which lets the engine engage again.
int16_t toward(int16_t at, int16_t target, int16_t step)
{
    if (at < target) return at + step < target ? int16_t(at + step) : target;
    if (at > target) return at - step > target ? int16_t(at - step) : target;
    return at;
}

void hide()
{
    if (g_sim_hooks.knob_sprites_hide) g_sim_hooks.knob_sprites_hide();
    var_set(V_knob_shown, 0);
}

}  // namespace

void knob_update()
{
    bool keep = var_get(V_knob_visible) == -1;
    if (!var_get(V_gate_drawn, 0) || !var_get(V_gate_drawn, 1)) {
        if (var_get(V_knob_shown) && !keep) hide();
        return;
    }
    int16_t x = toward(var_get(V_knob_x), var_get(V_knob_target_x), 4);
    int16_t y = toward(var_get(V_knob_y), var_get(V_knob_target_y), 8);
    var_set(V_knob_x, x);
    var_set(V_knob_y, y);
    // Rest is seen one call after arrival, when the place shown already matches. The timer then
    // runs down from 7 before the knob may hide.
    if (x == var_get(V_knob_shown_pos, 0) && y == var_get(V_knob_shown_pos, 1) && var_get(V_knob_shown)) {
        var_set(V_shifting, 0);
        if (var_get(V_knob_timer)) var_set(V_knob_timer, int16_t(var_get(V_knob_timer) - 1));
        if (var_get(V_knob_timer) == 0 && !var_get(V_gearbox_mode)) {
            var_set(V_knob_visible, 0);
            var_set(V_knob_shown_pos, 0, 0);
        }
    } else {
        if (g_sim_hooks.knob_sprites_show) g_sim_hooks.knob_sprites_show(x, y);
        var_set(V_knob_shown_pos, 0, x);
        var_set(V_knob_shown_pos, 1, y);
        var_set(V_knob_timer, 7);
        var_set(V_knob_shown, 1);
    }
    if (var_get(V_knob_visible) != -1) hide();
}
