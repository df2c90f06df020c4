#pragma once

// The only module of the DOS programs that talks to the machine: window,
// clock, keys, speaker, game-file paths and the fatal path.

void host_set_held_keys(bool flag);
bool host_held_keys();
void host_set_frame_rate(int rate);
int host_frame_rate();

bool host_init(const char* game_dir, int scale);
void host_shutdown();

// An error message box titled "Velkaromba" with no parent window; it is
// skipped where no display can show it, so it never blocks a headless run.
void host_error_box(const char* text);
