// The synthetic game played through as a player plays it, by the program
// itself on the test machine's clock: the intro watched to its end and left
// with Enter, the first car taken, all five stages driven and passed (one
// crash on the way, and past one radar trap too fast on purpose, so that
// the police chases the car and stops it), the results after each, the
// dealership, a name typed into the table, the play-again menu and quit.
// The picture the window was given is compared with its reference at every
// moment of the table below; beside that, checks that hold whatever the
// references show: the game's variables, every picture of driving as a
// picture of driving, text that stands out, instruments that move, a
// mirror that shows road, the cockpit.

#include "program_test.h"

#include "picture_faults.h"
#include "place.h"
#include "reference_check.h"
#include "shown_picture.h"
#include "stage_data.h"
#include "whole_game_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

#if VK_BUILD == VK_BUILD_EGA
constexpr const char* PROGRAM = "vkport";
#elif VK_BUILD == VK_BUILD_CGA
constexpr const char* PROGRAM = "vkport-cga";
#else
constexpr const char* PROGRAM = "vkport-herc";
#endif

// The moments whose pictures are kept, in the order the game shows them.
// clang-format off
const std::vector<std::string> MOMENTS = {
    "intro-publisher",   // the publisher's pictures, their animation ended
    "intro-title-car",   // the title car put together on its background
    "intro-help",        // the logo's last screen with the help line
    "showroom",          // the first car in the showroom
    "drive-out",         // the car driving out of the showroom
    "stage-1",           // three seconds into each stage
    "results-1-line-3",  // the results rising into their band, three
    "results-1-line-6",  // lines at a time
    "results-1",         // and complete, the footer last
    "stage-2", "results-2", "stage-3",
    "police-mirror",     // past the radar too fast: the police car behind, its light on
    "police-alongside",  // pulling out beside the car
    "police-ahead",      // leading it to a stop
    "police-stop",       // its sign once the car stands
    "results-3", "stage-4", "results-4", "stage-5",
    "crash",             // the windscreen cracked
    "traffic-ahead",     // at speed, a car coming in sight
    "traffic-mirror",    // and in the mirror once passed
    "roadside",          // a tree, bush, house or rock by the road
    "dealership",        // the dealer's picture over the road view
    "dealership-inside", // and its second picture
    "name-entry",        // two letters of the name typed
    "table",             // the table with the new name
    "menu",              // the play-again menu
    "quit-prompt",
};
// clang-format on

// The stage whose radar trap the player speeds past on purpose.
constexpr int RADAR_STAGE = 2;

constexpr uint8_t BRIGHT = FLOW_TEXT.bright;
// The clear colour of the road buffer and of the screen below it.
constexpr uint8_t ROAD_CLEAR = 8;

// Whether every pixel of rows y0..y1 is colour 0.
bool rows_clear(int y0, int y1)
{
    for (int y = y0; y <= y1; y++)
        for (int x = 0; x < SCREEN_W; x++)
            if (gfx_screen_pixel(x, y) != 0)
                return false;
    return true;
}

// A centred text on row y in the bright colour on 0.
bool centred_text(const std::string& text, int y)
{
    return text_foreground(text, y) == BRIGHT && text_background(text, y) == 0;
}

// A moment's screen; a moment missed (the test fails on it already) shows
// colour 0 throughout.
const screen_shot& screen_of(const std::map<std::string, screen_shot>& screens, const std::string& moment)
{
    static const screen_shot none{std::vector<uint8_t>(SCREEN_W * SCREEN_H, 0)};
    const auto found = screens.find(moment);
    return found == screens.end() ? none : found->second;
}

// Shares of a block's pixels by colour number, commonest first.
std::vector<std::pair<double, uint8_t>> colours_of(const screen_shot& s, int x0, int x1, int y0, int y1)
{
    std::map<uint8_t, int> n;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            n[s.at(x, y)]++;
    std::vector<std::pair<double, uint8_t>> v;
    for (const auto& [c, k] : n)
        v.push_back({double(k) / ((x1 - x0) * (y1 - y0)), c});
    std::sort(v.rbegin(), v.rend());
    return v;
}

// How well a text reads on a moment's picture as the player sees it, on
// the monitor it is looked at on (the Hercules card's phosphors): the
// luminance contrast of the commonest colour of its block (the paper) and
// the next (the ink); 0 where the block shows no text.
double text_contrast(const rgb_picture& picture, int x0, int x1, int y0, int y1, uint32_t monitor)
{
    if (picture.px.size() < size_t(vk_build.frame_w) * size_t(vk_build.frame_h))
        return 0;
    const shown_text t = shown_text_in(picture.px, x0, y0, x1, y1, monitor);
    return t.ink_pixels < 8 ? 0 : t.contrast;
}

class WholeGame : public ProgramTest {
protected:
    enum class phase {
        intro,
        showroom,
        stage,
        results,
        dealership,
        name,
        table,
        menu,
        prompt,
        done
    };
    phase p = phase::intro;
    int stage = 0, crashes = 0, finished = 0;
    std::vector<int> averages;
    moment_shots shots{MOMENTS};
    std::map<std::string, screen_shot> screens;
    picture_faults frames;
    std::vector<int> police_states;             // the police's states in the radar's stage, in turn
    std::map<int, std::vector<int>> lamps_lit;  // the radar detector's lamps by segments to the trap

private:
    void next(phase to)
    {
        p = to;
        moved_on();
    }

    void take(const std::string& moment)
    {
        const plat_test_machine& m = plat_test();
        shots.take(moment, {m.frame_w, m.frame_h, m.picture});
        screens[moment] = screen_now();
    }
    // Taken once, at the first look at or after the given time.
    void take_at(uint64_t at, const std::string& moment)
    {
        if (at != 0 && now() >= at && !shots.taken(moment))
            take(moment);
    }
    // The picture has stood for the given time since the window was last
    // given one; counted once for each picture.
    bool settled(uint64_t ms)
    {
        if (still_counted || now() - presented_at < ms * MS)
            return false;
        still_counted = true;
        return true;
    }
    void watch_presents()
    {
        fresh = plat_test().presents != presents;
        if (fresh) {
            presents = plat_test().presents;
            presented_at = now();
            still_counted = false;
        }
    }

    // The last stage has the one crash, once its moment is taken: off the
    // road to the left. Fire goes on once the cracked windscreen has been
    // looked at. In the radar's stage the pedal stays down from 30
    // segments before the trap until it has caught the car; the police
    // then pulls the car over.
    void drive_or_crash()
    {
        if (img_get(P_game_state) == 3) {
            if (!crashed) {
                crashed = true;
                crashes++;
            }
            let_go();
            if (!shots.taken("crash") && settled(500))
                take("crash");
            hold(SDL_SCANCODE_A, shots.taken("crash"));
            return;
        }
        crashed = false;
        if (stage == 4 && crashes == 0 && shots.taken("stage-5"))
            player_drive_off_the_road();
        else if (stage == RADAR_STAGE && player_radar_ahead(30))
            player_keep_to_the_limits(120);
        else if (!player_pulled_over())
            player_keep_to_the_limits();
    }

    // The police after the radar: its car in the mirror, three to eight
    // segments behind, with its light on (it blinks with the stage clock's
    // eighth step, which may have moved on by a step since the picture was
    // drawn); beside the car as it pulls out, one to three segments ahead;
    // leading it, three to twelve segments ahead; its sign half a second
    // after the car stands.
    void police_moments()
    {
        const uint8_t state = img_get(P_draw_police_state);
        if (police_states.empty() || police_states.back() != img_get(P_police_state))
            police_states.push_back(img_get(P_police_state));
        if (!shots.taken("police-mirror") && state == 1 && police_drawn(true, 6, 16) &&
            (img_get(P_stage_clock) & 15) >= 2 && (img_get(P_stage_clock) & 15) < 8)
            take("police-mirror");
        if (!shots.taken("police-alongside") && state == 3 && police_drawn(false, 2, 6))
            take("police-alongside");
        if (!shots.taken("police-ahead") && state == 5 && police_drawn(false, 6, 24))
            take("police-ahead");
        if (stop_at == 0 && img_get(P_police_state) == 6 && img_get(P_police_counter) == 0)
            stop_at = now();
        take_at(stop_at == 0 ? 0 : stop_at + 500 * MS, "police-stop");
    }

    // The radar detector on a picture that shows a trap ahead: its yellow
    // lamps, by how far ahead the trap is. The lamp shows the trap only
    // on the stage clock's odd eighths; the clock may have moved on by a
    // step since the picture was drawn.
    void radar_lamps()
    {
        const uint16_t trap = mem_rd16(img_at(P_draw_lists, 88)), at = img_get(P_draw_position);
        if (trap == 0 || trap <= at || img_get(P_game_state) != 0 || (img_get(P_stage_clock) & 15) < 9)
            return;
        int lit = 0;
        for (const caption_box& b : radar_lamp_boxes())
            lit += gfx_screen_pixel(b.x + b.w / 2, b.y + b.h / 2) == stage_colour(YELLOW);
        lamps_lit[trap - at].push_back(lit);
    }

    // Three seconds into each stage; at speed, a car ahead in sight, no
    // nearer than two segments nor farther than ten, one in the mirror, and
    // the roadside object three to eight segments ahead.
    // The window is given a picture a few times a second, of the frame the
    // game drew last, and the game draws the next only after: the game's
    // variables tell what the picture shows just after it is given.
    void stage_moments()
    {
        const std::string name = "stage-" + std::to_string(stage + 1);
        if (!shots.taken(name) && img_get(P_game_state) == 0 && img_get(P_stage_clock) >= 36)
            take(name);
        if (!fresh || !shots.taken(name) || img_get(P_game_state) != 0 || img_get(P_speed) < 60 * 256)
            return;
        if (!shots.taken("traffic-ahead") && car_drawn(false, 4, 20))
            take("traffic-ahead");
        if (!shots.taken("traffic-mirror") && car_drawn(true, 4, 16))
            take("traffic-mirror");
        if (!shots.taken("roadside") && object_drawn(2, 8))
            take("roadside");
    }

    void drive() override
    {
        watch_presents();
        switch (p) {
        case phase::intro:
            // The publisher's screen waits a second once its animation has
            // run; the title car's screen begins with the next picture and
            // is put together one part every fifth of a second after its
            // background has dissolved in.
            if (!shots.taken("intro-publisher") && settled(500))
                take("intro-publisher");
            if (shots.taken("intro-publisher") && title_at == 0 && plat_test().presents != publisher_presents)
                title_at = now();
            if (!shots.taken("intro-publisher"))
                publisher_presents = plat_test().presents;
            take_at(title_at == 0 ? 0 : title_at + 5700 * MS, "intro-title-car");
            // The logo's last screen: its help line below a clear band.
            if (help_at == 0 && intro_help_shown()) {
                check("intro", rows_clear(100, 179));
                help_at = now();
            }
            take_at(help_at == 0 ? 0 : help_at + 300 * MS, "intro-help");
            if (shots.taken("intro-help") && left_the_intro())
                next(phase::showroom);
            break;
        case phase::showroom:
            // The first car in the showroom's rows, in its background's colour.
            if (waited(3000) && !shots.taken("showroom")) {
                check("showroom", gfx_screen_pixel(0, 0) == stage_colour(car_colour(0)) &&
                                      gfx_screen_pixel(0, 87) == stage_colour(car_colour(0)));
                take("showroom");
                plat_test_key(SDL_SCANCODE_RETURN, 0);
                enter_at = now();
            }
            take_at(enter_at == 0 ? 0 : enter_at + 2600 * MS, "drive-out");
            if (shots.taken("drive-out"))
                next(phase::stage);
            break;
        case phase::stage:
            if (!kb_active()) {
                if (waited(10000))
                    next(phase::results);  // the stage ended without a finish
                break;
            }
            since = now();
            // From the car's first move: the picture before the stage's
            // first frame is the screen as the stage cleared it.
            if (fresh && img_get(P_game_state) == 0 && (img_get(P_stage_clock) != 0 || img_get(P_speed) != 0))
                frames.note("stage " + std::to_string(stage + 1) + ", step " + std::to_string(img_get(P_stage_clock)),
                            driving_frame_fault());
            stage_moments();
            if (fresh && stage == RADAR_STAGE) {
                police_moments();
                radar_lamps();
            }
            if (img_get(P_game_state) == 2 && img_get(P_speed) == 0 && finished == stage) {
                finished++;
                view_at_finish = view();
                next(stage == 4 ? phase::dealership : phase::results);
                lines_settled = 0;
                break;
            }
            drive_or_crash();
            break;
        case phase::results:
            results();
            break;
        case phase::dealership:
            dealership();
            break;
        case phase::name:
            name_and_table();
            break;
        case phase::table:
            // Any key but Esc goes on to the menu.
            if (menu_shown() && menu_at == 0) {
                check("menu", rows_clear(0, 89) && rows_clear(108, 199));
                menu_at = now();
            }
            if (menu_at == 0)
                type_every(300 * MS, SDL_SCANCODE_SPACE);
            take_at(menu_at == 0 ? 0 : menu_at + 300 * MS, "menu");
            if (shots.taken("menu")) {
                plat_test_key(SDL_SCANCODE_ESCAPE, 0);
                next(phase::menu);
            }
            break;
        case phase::menu:
            if (quit_prompt_shown() && prompt_at == 0) {
                check("quit prompt", rows_clear(0, 99) && rows_clear(108, 199));
                prompt_at = now();
            }
            take_at(prompt_at == 0 ? 0 : prompt_at + 300 * MS, "quit-prompt");
            if (shots.taken("quit-prompt") && quit_at_the_prompt())
                next(phase::prompt);
            break;
        default: break;
        }
    }

    // The lines rise into the bottom band, each standing a second: the
    // first results are taken every third line; every results once the
    // footer stands last.
    void results()
    {
        if (kb_active() && img_get(P_stage_index) == stage + 1) {
            stage++;
            footer_at = 0;
            next(phase::stage);
            return;
        }
        if (kb_active())
            return;
        if (settled(700)) {
            lines_settled++;
            if (stage == 0 && (lines_settled == 3 || lines_settled == 6))
                take("results-1-line-" + std::to_string(lines_settled));
        }
        const std::string name = "results-" + std::to_string(stage + 1);
        if (footer_at == 0 && results_footer_shown()) {
            footer_at = now();
            averages.push_back(int16_t(img_get(P_avg_speed)));
            check(name, img_get(P_too_slow) == 0);
        }
        take_at(footer_at == 0 ? 0 : footer_at + 300 * MS, name);
        if (shots.taken(name)) {
            type_every(500 * MS, SDL_SCANCODE_SPACE);
        } else if (footer_at == 0 && waited(1000)) {
            plat_test_key(SDL_SCANCODE_SPACE, 0);  // faster rows
            since = now();
        }
    }

    // The dealer's picture over the road view, then its second picture;
    // fire after each has been looked at.
    void dealership()
    {
        const flow_data& f = fixture_flow_data();
        if (img_get(P_dealership_reached) != 0 && !dealer_seen && waited(500)) {
            dealer_seen = true;
            check("dealership", view() != view_at_finish);
        }
        if (dealer_seen && !shots.taken("dealership") && settled(500)) {
            take("dealership");
            fire_until = now() + 300 * MS;
        }
        if (shots.taken("dealership") && !shots.taken("dealership-inside") && now() > fire_until + 300 * MS &&
            settled(500)) {
            take("dealership-inside");
            fire_until = now() + 300 * MS;
        }
        hold(SDL_SCANCODE_A, now() < fire_until);
        // A name entry that never shows clean (covered in noise) is
        // typed into blind after a while, so that the game still ends.
        if (name_entry_shown() || (dealer_seen && waited(200000))) {
            check("name entry", name_entry_shown() && rows_clear(168, 174) && rows_clear(192, 199) &&
                                    text_foreground(f.name_entry_texts[0], 150) == 3);
            typed = 0;
            next(phase::name);
        }
    }

    // Two letters, a look at them, the third and Enter; then the table
    // with the score below it.
    void name_and_table()
    {
        static const int name[] = {SDL_SCANCODE_A, SDL_SCANCODE_C, SDL_SCANCODE_E, SDL_SCANCODE_RETURN};
        if (typed == 2 && !shots.taken("name-entry")) {
            take_at(since + 300 * MS, "name-entry");
            return;
        }
        if (typed < 4 && waited(150)) {
            plat_test_key(name[typed++], 0);
            since = now();
        }
        if (typed < 4)
            return;
        char line[40];
        std::snprintf(line, sizeof line, "Your Score : %ld", long(int32_t(img_get(P_score))));
        const bool shown = table_shown() && centred_text(line, 190);
        if ((shown || waited(30000)) && table_at == 0) {
            check("table", shown && rows_clear(8, 14));
            table_at = now();
        }
        take_at(table_at == 0 ? 0 : table_at + 300 * MS, "table");
        if (shots.taken("table"))
            next(phase::table);
    }

    // The road view's rows as the screen shows them.
    static std::vector<uint8_t> view()
    {
        std::vector<uint8_t> v;
        for (int y = 19; y < 112; y++)
            for (int x = 0; x < SCREEN_W; x++)
                v.push_back(gfx_screen_pixel(x, y));
        return v;
    }

    std::vector<uint8_t> view_at_finish;
    uint64_t presented_at = 0, fire_until = 0;
    uint64_t stop_at = 0;
    uint64_t title_at = 0, help_at = 0, enter_at = 0, footer_at = 0, table_at = 0, menu_at = 0, prompt_at = 0;
    int presents = -1, publisher_presents = -1, lines_settled = 0;
    bool fresh = false, still_counted = false, crashed = false, dealer_seen = false;
    size_t typed = 0;
};

TEST_F(WholeGame, FromTheIntroThroughFiveStagesToTheTableAndQuit)
{
    // A game that never came to its end has its window closed.
    try {
        EXPECT_EQ(run(), 0);
    } catch (const plat_test_exit&) {
        ADD_FAILURE() << "the window was closed after the screens seen: " << testing::PrintToString(checked);
    }
    EXPECT_EQ(p, phase::prompt);
    // clang-format off
    const std::vector<std::string> expected = {"intro",     "showroom",  "results-1", "results-2",  "results-3",
                                               "results-4", "dealership", "name entry", "table", "menu",
                                               "quit prompt"};
    // clang-format on
    EXPECT_EQ(checked, expected);
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(finished, 5);
    for (int a : averages)
        EXPECT_GE(a, 50);
    // The table's file holds the name.
    const bytes saved = read_file(game_dir() + "/" + fixture_flow_data().scores_save_name);
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("ace"), std::string::npos);

    // Every picture presented while driving, with no bad one among them.
    EXPECT_GT(frames.looked_at, 1000);
    EXPECT_EQ(frames.failed, 0) << testing::PrintToString(frames.first);
    // Past the radar too fast, caught, led to a stop and let go.
    EXPECT_EQ(police_states, std::vector<int>({0, 7, 1, 3, 5, 6, 0}));
    // The detector lights more lamps the nearer the trap: all five in the
    // last 16 segments, one fewer for each 16 further; seen from afar to
    // near.
    std::map<int, int> lamps_at_band;
    for (const auto& [ahead, seen] : lamps_lit)
        for (const int lit : seen) {
            EXPECT_EQ(lit, 5 - (ahead - 1) / 16) << ahead << " segments ahead";
            lamps_at_band[(ahead - 1) / 16] = lit;
        }
    EXPECT_EQ(lamps_at_band.size(), 5u);

    shots.expect_references(PROGRAM);
    EXPECT_TRUE(reference_set_complete(PROGRAM, MOMENTS));

    // What the pictures must show whatever their references hold. Text
    // reads on every screen that has some: each line's cells, or the
    // part of a row its lines take.
    const flow_data& f = fixture_flow_data();
    struct text_block {
        const char* moment;
        int y, x0, x1;
    };
    const auto centred = [](const char* moment, int y, const std::string& text) {
        return text_block{moment, y, text_start(text.size()), text_start(text.size()) + 8 * int(text.size())};
    };
    // clang-format off
    const text_block texts[] = {
        centred("intro-help", 180, f.help_text), {"results-1-line-3", 176, 0, SCREEN_W},
        {"results-1-line-6", 176, 0, SCREEN_W},  {"results-1", 176, 0, SCREEN_W},
        {"results-4", 176, 0, SCREEN_W},         centred("name-entry", 150, f.name_entry_texts[0]),
        centred("name-entry", 160, f.name_entry_texts[1]), {"name-entry", 180, 20, 20 + 8 * int(f.name_entry_texts[2].size())},
        {"name-entry", 180, 184, 200},           centred("table", 0, f.scores_title),
        {"table", 15, 90, SCREEN_W},             {"table", 190, 0, SCREEN_W},
        centred("menu", 90, f.menu_line_1),      centred("menu", 100, f.menu_line_2),
        centred("quit-prompt", 100, f.quit_prompt),
    };
    // clang-format on
    for (const text_block& t : texts) {
        // The 2-bit games draw their quit prompt in colours 2 on 1 whatever
        // the game's files hold (magenta on cyan, one shade on the
        // Hercules card): there the colours are checked as they are.
        if (VK_BUILD != VK_BUILD_EGA && std::string(t.moment) == "quit-prompt") {
            const auto colours = colours_of(screen_of(screens, t.moment), t.x0, t.x1, t.y, t.y + SAMPLE_GLYPH_ROWS);
            EXPECT_TRUE(colours.size() == 2 && colours[0].second == 1 && colours[1].second == 2) << t.moment;
            continue;
        }
        for (const uint32_t monitor : shown_monitors())
            EXPECT_GE(text_contrast(shots[t.moment], t.x0, t.x1, t.y, t.y + SAMPLE_GLYPH_ROWS, monitor), READABLE_CONTRAST)
                << t.moment << " row " << t.y << " from x " << t.x0 << " on monitor " << std::hex << monitor;
    }
    // The texts the stages' pictures carry, over what the road view showed.
    const std::pair<const char*, caption_box> picture_texts[] = {
        {"dealership", dealership_text_box(false)},
        {"dealership-inside", dealership_text_box(true)},
        {"police-stop", police_stop_text_box()},
    };
    for (const auto& [moment, b] : picture_texts)
        for (const uint32_t monitor : shown_monitors())
            EXPECT_GE(text_contrast(shots[moment], b.x, b.x + b.w, b.y, b.y + b.h, monitor), READABLE_CONTRAST)
                << moment << " on monitor " << std::hex << monitor;
    // The gate's digits three seconds in, the car in second gear: its
    // lever's knob covers that one.
    const std::vector<caption_box> gate = gear_gate_digit_boxes();
    for (size_t g = 1; g <= gate.size(); g++) {
        const caption_box& b = gate[g - 1];
        if (g == 2)
            continue;
        for (const uint32_t monitor : shown_monitors())
            EXPECT_GE(text_contrast(shots["stage-1"], b.x, b.x + b.w, b.y, b.y + b.h, monitor), READABLE_CONTRAST)
                << "the gate's digit " << g << " on monitor " << std::hex << monitor;
    }

    // The instruments' panel changes between three seconds in and speed.
    const screen_shot &start = screen_of(screens, "stage-1"), &fast = screen_of(screens, "traffic-ahead");
    int moved = 0;
    for (int y = start.panel_y0; y < start.panel_y1; y++)
        for (int x = start.panel_x0; x < start.panel_x1; x++)
            moved += start.at(x, y) != fast.at(x, y);
    EXPECT_GT(moved, 20) << "the needles or readouts";

    for (const char* moment : {"stage-1", "stage-2", "stage-3", "stage-4", "stage-5", "traffic-ahead", "traffic-mirror"}) {
        const screen_shot& s = screen_of(screens, moment);
        EXPECT_TRUE(mirror_shows_road(s)) << moment << ": the mirror's road";
        // The cockpit fills the screen below the road view.
        const auto cockpit = colours_of(s, 0, SCREEN_W, 112, SCREEN_H);
        EXPECT_GE(cockpit.size(), 3u) << moment;
        EXPECT_LT(cockpit[0].first, 0.8) << moment << ": the cockpit";
        for (const auto& [share, c] : cockpit) {
            if (c == ROAD_CLEAR) {
                EXPECT_LT(share, 0.3) << moment << ": the cockpit's pictures";
            }
        }
    }
}

}  // namespace
