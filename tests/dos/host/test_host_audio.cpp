#include "host_fixture.h"

#include <vector>

namespace {

constexpr size_t OPENING_SILENCE = 4410;
constexpr uint64_t TICK_NS = 9995961;  // a little over one tick

// Bytes queued when each tick's handler ran, and the queue size the test
// machine reports from then on (set per tick by the test).
std::vector<size_t> queued_at_tick;
std::vector<int> queue_report;

void record_tick()
{
    plat_test_machine& m = plat_test();
    m.queued_override = queue_report.size() > queued_at_tick.size() ? queue_report[queued_at_tick.size()] : -1;
    queued_at_tick.push_back(m.audio.size());
}

class HostAudio : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        queued_at_tick.clear();
        queue_report.clear();
        host_set_tick_handler(record_tick);
    }
    void run_ticks(int n)
    {
        for (int i = 0; i < n; i++) {
            m.now_ns += TICK_NS;
            host_pump();
        }
    }
    // Samples made by each tick run so far but the last.
    std::vector<size_t> samples_per_tick() const
    {
        std::vector<size_t> n;
        for (size_t i = 1; i < queued_at_tick.size(); i++)
            n.push_back((queued_at_tick[i] - queued_at_tick[i - 1]) / 2);
        return n;
    }
    int16_t sample(size_t i) const
    {
        size_t at = OPENING_SILENCE + 2 * i;
        return static_cast<int16_t>(m.audio[at] | (m.audio[at + 1] << 8));
    }
};

TEST_F(HostAudio, OpensMonoWithFiftyMillisecondsOfSilence)
{
    EXPECT_TRUE(m.audio_open);
    EXPECT_EQ(m.audio_channels, 1);
    EXPECT_EQ(m.audio, std::vector<uint8_t>(OPENING_SILENCE, 0));
}

TEST_F(HostAudio, TicksCarryTheFractionOfASampleEvenWhenSkipped)
{
    // 440.82 samples a tick: 440, 441, 441, 441, 441, 440, 441 ... The second
    // tick is dropped (the queue reports more than 22050 bytes), yet its
    // fraction still counts: the sixth tick makes 440.
    queue_report = {-1, 22051, 22050, -1, -1, -1, -1, -1};
    run_ticks(8);
    EXPECT_EQ(samples_per_tick(), (std::vector<size_t>{440, 0, 441, 441, 441, 440, 441}));
}

TEST_F(HostAudio, SilentSpeakerMakesZeros)
{
    run_ticks(2);
    ASSERT_EQ(m.audio.size(), OPENING_SILENCE + 2 * (440 + 441));
    for (size_t i = 0; i < 440 + 441; i++)
        ASSERT_EQ(sample(i), 0) << i;
}

TEST_F(HostAudio, SpeakerMakesASquareWaveAtTheTimerDivisor)
{
    // Divisor 2706: 440.9 Hz, a phase step of 0.0099986 a sample, so the
    // first half wave is 51 samples long and the next 50.
    host_speaker(2706, true);
    run_ticks(1);
    ASSERT_GE(m.audio.size(), OPENING_SILENCE + 2 * 440);
    for (size_t i = 0; i < 51; i++)
        EXPECT_EQ(sample(i), 5000) << i;
    for (size_t i = 51; i < 101; i++)
        EXPECT_EQ(sample(i), -5000) << i;
    EXPECT_EQ(sample(101), 5000);

    // Off, the phase holds: turned on again the wave goes on from sample
    // 440, whose half wave ends at sample 450.
    host_speaker(2706, false);
    run_ticks(1);
    host_speaker(2706, true);
    run_ticks(1);
    const size_t on_again = 440 + 441;
    EXPECT_EQ(sample(on_again - 1), 0);
    for (size_t i = 0; i < 11; i++)
        EXPECT_EQ(sample(on_again + i), 5000) << i;
    EXPECT_EQ(sample(on_again + 11), -5000);
}

TEST_F(HostAudio, DivisorZeroStandsFor65536)
{
    // 18.2 Hz: the whole first tick is the first half wave.
    host_speaker(0, true);
    run_ticks(2);
    for (size_t i = 0; i < 440; i++)
        ASSERT_EQ(sample(i), 5000) << i;
}

class HostNoAudio : public HostTest {
protected:
    HostNoAudio() { with_audio = false; }
};

TEST_F(HostNoAudio, PlaysSilentlyWithoutADevice)
{
    host_speaker(2706, true);
    m.now_ns += 20 * TICK_NS;
    host_pump();
    EXPECT_TRUE(m.audio.empty());
}

}  // namespace
