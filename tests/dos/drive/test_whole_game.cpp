// The synthetic game played through as a player plays it, by the program
// itself on the test machine's clock: the intro left with Enter, the first
// car taken, all five stages driven and passed (one crash on the way), the
// results after each, the dealership, a name typed into the table, the
// play-again menu and quit. Every screen is checked by its picture.

#include "program_test.h"

#include "place.h"
#include "stage_data.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint8_t BRIGHT = FLOW_TEXT.bright;

// Whether every pixel of rows y0..y1 is colour 0.
bool rows_clear(int y0, int y1)
{
    for (int y = y0; y <= y1; y++)
        for (int x = 0; x < 320; x++)
            if (gfx_screen_pixel(x, y) != 0)
                return false;
    return true;
}

// Whether rows y0..y1 are colour 0 from x on, with text colour somewhere
// to the left of it.
bool text_then_clear(int y0, int y1, int x_end)
{
    bool text = false;
    for (int y = y0; y <= y1; y++)
        for (int x = 0; x < 320; x++) {
            const uint8_t c = gfx_screen_pixel(x, y);
            if (x >= x_end && c != 0)
                return false;
            text = text || (x < x_end && c == BRIGHT);
        }
    return text;
}

// A centred text on row y in the bright colour on 0.
bool centred_text(const std::string& text, int y)
{
    return text_foreground(text.size(), y) == BRIGHT && text_background(text.size(), y) == 0;
}

// The road code's curve byte, 40 segments ahead at most.
int curve_ahead(int ahead)
{
    const uint8_t code = mem_rd8(img_ds(uint16_t(img_get(P_road_position) + ahead)));
    if (code == 0xFF)
        return 0;
    return int8_t(mem_rd8(img_at(P_segment_table, int8_t(code))));
}

class WholeGame : public ProgramTest {
protected:
    enum class phase { intro, showroom, stage, results, dealership, name, table, menu, prompt, done };
    phase p = phase::intro;
    int stage = 0, crashes = 0, finished = 0;
    std::vector<std::string> seen;  // each screen checked, by name and result
    std::vector<int> averages;

    void check(const std::string& what, bool good) { seen.push_back(what + (good ? "" : " WRONG")); }

private:
    void next(phase to)
    {
        p = to;
        since = now();
        let_go();
    }
    bool waited(uint64_t ms) const { return now() - since > ms * MS; }

    // Five gears shifted at 5000, at most 80 units a step (under every
    // radar's limit), half that before and in the sharp bends, kept in its
    // lane by holding the wheel at the bend's own steering.
    static void drive_stage()
    {
        int sharp = 0;
        for (int k = 0; k < 14; k++)
            sharp = std::max(sharp, std::abs(curve_ahead(k)));
        const int top = sharp > 15 ? 40 * 256 : 80 * 256;
        const uint16_t speed = img_get(P_speed);
        const uint8_t gear = img_get(P_gear);
        const bool up = gear == 0 || (img_get(P_rpm) > 5000 && gear < 5);
        const bool shift = up && img_get(P_shift_done) == 0 && img_get(P_lever_moving) == 0;
        let_go();
        if (shift) {
            hold(SDL_SCANCODE_A, true);
            return;
        }
        hold(SDL_SCANCODE_UP, speed < top);
        hold(SDL_SCANCODE_DOWN, speed > top + 5 * 256);
        const int16_t lateral = int16_t(img_get(P_lateral));
        const int neutral = -int16_t(img_get(P_segment_curve));
        const int aim = neutral + (lateral < -160 ? 400 : lateral > -80 ? -400 : 0);
        const int16_t steering = int16_t(img_get(P_steering));
        hold(SDL_SCANCODE_LEFT, steering < aim - 60);
        hold(SDL_SCANCODE_RIGHT, steering > aim + 60);
    }

    // The last stage begins with the one crash: off the road to the left
    // at a walking pace.
    void drive_or_crash()
    {
        const uint8_t state = img_get(P_game_state);
        if (state == 3) {
            if (!crashed) {
                crashed = true;
                crashes++;
            }
            let_go();
            hold(SDL_SCANCODE_A, true);
            return;
        }
        if (stage == 4 && crashes == 0) {
            let_go();
            if (img_get(P_gear) == 0)
                hold(SDL_SCANCODE_A, img_get(P_shift_done) == 0 && img_get(P_lever_moving) == 0);
            else
                hold(img_get(P_speed) < 3000 ? SDL_SCANCODE_UP : SDL_SCANCODE_LEFT, true);
            return;
        }
        crashed = false;
        drive_stage();
    }

    void drive() override
    {
        const flow_data& f = fixture_flow_data();
        switch (p) {
        case phase::intro:
            // The logo's last screen: its help line below a clear band.
            if (centred_text(f.help_text, 180)) {
                check("intro", rows_clear(100, 179));
                plat_test_key(SDL_SCANCODE_RETURN, 0);
                next(phase::showroom);
            }
            break;
        case phase::showroom:
            // The first car in the showroom's rows, in its background's colour.
            if (waited(3000)) {
                check("showroom", gfx_screen_pixel(0, 0) == flow_colour(1) && gfx_screen_pixel(0, 87) == flow_colour(1));
                plat_test_key(SDL_SCANCODE_RETURN, 0);
                next(phase::stage);
            }
            break;
        case phase::stage:
            if (!kb_active()) {
                if (waited(10000))
                    next(phase::results);  // the stage ended without a finish
                break;
            }
            since = now();
            if (img_get(P_game_state) == 2 && img_get(P_speed) == 0 && finished == stage) {
                finished++;
                view_at_finish = view();
                next(stage == 4 ? phase::dealership : phase::results);
                break;
            }
            drive_or_crash();
            break;
        case phase::results:
            // The lines rise into the bottom band: the footer last, at x 0,
            // with nothing right of it.
            if (kb_active() && img_get(P_stage_index) == stage + 1) {
                stage++;
                next(phase::stage);
                break;
            }
            if (!kb_active() && text_then_clear(192, 199, 8 * int(fixture_stage_data().footer.size()))) {
                if (checked_results < stage + 1) {
                    checked_results = stage + 1;
                    averages.push_back(int16_t(img_get(P_avg_speed)));
                    check("results " + std::to_string(stage + 1), img_get(P_too_slow) == 0);
                }
                type_every(500 * MS, SDL_SCANCODE_SPACE);
            } else if (!kb_active() && waited(1000)) {
                plat_test_key(SDL_SCANCODE_SPACE, 0);  // faster rows
                since = now();
            }
            break;
        case phase::dealership:
            // The dealer's picture over the road view; fire, let go, fire
            // again.
            if (img_get(P_dealership_reached) != 0 && !dealer_seen && waited(500)) {
                dealer_seen = true;
                check("dealership", view() != view_at_finish);
            }
            // A name entry that never shows clean (covered in noise) is
            // typed into blind after a while, so that the game still ends.
            if (name_entry_shown() || (dealer_seen && waited(200000))) {
                check("name entry", name_entry_shown() && rows_clear(168, 174) && rows_clear(192, 199) &&
                                        text_foreground(f.name_entry_texts[0].size(), 150) == 3);
                typed = 0;
                next(phase::name);
                break;
            }
            if (dealer_seen)
                hold(SDL_SCANCODE_A, (now() / (300 * MS)) % 2 == 0);
            break;
        case phase::name: {
            static const int name[] = {SDL_SCANCODE_A, SDL_SCANCODE_C, SDL_SCANCODE_E, SDL_SCANCODE_RETURN};
            if (typed < 4 && waited(150)) {
                plat_test_key(name[typed++], 0);
                since = now();
            }
            if (typed == 4) {
                char line[40];
                std::snprintf(line, sizeof line, "Your Score : %ld", long(int32_t(img_get(P_score))));
                const bool shown = table_shown() && centred_text(line, 190);
                if (shown || waited(30000)) {
                    check("table", shown && rows_clear(8, 14));
                    next(phase::table);
                }
            }
            break;
        }
        case phase::table:
            // Any key but Esc goes on to the menu.
            if (menu_shown()) {
                check("menu", rows_clear(0, 89) && rows_clear(108, 199));
                plat_test_key(SDL_SCANCODE_ESCAPE, 0);
                next(phase::menu);
            } else {
                type_every(300 * MS, SDL_SCANCODE_SPACE);
            }
            break;
        case phase::menu:
            if (quit_prompt_shown()) {
                check("quit prompt", rows_clear(0, 99) && rows_clear(108, 199));
                plat_test_key(SDL_SCANCODE_Y, 0);
                next(phase::prompt);
            }
            break;
        default: break;
        }
    }

    // The road view's rows as the screen shows them.
    static std::vector<uint8_t> view()
    {
        std::vector<uint8_t> v;
        for (int y = 19; y < 112; y++)
            for (int x = 0; x < 320; x++)
                v.push_back(gfx_screen_pixel(x, y));
        return v;
    }

    std::vector<uint8_t> view_at_finish;
    uint64_t since = 0;
    bool crashed = false, dealer_seen = false;
    int checked_results = 0;
    size_t typed = 0;
};

TEST_F(WholeGame, FromTheIntroThroughFiveStagesToTheTableAndQuit)
{
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p, phase::prompt);
    const std::vector<std::string> expected = {"intro",     "showroom",  "results 1", "results 2",  "results 3",
                                               "results 4", "dealership", "name entry", "table", "menu",
                                               "quit prompt"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(finished, 5);
    for (int a : averages)
        EXPECT_GE(a, 50);
    // The table's file holds the name.
    const bytes saved = read_file(game_dir() + "/" + fixture_flow_data().scores_save_name);
    EXPECT_NE(std::string(saved.begin(), saved.end()).find("ace"), std::string::npos);
}

}  // namespace
