#include "shape.h"
#include "showroom.h"

#include "agfx.h"
#include "amem.h"
#include "amigados.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "random.h"
#include "sfx.h"
#include "textscan.h"
#include "var.h"
#include "video.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

// Car choice: the player moves through the cars with the joystick, each
// shown with a transition, and fire chooses one. The cars' pictures are
// loaded once and kept until a car is chosen or the showroom gives up.

namespace {

constexpr int16_t JOY_UP = 1, JOY_DOWN = 5;
constexpr uint32_t DEMO_TIMEOUT = 540, TIMEOUT = 6000;
constexpr int STEM_CHARS = 48;

uint32_t view_a() { return var_addr(V_view_a); }
uint32_t view_b() { return var_addr(V_view_b); }
uint32_t now() { return uint32_t(var_get(V_vbl_count)); }

// The car's file name: its Cars.Txt line and the ending.
void car_file(int car, const char* ending, char* name, size_t size)
{
    char stem[STEM_CHARS + 1];
    amem_cstr(amem_rd32(var_addr(V_car_table) + 32 + 4 * uint32_t(car)), stem, sizeof stem);
    std::snprintf(name, size, "%s%s", stem, ending);
}

// Empties the cache but for one picture, which is about to be shown.
void car_pics_free_all_but(uint32_t keep)
{
    uint32_t slot = 0;
    for (int i = 0; i < CAR_PIC_SLOTS && keep != 0; i++)
        for (uint32_t at : {var_at(V_car_st_pics, i), var_at(V_car_sb_pics, i)})
            if (amem_rd32(at) == keep) slot = at;
    if (slot != 0) amem_wr32(slot, 0);
    car_pics_free_all();
    if (slot != 0) amem_wr32(slot, keep);
}

// A file loaded, or when that fails loaded once more after the cache was
// emptied but for keep.
uint32_t load_retry_keeping(const char* name, uint32_t keep)
{
    uint32_t pic = load_file(name);
    if (pic == 0) {
        car_pics_free_all_but(keep);
        pic = load_file(name);
    }
    return pic;
}

// The cached picture of the car, loaded when it is not; a car past the
// cache's slots has none. keep: the car's other picture, which a retry
// must not free.
uint32_t car_picture(int car, const char* ending, int st_or_sb, uint32_t keep)
{
    if (car < 0 || car >= CAR_PIC_SLOTS) return 0;
    const uint32_t slot = (st_or_sb == 0 ? var_at(V_car_st_pics, car) : var_at(V_car_sb_pics, car));
    if (amem_rd32(slot) != 0) return amem_rd32(slot);
    char name[STEM_CHARS + 8];
    car_file(car, ending, name, sizeof name);
    const uint32_t pic = load_retry_keeping(name, keep);
    amem_wr32(slot, pic);
    return pic;
}

int wrap(int car, int step)
{
    const int count = var_get(V_car_count);
    if (count <= 0) return 0;
    return (car + step + count) % count;
}

int16_t leave(int16_t result)
{
    car_pics_free_all();
    poll_input();
    view_clear(view_a());
    show_view(view_a());
    showroom_display_free();
    return result;
}

uint32_t upper_of(uint32_t view) { return amem_rd32(view + View::ViewPort); }

void merge(uint32_t view)
{
    gfx_MakeVPort(view, upper_of(view));
    gfx_MrgCop(view);
}

}  // namespace

uint32_t load_file_retry(const char* name) { return load_retry_keeping(name, 0); }

void show_car(int car, uint32_t view, int direction)
{
    if (direction == 1) scroll_out_down(var_get(V_front_view));
    if (direction == -1) scroll_out_up(var_get(V_front_view));
    const uint32_t st = car_picture(car, ".ST", 0, 0);
    const uint32_t sb = car_picture(car, ".SB", 1, st);
    if (st == 0)
        view_clear(view);
    else
        ilbm_to_view(st, view);
    sb_load_ilbm(sb, view);
    if (direction == 0) show_view(view);
    if (direction == 1) scroll_in_down(view);
    if (direction == -1) scroll_in_up(view);
}

void showroom_drive_away(int car)
{
    fade_plate_colours();
    view_copy(var_get(V_front_view), var_get(V_back_view));
    merge(var_get(V_back_view));
    poll_input();
    char name[STEM_CHARS + 8];
    car_file(car, ".ST.Shp", name, sizeof name);
    const uint32_t shapes_file = load_file_chip(name);
    poll_input();
    car_file(car, ".SS", name, sizeof name);
    const uint32_t script = load_file(name);
    const uint32_t script_len = script == 0 ? 0 : var_get(V_last_file_len);
    poll_input();
    const uint32_t starter = load_file_chip("sfx/Starter");
    poll_input();
    uint32_t shapes[DRIVE_SHAPES];
    int16_t n = 0, m = 0;
    showroom_ss_read_script(script, script_len, shapes_file, shapes, n, m);
    auto shape = [&](int i) { return i >= 0 && i < DRIVE_SHAPES ? shapes[i] : 0u; };
    set_clip_full();
    show_view(var_get(V_front_view));
    if (var_get(V_sound_enabled) != 0) play_sample(starter, 3, 64);
    int i = 6;
    int32_t s = 0, v = 0;
    // A frame before the car moves only holds the picture once no shape is
    // left to draw; a damaged script's count would hold it for over an
    // hour, so the car moves after the last shape that is kept.
    const int moves_at = std::min<int>(m, DRIVE_SHAPES);
    bool driving = i >= moves_at;
    uint32_t last = now();
    for (bool final_frame = false; !final_frame && var_get(V_abort_request) == 0;) {
        const uint32_t view = var_get(V_back_view);
        uint32_t ticks = 9;
        if (!driving) {
            draw_shape_on_view(shape(i), view);
            driving = ++i >= moves_at;
        } else {
            ticks = 2;
            amem_wr16(upper_of(view) + ViewPort::DxOffset, uint16_t(-s));
            const int wheel = (s + 4) / 5 % 3;
            draw_shape_on_view(shape(wheel), view);
            draw_shape_on_view(shape(3 + wheel), view);
            merge(view);
            s += v >> 16;
            v += 12000;
            if (i < n) draw_shape_on_view(shape(i++), view);
            final_frame = s >= 320;
        }
        show_view(view);
        gfx_WaitTOF();
        while (now() - last < ticks) gfx_WaitTOF();
        last = now();
        poll_input();
    }
    for (uint32_t view : {view_a(), view_b()}) {
        amem_wr16(upper_of(view) + ViewPort::DxOffset, 0);
        view_clear(view);
        merge(view);
    }
    free_mem(shapes_file);
    free_mem(script);
    wait_frames(10);
    sfx_stop_channel(3);
    free_mem(starter);
}

int16_t car_select()
{
    showroom_display_init();
    bool fire_released = joy_fire() == 0, dir_released = joy_dir() == 0;
    int car = 0, direction = 0;
    for (;;) {
        show_car(car, var_get(V_back_view), direction);
        bool next_car = false;
        while (!next_car) {
            const uint32_t start = now();
            const uint32_t timeout = var_get(V_demo_mode) != 0 ? DEMO_TIMEOUT : TIMEOUT;
            bool restart = false;
            while (!restart && !next_car) {
                poll_input();
                if (var_get(V_abort_request) != 0) return leave(-1);
                if (joy_fire() != 0) {
                    if (fire_released) {
                        var_set(V_demo_mode, 0);
                        car_pics_free_all();
                        poll_input();
                        if (var_get(V_abort_request) == 0) showroom_drive_away(car);
                        view_clear(view_a());
                        show_view(view_a());
                        showroom_display_free();
                        return int16_t(car);
                    }
                } else {
                    fire_released = true;
                }
                if (quit_requested() != 0) return leave(-1);
                const int16_t code = joy_dir();
                if (code != 0) var_set(V_demo_mode, 0);
                if (code == 0) dir_released = true;
                if (dir_released && (code == JOY_DOWN || code == JOY_UP)) {
                    direction = code == JOY_DOWN ? 1 : -1;
                    car = wrap(car, direction);
                    dir_released = false;
                    next_car = true;
                    continue;
                }
                rand16();
                dos_Delay(5);
                if (var_get(V_joy_code) != 0) {
                    restart = true;
                    continue;
                }
                if (now() - start < timeout) continue;
                if (var_get(V_demo_mode) == 0 || car + 1 >= var_get(V_car_count)) return leave(-1);
                car++;
                show_car(car, var_get(V_back_view), 1);
                restart = true;
            }
        }
    }
}
