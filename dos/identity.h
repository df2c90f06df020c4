#pragma once

#include "build.h"

#include <cstdint>

// What the loader compares to tell the expected executable from any other
// file that happens to load. Only bytes whose content the game itself fixes
// belong here; the test executables are made from this same table, so a
// guessed entry would pass every test and still refuse a genuine copy.
struct vk_identity_entry {
    uint16_t ds_ega;     // place in the data segment of VKEGA.EXE
    uint16_t ds_cga;     // place in the data segment of VKCGA.EXE
    const char* bytes;
    uint16_t size;       // bytes compared, a text's terminating NUL included
    const char* note;    // where the content comes from
};

inline constexpr vk_identity_entry vk_identity[] = {
    {0x00F5, 0x0101, "CARS.TXT", 9,
     "cars_txt_name: the name under which the game flow opens the car list"},
};

inline constexpr uint16_t identity_ds(const vk_identity_entry& e)
{
    return VK_BUILD == VK_BUILD_EGA ? e.ds_ega : e.ds_cga;
}

// Offset in the loaded image, which starts at the load segment.
inline constexpr uint32_t identity_image_offset(const vk_identity_entry& e)
{
    return uint32_t(vk_build.dgroup - VK_LOAD_SEG) * 16 + identity_ds(e);
}
