// The results screen between two stages: the car and the stage's pictures
// dissolved in, then the remarks, the average speed, the time and the
// points rising line by line into the bottom of the screen.

#include "stage.h"

#include "build.h"
#include "dosfmt.h"
#include "gfx_draw.h"
#include "host.h"
#include "input.h"
#include "place.h"
#include "res.h"
#include "timer.h"

namespace {

constexpr uint16_t DISSOLVE_TICKS = 10, TEXT_WAIT = 50, LINE_WAIT = 100;
// Ticks for each pixel row of the rise: at the slow pace a line of eight rows takes 120 ticks,
// then LINE_WAIT holds it before the next one starts.
constexpr uint16_t SLOW_ROW_TICKS = 15, FAST_ROW_TICKS = 1;
constexpr int16_t LINE_ROWS = 8;
constexpr int16_t BAND_TOP = 176, BAND_LAST_ROW = 191;
constexpr size_t LINE_BYTES = 80;
// The remark tables are laid out by these two numbers, so changing either shifts every index that
// results_text computes.
constexpr int BANDS = 5, REMARKS = 3;

int16_t screen_bytes() { return int16_t(vk_build.picture_buffer_w); }
int16_t screen_rows() { return int16_t(vk_build.picture_buffer_h); }

void whole_screen_clip() { gfx_set_clip(vk_build.screen_target, 0, screen_bytes(), 0, screen_rows()); }

farptr picture_buffer_picture() { return gfx_buffer_picture(img_get(P_picture_buffer)); }

// The screen dissolved to what the picture buffer holds.
void dissolve_to_buffer()
{
    // Eight passes of ten ticks each spread the change over about 80 ticks, and each pass is
    // presented at once so the partial pictures are seen.
    const farptr picture = picture_buffer_picture();
    gfx_select_target(vk_build.screen_target);
    for (int pass = 0; pass < 8; pass++) {
        set_deadline(DISSOLVE_TICKS);
        wait_deadline();
        gfx_dissolve(picture, pass);
        host_present_now();
    }
}

// Speed bands from the fastest down; the slowest is too slow to go on.
int speed_band(int16_t speed)
{
    // The tests run downwards, so each needs only its lower bound: 70 fails 106 and 96 and gives
    // band 2, while 49 falls through to band 4.
    if (speed >= 106)
        return 0;
    if (speed >= 96)
        return 1;
    if (speed >= 66)
        return 2;
    if (speed >= 50)
        return 3;
    return 4;
}

// A remark held by the executable: a data-segment offset in one of its
// tables.
void add_remark(uint16_t offset) { results_add_line(dos_img_string(img_ds(offset), LINE_BYTES).c_str()); }

void add_formatted(const char* format, std::initializer_list<dos_arg> args)
{
    char line[LINE_BYTES + 1];
    dos_format(line, sizeof line, format, args);
    results_add_line(line);
}

void add_time(uint16_t seconds)
{
    // Expects whole seconds, which settle_stage_clock has made of the step count: 125 prints 2
    // minutes and 05 seconds, 75 prints 1 minute and 15 seconds.
    if (seconds >= 120)
        add_formatted("you %2d minutes and %02d seconds.", {seconds / 60, seconds % 60});
    else if (seconds >= 60)
        add_formatted("you %2d minute and %02d seconds.", {1, seconds % 60});
    else
        add_formatted("you %2d seconds.", {seconds});
}

}  // namespace

void results_add_line(const char* text)
{
    // An empty text takes no row and is not counted, so results_scroll spends no time on a blank
    // line.
    if (text[0] == '\0')
        return;
    const uint16_t y = img_get(P_results_y);
    gfx_draw_text(text, 0, int16_t(y));
    img_set(P_results_y, uint16_t(y + LINE_ROWS));
    img_set(P_results_lines, uint16_t(img_get(P_results_lines) + 1));
}

void results_scroll()
{
    gfx_select_target(vk_build.screen_target);
    gfx_set_clip(vk_build.screen_target, 0, screen_bytes(), BAND_TOP, screen_rows());
    const farptr picture = picture_buffer_picture();
    for (int i = 0; i < img_get(P_results_lines); i++) {
        const int16_t last = int16_t(BAND_LAST_ROW - LINE_ROWS * i);
        for (int16_t y = int16_t(last + LINE_ROWS); y > last; y--) {
            set_deadline(img_get(P_results_delay));
            blit_copy_clip_hot(picture, 0, y);
            // A key speeds up this and all later lines, because the delay stays changed until
            // stage_results sets it again.
            if (menu_key() != -1)
                img_set(P_results_delay, FAST_ROW_TICKS);
        }
        set_deadline(LINE_WAIT);
        wait_deadline();
    }
}

void results_text(int32_t points)
{
    gfx_set_text_colours(vk_build.bright_text, 0);
    // The lines are composed in the picture buffer, so the pictures stay on the screen until
    // results_scroll copies the text over.
    gfx_select_target(img_get(P_picture_buffer));
    gfx_clear_clip(0);
    img_set(P_results_y, 0);
    img_set(P_results_lines, 0);

    const int r = crt_rand() % REMARKS;
    const int16_t speed = img_get(P_avg_speed);
    const int band = speed_band(speed);
    // Set before the closing remark is chosen, which a slow stage does not get; run_game ends the
    // game on it after this screen.
    if (band == BANDS - 1)
        img_set(P_too_slow, 1);
    set_deadline(TEXT_WAIT);
    wait_deadline();

    // Two tables of 15 offsets lie back to back and share one draw: band 2 with r = 1 reads
    // entries 7 and 22.
    add_remark(img_get(P_remark_tables, REMARKS * band + r));
    add_remark(img_get(P_remark_tables, BANDS * REMARKS + REMARKS * band + r));
    add_formatted("Your average speed was %d and it took", {speed});
    add_time(img_get(P_stage_clock));
    results_add_line("That kind of time is worth");
    add_formatted("%ld points.", {points});
    if (img_get(P_too_slow) == 0)
        add_remark(img_get(P_closing_remarks, crt_rand() % REMARKS));
    results_add_line(dos_img_string(img_addr(P_results_footer), LINE_BYTES).c_str());
    results_scroll();
}

void stage_results(int32_t points)
{
    // Restores the slow pace, which a key on an earlier results screen may have changed.
    img_set(P_results_delay, SLOW_ROW_TICKS);
    snd_play_oneshot(img_get(P_snd_results));
    img_set(P_lives, uint16_t(img_get(P_lives) + 2));

    const farptr showroom = load_archive(img_addr(P_showroom_archive_name), vk_build.showroom_reserve);
    const farptr results = load_archive(img_addr(P_results_archive_name), vk_build.results_reserve);
    const farptr car = res_find(showroom, img_at(P_results_picture_names, 0));
    const farptr frame = res_find(results, img_at(P_results_picture_names, 1));
    // The index still names the stage just finished, as run_game moves on only after this returns.
    const farptr stage = res_find(results, img_ds(img_get(P_stage_picture_names, img_get(P_stage_index))));

    // A first dissolve to an empty buffer clears the stage's last frame away before the pictures
    // are dissolved in.
    gfx_select_target(img_get(P_picture_buffer));
    gfx_clear_clip(0);
    whole_screen_clip();
    dissolve_to_buffer();

    gfx_select_target(img_get(P_picture_buffer));
    blit_copy_own(frame);
    blit_copy_own(stage);
    blit_copy_own(car);
    dissolve_to_buffer();

    results_text(points);
    getkey_wait();
    // Undoes the clip to the bottom band that results_scroll left on the screen.
    whole_screen_clip();
    gfx_clear_screen(0);
    snd_stop_oneshot();
}
