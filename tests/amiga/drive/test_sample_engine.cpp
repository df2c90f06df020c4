// The sample car's engine as a player hears and sees it through the first
// stage, shifting up at the game's shift point of 6000.

#include "fixed.h"
#include "input.h"
#include "paula.h"
#include "sample_drive.h"
#include "shape.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

constexpr int ENGINE = 3;  // the audio channel of the engine's tone

// What one gear showed with the clutch in: its lowest and highest revs,
// the engine channel's period at the highest, the periods it went through,
// and the rev bar's length at the lowest and the highest.
struct gear_seen {
    int16_t low = 32767, high = -1;
    int high_period = 0;
    std::set<int> periods;
    int low_bar = -1, high_bar = -1;
    bool silent = false;
};

class SampleEngine : public SampleDrive {
protected:
    void SetUp() override
    {
        SampleDrive::SetUp();
        seen = {};
        cruising = 0;
    }
    static inline std::array<gear_seen, 6> seen;
    static inline int16_t cruising;  // the revs in top gear as the stage's end comes in sight

    // How much longer the rev bar is in the picture on show than at its
    // least, in pixels along the bar.
    static int rev_bar()
    {
        const uint32_t bar = var_get(V_rpm_bar_shape);
        const int16_t x = int16_t(amem_rd16(bar + Shape::X)), y = int16_t(amem_rd16(bar + Shape::Y));
        const int rows = amem_rd16(bar + Shape::Rows);
        const block b = {x, x + 8 * amem_rd16(bar + Shape::BytesPerRow), y, y + rows};
        return pixels_of(shown_now(), drawn_now([] { var_set(V_engine_rpm, 800); }), b) / rows;
    }
    static void watch()
    {
        drive_player(tick_no, true);
        if (g_sim.stage_index != 0) input_handler(0x13, 0x0008);
        const int g = var_get(V_gear);
        if (var_get(V_near_end) != 0) {
            if (cruising == 0) cruising = var_get(V_engine_rpm);
            return;
        }
        // in gear with the clutch in, while the picture on show is drawn
        // from the present moment
        if (g == 0 || var_get(V_shifting) != 0 || var_get(V_clutch_hold) != 0 ||
            var_get(V_drawer_hold) != 0 || frame_drawer_flags != 0)
            return;
        gear_seen& w = seen[size_t(g)];
        const int16_t rpm = var_get(V_engine_rpm);
        const paula_regs tone = paula_peek(ENGINE);
        w.periods.insert(tone.period);
        w.silent |= tone.volume == 0 || (paula_dmaconr() & (1 << ENGINE)) == 0;
        if (rpm < w.low) {
            w.low = rpm;
            w.low_bar = rev_bar();
        }
        if (rpm > w.high) {
            w.high = rpm, w.high_period = tone.period;
            if (rpm > 5500) w.high_bar = rev_bar();
        }
    }
};

// In every gear the revs climb from where the shift left them past the
// shift point and, in top gear, on towards the red line, where the pull
// fades so the engine never passes it; the engine's tone rises with them
// through many pitches, a minor third and more, far above the lowest it
// has, and the rev bar grows.
TEST_F(SampleEngine, TheRevsClimbThroughEveryGearTowardsTheRedLineAndTheToneWithThem)
{
    on_tick = watch;
    EXPECT_EQ(run_game(0), 0);
    const int16_t red = var_get(V_redline_rpm);
    ASSERT_EQ(var_get(V_max_gear), 5);
    for (int g = 1; g <= 5; g++) {
        const gear_seen& w = seen[size_t(g)];
        ASSERT_GT(w.high, 0) << "gear " << g;
        EXPECT_GE(w.high, 6000) << "gear " << g;
        EXPECT_LE(w.high, red) << "gear " << g;
        EXPECT_GE(w.high - w.low, 1100) << "gear " << g;
        EXPECT_FALSE(w.silent) << "gear " << g;
        // the period falls as the revs rise, and never to the lowest tone's 1800
        EXPECT_EQ(w.high_period, 2398600 / w.high) << "gear " << g;
        EXPECT_LT(*w.periods.rbegin(), 1800) << "gear " << g;
        EXPECT_EQ(*w.periods.begin(), w.high_period) << "gear " << g;
        EXPECT_GE(*w.periods.rbegin(), w.high_period * 6 / 5) << "gear " << g;
        EXPECT_GE(w.periods.size(), 8u) << "gear " << g;
        EXPECT_GE(w.high_bar, w.low_bar + 8) << "gear " << g << ": the rev bar";
    }
    EXPECT_GE(seen[5].high, red * 19 / 20) << "top gear";
    EXPECT_GE(cruising, red * 9 / 10) << "cruising in top gear";
    EXPECT_LE(cruising, red);
}

}  // namespace
