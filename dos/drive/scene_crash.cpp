// The two sequences that end a stage's driving: the windscreen cracking
// over seven frames after a crash, and the dealership pictures after the
// last stage; the wait for the player that both use; and the picture of a
// game lost with the last car.

#include "scene_cockpit.h"

#include "host.h"
#include "input.h"
#include "scene_internal.h"
#include "scene_road.h"

namespace {

enum : int {
    E_GAME_OVER = 36,
    E_DEALERSHIP = 38,
    E_DEALERSHIP_INSIDE = 39,
    E_WINDSCREEN = 263
};
constexpr int CRACK_FRAMES = 6;
constexpr uint8_t CRACK_COLOUR = 255;

// Crack data are bytes in the data segment, x halved.
uint8_t crack_byte(uint16_t at, int k) { return scene_ds8(at, k); }

void crack_line(uint16_t at, int k0, int k1)
{
    gfx_draw_line(int16_t(2 * crack_byte(at, k0)), crack_byte(at, k0 + 1), int16_t(2 * crack_byte(at, k1)),
                  crack_byte(at, k1 + 1), CRACK_COLOUR);
}

void finish_frame()
{
    draw_mirror_background();
    draw_road_mirror();
    draw_buffer_overlays();
    present_road_buffer();
}

bool demo() { return img_get(P_demo_flag) != 0; }

bool fire_held()
{
    const uint16_t code = input_poll_drive();
    return (code & DRIVE_FIRE) && (code & 0xFF00) != DRIVE_COMMAND;
}

#if VK_BUILD == VK_BUILD_EGA
// Straight onto the screen, the first picture under the windscreen.
void show_dealership(int entry, bool first)
{
    if (first)
        select_screen();
    blit_copy_clip_own(scene_sprite(entry));
    if (first)
        blit_and_clip_own(scene_sprite(E_WINDSCREEN));
}
#else
// Into the road buffer, the first picture under the overlays (the finish
// text stays away once the dealership is reached), then onto the screen.
void show_dealership(int entry, bool first)
{
    select_road_buffer();
    blit_copy_clip_own(scene_sprite(entry));
    if (first)
        draw_buffer_overlays();
    present_road_buffer();
}
#endif

}  // namespace

void wait_fire_button()
{
    if (demo())
        return;
    for (;;) {
        host_pump();
        const uint16_t code = input_poll_drive();
        if ((code & DRIVE_FIRE) || (code & 0xFF00) == DRIVE_COMMAND || (code & 0xFF) == 0xFF)
            return;
    }
}

void crash_windscreen_sequence()
{
    host_frame_begin();
    select_road_buffer();
    if (ROAD_NEEDS_CLEAR)
        gfx_clear_clip(8);
    fill_scenery_above_road();
    draw_road_main();
    // The sprites' unwind leaves its last clip behind.
    select_road_buffer();
    const uint16_t points = img_get(P_crack_first_points);
    for (int k = 0; k < img_get(P_crack_first_count); ++k)
        crack_line(points, 2 * k, 2 * k + 2);
    finish_frame();

    for (int j = 0; j < CRACK_FRAMES; ++j) {
        host_frame_begin();
        select_road_buffer();
        const uint16_t lines = img_get(P_crack_frames, j);
        for (int k = 0; k < img_get(P_crack_counts, j); ++k)
            crack_line(lines, 4 * k, 4 * k + 2);
        finish_frame();
    }
    // The last car's crash goes on to the game-over wait instead.
    if (img_get(P_lives) != 1)
        wait_fire_button();
}

void dealership_ending()
{
    img_set(P_dealership_reached, 1);
    show_dealership(E_DEALERSHIP, true);
    wait_fire_button();
    show_dealership(E_DEALERSHIP_INSIDE, false);
    while (fire_held())
        host_pump();
    wait_fire_button();
}

void scene_draw_game_over_pictures()
{
#if VK_BUILD == VK_BUILD_EGA
    blit_and_own(img_get(P_game_over_pictures, 0));
    blit_or_own(img_get(P_game_over_pictures, 1));
#else
    blit_or_own(scene_sprite(E_GAME_OVER));
#endif
}
