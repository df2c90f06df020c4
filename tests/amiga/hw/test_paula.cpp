// The audio chip: latching, periods, lengths, the DMA and interrupt
// registers, the handler's timing and the mix of the four channels.

#include "ahost_fixture.h"
#include "amem.h"
#include "paula.h"
#include "sound_builder.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct handler_call {
    int channel;
    uint16_t dmacon, intreq;
};
std::vector<handler_call> calls;
int stop_after = -1;  // the handler switches its channel off on this call

void record(int c)
{
    calls.push_back({c, paula_dmaconr(), paula_intreqr()});
    paula_intreq(uint16_t(0x0080 << c));  // acknowledged, as the game's handler does
    if (int(calls.size()) == stop_after)
        paula_dmacon(uint16_t(1 << c));
}

class Paula : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        paula_init();
        ahost_set_audio_source(paula_render);
        calls.clear();
        stop_after = -1;
        paula_set_level4_handler(record);
        paula_intena(PAULA_SET | PAULA_AUDIO_INTS);
    }
    void TearDown() override
    {
        paula_set_level4_handler(nullptr);
        AhostTest::TearDown();
    }
    // A channel playing a wave at address.
    void program(int c, uint32_t address, const std::vector<int8_t>& wave, uint16_t period, uint16_t volume)
    {
        place_wave(address, wave);
        paula_set_lc(c, address);
        paula_set_len(c, uint16_t(wave.size() / 2));
        paula_set_per(c, period);
        paula_set_vol(c, volume);
    }
    // Renders n frames and returns them (left, right, ...).
    std::vector<int16_t> render(int n)
    {
        std::vector<int16_t> out(size_t(n) * 2);
        paula_render(out.data(), n);
        return out;
    }
};

TEST_F(Paula, StartingAChannelRaisesItsInterruptAtOnce)
{
    program(2, 0x30000, {50, 60}, 428, 64);
    paula_dmacon(PAULA_SET | 0x0004);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].channel, 2);
    EXPECT_EQ(calls[0].dmacon, 0x0004);
    EXPECT_EQ(calls[0].intreq, 0x0200);
    paula_dmacon(PAULA_SET | 0x0004);
    EXPECT_EQ(calls.size(), 1u) << "a bit that did not change is left alone";

    paula_intena(0x0200);  // disabled: requested, but no handler call
    paula_dmacon(PAULA_SET | 0x0001);
    EXPECT_EQ(calls.size(), 2u) << "channel 0's interrupt is still enabled";
    paula_dmacon(PAULA_SET | 0x0008);
    paula_dmacon(0x0004);
    EXPECT_EQ(paula_dmaconr(), 0x0009);
    paula_dmacon(0x0004);
    paula_dmacon(0x0002);  // a channel that was off
    paula_dmacon(PAULA_SET | 0x0004);
    EXPECT_EQ(calls.size(), 3u) << "channels 0, 3 and not 2";
    EXPECT_EQ(calls[2].channel, 3);
    EXPECT_EQ(paula_intreqr(), 0x0200) << "channel 2 requested, not enabled";
    EXPECT_EQ(paula_intenar(), 0x0580);
}

// A channel switched on begins at the first byte of its location with no
// phase left from an earlier play: frame k holds byte floor(k x step) of
// the buffer, step being 3579545 / 428 / 44100 samples a frame.
TEST_F(Paula, AChannelStartsAtItsFirstSampleWithoutTheOldPhase)
{
    const std::vector<int8_t> wave = {11, -23, 37, -45, 59, -61, 73, -87};
    program(0, 0x30000, wave, 428, 64);
    paula_dmacon(PAULA_SET | 0x0001);
    render(9);  // stopped part way into byte 1, its phase at 0.7
    paula_dmacon(0x0001);
    render(3);
    paula_filter_reset();
    paula_dmacon(PAULA_SET | 0x0001);
    constexpr int N = 48;
    const std::vector<int16_t> got = render(N);
    const double step = 3579545.0 / 428 / 44100;
    std::vector<double> mixed(2 * N, 0.0);
    for (int k = 1; k <= N; k++)
        mixed[size_t(2 * (k - 1))] = 2.0 * 64 * wave[size_t(int(k * step) % 8)];
    std::vector<int16_t> want(2 * N);
    paula_filter_reset();
    paula_output(mixed.data(), N, want.data());
    EXPECT_EQ(got, want);
}

// A one-word loop at period 428 advances 3579545 / 428 / 44100 samples a
// frame: 8363 samples in a second of output, so 4181 restarts of its
// two-byte buffer after the start.
TEST_F(Paula, AOneWordLoopRestartsAtThePeriodsRate)
{
    program(0, 0x30001, {40, -40}, 428, 64);
    paula_dmacon(PAULA_SET | 0x0001);
    render(44100);
    EXPECT_EQ(calls.size(), 1u + 4181u);
}

TEST_F(Paula, PeriodsBelow124PlayAt124)
{
    for (uint16_t period : {124, 123, 50, 0}) {
        paula_init();
        paula_intena(PAULA_SET | PAULA_AUDIO_INTS);
        calls.clear();
        program(1, 0x30000, {40, -40}, period, 64);
        paula_dmacon(PAULA_SET | 0x0002);
        render(44100);
        EXPECT_EQ(calls.size(), 1u + 14433u) << period;  // 28867 samples
    }
}

// Length 0 is 65,536 words: at period 124 one buffer of 131,072 bytes takes
// 131072 / 28867.3 s, about 4.54 s.
TEST_F(Paula, LengthZeroPlaysAWholeHundredAndTwentyEightKilobytes)
{
    paula_set_lc(3, 0x100000);
    paula_set_len(3, 0);
    paula_set_per(3, 124);
    paula_dmacon(PAULA_SET | 0x0008);
    render(44100 * 4 + 22050);
    EXPECT_EQ(calls.size(), 1u);
    render(44100);
    EXPECT_EQ(calls.size(), 2u);
}

// Steady output of a channel: 2 x sample x volume on its side, through
// filters whose gain at DC is 1.
TEST_F(Paula, ChannelsMixIntoTheirSides)
{
    const struct {
        int channel;
        int8_t value;
        uint16_t volume;
        int left, right;
    } cases[] = {{0, 100, 10, 2000, 0}, {1, -7, 64, 0, -896}, {2, 33, 99, 0, 4224}, {3, -128, 3, -768, 0}};
    for (const auto& c : cases) {
        paula_init();
        program(c.channel, 0x40000, std::vector<int8_t>(64, c.value), 300, c.volume);
        paula_dmacon(uint16_t(PAULA_SET | 1 << c.channel));
        const std::vector<int16_t> out = render(2000);
        EXPECT_NEAR(out[3998], c.left, 1) << c.channel;
        EXPECT_NEAR(out[3999], c.right, 1) << c.channel;
    }
}

TEST_F(Paula, FourChannelsAtFullVolumeDoNotClip)
{
    for (int c = 0; c < 4; c++)
        program(c, 0x40000 + 0x100 * uint32_t(c), std::vector<int8_t>(32, 127), uint16_t(200 + 50 * c), 64);
    paula_dmacon(PAULA_SET | 0x000F);
    const std::vector<int16_t> out = render(3000);
    EXPECT_NEAR(out[5998], 32512, 1);
    EXPECT_NEAR(out[5999], 32512, 1);
}

// New location and length wait for the buffer to end; period and volume
// change the next frame.
TEST_F(Paula, LocationAndLengthWaitForTheWrapPeriodAndVolumeDoNot)
{
    program(0, 0x40000, std::vector<int8_t>(200, 10), 428, 64);  // 200 samples: 1054.6 frames
    place_wave(0x50000, std::vector<int8_t>(100, 100));
    paula_dmacon(PAULA_SET | 0x0001);
    std::vector<int16_t> out = render(300);
    EXPECT_NEAR(out[598], 1280, 1);
    paula_set_lc(0, 0x50000);
    paula_set_len(0, 50);
    out = render(700);
    EXPECT_NEAR(out[1398], 1280, 1) << "still the first buffer";
    EXPECT_EQ(calls.size(), 1u);
    out = render(100);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_NEAR(out[198], 12800, 1) << "the new buffer after the wrap";
    paula_set_vol(0, 16);
    out = render(60);
    EXPECT_NEAR(out[118], 3200, 1);
    paula_set_vol(0, 65);
    out = render(60);
    EXPECT_NEAR(out[118], 12800, 1) << "volume above 64 is 64";

    // The new buffer of 100 bytes: at period 214 it wraps twice as often.
    calls.clear();
    paula_set_per(0, 214);
    render(44100);
    EXPECT_EQ(calls.size(), 167u);  // 16727 samples of a 100-byte buffer
}

TEST_F(Paula, AChannelSwitchedOffByItsHandlerFallsSilent)
{
    stop_after = 3;
    program(1, 0x40000, std::vector<int8_t>(8, 90), 150, 50);
    paula_dmacon(PAULA_SET | 0x0002);
    const std::vector<int16_t> out = render(400);
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(paula_dmaconr(), 0);
    // 8 bytes at 0.54 samples a frame: off after about 30 frames.
    EXPECT_NEAR(out[2 * 20 + 1], 9000, 200);
    EXPECT_EQ(out[2 * 399 + 1], 0);
}

TEST_F(Paula, ABufferRunningOffTheImageReadsSilence)
{
    program(2, AMEM_SIZE - 4, {70, 70, 70, 70}, 124, 64);
    paula_set_len(2, 100);
    paula_dmacon(PAULA_SET | 0x0004);
    const std::vector<int16_t> out = render(44100);
    EXPECT_EQ(out[2 * 44099 + 1], 0);
    EXPECT_EQ(calls.size(), 1u + 144u);  // 28867 samples of 200-byte buffers
}

TEST_F(Paula, TheHostPlaysTheMixThroughItsStream)
{
    program(3, 0x40000, square_wave(64, 11, 60, -20), 254, 40);
    paula_dmacon(PAULA_SET | 0x0008);
    pump_at(16666666);
    ASSERT_EQ(m.audio.size(), 8820u + 2940u);
    int nonzero = 0;
    for (size_t i = 8820 / 2; i < m.audio.size() / 2; i += 2) {
        nonzero += captured_sample(m, i) != 0;
        EXPECT_EQ(captured_sample(m, i + 1), 0) << "channel 3 is on the left";
    }
    EXPECT_GT(nonzero, 700);
}

}  // namespace
