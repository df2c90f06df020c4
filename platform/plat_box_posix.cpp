#include "plat_box.h"

#include <cstdlib>

// Where windows come from X11 or Wayland, a box needs a display named:
// without one none could show, and the helper programs SDL falls back on
// could block. Elsewhere (macOS, Android) the system itself draws it.
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
constexpr bool NEEDS_NAMED_DISPLAY = true;
#else
constexpr bool NEEDS_NAMED_DISPLAY = false;
#endif

static bool named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != 0;
}

bool plat_box_can_show() { return !NEEDS_NAMED_DISPLAY || named("DISPLAY") || named("WAYLAND_DISPLAY"); }
