/*
 * Counts vertical blanks and, while fire is held in gate mode, turns the joystick direction into a
 * gate cell for the installed hook. Releasing fire hides the knob once its timer is 0, unless
 * V_gearbox_mode is set.
 */
#include "input.h"
#include "input_internal.h"

#include "ahost.h"
#include "var.h"

void (*vbl_gate_select)(int cell) = nullptr;

void vbl_install() { ahost_add_vbl_server(-80, vbl_server); }
void vbl_remove() { ahost_remove_vbl_server(vbl_server); }

void vbl_server()
{
    var_set(V_vbl_count, int32_t(uint32_t(var_get(V_vbl_count)) + 1));
    bool fire;
    input_joy_index(&fire);
    if (!fire) {
        if (var_get(V_knob_timer) == 0 && var_get(V_gearbox_mode) == 0) var_set(V_knob_visible, 0);
        return;
    }
    if (var_get(V_gate_mode) != 1) return;
    var_set(V_knob_visible, -1);
    const int16_t d = var_get(V_gate_joy_table, input_joy_index(&fire));
    const int16_t previous = var_get(V_gate_dir);
    var_set(V_gate_dir, d);
    const bool at_rest =
        var_get(V_knob_x) == var_get(V_knob_target_x) && var_get(V_knob_y) == var_get(V_knob_target_y);
    // A direction held on acts again only while the knob is still short of its target.
    if (d == previous && at_rest) return;
    if (d == 0 || vbl_gate_select == nullptr) return;
    // Sixteen bytes per direction: cell values 1 and 2 with d = 3 give 2 + 4 + 48 = 54.
    const uint16_t step = uint16_t(var_get(V_gate_cell, 1) + var_get(V_gate_cell, 0) * 4 + d * 16);
    vbl_gate_select(amem_rd8(var_get(V_gate_moves) + step));
}
