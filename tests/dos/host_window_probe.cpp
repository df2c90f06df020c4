// Opens the real game window at the scale given (1 by default), shows a few
// frames and closes it. Prints the video driver, how many pictures the host
// asked for and the window's size; exit 0 on success. With a shell command
// after the scale, runs it while the window is open, with the window's X11
// id in VK_WINDOW_ID, and passes on its output.

#include "host.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static int frames = 0;

static bool stripes(uint32_t* frame)
{
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            frame[y * 320 + x] = (x / 8 + y / 8 + frames) % 2 != 0 ? 0xFFFFFFu : 0x0000AAu;
    frames++;
    return true;
}

int main(int argc, char** argv)
{
    if (!host_init(".", argc > 1 ? std::atoi(argv[1]) : 1))
        return 1;
    host_set_frame_source(stripes, 320, 200);
    // A loaded machine may present slowly: wait for a few pictures rather
    // than for a fixed time, within a generous limit.
    const uint64_t start = SDL_GetTicksNS();
    while (frames < 3 && SDL_GetTicksNS() - start < 5000000000u)
        host_pump();
    int w = 0, h = 0;
    SDL_Window** windows = SDL_GetWindows(nullptr);
    if (windows != nullptr && windows[0] != nullptr) {
        SDL_GetWindowSize(windows[0], &w, &h);
        const Sint64 id = SDL_GetNumberProperty(SDL_GetWindowProperties(windows[0]), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
        if (argc > 2 && id != 0) {
            std::fflush(stdout);
            SDL_setenv_unsafe("VK_WINDOW_ID", std::to_string(id).c_str(), 1);
            if (std::system(argv[2]) != 0)
                frames = 0;
        }
    }
    SDL_free(windows);
    std::printf("driver %s, frames %d, window %dx%d\n", SDL_GetCurrentVideoDriver(), frames, w, h);
    host_shutdown();
    return frames >= 3 ? 0 : 1;
}
