#pragma once

// Shared by the files of the driving simulation: the step's phases and the
// few helpers more than one of them needs.

#include "place.h"

#include <cstdint>

// What one step carries from phase to phase.
struct sim_step {
    uint16_t code = 0;    // the drive code, as the phases rewrite it
    uint16_t torque = 0;  // for the throttle-and-drag phase
    uint16_t brake = 0;   // for the brake phase
};

// Each phase returns the number of the phase that runs next; 0 ends the step.
int sim_phase_input(sim_step& s);        // 1
int sim_phase_command(sim_step& s);      // 2
int sim_phase_drive_code(sim_step& s);   // 3
int sim_phase_controls(sim_step& s);     // 4
int sim_phase_steering(sim_step& s);     // 5
int sim_phase_lever(sim_step& s);        // 6
int sim_phase_engine(sim_step& s);       // 7
int sim_phase_brake(sim_step& s);        // 8
int sim_phase_brake_apply(sim_step& s);  // 9
int sim_phase_coast(sim_step& s);        // 10
int sim_phase_throttle(sim_step& s);     // 11
int sim_phase_road(sim_step& s);         // 12
int sim_phase_auto_steer(sim_step& s);   // 13
int sim_phase_segment(sim_step& s);      // 14
int sim_phase_loop(sim_step& s);         // 15
int sim_phase_spawn(sim_step& s);        // 16
int sim_phase_traffic(sim_step& s);      // 17
int sim_phase_police(sim_step& s);       // 18
int sim_phase_bookkeeping(sim_step& s);  // 19

inline constexpr int SIM_LAST_PHASE = 19;

// game_state values.
enum : uint8_t {
    GAME_DRIVING = 0,
    GAME_ABORTED = 1,
    GAME_FINISH = 2,
    GAME_CRASHED = 3
};

// Sets rpm from speed in the engaged gear (never below 800); an rpm above
// the limit destroys the engine. Returns old rpm - new rpm (16-bit).
int16_t sim_rpm_from_speed();

inline bool sim_in_demo() { return img_get(P_demo_flag) != 0; }
inline bool sim_at_finish() { return img_get(P_game_state) == GAME_FINISH; }
// finish_position is 0 until the finish of this stage has come into sight;
// it stays set through a crash.
inline bool sim_finish_seen() { return img_get(P_finish_position) != 0; }
// The police is stopping the player (alongside, leading, stopped).
inline bool sim_police_stopping()
{
    const uint8_t p = img_get(P_police_state);
    return p >= 3 && p <= 6;
}
inline void sim_crash() { img_set(P_game_state, GAME_CRASHED); }

// A word of a data-segment table that the game indexes by zone_index, which
// is a byte offset (twice the zone).
inline uint16_t sim_ds_word(uint16_t off) { return mem_rd16(img_ds(off)); }
template <class R>
inline uint16_t sim_zone_word(R table)
{
    return sim_ds_word(uint16_t(img_off(table) + img_get(P_zone_index)));
}

// Road positions compared the game's way: the 16-bit difference, signed.
inline int16_t sim_ahead(uint16_t pos, uint16_t ref) { return int16_t(uint16_t(pos - ref)); }

// Traffic records: u16 road position, u16 sub-position, u16 kept, u16 kind.
enum {
    REC_POS = 0,
    REC_SUB = 2,
    REC_KIND = 6,
    REC_SIZE = 8
};
inline uint16_t rec_get(uint32_t rec, int field) { return mem_rd16(rec + field); }
inline void rec_set(uint32_t rec, int field, uint16_t v) { mem_wr16(rec + field, v); }

// Moves a car going the player's way by speed: its sub-position counts
// down; one or two segments are entered as it passes 0 and -90.
void sim_move_forward(uint32_t pos_at, uint32_t sub_at, int16_t speed);

// The road code of the segment at a road-stream position, and that code's
// record in segment_table (the code is a signed byte).
inline uint8_t sim_road_byte(uint16_t pos) { return mem_rd8(img_ds(pos)); }
inline uint32_t sim_segment_record(uint8_t code) { return img_at(P_segment_table, int8_t(code)); }
