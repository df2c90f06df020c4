// The sound-effect driver over the audio chip. Channel records are 30
// bytes in the image: data address (0 free), tick of the last stop, start
// pending, length in words, period, volume 16.16, repeat count, repeats
// left, slide target 16.16 (-1 none) and slide step.

#include "sfx.h"

#include "ahost.h"
#include "amem.h"
#include "files.h"
#include "paula.h"
#include "var.h"

namespace {

// Byte offsets into a channel record. Callers fill a record and raise the pending field; the
// vertical-blank server later copies it to the chip and steps the slides, and the audio interrupt
// counts the repeats down and frees the channel. The volume is a big-endian 16.16 long, so a
// 16-bit read at its offset yields the whole volume the chip takes.
constexpr uint32_t R_DATA = 0, R_STOPPED = 4, R_PENDING = 8, R_LENGTH = 10, R_PERIOD = 12, R_VOLUME = 14,
                   R_REPEATS = 18, R_LEFT = 20, R_TARGET = 22, R_STEP = 26;
constexpr uint32_t SAMPLE_HEADER = 6;
// The most one channel buffer holds: a length of 0 words is 65,536.
constexpr uint32_t MAX_BYTES = 131072;
constexpr uint32_t COLOUR_CLOCK = 3579545;

uint32_t rec(int c) { return var_at(V_sfx_channels, c & 3); }
// Written to paula_dmacon alone this bit switches the channel off; combined with PAULA_SET it
// switches it on.
uint16_t dma_bit(int c) { return uint16_t(1 << (c & 3)); }

void stop(int c)
{
    const uint32_t r = rec(c);
    // Withdraws a start the server has not yet carried out, which would otherwise revive the
    // channel.
    amem_wr16(r + R_PENDING, 0);
    paula_dmacon(dma_bit(c));
    amem_wr32(r + R_TARGET, 0xFFFFFFFFu);
    paula_set_vol(c, 0);
    // The server measures from this tick before it restarts the channel.
    amem_wr32(r + R_STOPPED, uint32_t(var_get(V_sfx_tick)));
    amem_wr32(r + R_DATA, 0);
}

// One tick of a channel's slide; the whole volume goes to the chip on every
// tick of it, the last one included.
void slide(int c)
{
    const uint32_t r = rec(c);
    const int32_t target = int32_t(amem_rd32(r + R_TARGET));
    if (target < 0) return;
    int32_t volume = int32_t(amem_rd32(r + R_VOLUME));
    if (sfx_step_toward(volume, target, int32_t(amem_rd32(r + R_STEP)))) amem_wr32(r + R_TARGET, 0xFFFFFFFFu);
    amem_wr32(r + R_VOLUME, uint32_t(volume));
    paula_set_vol(c, amem_rd16(r + R_VOLUME));
}

}  // namespace

// Overshoot is snapped to the target: 62.75 plus 0.4375 would be 63.1875, so a target of 63 ends
// at exactly 63. With a step of 0 a volume away from its target never arrives.
bool sfx_step_toward(int32_t& volume, int32_t target, int32_t step)
{
    bool done = volume == target;
    if (!done && target > volume) {
        volume += step;
        done = volume >= target;
    } else if (!done) {
        volume -= step;
        done = volume <= target;
    }
    if (done) volume = target;
    return done;
}

uint16_t sfx_sample_period(uint16_t rate)
{
    // A rate of 11 becomes 11000 Hz and a period of 3579545 / 11000 = 325. A rate of 0 gives
    // period 0 instead of a division by zero.
    const uint16_t hz = rate >= 100 ? rate : uint16_t(rate * 1000);
    return hz == 0 ? 0 : uint16_t(COLOUR_CLOCK / hz);
}

uint32_t sfx_sample_length(uint32_t sample)
{
    // A sample outside the game allocator's blocks is bounded by the image.
    uint32_t room = mem_block_bytes(sample);
    if (room == 0) room = sample < AMEM_SIZE ? AMEM_SIZE - sample : 0;
    // Nothing is left for data unless the room exceeds the header, and the length field itself
    // must lie inside the image before it is read.
    if (room <= SAMPLE_HEADER || sample > AMEM_SIZE - 4) return 0;
    const uint32_t stated = amem_rd32(sample);
    // A block of 1000 bytes whose header claims 5000 gives 994.
    return stated < room - SAMPLE_HEADER ? stated : room - SAMPLE_HEADER;
}

void sfx_init()
{
    if (var_get(V_sfx_ready) != 0) return;
    var_set(V_sfx_tick, 0);
    var_set(V_sfx_owned, PAULA_AUDIO_INTS);
    for (int c = 0; c < 4; c++) {
        const uint32_t r = rec(c);
        amem_wr32(r + R_DATA, 0);
        amem_wr16(r + R_PENDING, 0);
        amem_wr16(r + R_LENGTH, 0);
        amem_wr32(r + R_TARGET, 0xFFFFFFFFu);
        amem_wr32(r + R_STOPPED, 0);
    }
    // Audio interrupts and channel DMA are switched off before the handler is installed, and the
    // interrupts are enabled only once the records are set up.
    paula_intena(PAULA_AUDIO_INTS);
    paula_dmacon(0x000F);
    paula_set_level4_handler(sfx_audio_int);
    paula_intena(PAULA_SET | PAULA_AUDIO_INTS);
    ahost_add_vbl_server(30, sfx_vbl_server);
    var_set(V_sfx_ready, -1);
}

void sfx_shutdown()
{
    if (var_get(V_sfx_ready) != 0) {
        // The channels are silenced while the server and the handler are still installed; the
        // handler is removed last, after its interrupts are disabled.
        snd_stop_all();
        ahost_delay(5);
        ahost_remove_vbl_server(sfx_vbl_server);
        paula_intena(PAULA_AUDIO_INTS);
        paula_dmacon(0x000F);
        paula_set_level4_handler(nullptr);
    }
    var_set(V_sfx_ready, 0);
}

// Makes no start on the chip itself: it fills the record and leaves the start to sfx_vbl_server. A
// busy channel is stopped first, which stamps the tick the server waits from.
void start_channel(uint32_t data, uint32_t bytes, int c, uint16_t period, int volume, int repeats)
{
    // Under two bytes the length register would be 0, which the chip plays
    // as 128 KB of whatever follows.
    if (data == 0 || bytes < 2) return;
    if (bytes > MAX_BYTES) bytes = MAX_BYTES;
    if (sfx_channel_busy(c)) stop(c);
    const uint32_t r = rec(c);
    // The maximum of 131072 bytes is 65536 words, which becomes 0 in 16 bits, the value the chip
    // takes as 65536.
    amem_wr16(r + R_LENGTH, uint16_t(bytes / 2));
    amem_wr16(r + R_PERIOD, period);
    amem_wr32(r + R_VOLUME, uint32_t(volume) << 16);
    amem_wr16(r + R_REPEATS, uint16_t(repeats));
    amem_wr32(r + R_DATA, data);
    amem_wr32(r + R_TARGET, 0xFFFFFFFFu);
    // Raised last, when the rest of the record is complete, since this is what lets the server act
    // on it.
    amem_wr16(r + R_PENDING, 0xFFFF);
}

void play_sample(uint32_t sample, int c, int volume)
{
    if (sample == 0) return;
    start_channel(sample + SAMPLE_HEADER, sfx_sample_length(sample), c, sfx_sample_period(amem_rd16(sample + 4)),
                  volume, 1);
}

void sfx_stop_channel(int c) { stop(c); }

void snd_stop_all()
{
    for (int c = 0; c < 4; c++)
        stop(c);
}

// The data address is set when a start is requested, so a channel still waiting for the server
// already counts as busy.
int sfx_channel_busy(int c) { return amem_rd32(rec(c) + R_DATA) != 0 ? -1 : 0; }

void sfx_set_period_vol(int c, int period, int volume)
{
    // The period goes to the chip but not into the record, so a start still pending will load the
    // record's own period over it. The volume is kept in both.
    if (int16_t(period) >= 0) paula_set_per(c, uint16_t(period));
    if (int16_t(volume) >= 0) {
        const uint32_t r = rec(c);
        amem_wr32(r + R_TARGET, 0xFFFFFFFFu);
        amem_wr32(r + R_VOLUME, uint32_t(uint16_t(volume)) << 16);
        paula_set_vol(c, uint16_t(volume));
    }
}

void sfx_slide_volume(int c, int target, int32_t step)
{
    const uint32_t r = rec(c);
    amem_wr32(r + R_TARGET, uint32_t(target) << 16);
    amem_wr32(r + R_STEP, uint32_t(step));
}

void sfx_set_song_channels(uint16_t mask)
{
    // Song channel n maps to interrupt bit 7 + n. A mask of 1 takes bit 7 away from the driver and
    // leaves it 0x0700, channels 1 to 3.
    const uint16_t owned = uint16_t((~mask << 7) & PAULA_AUDIO_INTS);
    var_set(V_sfx_owned, owned);
    if (var_get(V_sfx_ready) != 0) {
        paula_intena(PAULA_SET | owned);
        paula_intena(uint16_t((mask << 7) & PAULA_AUDIO_INTS));
    }
}

void sfx_vbl_server()
{
    const int32_t tick = var_get(V_sfx_tick) + 1;
    var_set(V_sfx_tick, tick);
    // The chip calls the handler from DMA writes too; none while the records
    // are being changed.
    const uint16_t saved = paula_intenar() & PAULA_AUDIO_INTS;
    var_set(V_sfx_saved_intena, saved);
    // Without PAULA_SET this disables exactly the audio interrupts that were enabled; the same set
    // is restored after the loop.
    paula_intena(saved);
    uint16_t start = PAULA_SET;
    for (int c = 0; c < 4; c++) {
        const uint32_t r = rec(c);
        // A channel stopped at tick 10 starts at tick 12 at the earliest, because Paula needs its
        // DMA off for a while before it will begin afresh from a new address. The unsigned
        // subtraction stays right when the tick counter wraps.
        if (amem_rd16(r + R_PENDING) != 0 && int32_t(uint32_t(tick) - amem_rd32(r + R_STOPPED)) > 1) {
            paula_set_lc(c, amem_rd32(r + R_DATA));
            paula_set_len(c, amem_rd16(r + R_LENGTH));
            paula_set_per(c, amem_rd16(r + R_PERIOD));
            paula_set_vol(c, amem_rd16(r + R_VOLUME));
            amem_wr16(r + R_LEFT, amem_rd16(r + R_REPEATS));
            start = uint16_t(start | dma_bit(c));
            amem_wr16(r + R_PENDING, 0);
        }
        // Runs for every channel, so a slide can already move the volume of one whose start is
        // still pending.
        slide(c);
    }
    var_set(V_sfx_start_mask, start);
    paula_intena(uint16_t(PAULA_SET | saved));
    // DMA goes on only after the records are finished and interrupts restored, as this write can
    // itself enter sfx_audio_int. The test masks out PAULA_SET, which is always present in start.
    if ((start & 0x000F) != 0) paula_dmacon(start);
}

void sfx_audio_int(int)
{
    const uint16_t owned = uint16_t(var_get(V_sfx_owned));
    const uint16_t pending = paula_intreqr() & paula_intenar() & PAULA_AUDIO_INTS;
    // Interrupts of channels the driver does not own are acknowledged and otherwise ignored,
    // leaving their records alone.
    paula_intreq(uint16_t(pending & ~owned));
    for (int c = 0; c < 4; c++) {
        const uint16_t bit = uint16_t(0x0080 << c);
        if ((pending & owned & bit) == 0) continue;
        const uint32_t r = rec(c);
        const int16_t left = int16_t(amem_rd16(r + R_LEFT));
        // Paula interrupts when it latches a buffer, so the first interrupt comes at the start of
        // play. With one repeat, that one takes the count from 1 to 0 and the next, at the end of
        // the sample, stops the channel. A negative count passes both branches and loops on.
        if (amem_rd32(r + R_DATA) == 0 || left == 0) {
            amem_wr32(r + R_TARGET, 0xFFFFFFFFu);
            paula_set_vol(c, 0);
            amem_wr32(r + R_VOLUME, 0);
            paula_set_per(c, 150);
            paula_dmacon(dma_bit(c));
            amem_wr32(r + R_DATA, 0);
            amem_wr32(r + R_STOPPED, uint32_t(var_get(V_sfx_tick)));
        } else if (left > 0) {
            amem_wr16(r + R_LEFT, uint16_t(left - 1));
        }
        paula_intreq(bit);
    }
}
