#pragma once

#include <cstdint>

// The driving view apart from the road: the hardware sprites of the two
// gauge needles, the gear knob and the steering-wheel marker; the user
// copper lists that point the sprites at their data and switch to the
// dashboard's colours where the cockpit begins; the fades of the driving
// view; the gauges, the steering-wheel poses, the radar lamp and the
// cockpit overlay shapes. Everything lives in 68000 memory in the formats
// of the emulated chips.

// The four cockpit overlays (bonnet, roof, windscreen post, mirror frame):
// offsets from COCKPIT_SHAPE_BASE of the longs holding each shape and its
// mask.
inline constexpr uint32_t COCKPIT_SHAPE_BASE = 0x17C10;
inline constexpr uint32_t cockpit_overlays[4][2] = {{9588, 9592}, {9864, 9868}, {9728, 9732}, {9664, 9668}};

// Sprites (cockpit_sprites.cpp). A sprite's data is a list of segments:
// two control words, then two words (two planes) a row.
void sprites_init();
void sprites_free();
// offset: in words from the sprite's data; x and y in sprite coordinates
// (screen x + 128, screen y + 44), y_end the row after the last.
void sprite_set_segment(int offset, int x, int y, int y_end, bool attach, int sprite);
// Packs a shape's word column into the segment at the sprite's fill;
// returns the new fill (also stored).
int shape_to_sprite_segment(uint32_t shape, int sprite, unsigned plane_mask, int column);
// The same into dest, each word ANDed with mask_shape's column mask_column
// when mask_shape is not 0.
void pack_shape_to_sprite(uint32_t shape, uint32_t dest, unsigned plane_mask, int column, uint32_t mask_shape,
                          int mask_column);
void knob_sprites_place(int x, int y);
void knob_sprites_park();

// Needles (cockpit_needles.cpp): sprite 0 for the first needle, 2 for the
// second; x, y relative to the needle's sprite origin.
void draw_needle(int x, int y, int sprite);

// Copper lists and fades (cockpit_copper.cpp).
void ucop_sprite_pointers(uint32_t ucoplist);
void ucop_palette_split(uint32_t ucoplist, uint32_t colours, int line);
void remake_view(uint32_t view);
void setup_drive_copper(uint32_t view);
// split: the address of 32 colours from line on, or 0.
void fade_out_palette(int delay, uint32_t split, int line);
void fade_out_drive();

// Gauges, wheel, lamp, overlays and clouds (cockpit_gauges.cpp,
// cockpit_wheel.cpp).
void update_gauges();
void draw_number(int n, uint32_t digits, uint32_t positions);
void wheel_marker();
void xor_wheel_pose(int pose);
void reset_wheel_state(int flag);
void draw_cockpit_overlays();
void radar_lamp();
void init_clouds();
