// The outer loop of the game: start-up, then intro, high-score table, car
// choice or play-again menu and the game, round and round until the window
// is closed.

#include "flow.h"

#include "ahost.h"
#include "audio_drive.h"
#include "display.h"
#include "files.h"
#include "input.h"
#include "keybind.h"
#include "paula.h"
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
    g_flow.cars_txt_missing = 0;
    g_flow.last_car = -1;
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
