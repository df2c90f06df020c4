// Whole games on the sample, played as a player plays them, one with each
// of the three cars: with the first the intro watched to its end, the
// table and the credits after it, and every stage driven to the
// dealership; with the second and the third the intro cut short, the first
// stage driven and every car lost in the second. Each game ends in the
// name entry, the table and the play-again menu. The
// picture the window was given is compared with its reference at every
// moment of the table below; beside that, checks that hold whatever the
// references show: the game's flow and file, text that stands out from its
// paper, gauges that move, a mirror that shows road, every car's cockpit.

#include "arast.h"
#include "drive_art.h"
#include "fixed.h"
#include "flow_fixture.h"
#include "picture_faults.h"
#include "reference_check.h"
#include "shape.h"
#include "textscan.h"
#include "whole_game_seen.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int CARS = 3;

// The moments whose pictures are kept, in the order the game shows them:
// each car's game takes its own.
std::vector<std::string> moments(int car)
{
    std::vector<std::string> m;
    if (car == 0)
        m = {
            "intro-publisher",    // the publisher's picture, the bull at the end of its run
            "intro-title",        // the title picture
            "intro-title-glint",  // the light caught on the title car's windows
            "intro-title-car",    // the title car put together, beginning to roll
            "intro-logo",         // the logo come to rest
            "intro-keys",         // and the keys' help dissolved into it: the intro's end
            "credits",            // the credits, after the table that follows the intro
            "showroom",           // the first car in the showroom
            "drive-out",          // the car driving out of it
        };
    else
        m.push_back(car_moment(car, "showroom"));
    m.push_back(car_moment(car, "stage-1"));                // a little way into the stage
    m.push_back(car_moment(car, "traffic"));                // at speed, a car ahead and one in the mirror
    if (car == 0) m.push_back(car_moment(car, "insects"));  // the first insect splashed on the glass
    for (const char* r : {"results-1-line-3", "results-1-line-6", "results-1"}) m.push_back(car_moment(car, r));
    if (car == 0) {
        for (const char* s : {"stage-2", "police-chase", "police-stop", "crash", "results-2", "stage-3", "results-3",
                              "stage-4", "results-4", "stage-5", "ending"})
            m.push_back(car_moment(car, s));
        // police-chase: the police car close behind in the mirror, its
        // lights on; police-stop: the car pulled over, the ticket shown;
        // crash: the windscreen cracked; ending: the dealership with the
        // dealer's note
    } else {
        m.push_back(car_moment(car, "game-over"));  // the last car lost
    }
    m.push_back(car_moment(car, "name"));   // the name entry, the name typed
    m.push_back(car_moment(car, "table"));  // the table with the new name
    if (car == 0) {
        m.push_back("menu");          // the play-again menu
        m.push_back("menu-new-car");  // its second line chosen
    }
    return m;
}

std::vector<std::string> all_moments()
{
    std::vector<std::string> all;
    for (int car = 0; car < CARS; car++)
        for (const std::string& m : moments(car)) all.push_back(m);
    return all;
}

std::string song_now()
{
    char song[64];
    amem_cstr(var_addr(V_song_name), song, sizeof song);
    return song;
}

int16_t viewport_dx(uint32_t view)
{
    return view == 0 ? 0 : int16_t(amem_rd16(amem_rd32(view + View::ViewPort) + ViewPort::DxOffset));
}

// How many segments ahead of the player (behind it when negative) the
// last picture drew a car of the traffic.
int drawn_ahead(uint32_t pos) { return int16_t(fix_int(int32_t(pos)) - fix_int(var_get(V_drawn_position))); }

// The police car is the last of the cars going the player's way.
constexpr int POLICE_CAR = 5;

// Where the car's gauges are drawn: the bars' panel, or the needles'
// dials; nothing for a car without its dashboard shapes.
block gauges_now()
{
    if (var_get(V_gauge_kind) != 0) {
        const auto a = drive_art_dial_centre(0), b = drive_art_dial_centre(1);
        return {std::min(a[0], b[0]) - DIAL_RADIUS, std::max(a[0], b[0]) + DIAL_RADIUS,
                std::min(a[1], b[1]) - DIAL_RADIUS, std::max(a[1], b[1]) + DIAL_RADIUS};
    }
    const uint32_t back = var_get(V_gauge_back_shape);
    if (back == 0) return {};
    const int x = int16_t(amem_rd16(back + Shape::X)), y = int16_t(amem_rd16(back + Shape::Y));
    return {x, x + 8 * amem_rd16(back + Shape::BytesPerRow), y, y + amem_rd16(back + Shape::Rows)};
}

// The stage the first car leaves the road in (for so many ticks, into the
// lane of the slower cars); the stage the other cars' games end in, every
// car lost to an engine that blows; the name typed for each car.
constexpr int CRASH_STAGE = 1;
constexpr uint64_t STEER_TICKS = 20;
constexpr int LOSE_STAGE = 1;
const char* const NAMES[CARS] = {"Ada", "Bea", "Cid"};

enum class scene {
    intro,
    credits,
    showroom,
    drive_out,
    game,
    over,
    menu,
    done
};

struct play_state {
    scene at = scene::intro;
    int car = 0, shown_car = 0, settles = 0, lines = 0;
    uint64_t fire_until = 0, down_until = 0, crash_at = 0, ending_at = 0, over_at = 0, menu_at = 0, space_from = 0;
    uint64_t steer_from = 0, presented_at = 0, leave_at = 0, keys_due = 0, song_from = 0;
    int presents = -1, stage_seen = -1, results_seen = -1, pulled_seen = -1, road_pictures = 0;
    uint64_t line_shot_at = 0, ticket_at = 0;
    bool results_open = false, scrolling = false, still_counted = false;
};

class WholeGame : public FlowScripted, public testing::WithParamInterface<int> {
protected:
    // What the player saw, in order.
    static inline std::vector<std::string> order;
    static inline moment_shots* shots = nullptr;
    static inline std::map<std::string, block> gauges;
    static inline play_state ps;
    static inline picture_faults frames;

    static void take(const std::string& moment)
    {
        shots->take(moment, {FRAME_W, FRAME_H, plat_test().picture});
        gauges[moment] = gauges_now();
    }
    static bool taken(const std::string& moment) { return shots->taken(moment); }
    static void fire(uint64_t t, uint64_t ticks) { ps.fire_until = t + ticks; }
    // Fire pressed on the keyboard, with Space, its key unless rebound.
    static void fire_by_space(uint64_t t)
    {
        ps.space_from = t;
        plat_test().held[SDL_SCANCODE_SPACE] = true;
        plat_test_key(SDL_SCANCODE_SPACE, 0);
    }
    // Space held repeats as a keyboard repeats it, from half a second on 30
    // times a second, until it is let go.
    static void hold_space(uint64_t t, bool let_go)
    {
        if (ps.space_from == 0) return;
        if (let_go) {
            plat_test().held[SDL_SCANCODE_SPACE] = false;
            plat_test_key(SDL_SCANCODE_SPACE, 0, false);
            ps.space_from = 0;
        } else if (t - ps.space_from >= 30 && (t - ps.space_from) % 2 == 0) {
            plat_test_key(SDL_SCANCODE_SPACE, 0, true, true);
        }
    }
    static void go(scene s)
    {
        ps.at = s;
        ps.settles = 0;
    }
    // The picture has stood for the given ticks since the window was last
    // given one; counted once for each picture.
    static bool settled(uint64_t t, uint64_t ticks)
    {
        if (ps.still_counted || t - ps.presented_at < ticks) return false;
        ps.still_counted = true;
        return true;
    }

    // The player: watches the intro (to its end with the first car), steps
    // down the showroom to the car of the game and takes it, drives every
    // stage with the stick up, shifting up past 6000, leaves the road on
    // purpose once (with the other cars: leaves the gear in neutral in the
    // second stage until no car is left), waits for each screen to be
    // complete before pressing fire, presses it with Space to leave the
    // last screen of the game and holds it there until well into the name
    // entry, types a name with a Shift pressed before the capital, and
    // closes the window at the play-again menu.
    static void player()
    {
        plat_test_machine& m = plat_test();
        const uint64_t t = tick_no;
        if (m.presents != ps.presents) {
            ps.presents = m.presents;
            ps.presented_at = t;
            ps.still_counted = false;
        }
        const bool running = var_get(V_game_running) != 0;
        if (song_now() != "Velk2.Iff.Sng") ps.song_from = t;
        switch (ps.at) {
        case scene::intro: intro(t); break;
        case scene::credits: table_and_credits(t); break;
        case scene::showroom: showroom(t); break;
        case scene::drive_out:
            // The car has moved off by a third of the picture.
            if (ps.car == 0 && !taken("drive-out") && viewport_dx(var_get(V_front_view)) <= -100) take("drive-out");
            if (running) go(scene::game);
            break;
        case scene::game:
            hold_space(t, false);
            if (running) play_stage(t);
            else game_over(t);
            break;
        case scene::over:
            hold_space(t, t == ps.over_at + 30);
            name_and_table(t);
            break;
        case scene::menu: menu(t); break;
        default: break;
        }
        if (!running) m.held[SDL_SCANCODE_KP_8] = m.held[SDL_SCANCODE_KP_6] = false;
        if (t == 100000) plat_test_event(PLAT_EV_QUIT);
        // fire held for a press, and let go after it
        if (t < ps.fire_until) m.held[SDL_SCANCODE_RCTRL] = true;
        if (t == ps.fire_until) m.held[SDL_SCANCODE_RCTRL] = false;
    }

    // The intro's pictures each stand for a while: the publisher's once
    // the bull has run and the title for seconds; once the title car has
    // rolled away, the logo come to rest for a second, and the logo with
    // the keys dissolved in (by the time they would be in, if they do not
    // show). The title car rolls by its view's offset; before it rolls,
    // the light crosses its windows. Only the first car's game watches the
    // intro, to its end; the others leave it with fire at its first
    // picture for the showroom.
    static void intro(uint64_t t)
    {
        const bool rolled = taken("intro-title-car");
        if (settled(t, rolled ? 40 : 100)) {
            ps.settles++;
            if (ps.car == 0 && !rolled && ps.settles <= 2) take(ps.settles == 1 ? "intro-publisher" : "intro-title");
            if (ps.car == 0 && rolled && taken("intro-logo") && !taken("intro-keys")) take("intro-keys");
            if (ps.car == 0 && rolled && !taken("intro-logo")) {
                take("intro-logo");
                ps.keys_due = t + 150;
            }
        }
        if (ps.car == 0 && ps.keys_due != 0 && t >= ps.keys_due && !taken("intro-keys")) take("intro-keys");
        if (ps.car == 0 && taken("intro-keys")) {
            go(scene::credits);
            return;
        }
        if (ps.car != 0 && ps.leave_at == 0 && ps.settles == 1) {
            ps.leave_at = t;
            fire(t, 100000);
        }
        // Fire is held until the intro moves on.
        if (ps.leave_at != 0 && ps.presented_at > ps.leave_at) {
            fire(t, 0);
            go(scene::showroom);
        }
        if (ps.car == 0 && taken("intro-title") && !rolled && viewport_dx(var_get(V_front_view)) <= -8)
            take("intro-title-car");
        // The first picture of the car's windows that differs from the title.
        if (ps.car == 0 && taken("intro-title") && !taken("intro-title-glint") && !rolled &&
            plat_test().picture != (*shots)["intro-title"].px)
            take("intro-title-glint");
    }

    // The intro played to its end leads to the table, empty on a first
    // start, and the credits after it: fire once each stands complete, the
    // credits taken before.
    static void table_and_credits(uint64_t t)
    {
        if (t < ps.fire_until || !score_screen_shown() || !settled(t, 60)) return;
        if (ps.settles++ == 1) {
            take("credits");
            go(scene::showroom);
        }
        fire(t, 10);
    }

    // The showroom stands still once a car is shown after its song has
    // begun: down for the next car until the car to be played is there,
    // then fire.
    static void showroom(uint64_t t)
    {
        plat_test_machine& m = plat_test();
        m.held[SDL_SCANCODE_KP_2] = t < ps.down_until;
        if (t < ps.fire_until || song_now() != "Velk2.Iff.Sng" ||
            ps.presented_at <= std::max(ps.song_from, ps.down_until) || !settled(t, 60))
            return;
        if (ps.shown_car < ps.car) {
            ps.shown_car++;
            ps.down_until = t + 10;
            return;
        }
        take(ps.car == 0 ? "showroom" : car_moment(ps.car, "showroom"));
        fire(t, 15);
        go(scene::drive_out);
    }

    static void play_stage(uint64_t t)
    {
        plat_test_machine& m = plat_test();
        const int stage = g_sim.stage_index;
        const bool results_open = amem_rd32(var_addr(V_results_rastport) + RastPort::BitMap) != 0;
        if (ps.ending_at == 0 && song_now() == "EndSuccess.Iff.Sng") ps.ending_at = t;
        if (ps.ending_at != 0) {
            if (t == ps.ending_at + 400) {
                take(car_moment(ps.car, "ending"));
                fire_by_space(t);
            }
            return;
        }
        results(t, stage, results_open);
        if (g_sim.crash_state != 0) {
            ps.road_pictures = 0;
            m.held[SDL_SCANCODE_KP_8] = m.held[SDL_SCANCODE_KP_6] = false;
            if (ps.crash_at == 0) ps.crash_at = t;
            if (t == ps.crash_at + 200) {
                order.push_back("crash in stage " + std::to_string(stage + 1));
                if (ps.car == 0 && stage == CRASH_STAGE) take(car_moment(ps.car, "crash"));
                if (var_get(V_cars_left) == 0) {
                    take(car_moment(ps.car, "game-over"));
                    fire_by_space(t);
                } else {
                    fire(t, 5);
                }
            }
            return;
        }
        ps.crash_at = 0;
        if (frame_drawer_flags != 0) return;  // between stages
        // Every picture of the road, from the second one the drawer draws
        // on (the window shows the picture drawn before the last), until
        // the text that says the stage ends.
        const bool road_shown = var_get(V_drawer_hold) == 0 && var_get(V_near_end) == 0;
        if (ps.presented_at == t) {
            ps.road_pictures = road_shown ? ps.road_pictures + 1 : 0;
            if (ps.road_pictures >= 2)
                frames.note("stage " + std::to_string(stage + 1) + ", tick " + std::to_string(t),
                            driving_picture_fault(m.picture));
        }
        const int16_t position = fix_int(var_get(V_road_position));
        const std::string stage_name = car_moment(ps.car, "stage-" + std::to_string(stage + 1));
        if (ps.stage_seen < stage && position >= 60 && var_get(V_drawer_hold) == 0) {
            ps.stage_seen = stage;
            order.push_back("stage " + std::to_string(stage + 1));
            take(stage_name);
        }
        stage_moments(t, stage_name);
        // Never shifted out of neutral, the engine runs away and blows.
        const bool losing = ps.car != 0 && stage == LOSE_STAGE;
        drive_player(t, !losing);
        if (losing) return;
        if (ps.car == 0 && stage == CRASH_STAGE && position >= 300 && ps.steer_from == 0) ps.steer_from = t;
        m.held[SDL_SCANCODE_KP_6] = ps.steer_from != 0 && t < ps.steer_from + STEER_TICKS;
    }

    // At speed, a car on the road ahead and one whole in the mirror, as the
    // picture shows them; the police car following close behind, in the
    // mirror with its lights on (they blink with every other picture that
    // draws the car, and the window shows the picture drawn before the
    // last); the car standing with the ticket shown once it has been pulled
    // over; the first insect that meets the glass.
    static void stage_moments(uint64_t t, const std::string& stage_name)
    {
        const std::string traffic = car_moment(ps.car, "traffic"), insects = car_moment(ps.car, "insects");
        if (taken(stage_name) && !taken(traffic) && fix_int(var_get(V_car_speed)) >= 80 &&
            car_ahead(plat_test().picture) && car_in_the_mirror(plat_test().picture))
            take(traffic);
        if (var_get(V_pulled_over) > 29 && ps.pulled_seen < g_sim.stage_index) {
            ps.pulled_seen = g_sim.stage_index;
            order.push_back("pulled over in stage " + std::to_string(g_sim.stage_index + 1));
            if (ps.ticket_at == 0) ps.ticket_at = t;
        }
        if (ps.car != 0) return;
        const std::string chase = car_moment(ps.car, "police-chase"), stop = car_moment(ps.car, "police-stop");
        const int police = drawn_ahead(var_get(V_drawn_traffic_a, POLICE_CAR));
        if (!taken(chase) && var_get(V_drawn_traffic_a, POLICE_CAR) != 0 && police <= -6 && police >= -14 &&
            var_get(V_siren_state) < 10 && ((var_get(V_police_blink) - 1) & 2) != 0)
            take(chase);
        if (!taken(stop) && ps.ticket_at != 0 && t == ps.ticket_at + 10) take(stop);
        if (taken(insects) || var_get(V_insect_count) <= 0) return;
        // The newest insect has met the glass.
        constexpr uint32_t TIMER = 12;
        if (amem_rd16(var_at(V_insects, var_get(V_insect_count) - 1) + TIMER) == 0) take(insects);
    }

    // The lines of the results rise into the strip, drawn below its
    // three lines in the text's own plane and scrolled up a row at a time:
    // a line is in when the rows below the three are clear again. The
    // first results are taken every third line, soon after it is in;
    // every results once complete.
    static void results(uint64_t t, int stage, bool open)
    {
        if (open) {
            const uint32_t plane = var_get(V_results_strip_source);
            bool below_clear = true;
            for (uint32_t i = 640; i < 960 && below_clear; i++) below_clear = amem_rd8(plane + i) == 0;
            if (!below_clear) {
                ps.scrolling = true;
            } else if (ps.scrolling) {
                ps.scrolling = false;
                ps.lines++;
                if (stage == 0 && (ps.lines == 3 || ps.lines == 6)) ps.line_shot_at = t + 10;
            }
        }
        if (t == ps.line_shot_at) take(car_moment(ps.car, "results-1-line-" + std::to_string(ps.lines)));
        if (ps.results_open && !open && ps.results_seen < stage) {
            ps.results_seen = stage;
            order.push_back("results " + std::to_string(stage + 1));
            take(car_moment(ps.car, "results-" + std::to_string(stage + 1)));
            fire(t, 5);
        }
        if (!open) ps.lines = 0;
        ps.results_open = open;
    }

    static void game_over(uint64_t t)
    {
        order.push_back("game over with " + std::to_string(var_get(V_cars_left)) + " cars");
        ps.over_at = t;
        go(scene::over);
        uint64_t when = plat_test().now_ns + 2000000000;
        const std::string name = NAMES[ps.car];
        const int first = SDL_SCANCODE_A + (name[0] - 'A');
        std::vector<std::pair<int, unsigned>> keys = {{SDL_SCANCODE_LSHIFT, SDL_KMOD_LSHIFT}, {first, SDL_KMOD_LSHIFT}};
        for (size_t i = 1; i < name.size(); i++) keys.push_back({SDL_SCANCODE_A + (name[i] - 'a'), 0});
        keys.push_back({SDL_SCANCODE_RETURN, 0});
        for (size_t i = 0; i < keys.size(); i++) {
            plat_test_key_at(when, keys[i].first, keys[i].second);
            when += i + 2 == keys.size() ? 400000000 : 200000000;
        }
    }

    static void name_and_table(uint64_t t)
    {
        if (t == ps.over_at + 180) take(car_moment(ps.car, "name"));
        if (t == ps.over_at + 340) {
            take(car_moment(ps.car, "table"));
            fire(t, 10);
        }
        if (t > ps.over_at + 340 && menu_shown()) {
            ps.menu_at = t;
            go(scene::menu);
        }
    }

    // The first car's game moves the choice down to a new car; then the
    // window is closed.
    static void menu(uint64_t t)
    {
        plat_test_machine& m = plat_test();
        if (ps.car != 0 && t == ps.menu_at + 30) quit();
        if (ps.car != 0) return;
        if (t == ps.menu_at + 30) {
            take("menu");
            m.held[SDL_SCANCODE_KP_2] = true;
        }
        if (t == ps.menu_at + 31) m.held[SDL_SCANCODE_KP_2] = false;
        if (t == ps.menu_at + 60) {
            take("menu-new-car");
            quit();
        }
    }
    static void quit()
    {
        order.push_back("menu");
        plat_test_event(PLAT_EV_QUIT);
        go(scene::done);
    }
};

TEST_P(WholeGame, IsDrivenToTheNameEntryTheTableAndTheMenuAndEveryScreenIsAsItsReference)
{
    const int car = GetParam();
    order.clear();
    gauges.clear();
    frames = {};
    moment_shots shot_list(moments(car));
    shots = &shot_list;
    ps = {};
    ps.car = car;
    on_tick = player;
    EXPECT_EQ(run_until_closed(), 0);
    shots = nullptr;
    std::string flow;
    for (const std::string& s : order) flow += s + "; ";
    if (car == 0)
        EXPECT_EQ(flow, "stage 1; results 1; stage 2; pulled over in stage 2; crash in stage 2; results 2; stage 3; "
                        "pulled over in stage 3; results 3; stage 4; pulled over in stage 4; results 4; stage 5; "
                        "pulled over in stage 5; game over with 12 cars; menu; ");
    else
        EXPECT_EQ(flow, "stage 1; results 1; crash in stage 2; crash in stage 2; crash in stage 2; crash in stage 2; "
                        "crash in stage 2; crash in stage 2; crash in stage 2; game over with 0 cars; menu; ");
    const std::string saved = folder_file("HighScores");
    EXPECT_EQ(saved.substr(0, 4), std::string(NAMES[car]) + "\n") << saved;
    const int32_t score = std::atoi(saved.c_str() + 4);
    EXPECT_GT(score, car == 0 ? 5 * 40000 : 40000);
    // Every picture presented while driving, with no bad one among them.
    EXPECT_GT(frames.looked_at, car == 0 ? 2000 : 200);
    EXPECT_EQ(frames.failed, 0) << testing::PrintToString(frames.first);
    shot_list.expect_references("vkport-amiga");
    EXPECT_TRUE(reference_set_complete("vkport-amiga", all_moments()));
    for (const std::string& moment : moments(car)) ppm_on_request("whole_game_" + moment, shot_list[moment].px.data());

    const Seen seen(shot_list, car, NAMES[car]);
    seen.showroom();
    seen.stages(car == 0 ? 5 : 1, gauges);
    seen.traffic();
    seen.results(car == 0 ? 4 : 1);
    seen.name_entry();
    seen.table(score);
    if (car != 0) return;

    seen.credits();
    seen.intro_crash_and_ending();
    seen.menu();
}

INSTANTIATE_TEST_SUITE_P(EachCar, WholeGame, testing::Range(0, CARS),
                         [](const testing::TestParamInfo<int>& i) { return "Car" + std::to_string(i.param + 1); });

}  // namespace
