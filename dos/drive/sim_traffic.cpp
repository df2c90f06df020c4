// Traffic: oncoming cars and cars going the player's way, collisions with
// them, and the bookkeeping at the end of every step (cars left behind,
// the radar trap, roadside objects).

#include "sim_internal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int ONCOMING_SLOTS = 5;
constexpr int SAME_DIR_SLOTS = 6;
// Each limit is tested in one direction only, so the player meets oncoming cars above 36 and cars
// ahead at 108 or less; between 37 and 108 both can be hit.
constexpr int16_t ONCOMING_CLEAR = 36;   // lateral above this meets an oncoming car
constexpr int16_t SAME_DIR_CLEAR = 108;  // lateral at most this hits a car ahead
constexpr int16_t POLICE_TRAFFIC_SPEED = 120;

uint32_t oncoming(int i) { return img_at(P_oncoming_list, i); }
uint32_t same_dir(int i) { return img_at(P_same_dir_list, i); }
// The count is capped at the list's size so that a larger one cannot index past the records.
int live(uint8_t count, int slots) { return std::min<int>(count, slots); }

// A car that runs into the player ends up just ahead of it.
void crash_with(uint32_t rec)
{
    sim_crash();
    rec_set(rec, REC_POS, uint16_t(img_get(P_road_position) + 1));
    rec_set(rec, REC_SUB, uint16_t(img_get(P_sub_segment)));
}

void move_oncoming()
{
    const uint16_t road = img_get(P_road_position), prev = img_get(P_prev_road_position);
    // Both directions use the speed of the player's current zone, so all the cars change pace when
    // the player enters a new zone.
    const int16_t speed = int16_t(sim_zone_word(P_zone_traffic_speed));
    const int n = live(img_get(P_oncoming_count), ONCOMING_SLOTS);
    for (int i = 0; i < n; i++) {
        const uint32_t rec = oncoming(i);
        const uint16_t old = rec_get(rec, REC_POS);
        uint16_t pos = old;
        int16_t sub = int16_t(rec_get(rec, REC_SUB) - speed);
        // Position falls as an oncoming car approaches: sub-position 10 at speed 30 gives -20,
        // stored as 70 one segment lower.
        if (sub < 0) {
            sub = int16_t(sub + 90);
            pos = uint16_t(pos - 1);
        }
        rec_set(rec, REC_SUB, uint16_t(sub));
        rec_set(rec, REC_POS, pos);
        // Met: level with the player now, or on the other side of it.
        const bool met = pos == road || ((sim_ahead(road, pos) ^ sim_ahead(old, prev)) & 0x8000) == 0;
        // Equal signs mean the car was ahead before and is not now: from 100 to 102 against a car
        // going from 103 to 101, the differences are 1 and 2. A car already behind gives opposite
        // signs and is not met again.
        if (met && img_get(P_lateral) > ONCOMING_CLEAR)
            crash_with(rec);
        // Keeps its distance from the next car, as that car stood before
        // its own move.
        if (i + 1 < n) {
            // New cars enter at index 0, so entry i + 1 is older and nearer the player; this car
            // is held at least 8 segments beyond it.
            const uint16_t next = uint16_t(rec_get(oncoming(i + 1), REC_POS) + 8);
            if (sim_ahead(rec_get(rec, REC_POS), next) < 0)
                rec_set(rec, REC_POS, next);
        }
    }
}

void move_same_dir()
{
    const uint16_t road = img_get(P_road_position), prev = img_get(P_prev_road_position);
    // While the police is stopping the player, the other cars go at a fixed 120 whatever the zone.
    const int16_t speed = sim_police_stopping() ? POLICE_TRAFFIC_SPEED : int16_t(sim_zone_word(P_zone_traffic_speed));
    const int n = live(img_get(P_same_dir_count), SAME_DIR_SLOTS);
    for (int i = 0; i < n; i++) {
        const uint32_t rec = same_dir(i);
        // Must be read before sim_move_forward(), which overwrites the record; the passing test
        // needs the position before the move.
        const uint16_t old = rec_get(rec, REC_POS);
        sim_move_forward(rec + REC_POS, rec + REC_SUB, speed);
        if (i > 0) {
            // Entry i - 1 is the car in front and has already moved this step, so the gap of 6 is
            // measured from its new place.
            const uint16_t behind = uint16_t(rec_get(same_dir(i - 1), REC_POS) - 6);
            if (sim_ahead(rec_get(rec, REC_POS), behind) > 0)
                rec_set(rec, REC_POS, behind);
        }
        const uint16_t pos = rec_get(rec, REC_POS);
        const bool was_ahead = sim_ahead(old, prev) > 0;
        if (was_ahead) {
            // Contact starts one segment short of the car. A player further over than 108 gets by,
            // and from the next step the car counts as passed.
            if (sim_ahead(road, pos) >= -1 && img_get(P_lateral) <= SAME_DIR_CLEAR)
                crash_with(rec);
        } else if (sim_ahead(road, pos) < 7) {
            // Overtaken: it stays a little way behind.
            rec_set(rec, REC_POS, uint16_t(road - 6));
        }
    }
}

template <class C>
void drop_last_behind(C count, uint32_t (*rec)(int), int slots)
{
    const int n = live(img_get(count), slots);
    if (n == 0)
        return;
    // The last live record is the oldest car and so the rearmost. One car at most leaves each list
    // per step, once it is 41 or more segments behind.
    const uint32_t last = rec(n - 1);
    if (sim_ahead(img_get(P_road_position), rec_get(last, REC_POS)) > 40) {
        rec_set(last, REC_POS, 0);
        img_set(count, uint8_t(n - 1));
    }
}

// The newest car going the player's way is dropped when it is far ahead.
void drop_first_ahead()
{
    const int n = live(img_get(P_same_dir_count), SAME_DIR_SLOTS);
    if (n == 0 || sim_ahead(img_get(P_road_position), rec_get(same_dir(0), REC_POS)) >= -60)
        return;
    // The remaining cars move down to close the gap at index 0, and the freed last record gets
    // position 0.
    std::memmove(mem + same_dir(0), mem + same_dir(1), size_t(n - 1) * REC_SIZE);
    rec_set(same_dir(n - 1), REC_POS, 0);
    img_set(P_same_dir_count, uint8_t(n - 1));
}

void start_chase()
{
    const uint16_t from = uint16_t(img_get(P_road_position) - 10);
    const int n = live(img_get(P_same_dir_count), SAME_DIR_SLOTS);
    int slot = n;
    for (int i = 0; i < n; i++)
        if (sim_ahead(rec_get(same_dir(i), REC_POS), from) < 0) {
            slot = i;
            break;
        }
    img_set(P_police_position, from);
    img_set(P_police_slot, uint8_t(slot));
    img_set(P_police_state, 1);
    // A low start that chase() then raises step by step.
    img_set(P_police_speed, 60);
    img_set(P_police_lateral, 0);
    img_set(P_police_sub, 0);
    img_set(P_police_counter, 0);
    img_set(P_police_light_timer, 10);
}

void radar()
{
    const uint16_t at = img_get(P_radar_position);
    // Position 0 stands for no trap.
    if (at == 0)
        return;
    const int16_t d = sim_ahead(at, img_get(P_road_position));
    // Speed counts only within the last 8 segments before the trap, and a speed equal to the limit
    // is enough.
    if (d >= 0 && d <= 8 && img_get(P_speed) >= sim_zone_word(P_radar_limits))
        img_set(P_police_state, 7);
    if (d < 0) {
        img_set(P_radar_position, 0);
        // The chase waits until the trap is passed. Its state then becomes 1, which is the first
        // one to move the police car.
        if (img_get(P_police_state) != 0)
            start_chase();
    }
}

}  // namespace

void sim_move_forward(uint32_t pos_at, uint32_t sub_at, int16_t speed)
{
    int16_t sub = int16_t(mem_rd16(sub_at) - speed);
    uint16_t pos = mem_rd16(pos_at);
    // Exactly -90 is one segment and becomes 0; -91 is two and becomes 89. From 20 at speed 120
    // the result is -100, stored as 80 two segments on.
    if (sub < -90) {
        sub = int16_t(sub + 180);
        pos = uint16_t(pos + 2);
    } else if (sub < 0) {
        sub = int16_t(sub + 90);
        pos = uint16_t(pos + 1);
    }
    mem_wr16(sub_at, uint16_t(sub));
    mem_wr16(pos_at, pos);
}

int sim_phase_traffic(sim_step&)
{
    const uint8_t squeal = img_get(P_squeal_steps);
    if (!sim_at_finish() && squeal != 0) {
        img_set(P_squeal_steps, uint8_t(squeal - 1));
        // Runs after the road phase, so it replaces the divisor that phase may have set, for as
        // many steps as the count holds.
        img_set(P_squeal_divisor, 1140);
    }
    move_oncoming();
    move_same_dir();
    return 18;
}

int sim_phase_bookkeeping(sim_step&)
{
    drop_last_behind(P_oncoming_count, oncoming, ONCOMING_SLOTS);
    drop_last_behind(P_same_dir_count, same_dir, SAME_DIR_SLOTS);
    drop_first_ahead();
    // Comes after the drops because start_chase() turns list indexes into the police's slot, and
    // removing a car afterwards would shift them.
    radar();
    const uint16_t object = img_get(P_object_position);
    // An object is given up as soon as the player is past it, which frees position 0 to mean none.
    if (object != 0 && sim_ahead(object, img_get(P_road_position)) < 0)
        img_set(P_object_position, 0);
    return 0;
}
