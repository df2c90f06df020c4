#pragma once

// One picture of the driving view and what surrounds it: the frame drawer
// (windscreen road, clouds, objects, insects, the mirror, the cockpit
// overlays and gauges) drawing into the view not shown, the road drawer
// that shows one such picture per tick between simulation steps, the
// cracking windscreen of a crash, and the loaders that find every shape
// of the driving view by tag.

#include <cstdint>

// Set by the road drawer (and by the stage loop while it holds it): 1 while
// no picture is being made. The game keeps it where the image has no place
// for it.
extern int16_t frame_drawer_flags;

void render_frame(uint32_t view);
void road_drawer_start();
void road_drawer_stop();
void road_drawer_step();
void redraw_cockpit_back();
void crash_sequence();

void load_cockpit_shapes();
void load_road_shapes();
// For i below count: the long at 0x17C10 + dst + 4i becomes the mask, made
// in drive_arena, of the shape at the long at 0x17C10 + src + 4i.
void mask_run(int count, uint32_t dst, uint32_t src);

// The parts of a picture, in the order render_frame runs them.
void frame_snapshot();
void frame_windscreen_setup();
void frame_ground_left_of_bend();
void frame_clouds();
void frame_insects();
void frame_mirror_setup();
