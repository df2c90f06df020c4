// Songs and samples: byte 0 picks a song (even) or a sample (odd), byte 1
// the song's directly programmed channels (bits 0-3) and volume (bits 4-7),
// or the sample's channel (bits 0-1) and volume (bits 2-7); the rest is the
// file. A song is played by the song player with the title song's tables
// (a waveform and a sample as instruments, on a period table of the
// target's) for two seconds of vertical blanks and stopped; a sample is
// played once on the effect driver for a second and stopped. The host
// runs on the test machine with sound, so the audio chip plays it all.
#include "ahost.h"
#include "files.h"
#include "fuzz_amiga.h"
#include "keybind.h"
#include "options.h"
#include "paula.h"
#include "sfx.h"
#include "song.h"
#include "sound_builder.h"
#include "var.h"

#include <string>

namespace {

uint32_t name_in_image(const std::string& name)
{
    bytes b(name.begin(), name.end());
    b.push_back(0);
    return place_block(b);
}

void ticks(int n)
{
    for (int i = 0; i < n; i++)
        ahost_wait_tof();
}

void play_song(uint8_t how)
{
    var_set(V_music_enabled, -1);
    for (int note = 0; note < 128; note++)
        var_set(V_song_periods, note, 32 * (124 + 5 * note) + note % 7);
    var_set(V_title_instruments, 0, name_in_image("Wave"));
    var_set(V_title_instruments, 1, name_in_image("Hit"));
    var_set(V_title_instruments, 2, 0);
    var_set(V_title_instruments, 3, 5);  // names no instrument
    for (int t = 0; t < 4; t++)
        var_set(V_title_modes, t, t == 1 ? 1 : 0);
    song_init();
    song_play("Fuzz", AV_ADDR(title_instruments), AV_ADDR(title_modes), how & 0x0F, (how >> 4) * 4);
    ticks(2 * 60);
    song_stop();
    song_shutdown();
}

void play_sample_file(uint8_t how)
{
    play_sample(load_file_chip("sfx/Fuzz"), how & 3, how >> 2);
    ticks(60);
    snd_stop_all();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_amiga_open({{"songs/Wave", make_sample_file(8363, square_wave(32, 5, 90, -90))},
                     {"songs/Hit", make_sample_file(20, std::vector<int8_t>(700, 40))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const bool song = !(data[0] & 1);
    fuzz_dir().write(song ? "disk/songs/Fuzz" : "disk/sfx/Fuzz", bytes(data + 2, data + size));
    kb_init(2);
    plat_test_machine& m = plat_test_reset();
    m.queued_override = 0;  // a device that keeps up: every tick is heard
    if (!ahost_init(3)) __builtin_trap();
    ahost_set_audio_source(paula_render);
    fuzz_amiga_image();
    g_original_bugs = 0;
    const int status = fuzz_guard([&] {
        paula_init();
        sfx_init();
        if (song)
            play_song(data[1]);
        else
            play_sample_file(data[1]);
        sfx_shutdown();
    });
    if (status == -1) ahost_shutdown();
    kb_set_active(false);
    return 0;
}
