#pragma once

// The start-up steps every game program's host takes through the platform
// interface, with the messages the programs print.

// Starts the machine and opens a window of 320 x scale by 240 x scale
// pixels (scale 3 for 0 or less, and at most the largest whole scale that
// fits the display's usable area). On false the reason is on the error
// stream and nothing is left open.
bool plat_start_window(const char* title, int scale);
// Opens the audio stream and queues silence_bytes of silence, so the first
// ticks have a cushion; without a device it says so and returns false, and
// the game plays silently.
bool plat_start_audio(int channels, int silence_bytes);
// Closes what the start-up opened, each part only when it is open.
void plat_stop_all(bool audio_open, bool window_open, bool started);
// The end every game program's fatal path takes: the text on the error
// stream and in a message box, then release() closes what the host has
// open, and the program ends with status 3.
[[noreturn]] void plat_fatal_exit(const char* text, void (*release)());
