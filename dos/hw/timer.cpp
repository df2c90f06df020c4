/*
 * Counts timer ticks and plays sound streams on the speaker, advancing one step per tick. The host
 * calls timer_host_tick, which leads to timer_isr; that either runs down the current note or lets
 * read_stream fetch the next, with control handling the loop and end bytes in between. P_snd_play
 * is 0 for silence, 1 for a one-shot and 2 for the loop, matching the flag bits, so clearing a
 * flag ends that stream once its current note is over. The snd_ functions only change this state.
 * The waits poll the same tick counter and call host_pump between looks.
 */
#include "timer.h"

#include "host.h"
#include "place.h"

static timer_isr_fn driving_isr = nullptr;
static bool timer_hooked = false;
static uint8_t spk_port61 = 0;  // the speaker's two enable bits, port 0x61 bits 0-1
static uint16_t spk_divisor = 0;

// snd_flags bits.
enum : uint8_t {
    SND_ONESHOT = 1,
    SND_LOOP = 2,
    SND_ENABLED = 4
};

// A stream made of nothing but control bytes could otherwise jump around
// for ever inside one tick; no sensible stream comes near this many.
static constexpr int CONTROL_BYTES_PER_TICK = 65536;

void timer_init()
{
    host_set_tick_handler(timer_host_tick);
}

void timer_host_tick()
{
    if (driving_isr != nullptr)
        driving_isr();
    else
        timer_isr();
}

void timer_set_driving_isr(timer_isr_fn fn)
{
    driving_isr = fn;
}

static void speaker_off()
{
    spk_port61 = 0;
    host_speaker(spk_divisor, false);
}

static void speaker_on(uint16_t divisor)
{
    spk_port61 = 3;
    spk_divisor = divisor;
    host_speaker(spk_divisor, true);
}

// Drops the one-shot flag but keeps the other two. With P_snd_play at 0, timer_isr only counts
// until a new stream is set.
static void stop()
{
    img_set(P_snd_play, 0);
    img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) & (SND_LOOP | SND_ENABLED)));
    img_set(P_snd_remaining, 0);
    speaker_off();
}

// Stream bytes are addressed within the stream's segment, the offset
// wrapping at 16 bits.
static uint8_t stream_byte(farptr p, uint16_t ahead)
{
    return mem_rd8(far_linear(far_make(far_seg(p), uint16_t(far_off(p) + ahead))));
}

static uint16_t stream_word(farptr p, uint16_t ahead)
{
    return uint16_t(stream_byte(p, ahead) | (stream_byte(p, uint16_t(ahead + 1)) << 8));
}

static farptr stream_at(farptr p, uint16_t offset)
{
    return far_make(far_seg(p), offset);
}

// Carries out the control byte c at p and returns where reading goes on,
// or false when the stream stops.
static bool control(uint8_t c, farptr& p)
{
    const uint16_t here = far_off(p);
    if (c >= 0xFB && c <= 0xFD) {  // loop start, loops 1-3
        const int k = 0xFD - c;
        img_set(P_loop_counters, k, int16_t(stream_word(p, 1)));
        img_set(P_loop_marks, k, uint16_t(here + 3));
        p = stream_at(p, uint16_t(here + 3));
        return true;
    }
    if (c >= 0xF8 && c <= 0xFA) {  // loop end
        const int k = 0xFA - c;
        // The body plays once more than the count: a count of 2 goes 1, 0, -1 and jumps back
        // twice, giving three passes.
        const int16_t left = int16_t(img_get(P_loop_counters, k) - 1);
        img_set(P_loop_counters, k, left);
        if (left >= 0) {
            img_set(P_loop_ends, k, here);
            p = stream_at(p, img_get(P_loop_marks, k));
        } else {
            p = stream_at(p, uint16_t(here + 1));
        }
        return true;
    }
    if (c >= 0xF5 && c <= 0xF7) {  // skip on the loop's last pass
        const int k = 0xF7 - c;
        // A counter of 0 marks the last pass. The jump lands on the loop end byte itself, which
        // then takes the counter to -1 and reading past the loop.
        if (img_get(P_loop_counters, k) == 0)
            p = stream_at(p, img_get(P_loop_ends, k));
        else
            p = stream_at(p, uint16_t(here + 1));
        return true;
    }
    if (c == 0xFE) {
        img_set(P_snd_gap_shift, stream_byte(p, 1));
        p = stream_at(p, uint16_t(here + 2));
        return true;
    }
    if (c == 0xFF && (img_get(P_snd_flags) & SND_LOOP)) {
        img_set(P_snd_play, 2);
        p = img_get(P_snd_loop_stream);
        return true;
    }
    // Bytes 0x80 to 0xF4, and 0xFF without a loop, come here and stop the sound.
    return false;
}

// Reads the stream up to the next note or rest, or stops it.
static void read_stream()
{
    for (int handled = 0; handled < CONTROL_BYTES_PER_TICK; handled++) {
        const uint8_t flags = img_get(P_snd_flags);
        if (!(flags & SND_ENABLED))
            return stop();
        // The playing stream's flag was cleared. After snd_stop_oneshot, play 1 against flags 6
        // gives 0, and the loop starts from its beginning.
        if ((img_get(P_snd_play) & flags) == 0) {
            if (!(flags & SND_LOOP))
                return stop();
            img_set(P_snd_play, 2);
            img_set(P_snd_flags, SND_LOOP | SND_ENABLED);
            img_set(P_snd_stream, img_get(P_snd_loop_stream));
        }
        farptr p = img_get(P_snd_stream);
        const uint8_t c = stream_byte(p, 0);
        if (c < 0x80) {
            const uint16_t d = stream_word(p, 1);
            img_set(P_snd_stream, stream_at(p, uint16_t(far_off(p) + 3)));
            // This tick is not counted in d, so the next read comes d + 1 ticks from now.
            img_set(P_snd_remaining, d);
            if (c == 0) {
                img_set(P_snd_gap, 0);
                speaker_off();
            } else {
                const uint8_t shift = img_get(P_snd_gap_shift);
                // The gap is the silent tail of a note: d = 48 with shift 3 gives 6, and the
                // speaker goes off when 6 ticks remain. A gap of 0 never matches in timer_isr, so
                // the note runs into the next.
                img_set(P_snd_gap, shift >= 1 && shift <= 15 ? uint16_t(d >> shift) : 0);
                speaker_on(img_get(P_note_divisors, c));
            }
            return;
        }
        if (!control(c, p))
            return stop();
        img_set(P_snd_stream, p);
    }
    stop();
}

void timer_isr()
{
    img_set(P_timer_ticks, uint16_t(img_get(P_timer_ticks) + 1));
    if (img_get(P_snd_play) == 0)
        return;
    // Ticks still count during a pause, but the note's remaining time stands still. Only
    // read_stream turns the speaker on, so a note cut by a pause stays silent for its rest.
    if (img_get(P_pause_flag) != 0)
        return speaker_off();
    const uint16_t r = img_get(P_snd_remaining);
    if (r != 0) {
        img_set(P_snd_remaining, uint16_t(r - 1));
        if (r == img_get(P_snd_gap))
            speaker_off();
        return;
    }
    read_stream();
}

static void install()
{
    speaker_off();
    img_set(P_snd_play, 0);
    timer_hooked = true;
}

void timer_install_menu() { install(); }
void timer_install_drive() { install(); }

void timer_restore()
{
    if (!timer_hooked)
        return;
    timer_hooked = false;
    speaker_off();
}

uint16_t ticks_now()
{
    return img_get(P_timer_ticks);
}

static uint16_t abs_diff(uint16_t a, uint16_t b)
{
    return a > b ? uint16_t(a - b) : uint16_t(b - a);
}

uint16_t ticks_elapsed(uint16_t t)
{
    return abs_diff(ticks_now(), t);
}

// The result can exceed n: a start of 65530 read again at 4 counts as 65526, so a wait across the
// counter's wrap ends at once.
uint16_t delay_ticks(uint16_t n)
{
    const uint16_t start = ticks_now();
    uint16_t elapsed;
    while ((elapsed = ticks_elapsed(start)) < n)
        host_pump();
    return elapsed;
}

void set_deadline(uint16_t n)
{
    img_set(P_deadline_start, ticks_now());
    img_set(P_deadline_length, n);
}

// Time spent since set_deadline counts towards the wait, which returns at once if the length has
// already passed.
void wait_deadline()
{
    while (ticks_elapsed(img_get(P_deadline_start)) < img_get(P_deadline_length))
        host_pump();
}

// P_snd_remaining is left alone, so a note in progress finishes first. An interrupted loop later
// restarts from its beginning.
void snd_play_oneshot(farptr stream)
{
    img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) | SND_ONESHOT));
    img_set(P_snd_play, 1);
    img_set(P_snd_stream, stream);
}

// While something plays, the new loop is only stored and takes over when the current stream
// reaches its 0xFF.
void snd_set_loop(farptr stream)
{
    img_set(P_snd_loop_stream, stream);
    if (img_get(P_snd_play) == 0) {
        img_set(P_snd_play, 2);
        img_set(P_snd_stream, stream);
    }
    img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) | SND_LOOP));
}

void snd_stop_oneshot()
{
    img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) & (SND_LOOP | SND_ENABLED)));
}

void snd_stop_all()
{
    img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) & SND_ENABLED));
}
