// The dashboard's moving parts, drawn on the screen once a frame: the radar
// detector's lamp, the steering wheel's turned overlays and the driver's
// hand on it, and the instruments (needles or digital readouts), which are
// put together in the panel buffer only after the engine or the car's speed
// changed.

#include "scene_cockpit.h"

#include "scene_internal.h"
#include "timer.h"

#include <algorithm>

namespace {

// clang-format off
enum : int {
    E_HAND = 250, E_HAND_MASK = 251, E_NEEDLE_WHEEL = 256, E_NEEDLE_WHEEL_MASK = 257, E_PANEL = 262,
    E_RADAR_OFF = 264, E_RADAR_NEAR = 265, E_RADAR_BLINK = 270, E_WHEEL_LEFT = 272, E_WHEEL_RIGHT = 273,
    E_DIGIT = 274, E_SPEED_BAR = 284, E_RPM_BAR = 285,
};
// clang-format on

enum : uint8_t {
    WHEEL_LEFT = 0,
    WHEEL_CENTRE = 1,
    WHEEL_RIGHT = 2
};
enum : int {
    DASH_X = 0,
    DASH_Y = 1,
    DASH_HEIGHT = 2,
    DASH_WIDTH = 3,
    DASH_SPEEDO = 4,
    DASH_TACH = 6
};

constexpr int RADAR_AT = 88;  // the radar's position in draw_lists
constexpr int HAND_STEPS = 60;
constexpr uint16_t SLOW_NEEDLE_CAR = 2, SLOW_NEEDLE_START = 18;
constexpr uint8_t NEEDLE_COLOUR = 255;
constexpr int16_t DIGITS_Y = 32;
constexpr int16_t SPEED_HUNDREDS_X = 76, SPEED_TENS_X = 82, SPEED_ONES_X = 88;
constexpr int16_t RPM_TENS_X = 185, RPM_ONES_X = 191;

int16_t dash(int k) { return int16_t(img_get(P_dash_geometry, k)); }

void radar_lamp()
{
    int entry = E_RADAR_BLINK;
    if (img_get(P_stage_clock) & 8) {
        const uint16_t b = mem_rd16(img_at(P_draw_lists, RADAR_AT)), p = img_get(P_draw_position);
        entry = E_RADAR_OFF;
        if (b != 0 && uint16_t(b - 1) >= p) {
            snd_play_oneshot(img_ptr(P_sound_radar_beep));
            entry = E_RADAR_NEAR + uint16_t(b - p - 1) / 16;
        }
    }
    blit_copy_own(scene_sprite(entry));
}

// One state a frame toward where the steering points, through the centre.
void wheel()
{
    const int16_t steering = int16_t(img_get(P_steering));
    const uint8_t target = steering > 0 ? WHEEL_LEFT : (steering == 0 ? WHEEL_CENTRE : WHEEL_RIGHT);
    const uint8_t state = img_get(P_wheel_state);
    if (state == target)
        return;
    if (state != WHEEL_CENTRE) {
        blit_xor_own(scene_sprite(state == WHEEL_LEFT ? E_WHEEL_LEFT : E_WHEEL_RIGHT));
        img_set(P_wheel_state, WHEEL_CENTRE);
        return;
    }
    blit_xor_own(scene_sprite(target == WHEEL_LEFT ? E_WHEEL_LEFT : E_WHEEL_RIGHT));
    img_set(P_wheel_state, target);
}

// The hand follows the steering; what lay under it is put back first.
void hand()
{
    const int16_t steering = int16_t(img_get(P_steering));
    const uint16_t turn = uint16_t(steering < 0 ? -steering : steering);
    const int k = std::min(uint16_t(turn * 4) / 256, HAND_STEPS);
    const uint8_t dx = img_get(P_hand_dx_table, k);
    const uint16_t wx = img_get(P_wheel_x), wy = img_get(P_wheel_y);
    const int16_t x = int16_t(steering >= 0 ? wx - dx : wx + dx);
    const int16_t y = int16_t((wy & 0xFF00) | uint8_t(wy - img_get(P_hand_dy_table, k)));
    const farptr save = img_ptr(P_hand_save);
    if (img_get(P_hand_drawn))
        blit_copy_raw(save, img_get(P_hand_saved_x), img_get(P_hand_saved_y));
    // The save area starts on a byte of the screen.
    const int16_t sx = int16_t((x - 2) & -vk_build.pixels_per_byte), sy = int16_t(y - 2);
    img_set(P_hand_saved_x, sx);
    img_set(P_hand_saved_y, sy);
    grab_into_sprite_raw(save, sx, sy);
    blit_and_hot(scene_sprite(E_HAND_MASK), x, y);
    blit_or_hot(scene_sprite(E_HAND), x, y);
    img_set(P_hand_drawn, 1);
}

// A needle from its pivot (relative to the panel) to a tip (low byte x,
// high byte y on the screen).
void needle(int pivot, uint16_t tip)
{
    gfx_draw_line(dash(pivot), dash(pivot + 1), int16_t((tip & 0xFF) - dash(DASH_X)),
                  int16_t((tip >> 8) - dash(DASH_Y)), NEEDLE_COLOUR);
}

void needle_gauges(uint8_t s)
{
    int speed_at = std::min<int>(s, 160);
    if (img_get(P_selected_car) == SLOW_NEEDLE_CAR)
        speed_at = s < SLOW_NEEDLE_START ? 0 : std::min(s - SLOW_NEEDLE_START, 160);
    needle(DASH_SPEEDO, img_get(P_speedo_table, speed_at));
    const uint16_t rpm = std::min(img_get(P_rpm), img_get(P_rpm_limit));
    needle(DASH_TACH, img_get(P_tach_table, rpm >> 6));
    const int state = 2 * img_get(P_wheel_state);
    blit_and_clip_own(scene_sprite(E_NEEDLE_WHEEL_MASK + state));
    blit_or_clip_own(scene_sprite(E_NEEDLE_WHEEL + state));
}

void digit(int d, int16_t screen_x)
{
    blit_or_clip_hot(scene_sprite(E_DIGIT + d), int16_t(screen_x - dash(DASH_X)), DIGITS_Y);
}

void digital_gauges(uint8_t s)
{
    const farptr panel = img_get(P_panel_buffer);
    const int16_t w = dash(DASH_WIDTH), h = dash(DASH_HEIGHT);
    gfx_set_clip(panel, 0, w, int16_t(h - 2 * std::min<int>(s, 86) / 5 - 1), h);
    blit_or_clip_own(scene_sprite(E_SPEED_BAR));
    gfx_set_clip(panel, 0, w, 0, h);

    const uint16_t rpm = img_get(P_rpm);
    const int q = (std::min<uint16_t>(rpm, 7200) >> 3) / 100, d = q >> 1;
    int bar = E_RPM_BAR + d;
    if (VK_BUILD != VK_BUILD_EGA) {
        // One bar picture, cut at a byte of four pixels per step of q.
        gfx_set_clip(panel, 0, int16_t(w + q - 9), 0, h);
        bar = E_RPM_BAR;
    } else if (d == 0 || d == 4 || (q & 1)) {
        gfx_set_clip(panel, 0, int16_t(w + d - 4), 0, h);
        bar = E_RPM_BAR;
    }
    blit_or_clip_own(scene_sprite(bar));
    gfx_set_clip(panel, 0, w, 0, h);

    if (s > 99) {
        digit(1, SPEED_HUNDREDS_X);
        digit((s - 100) / 10 % 10, SPEED_TENS_X);
        digit((s - 100) % 10, SPEED_ONES_X);
    } else {
        if (s / 10 != 0)
            digit(s / 10, SPEED_TENS_X);
        digit(s % 10, SPEED_ONES_X);
    }
    if (rpm > 9999) {
        digit(9, RPM_TENS_X);
        digit(9, RPM_ONES_X);
        return;
    }
    const int t = rpm / 100;
    if (t / 10 != 0)
        digit(t / 10, RPM_TENS_X);
    digit(t % 10, RPM_ONES_X);
}

void instruments()
{
    gfx_select_target(img_get(P_panel_buffer));
    blit_copy_raw(scene_sprite(E_PANEL), 0, 0);
    const uint8_t s = uint8_t(img_get(P_speed) >> 8);
    if (img_get(P_instrument_flag) == 1)
        needle_gauges(s);
    else
        digital_gauges(s);
    select_screen();
    blit_copy_raw(mem_rd32(SCENE_PANEL_PICTURE_AT), dash(DASH_X), dash(DASH_Y));
}

}  // namespace

void draw_dashboard_dynamic()
{
    select_screen();
    radar_lamp();
    wheel();
    hand();
    if (img_get(P_rpm_dirty) == 1) {
        img_set(P_rpm_dirty, 0);
        instruments();
    }
}
