#pragma once

#include <cstdint>

// The showroom: each car's picture in the upper part of the screen and its
// high-resolution data panel below, changed with sliding transitions; the
// chosen car drives out of the picture. Without input the showroom gives
// up after a time-out, and in demo mode it cycles through the cars.

// The car index chosen, or -1 (time-out, abort, or the end of the demo
// cycle).
int16_t car_select();

// The lower panels on both views, and their removal.
void showroom_display_init();
void showroom_display_free();

// direction 1 slides down to the next car, -1 up to the one before, 0
// shows the car at once.
void show_car(int car, uint32_t view, int direction);
void showroom_drive_away(int car);
void fade_plate_colours();

// The transitions, one step a tick.
void scroll_out_down(uint32_t view);
void scroll_in_up(uint32_t view);
void scroll_out_up(uint32_t view);
void scroll_in_down(uint32_t view);

// Decodes a ".SB" panel picture into the view's lower panel: rows 0-88 are
// dropped, the rest fill the panel's planes.
void sb_parse_ilbm(uint32_t picture, uint32_t view);
// The same for a picture that starts "FORM" and has "ILBM" at 8; any other
// (or none, 0) leaves the panel as it is.
void sb_load_ilbm(uint32_t picture, uint32_t view);

// The cars' ".ST" and ".SB" pictures stay loaded between calls; the cache
// holds the first this many cars.
inline constexpr int CAR_PIC_SLOTS = 20;
void car_pics_free_all();
void colormap_clear(uint32_t colormap);
// load_file, and when memory is short once more after car_pics_free_all.
uint32_t load_file_retry(const char* name);
// Waits n ticks (none for n below 1).
void wait_frames(int n);

// The drive-away script: shape counts N and M, two lines skipped, then N
// four-character tags each followed by one separator byte. Fills at most
// DRIVE_SHAPES shapes (the rest are 0) and returns N and M through n, m.
inline constexpr int DRIVE_SHAPES = 50;
void showroom_ss_read_script(uint32_t script, uint32_t length, uint32_t shapes_file, uint32_t shapes[DRIVE_SHAPES],
                             int16_t& n, int16_t& m);
