#include "plat_surface.h"

#include "plat_sharp.h"

#include <cmath>
#include <vector>

namespace {

int frame_w = 0, frame_h = 0, logical_w = 1, logical_h = 1;
// What the picture in the window was made for; any change draws it afresh.
SDL_Surface* shown_on = nullptr;
int shown_w = 0, shown_h = 0;
bool afresh = true;
// The scaled picture, kept here as a surface to blit rows of when the
// window's surface has another pixel format; else it is scaled straight
// into the window's surface.
std::vector<uint32_t> picture;
SDL_Surface* scaled = nullptr;
SDL_Rect area = {0, 0, 0, 0};

// The renderer's letterbox: the largest area of the logical aspect,
// centred, the bars on the short sides.
SDL_Rect letterbox(int ow, int oh)
{
    const float want = float(logical_w) / float(logical_h), real = float(ow) / float(oh);
    if (std::fabs(want - real) < 0.0001f) return {0, 0, ow, oh};
    if (want > real) {
        const int h = int(std::floor(float(logical_h) * (float(ow) / float(logical_w))));
        return {0, (oh - h) / 2, ow, h};
    }
    const int w = int(std::floor(float(logical_w) * (float(oh) / float(logical_h))));
    return {(ow - w) / 2, 0, w, oh};
}

void forget_scaled()
{
    if (scaled != nullptr) SDL_DestroySurface(scaled);
    scaled = nullptr;
    picture.clear();
    picture.shrink_to_fit();
}

}  // namespace

void plat_surface_set_frame(int w, int h, int lw, int lh)
{
    frame_w = w, frame_h = h;
    logical_w = lw < 1 ? 1 : lw, logical_h = lh < 1 ? 1 : lh;
    afresh = true;
}

bool plat_surface_draw(SDL_Surface* surface, const uint32_t* pixels, const uint8_t* changed_rows, SDL_Rect* update)
{
    // the rows changed in a picture not shown are known no longer
    if (surface == nullptr || frame_w < 1 || frame_h < 1) {
        afresh = true;
        return false;
    }
    const bool whole = afresh || surface != shown_on || surface->w != shown_w || surface->h != shown_h;
    if (whole) {
        area = letterbox(surface->w, surface->h);
        if (area.w < 1 || area.h < 1) return false;
        forget_scaled();
        plat_sharp_setup(frame_w, frame_h, area.w, area.h);
        if (surface->format != SDL_PIXELFORMAT_XRGB8888) {
            picture.assign(size_t(area.w) * size_t(area.h), 0);
            scaled = SDL_CreateSurfaceFrom(area.w, area.h, SDL_PIXELFORMAT_XRGB8888, picture.data(), area.w * 4);
            if (scaled == nullptr) return false;
        }
        SDL_FillSurfaceRect(surface, nullptr, SDL_MapSurfaceRGB(surface, 0, 0, 0));
        shown_on = surface, shown_w = surface->w, shown_h = surface->h;
        afresh = false;
    }
    int first = 0, count = 0;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface);
    const int pitch = scaled != nullptr ? area.w : surface->pitch / 4;
    uint32_t* into = scaled != nullptr ? picture.data()
                                       : static_cast<uint32_t*>(surface->pixels) + area.y * pitch + area.x;
    const bool changed = plat_sharp_scale(pixels, changed_rows, into, pitch, &first, &count);
    if (locked) SDL_UnlockSurface(surface);
    *update = {0, 0, surface->w, surface->h};
    // unchanged, the same picture is still whole in the surface
    if (!changed) return true;
    SDL_Rect from = {0, first, area.w, count}, to = {area.x, area.y + first, area.w, count};
    if (scaled != nullptr) SDL_BlitSurface(scaled, &from, surface, &to);
    if (!whole) *update = to;
    return true;
}

void plat_surface_present(SDL_Window* window, const uint32_t* pixels, const uint8_t* changed_rows)
{
    SDL_Rect update;
    if (plat_surface_draw(SDL_GetWindowSurface(window), pixels, changed_rows, &update))
        SDL_UpdateWindowSurfaceRects(window, &update, 1);
}

void plat_surface_redraw() { afresh = true; }

void plat_surface_release()
{
    forget_scaled();
    plat_sharp_release();
    shown_on = nullptr;
    shown_w = shown_h = 0;
    afresh = true;
}
