// Road advance: the segments the car enters this step, the skid test, the
// sideways drift in curves, speed zones, the finish line ahead and what the
// road's event bytes put on the road.

#include "sim.h"
#include "res.h"
#include "sim_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Entry n - 1 makes sinq_interp() scale the fraction by n for n from 2 to 6; entry 0 means no
// interpolation at all.
constexpr uint16_t SKID_KEYS[6] = {0x40BD, 0x4044, 0x404C, 0x4057, 0x4062, 0x40B0};
constexpr uint16_t TURN_KEYS[6] = {0x41C9, 0x416F, 0x417A, 0x4185, 0x4190, 0x41BC};

constexpr int SEGMENT_UNITS = 90;
constexpr int LOOK_AHEAD = 40;
constexpr int TURN_MAX = 19200;
constexpr uint16_t ROAD_LEFT = 566;  // lateral + 566 must stay within 0..1178
constexpr uint16_t ROAD_WIDTH = 1178;

enum : uint8_t {
    SEG_CURVE = 0,
    SEG_EVENT = 2
};

// Steering that cancels the curve makes steering + curve zero, so the segment causes no drift.
int16_t neutral_steering() { return int16_t(-int16_t(img_get(P_segment_curve))); }

void skid_test()
{
    const int16_t steering = img_get(P_steering);
    const uint16_t a = steering < 0 ? uint16_t(-steering) : uint16_t(steering);
    const uint8_t v = sinq_interp(uint8_t(a >> 8), uint8_t(a), img_off(P_interp_keys_skid), SKID_KEYS);
    // Sideways load grows with speed and steering angle. The last speed change is added on top,
    // whether it came from braking or accelerating, so either one brings a skid nearer.
    const uint16_t f = uint16_t((img_get(P_speed) >> 8) * v + img_get(P_accel_amount));
    const uint16_t f2 = uint16_t(2 * f);
    // Together with the doubling this is f times 2.5: 1000 becomes 2000 + 500 = 2500.
    const uint16_t w = uint16_t(f2 + (f2 >> 2));
    if (int16_t(w) >= img_get(P_skid_limit)) {
        // From the next step sim_phase_engine() answers this flag with the skid brake and ignores
        // the pedal, until sim_phase_road() clears it at a segment boundary.
        img_set(P_skid_flag, 1);
        img_set(P_squeal_divisor, 2280);
    }
}

// The sideways drift of one segment's turn; a car pushed off the road
// crashes.
void drift(int16_t turn)
{
    const uint16_t t = uint16_t(turn);
    // A turn of 0 to 255 has a zero high byte and leaves the car where it is.
    if ((t >> 8) == 0)
        return;
    uint8_t index = uint8_t(t >> 8), fraction = uint8_t(t);
    if (turn < 0) {
        index = uint8_t(-index);
        fraction = uint8_t(-fraction);
    }
    const int v = 2 * sinq_interp(index, fraction, img_off(P_interp_keys_turn), TURN_KEYS);
    const int16_t lateral = int16_t(img_get(P_lateral) + (turn > 0 ? v : -v));
    img_set(P_lateral, lateral);
    // The unsigned sum checks both edges at once: lateral 612 gives 1178 and holds, 613 crashes,
    // and -567 wraps to 65535 and crashes too.
    if (uint16_t(lateral + ROAD_LEFT) > ROAD_WIDTH)
        sim_crash();
}

void enter_segment()
{
    const uint16_t pos = uint16_t(img_get(P_road_position) + 1);
    img_set(P_road_position, pos);
    uint8_t code = sim_road_byte(pos);
    // From the finish position on, the stream byte is replaced by code 0, so the end mark is not
    // looked up as a segment.
    if (sim_finish_seen() && pos >= img_get(P_finish_position))
        code = 0;
    const uint32_t rec = sim_segment_record(code);
    img_set(P_segment_curve, int16_t(64 * int8_t(mem_rd8(rec + SEG_CURVE))));
    const uint8_t event = mem_rd8(rec + SEG_EVENT);
    // Events 5, 6 and 7 select zones 0, 1 and 2, stored as the byte offsets 0, 2 and 4 that
    // sim_zone_word() adds to a table.
    if (event >= 5 && event <= 7)
        img_set(P_zone_index, uint16_t(2 * (event - 5)));
    img_set(P_segments_passed, uint8_t(img_get(P_segments_passed) + 1));
}

uint8_t event_ahead() { return mem_rd8(sim_segment_record(sim_road_byte(uint16_t(img_get(P_road_position) + LOOK_AHEAD))) + SEG_EVENT); }

// Makes room for a new first record: every record but the last moves on by
// one slot.
template <class R>
uint32_t push_record(R list, int slots)
{
    const uint32_t first = img_at(list, 0);
    // The ranges overlap, hence memmove. The last record is lost, and the first keeps its old
    // contents until the caller fills it in.
    std::memmove(mem + first + REC_SIZE, mem + first, size_t(slots - 1) * REC_SIZE);
    return first;
}

template <class R>
void spawn_car(R list, int slots, uint16_t ahead, int kind)
{
    const uint32_t rec = push_record(list, slots);
    // With the look-ahead of 40 this puts the new car 55 segments beyond the player.
    rec_set(rec, REC_POS, uint16_t(ahead + 15));
    rec_set(rec, REC_SUB, 0);
    rec_set(rec, REC_KIND, uint16_t(kind * 40));
}

}  // namespace

uint8_t sinq_interp(uint8_t index, uint8_t fraction, uint16_t key_table, const uint16_t keys[6])
{
    const uint8_t l = img_get(P_sine_table, index);
    // The entry after index is read as well, so the table must reach one past the highest index
    // used.
    const uint8_t d = uint8_t(img_get(P_sine_table, index + 1) - l);
    // The step between neighbouring entries picks a key, and the key picks the multiplier. With
    // multiplier 3 and fraction 128, (3 * 128) >> 8 adds 1 to the lower entry.
    const uint16_t key = sim_ds_word(uint16_t(key_table + 2 * d));
    for (int n = 2; n <= 6; n++)
        if (key == keys[n - 1] && key != keys[0])
            return uint8_t(l + ((n * fraction) >> 8));
    return l;
}

int sim_phase_road(sim_step&)
{
    // Saved before the early return below, because the traffic phase compares positions before and
    // after the move on every step.
    img_set(P_prev_road_position, img_get(P_road_position));
    const uint16_t speed = img_get(P_speed);
    // Speed is rounded to whole units by its bit 7: 0x3C80 advances 61, 0x3C7F advances 60.
    const uint8_t advance = uint8_t(((speed & 0xFF) >> 7) + (speed >> 8));
    const int16_t s = int16_t(img_get(P_sub_segment) - advance);
    img_set(P_sub_segment, s);
    // The sub-position counts down, so a negative value means a segment boundary was crossed.
    // Otherwise steering, drift and events are skipped.
    if (s >= 0)
        return 17;
    // A skid lasts at least until the next boundary, where it is cleared and then decided afresh.
    img_set(P_skid_flag, 0);
    img_set(P_squeal_divisor, 0xFFFF);
    if ((uint16_t(img_get(P_steering)) >> 8) != 0)
        skid_test();
    return 13;
}

int sim_phase_auto_steer(sim_step&)
{
    bool automatic = sim_in_demo() || sim_at_finish();
    if (!automatic && sim_police_stopping()) {
        // Pulled over: the car is kept in a band of its own lane.
        const int16_t lateral = img_get(P_lateral);
        // The band is -149 to -101. It is wider than the 40-unit nudge, so the car cannot jump
        // across it: -100 goes to -140 and -150 to -110.
        if (lateral >= -100)
            img_set(P_lateral, int16_t(lateral - 40));
        else if (lateral < -149)
            img_set(P_lateral, int16_t(lateral + 40));
        automatic = true;
    }
    if (automatic) {
        img_set(P_skid_flag, 0);
        img_set(P_lateral_step, 0);
        // Set once a step: if the loop phase enters a second segment, it is driven with the
        // steering chosen for the first.
        img_set(P_steering, neutral_steering());
    }
    return 14;
}

int sim_phase_segment(sim_step&)
{
    // One segment is paid back per pass. From 0 with an advance of 100 the value goes -100, -10,
    // and the loop phase runs this again to reach 80.
    img_set(P_sub_segment, int16_t(img_get(P_sub_segment) + SEGMENT_UNITS));
    const int16_t steering = img_get(P_steering);
    const int16_t curve = img_get(P_segment_curve);
    const int16_t turn = int16_t(steering + curve);
    int16_t used = turn;
    if (img_get(P_skid_flag) == 0) {
        img_set(P_lateral_step, turn);
        img_set(P_view_turn, turn);
    } else {
        // Skidding, the car follows the road's curve more than the wheel,
        // and the view swings out by the slide.
        used = int16_t(int16_t(steering + 2 * curve) >> 1);
        // This is half the steering plus the whole curve: steering -2000 in a curve of 1000 gives
        // 0, where the unskidded turn would be -1000.
        img_set(P_lateral_step, used);
        int16_t slide = int16_t(uint16_t(img_get(P_skid_slide) << 8));
        if (steering < 0)
            slide = int16_t(-slide);
        img_set(P_view_turn, int16_t(turn + (slide >> 3)));
    }
    // Drift works on the unclamped turn and on the curve of the segment being left, so it has to
    // come before enter_segment() loads the next curve.
    drift(used);
    img_set(P_lateral_step, int16_t(std::clamp<int>(used, -TURN_MAX, TURN_MAX)));
    enter_segment();
    if (sim_at_finish())
        return 15;
    // A crash after the finish came into sight leaves the look-ahead past
    // it; the car is taken to the finish again rather than driving on
    // beyond the road's end.
    if (sim_finish_seen()) {
        img_set(P_game_state, GAME_FINISH);
        return 17;
    }
    const uint16_t ahead = uint16_t(img_get(P_road_position) + LOOK_AHEAD);
    if (sim_road_byte(ahead) == 0xFF) {
        img_set(P_game_state, GAME_FINISH);
        // Byte 0xFF marks the road's end. Recording its position also makes sim_finish_seen() true
        // for the rest of the stage.
        img_set(P_finish_position, ahead);
        return 17;
    }
    return event_ahead() != 0 ? 16 : 15;
}

int sim_phase_loop(sim_step&)
{
    return img_get(P_sub_segment) < 0 ? 14 : 17;
}

int sim_phase_spawn(sim_step&)
{
    const uint8_t e = event_ahead();
    const uint16_t at = uint16_t(img_get(P_road_position) + LOOK_AHEAD);
    // The top two bits are a threshold: 0x00 always lets the event through, 0xC0 only on a roll of
    // 192 or more.
    if (rand8() < (e & 0xC0))
        return 15;
    const int what = e & 63;
    const uint8_t police = img_get(P_police_state);
    if (what == 1) {
        if (police == 0)
            img_set(P_radar_position, uint16_t(at + 40));
    } else if (what >= 16 && what <= 20) {
        const uint8_t n = img_get(P_oncoming_count);
        // Oncoming traffic is limited to two cars, and none is added while the police is active.
        if (n < 2 && police == 0) {
            spawn_car(P_oncoming_list, 5, at, what - 16);
            img_set(P_oncoming_count, uint8_t(n + 1));
        }
    } else if (what >= 24 && what <= 28) {
        const uint8_t n = img_get(P_same_dir_count);
        // At most 5 of the 6 slots get filled, so the record push_record() pushes out is not a
        // live car.
        if (n < 5 && police <= 2 && !sim_in_demo()) {
            spawn_car(P_same_dir_list, 6, at, what - 19);
            img_set(P_same_dir_count, uint8_t(n + 1));
            // The new car enters at index 0 and moves the others up by one, so the police's slot
            // must move with them.
            img_set(P_police_slot, uint8_t(img_get(P_police_slot) + 1));
        }
    } else if (what >= 32 && what <= 35) {
        img_set(P_object_position, at);
        // Here the top two bits also choose the variant: 0x61 is object 33 with top bits 1, giving
        // 256 + 16 = 272.
        img_set(P_object_kind, uint16_t((e >> 6) * 256 + 16 * (what - 32)));
    }
    return 15;
}
