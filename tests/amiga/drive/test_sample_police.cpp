// The police on the sample's roads, met as a player meets them who holds
// the stick up, shifts at the game's shift point, never steers and brakes
// only when the police car pulling him over lights its brake lights.

#include "fixed.h"
#include "sample_drive.h"
#include "stage_roads.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

// The picture on show at a moment, and the same moment drawn with and
// without one thing of the game's state.
struct moment {
    picture shown, with, without;
    bool taken() const { return !shown.empty(); }
};

moment take(const std::function<void()>& without)
{
    return {shown_now(), drawn_now(), drawn_now(without)};
}

// What one stage showed of the police.
struct police_seen {
    int16_t zone = -1;        // the player's segment when the radar zone began
    int16_t came = -1;        // ... when the police car came up behind him
    int16_t came_behind = 0;  // how far behind it came up
    int16_t came_level = 0;   // the radar zone's level then
    int16_t chase = 0, stop_timer = 0, pulled = 0;
    int16_t stopped_at = -1;  // where the player stood while pulled over
    bool moved_while_stopped = false;
    int16_t gone_at = -1;  // where the player was when the police car had gone
    int16_t furthest = 0;
    moment behind, ahead, brakes, ticket;
};

class SamplePolice : public SampleDrive {
protected:
    void SetUp() override
    {
        SampleDrive::SetUp();
        seen = {};
    }
    static inline std::array<police_seen, 5> seen;

    static void remove_police() { var_set(V_traffic_a_pos, 5, 0); }
    static void watch()
    {
        drive_player(tick_no, true);
        if (g_sim.crash_state != 0 || var_get(V_drawer_hold) != 0 || frame_drawer_flags != 0) return;
        police_seen& w = seen[size_t(g_sim.stage_index)];
        const int16_t p = fix_int(var_get(V_road_position)), police = fix_int(var_get(V_traffic_a_pos, 5));
        w.furthest = std::max(w.furthest, p);
        if (w.zone < 0 && fix_int(var_get(V_radar_level)) != 0) w.zone = p;
        if (w.came < 0 && police != 0) {
            w.came = p;
            w.came_behind = int16_t(p - police);
            w.came_level = fix_int(var_get(V_radar_level));
        }
        w.chase = std::max(w.chase, var_get(V_police_chase_steps));
        w.stop_timer = std::max(w.stop_timer, var_get(V_police_stop_timer));
        const int16_t pulled = var_get(V_pulled_over);
        w.pulled = std::max(w.pulled, pulled);
        if (pulled != 0) {
            if (w.stopped_at < 0) w.stopped_at = p;
            w.moved_while_stopped |= p != w.stopped_at || var_get(V_car_speed) != 0;
        }
        if (w.pulled != 0 && w.gone_at < 0 && police == 0) w.gone_at = p;

        // right behind him while it chases him
        if (!w.behind.taken() && var_get(V_police_chase_steps) == 40) w.behind = take(remove_police);
        // overtaken and pulled in ahead of him
        if (!w.ahead.taken() && var_get(V_police_stop_timer) == 75) w.ahead = take(remove_police);
        if (!w.brakes.taken() && var_get(V_siren_state) == 15 && var_get(V_traffic_a_speed, 5) > 0)
            w.brakes = take([] { var_set(V_siren_state, 10); });
        if (!w.ticket.taken() && pulled > 29) w.ticket = take([] { var_set(V_pulled_over, 0); });
    }
};

// From the second stage on, the radar trap early in each stage catches the
// car at its cruising speed; the police car comes up behind it, is seen in
// the mirror following it, overtakes, pulls in ahead and stops, lights its
// brake lights as it slows, and holds the player while the ticket is
// shown; then it drives off, and the player drives on to the stage's end
// in the stage's time. The first stage has no police.
TEST_F(SamplePolice, FromTheSecondStageTheRadarTrapsPoliceCarStopsTheSpeeder)
{
    on_tick = watch;
    EXPECT_EQ(run_game(0), 0);
    EXPECT_EQ(g_sim.stage_index, 4) << "the game ended at the dealership";
    EXPECT_EQ(var_get(V_game_over), 0) << "every stage in its time";
    EXPECT_GT(var_get(V_cars_left), 0);

    EXPECT_EQ(seen[0].zone, -1);
    EXPECT_EQ(seen[0].came, -1);
    for (int stage = 1; stage < 5; stage++) {
        const police_seen& w = seen[size_t(stage)];
        const std::string at = "stage " + std::to_string(stage + 1);
        ASSERT_GE(w.zone, 0) << at;
        EXPECT_LT(w.zone, 100) << at << ": the trap comes early";
        ASSERT_GE(w.came, 0) << at << ": the radar caught the speeder";
        EXPECT_GE(w.came_level, 5) << at;
        EXPECT_GE(w.came_behind, 20) << at;
        EXPECT_LE(w.came_behind, 30) << at;
        EXPECT_GE(w.chase, 70) << at << ": it caught him up and followed him";
        EXPECT_GT(w.stop_timer, 90) << at << ": and stopped him";
        EXPECT_GE(w.pulled, 30) << at;
        EXPECT_FALSE(w.moved_while_stopped) << at << ": he stood still while pulled over";
        EXPECT_EQ(w.gone_at, w.stopped_at) << at << ": it drove off and left him where he stood";
        EXPECT_GE(w.furthest, stage_road_length(stage) - 79) << at << ": to the stage's end";

        // In the mirror, right behind; nothing of it ahead.
        ASSERT_TRUE(w.behind.taken()) << at;
        EXPECT_GE(pixels_of(w.behind.with, w.behind.without, MIRROR), 20) << at;
        EXPECT_EQ(pixels_of(w.behind.with, w.behind.without, WINDSCREEN), 0) << at;
        EXPECT_GT(share_shown(w.behind.shown, w.behind.with, w.behind.without, MIRROR), 0.8) << at;
        // Ahead through the windscreen once it has overtaken.
        ASSERT_TRUE(w.ahead.taken()) << at;
        EXPECT_GE(pixels_of(w.ahead.with, w.ahead.without, WINDSCREEN), 40) << at;
        EXPECT_EQ(pixels_of(w.ahead.with, w.ahead.without, MIRROR), 0) << at;
        EXPECT_GT(share_shown(w.ahead.shown, w.ahead.with, w.ahead.without, WINDSCREEN), 0.8) << at;
        // Its brake lights, and the ticket on the glass.
        ASSERT_TRUE(w.brakes.taken()) << at;
        EXPECT_GT(pixels_of(w.brakes.with, w.brakes.without, WINDSCREEN), 0) << at;
        EXPECT_GT(share_shown(w.brakes.shown, w.brakes.with, w.brakes.without, WINDSCREEN), 0.8) << at;
        ASSERT_TRUE(w.ticket.taken()) << at;
        EXPECT_GE(pixels_of(w.ticket.with, w.ticket.without, WINDSCREEN), 2000) << at;
        EXPECT_GT(share_shown(w.ticket.shown, w.ticket.with, w.ticket.without, WINDSCREEN), 0.95) << at;
    }
    const std::pair<const char*, const moment*> pictures[] = {
        {"behind", &seen[1].behind}, {"ahead", &seen[1].ahead}, {"brakes", &seen[1].brakes}, {"ticket", &seen[1].ticket}};
    for (const auto& [what, m] : pictures)
        if (m->taken()) ppm_on_request(std::string("sample_police_") + what, m->shown.data());
}

}  // namespace
