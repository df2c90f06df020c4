// The high-score screens: the name entry for points that made the table,
// and the table itself with the pictures of the first four entries' cars.

#include "scores.h"

#include "build.h"
#include "flow.h"
#include "gfx_draw.h"
#include "input.h"
#include "place.h"
#include "res.h"
#include "timer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int NAME_LEN = 15;  // what the name entry lets the player type
constexpr uint16_t NAME_TIMEOUT = 3000, TABLE_TIMEOUT = 2000;
constexpr uint8_t ENTRY_TEXT = 3, ENTRY_FRAME = 255;
constexpr int16_t PICTURE_X = 34, TEXT_X = 90;
constexpr int16_t PICTURE_ROWS[4] = {15, 50, 85, 120};
constexpr int16_t TEXT_ROWS[SCORE_ENTRIES] = {15, 50, 85, 120, 145, 155, 165, 175};

// The name of car n of CARS.TXT; none for a car the list does not have.
std::string car_name(int n)
{
    if (n < 0 || n >= img_get(P_car_name_count))
        return {};
    return dos_img_string(img_ds(img_get(P_car_name_table, n)), SCORE_FIELD);
}

// A four-character key of its own for a name, so that the lookup's padding
// never reaches the name itself.
struct picture_key {
    char k[5] = {};
    explicit picture_key(const char* name) { std::memcpy(k, name, strnlen(name, 4)); }
};

}  // namespace

void scores_enter_name(int32_t points, int car, score_field* names, int32_t* scores, score_field* cars)
{
    gfx_clear_screen(0);
    snd_play_oneshot(img_get(P_snd_name_entry));
    gfx_select_target(vk_build.screen_target);
    const std::string car_text = car_name(car);
    const farptr archive = load_archive(img_addr(P_name_entry_archive_name), vk_build.scores_reserve);
    if (!car_text.empty()) {
        picture_key key(car_text.c_str());
        blit_copy_own(res_find(archive, key.k));
    }
    gfx_set_text_colours(ENTRY_TEXT, 0);
    const auto texts = img_parts(P_name_entry_texts);
    draw_text_centered(dos_img_string(texts[0]).c_str(), 150);
    draw_text_centered(dos_img_string(texts[1]).c_str(), 160);
    gfx_draw_text(dos_img_string(texts[2]).c_str(), 20, 180);
    draw_rect_outline(172, 175, 316, 190, ENTRY_FRAME);

    char typed[NAME_LEN + 1];
    text_input_line(typed, NAME_LEN, 184, 180, NAME_TIMEOUT);

    // Below every entry with as many points: the older one keeps its place.
    int k = 0;
    while (k < SCORE_ENTRIES && scores[k] >= points)
        k++;
    if (k < SCORE_ENTRIES) {
        const int moved = SCORE_ENTRIES - 1 - k;
        std::memmove(names + k + 1, names + k, sizeof(score_field) * size_t(moved));
        std::memmove(cars + k + 1, cars + k, sizeof(score_field) * size_t(moved));
        std::memmove(scores + k + 1, scores + k, sizeof(int32_t) * size_t(moved));
        std::memset(names[k], 0, SCORE_FIELD);
        std::memcpy(names[k], typed, NAME_LEN);
        std::memset(cars[k], 0, SCORE_FIELD);
        std::memcpy(cars[k], car_text.data(), car_text.size());
        scores[k] = points;
    }
    snd_stop_oneshot();
}

int scores_show(const score_field* names, const int32_t* scores, const score_field* cars)
{
    gfx_clear_screen(0);
    gfx_select_target(vk_build.screen_target);
    gfx_set_text_colours(vk_build.scores_title, 0);
    draw_text_centered(dos_img_string(img_addr(P_scores_title_text)).c_str(), 0);
    gfx_set_text_colours(vk_build.bright_text, 0);
    const farptr archive = load_archive(img_addr(P_scores_archive_name), vk_build.scores_reserve);
    for (int i = 0; i < SCORE_ENTRIES; i++) {
        if (i < 4 && cars[i][0] != ' ') {
            // A car the archive has no picture of (a file from elsewhere,
            // a car since taken off the list) is shown without one.
            char car[SCORE_FIELD + 1] = {};
            std::memcpy(car, cars[i], SCORE_FIELD);
            picture_key key(car);
            if (const farptr picture = res_lookup(archive, key.k))
                blit_copy_hot(picture, PICTURE_X, int16_t(PICTURE_ROWS[i] + 5));
        }
        char name[SCORE_FIELD + 1] = {};
        std::memcpy(name, names[i], SCORE_FIELD);
        char line[48];
        std::snprintf(line, sizeof line, "%7" PRId32 "  %-20.20s", scores[i], name);
        gfx_draw_text(line, TEXT_X, TEXT_ROWS[i]);
    }
    if (img_get(P_demo_flag) != 0) {
        draw_text_centered(dos_img_string(img_addr(P_scores_demo_text)).c_str(), 190);
    } else if (const int32_t points = img_get(P_score); points > 0) {
        char line[32];
        std::snprintf(line, sizeof line, "Your Score : %" PRId32, points);
        draw_text_centered(line, 190);
    }
    kbd_flush();
    set_deadline(TABLE_TIMEOUT);
    return menu_key();
}

int high_scores(int32_t points)
{
    score_field names[SCORE_ENTRIES] = {}, cars[SCORE_ENTRIES] = {};
    int32_t scores[SCORE_ENTRIES] = {};
    scores_load(names, scores, cars);
    if (scores[SCORE_ENTRIES - 1] < points) {
        scores_enter_name(points, img_get(P_selected_car), names, scores, cars);
        scores_save(names, scores, cars);
    }
    const int r = scores_show(names, scores, cars);
    return r == -1 ? credits_show() : r;
}
