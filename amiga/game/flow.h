#pragma once

#include <cstdint>

// The top of the game: the outer loop through intro, high-score table, car
// choice or play-again menu and the game; one game of five stages; the car
// list "Cars.Txt".

int vk_main();
// vk_main's start: display, audio, input, the sound drivers and the car
// list; and its end, which releases them in turn.
void flow_start();
void flow_teardown();
// Plays a game with car index car; 1 when a quit request ended it, else 0.
int16_t run_game(int car);
void stage_unload();
// 1 to play again with the same car, 0 to choose a new one (also after
// the minute's time-out, which sets demo_mode).
int16_t play_again_menu();
// The high-score screens after a game: the result of the table or of the
// credits (-1 after a time-out).
int16_t high_scores(int32_t score, int car);
// Forgets the car list; with load non-zero reads it again.
void load_cars_txt(int load);

// Flow state the image has no place for.
struct flow_state {
    int16_t cars_txt_missing;  // set when "Cars.Txt" could not be loaded
    int16_t last_car;          // car of the last real game; -1 before it and after a demo
    uint32_t cars_block;       // the loaded "Cars.Txt", freed when it is read again
};
inline constexpr flow_state FLOW_START = {0, -1, 0};
extern flow_state g_flow;

// The car table's slots: it ends where the views' records begin.
inline constexpr int CAR_SLOTS = 10;
// 68000 address of car i's line (its file stem).
uint32_t flow_car_line(int car);

// The driving state every stage start and restart begins from (the road
// position is set only at a stage's start).
void flow_stage_start_values();
// A finished stage's points for its steps against the stage's par.
int32_t flow_stage_points(int32_t steps, int32_t par_steps, int16_t stage_value);
