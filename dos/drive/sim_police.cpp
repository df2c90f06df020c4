// The police car: the chase after the radar trap, overtaking traffic,
// pulling alongside, leading the player to a stop and leaving again.

#include "sim_internal.h"

namespace {

// State 4 has no name here, though sim_police_stopping() counts 3 to 6. The radar check stores 7
// while the player is still short of the trap, and start_chase() replaces it with 1.
enum : uint8_t {
    POLICE_NONE = 0,
    POLICE_CHASE = 1,
    POLICE_OVERTAKE = 2,
    POLICE_ALONGSIDE = 3,
    POLICE_LEADING = 5,
    POLICE_STOPPED = 6
};

// The handlers as the police_handlers table names them.
enum : uint16_t {
    KEY_CHASE = 0x43A4,
    KEY_OVERTAKE = 0x4414,
    KEY_ALONGSIDE = 0x4467,
    KEY_LEADING = 0x44A8,
    KEY_STOPPED = 0x4526
};

// Both manoeuvres run their counter from 0 to 48, so counter / 8 - 3 takes the police car from 3
// segments behind to 3 ahead.
constexpr int MANOEUVRE_END = 48;

uint16_t road() { return img_get(P_road_position); }

void ride_at(uint16_t pos, uint16_t sub)
{
    img_set(P_police_position, pos);
    img_set(P_police_sub, sub);
}

// Taking over the player's sub-position as well keeps the gap an exact number of segments.
void ride_by_player(int ahead) { ride_at(uint16_t(road() + ahead), uint16_t(img_get(P_sub_segment))); }

void drive(int16_t speed) { sim_move_forward(img_addr(P_police_position), img_addr(P_police_sub), speed); }

// The car ahead that holds the police up.
uint32_t blocking_car() { return img_at(P_same_dir_list, uint8_t(img_get(P_police_slot) - 1)); }

void swing(uint8_t counter) { img_set(P_police_lateral, img_get(P_police_lateral_table, counter)); }

// Returns whether the range check follows.
bool chase()
{
    int16_t speed = img_get(P_police_speed);
    drive(speed);
    // The speed just driven is the old one; the gain counts from the next step. From the starting
    // 60 it climbs by 2 and stays at 118.
    if (speed + 2 < 120)
        img_set(P_police_speed, int16_t(speed + 2));
    // The slot is the number of cars still ahead of the police. The list runs from the farthest
    // car to the nearest, so slot - 1 is the next one to pass, and 0 means a clear road.
    if (img_get(P_police_slot) > 0) {
        const uint16_t limit = uint16_t(rec_get(blocking_car(), REC_POS) - 3);
        if (sim_ahead(img_get(P_police_position), limit) >= 0) {
            img_set(P_police_position, limit);
            img_set(P_police_state, POLICE_OVERTAKE);
        }
    }
    if (sim_ahead(img_get(P_police_position), uint16_t(road() - 3)) < 0) {
        // Refilled on each step the police is still short of the player, so the 120 steps of
        // following count from the moment it catches up.
        img_set(P_police_follow_steps, 120);
        return true;
    }
    // Caught up: it follows the player, and pulls it over once the player
    // stands or after a while.
    ride_by_player(-3);
    if (img_get(P_speed) == 0) {
        img_set(P_police_state, POLICE_ALONGSIDE);
    } else {
        const uint8_t left = uint8_t(img_get(P_police_follow_steps) - 1);
        img_set(P_police_follow_steps, left);
        if (left == 0)
            img_set(P_police_state, POLICE_ALONGSIDE);
    }
    return false;
}

void overtake()
{
    // A live oncoming car freezes the manoeuvre, counter and position included; it resumes from
    // the same point.
    if (img_get(P_oncoming_count) != 0)
        return;
    // Steps of 2 from an even start are needed to meet the end test exactly at 48, after 24 moving
    // steps.
    const uint8_t counter = uint8_t(img_get(P_police_counter) + 2);
    img_set(P_police_counter, counter);
    swing(counter);
    const uint32_t car = blocking_car();
    ride_at(uint16_t(rec_get(car, REC_POS) + counter / 8 - 3), rec_get(car, REC_SUB));
    if (counter == MANOEUVRE_END) {
        img_set(P_police_state, POLICE_CHASE);
        img_set(P_police_counter, 0);
        // The passed car is now behind, so the next blocking car is one entry nearer the front of
        // the list.
        img_set(P_police_slot, uint8_t(img_get(P_police_slot) - 1));
    }
}

void alongside()
{
    const uint8_t counter = uint8_t(img_get(P_police_counter) + 1);
    img_set(P_police_counter, counter);
    swing(counter);
    ride_by_player(counter / 8 - 3);
    if (counter == MANOEUVRE_END) {
        img_set(P_police_state, POLICE_LEADING);
        img_set(P_police_counter, 60);
        // The high byte of the player's speed is in police speed units: 0x3C00 gives 60, and the
        // police leads off at 65.
        img_set(P_police_speed, int16_t((img_get(P_speed) >> 8) + 5));
    }
}

bool leading()
{
    const uint8_t counter = img_get(P_police_counter);
    // The lead-off speed is held for 60 steps, then falls by 1 a step. At 0 the player's speed is
    // forced to 0 too.
    if (counter != 0) {
        img_set(P_police_counter, uint8_t(counter - 1));
    } else {
        const int16_t speed = int16_t(img_get(P_police_speed) - 1);
        img_set(P_police_speed, speed);
        if (speed <= 0) {
            img_set(P_police_state, POLICE_STOPPED);
            img_set(P_police_counter, 60);
            img_set(P_police_speed, 0);
            img_set(P_speed, 0);
        }
    }
    drive(img_get(P_police_speed));
    const int16_t ahead = sim_ahead(img_get(P_police_position), road());
    if (ahead <= 0) {
        // Running into the police car ends the game.
        sim_crash();
        img_set(P_lives, 1);
        ride_by_player(1);
        return false;
    }
    // The lead is capped at 13 segments and the police slows to the player's pace: at 65 against a
    // player speed of 0x3000 it drops to 48.
    if (ahead >= 13) {
        ride_by_player(13);
        const uint16_t speed = uint16_t(img_get(P_police_speed));
        const int8_t mine = int8_t(img_get(P_speed) >> 8);
        if (int8_t(speed) > mine)
            img_set(P_police_speed, int16_t((speed & 0xFF00) | uint8_t(mine)));
        return false;
    }
    return true;
}

void stopped()
{
    const uint8_t counter = img_get(P_police_counter);
    if (counter != 0) {
        img_set(P_police_counter, uint8_t(counter - 1));
        return;
    }
    // After 60 steps of standing, the counter stays 0 and the police gains 1 a step. The state
    // stays 6 until the range check clears it, and until then sim_phase_engine() ignores the
    // throttle.
    const int16_t speed = int16_t(img_get(P_police_speed) + 1);
    img_set(P_police_speed, speed);
    drive(speed);
}

// Past 36 segments behind or 60 ahead the police is gone.
void range_check()
{
    const uint16_t r = uint16_t(img_get(P_police_position) - road());
    // One unsigned test covers both ends: -36 gives 0 and 60 gives 96, both kept, while -37 wraps
    // to 65535 and 61 gives 97.
    if (uint16_t(r + 36) > 96)
        img_set(P_police_state, POLICE_NONE);
}

}  // namespace

int sim_phase_police(sim_step&)
{
    const uint8_t state = img_get(P_police_state);
    if (state == POLICE_NONE)
        return 19;
    bool check = true;
    // The handler is picked by the word the table holds for this state, not by the state itself.
    // An unknown word does nothing and leaves the state as it is.
    switch (img_get(P_police_handlers, state)) {
    case KEY_CHASE: check = chase(); break;
    case KEY_OVERTAKE: overtake(); break;
    case KEY_ALONGSIDE: alongside(); break;
    case KEY_LEADING: check = leading(); break;
    case KEY_STOPPED: stopped(); break;
    default: check = false; break;
    }
    if (check)
        range_check();
    return 19;
}
