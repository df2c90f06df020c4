// Window, clock and pump: the emulated PC timer runs inside host_pump, which
// every wait and frame start calls, and the graphics adapter's picture is
// presented from there too.

#include "host.h"
#include "host_files.h"
#include "host_internal.h"

#include "build.h"
#include "keybind.h"
#include "plat_box.h"
#include "plat_print.h"
#include "plat_save.h"
#include "plat_start.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

static constexpr uint64_t PRESENT_GAP_NS = 8000000;
static constexpr int MAX_CATCH_UP = 50;
// Every wait asks the window system for events; a pump asks again only when
// the host has been busy for longer than this since.
static constexpr uint64_t ASK_GAP_NS = 1000000;

static bool started = false;
static bool window_open = false;
static bool audio_open = false;
static std::string game_dir;

static uint32_t frame[HOST_FRAME_MAX_W * HOST_FRAME_MAX_H];
static int frame_w = 320, frame_h = 200;
static host_frame_fn frame_source = nullptr;
static host_tick_fn tick_handler = nullptr;

static uint64_t clock_start_ns = 0;
static uint64_t ticks_run = 0;
static uint64_t last_present_ns = 0;
static uint64_t last_asked_ns = 0;
static bool repaint = false;
// A picture composed inside the present gap, to be shown when it ends.
static bool pending = false;
static uint64_t next_frame_ns = 0;
static int frame_rate = 8;
static bool held_keys = true;

void host_set_held_keys(bool flag) { held_keys = flag; }
bool host_held_keys() { return held_keys; }
void host_set_frame_rate(int rate) { frame_rate = rate < 0 ? 0 : rate; }
int host_frame_rate() { return frame_rate; }

// Tick n is due 11927 periods of the 1193182 Hz timer after tick 0; the
// product would overflow 64 bits after about 18 days of ticks.
static uint64_t tick_offset_ns(uint64_t n)
{
    return static_cast<uint64_t>(static_cast<unsigned __int128>(n) * 11927000000000u / 1193182u);
}

static uint64_t tick_due_ns(uint64_t n) { return clock_start_ns + tick_offset_ns(n); }

static void release_all()
{
    host_pad_close();
    plat_stop_all(audio_open, window_open, started);
    kb_set_key_state(nullptr);
    started = window_open = audio_open = false;
    frame_source = nullptr;
    tick_handler = nullptr;
    game_dir.clear();
    game_dir.shrink_to_fit();
}

bool host_init(const char* dir, int scale)
{
    if (!plat_start_window(vk_build.window_title, scale))
        return false;
    started = window_open = true;
    game_dir = dir;
    kb_set_key_state(plat->key_down);
    audio_open = plat_start_audio(1, 4410);

    host_kbd_reset();
    host_audio_reset();
    frame_w = 320;
    frame_h = 200;
    repaint = false;
    pending = false;
    last_present_ns = 0;
    last_asked_ns = 0;
    next_frame_ns = 0;
    ticks_run = 0;
    clock_start_ns = plat->now_ns();
    return true;
}

void host_shutdown() { release_all(); }

void host_set_tick_handler(host_tick_fn fn) { tick_handler = fn; }

void host_set_frame_source(host_frame_fn fn, int w, int h)
{
    frame_source = fn;
    pending = false;
    frame_w = w < 1 ? 1 : (w > HOST_FRAME_MAX_W ? HOST_FRAME_MAX_W : w);
    frame_h = h < 1 ? 1 : (h > HOST_FRAME_MAX_H ? HOST_FRAME_MAX_H : h);
    // Without a texture the pump simply presents nothing.
    plat->set_frame(frame_w, frame_h, frame_w, (frame_w * 3) >> 2);
}

static void present()
{
    plat->present(frame, nullptr);
    last_present_ns = plat->now_ns();
}

void host_present_now()
{
    if (frame_source != nullptr && (frame_source(frame) || pending)) {
        pending = false;
        present();
    }
}

void host_handle_events()
{
    plat_event ev;
    while (plat->poll_event(&ev)) {
        switch (ev.kind) {
        case PLAT_EV_QUIT:
            release_all();
            plat->exit(0);
            break;
        case PLAT_EV_WINDOW_CHANGED:
            repaint = true;
            break;
        case PLAT_EV_GAMEPAD_ADDED:
        case PLAT_EV_GAMEPAD_REMOVED:
            host_pad_event(ev);
            break;
        case PLAT_EV_KEY_DOWN:
            host_key_press(ev);
            break;
        case PLAT_EV_KEY_UP:
            break;
        }
    }
}

// Nothing can need the host before the next tick, an event, the end of the
// present gap (a picture drawn meanwhile is then shown) or the caller's own
// deadline, so an idle pump sleeps until the first of them: waking only for
// work keeps an idle screen nearly free, and ticks are still run on time.
// The game draws nothing while the host waits, so the gap's end matters
// only when a picture was drawn since the last present or the window asks
// for one; the picture is composed now and shown then.
static void wait_for_work(bool present_tried, uint64_t deadline_ns)
{
    uint64_t wake = std::min(tick_due_ns(ticks_run + 1), deadline_ns);
    if (frame_source != nullptr && !present_tried) {
        pending = frame_source(frame) || pending;
        if (pending || repaint)
            wake = std::min(wake, last_present_ns + PRESENT_GAP_NS);
    }
    const uint64_t now = plat->now_ns();
    if (wake > now) {
        plat->wait_event(wake - now);
        last_asked_ns = plat->now_ns();
    }
}

// Key reads only take what is queued. The window system is asked once per
// wake-up: by the wait, whose end an event brings forward, or by the pump
// after the game has been busy.
static void pump(uint64_t deadline_ns)
{
    const uint64_t now = plat->now_ns();
    if (now - last_asked_ns >= ASK_GAP_NS) {
        plat->wait_event(0);
        last_asked_ns = now;
    }
    host_handle_events();

    bool ticked = false;
    if (now >= tick_due_ns(ticks_run + 1)) {
        int count = 0;
        do {
            ticks_run++;
            if (tick_handler != nullptr)
                tick_handler();
            if (audio_open)
                host_audio_tick();
            count++;
        } while (count < MAX_CATCH_UP && now >= tick_due_ns(ticks_run + 1));
        // A stalled program drops its backlog instead of racing through it.
        if (now >= tick_due_ns(ticks_run + 1))
            clock_start_ns = now - tick_offset_ns(ticks_run);
        ticked = true;
    }

    const bool present_tried = frame_source != nullptr && now - last_present_ns >= PRESENT_GAP_NS;
    if (present_tried && (frame_source(frame) || repaint || pending)) {
        repaint = pending = false;
        present();
    } else if (!ticked) {
        wait_for_work(present_tried, deadline_ns);
    }
}

void host_pump() { pump(UINT64_MAX); }

void host_frame_begin()
{
    host_pump();
    if (frame_rate < 1)
        return;
    const uint64_t period = 1000000000u / static_cast<uint64_t>(frame_rate);
    const uint64_t now = plat->now_ns();
    if (next_frame_ns == 0 || next_frame_ns + period < now)
        next_frame_ns = now;
    while (plat->now_ns() < next_frame_ns)
        pump(next_frame_ns);
    next_frame_ns += period;
}

const std::string& host_game_dir() { return game_dir; }

bool host_save_game_file(const char* name, const void* data, size_t length, std::string* why)
{
    const std::string path = host_game_save_path(name);
    if (path.empty()) {
        *why = std::string(name) + ": no game file can be saved under this name";
        return false;
    }
    return plat_save_file(path, data, length, why);
}

void host_fatal(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    plat_fatal_exit(text, release_all);
}

void host_print_error(const char* text) { plat_print(stderr, text); }

// Keys the ring holds were typed for the screen the box interrupts (an
// Enter typed twice to end the name entry, the repeats of one held while
// the box waited); like those the platform drops, they must not answer the
// screen that follows it.
void host_error_box(const char* text)
{
    plat_error_box(text, window_open ? host_pump : nullptr);
    host_kbd_reset();
}
