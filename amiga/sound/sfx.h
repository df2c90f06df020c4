#pragma once

#include <cstdint>

// The sound-effect driver: samples once or in loops on any of the four
// channels, with delayed starts, repeat counting through the audio
// interrupt and volume slides. Its state lives in 68000 memory in the
// game's own layout; it runs as a vertical-blank server at priority 30.
//
// Sample file: u32 length of the data, u16 rate (below 100 it counts in
// kHz), the signed 8-bit data from offset 6; all big-endian.

void sfx_init();
void sfx_shutdown();

// The sample file once.
void play_sample(uint32_t sample, int channel, int volume);
// Raw data; repeats negative plays it until stopped, 0 not at all.
void start_channel(uint32_t data, uint32_t bytes, int channel, uint16_t period, int volume, int repeats);
void sfx_stop_channel(int channel);
void snd_stop_all();
// -1 when the channel is not free, else 0.
int sfx_channel_busy(int channel);
// A negative period (as a signed 16-bit number) leaves the period, a
// negative volume the volume; a volume cancels any slide.
void sfx_set_period_vol(int channel, int period, int volume);
// target a whole volume, step 16.16 per tick.
void sfx_slide_volume(int channel, int target, int32_t step);
// The channels whose interrupts the driver must leave alone.
void sfx_set_song_channels(uint16_t mask);

void sfx_vbl_server();
void sfx_audio_int(int channel);

// One step of a volume toward its target, both 16.16; true, with the
// volume at the target, when it reaches or passes it (or is already there).
bool sfx_step_toward(int32_t& volume, int32_t target, int32_t step);

// The channel period for a sample file's rate field.
uint16_t sfx_sample_period(uint16_t rate);
// The sample's data length, cut to what its block holds behind the header.
uint32_t sfx_sample_length(uint32_t sample);
