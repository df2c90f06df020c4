#pragma once

#include <cstdint>

// The screens between the stages and after the last one: the results at
// the gas station, with the attendant's comments, the average speed, the
// time and the points scrolling up in a strip of the picture; and the
// dealership ending above the car's cockpit.

// speed: the stage's average speed; seconds: its time; limit: its time
// limit in seconds. Returns the front view's gear-gate byte as it leaves it.
uint8_t stage_results(int car, int32_t speed, int16_t seconds, int32_t points, int16_t limit);
// The lines of the results text up to the points, in order, with k the
// pick among each group of comments; a comment that is empty in the
// program is left out. over: the stage took longer than its limit.
inline constexpr int RESULTS_LINE = 128, RESULTS_HEAD_LINES = 6;
int results_compose(int32_t speed, int16_t seconds, int32_t points, int16_t limit, int k,
                    char lines[RESULTS_HEAD_LINES][RESULTS_LINE], bool& over);
// The three-line bitmap the text is drawn into, with results_rastport on
// it; running out of memory for it ends the game.
void results_bitmap_open();
void results_bitmap_close();
// Scrolls one line of text into the strip.
void results_add_line(const char* text);
// Copies the results text into the shown view's strip.
void results_strip_copy();
void dealership_ending();
