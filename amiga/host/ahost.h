#pragma once

#include <cstdint>

// The Amiga program's way out to the machine: window and presentation, the
// 60 Hz vertical-blank clock that drives all game timing, the stereo audio
// stream, raw keys with qualifiers, the joystick, waits and the fatal path.
// Everything goes through the platform interface, so tests run it on the
// test machine. Time advances only inside ahost_pump.

// Fills the host's 640 x 256 frame (XRGB8888, rows of the registered width)
// and reports whether any pixel differs from what the frame held; in rows,
// one flag for each of the registered height's rows, nonzero where that row
// may differ. The pump calls it at most once a tick, at least 8 ms after the
// last present, and presents only a changed picture (or any picture when
// the window lost its own).
using ahost_frame_fn = bool (*)(uint32_t* frame, uint8_t* rows);
// Writes frames stereo frames (left, right) of signed 16-bit samples.
using ahost_audio_fn = void (*)(int16_t* buffer, int frames);
// code: the raw key in bits 0-6, bit 7 set for a release.
using ahost_key_fn = void (*)(uint16_t code, uint16_t qualifier);
using ahost_server_fn = void (*)();

inline constexpr int AHOST_FRAME_W = 640;
inline constexpr int AHOST_FRAME_H = 256;
inline constexpr int AHOST_TICK_FRAMES = 735;  // 44100 Hz / 60
inline constexpr int AHOST_MAX_SERVERS = 8;

// Opens the window (320N x 240N; 960 x 720 for a scale of 0 or less), its
// renderer and the audio stream. False, with the reason on the error
// stream, when SDL or the window cannot start; a missing audio device only
// silences the game.
bool ahost_init(int scale);
void ahost_shutdown();

void ahost_pump();
// The window's pending events only; closing the window ends the program
// with status 0.
void process_events();

// Returns the new number of servers; 8 and no change when the list is full.
// Higher priorities run first, equal ones in the order they were added.
int ahost_add_vbl_server(int32_t priority, ahost_server_fn fn);
void ahost_remove_vbl_server(ahost_server_fn fn);
uint32_t ahost_vbl_count();

void ahost_wait_tof();
// n times 20 ms, the unit of the AmigaDOS Delay call.
void ahost_delay(int n);
uint64_t ahost_time_ns();
void ahost_wait_until_ns(uint64_t t);

// w is clamped to 1..640 and h to 1..256; the frame fills 640 x 480.
void ahost_set_frame_source(ahost_frame_fn fn, int w, int h);
void ahost_set_audio_source(ahost_audio_fn fn);
void ahost_set_key_handler(ahost_key_fn fn);

// Keys and the gamepad, after the pending events; returns fire.
bool ahost_joystick(bool* up, bool* down, bool* left, bool* right, bool* fire);

// Formats the message into 512 bytes, prints "fatal: %s\n" to the error
// stream, shows it in a message box titled "Velkaromba" (over the window
// when there is one), releases the host objects and ends the program with
// status 3.
[[noreturn]] void ahost_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints text, whole lines each ending in a newline, on the error stream,
// where every message of the program goes out (plat_print.h).
void ahost_print_error(const char* text);

// An error message box titled "Velkaromba", over the window when one is
// open; skipped where no display can show it. With the window open it
// waits for the keys held to be let go, before it opens and after it
// closes (plat_box.h), the clock and the servers running; the key events
// the window holds when it closes are dropped, and the keys that reached
// the key handler meanwhile are the caller's to drop.
void ahost_error_box(const char* text);
