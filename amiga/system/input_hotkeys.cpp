/*
 * Turns at most one queued key per call into a flipped switch or a request in the game variables.
 * Letters are folded to upper case first. Music, sound and abort act at any time, while pause,
 * gearbox and gate need V_game_running to be nonzero.
 */
#include "input.h"

#include "ahost.h"
#include "var.h"

void (*input_stop_music)() = nullptr;
void (*input_stop_sounds)() = nullptr;

namespace {

constexpr uint8_t CTRL_R = 18;

void toggle(auto tag) { var_set(tag, int16_t(var_get(tag) == 0 ? 1 : 0)); }

// The hot keys that only act while a game runs.
void game_hot_key(uint8_t c)
{
    if (c == 'P') {
        // The earlier value comes back after the pause, so a hold that was already set survives
        // it.
        const int16_t hold = var_get(V_drawer_hold);
        var_set(V_drawer_hold, 1);
        while (var_get(V_key_queue_count) == 0)
            ahost_delay(1);
        // Takes the key that ended the pause, so it does not act as a hot key too.
        get_key();
        var_set(V_drawer_hold, hold);
    } else if (c == 'D') {
        toggle(V_gearbox_mode);
        var_set(V_knob_visible, int16_t(var_get(V_gearbox_mode) != 0 ? -1 : 0));
    } else if (c == 'O') {
        toggle(V_gate_mode);
    }
}

}  // namespace

void poll_input()
{
    if (key_available() == 0) return;
    uint8_t c = key_to_ascii(get_key());
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    if (c == 'M') {
        const bool was_on = var_get(V_music_enabled) != 0;
        toggle(V_music_enabled);
        if (was_on && input_stop_music != nullptr) input_stop_music();
    } else if (c == 'S') {
        const bool was_on = var_get(V_sound_enabled) != 0;
        toggle(V_sound_enabled);
        if (was_on && input_stop_sounds != nullptr) input_stop_sounds();
    } else if (c == CTRL_R) {
        var_set(V_abort_request, 1);
    } else if (var_get(V_game_running) != 0) {
        game_hot_key(c);
    }
}

int16_t quit_requested()
{
    var_set(V_quit_poll_mark, 0);
    return var_get(V_quit_flag);
}
