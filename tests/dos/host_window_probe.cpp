// Opens the real game window, shows a few frames and closes it. Prints the
// video driver and how many pictures the host asked for; exit 0 on success.

#include "host.h"

#include <SDL3/SDL.h>

#include <cstdio>

static int frames = 0;

static bool stripes(uint32_t* frame)
{
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            frame[y * 320 + x] = (x / 8 + y / 8 + frames) % 2 != 0 ? 0xFFFFFFu : 0x0000AAu;
    frames++;
    return true;
}

int main()
{
    if (!host_init(".", 1))
        return 1;
    host_set_frame_source(stripes, 320, 200);
    // A loaded machine may present slowly: wait for a few pictures rather
    // than for a fixed time, within a generous limit.
    const uint64_t start = SDL_GetTicksNS();
    while (frames < 3 && SDL_GetTicksNS() - start < 5000000000u)
        host_pump();
    std::printf("driver %s, frames %d\n", SDL_GetCurrentVideoDriver(), frames);
    host_shutdown();
    return frames >= 3 ? 0 : 1;
}
