/*
 * Plays the title sequence and tells the caller whether it ran to its end or was cut short.
 * run_intro hands three empty block addresses to intro_body, which loads the shapes and two
 * samples into them and leaves early on fire or a quit request; run_intro then resets the display
 * and frees the blocks whichever way it ended. In between, the bull, the car and the logo each run
 * their own frame loop over the two views, drawing or moving one and then showing it. Those loops
 * pace themselves by ticks and notice fire only after they end.
 */
#include "intro.h"

#include "agfx.h"
#include "amem.h"
#include "amigados.h"
#include "arast.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "random.h"
#include "sfx.h"
#include "shape.h"
#include "song.h"
#include "var.h"
#include "video.h"

#include <initializer_list>

// The title sequence. Its pictures are decoded into the view that is not
// shown and brought in by dissolves; its timing counts ticks of vbl_count
// from marks noted along the way.

namespace {

constexpr uint32_t BULL = 0x62756C6C;  // "bull"
constexpr uint32_t KEYS = 0x4B455953;  // "KEYS"
// The last three are first indices into V_intro_car_shapes: five front wheels, five rear wheels,
// then 33 windows. The last window is 10 + 32 = 42, the end of the 43 entries.
constexpr int INTRO_CAR_SHAPES = 43, FRONT_WHEELS = 0, REAR_WHEELS = 5, WINDOWS = 10;
constexpr int LAST_SLOW_WINDOW = 25, LAST_WINDOW = 32;

uint32_t view_a() { return var_addr(V_view_a); }
uint32_t view_b() { return var_addr(V_view_b); }
uint32_t now() { return uint32_t(var_get(V_vbl_count)); }

bool fire_or_quit() { return joy_fire() != 0 || quit_requested() != 0; }

// The intro's own wait: true when fire or the quit request cut it short.
bool wait_until(uint32_t mark)
{
    // The signed difference ends the wait at once for a mark already past and holds across a wrap
    // of the counter.
    while (int32_t(now() - mark) < 0) {
        // The number is dropped; drawing it makes later random numbers depend on how long the wait
        // lasted.
        rand16();
        poll_input();
        if (fire_or_quit()) return true;
        gfx_WaitTOF();
    }
    return false;
}

// The animations' wait: fire is noticed only once they end.
void frame_wait(uint32_t since, uint32_t ticks)
{
    while (now() - since < ticks) gfx_WaitTOF();
}

uint32_t viewport_of(uint32_t view) { return amem_rd32(view + View::ViewPort); }

void merge(uint32_t view)
{
    // A changed viewport offset shows only after the copper list has been built again and merged.
    gfx_MakeVPort(view, viewport_of(view));
    gfx_MrgCop(view);
}

void picture_into(const char* name, uint32_t view)
{
    const uint32_t pic = load_file(name);
    ilbm_to_view(pic, view);
    free_mem(pic);
}

uint32_t bitmap_planes(uint32_t view)
{
    return amem_rd32(viewport_of(view) + ViewPort::RasInfo) == 0
               ? 0
               : amem_rd32(amem_rd32(viewport_of(view) + ViewPort::RasInfo) + RasInfo::BitMap) + BitMap::Planes;
}

int16_t header_x(uint32_t shape) { return shape == 0 ? 0 : int16_t(amem_rd16(shape + Shape::X)); }
int16_t header_y(uint32_t shape) { return shape == 0 ? 0 : int16_t(amem_rd16(shape + Shape::Y)); }

bool sound_on() { return var_get(V_sound_enabled) != 0; }

// Steps 2 to 10 of the sequence; true when it was cut short.
bool intro_body(uint32_t& shapes, uint32_t& jingle, uint32_t& starter)
{
    view_clear(view_a());
    show_view(view_a());
    shapes = load_file_chip("pics/TitleCar.Shp");
    jingle = load_file_chip("sfx/Tovarine");
    picture_into("pics/Title2", view_b());
    view_copy_palette(view_b(), view_a());
    view_dissolve(view_b(), view_a());
    poll_input();
    if (sound_on()) song_set_volume(7, 0x7000);
    intro_tovarine_bull(shapes);
    poll_input();
    if (fire_or_quit()) return true;
    if (sound_on()) play_sample(jingle, 3, 64);
    // Noted where the jingle starts, so the wait for mark + 200 further down includes the jingle
    // and the loading and lasts only for what is left.
    const uint32_t mark = now();
    if (fire_or_quit()) return true;
    while (sfx_channel_busy(3) != 0) gfx_WaitTOF();
    if (fire_or_quit()) return true;
    poll_input();
    song_set_volume(32, 0x9000);
    const uint32_t title = load_file("pics/Title4");
    poll_input();
    ilbm_to_view(title, view_b());
    free_mem(title);
    show_view(view_a());
    starter = load_file_chip("sfx/Starter");
    poll_input();
    if (wait_until(mark + 200)) return true;
    view_dissolve(0, view_a());
    poll_input();
    view_copy_palette(view_b(), view_a());
    if (sound_on()) song_set_volume(7, 0x3500);
    view_dissolve(view_b(), view_a());
    poll_input();
    if (wait_until(now() + 80)) return true;
    if (sound_on()) play_sample(starter, 3, 64);
    if (fire_or_quit()) return true;
    poll_input();
    intro_velkaromba_car(shapes);
    song_set_volume(32, 0x9000);
    if (wait_until(now() + 5)) return true;
    show_view(view_b());
    const uint32_t logo = load_file("pics/Title3");
    poll_input();
    ilbm_to_view(logo, view_a());
    free_mem(logo);
    poll_input();
    intro_velkaromba_logo(shapes);
    if (wait_until(now() + 300)) return true;
    view_dissolve(0, view_b());
    poll_input();
    return quit_requested() != 0;
}

}  // namespace

// Walks a list of longs: 0 ends it, 1 to 5 set the mode, and a larger value is a shape's tag. Mode
// 1 stores the shape's address and mode 2 a mask made from it, each taking the next table slot;
// tags under modes 3 to 5 take none. A full table stops the storing but not the walk, because the
// result is the address where the list ends.
uint32_t res_find_list(uint32_t file, uint32_t list, uint32_t table, uint32_t arena, int table_longs)
{
    int mode = 1, stored = 0;
    uint32_t at = list;
    // A list without its 0 ends where the image does.
    for (; at <= AMEM_SIZE - 4; at += 4) {
        const uint32_t v = amem_rd32(at);
        if (v == 0) break;
        if (v <= 5) {
            mode = int(v);
            continue;
        }
        if (mode > 2 || stored >= table_longs) continue;
        const uint32_t shape = find_shape(file, v);
        amem_wr32(table + 4 * uint32_t(stored++), mode == 1 ? shape : make_mask(arena, shape));
    }
    return at;
}

void intro_tovarine_bull(uint32_t shapes)
{
    const uint32_t bull = find_shape(shapes, BULL);
    const int16_t end_x = header_x(bull), y = header_y(bull);
    set_clip_full();
    show_view(view_a());
    uint32_t shown = now();
    bool at_end = false;
    for (int16_t x = 0;;) {
        blit_set_dest(bitmap_planes(var_get(V_back_view)));
        blit_shape(bull, 0, x, y);
        frame_wait(shown, 1);
        show_view(var_get(V_back_view));
        shown = now();
        gfx_WaitTOF();
        poll_input();
        // The end position is drawn in two passes, so that both buffers hold it. x goes in fours
        // and can pass end_x: for 10 it stops at 12.
        if (at_end) return;
        if (x < end_x)
            x = int16_t(x + 4);
        else
            at_end = true;
    }
}

void intro_velkaromba_car(uint32_t shapes)
{
    const uint32_t start = now();
    res_find_list(shapes, var_addr(V_intro_car_tags), var_addr(V_intro_car_shapes), 0, INTRO_CAR_SHAPES);
    auto car_shape = [](int i) { return uint32_t(var_get(V_intro_car_shapes, i)); };
    frame_wait(start, 113);
    set_clip_full();
    show_view(view_a());
    uint32_t drawn = view_b(), last = now();
    int32_t s = 0, v = 0;
    for (int i = 0;; i++) {
        const bool wheels = i > LAST_SLOW_WINDOW;
        bool final_frame = false;
        if (i <= LAST_WINDOW) draw_shape_on_view(car_shape(WINDOWS + i), drawn);
        if (wheels) {
            amem_wr16(viewport_of(drawn) + ViewPort::DxOffset, uint16_t(-s));
            // s is the distance rolled in pixels. The front wheel picture changes every fifth
            // pixel and the rear one with each pixel, both repeating after five pictures.
            draw_shape_on_view(car_shape(FRONT_WHEELS + (s + 4) / 5 % 5), drawn);
            draw_shape_on_view(car_shape(REAR_WHEELS + s % 5), drawn);
            merge(drawn);
            // v is a 16.16 speed that gains about 0.23 pixels a frame, so the car first moves on
            // the sixth wheel frame, when v is 75000. The offset set above is still the old s; the
            // loop ends before one beyond 319 is shown.
            s += v >> 16;
            v += 15000;
            final_frame = s > 319;
        }
        show_view(drawn);
        gfx_WaitTOF();
        frame_wait(last, wheels ? 2 : 9);
        last = now();
        poll_input();
        if (final_frame) break;
        drawn = drawn == view_a() ? view_b() : view_a();
    }
    for (uint32_t view : {view_a(), view_b()}) {
        amem_wr16(viewport_of(view) + ViewPort::DxOffset, 0);
        view_clear(view);
        merge(view);
    }
}

void intro_velkaromba_logo(uint32_t shapes)
{
    const uint32_t vp = viewport_of(view_a());
    // p is the logo's height relative to its resting place and v its speed in 1/4096 lines a
    // frame. Phase 0 lets it fall from -195 until it passes 0. Phase 1 swings it about 0 with
    // seven times the pull: at each crossing the pull turns round and the speed is divided by 7,
    // then 8, and so on. It settles when it lands on 0 with a speed between -3500 and 3499, under
    // one line a frame, and phase 2 holds it for six frames.
    int16_t p = -195, a = 780;
    int32_t v = 0, d = 7;
    int phase = 0, count = 0;
    uint32_t last = now();
    for (bool final_frame = false; !final_frame;) {
        amem_wr16(vp + ViewPort::DyOffset, uint16_t(p + 160));
        if (phase == 0) {
            p = int16_t(p + (v >> 12));
            v += a;
            if (p > 0) v = -v, a = int16_t(-7 * a), phase = 1;
        } else if (phase == 1) {
            const int16_t next = int16_t(p + (v >> 12));
            v += a;
            if ((p < 0) != (next < 0)) a = int16_t(-a), v /= d, d++;
            if (next != 0 || v > 3499) {
                p = next;
            } else {
                p = 0;
                if (v > -3500) phase = 2;
            }
        } else {
            p = 0;
            final_frame = ++count > 5;
        }
        frame_wait(last, 1);
        merge(view_a());
        show_view(view_a());
        last = now();
        gfx_WaitTOF();
        poll_input();
        if (quit_requested() != 0) break;
    }
    // Set again here because a quit request can break the loop with the logo still in motion.
    amem_wr16(vp + ViewPort::DyOffset, 160);
    merge(view_a());
    show_view(view_a());
    amem_wr16(viewport_of(view_b()) + ViewPort::DyOffset, 0);
    merge(view_b());
    view_copy(view_a(), view_b());
    // The picture moves down the bitmap instead, so view_b shows it at
    // offset 0.
    const uint32_t rp = alloc_public(RastPort::size);
    var_set(V_text_rastport, rp);
    if (rp != 0) {
        gfx_InitRastPort(rp);
        amem_wr32(rp + RastPort::BitMap, var_addr(V_bitmap_b));
        gfx_SetBPen(rp, 0);
        // A negative distance scrolls away from the origin, so the picture moves down 160 lines,
        // as far as the viewport offset had moved it.
        gfx_ScrollRaster(rp, 0, -160, 0, 0, 319, 199);
        free_mem(rp);
    }
    var_set(V_text_rastport, 0);
    show_view(view_b());
    // Makes both views alike, so that the dissolve below changes only what the KEYS shape adds to
    // view_a.
    view_copy(view_b(), view_a());
    poll_input();
    const uint32_t keys = find_shape(shapes, KEYS);
    blit_set_dest(bitmap_planes(view_a()));
    set_clip_full();
    blit_shape_word(keys, 0, header_x(keys), header_y(keys));
    poll_input();
    dos_Delay(60);
    poll_input();
    if (quit_requested() == 0) view_dissolve(view_a(), view_b());
    poll_input();
}

// Returns -1 when the sequence was played out and 1 when fire or a quit request cut it short; fire
// already pressed on entry skips it.
int16_t run_intro()
{
    uint32_t shapes = 0, jingle = 0, starter = 0;
    int16_t result = 1;
    poll_input();
    if (joy_fire() == 0) {
        if (intro_body(shapes, jingle, starter))
            song_set_volume(0, 0x7000);
        else
            result = -1;
    }
    view_clear(view_a());
    view_clear(view_b());
    amem_wr16(viewport_of(view_a()) + ViewPort::DyOffset, 0);
    merge(view_a());
    show_view(view_a());
    // Blocks the sequence did not get as far as loading are still 0 here, so free_mem has to
    // accept 0.
    free_mem(starter);
    free_mem(jingle);
    free_mem(shapes);
    return result;
}
