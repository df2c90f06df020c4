#pragma once

// The cockpit around the road view: the windscreen and the texts laid over
// the road buffer, its copy onto the screen, the gear box, the dashboard's
// moving parts, and the two special sequences of a stage (the cracked
// windscreen of a crash and the dealership after the last stage). Pictures
// are entries of sprite_table.

#include "build.h"

// The EGA game clears the road buffer under each frame; the 2-bit games'
// road drawing writes every pixel itself.
inline constexpr bool ROAD_NEEDS_CLEAR = VK_BUILD == VK_BUILD_EGA;

void select_screen();
// The road buffer, clipped to its whole width and rows 19..111.
void select_road_buffer();
// The road buffer onto the screen (EGA rows down to 110; the 2-bit games
// within the screen's clip as it stands).
void present_road_buffer();

void draw_buffer_overlays();
void draw_gear_box();
// Radar lamp, steering wheel and hand, and the instruments when rpm_dirty.
void draw_dashboard_dynamic();

void crash_windscreen_sequence();
void dealership_ending();
// The picture of a game lost with the last car, on the current target at
// its own place: EGA through its mask, the 2-bit games (which have no mask)
// ORed on alone.
void scene_draw_game_over_pictures();

// Outside the demo, waits (pumping the host) for a drive code with fire, a
// command key or quit; in the demo returns at once.
void wait_fire_button();
