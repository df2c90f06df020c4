#pragma once

#include "plat.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A machine for tests: a virtual clock that only waits move, scripted
// events (queued at once, or arriving at a set time to cut a wait short), a
// held-key table, and a captured picture, sound and message boxes. Its exit throws plat_test_exit, so the quit and fatal paths can be
// followed without ending the test program.

struct plat_test_exit {
    int status;
};

struct plat_test_box {
    std::string title, text;
    bool over_window;
    uint64_t at_ns;  // the clock when it opened
};

struct plat_test_machine {
    uint64_t now_ns;
    uint64_t waited_ns;  // total of all waits
    uint64_t longest_wait_ns;
    int waits;    // waits that could take time
    int gathers;  // waits of 0: a look for new events
    // Failures to script: the named step reports error_text.
    bool fail_start, fail_window, fail_audio, fail_gamepad;
    std::string error_text;

    bool started, window_open, audio_open;
    std::string title;
    int window_w, window_h;
    bool fullscreen;
    int fullscreen_toggles;

    int frame_w, frame_h, logical_w, logical_h;  // 0 until a texture exists
    std::vector<uint32_t> picture;               // the last frame presented
    std::vector<uint8_t> changed_rows;           // its row flags; empty: none given
    int presents;

    std::deque<plat_event> events;                 // queued
    std::multimap<uint64_t, plat_event> arrivals;  // queued when the clock gets there
    // Scancodes pressed (true) or let go when the clock gets there.
    std::multimap<uint64_t, std::pair<int, bool>> holds;
    bool held[PLAT_SCANCODES];  // keyboard state by scancode
    unsigned mods;              // modifier state outside events

    int audio_channels;
    std::vector<uint8_t> audio;  // every byte queued
    int queued_override;         // -1: the queue holds all of audio

    bool area_known;  // the display tells its usable area
    int area_w, area_h;

    uint32_t gamepad_id;  // 0: none open
    plat_pad pad;

    std::vector<plat_test_box> boxes;
};

const plat_ops* plat_test_ops();
// Fresh state (clock at 1 s, nothing open, nothing scripted) and selects the
// test machine.
plat_test_machine& plat_test_reset();
plat_test_machine& plat_test();

void plat_test_key(int scancode, unsigned mods, bool down = true, bool repeat = false);
// A key event (a press unless told) that arrives at the given time of the
// virtual clock.
void plat_test_key_at(uint64_t at_ns, int scancode, unsigned mods, bool down = true, bool repeat = false);
// A key held down from press_at_ns until release_at_ns of the virtual
// clock: its press arrives and it reads as held from the first, its
// release arrives and it reads as let go from the second; meanwhile, with
// repeat_ns set, its repeats arrive as a window system sends them, the
// first repeat_delay_ns after the press, then one every repeat_ns.
void plat_test_hold(int scancode, unsigned mods, uint64_t press_at_ns, uint64_t release_at_ns,
                    uint64_t repeat_delay_ns = 0, uint64_t repeat_ns = 0);
void plat_test_event(plat_event_kind kind, uint32_t pad_id = 0);
