#pragma once

#include "mem.h"
#include "textfile.h"

#include <cstdint>

// The top of the game: start-up, the cycle of intro, car selection or
// play-again menu, game and high-score table, and the quit prompt. Every
// text and name these screens use is held by the executable.

// The game flow; returns 0 when the player confirms quitting.
int game_main();

// The start of game_main: adapter, timer, memory, palette, input mode,
// the first archive and its four sound streams, the picture buffer, the
// game's variables and CARS.TXT.
void flow_start();

// The intro's three screens in turn: the key result that ended it (1 is
// Esc), or -1 when it played to the end. Each screen alone gives the key
// that ended it, or -1.
int run_intro();
int intro_tovarine();
int intro_velkaromba_car();
int intro_velkaromba_logo();

// Key results the menus act on (menu_key gives 1 for Esc, -1 when its
// deadline passed).
inline constexpr int KEY_ESC = 1;
inline constexpr int KEY_ENTER = 13;
inline constexpr int KEY_UP = 0x4800;
inline constexpr int KEY_DOWN = 0x5000;

// 0 same car, 1 new car, -1 Esc; a time-out makes the next game a demo.
int play_again_menu();
// Asks whether to quit; true when the player answered Y.
bool flow_quit_prompt();

// The showroom: 0 a car was chosen, 1 Esc, -1 the choice timed out (a car
// was taken for the player, or the demo's car was picked); selected_car
// holds the car unless Esc. In attract mode (demo_flag) it leafs through a
// few cars by itself; a key ends attract mode and is acted on.
int car_select();
// Shows car n of CARS.TXT in the top 88 rows: direction 0 draws it, 1
// slides the old car down and the new one in from the top, -1 the other
// way round.
void show_car(int car, int direction);
// The shown car drives out of the showroom as its ".ss" script says.
void showroom_drive_away(int car);
// The next line without its last character (its newline); null at the end
// of the text.
char* read_line_strip(char* text, int size, flow_text* reader);
// The credits, until a key or their time-out: menu_key's result.
int credits_show();

// The car names of CARS.TXT into car_name_pool, their offsets into
// car_name_table, their number into car_name_count (CAR_NAMES_MAX in
// stage.h).
void load_cars_txt();

// The bouncing logo's motion, one frame at a time: falling in, settling
// around its place, then resting.
struct logo_motion {
    int16_t offset = -195;  // rows above (negative) or below its place
    int32_t velocity = 0;   // in 1/4096 row a frame
    int32_t acceleration = 780;
    int32_t divisor = 7;
    int phase = 0;  // 0 falling in, 1 settling, 2 at rest
};
void flow_logo_step(logo_motion& m);
