#include "host_fixture.h"
#include "place.h"
#include "sound_stream.h"
#include "timer.h"

#include <cstring>
#include <string>

namespace {

constexpr uint64_t TICK_NS = 9995961;  // a little over one tick
constexpr size_t OPENING_SILENCE = 4410;

// Divisors of the test's notes: deliberately uneven, far apart in pitch so a
// tick's samples tell them apart.
constexpr uint16_t HIGH = 1193;  // 1000 Hz: about 20 sign changes a tick
constexpr uint16_t LOW = 7457;   // 160 Hz: about 3

class Timer : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        std::memset(mem, 0, sizeof mem);
        for (int n = 1; n < 40; n++)
            img_set(P_note_divisors, n, uint16_t(n % 2 ? HIGH : LOW));
        img_set(P_snd_flags, 4);
        timer_init();
        timer_install_menu();
        timer_set_driving_isr(nullptr);
        heard_from = m.audio.size();
    }
    void TearDown() override
    {
        timer_restore();
        HostTest::TearDown();
    }
    // Streams live in their own segment; each is placed at its offset.
    farptr put(const SoundStream& s, uint16_t off = 0x0100)
    {
        std::memcpy(mem + 0x30000 + off, s.bytes().data(), s.bytes().size());
        return far_make(0x3000, off);
    }
    // Runs n ticks and tells for each what the speaker did: '.' silent,
    // 'H' the high note, 'L' the low one.
    std::string hear(int n)
    {
        std::string heard;
        for (int i = 0; i < n; i++) {
            m.now_ns += TICK_NS;
            host_pump();
            heard += tick_sound();
        }
        return heard;
    }
    char tick_sound()
    {
        int changes = 0;
        bool any = false;
        for (size_t at = heard_from; at + 3 < m.audio.size(); at += 2) {
            int16_t a = int16_t(m.audio[at] | (m.audio[at + 1] << 8));
            int16_t b = int16_t(m.audio[at + 2] | (m.audio[at + 3] << 8));
            any = any || a != 0;
            changes += (a > 0) != (b > 0);
        }
        heard_from = m.audio.size();
        return !any ? '.' : (changes >= 10 ? 'H' : 'L');
    }
    size_t heard_from = OPENING_SILENCE;
};

TEST_F(Timer, TicksCountAndWrap)
{
    img_set(P_timer_ticks, 65534);
    hear(3);
    EXPECT_EQ(ticks_now(), 1);
}

TEST_F(Timer, NoteWithAGapSoundsThenFallsSilent)
{
    // d = 9 with shift 2: gap 2, so 8 ticks sound, 2 are silent, and the next
    // byte is read on the 11th tick.
    snd_play_oneshot(put(SoundStream().gap_shift(2).note(1, 9).note(2, 1).end()));
    EXPECT_EQ(hear(14), "HHHHHHHH..LL..");
    EXPECT_EQ(img_get(P_snd_play), 0);
    EXPECT_EQ(img_get(P_snd_flags), 4);  // the one-shot permission is dropped
}

TEST_F(Timer, LoopsRunTheirBodyOnceMoreThanCountedAndSkipOnTheLastPass)
{
    SoundStream s;
    s.loop(1, 2).note(1, 0).skip_last(1).note(2, 0).loop_end(1).rest(0).end();
    snd_play_oneshot(put(s));
    EXPECT_EQ(hear(7), "HLHLH..");
}

TEST_F(Timer, LoopsNest)
{
    SoundStream s;
    s.loop(2, 1).loop(3, 1).note(1, 0).loop_end(3).note(2, 0).loop_end(2).end();
    snd_play_oneshot(put(s));
    EXPECT_EQ(hear(7), "HHLHHL.");
}

TEST_F(Timer, RestsAreSilentAndStopCodesStop)
{
    snd_play_oneshot(put(SoundStream().note(1, 0).rest(2).note(2, 0).op(0x80).note(1, 5)));
    EXPECT_EQ(hear(7), "H...L..");
    EXPECT_EQ(img_get(P_snd_play), 0);
}

TEST_F(Timer, OneShotTakesOverAfterTheCurrentNoteAndTheLoopRestarts)
{
    const farptr loop = put(SoundStream().note(2, 2).note(2, 0).end(), 0x0100);
    const farptr shot = put(SoundStream().note(1, 1).end(), 0x0200);
    snd_set_loop(loop);
    EXPECT_EQ(hear(1), "L");
    snd_play_oneshot(shot);
    // The loop's first note runs out, then the one-shot plays, then the
    // loop starts again from its beginning.
    EXPECT_EQ(hear(7), "LLHHLLL");
    EXPECT_EQ(img_get(P_snd_play), 2);
}

TEST_F(Timer, StoppingTheOneShotLetsTheCurrentNoteFinish)
{
    snd_play_oneshot(put(SoundStream().note(1, 2).note(1, 2).end()));
    EXPECT_EQ(hear(1), "H");
    snd_stop_oneshot();
    EXPECT_EQ(hear(4), "HH..");
    EXPECT_EQ(img_get(P_snd_play), 0);
}

TEST_F(Timer, ClearingTheEnabledBitStopsAtTheNextRead)
{
    snd_set_loop(put(SoundStream().note(1, 1).end()));
    EXPECT_EQ(hear(1), "H");
    img_set(P_snd_flags, uint8_t(img_get(P_snd_flags) & ~4));
    EXPECT_EQ(hear(3), "H..");
    EXPECT_EQ(img_get(P_snd_play), 0);
    EXPECT_EQ(img_get(P_snd_flags), 2);  // looping stays allowed
}

TEST_F(Timer, PauseHoldsTheNoteAndSilencesIt)
{
    snd_play_oneshot(put(SoundStream().note(1, 3).end()));
    EXPECT_EQ(hear(1), "H");
    img_set(P_pause_flag, 1);
    EXPECT_EQ(hear(5), ".....");
    EXPECT_EQ(img_get(P_snd_remaining), 3);
    // Resumed, the note's time runs down again, but the speaker stays off
    // until the next note turns it on.
    img_set(P_pause_flag, 0);
    EXPECT_EQ(hear(3), "...");
    EXPECT_EQ(img_get(P_snd_remaining), 0);
    EXPECT_EQ(img_get(P_snd_play), 1);
}

TEST_F(Timer, StreamOffsetsWrapInsideTheirSegment)
{
    // A note whose length word straddles the end of the segment.
    mem[0x30000 + 0xFFFF] = 1;
    mem[0x30000] = 1;
    mem[0x30001] = 0;
    mem[0x30002] = 0xFF;
    snd_play_oneshot(far_make(0x3000, 0xFFFF));
    EXPECT_EQ(hear(3), "HH.");
}

TEST_F(Timer, EndlessControlBytesCannotHangATick)
{
    // The loop stream is nothing but its own end code.
    const farptr loop = put(SoundStream().end());
    snd_set_loop(loop);
    EXPECT_EQ(hear(2), "..");
    EXPECT_EQ(img_get(P_snd_play), 0);
}

TEST_F(Timer, DrivingHandlerReplacesTheTickWork)
{
    static int calls;
    calls = 0;
    timer_set_driving_isr([] {
        calls++;
        timer_isr();
    });
    img_set(P_timer_ticks, 10);
    hear(3);
    timer_set_driving_isr(nullptr);
    hear(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(ticks_now(), 14);
}

TEST_F(Timer, ElapsedTimeIsTheAbsoluteDifference)
{
    img_set(P_timer_ticks, 5);
    EXPECT_EQ(ticks_elapsed(65530), 65525);
    EXPECT_EQ(ticks_elapsed(7), 2);

    // A deadline set at 65530 for 100 ticks ends once the counter wraps.
    img_set(P_timer_ticks, 65530);
    set_deadline(100);
    wait_deadline();
    EXPECT_EQ(ticks_now(), 0);
}

TEST_F(Timer, DelayRunsTheGivenTicks)
{
    EXPECT_EQ(delay_ticks(12000), 12000);
    EXPECT_EQ(ticks_now(), 12000);
    EXPECT_EQ(delay_ticks(0), 0);
}

TEST_F(Timer, InstallingSilencesAndRestoreOnlyWhenHooked)
{
    snd_set_loop(put(SoundStream().note(1, 5).end()));
    EXPECT_EQ(hear(1), "H");
    timer_install_drive();
    EXPECT_EQ(img_get(P_snd_play), 0);
    EXPECT_EQ(hear(1), ".");
    timer_restore();
    timer_restore();  // not hooked any more: nothing to do
    EXPECT_EQ(hear(1), ".");
}

}  // namespace
