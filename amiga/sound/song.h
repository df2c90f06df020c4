#pragma once

#include <cstdint>

// The song player: four-track songs whose notes either program a channel
// directly with a looped one-cycle waveform (mode 0) or start a sample on
// the sound-effect driver's channel. It runs as a vertical-blank server at
// priority 32 on five ticks of six, so 50 song ticks a second. Its state
// lives in 68000 memory in the game's own layout.
//
// Song file: "SHDR" at an even offset, then four "TRAK" chunks, each with a
// u32 length in bytes and two-byte events: the note (0-127, 128 a rest,
// above that no event), then the duration index in bits 0-3 and the tie in
// bit 6.

void song_init();
void song_shutdown();
// instruments and modes: 68000 addresses of the song's tables; direct:
// bit n set for the channels the player programs itself.
void song_play(const char* name, uint32_t instruments, uint32_t modes, uint16_t direct, int volume);
void song_stop();
// target a whole volume, step 16.16 per song tick.
void song_set_volume(int target, int32_t step);
int song_get_volume();
int song_is_active();

void song_vbl_server();

void song_play_velkaromba();
void song_play_velk2();
void song_play_velkgas();
void song_play_endsuccess();
void song_play_loser();
