#pragma once

#include <cstdint>

// One game: up to five road stages with the selected car, the results
// screen between them, lives and points. One loop serves every build; the
// 2-bit games draw their cockpit, frames and lost game in their own way.

// Plays one game; 1 when a stage was aborted (or the demo ran out), with
// score cleared; 0 when the last stage was finished, a stage was too slow
// or the last car was lost.
int run_game();
// One stage: 1 finished, 0 the last car lost, -1 aborted.
int run_stage();
// One picture of a stage from the simulation's state as it stands.
void stage_draw_frame();
// The points of the finished stage from stage_clock (in seconds by now),
// par_seconds and the stage's value.
int32_t stage_score();

// The results screen between stages, and its parts.
void stage_results(int32_t points);
void results_text(int32_t points);
// Draws a line that is not empty at the next text row of the current
// target and counts it.
void results_add_line(const char* text);
// The composed lines rise one by one into the screen's bottom band.
void results_scroll();

// The car names CARS.TXT gives, which the flow keeps in car_name_pool and
// a game's stages read their car's files by: ten names of at most 29
// characters, each with its NUL.
inline constexpr int CAR_NAMES_MAX = 10;
inline constexpr int CAR_NAME_LEN = 29;
inline constexpr uint16_t CAR_NAME_POOL_SIZE = CAR_NAMES_MAX * (CAR_NAME_LEN + 1);

// The stage clock counts simulation steps; the results count 12 a second.
inline constexpr uint16_t STEPS_PER_SECOND = 12;
