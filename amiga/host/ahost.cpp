// Window, clock and pump: the 60 Hz vertical blank runs inside ahost_pump,
// which every wait calls; each tick runs the servers and makes one tick of
// sound, and the picture is presented from here too.

#include "ahost.h"
#include "ahost_internal.h"

#include "keybind.h"
#include "plat_box.h"
#include "plat_print.h"
#include "plat_start.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint64_t NS_PER_S = 1000000000;
constexpr uint64_t PRESENT_GAP_NS = 8000000;
constexpr uint64_t MAX_SLEEP_NS = 1000000;
// What a wait for the next tick waits for: no time of its own.
constexpr uint64_t NO_TIME = UINT64_MAX;
// Only waits gather new events; a pump that has not waited for this long
// asks for them itself, so keys still arrive while every pump has work.
constexpr uint64_t ASK_GAP_NS = 1000000;
constexpr uint64_t DELAY_UNIT_NS = 20000000;
constexpr int MAX_CATCH_UP = 30;
constexpr int TICK_BYTES = AHOST_TICK_FRAMES * 4;
// A quarter second: more than this queued and the tick's sound is dropped,
// so a stalled device never lets the sound fall behind the game.
constexpr int QUEUE_LIMIT = 44100;
constexpr int START_SILENCE_BYTES = 8820;  // 50 ms

bool started = false;
bool window_open = false;
bool texture_ok = false;
bool audio_open = false;

uint32_t frame[AHOST_FRAME_W * AHOST_FRAME_H];
// Which rows of the frame the source changed, so the window's picture is
// redone only there.
uint8_t frame_rows[AHOST_FRAME_H];
int frame_w = 640, frame_h = 200;
ahost_frame_fn frame_source = nullptr;
ahost_audio_fn audio_source = nullptr;

struct server {
    int32_t priority;
    ahost_server_fn fn;
};
server servers[AHOST_MAX_SERVERS];
int nservers = 0;

uint32_t ticks_run = 0;
uint64_t clock_start_ns = 0;
uint64_t last_present_ns = 0;
uint64_t last_asked_ns = 0;
// The shown view changes only at a vertical blank and the display scans
// the bitplanes once a blank, so the picture is composed once a tick at
// most; a window that lost its picture asks for it again at once.
bool tick_since_compose = false;
bool repaint = true;
// The time the game's wait in progress waits for (NO_TIME for the next
// tick), so that an idle pump inside it sleeps as long as that allows; 0
// outside the host's waits, where a pump comes back within 1 ms because
// its caller may be looking for something other than time.
uint64_t wake_ns = 0;

// Integer division after the multiplication, so the ticks never drift.
uint64_t tick_offset_ns(uint64_t n) { return n * NS_PER_S / 60; }
uint64_t next_tick_due_ns() { return clock_start_ns + tick_offset_ns(uint64_t(ticks_run) + 1); }

void run_servers()
{
    // A copy, so that a server may add or remove servers, itself included.
    server list[AHOST_MAX_SERVERS];
    const int n = nservers;
    std::copy(servers, servers + n, list);
    for (int i = 0; i < n; i++)
        list[i].fn();
}

void tick_audio()
{
    int16_t samples[AHOST_TICK_FRAMES * 2] = {};
    if (audio_source != nullptr)
        audio_source(samples, AHOST_TICK_FRAMES);
    if (!audio_open || plat->audio_queued() > QUEUE_LIMIT)
        return;
    uint8_t bytes[TICK_BYTES];
    for (int i = 0; i < AHOST_TICK_FRAMES * 2; i++) {
        const uint16_t u = uint16_t(samples[i]);
        bytes[2 * i] = uint8_t(u & 0xFF);
        bytes[2 * i + 1] = uint8_t(u >> 8);
    }
    plat->audio_put(bytes, TICK_BYTES);
}

}  // namespace

void ahost_release()
{
    ahost_pad_close();
    plat_stop_all(audio_open, window_open, started);
    kb_set_key_state(nullptr);
    started = window_open = texture_ok = audio_open = false;
    frame_source = nullptr;
    audio_source = nullptr;
    ahost_set_key_handler(nullptr);
    nservers = 0;
}

bool ahost_init(int scale)
{
    if (!plat_start_window("Velkaromba (Amiga)", scale))
        return false;
    started = window_open = true;
    kb_set_key_state(plat->key_down);
    audio_open = plat_start_audio(2, START_SILENCE_BYTES);

    frame_w = 640;
    frame_h = 200;
    last_present_ns = 0;
    repaint = true;
    wake_ns = 0;
    ticks_run = 0;
    clock_start_ns = last_asked_ns = plat->now_ns();
    return true;
}

void ahost_shutdown() { ahost_release(); }

int ahost_add_vbl_server(int32_t priority, ahost_server_fn fn)
{
    if (nservers == AHOST_MAX_SERVERS)
        return nservers;
    int at = nservers;
    while (at > 0 && servers[at - 1].priority < priority) {
        servers[at] = servers[at - 1];
        at--;
    }
    servers[at] = {priority, fn};
    return ++nservers;
}

void ahost_remove_vbl_server(ahost_server_fn fn)
{
    for (int i = 0; i < nservers; i++) {
        if (servers[i].fn == fn) {
            std::copy(servers + i + 1, servers + nservers, servers + i);
            nservers--;
            return;
        }
    }
}

uint32_t ahost_vbl_count() { return ticks_run; }

void ahost_set_frame_source(ahost_frame_fn fn, int w, int h)
{
    frame_source = fn;
    frame_w = std::clamp(w, 1, AHOST_FRAME_W);
    frame_h = std::clamp(h, 1, AHOST_FRAME_H);
    texture_ok = plat->set_frame(frame_w, frame_h, 640, 480);
    repaint = true;
}

void ahost_repaint() { repaint = true; }

void ahost_set_audio_source(ahost_audio_fn fn) { audio_source = fn; }

void ahost_pump()
{
    const uint64_t now = plat->now_ns();
    if (now - last_asked_ns >= ASK_GAP_NS) {
        plat->wait_event(0);
        last_asked_ns = now;
    }
    process_events();

    int run = 0;
    while (run < MAX_CATCH_UP && next_tick_due_ns() <= now) {
        ticks_run++;
        run_servers();
        tick_audio();
        run++;
    }
    // A stalled program drops its backlog instead of racing through it.
    if (run == MAX_CATCH_UP)
        clock_start_ns = now - tick_offset_ns(ticks_run);
    tick_since_compose |= run > 0;

    // The picture the window holds is kept until a composed one differs
    // from it.
    const bool picture_due = frame_source != nullptr && texture_ok && (tick_since_compose || repaint);
    bool presented = false;
    if (picture_due && now - last_present_ns >= PRESENT_GAP_NS) {
        tick_since_compose = false;
        if (frame_source(frame, frame_rows) || repaint) {
            // a window that lost its picture, or a new source, needs all of it
            plat->present(frame, repaint ? nullptr : frame_rows);
            repaint = false;
            last_present_ns = plat->now_ns();
            presented = true;
        }
    }

    // Idle until the first of: the next tick, the end of the wait in
    // progress (a pump outside the waits looks again after 1 ms), the end of
    // the gap before a due picture, an event. Apart from the tick, in whole
    // steps of 1 ms from here, so that every wait ends at the very time it
    // would if each idle pump slept 1 ms at most, with one wake-up instead
    // of one each millisecond.
    if (run == 0 && !presented) {
        const uint64_t fresh = plat->now_ns();
        uint64_t want = wake_ns != 0 ? wake_ns : fresh + MAX_SLEEP_NS;
        if (picture_due && last_present_ns + PRESENT_GAP_NS > now)
            want = std::min(want, last_present_ns + PRESENT_GAP_NS);
        const uint64_t due = next_tick_due_ns();
        uint64_t until = due;
        if (want < due) {
            const uint64_t steps = want > fresh ? (want - fresh + MAX_SLEEP_NS - 1) / MAX_SLEEP_NS : 1;
            until = std::min(due, fresh + steps * MAX_SLEEP_NS);
        }
        if (until > fresh) {
            plat->wait_event(until - fresh);
            last_asked_ns = plat->now_ns();
        }
    }
}

namespace {

// Pumps while the wait is not over, idle pumps sleeping until wake (or
// the next tick). Waits nest where a server waits: the outer one's time
// holds again once the inner one is over.
template <typename Over>
void wait_for(uint64_t wake, Over over)
{
    const uint64_t outer = wake_ns;
    wake_ns = wake;
    while (!over())
        ahost_pump();
    wake_ns = outer;
}

}  // namespace

void ahost_wait_tof()
{
    const uint32_t seen = ticks_run;
    wait_for(NO_TIME, [seen] { return ticks_run != seen; });
}

uint64_t ahost_time_ns() { return plat->now_ns(); }

void ahost_wait_until_ns(uint64_t t)
{
    wait_for(t, [t] { return plat->now_ns() >= t; });
}

void ahost_delay(int n)
{
    if (n > 0)
        ahost_wait_until_ns(plat->now_ns() + uint64_t(n) * DELAY_UNIT_NS);
}

void ahost_fatal(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    plat_fatal_exit(text, [] {
        if (window_open)
            ahost_release();
    });
}

void ahost_print_error(const char* text) { plat_print(stderr, text); }

void ahost_error_box(const char* text) { plat_error_box(text, window_open ? ahost_pump : nullptr); }
