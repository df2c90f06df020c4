// The intro: the publisher's screen, the title car that builds itself up
// and drives off, and the bouncing logo. Every step sets a deadline, draws,
// and waits for it with menu_key, so any key ends a screen at once.

#include "flow.h"

#include "build.h"
#include "gfx_draw.h"
#include "input.h"
#include "place.h"
#include "res.h"
#include "textfile.h"
#include "timer.h"

namespace {

// Picture header words.
constexpr uint16_t PIC_OWN_X = 8, PIC_OWN_Y = 10;

constexpr int SLOW_SHAPES = 5, FAST_SHAPES = 5, CAR_SHAPES = 33;
constexpr int BUILT_AT = 25;       // build-up shapes before the car drives
constexpr int DRIVEN_OFF = 319;    // travel that ends the screen
constexpr int16_t TRAIL_MAX = 32;  // width of the blank strip behind the car

// A word of a structure at p, the offset wrapping inside p's segment.
uint16_t far_word(farptr p, uint16_t field)
{
    return mem_rd16(far_linear(far_make(far_seg(p), uint16_t(far_off(p) + field))));
}

farptr intro_find(uint32_t name) { return res_find(img_get(P_intro_archive), name); }

// A name list held by the executable, as the list lookup takes it.
char* image_names(uint32_t lin) { return reinterpret_cast<char*>(mem + lin); }

// One timed step of a screen: the deadline, the drawing, then the key that
// ended the wait or -1.
template <class F>
int timed(uint16_t ticks, F draw)
{
    set_deadline(ticks);
    draw();
    return menu_key();
}

// Shape idx of a list of which n were looked up; one beyond the list's
// filled part is not drawn.
void copy_shape(const farptr* shapes, int n, int idx)
{
    if (idx < n)
        blit_copy_own(shapes[idx]);
}

// The picture buffer cleared, with one picture at its own place.
void fill_picture_buffer(uint32_t name)
{
    gfx_select_target(img_get(P_picture_buffer));
    gfx_clear_clip(0);
    blit_copy_own(intro_find(name));
}

}  // namespace

int intro_tovarine()
{
    fill_picture_buffer(img_at(P_intro_pub_names, 0));
    for (int i = 1; i < 3; i++)
        blit_copy_own(intro_find(img_at(P_intro_pub_names, i)));
    gfx_select_target(vk_build.screen_target);
    const farptr picture = gfx_buffer_picture(img_get(P_picture_buffer));
    for (int step = 0; step < 8; step++)
        if (const int k = timed(1, [&] { gfx_dissolve(picture, step); }); k != -1)
            return k;

    // The strip's own place gives how far it runs and on which row.
    const farptr strip = intro_find(img_addr(P_intro_pub_anim_name));
    const int count = int16_t(far_word(strip, PIC_OWN_X));
    const int16_t row = int16_t(far_word(strip, PIC_OWN_Y));
    for (int x = 0; x < count; x += 2)
        if (const int k = timed(1, [&] { blit_copy_clip_raw(strip, int16_t(x), row); }); k != -1)
            return k;
    set_deadline(100);
    return menu_key();
}

int intro_velkaromba_car()
{
    const farptr archive = img_get(P_intro_archive);
    farptr slow[SLOW_SHAPES], fast[FAST_SHAPES], car[CAR_SHAPES];
    const int n_slow = flow_find_list(archive, image_names(img_addr(P_intro_slow_names)), slow, SLOW_SHAPES);
    const int n_fast = flow_find_list(archive, image_names(img_addr(P_intro_fast_names)), fast, FAST_SHAPES);
    const int n_car = flow_find_list(archive, image_names(img_addr(P_intro_car_names)), car, CAR_SHAPES);

    fill_picture_buffer(img_addr(P_intro_title_bg_name));
    const farptr screen = vk_build.screen_target;
    const farptr buffer = img_get(P_picture_buffer);
    const farptr picture = gfx_buffer_picture(buffer);
    gfx_select_target(screen);
    for (int step = 0; step < 8; step++)
        if (const int k = timed(10, [&] { gfx_dissolve(picture, step); }); k != -1)
            return k;

    // The screen's width in bytes, which the picture buffer shares.
    const int16_t width = int16_t(vk_build.picture_buffer_w);
    int built = 0, d = 0, v = 0;
    bool driving = false;
    for (;;) {
        gfx_select_target(buffer);
        set_deadline(4);
        bool finished = false;
        if (driving) {
            copy_shape(fast, n_fast, d % FAST_SHAPES);
            copy_shape(slow, n_slow, (d + 4) / 5 % SLOW_SHAPES);
            d += v >> 4;
            v += 10;
            set_deadline(4);
            finished = d > DRIVEN_OFF;
        }
        if (!driving || built < CAR_SHAPES) {
            copy_shape(car, n_car, built);
            built++;
            if (built > BUILT_AT)
                driving = true;
            else
                set_deadline(20);
        }
        gfx_select_target(screen);
        gfx_set_clip(screen, 0, width, 100, 200);
        if (d > 0)
            gfx_fill_rect(int16_t(320 - d), 100, d > TRAIL_MAX ? TRAIL_MAX : int16_t(d), 80, 0);
        blit_copy_clip_raw(picture, int16_t(-d), 0);
        if (const int k = menu_key(); k != -1)
            return k;
        if (finished)
            return -1;
    }
}

void flow_logo_step(logo_motion& m)
{
    if (m.phase == 2)
        return;
    const int16_t next = int16_t(m.offset + (m.velocity >> 12));
    m.velocity += m.acceleration;
    if (m.phase == 0) {
        if (next > 0) {
            m.velocity = -m.velocity;
            m.acceleration = -7 * m.acceleration;
            m.phase = 1;
        }
        m.offset = next;
        return;
    }
    // Each crossing of its place turns the pull round and takes speed off.
    if ((m.offset ^ next) < 0) {
        m.acceleration = -m.acceleration;
        m.velocity /= m.divisor;
        m.divisor++;
    }
    if (next == 0 && m.velocity > -3500 && m.velocity <= 3499) {
        m.phase = 2;
        m.offset = 0;
    } else {
        m.offset = next;
    }
}

int intro_velkaromba_logo()
{
    const farptr logo = intro_find(img_addr(P_intro_logo_name));
    const int16_t x = int16_t(far_word(logo, PIC_OWN_X)), y = int16_t(far_word(logo, PIC_OWN_Y));
    const farptr screen = vk_build.screen_target;
    gfx_select_target(screen);
    gfx_set_clip(screen, 0, 80, 0, 200);
    logo_motion m;
    auto frame = [&] { return timed(10, [&] { blit_copy_clip_raw(logo, x, int16_t(y + m.offset)); }); };
    while (m.phase != 2) {
        flow_logo_step(m);
        if (const int k = frame(); k != -1)
            return k;
    }
    for (int i = 0; i < 6; i++)
        if (const int k = frame(); k != -1)
            return k;
    for (int i = 0; i < 2; i++)
        blit_copy_own(intro_find(img_at(P_intro_end_names, i)));
    gfx_set_text_colours(vk_build.bright_text, 0);
    draw_text_centered(dos_img_string(img_addr(P_intro_help_text)).c_str(), 180);
    set_deadline(1000);
    return menu_key();
}

int run_intro()
{
    gfx_clear_screen(0);
    snd_play_oneshot(img_get(P_snd_intro));
    img_set(P_intro_archive, load_archive(img_addr(P_intro_archive_1), vk_build.intro_reserve));
    int r = intro_tovarine();
    if (r == -1) {
        img_set(P_intro_archive, load_archive(img_addr(P_intro_archive_2), vk_build.intro_reserve));
        r = intro_velkaromba_car();
        if (r == -1)
            r = intro_velkaromba_logo();
    }
    snd_stop_oneshot();
    return r;
}
