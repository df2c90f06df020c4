/*
 * Implements the platform operations on one static machine record, m, which tests script and
 * inspect through plat_test(). Functions that script a key or event put it either straight into
 * the queue or into time-ordered maps; a wait moves the clock and shifts what has come due into
 * the queue and the held-key table, from which the program polls. Output calls just record what
 * they were given. The ops table is filled by position, so its entries must keep the order of
 * plat_ops's fields. plat_test_reset has to run before any scripting, since it replaces the whole
 * record.
 */
#include "plat_test.h"

static plat_test_machine m;

plat_test_machine& plat_test() { return m; }

static uint64_t t_now_ns() { return m.now_ns; }

static void pass_time(uint64_t ns)
{
    m.now_ns += ns;
    m.waited_ns += ns;
    m.longest_wait_ns = ns > m.longest_wait_ns ? ns : m.longest_wait_ns;
}

static void take_arrivals()
{
    // Entries due exactly now are taken too. Equal times keep the order they were scripted in, so
    // a press and release at one time leave the key let go. The scancode indexes held unchecked
    // and must be below PLAT_SCANCODES.
    while (!m.holds.empty() && m.holds.begin()->first <= m.now_ns) {
        m.held[m.holds.begin()->second.first] = m.holds.begin()->second.second;
        m.holds.erase(m.holds.begin());
    }
    while (!m.arrivals.empty() && m.arrivals.begin()->first <= m.now_ns) {
        m.events.push_back(m.arrivals.begin()->second);
        m.arrivals.erase(m.arrivals.begin());
    }
}

static bool t_wait_event(uint64_t ns)
{
    if (ns == 0)
        m.gathers++;
    else
        m.waits++;
    take_arrivals();
    // An event already queued ends the wait with the clock unmoved, though the call has been
    // counted.
    if (!m.events.empty() || ns == 0)
        return !m.events.empty();
    const uint64_t end = m.now_ns + ns;
    // What is left in arrivals lies after now, so the difference is positive. With the clock at
    // 1000000000, a wait of 10000000 and an arrival at 1004000000, only 4000000 ns pass. An
    // arrival exactly at the end still counts as an event.
    if (!m.arrivals.empty() && m.arrivals.begin()->first <= end) {
        pass_time(m.arrivals.begin()->first - m.now_ns);
        take_arrivals();
        return true;
    }
    // The held-key table is not updated on a time-out. plat_test_hold pairs each change of a key
    // with an event at the same time, which ends the wait there instead.
    pass_time(ns);
    return false;
}

static const char* t_error() { return m.error_text.c_str(); }

static bool t_start()
{
    m.started = !m.fail_start;
    return m.started;
}

static void t_stop() { m.started = false; }

static bool t_usable_area(int* w, int* h)
{
    *w = m.area_w;
    *h = m.area_h;
    return m.area_known;
}

static bool t_open_window(const char* title, int w, int h)
{
    if (m.fail_window)
        return false;
    m.window_open = true;
    m.title = title;
    m.window_w = w;
    m.window_h = h;
    return true;
}

static void t_close_window()
{
    // Title and window size stay, so a test can still read them after the program has shut down.
    // The zeroed frame makes t_present ignore pictures until t_set_frame succeeds again.
    m.window_open = false;
    m.frame_w = m.frame_h = m.logical_w = m.logical_h = 0;
}

static bool t_set_frame(int w, int h, int lw, int lh)
{
    if (!m.window_open)
        return false;
    m.frame_w = w;
    m.frame_h = h;
    m.logical_w = lw;
    m.logical_h = lh;
    return true;
}

static void t_present(const uint32_t* pixels, const uint8_t* changed_rows)
{
    if (m.frame_w == 0)
        return;
    m.picture.assign(pixels, pixels + size_t(m.frame_w) * size_t(m.frame_h));
    m.changed_rows.clear();
    if (changed_rows != nullptr)
        m.changed_rows.assign(changed_rows, changed_rows + m.frame_h);
    m.presents++;
}

static void t_toggle_fullscreen()
{
    m.fullscreen = !m.fullscreen;
    m.fullscreen_toggles++;
}

static bool t_poll_event(plat_event* ev)
{
    // Looks only at the queue: a scripted arrival that has come due stays unseen until a wait,
    // even one of 0, moves it here.
    if (m.events.empty())
        return false;
    *ev = m.events.front();
    m.events.pop_front();
    return true;
}

static bool t_key_down(int scancode)
{
    return scancode > 0 && scancode < int(sizeof m.held) && m.held[scancode];
}

static unsigned t_mod_state() { return m.mods; }

static bool t_open_audio(int channels)
{
    if (m.fail_audio)
        return false;
    m.audio_open = true;
    m.audio_channels = channels;
    return true;
}

static void t_close_audio() { m.audio_open = false; }

// Nothing here plays the sound away, so without an override the queue only grows as bytes are put.
static int t_audio_queued() { return m.queued_override >= 0 ? m.queued_override : int(m.audio.size()); }

static void t_audio_put(const void* data, int bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m.audio.insert(m.audio.end(), p, p + bytes);
}

static bool t_open_gamepad(uint32_t id)
{
    if (m.fail_gamepad)
        return false;
    m.gamepad_id = id;
    return true;
}

static void t_close_gamepad() { m.gamepad_id = 0; }

static void t_read_gamepad(plat_pad* out) { *out = m.gamepad_id != 0 ? m.pad : plat_pad{}; }

static bool is_key(const plat_event& ev) { return ev.kind == PLAT_EV_KEY_DOWN || ev.kind == PLAT_EV_KEY_UP; }

static void t_message_box(const char* title, const char* text)
{
    m.boxes.push_back({title, text, m.window_open, m.now_ns});
    // Keys waiting in the queue are lost when a box opens; other queued events, such as a quit,
    // and arrivals still to come survive.
    std::erase_if(m.events, is_key);
}

static void t_exit(int status) { throw plat_test_exit{status}; }

// clang-format off
static const plat_ops ops = {
    t_now_ns,       t_wait_event,   t_error,         t_start,         t_stop,
    t_usable_area,  t_open_window,  t_close_window,  t_set_frame,     t_present,
    t_toggle_fullscreen,
    t_poll_event,   t_key_down,     t_mod_state,     t_open_audio,    t_close_audio,
    t_audio_queued, t_audio_put,    t_open_gamepad,  t_close_gamepad, t_read_gamepad,
    t_message_box,  t_exit,
};
// clang-format on

const plat_ops* plat_test_ops() { return &ops; }

plat_test_machine& plat_test_reset()
{
    // Assigns into the same object, so references taken from plat_test() earlier stay valid and
    // see the new state.
    m = plat_test_machine{};
    m.now_ns = 1000000000;
    m.error_text = "test machine failure";
    // The zeroed record would otherwise report a queue of 0 bytes whatever was put.
    m.queued_override = -1;
    plat_select(&ops);
    return m;
}

static plat_event key_event(int scancode, unsigned mods, bool down, bool repeat)
{
    plat_event ev{};
    ev.kind = down ? PLAT_EV_KEY_DOWN : PLAT_EV_KEY_UP;
    ev.scancode = scancode;
    ev.mods = mods;
    ev.repeat = repeat;
    return ev;
}

void plat_test_key(int scancode, unsigned mods, bool down, bool repeat)
{
    m.events.push_back(key_event(scancode, mods, down, repeat));
}

void plat_test_key_at(uint64_t at_ns, int scancode, unsigned mods, bool down, bool repeat)
{
    m.arrivals.emplace(at_ns, key_event(scancode, mods, down, repeat));
}

void plat_test_hold(int scancode, unsigned mods, uint64_t press_at_ns, uint64_t release_at_ns,
                    uint64_t repeat_delay_ns, uint64_t repeat_ns)
{
    m.arrivals.emplace(press_at_ns, key_event(scancode, mods, true, false));
    // Repeats stop short of the release. A press at 0, release at 100, delay of 30 and interval of
    // 20 give repeats at 30, 50, 70 and 90; one falling on 100 itself would not be sent.
    if (repeat_ns != 0)
        for (uint64_t at = press_at_ns + repeat_delay_ns; at < release_at_ns; at += repeat_ns)
            m.arrivals.emplace(at, key_event(scancode, mods, true, true));
    m.arrivals.emplace(release_at_ns, key_event(scancode, mods, false, false));
    m.holds.emplace(press_at_ns, std::pair{scancode, true});
    m.holds.emplace(release_at_ns, std::pair{scancode, false});
    // A press time that is not after the clock takes effect at once, so the key reads as held
    // without a wait first.
    take_arrivals();
}

void plat_test_event(plat_event_kind kind, uint32_t pad_id)
{
    plat_event ev{};
    ev.kind = kind;
    ev.pad_id = pad_id;
    m.events.push_back(ev);
}
