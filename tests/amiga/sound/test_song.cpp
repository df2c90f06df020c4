// The song player on synthetic songs: song ticks, rests, ties, the gap
// before a note ends, the loop, the original tie fault, volumes and the
// bounds of a song's data.

#include "files.h"
#include "open_game.h"
#include "listen.h"
#include "song.h"
#include "sound_fixture.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t T_LENGTH = 8, T_EVENTS = 12;

class Song : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        var_set(V_music_enabled, -1);
        song_init();
        runs = 0;
        accumulator = 0;
        // Notes 60 and 62 over a 32-byte waveform: periods 428 and 300.
        var_set(V_song_periods, 60, 32 * 428);
        var_set(V_song_periods, 62, 32 * 300);
        var_set(V_song_periods, 64, 32 * 200 + 31);
    }
    void TearDown() override
    {
        song_shutdown();
        SoundTest::TearDown();
    }
    // The title song's tables: track 0 plays the waveform "Wave" directly,
    // track 1 the sample "Hit" through the effect driver, tracks 2 and 3
    // reuse track 0's instrument.
    void title_tables(int mode1 = 1)
    {
        var_set(V_title_instruments, 0, name_in_image("Wave"));
        var_set(V_title_instruments, 1, name_in_image("Hit"));
        var_set(V_title_instruments, 2, 0);
        var_set(V_title_instruments, 3, 0);
        for (int t = 0; t < 4; t++)
            var_set(V_title_modes, t, t == 1 ? mode1 : 0);
    }
    static uint32_t name_in_image(const std::string& name)
    {
        bytes b(name.begin(), name.end());
        b.push_back(0);
        return place_block(b);
    }
    void play_title(const std::vector<song_track>& tracks, const std::vector<int8_t>& wave = square_wave(32, 5, 90, -90))
    {
        open_files({{"songs/Velkaromba.Iff.Sng", make_song_file(tracks)},
                    {"songs/Wave", make_sample_file(8363, wave)},
                    {"songs/Hit", make_sample_file(20, std::vector<int8_t>(3000, 40))}});
        title_tables();
        song_play_velkaromba();
    }
    // Vertical blanks until the player has run n more times (it runs on
    // five blanks of six).
    void song_ticks(int n)
    {
        for (int done = 0; done < n;) {
            ticks(1);
            accumulator += 50;
            if (accumulator >= 60) {
                accumulator -= 60;
                done++;
                runs++;
            }
        }
    }
    int runs, accumulator;
};

const song_track empty{};

TEST_F(Song, ThePlayerRunsOnFiveTicksOfSix)
{
    play_title({{{60, 4}}, empty, empty, empty});
    EXPECT_EQ(var_get(V_song_state), 1);
    ticks(1);
    EXPECT_EQ(var_get(V_song_state), 1) << "the first blank: no run";
    ticks(1);
    EXPECT_EQ(var_get(V_song_state), 2);
    EXPECT_EQ(var_get(V_song_volume), 32 << 16) << "the volume jumps at the first run";
    // Track 0's note of 6 song ticks: 5 left after the first play tick.
    ticks(1);
    EXPECT_EQ(amem_rd16(var_at(V_song_tracks, 0) + 20), 5);
    ticks(5);  // blanks 4 to 8: runs on 4, 5, 6 and 8
    EXPECT_EQ(amem_rd16(var_at(V_song_tracks, 0) + 20), 1);
}

TEST_F(Song, NotesRestsTiesAndTheGapBeforeANoteEnds)
{
    play_title({{{60, 4}, {128, 4}, {62, 4, true}, {60, 4}, {200, 4}, {62, 3}}, empty, empty, empty});
    song_ticks(1);  // the start
    song_ticks(1);
    paula_regs r = paula_peek(0);
    EXPECT_EQ(r.period, 428);
    EXPECT_EQ(r.volume, 32);
    EXPECT_EQ(r.length, 16);
    EXPECT_EQ(paula_dmaconr() & 1, 1);
    song_ticks(3);
    EXPECT_EQ(paula_peek(0).volume, 32);
    song_ticks(1);
    EXPECT_EQ(paula_peek(0).volume, 0) << "silent one song tick before the note's end";
    song_ticks(1);
    song_ticks(1);  // the rest
    EXPECT_EQ(paula_peek(0).volume, 0);
    song_ticks(6);  // the tied note
    EXPECT_EQ(paula_peek(0).period, 300);
    EXPECT_EQ(paula_peek(0).volume, 32);
    song_ticks(4);
    EXPECT_EQ(paula_peek(0).volume, 32) << "a tied note keeps its volume to the end";
    song_ticks(2);  // the note after the tie continues it: not restarted
    EXPECT_EQ(paula_peek(0).period, 300);
    EXPECT_EQ(paula_peek(0).volume, 32);
    song_ticks(4);
    EXPECT_EQ(paula_peek(0).volume, 0);
    // Note 200 takes no time: note 62 of 12 song ticks starts at once.
    song_ticks(2);
    EXPECT_EQ(paula_peek(0).period, 300);
    EXPECT_EQ(paula_peek(0).volume, 32);
    EXPECT_EQ(amem_rd16(var_at(V_song_tracks, 0) + 20), 11);
}

TEST_F(Song, TheSongStartsAgainTwoSongTicksAfterTrackZeroEnds)
{
    play_title({{{60, 4}, {62, 4}}, {{128, 0}}, empty, empty});
    song_ticks(13);  // the start and both notes
    EXPECT_EQ(var_get(V_song_state), 2);
    song_ticks(1);  // track 0 ends: silenced and stopped
    EXPECT_EQ(paula_peek(0).volume, 0);
    EXPECT_EQ(paula_dmaconr() & 1, 0);
    EXPECT_EQ(var_get(V_song_state), 2);
    song_ticks(1);
    EXPECT_EQ(var_get(V_song_state), 1);
    song_ticks(1);
    EXPECT_EQ(var_get(V_song_state), 2);
    song_ticks(1);
    EXPECT_EQ(paula_peek(0).period, 428);
    EXPECT_EQ(paula_dmaconr() & 1, 1);
}

// A song whose last note is tied: the original took the next pass's first
// note as its continuation.
class SongTies : public Song, public testing::WithParamInterface<bool> {};

TEST_P(SongTies, TheFirstNoteOfTheNextPass)
{
    g_original_bugs = GetParam();
    play_title({{{60, 4}, {62, 4, true}}, empty, empty, empty});
    song_ticks(13 + 3);  // both notes, the end and the restart
    song_ticks(1);
    EXPECT_EQ(paula_peek(0).period, GetParam() ? 300 : 428);
    EXPECT_EQ(paula_dmaconr() & 1, GetParam() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Song, SongTies, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "OriginalBugs" : "Sound"; });

// An instrument of 33 bytes: the period divides by 32, or, as the original
// did, by 33; the length register takes 16 words either way.
TEST_F(Song, OddInstrumentLengths)
{
    for (bool bugs : {false, true}) {
        g_original_bugs = bugs;
        play_title({{{64, 3}}, empty, empty, empty}, square_wave(33, 4, 50, -50));
        song_ticks(2);
        EXPECT_EQ(paula_peek(0).period, bugs ? 194 : 200) << bugs;
        EXPECT_EQ(paula_peek(0).length, 16) << bugs;
        song_stop();
        // The stop's own waits ran the player: start counting afresh.
        song_shutdown();
        song_init();
        accumulator = 0;
    }
}

TEST_F(Song, SampleTracksPlayOnTheEffectChannel)
{
    play_title({{{128, 3}}, {{70, 2}}, empty, empty});
    song_ticks(2);
    const uint32_t hit = var_get(V_song_instruments, 1);
    ASSERT_NE(hit, 0u);
    EXPECT_EQ(amem_rd32(sfx_field(1, 0)), hit + 6);
    EXPECT_EQ(amem_rd16(sfx_field(1, 14)), 32);
    EXPECT_EQ(var_get(V_song_instruments, 2), var_get(V_song_instruments, 0)) << "reused";
    EXPECT_EQ(var_get(V_song_instrument_owned, 2), 0);
    EXPECT_EQ(var_get(V_song_instrument_owned, 0), 1);
    // Channel 0, the song's direct channel, is not the effect driver's.
    EXPECT_EQ(var_get(V_sfx_owned), 0x0700);
    EXPECT_EQ(paula_intenar(), 0x0700);
    const int16_t want[16] = {96, 48, 24, 12, 6, 0, 0, 0, 144, 72, 36, 18, 9, 0, 0, 0};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(var_get(V_song_durations, i), want[i]) << i;
}

// The song's server runs before the effects' in a tick: a sample note read
// in a song tick sounds in that same tick.
TEST_F(Song, ASampleNoteSoundsInTheTickThatReadsIt)
{
    play_title({{{128, 3}}, {{70, 2}}, empty, empty});
    song_ticks(2);
    const uint32_t hit = var_get(V_song_instruments, 1);
    EXPECT_EQ(paula_dmaconr() & 2, 2);
    EXPECT_EQ(paula_peek(1).location, hit + 6);
    EXPECT_EQ(amem_rd16(sfx_field(1, 8)), 0) << "no start left pending";
}

// Over the 32-byte waveform: periods under 124, as signed words, are 124.
TEST_F(Song, WaveformPeriodsStopAt124)
{
    struct floor_case {
        uint8_t note;
        int32_t cycle;  // colour clocks of one waveform cycle
        uint16_t period;
    };
    // clang-format off
    const floor_case cases[] = {
        {70, 32 * 123 + 31, 124}, {71, 32 * 124, 124},       {72, 32 * 125, 125},
        {73, 32 * 40000, 124},    {74, 32 * 32767, 32767},
    };
    // clang-format on
    song_track notes;
    for (const floor_case& c : cases) {
        var_set(V_song_periods, c.note, c.cycle);
        notes.push_back({c.note, 4});
    }
    play_title({notes, empty, empty, empty});
    song_ticks(2);
    for (const floor_case& c : cases) {
        EXPECT_EQ(paula_peek(0).period, c.period) << int(c.note);
        song_ticks(6);
    }
}

TEST_F(Song, AMissingInstrumentIsARest)
{
    open_files({{"songs/Velkaromba.Iff.Sng", make_song_file({{{60, 4}}, empty, empty, empty})}});
    title_tables();
    var_set(V_title_instruments, 0, 7);  // past the four tracks: none
    song_play_velkaromba();
    song_ticks(2);
    EXPECT_EQ(var_get(V_song_instruments, 0), 0u);
    EXPECT_EQ(paula_dmaconr() & 1, 0);
    EXPECT_EQ(paula_peek(0).location, 0u);
}

TEST_F(Song, ATrackNeverReadsPastItsSong)
{
    open_files({{"songs/Velkaromba.Iff.Sng", make_song_file({{{60, 4}, {62, 4}}}, 14, {0x7FFFFFFF})},
                {"songs/Wave", make_sample_file(8363, square_wave(32, 5, 90, -90))}});
    title_tables();
    song_play_velkaromba();
    song_ticks(1);
    const uint32_t song = var_get(V_song_data);
    const uint32_t r = var_at(V_song_tracks, 0);
    EXPECT_EQ(amem_rd32(r + T_EVENTS), song + 14 + 8 + 8);
    EXPECT_EQ(amem_rd32(r + T_LENGTH), mem_block_bytes(song) - (14 + 8 + 8));
    EXPECT_EQ(amem_rd16(var_at(V_song_tracks, 1)), 0) << "no second TRAK";

    // Without "SHDR" no track is found, and the player keeps looking.
    song_stop();
    bytes bare = make_song_file({{{60, 4}}, empty, empty, empty});
    bare[10] = 'X';
    write_file(dir.path() + "/game/songs/Velk2.Iff.Sng", bare);
    song_play_velk2();
    song_ticks(5);
    for (int t = 0; t < 4; t++)
        EXPECT_EQ(amem_rd16(var_at(V_song_tracks, t)), 0) << t;
    EXPECT_EQ(paula_dmaconr(), 0);
}

TEST_F(Song, WithMusicOffOnlyTheVolumeIsSet)
{
    var_set(V_music_enabled, 0);
    play_title({{{60, 4}}, empty, empty, empty});
    EXPECT_EQ(var_get(V_song_block), 0u);
    EXPECT_EQ(var_get(V_song_fade_target), 32 << 16);
    EXPECT_EQ(var_get(V_song_fade_step), 0x8000);
    var_set(V_music_enabled, -1);
    song_ticks(4);
    EXPECT_EQ(var_get(V_song_state), 0) << "music on again starts nothing";
}

TEST_F(Song, PlayingTheSameSongAgainOnlyChangesItsVolume)
{
    play_title({{{60, 2}}, empty, empty, empty});
    song_ticks(3);
    const uint32_t block = var_get(V_song_block);
    song_play("Velkaromba.Iff.Sng", AV_ADDR(title_instruments), AV_ADDR(title_modes), 1, 30);
    EXPECT_EQ(var_get(V_song_block), block);
    song_ticks(1);
    EXPECT_EQ(var_get(V_song_volume), (31 << 16) + 0x8000);
    song_ticks(3);
    EXPECT_EQ(var_get(V_song_volume), 30 << 16);
    EXPECT_EQ(song_get_volume(), 30);
    EXPECT_EQ(song_is_active(), -1);
}

TEST_F(Song, StopFadesOverAboutTwoSecondsAndFreesTheSong)
{
    play_title({{{60, 0}}, empty, empty, empty});
    song_ticks(3);
    const int blocks = var_get(V_mem_block_count);
    const uint64_t from = m.now_ns;
    song_stop();
    // 32 in steps of 0x5400: the whole part is 0 after 95 song ticks, 1.9 s;
    // then 40 ms.
    EXPECT_NEAR(double(m.now_ns - from) / 1e9, 1.90 + 0.04, 0.03);
    EXPECT_EQ(var_get(V_song_state), 0);
    EXPECT_EQ(var_get(V_song_block), 0u);
    EXPECT_EQ(var_get(V_mem_block_count), blocks - 3) << "the song and its two instruments";
    EXPECT_EQ(var_get(V_song_instruments_loaded), 0);
    EXPECT_EQ(var_get(V_sfx_owned), 0x0780);
    EXPECT_EQ(paula_intenar(), 0x0780);
    EXPECT_EQ(paula_dmaconr(), 0);
    EXPECT_EQ(song_is_active(), 0);
    EXPECT_EQ(song_get_volume(), 0);
}

// ---- the sample game's songs ------------------------------------------------------

// The sample's own program (its note periods, instruments and modes) and
// files, the drivers started as the game starts them.
class SampleSongs : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        m.queued_override = 0;
        write_amiga_folder(dir.path(), amiga_game_files());
        ASSERT_NO_FATAL_FAILURE(open_game_folder(dir.path()));
        g_original_bugs = 0;
        paula_init();
        ahost_set_audio_source(paula_render);
        sfx_init();
        song_init();
    }
    void TearDown() override
    {
        song_shutdown();
        sfx_shutdown();
        adisk_close();
        AhostTest::TearDown();
    }
    TempDir dir;
};

// Every song the game plays sounds nearly all the time over its first ten
// seconds, its lead on the left through several notes; the other songs'
// bass and drums sound on the right.
TEST_F(SampleSongs, EachSongPlaysATune)
{
    const struct {
        void (*play)();
        const char* name;
        double right;  // share of windows the right side is heard in
    } songs[] = {{song_play_velkaromba, "Velkaromba", 0.5},
                 {song_play_velk2, "Velk2", 0.9},
                 {song_play_velkgas, "VelkGas", 0.9},
                 {song_play_endsuccess, "EndSuccess", 0.9}};
    for (const auto& s : songs) {
        m.audio.clear();
        s.play();
        for (int i = 0; i < 600; i++)
            ahost_wait_tof();
        const std::vector<heard> windows = listen(m.audio);
        ASSERT_GE(windows.size(), 99u) << s.name;
        EXPECT_GE(heard_share(windows), 0.9) << s.name;
        EXPECT_GE(held_notes(windows).size(), 5u) << s.name;
        size_t right = 0;
        for (const heard& h : windows) right += h.right >= LISTEN_QUIET ? 1 : 0;
        EXPECT_GE(double(right) / double(windows.size()), s.right) << s.name;
        song_stop();
    }
}

}  // namespace
