// Race sounds: the five samples, the looping channels at a stage's start,
// their pitch and volume from the simulation's variables, and the fades.

#include "audio_drive.h"
#include "files.h"
#include "sound_fixture.h"

#include <vector>

namespace {

// Offsets of fields in a channel's record, for sfx_field. Target and step are 32-bit numbers with
// the whole volume in the upper 16 bits.
constexpr uint32_t R_DATA = 0, R_VOLUME = 14, R_TARGET = 22, R_STEP = 26;

class Drive : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        var_set(V_sound_enabled, -1);
    }
    // The five samples with uneven lengths; "skip" leaves one out.
    void load(const std::string& skip = "")
    {
        amiga_files files;
        // clang-format off
        const struct {
            const char* name;
            size_t length;
        } samples[] = {{"sfx/Radar", 402}, {"sfx/TheEngine", 1206}, {"sfx/TheTurbo", 810},
                       {"sfx/Squeal", 2004}, {"sfx/Bump", 3010}};
        // clang-format on
        for (const auto& s : samples)
            if (skip != s.name)
                files.push_back({s.name, make_sample_file(11, square_wave(s.length, 7, 80, -60))});
        open_files(files);
        sfx_load_drive();
    }
    // Drops the fraction of the target volume. The value is made signed first, so that a target of
    // -1, meaning no fade, comes out as -1.
    static int target(int c) { return int32_t(amem_rd32(sfx_field(c, R_TARGET))) >> 16; }
};

TEST_F(Drive, LoadsAndFreesTheFiveSamples)
{
    const int blocks = var_get(V_mem_block_count);
    load();
    for (uint32_t s : {var_get(V_radar_sample), var_get(V_engine_sample), var_get(V_turbo_sample),
                       var_get(V_squeal_sample), var_get(V_bump_sample)})
        EXPECT_NE(s, 0u);
    // A loaded sample starts with its length in bytes, followed by the sound data at offset 6.
    EXPECT_EQ(amem_rd32(var_get(V_turbo_sample)), 810u);
    EXPECT_EQ(var_get(V_mem_block_count), blocks + 5);
    sfx_free_drive();
    EXPECT_EQ(var_get(V_mem_block_count), blocks);
    EXPECT_EQ(var_get(V_radar_sample), 0u);
    EXPECT_EQ(var_get(V_bump_sample), 0u);
}

TEST_F(Drive, FreeingASampleStopsTheChannelsPlayingIt)
{
    load();
    engine_sound_start();
    radar_beep();
    ticks(2);
    EXPECT_EQ(sfx_channel_busy(0), -1);
    // Takes the address of the variable and not the sample, so that it can also set the variable
    // to 0. That makes the second call below harmless.
    free_sample(AV_ADDR(engine_sample));
    EXPECT_EQ(sfx_channel_busy(3), 0);
    // Bit 3 of the DMA register belongs to channel 3, so the hardware channel is off too, not only
    // its record.
    EXPECT_EQ(paula_dmaconr() & 0x8, 0);
    EXPECT_EQ(sfx_channel_busy(1), -1) << "the squeal plays another sample";
    EXPECT_EQ(var_get(V_engine_sample), 0u);
    free_sample(AV_ADDR(engine_sample));  // already free: nothing
    free_sample(AV_ADDR(radar_sample));
    EXPECT_EQ(sfx_channel_busy(0), 0);
}

TEST_F(Drive, AStageStartsTheThreeLoops)
{
    load();
    // Leftovers of an earlier stage, which the start has to reset to -1 and 0.
    var_set(V_squeal_timer, 7);
    var_set(V_skid_level, 12);
    // Gives channels 1 to 3 to the song, the same three that the loops need, so the start has to
    // take them over.
    sfx_set_song_channels(0x000E);
    const uint64_t from = m.now_ns;
    engine_sound_start();
    EXPECT_NEAR(double(m.now_ns - from), 80e6, 1e6) << "two waits of 40 ms";
    // Bits 7 to 10, the places of the four audio channels in the Amiga's interrupt registers.
    EXPECT_EQ(var_get(V_sfx_owned), 0x0780);
    EXPECT_EQ(var_get(V_squeal_timer), -1);
    EXPECT_EQ(var_get(V_skid_level), 0);
    ticks(2);
    EXPECT_EQ(paula_dmaconr(), 0x000E);
    EXPECT_EQ(paula_peek(1).location, var_get(V_squeal_sample) + 6);
    // Paula counts in words, so the 2004 bytes of the squeal give 1002, and the engine's 1206 give
    // 603.
    EXPECT_EQ(paula_peek(1).length, 1002);
    EXPECT_EQ(paula_peek(1).period, 358);
    EXPECT_EQ(paula_peek(2).location, var_get(V_turbo_sample) + 6);
    EXPECT_EQ(paula_peek(2).period, 800);
    EXPECT_EQ(paula_peek(3).location, var_get(V_engine_sample) + 6);
    EXPECT_EQ(paula_peek(3).length, 603);
    EXPECT_EQ(paula_peek(2).volume, 0);
    // The engine fades in by 0.4375 a tick.
    EXPECT_EQ(target(3), 63);
    EXPECT_EQ(amem_rd32(sfx_field(3, R_STEP)), 0x7000u);
    ticks(60);
    EXPECT_EQ(sfx_channel_busy(3), -1) << "endless";
    // After 62 ticks in all, the volume is 62 x 0.4375 = 27.125, still far below the target of 63.
    EXPECT_NEAR(paula_peek(3).volume, 27, 1);

    engine_sound_fade_out();
    for (int c = 1; c < 4; c++) {
        EXPECT_EQ(target(c), 0) << c;
        EXPECT_EQ(amem_rd32(sfx_field(c, R_STEP)), 0x7000u) << c;
    }
}

class DriveSoundOff : public Drive, public testing::WithParamInterface<bool> {};

TEST_P(DriveSoundOff, WithSoundOffNoLoopPlays)
{
    g_original_bugs = GetParam();
    load();
    // Sound is off only while the stage starts and comes back on two ticks later, to see whether
    // that alone makes the loops play.
    var_set(V_sound_enabled, 0);
    var_set(V_squeal_timer, 5);
    engine_sound_start();
    ticks(2);
    var_set(V_sound_enabled, -1);
    ticks(4);
    if (GetParam()) {
        // The original started them anyway, from the sample's header.
        EXPECT_EQ(paula_dmaconr(), 0x000E);
        EXPECT_EQ(paula_peek(3).location, var_get(V_engine_sample));
        EXPECT_EQ(paula_peek(3).length, 603);
        EXPECT_EQ(target(3), -1) << "no fade-in";
    } else {
        EXPECT_EQ(paula_dmaconr(), 0) << "turning sound on does not start them";
    }
    // With sound off the timer is not reset to -1, whichever way the flag is set.
    EXPECT_EQ(var_get(V_squeal_timer), 5);
}

INSTANTIATE_TEST_SUITE_P(Drive, DriveSoundOff, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "OriginalBugs" : "Sound"; });

TEST_F(Drive, AMissingRadarSampleStillPlaysTheEngine)
{
    load("sfx/Radar");
    engine_sound_start();
    radar_beep();
    ticks(2);
    // Channels 1 to 3 play and bit 0 is clear: the beep without a sample starts nothing and does
    // not disturb the loops.
    EXPECT_EQ(paula_dmaconr(), 0x000E);
}

TEST_F(Drive, AMissingEngineSampleLeavesItsChannelSilent)
{
    load("sfx/TheEngine");
    engine_sound_start();
    ticks(2);
    // Only bits 1 and 2, the squeal and the turbo.
    EXPECT_EQ(paula_dmaconr(), 0x0006);
    EXPECT_EQ(sfx_channel_busy(3), 0);
}

TEST_F(Drive, TheEnginePeriodFollowsTheRevs)
{
    // Between the limits of 1800 and 130 the period falls as the revs rise, their product staying
    // near 2.4 million: 4000 revs give 599 and 17000 give 141. Negative revs count as slow ones.
    load();
    engine_sound_start();
    // clang-format off
    const struct {
        int16_t rpm;
        int period;
    } cases[] = {{0, 1800},      {-300, 1800},  {800, 1800},  {1332, 1800}, {1333, 1799},
                 {4000, 599},    {5999, 399},   {18450, 130}, {18451, 130}, {17000, 141},
                 {32767, 130}};
    // clang-format on
    for (const auto& c : cases) {
        var_set(V_engine_rpm, c.rpm);
        var_set(V_turbo_level, 3);
        engine_sound_update();
        EXPECT_EQ(var_get(V_engine_period), c.period) << c.rpm;
        // Read without a tick in between, so the update itself must pass the period on to Paula.
        EXPECT_EQ(paula_peek(3).period, c.period) << c.rpm;
        EXPECT_EQ(paula_peek(2).period, c.period) << "the turbo on the engine's pitch";
        var_set(V_turbo_level, 0);
        engine_sound_update();
        EXPECT_EQ(paula_peek(2).period, 2 * c.period) << "an octave lower without turbo";
    }
}

TEST_F(Drive, TheTurboVolumeFollowsPedalGearRevsAndSpeed)
{
    // With the throttle at 0 the volume is the speed above 90, at most 32: 107 gives 17 and 150
    // gives 32. With the throttle pressed, gear 0 is silent and the revs must pass a limit that
    // depends on the turbo level. At level 2, 2000 revs give 0 even at speed 150; at level 0 and
    // speed 91, 500 revs give 0 and 501 give 1.
    load();
    engine_sound_start();
    // clang-format off
    const struct {
        int throttle, gear, rpm, turbo, speed, volume;
    } cases[] = {
        {-1, 3, 5000, 2, 150, 0},  {0, 3, 5000, 2, 150, 32}, {0, 3, 5000, 2, 107, 17}, {0, 3, 5000, 2, 90, 0},
        {0, 3, 5000, 2, 60, 0},    {5, 0, 5000, 2, 150, 0},  {5, 2, 2000, 2, 150, 0},  {5, 2, 2001, 2, 80, 0},
        {5, 2, 3000, 2, 80, 31},   {5, 2, 3000, 0, 100, 64}, {5, 2, 9000, 2, 50, 63},  {5, 2, 500, 0, 91, 0}, {5, 2, 501, 0, 91, 1},
        {5, 2, 3500, 2, 95, 52},
    };
    // clang-format on
    for (const auto& c : cases) {
        var_set(V_throttle, c.throttle);
        var_set(V_gear, c.gear);
        var_set(V_engine_rpm, c.rpm);
        var_set(V_turbo_level, c.turbo);
        // The speed has its whole part in the upper 16 bits. The fraction is filled to just below
        // one, so a speed that was rounded up would give a different volume.
        var_set(V_car_speed, int32_t(uint32_t(c.speed) << 16 | 0xFFFF));
        engine_sound_update();
        EXPECT_EQ(target(2), c.volume) << c.throttle << " " << c.gear << " " << c.rpm << " " << c.speed;
        // One whole volume unit a tick, so the turbo glides to each new target instead of jumping.
        EXPECT_EQ(amem_rd32(sfx_field(2, R_STEP)), 0x10000u);
    }
}

TEST_F(Drive, ASquealRunsThroughItsStepsThenReturnsToTheSkid)
{
    load();
    engine_sound_start();
    var_set(V_skid_level, 21);
    // Zero starts a squeal and -1 means that none is running. Each update moves the timer on
    // before it reads the tables, so entry 0 is not heard here and step 24 ends at volume 0.
    var_set(V_squeal_timer, 0);
    for (int step = 1; step <= 24; step++) {
        engine_sound_update();
        EXPECT_EQ(var_get(V_squeal_timer), step);
        EXPECT_EQ(paula_peek(1).period, SQUEAL_PERIOD[step]) << step;
        EXPECT_EQ(paula_peek(1).volume, SQUEAL_VOLUME[step]) << step;
    }
    EXPECT_EQ(paula_peek(1).volume, 0);
    // The 25th update is past the last entry, so the channel goes back to its resting period, with
    // the skid level as its volume.
    engine_sound_update();
    EXPECT_EQ(var_get(V_squeal_timer), -1);
    EXPECT_EQ(paula_peek(1).period, 358);
    EXPECT_EQ(paula_peek(1).volume, 21);
    var_set(V_skid_level, 40);
    engine_sound_update();
    EXPECT_EQ(paula_peek(1).volume, 40);

    // The autopilot cuts a running squeal short and clears the skid level, so the channel falls
    // silent at once.
    var_set(V_autopilot, 1);
    var_set(V_squeal_timer, 3);
    engine_sound_update();
    EXPECT_EQ(var_get(V_squeal_timer), -1);
    EXPECT_EQ(var_get(V_skid_level), 0);
    EXPECT_EQ(paula_peek(1).volume, 0);
}

TEST(DriveTables, SquealEnvelope)
{
    // A few entries typed in from the table, so a slip in either shows.
    // clang-format off
    const struct {
        int i, period, volume;
    } rows[] = {{0, 348, 64}, {3, 370, 64}, {7, 395, 64}, {12, 384, 64}, {18, 370, 60},
                {19, 360, 50}, {21, 340, 32}, {23, 335, 10}, {24, 335, 0}};
    // clang-format on
    for (const auto& r : rows) {
        EXPECT_EQ(SQUEAL_PERIOD[r.i], r.period) << r.i;
        EXPECT_EQ(SQUEAL_VOLUME[r.i], r.volume) << r.i;
    }
}

TEST_F(Drive, BumpsAndTheRadarBeepOnChannelZero)
{
    load();
    // A bump that comes while sound is off must not be kept and played once sound is on again.
    var_set(V_bump_flag, 1);
    var_set(V_sound_enabled, 0);
    engine_sound_update();
    EXPECT_EQ(sfx_channel_busy(0), 0);
    EXPECT_EQ(var_get(V_bump_flag), 0) << "cleared in any case";
    var_set(V_sound_enabled, -1);
    // This flag plays the bump sample as well, and it is cleared in the same way.
    var_set(V_skid_sound, 1);
    engine_sound_update();
    EXPECT_EQ(amem_rd32(sfx_field(0, R_DATA)), var_get(V_bump_sample) + 6);
    EXPECT_EQ(amem_rd16(sfx_field(0, R_VOLUME)), 64);
    EXPECT_EQ(var_get(V_skid_sound), 0);
    // Set before the beep, so a bump is waiting while channel 0 is busy. The beep may interrupt a
    // bump, but not the other way round.
    var_set(V_bump_flag, 1);
    radar_beep();  // the channel's busy bump is stopped for the beep
    EXPECT_EQ(amem_rd32(sfx_field(0, R_DATA)), var_get(V_radar_sample) + 6);
    engine_sound_update();
    EXPECT_EQ(amem_rd32(sfx_field(0, R_DATA)), var_get(V_radar_sample) + 6) << "no bump over a busy channel";
    var_set(V_sound_enabled, 0);
    // The earlier beep has to be stopped first, or the channel would still be busy with it and the
    // check would tell nothing.
    sfx_stop_channel(0);
    radar_beep();
    EXPECT_EQ(sfx_channel_busy(0), 0);
}

}  // namespace
