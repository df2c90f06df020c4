#pragma once

// Shared by the drawing files of the driving view: the stage buffers'
// companions in the image, sprite entries, the current target's planes and
// one projected step of a view.

#include "gfx_draw.h"
#include "place.h"
#include "scene_project.h"

#include <cstdint>

// The stage buffers' companions follow their far pointers in the image.
inline constexpr uint32_t SCENE_ROAD_PICTURE_AT = img_addr(P_road_buffer) + 4;
inline constexpr uint32_t SCENE_PANEL_PICTURE_AT = img_addr(P_panel_buffer) + 4;
inline constexpr uint32_t SCENE_GEARBOX_PICTURE_AT = img_addr(P_gearbox_buffer) + 4;
inline constexpr uint32_t SCENE_GEARBOX_X_AT = img_addr(P_gearbox_buffer) + 8;
inline constexpr uint32_t SCENE_GEARBOX_Y_AT = img_addr(P_gearbox_buffer) + 10;

// Entries by their EGA numbers; entry numbers from game data stay inside the
// table's segment.
inline farptr scene_sprite(int entry) { return img_get(P_sprite_table, vk_sprite_entry(entry)); }

inline farptr scene_road_buffer() { return img_get(P_road_buffer); }

// Words of the target state.
enum : int {
    SCENE_TW_PLANE0 = 1,
    SCENE_TW_ROW_TABLE = 5,
    SCENE_TW_CLIP_X0 = 6,
    SCENE_TW_CLIP_Y0 = 8
};

inline uint16_t scene_plane_seg(int plane) { return img_get(P_target_state, SCENE_TW_PLANE0 + plane); }
// Byte offset of row y in the current target's planes.
inline uint16_t scene_row_offset(int y)
{
    const uint16_t table = img_get(P_target_state, SCENE_TW_ROW_TABLE);
    return mem_rd16(uint32_t(VK_LOAD_SEG) * 16 + uint16_t(table + 2 * y));
}
// A byte of one plane of a buffer; offsets wrap inside the plane's segment.
inline uint32_t scene_plane_at(uint16_t seg, uint16_t row_off, int col)
{
    return uint32_t(seg) * 16 + uint16_t(row_off + col);
}

// Data-segment words and bytes at a view place plus a byte offset.
inline uint16_t scene_ds16(uint16_t off, int i = 0) { return mem_rd16(img_ds(uint16_t(off + i))); }
inline uint8_t scene_ds8(uint16_t off, int i = 0) { return mem_rd8(img_ds(uint16_t(off + i))); }

// Step i (= 2 x step number) of a view as the projection left it.
struct scene_step {
    int i;
    uint8_t row;
    int16_t centre, left_outer, left_inner, right_inner, right_outer;
    uint8_t event;
};

inline scene_step scene_step_at(const proj_view& v, int i)
{
    return {i,
            scene_ds8(v.step_rows, i),
            int16_t(scene_ds16(v.step_centres, i)),
            int16_t(scene_ds16(v.step_left_outer, i)),
            int16_t(scene_ds16(v.step_left_inner, i)),
            int16_t(scene_ds16(v.step_right_inner, i)),
            int16_t(scene_ds16(v.step_right_outer, i)),
            scene_ds8(v.step_events, i)};
}

// The sprites of a view, walked over its projected steps and drawn (the
// road rows are already drawn).
void scene_sprites_main();
void scene_sprites_mirror();
