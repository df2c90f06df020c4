#pragma once

#include <SDL3/SDL.h>

#include <cstdint>

// Presentation straight to the window's surface, for where SDL's only
// renderer would be its software one: that renderer would scale every
// picture twice and copy the whole of it on the processor, while here the
// picture is scaled once (plat_sharp), letterboxed as the renderer's
// logical presentation would, and only the rows that changed are written
// and shown.

// The frame is w x h pixels, shown over a letterboxed logical_w x
// logical_h area.
void plat_surface_set_frame(int w, int h, int logical_w, int logical_h);
// Shows the frame's pixels (XRGB8888, row length w) in the window;
// changed_rows as plat's present takes it.
void plat_surface_present(SDL_Window* window, const uint32_t* pixels, const uint8_t* changed_rows);
// What present does to the window's surface, in whatever pixel format it
// has: draws the frame's pixels into it and sets *update to the part of it
// to show. False when nothing could be drawn.
bool plat_surface_draw(SDL_Surface* surface, const uint32_t* pixels, const uint8_t* changed_rows, SDL_Rect* update);
// The window changed (exposed, resized, full screen): the next present
// draws all of the picture afresh.
void plat_surface_redraw();
// Forgets the window's picture; before the window goes.
void plat_surface_release();
