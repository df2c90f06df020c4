// The Amiga host's clock, servers, audio stream, frame and life cycle on the
// test machine.

#include "ahost_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

int ticks_seen = 0;
void count_tick() { ticks_seen++; }

std::vector<int> order;
void server_a() { order.push_back(1); }
void server_b() { order.push_back(2); }
void server_c() { order.push_back(3); }
void server_d() { order.push_back(4); }
void server_e() { order.push_back(5); }

class Ahost : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        ticks_seen = 0;
        order.clear();
    }
};

// Tick n is due at start + n * 10^9 / 60, divided after multiplying: tick 3
// is due at 50 ms exactly, not at three truncated periods (49999998 ns).
TEST_F(Ahost, TicksFallDueOnTheExactSixtieths)
{
    ahost_add_vbl_server(0, count_tick);
    // clang-format off
    const struct {
        uint64_t at;
        int ticks;
    } steps[] = {{16666665, 0}, {16666666, 1}, {33333332, 1}, {33333333, 2},
                 {49999999, 2}, {50000000, 3}, {83333333, 5}, {99999999, 5}, {100000000, 6}};
    // clang-format on
    for (const auto& s : steps) {
        pump_at(s.at);
        EXPECT_EQ(ticks_seen, s.ticks) << s.at;
        EXPECT_EQ(ahost_vbl_count(), uint32_t(s.ticks)) << s.at;
    }
}

TEST_F(Ahost, AStallRunsThirtyTicksThenTheClockIsRebased)
{
    ahost_add_vbl_server(0, count_tick);
    pump_at(50000000);
    ASSERT_EQ(ticks_seen, 3);
    pump_at(1050000000);  // a one-second stall: 60 ticks are due
    EXPECT_EQ(ticks_seen, 33);
    pump_at(1050000000);
    EXPECT_EQ(ticks_seen, 33) << "the missed ticks are never run";
    pump_at(1050000000 + 16666665);
    EXPECT_EQ(ticks_seen, 33);
    pump_at(1050000000 + 16666666);
    EXPECT_EQ(ticks_seen, 34) << "the next tick is due 1/60 s after the stall";
    pump_at(1050000000 + 50000000);
    EXPECT_EQ(ticks_seen, 36);
}

TEST_F(Ahost, ServersRunByPriorityAndTheNinthIsRefused)
{
    EXPECT_EQ(ahost_add_vbl_server(30, server_c), 1);
    EXPECT_EQ(ahost_add_vbl_server(-80, server_d), 2);
    EXPECT_EQ(ahost_add_vbl_server(127, server_a), 3);
    EXPECT_EQ(ahost_add_vbl_server(32, server_b), 4);
    EXPECT_EQ(ahost_add_vbl_server(30, server_e), 5);  // after server_c: same priority
    pump_at(16666666);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 4}));

    EXPECT_EQ(ahost_add_vbl_server(1, count_tick), 6);
    EXPECT_EQ(ahost_add_vbl_server(1, count_tick), 7);
    EXPECT_EQ(ahost_add_vbl_server(1, count_tick), 8);
    EXPECT_EQ(ahost_add_vbl_server(200, server_a), 8);
    order.clear();
    pump_at(33333333);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 4}));
    EXPECT_EQ(ticks_seen, 3);

    ahost_remove_vbl_server(count_tick);  // the first of the three only
    ahost_remove_vbl_server(server_b);
    ahost_remove_vbl_server(server_b);  // none left: nothing
    order.clear();
    pump_at(50000000);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 4}));
    EXPECT_EQ(ticks_seen, 5);
}

// A server that removes itself and adds another changes the list for the
// next tick only; this tick runs the list as it was.
void self_replacing()
{
    order.push_back(9);
    ahost_remove_vbl_server(self_replacing);
    ahost_add_vbl_server(100, server_e);
}

TEST_F(Ahost, AServerMayChangeTheListWhileItRuns)
{
    ahost_add_vbl_server(50, self_replacing);
    ahost_add_vbl_server(10, server_a);
    pump_at(16666666);
    EXPECT_EQ(order, (std::vector<int>{9, 1}));
    pump_at(33333333);
    EXPECT_EQ(order, (std::vector<int>{9, 1, 5, 1}));
}

int audio_calls = 0;
void ramp(int16_t* buffer, int frames)
{
    ASSERT_EQ(frames, AHOST_TICK_FRAMES);
    for (int i = 0; i < frames; i++) {
        buffer[2 * i] = int16_t(i * 37 - 13000);
        buffer[2 * i + 1] = int16_t(-i - audio_calls);
    }
    audio_calls++;
}

TEST_F(Ahost, AudioStartsWithSilenceAndQueuesOneTickAtATime)
{
    EXPECT_TRUE(m.audio_open);
    EXPECT_EQ(m.audio_channels, 2);
    ASSERT_EQ(m.audio.size(), 8820u);
    EXPECT_EQ(m.audio, std::vector<uint8_t>(8820, 0));

    pump_at(16666666);  // no source: a tick of zeros
    ASSERT_EQ(m.audio.size(), 8820u + 2940u);
    EXPECT_EQ(m.audio, std::vector<uint8_t>(8820 + 2940, 0));

    audio_calls = 0;
    ahost_set_audio_source(ramp);
    pump_at(50000000);
    ASSERT_EQ(m.audio.size(), 8820u + 3 * 2940u);
    EXPECT_EQ(audio_calls, 2);
    const size_t first = (8820 + 2940) / 2;
    EXPECT_EQ(captured_sample(m, first), -13000);
    EXPECT_EQ(captured_sample(m, first + 1), 0);
    EXPECT_EQ(captured_sample(m, first + 2 * 734), 734 * 37 - 13000);
    EXPECT_EQ(captured_sample(m, first + 2 * 734 + 1), -734);
    EXPECT_EQ(captured_sample(m, first + 1470 + 3), -2);
}

TEST_F(Ahost, TicksAudioIsDroppedWhileMoreThanAQuarterSecondIsQueued)
{
    audio_calls = 0;
    ahost_set_audio_source(ramp);
    m.queued_override = 44101;
    pump_at(16666666);
    EXPECT_EQ(m.audio.size(), 8820u);
    EXPECT_EQ(audio_calls, 1) << "the chip is emulated even when its sound is dropped";
    m.queued_override = 44100;
    pump_at(33333333);
    EXPECT_EQ(m.audio.size(), 8820u + 2940u);
    EXPECT_EQ(captured_sample(m, 8820 / 2 + 1), -1) << "the second call's sound, not the dropped one's";
}

class AhostSilent : public Ahost {
protected:
    void SetUp() override
    {
        with_audio = false;
        testing::internal::CaptureStderr();
        Ahost::SetUp();
        err = testing::internal::GetCapturedStderr();
    }
    std::string err;
};

TEST_F(AhostSilent, WithoutAnAudioDeviceTheGameRunsInSilence)
{
    EXPECT_EQ(err, "audio unavailable: test machine failure\n");
    EXPECT_FALSE(m.audio_open);
    audio_calls = 0;
    ahost_set_audio_source(ramp);
    ahost_add_vbl_server(0, count_tick);
    pump_at(1000000000);
    EXPECT_EQ(ticks_seen, 30);
    EXPECT_EQ(audio_calls, 30);
    EXPECT_TRUE(m.audio.empty());
}

int frames_filled = 0;
bool source_changes = true;  // else the source leaves the frame as it was
bool fill(uint32_t* frame, uint8_t* rows)
{
    frames_filled++;
    std::fill(rows, rows + 200, uint8_t(0));
    if (!source_changes) return false;
    frame[0] = 0x123455u + uint32_t(frames_filled);
    frame[640 * 3 - 1] = 0xABCDEFu;
    rows[0] = rows[2] = 1;
    return true;
}

// The display shows a new picture only at a vertical blank, so the source is
// asked once a tick at most, at least 8 ms after the last present, and an
// unchanged picture is not sent again unless the window lost its own.
TEST_F(Ahost, FramesArePresentedOnceATickAtMostAndOnlyWhenChanged)
{
    frames_filled = 0;
    source_changes = true;
    pump_at(9000000);
    EXPECT_EQ(m.presents, 0) << "no frame source";
    ahost_set_frame_source(fill, 640, 200);
    EXPECT_EQ(m.frame_w, 640);
    EXPECT_EQ(m.frame_h, 200);
    EXPECT_EQ(m.logical_w, 640);
    EXPECT_EQ(m.logical_h, 480);
    pump_at(9000000);
    ASSERT_EQ(m.presents, 1) << "a new texture is filled before the first tick";
    EXPECT_EQ(m.picture.size(), 640u * 200u);
    EXPECT_EQ(m.picture[0], 0x123456u);
    EXPECT_EQ(m.picture[640 * 3 - 1], 0xABCDEFu);
    EXPECT_TRUE(m.changed_rows.empty()) << "a new texture needs every row";
    pump_at(16999999);  // tick 1 has run, but the gap is not over
    EXPECT_EQ(m.presents, 1);
    EXPECT_EQ(frames_filled, 1);
    pump_at(17000000);
    EXPECT_EQ(m.presents, 2);
    EXPECT_EQ(m.picture[0], 0x123457u);
    std::vector<uint8_t> first_and_third(200, 0);
    first_and_third[0] = first_and_third[2] = 1;
    EXPECT_EQ(m.changed_rows, first_and_third) << "the rows the source changed";
    pump_at(30000000);  // the gap is over, but no tick since
    EXPECT_EQ(frames_filled, 2);
    EXPECT_EQ(m.presents, 2);

    source_changes = false;
    pump_at(33333333);  // tick 2: composed, the same picture
    EXPECT_EQ(frames_filled, 3);
    EXPECT_EQ(m.presents, 2);
    plat_test_event(PLAT_EV_WINDOW_CHANGED);
    pump_at(34000000);
    EXPECT_EQ(frames_filled, 4);
    EXPECT_EQ(m.presents, 3) << "the window asked for its picture again";
    EXPECT_TRUE(m.changed_rows.empty()) << "all of it";
    pump_at(50000000);
    EXPECT_EQ(frames_filled, 5);
    EXPECT_EQ(m.presents, 3);

    const struct {
        int w, h, want_w, want_h;
    } sizes[] = {{700, 0, 640, 1}, {0, 300, 1, 256}, {321, 199, 321, 199}};
    for (const auto& s : sizes) {
        ahost_set_frame_source(fill, s.w, s.h);
        EXPECT_EQ(m.frame_w, s.want_w);
        EXPECT_EQ(m.frame_h, s.want_h);
    }
}

TEST_F(Ahost, AnIdlePumpSleepsAtMostOneMillisecond)
{
    pump_at(0);
    EXPECT_EQ(m.waited_ns, 1000000u);
    pump_at(16000000);
    EXPECT_EQ(m.waited_ns, 1666666u) << "only until the next tick is due";
    EXPECT_EQ(m.longest_wait_ns, 1000000u);
    const uint64_t slept = m.waited_ns;
    pump_at(16666666);  // a tick ran: no sleep
    EXPECT_EQ(m.waited_ns, slept);
}

// Inside the host's waits an idle pump sleeps in one piece until the first
// of the next tick, the end of the gap before a due picture and the end of
// the wait, not in steps of 1 ms; it wakes when those steps would have
// ended.
TEST_F(Ahost, WaitsSleepUntilWhatComesFirst)
{
    ahost_wait_tof();
    EXPECT_EQ(m.waits, 1);
    EXPECT_EQ(m.waited_ns, 16666666u) << "until the next tick";

    frames_filled = 0;
    source_changes = true;
    ahost_set_frame_source(fill, 640, 200);
    pump_at(16666666);
    ASSERT_EQ(m.presents, 1);
    plat_test_event(PLAT_EV_WINDOW_CHANGED);
    pump_at(30000000);
    ASSERT_EQ(m.presents, 2);
    pump_at(33333333);  // tick 2, whose picture waits for the gap's end at 38 ms
    EXPECT_EQ(m.presents, 2);
    EXPECT_EQ(m.waits, 1) << "a tick ran: no sleep";

    // From the tick in whole milliseconds, as a wait of 1 ms steps would
    // end: the picture at 38.33 ms, the wait at 45.33 ms.
    ahost_wait_until_ns(start_ns + 45000000);
    EXPECT_EQ(m.now_ns - start_ns, 45333333u);
    EXPECT_EQ(m.waits, 3) << "until the gap's end, then until the wait's end";
    EXPECT_EQ(m.presents, 3);
    ahost_wait_until_ns(start_ns + 55000000);
    EXPECT_EQ(m.now_ns - start_ns, 55000000u) << "through tick 3 at 50 ms";
    EXPECT_EQ(m.waits, 5);
    EXPECT_EQ(m.presents, 4);
    EXPECT_EQ(m.longest_wait_ns, 16666666u);
}

TEST_F(Ahost, WaitsPumpUntilTheirTime)
{
    ahost_add_vbl_server(0, count_tick);
    ahost_wait_tof();
    EXPECT_EQ(ticks_seen, 1);
    EXPECT_EQ(m.now_ns - start_ns, 16666666u) << "sleeping only until the tick";
    ahost_delay(3);
    EXPECT_EQ(m.now_ns - start_ns, 76666666u);
    EXPECT_EQ(ticks_seen, 4);
    ahost_wait_until_ns(start_ns + 200000000);
    EXPECT_EQ(ahost_time_ns(), start_ns + 200000000);
    EXPECT_EQ(ticks_seen, 11) << "tick 12 falls due at the end of the wait; the next pump runs it";
}

TEST_F(Ahost, ClosingTheWindowEndsWithStatusZero)
{
    plat_test_event(PLAT_EV_QUIT);
    try {
        ahost_pump();
        FAIL() << "the pump came back";
    } catch (const plat_test_exit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_FALSE(m.window_open);
    EXPECT_FALSE(m.audio_open);
    EXPECT_FALSE(m.started);
}

TEST_F(Ahost, FatalShowsTheBoxOverTheWindowAndExitsThree)
{
    testing::internal::CaptureStderr();
    try {
        ahost_fatal("song %s broken at %d", "Velk2", 12);
    } catch (const plat_test_exit& e) {
        EXPECT_EQ(e.status, 3);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "fatal: song Velk2 broken at 12\n");
    ASSERT_EQ(m.boxes.size(), 1u);
    EXPECT_EQ(m.boxes[0].title, "Velkaromba");
    EXPECT_EQ(m.boxes[0].text, "song Velk2 broken at 12");
    EXPECT_TRUE(m.boxes[0].over_window);
    EXPECT_FALSE(m.window_open);
    EXPECT_FALSE(m.started);
}

TEST(AhostStart, WindowSizesAndStartFailures)
{
    const struct {
        int scale, w, h;
    } sizes[] = {{0, 960, 720}, {-2, 960, 720}, {1, 320, 240}, {2, 640, 480}};
    for (const auto& s : sizes) {
        plat_test_machine& m = plat_test_reset();
        ASSERT_TRUE(ahost_init(s.scale));
        EXPECT_EQ(m.title, "Velkaromba (Amiga)");
        EXPECT_EQ(m.window_w, s.w) << s.scale;
        EXPECT_EQ(m.window_h, s.h) << s.scale;
        ahost_shutdown();
        EXPECT_FALSE(m.window_open);
        EXPECT_FALSE(m.started);
    }

    plat_test_machine& m = plat_test_reset();
    m.fail_start = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ahost_init(3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SDL_Init failed: test machine failure\n");

    plat_test_reset().fail_window = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ahost_init(3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "window/renderer failed: test machine failure\n");
    EXPECT_FALSE(plat_test().started) << "SDL is quit again";
    EXPECT_TRUE(plat_test().boxes.empty());
}

}  // namespace
