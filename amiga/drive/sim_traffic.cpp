// Traffic both ways, and the police car that chases and stops a speeder.

#include "sim.h"
#include "var.h"

namespace {

// Moves the cars going the player's way, the oncoming cars and the police car, and tests them
// against the player. Positions are 16.16 road segments, and a whole part of 0 marks a free slot.
// traffic_update moves the five cars first, then the police car, whose state is advanced by
// police_rules while its slot is taken and cleared otherwise, and last the oncoming cars.
constexpr int POLICE = 5;
constexpr int32_t GAP = 7 * FIX_ONE;

bool in_lane(int16_t other, int16_t self)
{
    // One unsigned test covers both sides: with self at 100, lanes from -130 to 330 pass, and
    // anything lower wraps to a large number.
    return uint16_t(other + 230 - self) <= 460;
}

int16_t player_lane()
{
    return fix_int(var_get(V_lateral));
}

void set_pos_int(int i, int16_t v)
{
    var_set(V_traffic_a_pos, i, fix_with_int(var_get(V_traffic_a_pos, i), v));
}

// Catching up on the player's car from behind: passing under it moves the
// car well behind, running into it crashes.
void meet_player(int i, int32_t* n, int16_t crash)
{
    if (!in_lane(player_lane(), var_get(V_traffic_a_lane, i))) return;
    int32_t d = *n - var_get(V_road_position);
    if (d < -12 * FIX_ONE || d > 6 * FIX_ONE) return;
    // Less than 2 segments ahead counts as passing under the player; from 2 to 6 is a collision,
    // or with soft collisions the player is set 6 segments behind.
    if (d < 2 * FIX_ONE) {
        *n = var_get(V_road_position) - 12 * FIX_ONE;
        amem_wr8(var_at(V_traffic_a_passed, i), 1);
    } else if (var_get(V_soft_collisions)) {
        var_set(V_road_position, *n - 6 * FIX_ONE);
    } else {
        g_sim.crash_state = crash;
    }
}

// Returns whether the slot is still taken.
bool store_a(int i, int32_t n, int16_t p)
{
    // Exactly 0 would read as a free slot, so the car is nudged on.
    if (n == 0) n = 2 * FIX_ONE;
    var_set(V_traffic_a_pos, i, n);
    int16_t ahead = int16_t(fix_int(n) - p);
    if (ahead > 69 || ahead < -40) {
        var_set(V_traffic_a_pos, i, 0);
        return false;
    }
    return true;
}

void move_car_a(int i, int16_t p)
{
    int32_t n = var_get(V_traffic_a_pos, i) + var_get(V_traffic_a_speed, i);
    int16_t lane = var_get(V_traffic_a_lane, i);
    for (int k = 0; k < 6; ++k) {
        if (!in_lane(var_get(V_traffic_a_lane, k), lane)) continue;
        int32_t pk = var_get(V_traffic_a_pos, k);
        // A car about to close within 7 segments of one ahead in its lane is held back: 95 behind
        // a car at 100 becomes 93.
        if (n - pk >= -GAP && n - pk < 0) n = pk - GAP;
    }
    // Cleared before meet_player, so the flag tells of this step alone.
    var_set(V_traffic_a_passed, i, 0);
    meet_player(i, &n, 1);
    store_a(i, n, p);
}

bool move_police(int16_t p)
{
    int32_t n = var_get(V_traffic_a_pos, POLICE) + var_get(V_traffic_a_speed, POLICE);
    int16_t lane = var_get(V_traffic_a_lane, POLICE);
    for (int k = 0; k < 5; ++k) {
        if (!in_lane(var_get(V_traffic_a_lane, k), lane)) continue;
        int32_t pk = var_get(V_traffic_a_pos, k);
        if (n - pk < -GAP || n - pk >= 0) continue;
        // While stopping the player the police car queues behind traffic; in the chase it swings
        // 56 to one side and pushes the other car 56 the opposite way and back a segment.
        if (var_get(V_siren_state) > 9) {
            n = pk - GAP;
        } else {
            var_set(V_traffic_a_shift, k, int16_t(var_get(V_traffic_a_shift, k) + 56));
            set_pos_int(k, int16_t(fix_int(pk) - 1));
            var_set(V_traffic_a_shift, POLICE, int16_t(var_get(V_traffic_a_shift, POLICE) - 56));
        }
    }
    var_set(V_traffic_a_passed, POLICE, 0);
    // In state 10 the police car is placed past the player on purpose, so no contact is tested.
    if (var_get(V_siren_state) != 10) meet_player(POLICE, &n, 2);
    return store_a(POLICE, n, p);
}

void police_speed_add(int32_t d)
{
    var_set(V_traffic_a_speed, POLICE, var_get(V_traffic_a_speed, POLICE) + d);
}

void start_stop(int16_t p)
{
    var_set(V_police_stop_timer, 1);
    set_pos_int(POLICE, int16_t(p - 14));
    var_set(V_siren_state, 10);
    var_set(V_traffic_a_speed, POLICE, var_get(V_step_distance));
}

void stopping(int16_t p)
{
    int16_t old = var_get(V_police_stop_timer);
    int16_t t = int16_t(old + 1);
    var_set(V_police_stop_timer, t);
    if (t <= 60) {
        var_set(V_siren_state, 10);
        var_set(V_traffic_a_speed, POLICE, var_get(V_step_distance));
        // The police car draws level and passes: old 7 gives 11 behind, 29 level and 59 gives 15
        // ahead.
        set_pos_int(POLICE, old < 7 ? int16_t(p - 14) : int16_t(p + ((old - 29) >> 1)));
        return;
    }
    if (int16_t(fix_int(var_get(V_traffic_a_pos, POLICE)) - p) > 15) set_pos_int(POLICE, int16_t(p + 15));
    if (t <= 90) return;
    var_set(V_siren_state, 15);
    // Slows by 1.5 speed units a step. Once both cars stand still, V_pulled_over counts the wait.
    police_speed_add(-0x600);
    if (var_get(V_traffic_a_speed, POLICE) > 0) return;
    var_set(V_traffic_a_speed, POLICE, 0);
    if (var_get(V_step_distance) <= 0) var_set(V_pulled_over, int16_t(var_get(V_pulled_over) + 1));
}

void police_rules(int16_t p)
{
    // After 30 steps at rest the police car drives off, until store_a frees its slot and the state
    // is cleared.
    if (var_get(V_pulled_over) > 29) {
        var_set(V_radar_level, fix_with_int(var_get(V_radar_level), 0));
        police_speed_add(0x600);
    } else if (var_get(V_police_stop_timer) != 0) {
        stopping(p);
    } else if (var_get(V_traffic_a_passed, POLICE) != 0) {
        // The flag is set while the police car keeps up within 12 segments in the player's lane.
        // Pulling away or leaving the lane restarts the count, so it takes 70 steps in a row, with
        // over 400 segments of road left.
        var_set(V_police_chase_steps, int16_t(var_get(V_police_chase_steps) + 1));
        if (var_get(V_police_chase_steps) > 69 && var_get(V_road_length) - p > 400) start_stop(p);
    } else {
        var_set(V_police_chase_steps, 0);
        var_set(V_police_stop_timer, 0);
    }
}

void clear_police_state()
{
    var_set(V_pulled_over, 0);
    var_set(V_police_chase_steps, 0);
    var_set(V_police_stop_timer, 0);
    var_set(V_siren_state, 0);
}

void move_car_b(int j, int16_t p)
{
    int32_t n = var_get(V_traffic_b_pos, j) - var_get(V_traffic_b_speed, j);
    for (int k = 0; k < 5; ++k) {
        int32_t pk = var_get(V_traffic_b_pos, k);
        // Oncoming cars run down the road, so the gap of 7 is kept on the far side, and without a
        // lane test.
        if (n - pk > 0 && n - pk < GAP) n = pk + GAP;
    }
    if (in_lane(player_lane(), var_get(V_traffic_b_lane, j))) {
        int32_t d = n - var_get(V_road_position);
        if (d >= 2 * FIX_ONE && d <= 6 * FIX_ONE) g_sim.crash_state = 1;
    }
    if (n == 0) n = -2 * FIX_ONE;
    var_set(V_traffic_b_pos, j, n);
    // A car 40 or more segments behind the player gives up its slot.
    if (int16_t(fix_int(n) + 40 - p) <= 0) var_set(V_traffic_b_pos, j, 0);
}

}  // namespace

void traffic_update(int16_t p)
{
    for (int i = 0; i < 5; ++i)
        if (fix_int(var_get(V_traffic_a_pos, i)) != 0) move_car_a(i, p);
    bool police = fix_int(var_get(V_traffic_a_pos, POLICE)) != 0 && move_police(p);
    if (police)
        police_rules(p);
    else
        clear_police_state();
    for (int j = 0; j < 5; ++j)
        if (fix_int(var_get(V_traffic_b_pos, j)) != 0) move_car_b(j, p);
}

void traffic_reset()
{
    amem_set(var_addr(V_insect_count), 0, 512);
    for (int i = 0; i < 6; ++i) var_set(V_traffic_a_pos, i, 0);
    for (int j = 0; j < 5; ++j) var_set(V_traffic_b_pos, j, 0);
    // Clearing the chase count also lets spawn send oncoming cars again.
    clear_police_state();
    var_set(V_radar_level, 0);
}
