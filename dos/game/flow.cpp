// The game's start-up and its main cycle: intro, car selection or the
// play-again menu, the game, the high-score table, and the quit prompt
// that the cycle falls back to whenever the player presses Esc.

#include "flow.h"

#include "build.h"
#if VK_BUILD == VK_BUILD_EGA
#include "gfx.h"
#else
#include "cga.h"
#include "res_cmp.h"
#endif
#include "gfx_draw.h"
#include "input.h"
#include "place.h"
#include "res.h"
#include "scores.h"
#include "stage.h"
#include "textfile.h"
#include "timer.h"

#include <cstring>
#include <string>

static constexpr uint16_t MENU_TIMEOUT = 12000;
static constexpr uint16_t NO_CAR = 0xFFFF;

static_assert(img_addr(P_car_name_pool) + CAR_NAME_POOL_SIZE <= img_addr(P_snd_results),
              "the most CARS.TXT can give fits the pool");
static_assert(img_size(P_car_name_table) == 2 * CAR_NAMES_MAX);

void load_cars_txt()
{
    const std::string name = dos_img_string(img_addr(P_cars_txt_name));
    flow_text text;
    if (!flow_text_open(&text, name.c_str()))
        fatal("%s", {"CARS.TXT open error"});
    img_set(P_car_name_count, 0);
    uint16_t used = 0;
    char line[CAR_NAME_LEN + 1];
    for (int n = 0; n < CAR_NAMES_MAX; n++) {
        const size_t before = text.pos;
        if (flow_text_gets(line, sizeof line, &text) == nullptr)
            break;
        // What was taken, counted by the reader's position, so a NUL inside
        // a line cannot hide the newline at its end.
        size_t len = text.pos - before;
        if (line[len - 1] == '\n')
            len--;
        line[len] = '\0';
        const size_t stored = std::strlen(line) + 1;
        const uint32_t at = img_addr(P_car_name_pool) + used;
        std::memcpy(mem + at, line, stored);
        img_set(P_car_name_table, n, uint16_t(img_off(P_car_name_pool) + used));
        img_set(P_car_name_count, uint16_t(n + 1));
        used = uint16_t(used + stored);
    }
    flow_text_close(&text);
}

void flow_start()
{
    gfx_init();
    timer_init();
#if VK_BUILD == VK_BUILD_HERC
    gfx_herc_init();
    img_set(P_herc_flag, 1);
#endif
    mem_init();
    gfx_init_ega();
#if VK_BUILD == VK_BUILD_EGA
    gfx_set_palette(uint16_t(vk_build.start_palette));
#endif
    input_set_mode(INPUT_JOY_ONCE);
    timer_install_menu();
    const farptr archive = load_raw_archive(img_addr(P_first_archive_name), vk_build.first_archive_reserve);
    img_set(P_snd_results, res_find(archive, img_at(P_sound_stream_names, 0)));
    img_set(P_snd_intro, res_find(archive, img_at(P_sound_stream_names, 1)));
    img_set(P_snd_showroom, res_find(archive, img_at(P_sound_stream_names, 2)));
    img_set(P_snd_name_entry, res_find(archive, img_at(P_sound_stream_names, 3)));
#if VK_BUILD != VK_BUILD_EGA
    uint16_t near_size;
    img_set(P_near_data_ptr, load_packed_near(img_addr(P_near_data_name), img_off(P_near_data_area), &near_size));
#endif
    img_set(P_picture_buffer,
            gfx_create_buffer(vk_build.picture_buffer_w, vk_build.picture_buffer_h, 15));
    img_set(P_score, 0);
    img_set(P_selected_car, NO_CAR);
    img_set(P_demo_flag, 0);
    load_cars_txt();
    kbd_flush();
}

// ---- menus -------------------------------------------------------------------

static void draw_menu_line(uint32_t text, size_t max, bool selected, int16_t row)
{
    const uint8_t bright = vk_build.bright_text;
    gfx_set_text_colours(selected ? 0 : bright, selected ? bright : 0);
    draw_text_centered(dos_img_string(text, max).c_str(), row);
}

int play_again_menu()
{
    gfx_clear_screen(0);
    int s = 0;
    for (;;) {
        // The first line has a field of its own; the second follows it.
        draw_menu_line(img_addr(P_menu_line_1), img_size(P_menu_line_1) - 1, s == 0, 90);
        draw_menu_line(img_addr(P_menu_line_2), DOS_TEXT_MAX, s == 1, 100);
        set_deadline(MENU_TIMEOUT);
        switch (menu_key()) {
        case KEY_ESC: return -1;
        case KEY_ENTER: img_set(P_demo_flag, 0); return s;
        case KEY_UP: s = 0; break;
        case KEY_DOWN: s = 1; break;
        case -1: img_set(P_demo_flag, 1); return s;
        default: break;
        }
    }
}

bool flow_quit_prompt()
{
    gfx_clear_screen(0);
    gfx_select_target(vk_build.screen_target);
    gfx_set_text_colours(vk_build.quit_text, vk_build.quit_back);
    draw_text_centered(dos_img_string(img_addr(P_quit_prompt_text)).c_str(), 100);
    return toupper_c(getkey_wait()) == 'Y';
}

// ---- the cycle -----------------------------------------------------------------

enum class flow_next {
    intro,
    quit_prompt
};

// The high-score table after a game or an intro that played out; false
// when it sends the player to the quit prompt.
static bool show_high_scores()
{
    const int h = high_scores(img_get(P_score));
    img_set(P_score, 0);
    if (h == 1)
        return false;
    img_set(P_demo_flag, h == -1 ? 1 : 0);
    return true;
}

// Car selection with the car list read afresh; false on Esc.
static bool choose_car()
{
    load_cars_txt();
    const int c = car_select();
    if (c == 1)
        return false;
    img_set(P_demo_flag, c == -1 ? 1 : 0);
    return true;
}

static bool car_needed()
{
    return img_get(P_selected_car) == NO_CAR || img_get(P_demo_flag) != 0 ||
           img_get(P_car_by_timeout) != 0;
}

// From the intro through games and tables until the cycle starts again or
// the player asks to leave.
static flow_next play_from_intro()
{
    img_set(P_demo_flag, 0);
    const int r = run_intro();
    if (r == KEY_ESC)
        return flow_next::quit_prompt;
    if (r == -1) {
        img_set(P_demo_flag, 1);
        if (!show_high_scores())
            return flow_next::quit_prompt;
    }
    for (;;) {
        if (car_needed()) {
            if (!choose_car())
                return flow_next::quit_prompt;
        } else {
            const int m = play_again_menu();
            if (m == -1 || (m == 1 && !choose_car()))
                return flow_next::quit_prompt;
        }
        img_set(P_score, 0);
        const int g = run_game();
        if (g == -1 || g == 1)
            return flow_next::intro;
        if (g != 0 || !show_high_scores())
            return flow_next::quit_prompt;
    }
}

int game_main()
{
    flow_start();
    for (;;) {
        if (play_from_intro() == flow_next::quit_prompt && flow_quit_prompt()) {
#if VK_BUILD == VK_BUILD_EGA
            gfx_shutdown();
#else
            // The executable's own flag decides, whichever program reads it.
            if (img_get(P_herc_flag) != 0)
                gfx_herc_shutdown();
            else
                gfx_shutdown();
#endif
            timer_restore();
            return 0;
        }
    }
}
