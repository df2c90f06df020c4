#pragma once

#include <cstdint>

// The error box a game program shows during play, where the player has to
// see it before the game goes on.

// How long a box waits for the keys held when it is due to be let go.
inline constexpr uint64_t PLAT_BOX_KEY_WAIT_NS = 3000000000;

// Whether an error box can show at all: false only where windows come from
// X11 or Wayland and neither DISPLAY nor WAYLAND_DISPLAY names a display,
// and on Windows where SDL_VIDEO_DRIVER names a headless driver. One
// source per system (plat_box_posix.cpp, plat_box_win32.cpp).
bool plat_box_can_show();

// Whether any key reads as held down.
bool plat_any_key_held();

// An error box titled "Velkaromba". A key held when it is due (the Enter
// that ended the screen before, repeating by now) would answer it the
// moment it opened, before the player read it, so it opens only once no
// key is held, pump() running the program meanwhile; a key held longer
// than PLAT_BOX_KEY_WAIT_NS is given up on. Once it is closed, a key still
// held is waited out the same way, so that its repeats cannot answer the
// screen that follows. What the keys typed meanwhile has reached the
// program through pump(): the caller drops it. Without a pump (no window
// yet) the box opens at once.
void plat_error_box(const char* text, void (*pump)());
