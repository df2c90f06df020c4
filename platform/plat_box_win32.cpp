#include "plat_box.h"

#include <cstdlib>
#include <cstring>

// Windows draws the box itself, whatever SDL drives: with SDL's headless
// video drivers chosen nobody is there to close it, and the program would
// wait for ever.
bool plat_box_can_show()
{
    const char* video = std::getenv("SDL_VIDEO_DRIVER");
    return video == nullptr || (std::strcmp(video, "dummy") != 0 && std::strcmp(video, "offscreen") != 0);
}
