#pragma once

#include <cstdint>

// The cockpit routines the results and ending screens call. The copper
// lists, the palette fade and the sprite control words are built in full;
// sprites_init, load_cockpit_shapes, redraw_cockpit_back and update_gauges
// are the smallest forms that let those screens run: the cockpit they show
// is the one the last driving picture left in the views.

void ucop_sprite_pointers(uint32_t list);
void ucop_palette_split(uint32_t list, uint32_t colours, int16_t line);
// split: the address of 32 colours for the lines from line down, or 0.
void fade_out_palette(int delay, uint32_t split, int16_t line);
void sprite_set_segment(int offset, int x, int y, int y_end, bool attach, int sprite);

void sprites_init();
void load_cockpit_shapes();
void redraw_cockpit_back();
void update_gauges();
