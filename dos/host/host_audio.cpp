// The PC speaker: a square wave at the timer's frequency, made one tick at a
// time into the audio stream.

#include "host.h"
#include "host_internal.h"

#include <algorithm>
#include <cmath>

static constexpr int SAMPLE_RATE = 44100;
static constexpr double TIMER_HZ = 1193182.0;
// 44100 * 11927 / 1193182: a tick is 11927 timer periods.
static constexpr double SAMPLES_PER_TICK = SAMPLE_RATE * 11927.0 / TIMER_HZ;
// A quarter second: more than this queued and the tick's sound is dropped,
// so a stalled audio device never lets the sound fall behind the game.
static constexpr int QUEUE_LIMIT = 22050;
static constexpr int MAX_SAMPLES = 1024;
static constexpr int AMPLITUDE = 5000;

static uint16_t spk_div = 0;
static bool spk_on = false;
static double spk_phase = 0;
static double samples_per_tick_frac = 0;

void host_speaker(uint16_t divisor, bool on)
{
    spk_div = divisor;
    spk_on = on;
}

void host_audio_reset()
{
    spk_div = 0;
    spk_on = false;
    spk_phase = 0;
    samples_per_tick_frac = 0;
}

void host_audio_tick()
{
    const double x = SAMPLES_PER_TICK + samples_per_tick_frac;
    const int n = static_cast<int>(x);
    // Carried before the queue test, so a dropped tick keeps the rate exact.
    samples_per_tick_frac = x - n;
    if (plat->audio_queued() > QUEUE_LIMIT)
        return;

    const int m = std::min(n, MAX_SAMPLES);
    uint8_t bytes[MAX_SAMPLES * 2];
    const double step = TIMER_HZ / (spk_div == 0 ? 65536.0 : double(spk_div)) / SAMPLE_RATE;
    for (int i = 0; i < m; i++) {
        int16_t v = 0;
        if (spk_on) {
            v = spk_phase < 0.5 ? AMPLITUDE : -AMPLITUDE;
            spk_phase += step;
            spk_phase -= std::floor(spk_phase);
        }
        const uint16_t u = static_cast<uint16_t>(v);
        bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
    }
    plat->audio_put(bytes, m * 2);
}
