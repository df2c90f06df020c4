#include "host_fixture.h"

#include <SDL3/SDL_scancode.h>

#include <vector>

namespace {

// Due offsets of ticks from the clock origin, worked out by hand as
// floor(n * 11927e9 / 1193182) ns.
constexpr uint64_t DUE_1 = 9995960;
constexpr uint64_t DUE_2 = 19991920;
constexpr uint64_t DUE_50 = 499798019;
constexpr uint64_t DUE_51 = 509793979;
constexpr uint64_t DUE_2000000 = 19991920763135;
constexpr uint64_t DUE_2000001 = 19991930759096;

uint64_t ticks = 0;
void count_tick() { ticks++; }

class HostClock : public HostTest {
protected:
    HostClock() { with_audio = false; }
    void SetUp() override
    {
        HostTest::SetUp();
        start = m.now_ns;
        ticks = 0;
        host_set_tick_handler(count_tick);
    }
    // One pump at exactly the given time after the clock origin.
    uint64_t pump_at(uint64_t offset)
    {
        m.now_ns = start + offset;
        uint64_t before = ticks;
        host_pump();
        return ticks - before;
    }
    uint64_t start = 0;
};

TEST_F(HostClock, TicksRunAtTheirDueTimes)
{
    EXPECT_EQ(pump_at(DUE_1 - 1), 0u);
    EXPECT_EQ(pump_at(DUE_1), 1u);
    EXPECT_EQ(pump_at(DUE_50 - 1), 48u);
    EXPECT_EQ(pump_at(DUE_51), 2u);
}

TEST_F(HostClock, DueTimesStayExactPastTheRangeOfA64BitProduct)
{
    // 2000001 * 11927e9 exceeds 2^64; the schedule is walked 50 ticks a pump
    // so the clock is never re-based.
    // Split at multiples of 1193182 so the test's own products fit 64 bits.
    auto due = [](uint64_t n) { return n / 1193182 * 11927000000000u + n % 1193182 * 11927000000000u / 1193182; };
    for (uint64_t n = 50; n <= 2000000; n += 50)
        ASSERT_EQ(pump_at(due(n)), 50u) << n;
    EXPECT_EQ(ticks, 2000000u);
    EXPECT_EQ(pump_at(DUE_2000000 + 1), 0u);
    EXPECT_EQ(pump_at(DUE_2000001 - 1), 0u);
    EXPECT_EQ(pump_at(DUE_2000001), 1u);
}

TEST_F(HostClock, ALatePumpRunsFiftyTicksAndDropsTheBacklog)
{
    EXPECT_EQ(pump_at(2000000000), 50u);
    // The 50th tick now counts as due at 2 s: the next one is a period later.
    EXPECT_EQ(pump_at(2000000000 + (DUE_51 - DUE_50) - 1), 0u);
    EXPECT_EQ(pump_at(2000000000 + (DUE_51 - DUE_50)), 1u);
}

TEST_F(HostClock, AnIdlePumpWaitsForTheNextTickAndNoLonger)
{
    EXPECT_EQ(pump_at(DUE_1 - 300), 0u);
    EXPECT_EQ(m.now_ns, start + DUE_1);  // waited the 300 ns left
    EXPECT_EQ(pump_at(DUE_1), 1u);
    EXPECT_EQ(m.now_ns, start + DUE_1);  // ticks ran: no wait
    m.waits = 0;
    EXPECT_EQ(pump_at(DUE_1 + 10), 0u);
    EXPECT_EQ(m.now_ns, start + DUE_2);
    EXPECT_EQ(m.waits, 1);
    EXPECT_EQ(pump_at(DUE_2), 1u);
}

TEST_F(HostClock, AKeyArrivingDuringAWaitEndsItAndIsReadAtOnce)
{
    plat_test_key_at(start + 4321987, SDL_SCANCODE_Q, 0);
    EXPECT_EQ(pump_at(1000), 0u);
    EXPECT_EQ(m.now_ns, start + 4321987);
    uint16_t word = 0;
    ASSERT_TRUE(host_kbd_read(&word));
    EXPECT_EQ(word, 0x1071);
    // The rest of the wait is taken up by the next pump.
    host_pump();
    EXPECT_EQ(m.now_ns, start + DUE_1);
}

TEST_F(HostClock, TheWindowIsAskedOncePerWakeUpAndAfterBusyWork)
{
    uint16_t word = 0;
    while (ticks < 5) {
        host_kbd_peek(&word);
        host_kbd_peek(&word);
        host_pump();
    }
    // The first pump asks; after that only the waits do, one per tick.
    EXPECT_EQ(m.gathers, 1);
    EXPECT_EQ(m.waits, 5);
    // 2 ms of the game's own work: the next pump asks before it waits.
    m.now_ns += 2000000;
    host_pump();
    EXPECT_EQ(m.gathers, 2);
    host_kbd_flush();
    EXPECT_EQ(m.gathers, 2);
}

int changes = 0;
bool changing_source(uint32_t* frame)
{
    frame[0] = 0x112233u + uint32_t(changes);
    frame[319] = 0x445566u;
    return changes-- > 0;
}

TEST_F(HostClock, PresentsAtMostEvery8msAndOnlyOnChangeOrRepaint)
{
    host_set_frame_source(changing_source, 320, 200);
    EXPECT_EQ(m.logical_w, 320);
    EXPECT_EQ(m.logical_h, 240);
    changes = 100;
    pump_at(DUE_1);
    EXPECT_EQ(m.presents, 1);
    ASSERT_EQ(m.picture.size(), 320u * 200u);
    EXPECT_EQ(m.picture[319], 0x445566u);
    pump_at(DUE_1 + 7999999);
    EXPECT_EQ(m.presents, 1);
    pump_at(DUE_1 + 8000000);
    EXPECT_EQ(m.presents, 2);

    changes = 0;
    pump_at(DUE_1 + 20000000);
    EXPECT_EQ(m.presents, 2);
    plat_test_event(PLAT_EV_WINDOW_CHANGED);
    pump_at(DUE_1 + 40000000);
    EXPECT_EQ(m.presents, 3);
    pump_at(DUE_1 + 60000000);
    EXPECT_EQ(m.presents, 3);
}

TEST_F(HostClock, APictureDrawnInsideThePresentGapIsShownWhenTheGapEnds)
{
    host_set_frame_source(changing_source, 320, 200);
    changes = 2;
    pump_at(DUE_1);
    EXPECT_EQ(m.presents, 1);
    // Tick 2 is due 9995960 ns after the present; the gap ends at 8 ms.
    pump_at(DUE_1 + 1000000);
    EXPECT_EQ(m.now_ns, start + DUE_1 + 8000000);
    host_pump();
    EXPECT_EQ(m.presents, 2);
}

TEST_F(HostClock, WithNothingDrawnInsideThePresentGapOnlyAWindowChangeWakesThePumpAtItsEnd)
{
    host_set_frame_source(changing_source, 320, 200);
    uint64_t presented = start + DUE_1;
    const struct {
        bool window_changed;
        uint64_t wake;  // after the present
    } waits[] = {{false, 9995960}, {true, 8000000}};
    for (const auto& w : waits) {
        changes = 1;  // presented at a tick, then nothing more is drawn
        pump_at(presented - start);
        if (w.window_changed) plat_test_event(PLAT_EV_WINDOW_CHANGED);
        const int shown = m.presents;
        ASSERT_GE(shown, 1);
        pump_at(presented - start + 1000000);
        EXPECT_EQ(m.now_ns - presented, w.wake) << w.window_changed;
        host_pump();
        EXPECT_EQ(m.presents, shown + (w.window_changed ? 1 : 0));
        presented = m.now_ns;
    }
}

TEST_F(HostClock, FrameSizeIsClampedAndTheLogicalAreaIsFourByThree)
{
    // clang-format off
    struct Case { int w, h, fw, fh, lh; };
    for (Case c : std::vector<Case>{{640, 300, 640, 300, 480}, {0, -5, 1, 1, 0},
                                    {1000, 301, 640, 300, 480}, {322, 7, 322, 7, 241}}) {
        host_set_frame_source(changing_source, c.w, c.h);
        EXPECT_EQ(m.frame_w, c.fw);
        EXPECT_EQ(m.frame_h, c.fh);
        EXPECT_EQ(m.logical_w, c.fw);
        EXPECT_EQ(m.logical_h, c.lh);
    }
    // clang-format on
}

TEST_F(HostClock, PresentNowPresentsOnlyAChange)
{
    host_set_frame_source(changing_source, 320, 200);
    changes = 1;
    host_present_now();
    host_present_now();
    EXPECT_EQ(m.presents, 1);
}

TEST_F(HostClock, FramesAtEightASecondStart125msApart)
{
    host_frame_begin();
    uint64_t first = m.now_ns;
    host_frame_begin();
    uint64_t second = m.now_ns;
    host_frame_begin();
    uint64_t third = m.now_ns;
    EXPECT_GE(second - first, 125000000u);
    EXPECT_LT(second - first, 126000000u);
    EXPECT_GE(third - first, 250000000u);
    EXPECT_LT(third - first, 251000000u);
    EXPECT_GT(ticks, 20u);
    // The waits end at the frame's due time, not at the tick after it.
    EXPECT_EQ(second - first, 125000000u);
    EXPECT_EQ(third - first, 250000000u);
}

TEST_F(HostClock, ALateFrameKeepsTheScheduleUnlessMoreThanAPeriodLate)
{
    host_frame_begin();
    const uint64_t t0 = m.now_ns;
    // 75 ms late for the frame due at 125 ms: that frame starts at once and
    // the next one is still due at 250 ms.
    m.now_ns = t0 + 200000000;
    host_frame_begin();
    EXPECT_LT(m.now_ns - t0, 201000000u);
    host_frame_begin();
    EXPECT_GE(m.now_ns - t0, 250000000u);
    EXPECT_LT(m.now_ns - t0, 251000000u);

    // More than a period late: the schedule restarts from now.
    const uint64_t t1 = m.now_ns + 400000000;
    m.now_ns = t1;
    host_frame_begin();
    host_frame_begin();
    EXPECT_GE(m.now_ns - t1, 125000000u);
    EXPECT_LT(m.now_ns - t1, 126000000u);
}

TEST_F(HostClock, FrameRateBelowOneIsUnpaced)
{
    host_set_frame_rate(-3);
    EXPECT_EQ(host_frame_rate(), 0);
    host_frame_begin();
    const uint64_t t = m.now_ns;
    host_frame_begin();
    EXPECT_LE(m.now_ns - t, 1000000u);  // one pump, which ran the tick it waited for
}

}  // namespace
