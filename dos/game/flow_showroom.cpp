// The showroom: the cars of CARS.TXT one at a time in the top 88 rows,
// sliding in and out as the player steps through them, the chosen car's
// drive out of the showroom, and the credits screen.

#include "flow.h"

#include "build.h"
#include "gfx_draw.h"
#include "input.h"
#include "place.h"
#include "res.h"
#include "stage.h"
#include "textfile.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int16_t SHOW_ROWS = 88;  // the showroom's part of the screen
constexpr int16_t SCREEN_ROWS = 200;
constexpr uint16_t SELECT_TIMEOUT = 12000, ATTRACT_TURN = 400;
constexpr uint16_t FRAME_TICKS = 30, DRIVE_TICKS = 6, DRIVEN_OUT_WAIT = 100;
constexpr int DRIVEN_OFF = 319;  // travel that ends the drive
constexpr int WHEEL_SHAPES = 3, BODY_FRAMES = 20;
constexpr int WHEEL_LINE = 30, BODY_LINE = 130;  // line buffers of the script
constexpr uint16_t CREDITS_TIMEOUT = 1000;
constexpr int16_t CREDITS_ROWS[17] = {0, 36, 112, 148, 12, 20, 48, 56, 64, 72, 80, 88, 96, 124, 132, 160, 168};
constexpr int CREDITS_HEADS = 4;

std::string car_name(int car) { return dos_img_string(img_ds(img_get(P_car_name_table, car)), CAR_NAME_LEN); }

int next_car(int n) { return n + 1 >= img_get(P_car_name_count) ? 0 : n + 1; }
// With no car at all the list has nowhere to go but the first place.
int previous_car(int n) { return n > 0 ? n - 1 : std::max(int(img_get(P_car_name_count)) - 1, 0); }

int16_t screen_bytes() { return int16_t(vk_build.picture_buffer_w); }

void clip_screen(int16_t rows)
{
    gfx_set_clip(vk_build.screen_target, 0, screen_bytes(), 0, rows);
}

void wait_ticks(uint16_t n)
{
    set_deadline(n);
    wait_deadline();
}

#if VK_BUILD == VK_BUILD_EGA
// One row of the window's slide, a tick apart: direction 1 moves the
// window down and fills its top row, -1 moves it up and fills its bottom
// row, from row `row` of picture (0: nothing filled).
void slide_row(int direction, farptr picture, uint16_t row)
{
    wait_ticks(1);
    const int16_t w = screen_bytes();
    if (direction > 0)
        gfx_scroll_window(0, SHOW_ROWS - 1, uint16_t(w), SHOW_ROWS - 1, int16_t(-w), picture, row);
    else
        gfx_scroll_window(0, 0, uint16_t(w), SHOW_ROWS - 1, w, picture, row);
}

// Step i of the old car leaving and of the new one coming in.
void slide_out(int direction, farptr, int) { slide_row(direction, 0, 0); }
void slide_in(int direction, farptr picture, int i)
{
    slide_row(direction, picture, uint16_t(direction > 0 ? SHOW_ROWS - 1 - i : i));
}
#else
// The 2-bit builds slide by drawing the whole picture a row further each
// tick, clipped to the window, instead of scrolling it.
void slide_out(int direction, farptr old, int i)
{
    wait_ticks(1);
    blit_copy_clip_raw(old, 0, int16_t(direction * i));
}
void slide_in(int direction, farptr picture, int i)
{
    wait_ticks(1);
    blit_copy_clip_raw(picture, 0, int16_t(-direction * (SHOW_ROWS - 1 - i)));
}
#endif

// The showroom archive of the car and its three pictures; the background
// and the car go into the picture buffer, the name plate is returned.
farptr build_showroom(int car)
{
    const uint32_t name = img_addr(P_showroom_archive_name);
    char text[img_size(P_showroom_archive_name)];
    std::snprintf(text, sizeof text, "%ssb%s", car_name(car).c_str(), vk_build.packed_ext);
    std::memcpy(mem + name, text, std::strlen(text) + 1);
    const farptr archive = load_archive(name, vk_build.showroom_reserve);
    img_set(P_showroom_archive, archive);
    img_set(P_showroom_background, res_find(archive, img_at(P_showroom_picture_names, 0)));
    const farptr plate = res_find(archive, img_at(P_showroom_picture_names, 1));
    const farptr body = res_find(archive, img_at(P_showroom_picture_names, 2));
    gfx_select_target(img_get(P_picture_buffer));
    gfx_clear_clip(0);
    blit_copy_own(img_get(P_showroom_background));
    blit_copy_own(body);
    return plate;
}

// The car the player ends the selection with, or the one the time-out
// takes.
int take_car(int n, bool by_timeout)
{
    showroom_drive_away(n);
    img_set(P_selected_car, uint16_t(n));
    img_set(P_car_by_timeout, by_timeout ? 1 : 0);
    snd_stop_oneshot();
    return by_timeout ? -1 : 0;
}

// Attract mode: a few cars go by on their own. A key ends attract mode and
// is handed back to be acted on; -1 when the turns ran out without one.
int attract_turns(int& n)
{
    const int turns = (crt_rand() & 3) + 5;
    for (int t = 0; t < turns; t++) {
        set_deadline(ATTRACT_TURN);
        if (const int k = menu_key(); k != -1) {
            img_set(P_demo_flag, 0);
            return k;
        }
        n = next_car(n);
        show_car(n, -1);
    }
    return -1;
}

}  // namespace

void show_car(int car, int direction)
{
    const farptr screen = vk_build.screen_target;
    gfx_select_target(screen);
    clip_screen(SHOW_ROWS);
    const farptr old = direction != 0 ? gfx_buffer_picture(img_get(P_picture_buffer)) : 0;
    for (int i = 0; direction != 0 && i < SHOW_ROWS; i++)
        slide_out(direction, old, i);
    const farptr plate = build_showroom(car);
    gfx_select_target(screen);
    clip_screen(SHOW_ROWS);
    const farptr picture = gfx_buffer_picture(img_get(P_picture_buffer));
    if (direction == 0)
        blit_copy_clip_own(picture);
    for (int i = 0; direction != 0 && i < SHOW_ROWS; i++)
        slide_in(direction, picture, i);
    clip_screen(SCREEN_ROWS);
    blit_copy_own(plate);
}

int car_select()
{
    gfx_clear_screen(0);
    snd_play_oneshot(img_get(P_snd_showroom));
    show_car(0, 0);
    int n = 0;
    for (;;) {
        set_deadline(SELECT_TIMEOUT);
        kbd_flush();
        const int k = img_get(P_demo_flag) != 0 ? attract_turns(n) : menu_key();
        // clang-format off
        switch (k) {
        case KEY_ESC: snd_stop_oneshot(); return 1;
        case KEY_ENTER: return take_car(n, false);
        case KEY_UP: n = next_car(n); show_car(n, -1); break;
        case KEY_DOWN: n = previous_car(n); show_car(n, 1); break;
        case -1: return take_car(n, true);
        default: break;
        }
        // clang-format on
    }
}

char* read_line_strip(char* text, int size, flow_text* reader)
{
    const size_t at = reader->pos;
    if (flow_text_gets(text, size, reader) == nullptr)
        return nullptr;
    text[reader->pos - at - 1] = '\0';
    return text;
}

void showroom_drive_away(int car)
{
    const std::string script = car_name(car) + ".ss";
    flow_text text;
    if (!flow_text_open(&text, script.c_str()))
        fatal("%s", {dos_img_text(img_addr(P_ss_missing_text))});
    int frames = 0, start = 0;
    flow_text_scan_2d(&text, &frames, &start);
    // Cleared first: the name lists are read four bytes at a time up to a
    // NUL, past the end of a short line.
    char wheels_a[WHEEL_LINE] = {}, wheels_b[WHEEL_LINE] = {}, body[BODY_LINE] = {};
    read_line_strip(wheels_a, WHEEL_LINE, &text);
    read_line_strip(wheels_b, WHEEL_LINE, &text);
    read_line_strip(body, BODY_LINE, &text);
    flow_text_close(&text);

    const farptr archive = img_get(P_showroom_archive);
    farptr shapes_a[WHEEL_SHAPES], shapes_b[WHEEL_SHAPES], shapes_body[BODY_FRAMES];
    const int n_a = flow_find_list(archive, wheels_a, shapes_a, WHEEL_SHAPES);
    const int n_b = flow_find_list(archive, wheels_b, shapes_b, WHEEL_SHAPES);
    const int n_body = flow_find_list(archive, body, shapes_body, BODY_FRAMES);
    // The car sets off once the script's start count of frames is shown,
    // frames not found taking their time as well, but never later than the
    // last frame the script counts or names: a start count beyond them all
    // would keep the player waiting on nothing. Nor is a count past the
    // frames a script can name waited out: 30000 of them would hold the
    // showroom, which no key leaves, for hours.
    const int starts_after = std::min(start, std::max(std::min(frames, BODY_FRAMES), n_body));

    const farptr buffer = img_get(P_picture_buffer);
    const farptr screen = vk_build.screen_target;
    const farptr picture = gfx_buffer_picture(buffer);
    gfx_select_target(buffer);
    gfx_clear_clip(0);
    blit_copy_own(img_get(P_showroom_background));
    int x = 0, frame = 0, speed = 0;
    bool driving = false, gone = false;
    while (!gone) {
        gfx_select_target(buffer);
        if (driving) {
            if (x % 3 < n_b)
                blit_copy_own(shapes_b[x % 3]);
            if ((x + 4) / 5 % 3 < n_a)
                blit_copy_own(shapes_a[(x + 4) / 5 % 3]);
            set_deadline(DRIVE_TICKS);
            x += speed >> 4;
            gone = x > DRIVEN_OFF;
            speed += 10;
        }
        if (!driving || frame < frames) {
            if (frame < n_body)
                blit_copy_clip_own(shapes_body[frame]);
            set_deadline(FRAME_TICKS);
            frame++;
            driving = driving || frame >= starts_after;
        }
        gfx_select_target(screen);
        clip_screen(SHOW_ROWS);
        blit_copy_clip_raw(picture, int16_t(-x), 0);
        wait_deadline();
    }
    clip_screen(SCREEN_ROWS);
    wait_ticks(DRIVEN_OUT_WAIT);
}

int credits_show()
{
    gfx_clear_screen(0);
    gfx_select_target(vk_build.screen_target);
    const auto texts = img_parts(P_credits_texts);
    for (size_t k = 0; k < texts.size(); k++) {
        if (k < CREDITS_HEADS)
            gfx_set_text_colours(vk_build.credits_head, vk_build.credits_head_back);
        else
            gfx_set_text_colours(vk_build.bright_text, 0);
        draw_text_centered(dos_img_string(texts[k]).c_str(), CREDITS_ROWS[k]);
    }
    set_deadline(CREDITS_TIMEOUT);
    return menu_key();
}
