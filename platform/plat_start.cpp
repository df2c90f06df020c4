#include "plat_start.h"

#include "plat.h"
#include "plat_print.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

bool plat_start_window(const char* title, int scale)
{
    if (!plat->start()) {
        plat_printf(stderr, "SDL_Init failed: %s\n", plat->error());
        return false;
    }
    if (scale <= 0)
        scale = 3;
    // A scale read from the command line can be any int. A window larger than
    // the display breaks some drivers (a GL driver crashes, X refuses it), so
    // the scale is the largest whole one that fits the display's usable area.
    scale = std::min(scale, INT_MAX / 320);
    int w = 0, h = 0;
    if (plat->usable_area(&w, &h))
        scale = std::min(scale, std::max(1, std::min(w / 320, h / 240)));
    if (!plat->open_window(title, 320 * scale, 240 * scale)) {
        plat_printf(stderr, "window/renderer failed: %s\n", plat->error());
        plat->stop();
        return false;
    }
    return true;
}

bool plat_start_audio(int channels, int silence_bytes)
{
    if (!plat->open_audio(channels)) {
        plat_printf(stderr, "audio unavailable: %s\n", plat->error());
        return false;
    }
    const std::vector<uint8_t> silence(size_t(silence_bytes), 0);
    plat->audio_put(silence.data(), silence_bytes);
    return true;
}

void plat_stop_all(bool audio_open, bool window_open, bool started)
{
    if (audio_open)
        plat->close_audio();
    if (window_open)
        plat->close_window();
    if (started)
        plat->stop();
}

void plat_fatal_exit(const char* text, void (*release)())
{
    plat_printf(stderr, "fatal: %s\n", text);
    plat->message_box("Velkaromba", text);
    release();
    plat->exit(3);
    std::abort();  // the platform's exit does not come back
}
