#pragma once

#include <cstdint>

// The three DOS programs are one source built three times; VK_BUILD picks
// which of these columns a build is made of. Every per-build difference
// that is a plain value lives in this one table.
#define VK_BUILD_EGA 1
#define VK_BUILD_CGA 2
#define VK_BUILD_HERC 3

#ifndef VK_BUILD
#error "VK_BUILD must be set to VK_BUILD_EGA, VK_BUILD_CGA or VK_BUILD_HERC"
#endif

struct vk_clip {
    uint16_t x0, x1;  // bytes
    uint16_t y0, y1;  // rows
};

struct vk_build_cfg {
    const char* exe_name;
    const char* check_label;
    uint16_t dgroup;                  // data segment of the loaded executable
    const char* identity_build_text;  // the "not the expected" wording
    const char* window_title;
    const char* usage_suffix;
    int frame_w, frame_h;
    uint32_t screen_target;  // far pointer of the screen drawing target
    int start_palette;       // -1: none set at start
    int pixels_per_byte;
    const char* packed_ext;
    uint16_t first_archive_reserve;  // paragraphs
    bool near_data_file;
    uint16_t picture_buffer_w, picture_buffer_h;
    uint8_t bright_text;
    uint8_t quit_text, quit_back;
    uint16_t intro_reserve;
    uint16_t showroom_reserve;
    uint16_t stage_reserve;
    uint16_t stage_extra_reserve_1, stage_extra_reserve_2;  // 0: no such archive
    vk_clip road_clip;
    vk_clip mirror_clip;
    uint8_t scores_title;     // the table's title colour
    uint16_t scores_reserve;  // the name entry's and the table's archives
    uint8_t credits_head, credits_head_back;
    uint16_t car_reserve;      // the car's archive of a stage
    uint16_t results_reserve;  // the results screen's own archive
};

inline constexpr uint16_t VK_LOAD_SEG = 0x1000;

#if VK_BUILD == VK_BUILD_EGA
// clang-format off
inline constexpr vk_build_cfg vk_build = {
    "VKEGA.EXE", "EGA", 0x1C9A, "VKEGA.EXE (EGA build of Velkaromba 1987)",
    "Velkaromba (EGA)", "", 320, 200, 0x10005A7Cu, 204, 8, ".pes", 9937, false,
    40, 200, 15, 15, 1, 2000, 4250, 7812, 6062, 4000,
    {0, 40, 19, 111}, {30, 40, 27, 44},
    12, 2000, 15, 1,
    2000, 2000,
};
// clang-format on
#elif VK_BUILD == VK_BUILD_CGA || VK_BUILD == VK_BUILD_HERC
// clang-format off
inline constexpr vk_build_cfg vk_build = {
    "VKCGA.EXE",
#if VK_BUILD == VK_BUILD_CGA
    "CGA",
#else
    "Hercules",
#endif
    0x1A8A, "VKCGA.EXE (CGA build of Velkaromba 1987)",
#if VK_BUILD == VK_BUILD_CGA
    "Velkaromba (CGA)", "", 320, 200,
#else
    "Velkaromba (Hercules)", " [--monitor green|amber|white]", 640, 300,
#endif
    0x10005750u, -1, 4, ".cmp", 5437, true,
    80, 200, 3, 2, 1, 1000, 2312, 2312, 0, 0,
    {0, 80, 19, 111}, {60, 80, 27, 44},
    1, 1000, 2, 1,
    1000, 1000,
};
// clang-format on
#else
#error "unknown VK_BUILD"
#endif

// Sprite entries are named by their EGA numbers. The CGA game has no entry
// 37 (the game-over mask), so from 38 on its entries are one lower.
constexpr int vk_sprite_entry(int ega_entry)
{
    return VK_BUILD != VK_BUILD_EGA && ega_entry >= 38 ? ega_entry - 1 : ega_entry;
}
// Where each of the stage's sprite name lists starts in sprite_table: EGA
// three scenery lists and two of the car's; the 2-bit games have one
// scenery list less.
#if VK_BUILD == VK_BUILD_EGA
inline constexpr int vk_sprite_list_starts[] = {0, 117, 167, 249, 274};
#else
inline constexpr int vk_sprite_list_starts[] = {vk_sprite_entry(0), vk_sprite_entry(117), vk_sprite_entry(249),
                                                vk_sprite_entry(274)};
#endif

// The image, placed at the load segment, may reach up to the end of the data
// segment's 64 KB.
inline constexpr uint32_t VK_MAX_IMAGE = uint32_t(vk_build.dgroup) * 16;
