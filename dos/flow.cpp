#include "flow.h"

#include "build.h"
#include "host.h"

#include <algorithm>

// Until the game flow exists: an empty screen of the adapter's size, shown
// until the window is closed.
static bool blank_frame(uint32_t* frame)
{
    static bool shown = false;
    if (shown)
        return false;
    std::fill(frame, frame + vk_build.frame_w * vk_build.frame_h, 0u);
    shown = true;
    return true;
}

int game_main()
{
    host_set_frame_source(blank_frame, vk_build.frame_w, vk_build.frame_h);
    for (;;)
        host_pump();
}
