// The four audio channels, their DMA and interrupt registers, and the
// mixer. Channel state is kept in host memory; 68000 memory is touched only
// to fetch a sample byte when a channel moves on to the next one.

#include "paula.h"

#include "amem.h"

namespace {

constexpr double COLOUR_CLOCK = 3579545.0;
constexpr double OUTPUT_RATE = 44100.0;
constexpr uint16_t PERIOD_FLOOR = 124;

struct channel {
    uint32_t location;
    uint16_t length;  // words; 0 is 65,536
    uint16_t period;
    uint16_t volume;
    uint32_t buffer_start;
    uint32_t buffer_bytes;
    uint32_t position;
    double phase;
    double step;  // of the phase per output frame, from the period
    int sample;
};

channel chan[4];
uint16_t dmacon = 0, intena = 0, intreq = 0;
paula_handler_fn level4 = nullptr;

void set_clear(uint16_t& reg, uint16_t value)
{
    if (value & PAULA_SET)
        reg = uint16_t(reg | (value & 0x7FFF));
    else
        reg = uint16_t(reg & ~value);
}

// A channel's buffer may be programmed to run off the end of the image;
// what lies beyond it reads as silence rather than ending the program.
int fetch(uint32_t address) { return address < AMEM_SIZE ? int8_t(amem[address]) : 0; }

void start_buffer(int c)
{
    channel& ch = chan[c];
    ch.buffer_start = ch.location;
    ch.buffer_bytes = ch.length == 0 ? 131072u : 2u * ch.length;
    ch.position = 0;
    intreq = uint16_t(intreq | (0x0080 << c));
    if (level4 != nullptr && (intreq & intena & PAULA_AUDIO_INTS) != 0)
        level4(c);
}

// Moves a channel on by the whole samples its phase has gathered, starting
// its buffer again at the end; rare next to the frames, so kept apart.
[[gnu::noinline]] void advance(int c)
{
    const uint16_t bit = uint16_t(1 << c);
    channel& ch = chan[c];
    while (ch.phase >= 1.0 && (dmacon & bit) != 0) {
        ch.phase -= 1.0;
        if (++ch.position >= ch.buffer_bytes)
            start_buffer(c);
        ch.sample = fetch(ch.buffer_start + ch.position);
    }
}

// The sample value of one channel for one output frame; 0 once it is off.
[[gnu::always_inline]] inline int channel_value(int c)
{
    channel& ch = chan[c];
    ch.phase += ch.step;
    if (ch.phase >= 1.0)
        advance(c);
    return (dmacon & (1 << c)) != 0 ? ch.sample * ch.volume : 0;
}

}  // namespace

void paula_set_lc(int c, uint32_t address) { chan[c & 3].location = address; }
void paula_set_len(int c, uint16_t words) { chan[c & 3].length = words; }

void paula_set_per(int c, uint16_t period)
{
    channel& ch = chan[c & 3];
    ch.period = period;
    ch.step = COLOUR_CLOCK / (period < PERIOD_FLOOR ? PERIOD_FLOOR : period) / OUTPUT_RATE;
}

void paula_set_vol(int c, uint16_t volume) { chan[c & 3].volume = volume > 64 ? 64 : volume; }

void paula_dmacon(uint16_t value)
{
    const uint16_t old = dmacon;
    set_clear(dmacon, value);
    for (int c = 0; c < 4; c++) {
        const uint16_t bit = uint16_t(1 << c);
        // Against the register as it is now: a handler called for an earlier
        // channel may have changed it.
        const bool was = (old & bit) != 0, now = (dmacon & bit) != 0;
        if (was && !now) {
            chan[c].sample = 0;
        } else if (!was && now) {
            chan[c].phase = 0;
            start_buffer(c);
            chan[c].sample = fetch(chan[c].buffer_start);
        }
    }
}

void paula_intena(uint16_t value) { set_clear(intena, value); }
void paula_intreq(uint16_t value) { set_clear(intreq, value); }
uint16_t paula_dmaconr() { return dmacon; }
uint16_t paula_intenar() { return intena; }
uint16_t paula_intreqr() { return intreq; }

void paula_set_level4_handler(paula_handler_fn fn) { level4 = fn; }

paula_regs paula_peek(int c)
{
    const channel& ch = chan[c & 3];
    return {ch.location, ch.length, ch.period, ch.volume};
}

void paula_init()
{
    for (int c = 0; c < 4; c++) {
        chan[c] = {};
        paula_set_per(c, 0);
    }
    dmacon = intena = intreq = 0;
    paula_filter_reset();
}

void paula_render(int16_t* buffer, int frames)
{
    constexpr int BLOCK = 1024;
    double mixed[2 * BLOCK];
    for (int done = 0; done < frames; done += BLOCK) {
        const int n = frames - done < BLOCK ? frames - done : BLOCK;
        for (int i = 0; i < n; i++) {
            // Channels 0 and 3 on the left, 1 and 2 on the right, taken in
            // channel order because a handler may change the later ones.
            int left = 0, right = 0;
            if (dmacon & 1) left += channel_value(0);
            if (dmacon & 2) right += channel_value(1);
            if (dmacon & 4) right += channel_value(2);
            if (dmacon & 8) left += channel_value(3);
            mixed[2 * i] = 2.0 * left;
            mixed[2 * i + 1] = 2.0 * right;
        }
        paula_output(mixed, n, buffer + 2 * done);
    }
}
