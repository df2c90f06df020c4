#pragma once

// Ways of driving a stage as players do, through the test machine's held
// keys (the default bindings: the cursor keys drive, A is fire), read from
// the game's variables once a frame or more often.

#include "place.h"
#include "plat_test.h"

#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

inline void player_hold(int scancode, bool down) { plat_test().held[scancode] = down; }

inline void player_let_go()
{
    for (bool& h : plat_test().held)
        h = false;
}

// Pedal down and up through the gears as far as `top`, shifting up once
// the engine passes `rpm`: fire and up until the press has shifted, then
// the pedal while the lever travels.
inline void player_accelerate(int rpm = 5600, int top = 5)
{
    const uint8_t gear = img_get(P_gear);
    const bool up = gear == 0 || (img_get(P_rpm) > rpm && gear < top);
    const bool shift = up && img_get(P_shift_done) == 0 && img_get(P_lever_moving) == 0;
    player_let_go();
    player_hold(SDL_SCANCODE_A, shift);
    player_hold(SDL_SCANCODE_UP, !shift);
}

// Off the road to the left at a walking pace, which takes the least road:
// first gear, then the pedal up (in gear the car keeps its speed) and the
// wheel turned all the way.
inline void player_drive_off_the_road()
{
    if (img_get(P_gear) == 0 || img_get(P_speed) < 3000) {
        player_accelerate();
        return;
    }
    player_let_go();
    player_hold(SDL_SCANCODE_LEFT, true);
}

// Off the road to the left at full speed: the wheel turned all the way
// with the pedal down.
inline void player_swerve_off()
{
    player_let_go();
    player_hold(SDL_SCANCODE_LEFT, true);
    player_hold(SDL_SCANCODE_UP, true);
}

// A driver who keeps to the radars' limits: shifting up at 5000, at most
// 80 units a step (or `most`), 40 where a sharp bend is in sight, braking
// when faster; in the bends the wheel follows the road's own steering,
// turned a little more toward the middle of the lane when the car has
// drifted from it.
inline void player_keep_to_the_limits(int most = 80)
{
    const uint16_t at = img_get(P_road_position);
    int sharpest = 0;
    for (uint16_t k = 0; k < 14; k++) {
        const uint8_t code = mem_rd8(img_ds(uint16_t(at + k)));
        if (code != 0xFF)
            sharpest = std::max(sharpest, std::abs(int(int8_t(mem_rd8(img_at(P_segment_table, int8_t(code)))))));
    }
    const int limit = (sharpest > 15 ? 40 : most) << 8;
    const uint8_t gear = img_get(P_gear);
    if (gear == 0 || (img_get(P_rpm) > 5000 && gear < 5)) {
        if (img_get(P_shift_done) == 0 && img_get(P_lever_moving) == 0) {
            player_let_go();
            player_hold(SDL_SCANCODE_A, true);
            return;
        }
    }
    const int speed = img_get(P_speed);
    const int lateral = int16_t(img_get(P_lateral));
    const int drift = lateral < -160 ? 1 : (lateral > -80 ? -1 : 0);  // toward the lane's middle
    const int want = -int16_t(img_get(P_segment_curve)) + 400 * drift;
    const int steering = int16_t(img_get(P_steering));
    player_let_go();
    player_hold(SDL_SCANCODE_UP, speed < limit);
    player_hold(SDL_SCANCODE_DOWN, speed > limit + (5 << 8));
    player_hold(SDL_SCANCODE_LEFT, steering < want - 60);
    player_hold(SDL_SCANCODE_RIGHT, steering > want + 60);
}

// Whether a radar trap stands no more than `within` segments ahead that
// has not yet caught the car, with no police about.
inline bool player_radar_ahead(int within)
{
    const int16_t ahead = int16_t(img_get(P_radar_position) - img_get(P_road_position));
    return img_get(P_radar_position) != 0 && ahead >= 0 && ahead <= within && img_get(P_police_state) == 0;
}

// One gear down at a time as far as first: the shift-down key until the
// press has shifted, then let go while the lever travels.
inline void player_shift_down_to_first()
{
    const bool shift = img_get(P_gear) > 1 && img_get(P_shift_done) == 0 && img_get(P_lever_moving) == 0;
    player_let_go();
    player_hold(SDL_SCANCODE_Z, shift);
}

// Pulled over by the police as the game has it. While its car pulls
// alongside and then leads, the pedal does nothing and the wheel steers
// itself; once it slows down ahead the driver brakes, harder than it
// slows, so as never to run into it (which ends the game); while it stands
// and drives off, the driver stands too and shifts down to first. Returns
// whether the police holds the car in one of those last two ways.
inline bool player_pulled_over()
{
    const uint8_t state = img_get(P_police_state);
    if (state == 6) {
        player_shift_down_to_first();
        return true;
    }
    if (state == 5 && img_get(P_police_counter) == 0) {
        player_let_go();
        player_hold(SDL_SCANCODE_DOWN, true);
        return true;
    }
    return false;
}
