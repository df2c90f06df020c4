// Whole games on the sample, played as a player plays them, one with each
// of the three cars: with the first the intro watched to its end and every
// stage driven to the dealership; with the second and the third the intro
// cut short, the first stage driven and every car lost in the second. Each
// game ends in the name entry, the table and the play-again menu. The
// picture the window was given is compared with its reference at every
// moment of the table below; beside that, checks that hold whatever the
// references show: the game's flow and file, text that stands out from its
// paper, gauges that move, a mirror that shows road, every car's cockpit.

#include "arast.h"
#include "drive_art.h"
#include "fixed.h"
#include "flow_fixture.h"
#include "reference_check.h"
#include "textscan.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using picture = std::vector<uint32_t>;

constexpr int CARS = 3;

std::string car_moment(int car, const std::string& what) { return "car" + std::to_string(car + 1) + "-" + what; }

// The moments whose pictures are kept, in the order the game shows them:
// each car's game takes its own.
std::vector<std::string> moments(int car)
{
    std::vector<std::string> m;
    if (car == 0)
        m = {
            "intro-publisher",  // the publisher's picture, the bull at the end of its run
            "intro-title",      // the title picture
            "intro-title-car",  // the title car put together, beginning to roll
            "intro-logo",       // the logo come to rest
            "intro-keys",       // and the keys' picture dissolved in: the intro's end
            "showroom",         // the first car in the showroom
            "drive-out",        // the car driving out of it
        };
    else
        m.push_back(car_moment(car, "showroom"));
    m.push_back(car_moment(car, "stage-1"));  // a little way into the stage
    m.push_back(car_moment(car, "traffic"));  // at speed, a car ahead and one in the mirror
    for (const char* r : {"results-1-line-3", "results-1-line-6", "results-1"}) m.push_back(car_moment(car, r));
    if (car == 0) {
        for (int stage = 2; stage <= 5; stage++) {
            m.push_back(car_moment(car, "stage-" + std::to_string(stage)));
            if (stage < 5) m.push_back(car_moment(car, "results-" + std::to_string(stage)));
        }
        m.push_back(car_moment(car, "insects"));  // the first insect splashed on the glass
        m.push_back(car_moment(car, "crash"));    // the windscreen cracked
        m.push_back(car_moment(car, "ending"));   // the dealership with the dealer's note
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

// Checks that fail only because of what the sample lacks: every car's
// gas-station picture (the results text stands on a paper too close to
// its ink, 0x886644 on 0x776644 for the first car; the third car has no
// picture at all), the second and third cars' name-entry pictures (the
// name entry shows black), the second car's logo and the third car's
// showroom panel and dashboard shapes (its cockpit has no gauges and no
// roof), and the intro's keys' picture, drawn in the logo's background
// colour. The sample's own mending brings them; each then fails here as
// passing, and the list goes.
const std::set<std::string> SAMPLE_FAULTS = {
    "car1 results contrast", "car2 results contrast", "car3 results contrast", "car3 gas station",
    "car2 name contrast",    "car3 name contrast",    "car2 logo",             "car3 showroom panel",
    "car3 gauges",           "car3 roof",             "intro keys",
};

void expect_good(const std::string& what, bool good, const std::string& detail = "")
{
    if (SAMPLE_FAULTS.count(what) != 0) {
        EXPECT_FALSE(good) << what << " passes now: take it off SAMPLE_FAULTS";
    } else {
        EXPECT_TRUE(good) << what << detail;
    }
}

uint32_t rgb12(uint16_t c)
{
    return uint32_t(c >> 8 & 15) * 17 << 16 | uint32_t(c >> 4 & 15) * 17 << 8 | uint32_t(c & 15) * 17;
}

// How far apart two colours are as the eye gets them: summed over red,
// green and blue.
int apart(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0}) d += std::abs(int(a >> shift & 255) - int(b >> shift & 255));
    return d;
}
constexpr int STANDS_OUT = 0x60;

std::string hex(uint32_t c)
{
    char s[16];
    std::snprintf(s, sizeof s, "0x%06X", unsigned(c));
    return s;
}

// A low-resolution pixel as the player sees it.
uint32_t at(const picture& p, int x, int y) { return p[size_t(y) * FRAME_W + 2 * size_t(x)]; }

// Pixels of text written in the built-in font with its baseline on row y
// from column x that are not as they should be: the glyphs' pixels in ink,
// with paper set the rest of their cells in paper. Rows below the picture
// are not looked at.
int text_faults(const picture& p, int x, int y, const std::string& text, uint32_t ink, const uint32_t* paper)
{
    int faults = 0;
    for (size_t i = 0; i < text.size(); i++)
        for (int r = 0; r < 8 && y - 6 + r < FRAME_H; r++)
            for (int b = 0; b < 8; b++) {
                const bool on = font8_row(uint8_t(text[i]), r) >> (7 - b) & 1;
                const uint32_t seen = at(p, x + 8 * int(i) + b, y - 6 + r);
                if (on ? seen != ink : paper != nullptr && seen != *paper) faults++;
            }
    return faults;
}

// The colour of the first pixel of a character's glyph written with its
// baseline on row y from column x, or of the first pixel of its cell that
// the glyph leaves.
uint32_t cell_colour(const picture& p, int x, int y, char c, bool ink)
{
    for (int r = 0; r < 8; r++)
        for (int b = 0; b < 8; b++)
            if ((font8_row(uint8_t(c), r) >> (7 - b) & 1) == (ink ? 1 : 0)) return at(p, x + b, y - 6 + r);
    return 0;
}
uint32_t ink_of(const picture& p, int x, int y, char c) { return cell_colour(p, x, y, c, true); }

// Pixels of a block of rows and columns that are not the one colour.
int not_in(const picture& p, int x0, int x1, int y0, int y1, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += at(p, x, y) != colour;
    return n;
}

// Pixels that differ between two pictures in a block.
int differ(const picture& a, const picture& b, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += at(a, x, y) != at(b, x, y);
    return n;
}

size_t colours_in(const picture& p, int y0, int y1)
{
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < 320; x++) seen.insert(at(p, x, y));
    return seen.size();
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

// Whether a car of either stream of traffic is between from and to road
// units ahead of the player (behind it when negative).
bool car_between(int from, int to)
{
    const int16_t road = fix_int(var_get(V_road_position));
    const auto in = [&](auto list, int slots) {
        for (int i = 0; i < slots; i++) {
            const int32_t pos = var_get(list, i);
            const int d = int16_t(fix_int(pos) - road);
            if (pos != 0 && d >= from && d <= to) return true;
        }
        return false;
    };
    return in(V_traffic_a_pos, 6) || in(V_traffic_b_pos, 5);
}

// Where the car's gauges are drawn: the bars' panel, or the needles'
// dials; nothing for a car without its dashboard shapes.
struct block {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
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

enum class scene { intro, showroom, drive_out, game, over, menu, done };

struct play_state {
    scene at = scene::intro;
    int car = 0, shown_car = 0, settles = 0, lines = 0;
    uint64_t fire_until = 0, down_until = 0, crash_at = 0, ending_at = 0, over_at = 0, menu_at = 0;
    uint64_t steer_from = 0, presented_at = 0, leave_at = 0, keys_due = 0, song_from = 0;
    int presents = -1, stage_seen = -1, results_seen = -1;
    uint64_t line_shot_at = 0;
    bool results_open = false, scrolling = false, still_counted = false;
};

class WholeGame : public FlowScripted, public testing::WithParamInterface<int> {
protected:
    // What the player saw, in order.
    static inline std::vector<std::string> order;
    static inline moment_shots* shots = nullptr;
    static inline std::map<std::string, block> gauges;
    static inline play_state ps;

    static void take(const std::string& moment)
    {
        shots->take(moment, {FRAME_W, FRAME_H, plat_test().picture});
        gauges[moment] = gauges_now();
    }
    static bool taken(const std::string& moment) { return shots->taken(moment); }
    static void fire(uint64_t t, uint64_t ticks) { ps.fire_until = t + ticks; }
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
    // complete before pressing fire, types a name with a Shift pressed
    // before the capital, and closes the window at the play-again menu.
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
        case scene::showroom: showroom(t); break;
        case scene::drive_out:
            // The car has moved off by a third of the picture.
            if (ps.car == 0 && !taken("drive-out") && viewport_dx(var_get(V_front_view)) <= -100) take("drive-out");
            if (running) go(scene::game);
            break;
        case scene::game:
            if (running) play_stage(t);
            else game_over(t);
            break;
        case scene::over: name_and_table(t); break;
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
    // show), during whose last wait fire leaves the intro for the
    // showroom. The title car rolls by its view's offset. Only the first
    // car's game watches the intro; the others leave it at its first
    // picture.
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
        if (ps.leave_at == 0 && (ps.car == 0 ? taken("intro-keys") : ps.settles == 1)) {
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
                fire(t, 10);
            }
            return;
        }
        results(t, stage, results_open);
        if (g_sim.crash_state != 0) {
            m.held[SDL_SCANCODE_KP_8] = m.held[SDL_SCANCODE_KP_6] = false;
            if (ps.crash_at == 0) ps.crash_at = t;
            if (t == ps.crash_at + 200) {
                order.push_back("crash in stage " + std::to_string(stage + 1));
                if (ps.car == 0 && stage == CRASH_STAGE) take(car_moment(ps.car, "crash"));
                if (var_get(V_cars_left) == 0) take(car_moment(ps.car, "game-over"));
                fire(t, 5);
            }
            return;
        }
        ps.crash_at = 0;
        if (g_drawer_flags != 0) return;  // between stages
        const int16_t position = fix_int(var_get(V_road_position));
        const std::string stage_name = car_moment(ps.car, "stage-" + std::to_string(stage + 1));
        if (ps.stage_seen < stage && position >= 60 && var_get(V_drawer_hold) == 0) {
            ps.stage_seen = stage;
            order.push_back("stage " + std::to_string(stage + 1));
            take(stage_name);
        }
        stage_moments(stage_name);
        // Never shifted out of neutral, the engine runs away and blows.
        const bool losing = ps.car != 0 && stage == LOSE_STAGE;
        drive_player(t, !losing);
        if (losing) return;
        if (ps.car == 0 && stage == CRASH_STAGE && position >= 300 && ps.steer_from == 0) ps.steer_from = t;
        m.held[SDL_SCANCODE_KP_6] = ps.steer_from != 0 && t < ps.steer_from + STEER_TICKS;
    }

    static void stage_moments(const std::string& stage_name)
    {
        const std::string traffic = car_moment(ps.car, "traffic"), insects = car_moment(ps.car, "insects");
        if (taken(stage_name) && !taken(traffic) && fix_int(var_get(V_car_speed)) >= 100 && car_between(3, 30) &&
            car_between(-12, -1))
            take(traffic);
        if (ps.car != 0 || taken(insects) || var_get(V_insect_count) <= 0) return;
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

// What a game's pictures must show whatever their references hold.
class Seen {
public:
    Seen(const moment_shots& shots, int car) : shots_(shots), car_(car), name_("car" + std::to_string(car + 1)) {}

    const picture& operator()(const std::string& moment) const
    {
        static const picture none(size_t(FRAME_W) * FRAME_H, 0);
        return shots_.taken(moment) ? shots_[moment].px : none;
    }
    std::string moment(const std::string& what) const { return car_moment(car_, what); }

    // The showroom: the car's picture above the hires panel, and the line
    // below the panel clear.
    void showroom() const
    {
        const std::string m = car_ == 0 ? "showroom" : moment("showroom");
        const picture& room = (*this)(m);
        EXPECT_GE(colours_in(room, 0, 88), 8u) << m << ": the car's picture";
        expect_good(name_ + " showroom panel", colours_in(room, 88, 199) >= 2);
        EXPECT_EQ(not_in(room, 0, 320, 199, 200, at(room, 0, 199)), 0) << m << ": nothing below the panel";
    }

    // Every stage: sky above the horizon, a road of more than one colour
    // below it, the cockpit with the roof over the windscreen, all in the
    // driving palette; the mirror shows road. The gauges are there and move
    // between a little way into the stage and speed.
    void stages(int n, const std::map<std::string, block>& gauges) const
    {
        std::string open_roof;
        for (int stage = 1; stage <= n; stage++) {
            const std::string m = moment("stage-" + std::to_string(stage));
            const picture& p = (*this)(m);
            std::map<int, double> glass = drive_inks(p, 30, 224, 12, 117), top = drive_inks(p, 40, 200, 12, 40),
                                  road = drive_inks(p, 30, 224, 80, 117), cockpit = drive_inks(p, 0, 320, 117, 200),
                                  mirror = drive_inks(p, 240, 320, 26, 43);
            EXPECT_EQ(glass[-1] + cockpit[-1], 0.0) << m;
            EXPECT_GT(top[SKY] + top[CLOUD] + top[CLOUD_SHADE], 0.6) << m;
            EXPECT_EQ(top[ASPHALT], 0.0) << m;
            EXPECT_GT(road[ASPHALT], 0.2) << m;
            EXPECT_GT(road[VERGE] + road[CENTRE_LINE] + road[LANE_LINE], 0.01) << m << ": the road's markings";
            for (const auto& [ink, share] : road) EXPECT_LT(share, 0.9) << m << " ink " << ink;
            EXPECT_GT(cockpit[INK], 0.05) << m;
            if (drive_inks(p, 0, 320, 0, 10)[SKY] > 0.5) open_roof += " " + m;
            EXPECT_GT(mirror[ASPHALT], 0.1) << m << ": the mirror's road";
            EXPECT_GT(mirror[VERGE] + mirror[CENTRE_LINE] + mirror[LANE_LINE], 0.005) << m << ": its markings";
        }
        expect_good(name_ + " roof", open_roof.empty(), ": sky above the windscreen in" + open_roof);
        const std::string start = moment("stage-1"), fast = moment("traffic");
        const auto found = gauges.find(start);
        const block g = found == gauges.end() ? block{} : found->second;
        const bool there = g.x1 > g.x0 && g.y1 > g.y0;
        expect_good(name_ + " gauges", there && differ((*this)(start), (*this)(fast), g.x0, g.x1, g.y0, g.y1) > 20,
                    ": the gauges of " + start + " and " + fast);
    }

    // The results: the gas station above its strip, whose last line asks
    // for the button in one ink on one paper, the rest of the line clear;
    // the ink of every line stands apart from the paper as it rises.
    void results(int n) const
    {
        std::vector<std::string> shown = {moment("results-1-line-3"), moment("results-1-line-6")};
        for (int stage = 1; stage <= n; stage++) shown.push_back(moment("results-" + std::to_string(stage)));
        std::string faint;
        for (const std::string& m : shown) {
            const picture& p = (*this)(m);
            const uint32_t paper = at(p, 319, 199);
            uint32_t ink = paper;
            for (int y = 184; y < 200 && ink == paper; y++)
                for (int x = 0; x < 320 && ink == paper; x++) ink = at(p, x, y);
            if (apart(ink, paper) < STANDS_OUT) faint += " " + m + " " + hex(ink) + " on " + hex(paper);
            if (m.find("line") != std::string::npos) continue;
            const std::string last = "Press the joystick button to continue";
            EXPECT_EQ(text_faults(p, 0, 198, last, ink, &paper), 0) << m;
            EXPECT_EQ(not_in(p, 8 * int(last.size()), 320, 192, 200, paper), 0) << m;
            int line_above = 0;
            for (int x = 0; x < 320; x++)
                for (int y = 184; y < 192; y++) line_above += at(p, x, y) == ink;
            EXPECT_GT(line_above, 40) << m << ": the line before it";
            expect_good(name_ + " gas station", colours_in(p, 0, 184) >= 6, ": " + m);
        }
        expect_good(name_ + " results contrast", faint.empty(), ":" + faint);
    }

    // The name entry over the car's logo picture, the name typed in its
    // box, in a pen that stands out.
    void name_entry() const
    {
        const std::string m = moment("name");
        const picture& name = (*this)(m);
        const uint32_t pen = ink_of(name, 40, 150, 'Y'), paper = cell_colour(name, 40, 150, 'Y', false);
        EXPECT_EQ(text_faults(name, 40, 150, "You have qualified as one", pen, nullptr), 0) << m;
        EXPECT_EQ(text_faults(name, 30, 160, "of Velkaromba's best drivers.", pen, nullptr), 0) << m;
        EXPECT_EQ(text_faults(name, 25, 180, "Enter your name:", pen, nullptr), 0) << m;
        EXPECT_EQ(text_faults(name, 25 + 16 * 8 + 5, 180, NAMES[car_], pen, nullptr), 0) << m;
        expect_good(name_ + " name contrast", apart(pen, paper) >= STANDS_OUT, ": " + hex(pen) + " on " + hex(paper));
    }

    // The table: its title, the new first place and the score in the
    // first band's colours (the car's own, or the table's), the car's
    // logo, and nothing anywhere else.
    void table(int32_t score) const
    {
        const picture& table = (*this)(moment("table"));
        const uint32_t back = at(table, 0, 1), ink = ink_of(table, 95, 9, 'V');
        if (car_ == 0) {
            EXPECT_EQ(back, rgb12(flow_logo_colour(0)));
            EXPECT_EQ(ink, rgb12(flow_logo_colour(1)));
        }
        expect_good(name_ + " table contrast", apart(ink, back) >= STANDS_OUT, ": " + hex(ink) + " on " + hex(back));
        EXPECT_EQ(text_faults(table, 95, 9, "Velkaromba Top Scores", ink, &back), 0);
        char line[64];
        std::snprintf(line, sizeof line, "%7d  %s", int(score), NAMES[car_]);
        EXPECT_EQ(text_faults(table, 90, 20, line, ink, &back), 0);
        std::snprintf(line, sizeof line, "Your Score : %d", int(score));
        EXPECT_EQ(text_faults(table, (40 - int(std::strlen(line))) * 4, 199, line, ink, &back), 0);
        expect_good(name_ + " logo", not_in(table, 16, 48, 3, 3 + FLOW_LOGO_ROWS, back) > 20);
        EXPECT_EQ(not_in(table, 0, 320, 1, 3, back), 0);
        EXPECT_EQ(not_in(table, 0, 320, 22, 193, back), 0) << "below the first place";
        EXPECT_EQ(not_in(table, 48, 90, 3, 22, back), 0) << "between the logo and the text";
    }

private:
    const moment_shots& shots_;
    int car_;
    std::string name_;
};

TEST_P(WholeGame, IsDrivenToTheNameEntryTheTableAndTheMenuAndEveryScreenIsAsItsReference)
{
    const int car = GetParam();
    order.clear();
    gauges.clear();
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
        EXPECT_EQ(flow, "stage 1; results 1; stage 2; crash in stage 2; results 2; stage 3; results 3; "
                        "stage 4; crash in stage 4; results 4; stage 5; game over with 11 cars; menu; ");
    else
        EXPECT_EQ(flow, "stage 1; results 1; crash in stage 2; crash in stage 2; crash in stage 2; crash in stage 2; "
                        "crash in stage 2; crash in stage 2; crash in stage 2; game over with 0 cars; menu; ");
    const std::string saved = folder_file("HighScores");
    EXPECT_EQ(saved.substr(0, 4), std::string(NAMES[car]) + "\n") << saved;
    const int32_t score = std::atoi(saved.c_str() + 4);
    EXPECT_GT(score, car == 0 ? 5 * 40000 : 40000);
    shot_list.expect_references("vkport-amiga");
    EXPECT_TRUE(reference_set_complete("vkport-amiga", all_moments()));
    for (const std::string& moment : moments(car)) ppm_on_request("whole_game_" + moment, shot_list[moment].px.data());

    const Seen seen(shot_list, car);
    seen.showroom();
    seen.stages(car == 0 ? 5 : 1, gauges);
    seen.results(car == 0 ? 4 : 1);
    seen.name_entry();
    seen.table(score);
    if (car != 0) return;

    EXPECT_GE(colours_in(seen("intro-publisher"), 0, 200), 8u);
    expect_good("intro keys", differ(seen("intro-logo"), seen("intro-keys"), 0, 320, 0, 200) > 20);
    // The crash: the windscreen cracked in the crack pen.
    EXPECT_GT(drive_inks(seen("car1-crash"), 30, 224, 12, 117)[LANE_LINE],
              drive_inks(seen("car1-stage-2"), 30, 224, 12, 117)[LANE_LINE] + 0.005);
    // The ending: the dealership above the last cockpit. The roof, pillar
    // and mirror over the dealership keep the cockpit's colours: the
    // picture above them is in the same palette.
    const picture& ending = seen("car1-ending");
    EXPECT_EQ(drive_inks(ending, 0, 320, 117, 200)[-1], 0.0);
    EXPECT_GT(drive_inks(ending, 0, 320, 117, 200)[INK], 0.05);
    EXPECT_GE(colours_in(ending, 0, 117), 6u);
    EXPECT_EQ(drive_inks(ending, 0, 320, 0, 117)[-1], 0.0);

    // The play-again menu: its box and two lines, the first highlighted,
    // then the second, on a clear screen.
    const uint32_t clear = rgb12(FLOW_MENU_COLOURS[0]), box = rgb12(FLOW_MENU_COLOURS[3]),
                   text = rgb12(FLOW_MENU_COLOURS[1]), lit = rgb12(FLOW_MENU_COLOURS[2]);
    const picture &menu = seen("menu"), &moved = seen("menu-new-car");
    EXPECT_EQ(text_faults(menu, 48, 96, "Play again with the same car", text, &lit), 0);
    EXPECT_EQ(text_faults(menu, 48, 108, "      Select a new car      ", text, &box), 0);
    EXPECT_EQ(text_faults(moved, 48, 96, "Play again with the same car", text, &box), 0);
    EXPECT_EQ(text_faults(moved, 48, 108, "      Select a new car      ", text, &lit), 0);
    EXPECT_GE(std::min(apart(text, lit), apart(text, box)), STANDS_OUT);
    EXPECT_EQ(not_in(menu, 38, 48, 86, 114, box), 0);
    EXPECT_EQ(not_in(menu, 272, 282, 86, 114, box), 0);
    EXPECT_EQ(not_in(menu, 0, 320, 0, 86, clear) + not_in(menu, 0, 320, 114, 200, clear), 0);
    EXPECT_EQ(not_in(menu, 0, 38, 86, 114, clear) + not_in(menu, 282, 320, 86, 114, clear), 0);
}

INSTANTIATE_TEST_SUITE_P(EachCar, WholeGame, testing::Range(0, CARS),
                         [](const testing::TestParamInfo<int>& i) { return "Car" + std::to_string(i.param + 1); });

}  // namespace
