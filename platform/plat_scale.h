#pragma once

#include <SDL3/SDL.h>

// Sharp scaling of a low-resolution frame to any window size: SDL's
// pixel-art mode where the library has it; before SDL 3.4, nearest scaling
// to the largest whole multiple that fits, then linear scaling for the rest.

// Sets up a newly created frame texture.
void plat_scale_prepare(SDL_Texture* frame);
// Draws the frame over dst, in the renderer's logical coordinates.
void plat_scale_draw(SDL_Renderer* renderer, SDL_Texture* frame, const SDL_FRect* dst);
// Releases what drawing keeps between frames; before the renderer goes.
void plat_scale_release();
