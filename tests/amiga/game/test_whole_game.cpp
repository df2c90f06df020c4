// A whole game on the sample, played as a player plays it, and every
// screen checked by the picture the window was given.

#include "arast.h"
#include "drive_art.h"
#include "fixed.h"
#include "flow_fixture.h"
#include "textscan.h"
#include "png_io.h"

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

uint32_t rgb12(uint16_t c)
{
    return uint32_t(c >> 8 & 15) * 17 << 16 | uint32_t(c >> 4 & 15) * 17 << 8 | uint32_t(c & 15) * 17;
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
// baseline on row y from column x.
uint32_t ink_of(const picture& p, int x, int y, char c)
{
    for (int r = 0; r < 8; r++)
        for (int b = 0; b < 8; b++)
            if (font8_row(uint8_t(c), r) >> (7 - b) & 1) return at(p, x + b, y - 6 + r);
    return 0;
}

// Pixels of a block of rows and columns that are not the one colour.
int not_in(const picture& p, int x0, int x1, int y0, int y1, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += at(p, x, y) != colour;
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

// The second stage is the one the player leaves the road in.
constexpr int CRASH_STAGE = 1;
// for so many ticks, into the lane of the slower cars
constexpr uint64_t STEER_TICKS = 20;

struct play_state {
    uint64_t fire_until = 0, crash_at = 0, ending_at = 0, over_at = 0, menu_at = 0;
    int stage_seen = -1, results_seen = -1;
    bool results_open = false, crashed = false, running = false;
};

class WholeGame : public FlowScripted {
protected:
    // What the player saw, in order, and the picture of each.
    static inline std::vector<std::string> order;
    static inline std::map<std::string, picture> seen;
    static void saw(const std::string& what)
    {
        order.push_back(what);
        seen[what] = plat_test().picture;
    }
    static inline play_state ps;

    // The player: watches the intro and cuts it short, chooses the first
    // car, drives every stage with the stick up, shifting up past 6000,
    // leaves the road on purpose once, waits for each screen to be complete
    // before pressing fire, types "Ada" with a Shift pressed before the
    // capital, and closes the window at the play-again menu.
    static void player()
    {
        plat_test_machine& m = plat_test();
        const uint64_t t = tick_no;
        if (std::getenv("VK_DUMP") && t % 30 == 0 && !m.picture.empty()) {
            rgb_picture pic{640, 200, m.picture};
            char name[128];
            std::snprintf(name, sizeof name, "%s/%06llu.png", std::getenv("VK_DUMP"), (unsigned long long)t);
            std::string e;
            png_write(name, pic, e);
        }
        const bool running = var_get(V_game_running) != 0;
        if (t == 110) saw("intro");
        if (t == 560) saw("showroom");
        if (t == 120 || t == 600) ps.fire_until = t + 15;
        if (running) play_stage(t);
        else m.held[SDL_SCANCODE_KP_8] = m.held[SDL_SCANCODE_KP_6] = false;
        if (ps.running && !running) game_over(t);
        ps.running = running;
        if (ps.over_at != 0 && t == ps.over_at + 180) saw("name");
        if (ps.over_at != 0 && t == ps.over_at + 340) {
            saw("table");
            ps.fire_until = t + 10;
        }
        if (ps.menu_at == 0 && ps.over_at != 0 && menu_shown()) ps.menu_at = t;
        if (ps.menu_at != 0 && t == ps.menu_at + 30) {
            saw("menu");
            plat_test_event(PLAT_EV_QUIT);
        }
        if (t == 200000) plat_test_event(PLAT_EV_QUIT);
        // fire held for a press, and let go after it
        if (t < ps.fire_until) m.held[SDL_SCANCODE_RCTRL] = true;
        if (t == ps.fire_until) m.held[SDL_SCANCODE_RCTRL] = false;
    }
    static void play_stage(uint64_t t)
    {
        plat_test_machine& m = plat_test();
        const int stage = g_sim.stage_index;
        const bool results_open = amem_rd32(var_addr(V_results_rastport) + RastPort::BitMap) != 0;
        if (ps.ending_at == 0 && song_now() == "EndSuccess.Iff.Sng") ps.ending_at = t;
        if (ps.ending_at != 0) {
            if (t == ps.ending_at + 400) {
                saw("ending");
                ps.fire_until = t + 10;
            }
            return;
        }
        if (ps.results_open && !results_open && ps.results_seen < stage) {
            ps.results_seen = stage;
            saw("results " + std::to_string(stage + 1));
            ps.fire_until = t + 5;
        }
        ps.results_open = results_open;
        if (g_sim.crash_state != 0) {
            m.held[SDL_SCANCODE_KP_8] = m.held[SDL_SCANCODE_KP_6] = false;
            if (ps.crash_at == 0) ps.crash_at = t;
            if (t == ps.crash_at + 200) {
                saw("crash in stage " + std::to_string(stage + 1));
                ps.fire_until = t + 5;
            }
            return;
        }
        ps.crash_at = 0;
        if (g_drawer_flags != 0) return;  // between stages
        const int16_t position = fix_int(var_get(V_road_position));
        if (ps.stage_seen < stage && position >= 200 && var_get(V_drawer_hold) == 0) {
            ps.stage_seen = stage;
            saw("stage " + std::to_string(stage + 1));
        }
        drive_player(t, true);
        static uint64_t steer_from = 0;
        if (stage == CRASH_STAGE && position >= 300 && steer_from == 0) steer_from = t;
        m.held[SDL_SCANCODE_KP_6] = steer_from != 0 && t < steer_from + STEER_TICKS;
    }
    static void game_over(uint64_t t)
    {
        order.push_back("game over with " + std::to_string(var_get(V_cars_left)) + " cars");
        ps.over_at = t;
        uint64_t when = plat_test().now_ns + 2000000000;
        const std::pair<int, unsigned> keys[] = {{SDL_SCANCODE_LSHIFT, SDL_KMOD_LSHIFT},
                                                 {SDL_SCANCODE_A, SDL_KMOD_LSHIFT},
                                                 {SDL_SCANCODE_D, 0},
                                                 {SDL_SCANCODE_A, 0},
                                                 {SDL_SCANCODE_RETURN, 0}};
        for (const auto& [key, mods] : keys) {
            plat_test_key_at(when, key, mods);
            when += key == SDL_SCANCODE_A && mods == 0 ? 400000000 : 200000000;
        }
    }
};

TEST_F(WholeGame, APlayerDrivesEveryStageToTheDealershipAndIsInTheTable)
{
    order.clear();
    seen.clear();
    ps = {};
    on_tick = player;
    EXPECT_EQ(run_until_closed(), 0);
    std::string all;
    for (const std::string& s : order) all += s + "; ";
    EXPECT_EQ(all, "intro; showroom; stage 1; results 1; stage 2; crash in stage 2; results 2; stage 3; results 3; "
                   "stage 4; crash in stage 4; results 4; stage 5; ending; game over with 11 cars; name; table; menu; ");
    const std::string saved = folder_file("HighScores");
    EXPECT_EQ(saved.substr(0, 4), "Ada\n") << saved;
    for (const auto& [what, p] : seen) {
        ASSERT_EQ(p.size(), size_t(FRAME_W) * FRAME_H) << what;
        ppm_on_request("whole_game_" + what, p.data());
    }

    // The publisher's picture and the showroom: a picture, the car's above
    // the hires panel, and the line below the panel clear.
    EXPECT_GE(colours_in(seen["intro"], 0, 200), 8u);
    const picture& room = seen["showroom"];
    EXPECT_GE(colours_in(room, 0, 88), 8u) << "the car's picture";
    EXPECT_GE(colours_in(room, 88, 199), 2u) << "the panel";
    EXPECT_EQ(not_in(room, 0, 320, 199, 200, at(room, 0, 199)), 0) << "nothing below the panel";

    // Every stage: sky above the horizon, a road of more than one colour
    // below it, the cockpit, all in the driving palette.
    for (int stage = 1; stage <= 5; stage++) {
        const picture& p = seen["stage " + std::to_string(stage)];
        std::map<int, double> glass = drive_inks(p, 30, 224, 12, 117), top = drive_inks(p, 40, 200, 12, 40),
                              road = drive_inks(p, 30, 224, 80, 117), cockpit = drive_inks(p, 0, 320, 117, 200);
        EXPECT_EQ(glass[-1] + cockpit[-1], 0.0) << stage;
        EXPECT_GT(top[SKY] + top[CLOUD] + top[CLOUD_SHADE], 0.6) << stage;
        EXPECT_EQ(top[ASPHALT], 0.0) << stage;
        EXPECT_GT(road[ASPHALT], 0.2) << stage;
        EXPECT_GT(road[VERGE] + road[CENTRE_LINE] + road[LANE_LINE], 0.01) << stage << ": the road's markings";
        for (const auto& [ink, share] : road) EXPECT_LT(share, 0.9) << stage << " ink " << ink;
        EXPECT_GT(cockpit[INK], 0.05) << stage;
    }
    // The crash: the windscreen cracked in the crack pen.
    for (const char* crash : {"crash in stage 2", "crash in stage 4"})
        EXPECT_GT(drive_inks(seen[crash], 30, 224, 12, 117)[LANE_LINE],
                  drive_inks(seen["stage 2"], 30, 224, 12, 117)[LANE_LINE] + 0.005) << crash;

    // The results: the gas station above its strip, whose last line asks for
    // the button in one ink on one paper, the rest of the line clear.
    for (int stage = 1; stage <= 4; stage++) {
        const picture& p = seen["results " + std::to_string(stage)];
        const std::string last = "Press the joystick button to continue";
        const uint32_t paper = at(p, 319, 199), ink = ink_of(p, 0, 198, 'P');
        EXPECT_NE(ink, paper);
        EXPECT_EQ(text_faults(p, 0, 198, last, ink, &paper), 0) << stage;
        EXPECT_EQ(not_in(p, 8 * int(last.size()), 320, 192, 200, paper), 0) << stage;
        int line_above = 0;
        for (int x = 0; x < 320; x++)
            for (int y = 184; y < 192; y++) line_above += at(p, x, y) == ink;
        EXPECT_GT(line_above, 40) << stage << ": the line before it";
        EXPECT_GE(colours_in(p, 0, 184), 6u) << stage << ": the gas station";
    }

    // The ending: the dealership above the last cockpit.
    const picture& ending = seen["ending"];
    EXPECT_EQ(drive_inks(ending, 0, 320, 117, 200)[-1], 0.0);
    EXPECT_GT(drive_inks(ending, 0, 320, 117, 200)[INK], 0.05);
    EXPECT_GE(colours_in(ending, 0, 117), 6u);
    // The roof, pillar and mirror over the dealership keep the cockpit's
    // colours: the picture above them is in the same palette.
    EXPECT_EQ(drive_inks(ending, 0, 320, 0, 117)[-1], 0.0);

    // The name entry over the car's logo picture, the name typed in its box.
    const picture& name = seen["name"];
    const uint32_t pen = ink_of(name, 40, 150, 'Y');
    EXPECT_EQ(text_faults(name, 40, 150, "You have qualified as one", pen, nullptr), 0);
    EXPECT_EQ(text_faults(name, 30, 160, "of Velkaromba's best drivers.", pen, nullptr), 0);
    EXPECT_EQ(text_faults(name, 25, 180, "Enter your name:", pen, nullptr), 0);
    EXPECT_EQ(text_faults(name, 25 + 16 * 8 + 5, 180, "Ada", pen, nullptr), 0);

    // The table: its title, the new first place and the score in the first
    // band's colours, the first car's logo, and nothing anywhere else.
    const picture& table = seen["table"];
    const uint32_t back = rgb12(flow_logo_colour(0)), ink = rgb12(flow_logo_colour(1));
    EXPECT_EQ(text_faults(table, 95, 9, "Velkaromba Top Scores", ink, &back), 0);
    const int32_t score = std::atoi(saved.c_str() + 4);
    EXPECT_GT(score, 5 * 40000);
    char line[64];
    std::snprintf(line, sizeof line, "%7d  Ada", int(score));
    EXPECT_EQ(text_faults(table, 90, 20, line, ink, &back), 0);
    std::snprintf(line, sizeof line, "Your Score : %d", int(score));
    EXPECT_EQ(text_faults(table, (40 - int(std::strlen(line))) * 4, 199, line, ink, &back), 0);
    EXPECT_GT(48 * FLOW_LOGO_ROWS - not_in(table, 16, 48, 3, 3 + FLOW_LOGO_ROWS, back), 20) << "the logo";
    EXPECT_EQ(not_in(table, 0, 320, 1, 3, back), 0);
    EXPECT_EQ(not_in(table, 0, 320, 22, 193, back), 0) << "below the first place";
    EXPECT_EQ(not_in(table, 48, 90, 3, 22, back), 0) << "between the logo and the text";

    // The play-again menu: its box and two lines, the first highlighted,
    // on a clear screen.
    const picture& menu = seen["menu"];
    const uint32_t clear = rgb12(FLOW_MENU_COLOURS[0]), box = rgb12(FLOW_MENU_COLOURS[3]),
                   text = rgb12(FLOW_MENU_COLOURS[1]), lit = rgb12(FLOW_MENU_COLOURS[2]);
    EXPECT_EQ(text_faults(menu, 48, 96, "Play again with the same car", text, &lit), 0);
    EXPECT_EQ(text_faults(menu, 48, 108, "      Select a new car      ", text, &box), 0);
    EXPECT_EQ(not_in(menu, 38, 48, 86, 114, box), 0);
    EXPECT_EQ(not_in(menu, 272, 282, 86, 114, box), 0);
    EXPECT_EQ(not_in(menu, 0, 320, 0, 86, clear) + not_in(menu, 0, 320, 114, 200, clear), 0);
    EXPECT_EQ(not_in(menu, 0, 38, 86, 114, clear) + not_in(menu, 282, 320, 86, 114, clear), 0);
}

}  // namespace
