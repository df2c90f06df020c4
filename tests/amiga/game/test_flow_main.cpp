// The whole outer loop on the virtual clock, driven by a scripted player.

#include "agfx.h"
#include "flow_fixture.h"
#include "input.h"
#include "listen.h"
#include "textscan.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

class OuterLoop : public FlowScripted {};

struct seen {
    std::string what;
    uint64_t tick;
};

// The game that has just started, as the logs name it.
std::string game_started()
{
    return var_get(V_demo_mode) ? "demo from stage " + std::to_string(g_sim.stage_index + 1)
                                : "game with car " + std::to_string(g_flow.last_car);
}

// What a log saw, in order.
std::string order_of(const std::vector<seen>& log)
{
    std::string order;
    for (const seen& s : log)
        order += s.what + "; ";
    return order;
}

TEST_F(OuterLoop, APlayerGoesThroughTheMenusIntoAGameAndADemo)
{
    static std::vector<seen> log;
    log.clear();
    static bool running, menu;
    static uint64_t abort_at;
    running = menu = false;
    abort_at = 0;
    on_tick = [] {
        plat_test_machine& m = plat_test();
        // Fire cuts the intro short, then chooses the first car.
        m.held[SDL_SCANCODE_RCTRL] = (tick_no >= 120 && tick_no < 130) || (tick_no >= 600 && tick_no < 620);
        const bool now_running = var_get(V_game_running) != 0;
        if (now_running && !running) {
            log.push_back({game_started(), tick_no});
            if (var_get(V_demo_mode) != 0) plat_test_event(PLAT_EV_QUIT);
            else abort_at = tick_no + 300;
        }
        if (!now_running && running) log.push_back({"game over", tick_no});
        running = now_running;
        if (tick_no == abort_at) input_handler(0x13, 0x0008);  // Ctrl-R
        const bool now_menu = menu_shown();
        if (now_menu && !menu) log.push_back({"play-again menu", tick_no});
        menu = now_menu;
    };
    EXPECT_EQ(run_until_closed(), 0);
    EXPECT_EQ(order_of(log), "game with car 0; game over; play-again menu; demo from stage 4; ");
    ASSERT_EQ(log.size(), 4u);
    EXPECT_LT(log[0].tick, 1500u);
    EXPECT_GE(log[1].tick - log[0].tick, 300u);
    // A minute without input in the menu, then the showroom's demo cycle.
    EXPECT_GT(log[3].tick - log[2].tick, 3600u);
}

TEST_F(OuterLoop, WithoutInputTheIntroLeadsToTheScoresAndADemo)
{
    static uint64_t demo_at;
    static std::string scores_then;
    demo_at = 0;
    scores_then.clear();
    const std::string folder = dir_.path();
    on_tick = [folder] {
        if (var_get(V_game_running) != 0 && demo_at == 0) {
            demo_at = tick_no;
            const bytes b = read_file(folder + "/HighScores");
            scores_then.assign(b.begin(), b.end());
            plat_test_event(PLAT_EV_QUIT);
        }
    };
    EXPECT_EQ(run_until_closed(), 0);
    // The empty table was saved, and the table and the credits each waited
    // their 15 seconds before the demo.
    EXPECT_EQ(scores_then, high_scores_text({}));
    EXPECT_GT(demo_at, 2u * 900);
    EXPECT_EQ(var_get(V_demo_mode), 1);
}

// Fire cuts the intro short; without input after it the showroom gives up
// after its 100 seconds, which makes the game a demo of the fourth stage
// with some car; the demo runs its full length and the intro, played to its
// end this time, comes before the high-score table.
TEST_F(OuterLoop, TheShowroomsTimeOutStartsADemoThatLeadsBackToTheIntro)
{
    static std::vector<seen> log;
    static bool running, table;
    log.clear();
    running = table = false;
    on_tick = [] {
        if (tick_no == 1) long_road();
        plat_test().held[SDL_SCANCODE_RCTRL] = tick_no >= 120 && tick_no < 130;
        const bool now_running = var_get(V_game_running) != 0;
        if (now_running && !running) log.push_back({game_started(), tick_no});
        if (!now_running && running) log.push_back({"game over", tick_no});
        running = now_running;
        if (!table && var_get(V_text_rastport) != 0) {
            table = true;
            log.push_back({"table", tick_no});
            plat_test_event(PLAT_EV_QUIT);
        }
        if (tick_no == 20000) plat_test_event(PLAT_EV_QUIT);
    };
    EXPECT_EQ(run_until_closed(), 0);
    EXPECT_EQ(order_of(log), "demo from stage 4; game over; table; ");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_GT(log[0].tick, 130u + 6000);
    EXPECT_LT(log[0].tick, 130u + 6000 + 600);
    EXPECT_GT(log[1].tick - log[0].tick, 550u * 5);
    // The intro's own waits alone come to more than ten seconds.
    EXPECT_GT(log[2].tick - log[1].tick, 600u);
}

// A "Cars.Txt" whose count line says 0 gives no cars: fire in the empty
// showroom chooses the first of none, which is no car, and the high-score
// table comes instead of a game.
TEST_F(OuterLoop, ChoosingInAShowroomWithoutCarsLeadsToTheTable)
{
    static std::vector<seen> log;
    static bool running, table;
    log.clear();
    running = table = false;
    on_tick = [] {
        plat_test().held[SDL_SCANCODE_RCTRL] = (tick_no >= 120 && tick_no < 130) || (tick_no >= 600 && tick_no < 620);
        const bool now_running = var_get(V_game_running) != 0;
        if (now_running && !running) log.push_back({"game with car " + std::to_string(g_flow.last_car), tick_no});
        running = now_running;
        if (tick_no == 600) log.push_back({std::to_string(var_get(V_car_count)) + " cars", tick_no});
        if (!table && var_get(V_text_rastport) != 0) {
            table = true;
            log.push_back({"table", tick_no});
            plat_test_event(PLAT_EV_QUIT);
        }
        if (tick_no == 20000) plat_test_event(PLAT_EV_QUIT);
    };
    EXPECT_EQ(run_until_closed([](amiga_files& f) { set_file(f, "Cars.Txt", "0\nVantora\nSorelli\nKarvex\n"); }), 0);
    EXPECT_EQ(order_of(log), "0 cars; table; ");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_LT(log[1].tick, 620u + 600) << "straight after the choice";
    EXPECT_EQ(var_get(V_demo_mode), 0);
}

// A whole game played by keys: fire cuts the intro short and takes the
// first car; the first stage is driven to the gas station with the stick up,
// shifting up whenever the engine passes 6000; the results pass on fire;
// from the second stage on the player never leaves neutral, so every start
// ends in a blown engine until no car is left; the name typed then is in
// "HighScores", and fire passes the table to the play-again menu.
TEST_F(OuterLoop, APlayerDrivesToTheGasStationLosesEveryCarAndIsInTheTable)
{
    static std::vector<seen> log;
    static bool running, results, menu;
    static uint64_t over_at;
    log.clear();
    running = results = menu = false;
    over_at = 0;
    on_tick = [] {
        plat_test_machine& m = plat_test();
        const bool now_running = var_get(V_game_running) != 0;
        if (now_running && !running) log.push_back({"game with car " + std::to_string(g_flow.last_car), tick_no});
        if (now_running) {
            drive_player(tick_no, g_sim.stage_index == 0);
            char song[64];
            amem_cstr(var_addr(V_song_name), song, sizeof song);
            if (std::string(song) == "VelkGas.Iff.Sng" && !results)
                log.push_back({"results of stage " + std::to_string(g_sim.stage_index + 1), tick_no});
            results = results || std::string(song) == "VelkGas.Iff.Sng";
        } else {
            // and, once the name is typed, passes the table on fire
            m.held[SDL_SCANCODE_RCTRL] = (tick_no >= 120 && tick_no < 130) || (tick_no >= 600 && tick_no < 620) ||
                                         (over_at != 0 && tick_no > over_at + 300 && tick_no % 20 < 5);
            m.held[SDL_SCANCODE_KP_8] = false;
        }
        if (!now_running && running) {
            log.push_back({"game over with " + std::to_string(var_get(V_cars_left)) + " cars", tick_no});
            over_at = tick_no;
            uint64_t at = m.now_ns + 1000000000;
            const std::pair<int, unsigned> keys[] = {{SDL_SCANCODE_A, SDL_KMOD_LSHIFT},
                                                     {SDL_SCANCODE_D, 0},
                                                     {SDL_SCANCODE_A, 0},
                                                     {SDL_SCANCODE_RETURN, 0}};
            for (const auto& [key, mods] : keys) {
                plat_test_key_at(at, key, mods);
                at += 200000000;
            }
        }
        running = now_running;
        const bool now_menu = menu_shown();
        if ((now_menu && !menu) || tick_no == 100000) {
            log.push_back({"play-again menu", tick_no});
            plat_test_event(PLAT_EV_QUIT);
        }
        menu = now_menu;
    };
    EXPECT_EQ(run_until_closed(), 0);
    EXPECT_EQ(order_of(log), "game with car 0; results of stage 1; game over with 0 cars; play-again menu; ");
    const std::string saved = folder_file("HighScores");
    EXPECT_EQ(saved.substr(0, 4), "Ada\n") << saved;
    EXPECT_NE(saved.find("\nVantora\n"), std::string::npos) << saved;
    EXPECT_GT(std::atoi(saved.c_str() + 4), 0) << saved;
}

// The program itself, on the synthetic game as a folder and as a disk
// image: after 100 seconds of the virtual clock the table has been
// shown and saved, where each keeps the files the game writes.
TEST(OuterLoopProgram, PlaysTheFolderAndTheImageUntilTheWindowIsClosed)
{
    for (const bool image : {false, true}) {
        TempDir dir;
        const amiga_files files = amiga_game_files();
        std::string game = dir.path() + "/Game", saved = game + "/HighScores";
        if (image) {
            game = dir.write("Velkaromba.adf", make_amiga_adf(files, true));
            saved = dir.path() + "/Velkaromba files/HighScores";
        } else {
            write_amiga_folder(game, files);
        }
        plat_test_machine& m = plat_test_reset();
        m.arrivals.insert({m.now_ns + 100000000000ull, plat_event{PLAT_EV_QUIT, 0, 0, false, 0}});
        std::string a0 = "vkport-amiga", a1 = "--game-dir";
        char* argv[] = {a0.data(), a1.data(), game.data()};
        int status = -1;
        try {
            status = amain_run(3, argv);
        } catch (const plat_test_exit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, 0) << image;
        const bytes b = read_file(saved);
        EXPECT_EQ(std::string(b.begin(), b.end()), high_scores_text({})) << image;
        EXPECT_GE(m.now_ns, 101000000000ull);
        kb_set_active(false);
        adisk_close();
    }
}

// The first 40 seconds of the program on the sample image, left alone:
// the intro and the table over the title song, whose lead, drums and the
// intro's own sounds leave hardly a tenth of a second silent, and whose
// tune moves through many notes.
TEST(OuterLoopProgram, TheIntroPlaysATune)
{
    TempDir dir;
    std::string game = dir.write("Velkaromba.adf", make_amiga_adf(amiga_game_files(), true));
    plat_test_machine& m = plat_test_reset();
    m.queued_override = 0;  // a device that keeps up: every tick is heard
    m.arrivals.insert({m.now_ns + 40000000000ull, plat_event{PLAT_EV_QUIT, 0, 0, false, 0}});
    std::string a0 = "vkport-amiga", a1 = "--game-dir";
    char* argv[] = {a0.data(), a1.data(), game.data()};
    try {
        amain_run(3, argv);
    } catch (const plat_test_exit&) {
    }
    kb_set_active(false);
    adisk_close();
    const std::vector<heard> windows = listen(m.audio);
    ASSERT_GE(windows.size(), 399u);
    EXPECT_GE(heard_share(windows), 0.9);
    EXPECT_GE(held_notes(windows).size(), 8u);
}

}  // namespace
