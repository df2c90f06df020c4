#include "plat_box.h"

#include "plat.h"

bool plat_any_key_held()
{
    for (int scancode = 1; scancode < PLAT_SCANCODES; scancode++)
        if (plat->key_down(scancode))
            return true;
    return false;
}

// The game's clock runs on while the keys are waited for: its sound plays
// on, and closing the window ends the program as ever.
static void wait_for_keys_up(void (*pump)())
{
    const uint64_t end = plat->now_ns() + PLAT_BOX_KEY_WAIT_NS;
    while (plat_any_key_held() && plat->now_ns() < end)
        pump();
}

void plat_error_box(const char* text, void (*pump)())
{
    if (pump != nullptr)
        wait_for_keys_up(pump);
    plat->message_box("Velkaromba", text);
    if (pump != nullptr)
        wait_for_keys_up(pump);
}
