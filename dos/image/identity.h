#pragma once

#include "build.h"
#include "place.h"

#include <cstdint>

// What the loader compares to tell the expected executable from any other
// file that happens to load. Only bytes whose content the game itself fixes
// belong here; the test executables are made from this same table, so a
// guessed entry would pass every test and still refuse a genuine copy.
struct vk_identity_entry {
    uint32_t linear;  // where the bytes lie once the image is loaded
    const char* bytes;
    uint16_t size;     // bytes compared, a text's terminating NUL included
    const char* note;  // where the content comes from
};

inline constexpr vk_identity_entry vk_identity[] = {
    {img_addr(P_cars_txt_name), "CARS.TXT", 9,
     "cars_txt_name: the name under which the game flow opens the car list"},
};

// Offset in the loaded image, which starts at the load segment.
inline constexpr uint32_t identity_image_offset(const vk_identity_entry& e)
{
    return e.linear - uint32_t(VK_LOAD_SEG) * 16;
}
