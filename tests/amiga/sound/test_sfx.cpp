// The sound-effect driver: periods from rates, delayed starts, repeats
// through the audio interrupt, slides and channel ownership.

#include "sound_fixture.h"

#include <vector>

namespace {

using Sfx = SoundTest;

TEST(SfxPeriod, RatesGiveColourClockPeriods)
{
    // A rate below 100 is taken as thousands, multiplied in 16 bits, and 3,579,545 colour clocks
    // are divided by it, rounding down. So 22 becomes 22000 and gives 162, while 66 becomes 66000
    // - 65536 = 464 and gives 7714. Rate 100 is used as it stands, and 0 gives 0 instead of a
    // division by zero.
    const struct {
        uint16_t rate, period;
    } cases[] = {{8, 447}, {8363, 428}, {100, 35795}, {22, 162}, {66, 7714}, {99, 106}, {0, 0}, {44100, 81}};
    for (const auto& c : cases)
        EXPECT_EQ(sfx_sample_period(c.rate), c.period) << c.rate;
}

// Left-side frames of the captured sound louder than threshold.
int loud_frames(const plat_test_machine& m, size_t from_byte, int threshold)
{
    // Samples are 16 bits wide and interleaved left, right, so from_byte must fall on a 4-byte
    // frame for the step of 2 to stay on the left side.
    int n = 0;
    for (size_t i = from_byte / 2; i + 1 < m.audio.size() / 2; i += 2)
        n += captured_sample(m, i) > threshold;
    return n;
}

// A sample of 2000 bytes at period 124 plays for 2000 x 44100 / 28867.3 =
// 3055.5 frames; a repeat count n plays it n times.
TEST_F(Sfx, RepeatCountsPlayTheSampleThatManyTimes)
{
    const uint32_t data = place_block(bytes(2000, 100));
    for (int n : {0, 1, 2, 3}) {
        const size_t from = m.audio.size();
        start_channel(data, 2000, 0, 124, 64, n);
        // Three plays last about 12.5 ticks, so 60 leave room for the start delay and the final
        // interrupt.
        ticks(60);
        EXPECT_EQ(sfx_channel_busy(0), 0) << n;
        EXPECT_NEAR(loud_frames(m, from, 6400), 3055.5 * n, 6) << n;
    }
    start_channel(data, 2000, 0, 124, 64, -1);
    ticks(60);
    EXPECT_EQ(sfx_channel_busy(0), -1) << "endless";
    sfx_stop_channel(0);
    EXPECT_EQ(sfx_channel_busy(0), 0);
    EXPECT_EQ(paula_dmaconr() & 1, 0);
}

TEST_F(Sfx, PlaySampleUsesTheFilesRateAndPlaysOnce)
{
    const uint32_t sample = place_block(make_sample_file(8363, std::vector<int8_t>(994, 50)));
    play_sample(sample, 3, 40);
    ticks(2);
    const paula_regs r = paula_peek(3);
    // The sample data follows a 6-byte header, and the chip counts its length in words: 994 / 2 =
    // 497.
    EXPECT_EQ(r.location, sample + 6);
    EXPECT_EQ(r.length, 497);
    EXPECT_EQ(r.period, 428);
    EXPECT_EQ(r.volume, 40);
    EXPECT_EQ(paula_dmaconr(), 0x0008);
    ticks(10);  // 994 samples at 8363 Hz: 7.1 ticks
    EXPECT_EQ(sfx_channel_busy(3), 0);
    EXPECT_EQ(paula_dmaconr(), 0);
    EXPECT_EQ(paula_peek(3).period, 150) << "the stop in the interrupt";
}

TEST_F(Sfx, AStartWaitsUntilTwoTicksAfterTheChannelsLastStop)
{
    const uint32_t data = place_block(bytes(400, 20));
    ticks(5);
    sfx_stop_channel(1);
    start_channel(data, 400, 1, 300, 30, -1);
    ticks(1);
    EXPECT_EQ(paula_dmaconr(), 0);
    ticks(1);
    EXPECT_EQ(paula_dmaconr(), 0x0002);
    // A busy channel is stopped by the start itself.
    start_channel(data + 100, 200, 1, 300, 30, -1);
    // The stop restarts the two-tick wait, so the new location is heard only from the second tick
    // on.
    EXPECT_EQ(paula_dmaconr(), 0);
    ticks(1);
    EXPECT_EQ(paula_dmaconr(), 0);
    ticks(1);
    EXPECT_EQ(paula_dmaconr(), 0x0002);
    EXPECT_EQ(paula_peek(1).location, data + 100);
}

TEST_F(Sfx, ASlideFromZeroTo63InSteps0x7000Takes144Ticks)
{
    const uint32_t data = place_block(bytes(400, 20));
    start_channel(data, 400, 2, 300, 0, -1);
    ticks(2);
    // Volumes are 16.16 fixed point: 0x7000 is 0.4375 a tick, so 143 ticks reach 62.5625, of which
    // the chip gets 62, and the 144th reaches 63 exactly. Field 14 holds the current volume and
    // field 22 the target, 0xFFFFFFFF when no slide runs.
    sfx_slide_volume(2, 63, 0x7000);
    ticks(143);
    EXPECT_EQ(amem_rd32(sfx_field(2, 22)), 63u << 16) << "still sliding";
    EXPECT_EQ(paula_peek(2).volume, 62);
    ticks(1);
    EXPECT_EQ(amem_rd32(sfx_field(2, 22)), 0xFFFFFFFFu);
    EXPECT_EQ(amem_rd32(sfx_field(2, 14)), 63u << 16);
    EXPECT_EQ(paula_peek(2).volume, 63);

    sfx_slide_volume(2, 10, 0x30000);  // down: 63, 60, ..., 12, then 10
    // 63 - 17 x 3 = 12; the next step would give 9, so it is held at the target, 10.
    ticks(17);
    EXPECT_EQ(paula_peek(2).volume, 12);
    ticks(1);
    EXPECT_EQ(paula_peek(2).volume, 10);
    EXPECT_EQ(amem_rd32(sfx_field(2, 22)), 0xFFFFFFFFu);
}

TEST_F(Sfx, PeriodAndVolumeGoToTheChipAtOnce)
{
    const uint32_t data = place_block(bytes(400, 20));
    start_channel(data, 400, 1, 300, 30, -1);
    ticks(2);
    sfx_slide_volume(1, 60, 0x10000);
    // A negative argument leaves that value alone. No tick passes in this test, so the slide
    // itself never moves the volume from 30.
    sfx_set_period_vol(1, 512, -1);
    EXPECT_EQ(paula_peek(1).period, 512);
    EXPECT_EQ(paula_peek(1).volume, 30);
    EXPECT_NE(amem_rd32(sfx_field(1, 22)), 0xFFFFFFFFu) << "a period alone keeps the slide";
    // Setting a volume ends the slide, which would otherwise overwrite it on the next tick.
    sfx_set_period_vol(1, -1, 17);
    EXPECT_EQ(paula_peek(1).period, 512);
    EXPECT_EQ(paula_peek(1).volume, 17);
    EXPECT_EQ(amem_rd32(sfx_field(1, 14)), 17u << 16);
    EXPECT_EQ(amem_rd32(sfx_field(1, 22)), 0xFFFFFFFFu);
    sfx_set_period_vol(1, 0x8123, 0xFFFF);  // both negative as 16-bit numbers
    EXPECT_EQ(paula_peek(1).period, 512);
    EXPECT_EQ(paula_peek(1).volume, 17);
}

TEST_F(Sfx, SongChannelsAreLeftToTheSong)
{
    sfx_set_song_channels(0x0006);
    // Channel c's audio interrupt is bit 7 + c. Giving channels 1 and 2 to the song takes 0x0300
    // from 0x0780.
    EXPECT_EQ(var_get(V_sfx_owned), 0x0480);
    EXPECT_EQ(paula_intenar(), 0x0480);
    sfx_set_song_channels(0);
    EXPECT_EQ(var_get(V_sfx_owned), 0x0780);
    EXPECT_EQ(paula_intenar(), 0x0780);

    // A channel the driver does not own: its request is only acknowledged.
    const uint32_t data = place_block(bytes(40, 20));
    start_channel(data, 40, 2, 124, 30, 0);
    // Only the ownership variable loses channel 2's bit; its interrupt stays enabled. A repeat
    // count of 0 would normally end at the first interrupt, so the channel still being busy shows
    // that the handler left it alone.
    var_set(V_sfx_owned, 0x0180);
    ticks(2);
    EXPECT_EQ(paula_dmaconr(), 0x0004);
    EXPECT_EQ(sfx_channel_busy(2), -1);
    EXPECT_EQ(paula_intreqr() & 0x0200, 0);
}

TEST_F(Sfx, SampleLengthsAreBoundedByTheirBlocks)
{
    // The header claims 5000 bytes, but the block holds only 94 after it.
    const uint32_t lying = place_block(make_sample_file(8363, std::vector<int8_t>(94, 9), 5000));
    EXPECT_EQ(sfx_sample_length(lying), 94u);
    play_sample(lying, 0, 64);
    ticks(2);
    EXPECT_EQ(paula_peek(0).length, 47);

    const uint32_t one = place_block(make_sample_file(8363, std::vector<int8_t>(1, 9)));
    play_sample(one, 1, 64);
    EXPECT_EQ(sfx_channel_busy(1), 0) << "one byte would be a length of 0: 128 KB";
    play_sample(0, 1, 64);
    EXPECT_EQ(sfx_channel_busy(1), 0);

    // Outside the allocator a sample is bounded by the image.
    amem_wr32(AMEM_SIZE - 16, 0x100000);
    // 16 bytes remain before the end of memory, 6 of them the header.
    EXPECT_EQ(sfx_sample_length(AMEM_SIZE - 16), 10u);
    EXPECT_EQ(sfx_sample_length(AMEM_SIZE - 6), 0u);

    const uint32_t big = place_block(bytes(140000, 1));
    start_channel(big, 140000, 2, 300, 10, 1);
    ticks(2);
    // 140,000 bytes are 70,000 words; the limit of 65,536 wraps to 0 in the 16-bit register.
    EXPECT_EQ(paula_peek(2).length, 0) << "65,536 words: the most one buffer holds";
}

TEST_F(Sfx, StopAllAndShutdown)
{
    const uint32_t data = place_block(bytes(400, 20));
    for (int c = 0; c < 4; c++)
        start_channel(data, 400, c, 300, 30, -1);
    ticks(2);
    EXPECT_EQ(paula_dmaconr(), 0x000F);
    snd_stop_all();
    EXPECT_EQ(paula_dmaconr(), 0);
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(sfx_channel_busy(c), 0);
        EXPECT_EQ(paula_peek(c).volume, 0);
        // Field 4 records the tick of the last stop, from which the next start's wait is counted.
        EXPECT_EQ(amem_rd32(sfx_field(c, 4)), uint32_t(var_get(V_sfx_tick)));
    }
    // TearDown calls sfx_shutdown again, so a second call has to be harmless.
    sfx_shutdown();
    EXPECT_EQ(var_get(V_sfx_ready), 0);
    EXPECT_EQ(paula_intenar(), 0);
    const int32_t tick = var_get(V_sfx_tick);
    ticks(3);
    EXPECT_EQ(var_get(V_sfx_tick), tick) << "the server is gone";
}

}  // namespace
