#pragma once

#include "plat.h"

#include <string>

// What the host's files share among themselves; not for the game.

// The game folder given to host_init.
const std::string& host_game_dir();

// Handles the window's pending events (may end the process on quit).
void host_handle_events();

// Keys: a key press from the window, and a fresh ring at start.
void host_key_press(const plat_event& ev);
void host_kbd_reset();
// Gamepads: connection events, and the release of the open one.
void host_pad_event(const plat_event& ev);
void host_pad_close();

// Sound: a fresh speaker at start, and one tick's worth of samples.
void host_audio_reset();
void host_audio_tick();
