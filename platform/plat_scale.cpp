/*
 * Draws a frame texture over a destination, with the method picked at compile time by SDL version.
 * The older path fills an intermediate render target at a whole multiple of the frame, then
 * stretches that over dst. The target lives in file-level state across draws, so it must be
 * released before its renderer is destroyed, or the pointer would dangle.
 */
#include "plat_scale.h"

#include <algorithm>

#if SDL_VERSION_ATLEAST(3, 4, 0)

void plat_scale_prepare(SDL_Texture* frame)
{
    if (!SDL_SetTextureScaleMode(frame, SDL_SCALEMODE_PIXELART))
        SDL_SetTextureScaleMode(frame, SDL_SCALEMODE_NEAREST);
}

void plat_scale_draw(SDL_Renderer* renderer, SDL_Texture* frame, const SDL_FRect* dst)
{
    SDL_RenderTexture(renderer, frame, nullptr, dst);
}

void plat_scale_release() {}

#else

// The whole-multiple picture, kept while its size stays the same.
static SDL_Texture* upscaled = nullptr;
static int upscaled_w = 0, upscaled_h = 0;

void plat_scale_prepare(SDL_Texture* frame)
{
    SDL_SetTextureScaleMode(frame, SDL_SCALEMODE_NEAREST);
}

void plat_scale_release()
{
    if (upscaled != nullptr)
        SDL_DestroyTexture(upscaled);
    upscaled = nullptr;
    upscaled_w = upscaled_h = 0;
}

static SDL_Texture* upscaled_target(SDL_Renderer* renderer, int w, int h)
{
    if (upscaled != nullptr && upscaled_w == w && upscaled_h == h)
        return upscaled;
    // Dropping the old target first means a failed creation leaves null, and the next draw tries
    // again.
    plat_scale_release();
    upscaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (upscaled == nullptr)
        return nullptr;
    SDL_SetTextureScaleMode(upscaled, SDL_SCALEMODE_LINEAR);
    upscaled_w = w;
    upscaled_h = h;
    return upscaled;
}

void plat_scale_draw(SDL_Renderer* renderer, SDL_Texture* frame, const SDL_FRect* dst)
{
    SDL_FRect out;
    float fw = 0, fh = 0;
    if (!SDL_GetRenderLogicalPresentationRect(renderer, &out) ||
        !SDL_GetTextureSize(frame, &fw, &fh) || fw < 1 || fh < 1) {
        SDL_RenderTexture(renderer, frame, nullptr, dst);
        return;
    }
    // Each axis gets its own multiple: the frame's rows are stretched more
    // than its columns to fill a 4:3 area.
    int kx = std::max(1, static_cast<int>(out.w / fw));
    // A 320x200 frame in a 1440x1080 area gives kx 4 and ky 5, so a 1280x1000 target; an area
    // smaller than the frame still gets 1.
    int ky = std::max(1, static_cast<int>(out.h / fh));
    SDL_Texture* target = upscaled_target(renderer, static_cast<int>(fw) * kx, static_cast<int>(fh) * ky);
    if (target == nullptr || !SDL_SetRenderTarget(renderer, target)) {
        SDL_RenderTexture(renderer, frame, nullptr, dst);
        return;
    }
    SDL_RenderTexture(renderer, frame, nullptr, nullptr);
    // The target must stop being the render destination before it can be drawn from.
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderTexture(renderer, target, nullptr, dst);
}

#endif
