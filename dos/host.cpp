/*
 * Keeps the held-key flag and the frame rate, but opens no window: host_init only prints a message
 * and returns false. host_error_box works regardless, needing no parent window.
 */
#include "host.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>

static bool held_keys = true;
static int frame_rate = 8;

void host_set_held_keys(bool flag) { held_keys = flag; }
bool host_held_keys() { return held_keys; }
void host_set_frame_rate(int rate) { frame_rate = rate < 0 ? 0 : rate; }
int host_frame_rate() { return frame_rate; }

bool host_init(const char*, int)
{
    std::fputs("this build cannot open the game window yet\n", stderr);
    return false;
}

void host_shutdown() {}

void host_error_box(const char* text)
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset.
    if ((x11 == nullptr || *x11 == 0) && (wayland == nullptr || *wayland == 0))
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Velkaromba", text, nullptr);
}
