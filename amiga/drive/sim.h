#pragma once

// One stage's driving: engine and gearbox, sideways motion and grip, the
// walk along the road records with their events, traffic and police, and
// the gear knob. All state is in the image's game variables; the few values
// the image has no place for are kept here (see sim_state).

#include <cstdint>

// Services owned by other modules, reached through hooks so that the
// simulation runs (and is tested) on its own. A null hook falls back as
// noted.
struct sim_hooks {
    int (*joy_dir)();               // null: the code last stored in joy_code
    int (*joy_fire)();              // null: the state last stored in fire_held
    uint16_t (*rand16)();           // null: 0
    void (*engine_sound_update)();  // null: silent
    void (*wheel_marker)();         // null: nothing drawn
    void (*knob_sprites_show)(int x, int y);
    void (*knob_sprites_hide)();
};
extern sim_hooks g_sim_hooks;

// Stage values the variable map gives no address; the stage loop reads
// and clears them here.
struct sim_state {
    int16_t crash_state;  // 1 crash, 2 ran into the police car
    int16_t stage_value;  // stage + 4
    int32_t par_steps;
    int16_t stage_index;  // 0 to 4
};
extern sim_state g_sim;

inline constexpr int32_t FIX_ONE = 0x10000;
inline int16_t fix_int(int32_t v)
{
    return int16_t(uint32_t(v) >> 16);
}
inline int32_t fix_with_int(int32_t v, int16_t i)
{
    return int32_t((uint32_t(uint16_t(i)) << 16) | (uint32_t(v) & 0xFFFF));
}

// Road (sim_road.cpp)
inline constexpr uint32_t ROAD_STREAMS[5] = {0x210C0, 0x218F2, 0x22454, 0x22F72, 0x239E5};
void stage_road_select(int stage);
uint32_t road_record_at(int16_t segment);
uint32_t road_record_d7(int16_t* segment);
void curve_integral(uint32_t record);
void road_advance();
void radar_zone(int32_t position);
void car_record_copy();

// Engine and gearbox (sim_engine.cpp)
void sim_controls();
void engine_update();
int shift_gear(int delta);
void gate_select(int cell);
void sim_gate_shift_vbl(int cell);
void sim_speed_to_rpm();

// Sideways (sim_lateral.cpp)
void lateral_physics();
void steering();
void grip_check();

// Traffic and police (sim_traffic.cpp)
void traffic_update(int16_t p);
void traffic_reset();

// Gear knob (sim_knob.cpp)
void knob_update();
