// The outer loop of the game: start-up, then intro, high-score table, car
// choice or play-again menu and the game, round and round until the window
// is closed.

#include "flow.h"

#include "agfx.h"
#include "ahost.h"
#include "amigados.h"
#include "audio_drive.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "intro.h"
#include "keybind.h"
#include "paula.h"
#include "random.h"
#include "showroom.h"
#include "sim.h"
#include "sfx.h"
#include "song.h"
#include "var.h"
#include "video.h"

void flow_start()
{
    gfx_display_init();
    paula_init();
    // The simulation's way to the input and the race sounds; the cockpit's
    // knob and wheel marker are not drawn yet.
    g_sim_hooks = {[] { return int(joy_dir()); }, [] { return int(joy_fire()); }, rand16, engine_sound_update,
                   nullptr, nullptr, nullptr};
    input_stop_music = song_stop;
    input_stop_sounds = snd_stop_all;
    // Has to precede load_cars_txt, which frees the block g_flow names and sets cars_txt_missing
    // for vk_main to test.
    g_flow = FLOW_START;
    var_set(V_quit_poll_mark, 0);
    var_set(V_quit_flag, 0);
    var_set(V_total_score, 0);
    var_set(V_game_running, 0);
    var_set(V_demo_mode, 0);
    display_init();
    vbl_install();
    input_init(0);
    sfx_init();
    song_init();
    gfx_WaitTOF();
    dos_Delay(3);
    fire_port_init();
    load_cars_txt(1);
}

// Song, effects, input, vertical blank and display go down in the reverse of the order in which
// flow_start brought them up.
void flow_teardown()
{
    song_stop();
    load_cars_txt(0);
    song_stop();
    song_shutdown();
    sfx_shutdown();
    input_shutdown();
    vbl_remove();
    display_shutdown();
    free_mem(0xFFFFFFFF);
}

namespace {

// Each screen function returns the screen to go to next and vk_main loops on that value until it
// is leave.
enum class next_screen {
    intro,
    scores,
    choose,
    leave
};

next_screen unless_quit(next_screen next) { return quit_requested() != 0 ? next_screen::leave : next; }

next_screen intro()
{
    song_play_velkaromba();
    // -1 means the sequence ran to its end. The music is then left playing, as the high-score
    // screen asks for the same piece.
    if (run_intro() == -1) return unless_quit(next_screen::scores);
    var_set(V_demo_mode, 0);
    song_stop();
    return unless_quit(next_screen::choose);
}

next_screen scores()
{
    song_play_velkaromba();
    const int16_t r = high_scores(var_get(V_total_score), g_flow.last_car < 0 ? 0 : g_flow.last_car);
    // Cleared once it has been handed over, so that a later visit does not offer the same score to
    // the table again.
    var_set(V_total_score, 0);
    var_set(V_demo_mode, int16_t(r == -1 ? 1 : 0));
    song_stop();
    return unless_quit(next_screen::choose);
}

// The car for the next game: the same again from the play-again menu, or
// one from the showroom; -1 when the showroom gave up.
int16_t choose_car()
{
    if (var_get(V_demo_mode) == 0 && g_flow.last_car != -1 && play_again_menu() == 1) return g_flow.last_car;
    song_play_velk2();
    load_cars_txt(1);
    return car_select();
}

next_screen choose()
{
    var_set(V_abort_request, 0);
    int16_t car = choose_car();
    if (quit_requested() != 0) return next_screen::leave;
    if (var_get(V_abort_request) != 0) {
        var_set(V_demo_mode, 1);
        song_stop();
        return next_screen::intro;
    }
    // Read after choose_car, which may load the list again and so change the count.
    const uint16_t count = uint16_t(var_get(V_car_count));
    if (car == -1) {
        var_set(V_demo_mode, 1);
        // The test for an empty list avoids a division by zero; car 0 then fails the range test
        // below and the high scores come next.
        car = int16_t(count == 0 ? 0 : rand16() % count);
    } else {
        var_set(V_demo_mode, 0);
    }
    if (car < 0 || car >= int16_t(count)) {
        var_set(V_demo_mode, 0);
        return next_screen::scores;
    }
    // -1 after a demo keeps choose_car from offering the same car again and makes high_scores go
    // on to the credits.
    g_flow.last_car = var_get(V_demo_mode) != 0 ? int16_t(-1) : car;
    var_set(V_abort_request, 0);
    var_set(V_game_running, 1);
    var_set(V_total_score, 0);
    kb_set_active(true);
    const int16_t r = run_game(car);
    kb_set_active(false);
    var_set(V_game_running, 0);
    // The order matters: quit and abort win over the demo flag. A demo stopped by fire has had its
    // flag cleared by leave_game, so it falls through to the high scores, while one played out
    // returns to the intro.
    if (quit_requested() != 0) return next_screen::leave;
    if (var_get(V_abort_request) != 0) return next_screen::choose;
    if (var_get(V_demo_mode) != 0 || r == -1) return next_screen::intro;
    return r == 0 ? next_screen::scores : next_screen::leave;
}

}  // namespace

int vk_main()
{
    flow_start();
    next_screen next = g_flow.cars_txt_missing != 0 ? next_screen::leave : unless_quit(next_screen::intro);
    while (next != next_screen::leave) {
        switch (next) {
        case next_screen::intro: next = intro(); break;
        case next_screen::scores: next = scores(); break;
        default: next = choose(); break;
        }
    }
    flow_teardown();
    return 0;
}
