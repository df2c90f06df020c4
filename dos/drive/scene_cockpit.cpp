// The targets of a driving frame, what is laid over the road buffer before
// it goes onto the screen (windscreen, police stop, finish text), and the
// gear box beside the dashboard.

#include "scene_cockpit.h"

#include "build.h"
#include "scene_internal.h"

namespace {

// clang-format off
enum : int { E_POLICE_STOP = 40, E_BOX_PANEL = 252, E_GEARBOX = 253, E_LEVER = 254, E_LEVER_MASK = 255,
             E_WINDSCREEN = 263 };
// clang-format on

enum : uint8_t {
    GAME_FINISH = 2,
    POLICE_STOPPED = 6
};
constexpr uint16_t LAST_STAGE = 4;
constexpr int16_t FINISH_TEXT_ROW = 80;
constexpr size_t FINISH_TEXT_BYTES = 34;

// The finish text of the stage, copied out with the row's length bound.
void draw_finish_text(int which)
{
    char text[FINISH_TEXT_BYTES + 1];
    const uint32_t at = img_at(P_finish_texts, which);
    for (size_t k = 0; k < FINISH_TEXT_BYTES; ++k)
        text[k] = char(mem_rd8(at + uint32_t(k)));
    text[FINISH_TEXT_BYTES] = 0;
    gfx_set_text_colours(3, 0);
    draw_text_centered(text, FINISH_TEXT_ROW);
}

void hide_gear_box() { blit_copy_own(scene_sprite(E_BOX_PANEL)); }

// The box with the lever where it stands, put together in its buffer and
// copied onto the screen.
void show_gear_box()
{
    img_set(P_lever_dirty, 0);
    const int16_t box_x = int16_t(mem_rd16(SCENE_GEARBOX_X_AT)), box_y = int16_t(mem_rd16(SCENE_GEARBOX_Y_AT));
    gfx_select_target(img_get(P_gearbox_buffer));
    blit_copy_clip_raw(scene_sprite(E_GEARBOX), 0, 0);
    const int16_t x = int16_t(img_get(P_lever_x) - box_x), y = int16_t(img_get(P_lever_y) - box_y);
    blit_and_clip_hot(scene_sprite(E_LEVER_MASK), x, y);
    blit_or_clip_hot(scene_sprite(E_LEVER), x, y);
    select_screen();
    blit_copy_raw(mem_rd32(SCENE_GEARBOX_PICTURE_AT), box_x, box_y);
}

}  // namespace

void select_screen() { gfx_select_target(vk_build.screen_target); }

void select_road_buffer()
{
    const farptr road = scene_road_buffer();
    const vk_clip& c = vk_build.road_clip;
    gfx_select_target(road);
    gfx_set_clip(road, int16_t(c.x0), int16_t(c.x1), int16_t(c.y0), int16_t(c.y1));
}

void present_road_buffer()
{
    select_screen();
#if VK_BUILD == VK_BUILD_EGA
    const farptr screen = vk_build.screen_target;
    const auto clip = [](int k) { return int16_t(img_get(P_target_state, SCENE_TW_CLIP_X0 + k)); };
    gfx_set_clip(screen, clip(0), clip(1), clip(2), int16_t(vk_build.road_clip.y1));
    blit_copy_clip_own(mem_rd32(SCENE_ROAD_PICTURE_AT));
#else
    // The screen's clip stays as the stage set it; the picture comes from
    // the buffer, as the pointer after it holds the row-table offset.
    blit_copy_clip_own(gfx_buffer_picture(scene_road_buffer()));
#endif
}

void draw_buffer_overlays()
{
    select_road_buffer();
    blit_and_clip_own(scene_sprite(E_WINDSCREEN));
    if (img_get(P_police_state) == POLICE_STOPPED && img_get(P_police_counter) == 0)
        blit_copy_clip_own(scene_sprite(E_POLICE_STOP));
    if (img_get(P_game_state) != GAME_FINISH)
        return;
    const bool last_stage = img_get(P_stage_index) == LAST_STAGE;
    if (last_stage && img_get(P_dealership_reached) != 0)
        return;
    draw_finish_text(last_stage ? 1 : 0);
}

void draw_gear_box()
{
    select_screen();
    const uint8_t shown = img_get(P_gearbox_shown);
    if (shown != img_get(P_gearbox_shown_prev)) {
        img_set(P_gearbox_shown_prev, shown);
        if (shown == 0)
            hide_gear_box();
        else
            show_gear_box();
        return;
    }
    if (shown == 0) {
        // Shown for a while after fire: the timer counts frames down.
        const uint8_t timer = img_get(P_gearbox_timer);
        if (timer == 0)
            return;
        img_set(P_gearbox_timer, uint8_t(timer - 1));
        if (timer == 1) {
            hide_gear_box();
            return;
        }
    }
    if (img_get(P_lever_dirty) == 1)
        show_gear_box();
}
