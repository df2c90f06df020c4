#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The only module of the DOS programs that talks to the machine once the
// game runs: window, clock, keys, speaker, game files (host_files.h) and
// the fatal path. Time advances only inside host_pump; no key operation
// advances it.

// Fills the host's frame buffer (XRGB8888, rows of the registered width)
// and reports whether the picture changed.
using host_frame_fn = bool (*)(uint32_t* frame);
// Called once per emulated timer tick.
using host_tick_fn = void (*)();

inline constexpr int HOST_FRAME_MAX_W = 640;
inline constexpr int HOST_FRAME_MAX_H = 300;

bool host_init(const char* game_dir, int scale);
void host_shutdown();

void host_set_tick_handler(host_tick_fn fn);
// w and h are clamped to 1..640 and 1..300; the frame fills a 4:3 area.
void host_set_frame_source(host_frame_fn fn, int w, int h);
void host_present_now();
void host_pump();

void host_set_frame_rate(int rate);
int host_frame_rate();
void host_frame_begin();

// BIOS key words: scan code in the high byte, character in the low byte.
bool host_kbd_peek(uint16_t* out);
bool host_kbd_read(uint16_t* out);
void host_kbd_flush();
// Bit 0 right Shift, 1 left Shift, 2 Ctrl, 3 Alt, 5 Num Lock, 6 Caps Lock.
uint8_t host_kbd_shift_flags();

void host_set_held_keys(bool flag);
bool host_held_keys();
// Whether the game key with this XT scan code (low byte) is held down.
bool host_xt_key_down(int scan);
// x and y in -32768..32767; buttons bit 0 south, bit 1 east.
bool host_joy_read(int* x, int* y, int* buttons);

// divisor 0 stands for 65536.
void host_speaker(uint16_t divisor, bool on);

// Saves a game file whole or not at all (plat_save.h), over the file of any
// case that holds it; on failure the file is as it was and why says which
// file or folder failed and why.
bool host_save_game_file(const char* name, const void* data, size_t length, std::string* why);

// Reports a failure during play and ends the program with status 3.
[[noreturn]] void host_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints text, whole lines each ending in a newline, on the error stream,
// where every message of the program goes out (plat_print.h).
void host_print_error(const char* text);

// An error message box titled "Velkaromba", over the window when one is
// open; it is skipped where no display can show it, so it never blocks a
// headless run. With the window open it waits for the keys held to be let
// go, before it opens and after it closes (plat_box.h), the clock running;
// every key typed until it returns is dropped, the ring's too.
void host_error_box(const char* text);
