// The song player. Track records are 24 bytes in the image, track t on
// channel t: active, instrument, mode, length, events, position, song ticks
// left, tie.

#include "song.h"

#include "ahost.h"
#include "amem.h"
#include "files.h"
#include "options.h"
#include "paula.h"
#include "sfx.h"
#include "var.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Byte offsets into a track record. song_play fills in the instrument and mode, start_song points
// the record at its events, and play_tick then counts the ticks left and has read_events fetch the
// next event when they run out. The song state links these steps: 0 idle, 1 start from the top, 2
// playing, 3 stop requested. Callers only set the state; song_vbl_server acts on it.
constexpr uint32_t T_ACTIVE = 0, T_INSTRUMENT = 2, T_MODE = 6, T_LENGTH = 8, T_EVENTS = 12, T_POSITION = 16,
                   T_LEFT = 20, T_TIE = 22;
constexpr uint32_t TAG_SHDR = 0x53484452, TAG_TRAK = 0x5452414B;
constexpr int NAME_MAX = 63;
constexpr uint16_t PERIOD_FLOOR = 124;
// The search and the event positions are 16-bit signed counts.
constexpr uint32_t MAX_OFFSET = 0x7FFF;

// Gathers 50 per blank and spends 60 per song tick, so five of every six calls do song work: 60
// blanks a second give 50 ticks.
int rate_accumulator = 0;

uint32_t track(int t) { return var_at(V_song_tracks, t); }

// The integer part of a signed 16.16 value, such as the song volume.
int whole(int32_t v) { return int16_t(uint32_t(v) >> 16); }

// A NUL-terminated name of at most 63 characters from the image.
std::string image_name(uint32_t at)
{
    std::string s;
    for (uint32_t i = 0; i < NAME_MAX && at + i < AMEM_SIZE; i++) {
        const char c = char(amem_rd8(at + i));
        if (c == 0) break;
        s += c;
    }
    return s;
}

void fade_to(int target, int32_t step)
{
    // The step is stored before the target, because a target of 0 or more is what makes run_fade
    // act.
    var_set(V_song_fade_step, step);
    var_set(V_song_fade_target, int32_t(uint32_t(target) << 16));
}

void run_fade()
{
    const int32_t target = var_get(V_song_fade_target);
    if (target < 0) return;
    const int32_t step = var_get(V_song_fade_step);
    int32_t volume = var_get(V_song_volume);
    // A step of 0 jumps to the target.
    if (step == 0) volume = target;
    if (sfx_step_toward(volume, target, step)) var_set(V_song_fade_target, -1);
    var_set(V_song_volume, volume);
}

// Finds a tag at an even offset from `from`, inside the song's first
// 32 KB and inside its block; returns the offset or -1.
int32_t find_tag(uint32_t song, uint32_t size, uint32_t from, uint32_t tag)
{
    // Offsets stay below 0x8000, and the comparison below keeps all four bytes of the tag inside
    // the block. A size of 0 finds nothing.
    const uint32_t limit = std::min(size, MAX_OFFSET + 1);
    for (uint32_t off = from; off + 4 <= limit; off += 2)
        if (amem_rd32(song + off) == tag) return int32_t(off);
    return -1;
}

void start_song()
{
    for (int t = 0; t < 4; t++) {
        amem_wr16(track(t) + T_ACTIVE, 0);
        // The original kept the tie flags of the last pass, so a track's
        // first note could be taken as the continuation of its last.
        if (!g_original_bugs) amem_wr16(track(t) + T_TIE, 0);
    }
    const uint32_t song = var_get(V_song_data);
    const uint32_t size = mem_block_bytes(song);
    int32_t at = find_tag(song, size, 0, TAG_SHDR);
    for (int t = 0; t < 4 && at >= 0; t++) {
        // Moves on by searching for the next tag from two bytes past the last one; chunk lengths
        // are not used to jump. The nth track found goes to channel n, and channels without one
        // stay inactive.
        at = find_tag(song, size, uint32_t(at) + 2, TAG_TRAK);
        if (at < 0 || uint32_t(at) + 8 > size) break;
        const uint32_t events = uint32_t(at) + 8;
        // A track never reads past its song, nor beyond what a 16-bit
        // position reaches.
        const uint32_t length = std::min({amem_rd32(song + uint32_t(at) + 4), size - events, MAX_OFFSET});
        const uint32_t r = track(t);
        amem_wr16(r + T_ACTIVE, 0xFFFF);
        amem_wr32(r + T_LENGTH, length);
        amem_wr32(r + T_EVENTS, song + events);
        amem_wr32(r + T_POSITION, 0);
        // With no ticks left, the first play_tick reads an event at once.
        amem_wr16(r + T_LEFT, 0);
    }
    // State 2 is set even if no track was found; play_tick then sees nothing active and returns
    // the state to 1.
    var_set(V_song_state, 2);
}

// A note of mode 0: the instrument as a looped waveform whose period makes
// the note's pitch.
void program_waveform(int t, uint32_t instrument, uint8_t note, uint16_t volume)
{
    const uint32_t stated = sfx_sample_length(instrument) & 0xFFFF;
    // Under two bytes the chip would play 128 KB of whatever follows.
    if (stated < 2) return;
    const uint32_t l = g_original_bugs ? stated : stated & ~1u;
    const uint32_t p = uint32_t(var_get(V_song_periods, note));
    // The table value is divided by the waveform's length, since one pass of the loop is one
    // cycle: 13700 with 32 bytes gives period 428. A longer waveform thus gets a shorter period
    // for the same pitch.
    uint16_t period = l != 0 && p / l < 65536 ? uint16_t(p / l) : uint16_t(p);
    // The comparison is signed, so quotients of 0x8000 and above are also brought to the floor.
    if (int16_t(period) < int16_t(PERIOD_FLOOR)) period = PERIOD_FLOOR;
    paula_set_per(t, period);
    paula_set_lc(t, instrument + 6);
    paula_set_len(t, uint16_t(stated / 2));
    paula_set_vol(t, volume);
    // Only requests the start; play_tick switches the DMA on once all tracks have been handled.
    var_set(V_song_start_mask, var_get(V_song_start_mask) | (1 << t));
}

// Reads track t's events until one takes time, or the track ends.
void read_events(int t)
{
    const uint32_t r = track(t);
    // The song volume is sampled when an event is read, so a fade is heard from the next note on
    // and not within one already sounding.
    const uint16_t volume = uint16_t(whole(var_get(V_song_volume)));
    for (;;) {
        const uint32_t length = amem_rd32(r + T_LENGTH);
        const uint32_t position = amem_rd32(r + T_POSITION);
        // An event is two bytes, so an odd byte at the end is not read. The DMA stop is only
        // requested here; play_tick carries it out.
        if (position + 2 > length) {
            paula_set_vol(t, 0);
            var_set(V_song_stop_mask, var_get(V_song_stop_mask) | (1 << t));
            amem_wr16(r + T_ACTIVE, 0);
            return;
        }
        const uint32_t at = amem_rd32(r + T_EVENTS) + uint32_t(int32_t(int16_t(position)));
        const uint8_t note = amem_rd8(at), info = amem_rd8(at + 1);
        amem_wr32(r + T_POSITION, position + 2);
        // Notes above 128 are passed over without taking any time, and the loop goes straight on
        // to the next event.
        if (note > 128) continue;
        // One is subtracted because the tick that reads the event counts as the first: a duration
        // of 24 stores 23, and the next event is read 24 ticks later.
        amem_wr16(r + T_LEFT, uint16_t(var_get(V_song_durations, info & 0x0F) - 1));
        const uint32_t instrument = amem_rd32(r + T_INSTRUMENT);
        if (note == 128 || (amem_rd16(r + T_MODE) == 0 && instrument == 0)) {
            // A missing instrument rests rather than play from address 6.
            paula_set_vol(t, 0);
            amem_wr16(r + T_TIE, 0);
        } else if (amem_rd16(r + T_MODE) == 0) {
            // After a tied note the channel is left as it is, so the waveform sounds on without
            // being restarted or given a new pitch.
            if (amem_rd16(r + T_TIE) == 0) {
                paula_set_vol(t, 0);
                program_waveform(t, instrument, note, volume);
            }
            // Bit 0x40 ties this note to the next one, which also suppresses the gap play_tick
            // makes between notes.
            amem_wr16(r + T_TIE, (info & 0x40) != 0 ? 0xFFFF : 0);
        } else if (instrument != 0) {
            // In the other modes the sample plays once through the sound-effect driver at its own
            // rate; the note number does not change its pitch.
            play_sample(instrument, t, volume);
        }
        return;
    }
}

void play_tick()
{
    var_set(V_song_start_mask, 0);
    var_set(V_song_stop_mask, 0);
    var_set(V_song_any_active, 0);
    for (int t = 0; t < 4; t++) {
        const uint32_t r = track(t);
        // The pass ends at the first inactive track. Once track 0 has finished, none is reached,
        // the active flag stays 0 and the state becomes 1, which starts the song over.
        if (amem_rd16(r + T_ACTIVE) == 0) break;
        var_set(V_song_any_active, -1);
        const uint16_t left = amem_rd16(r + T_LEFT);
        if (left != 0) {
            amem_wr16(r + T_LEFT, uint16_t(left - 1));
            // The gap before the next note.
            if (left - 1 == 1 && amem_rd16(r + T_TIE) == 0) paula_set_vol(t, 0);
        } else {
            read_events(t);
        }
    }
    const uint16_t running = paula_dmaconr() & 0x000F;
    // Channels whose DMA is already running are left out. They take up newly written address and
    // length registers when their current pass ends.
    const uint16_t start = uint16_t(var_get(V_song_start_mask)) & ~running & 0x000F;
    const uint16_t stop = uint16_t(var_get(V_song_stop_mask)) & running;
    if (start != 0) paula_dmacon(uint16_t(PAULA_SET | start));
    if (stop != 0) paula_dmacon(stop);
    var_set(V_song_state, var_get(V_song_any_active) != 0 ? 2 : 1);
}

void free_instruments()
{
    if (var_get(V_song_instruments_loaded) != 0) {
        for (int t = 0; t < 4; t++) {
            // Only the track that loaded an instrument frees it. Tracks that borrowed the same
            // address just forget it, so no block is freed twice.
            if (var_get(V_song_instrument_owned, t) == 1) free_mem(var_get(V_song_instruments, t));
            var_set(V_song_instrument_owned, t, 0);
            var_set(V_song_instruments, t, 0);
        }
    }
    var_set(V_song_instruments_loaded, 0);
}

void load_instruments(uint32_t instruments, uint32_t modes)
{
    for (int t = 0; t < 4; t++) {
        const uint32_t entry = amem_rd32(instruments + 4 * uint32_t(t));
        uint32_t instrument = 0;
        int owned = 0;
        // An entry is either the address of a file name, or a track number from 0 to 3. Values 4
        // to 10 are neither and leave the track without an instrument.
        if (entry > 10) {
            instrument = load_file_chip(("songs/" + image_name(entry)).c_str());
            owned = 1;
        } else if (entry < 4) {
            // Another track's instrument; a number past the four tracks
            // names none.
            instrument = var_get(V_song_instruments, int(entry));
        }
        var_set(V_song_instruments, t, instrument);
        var_set(V_song_instrument_owned, t, owned);
        var_set(V_song_modes, t, amem_rd16(modes + 2 * uint32_t(t)));
    }
}

void enable_owned_interrupts()
{
    if (var_get(V_sfx_ready) == 0) return;
    const uint16_t owned = uint16_t(var_get(V_sfx_owned));
    // Two writes are needed, since one can only set or only clear bits: the first enables the
    // driver's channels, the second disables those the song programs itself.
    paula_intena(uint16_t(PAULA_SET | owned));
    paula_intena(uint16_t(PAULA_AUDIO_INTS & ~owned));
}

}  // namespace

void song_init()
{
    if (var_get(V_song_ready) == 0) {
        var_set(V_song_state, 0);
        var_set(V_song_any_active, 0);
        rate_accumulator = 0;
        ahost_add_vbl_server(32, song_vbl_server);
    }
    // With step 0 the volume jumps to 16, at the first song tick that finds a non-zero state.
    fade_to(16, 0);
    var_set(V_song_ready, -1);
}

void song_shutdown()
{
    if (var_get(V_song_ready) == 0) return;
    // The server has to see this request and stop the channels before the instruments they play
    // from are freed, so it stays installed through the delay.
    if (var_get(V_song_state) != 0) var_set(V_song_state, 3);
    ahost_delay(3);
    free_instruments();
    ahost_remove_vbl_server(song_vbl_server);
    var_set(V_song_ready, 0);
}

void song_vbl_server()
{
    rate_accumulator += 50;
    if (rate_accumulator < 60) return;
    rate_accumulator -= 60;
    const int state = var_get(V_song_state);
    if (state == 0) return;
    // Fades advance only while the state is non-zero, one step per song tick.
    run_fade();
    if (state == 1) {
        start_song();
    } else if (state == 3) {
        for (int c = 0; c < 4; c++)
            sfx_stop_channel(c);
        var_set(V_song_state, 0);
    } else if (state == 2) {
        play_tick();
    }
}

void song_play(const char* name, uint32_t instruments, uint32_t modes, uint16_t direct, int volume)
{
    if (var_get(V_song_block) != 0) {
        // Asking for the song already loaded does not restart it; its volume just moves to the new
        // level by half a unit per tick. Both names are cut to the same length so that long ones
        // still match.
        if (image_name(AV_ADDR(song_name)) != std::string(name).substr(0, NAME_MAX)) {
            song_stop();
        } else {
            song_set_volume(volume, 0x8000);
            return;
        }
    }
    // With music off nothing is loaded, but the wanted volume is still recorded.
    if (var_get(V_music_enabled) == 0) {
        song_set_volume(volume, 0x8000);
        return;
    }
    for (int c = 0; c < 4; c++)
        sfx_stop_channel(c);
    const std::string kept = std::string(name).substr(0, NAME_MAX);
    // The name area overlaps the sprite pointers and the car table behind
    // them: only the name and its end are written, as the game copies it.
    amem_put(AV_ADDR(song_name), kept.data(), kept.size());
    amem_wr8(AV_ADDR(song_name) + uint32_t(kept.size()), 0);
    var_set(V_song_block, load_file(("songs/" + kept).c_str()));
    // Instruments still loaded are kept, and the lists passed in are then not consulted.
    if (var_get(V_song_instruments_loaded) == 0) load_instruments(instruments, modes);
    var_set(V_song_instruments_loaded, 1);
    // Bits 1 to 3 of direct mark channels the song drives itself, and channel 0 is withheld from
    // the driver whatever bit 0 says. A value of 1 gives 0x0700, leaving it channels 1 to 3; 3
    // gives 0x0600, channels 2 and 3.
    var_set(V_sfx_owned, ((~direct >> 1) & 7) << 8);
    enable_owned_interrupts();
    fade_to(volume, 0);
    if (var_get(V_song_block) != 0 && var_get(V_song_ready) != 0 && var_get(V_music_enabled) != 0) {
        var_set(V_song_data, var_get(V_song_block));
        for (int t = 0; t < 4; t++) {
            amem_wr32(track(t) + T_INSTRUMENT, var_get(V_song_instruments, t));
            amem_wr16(track(t) + T_MODE, uint16_t(var_get(V_song_modes, t)));
        }
        // The low four bits of an event's info byte index this table. Bit 3 selects the dotted
        // form, half as long again: index 2 is 24 ticks and index 10 is 36.
        const int16_t durations[] = {96, 48, 24, 12, 6};
        const int16_t dotted[] = {144, 72, 36, 18, 9};
        for (int i = 0; i < 5; i++) {
            var_set(V_song_durations, i, durations[i]);
            var_set(V_song_durations, 8 + i, dotted[i]);
        }
        // Set last, because from here on the server uses the song data, the track records and the
        // durations.
        var_set(V_song_state, 1);
    }
}

void song_stop()
{
    if (var_get(V_song_block) == 0) return;
    // The step is about 0.33 a tick, so from 22 the whole volume reaches 0 after 65 song ticks.
    song_set_volume(0, 0x5400);
    // Waiting makes sense only in a non-zero state: in state 0 the server runs no fade and the
    // loop below would never end.
    if (var_get(V_song_state) != 0) {
        while (whole(var_get(V_song_volume)) != 0)
            ahost_pump();
        var_set(V_song_state, 3);
    }
    // Gives the server time to act on state 3 and stop the channels before the instruments and the
    // song are freed.
    ahost_delay(2);
    free_instruments();
    free_mem(var_get(V_song_block));
    var_set(V_song_block, 0);
    // Hands all four channels back to the sound-effect driver.
    var_set(V_sfx_owned, PAULA_AUDIO_INTS);
    if (var_get(V_sfx_ready) != 0) paula_intena(PAULA_SET | PAULA_AUDIO_INTS);
}

void song_set_volume(int target, int32_t step) { fade_to(target, step); }

// The stored volume survives the end of a song, so it is reported as 0 when the state is idle.
int song_get_volume() { return var_get(V_song_state) != 0 ? whole(var_get(V_song_volume)) : 0; }

int song_is_active()
{
    const int state = var_get(V_song_state);
    // A song waiting to be stopped already counts as inactive.
    return state != 0 && state != 3 ? -1 : 0;
}

void song_play_velkaromba()
{
    song_play("Velkaromba.Iff.Sng", AV_ADDR(title_instruments), AV_ADDR(title_modes), 1, 32);
}

void song_play_velk2() { song_play("Velk2.Iff.Sng", AV_ADDR(other_instruments), AV_ADDR(other_modes), 3, 22); }

void song_play_velkgas() { song_play("VelkGas.Iff.Sng", AV_ADDR(other_instruments), AV_ADDR(other_modes), 3, 22); }

void song_play_endsuccess()
{
    song_play("EndSuccess.Iff.Sng", AV_ADDR(other_instruments), AV_ADDR(other_modes), 3, 22);
}

void song_play_loser() { song_play("Loser.Iff.Sng", AV_ADDR(other_instruments), AV_ADDR(other_modes), 3, 22); }
