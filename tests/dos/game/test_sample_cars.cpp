// Every car of the sample, played by the program itself as a player plays
// it and checked on the picture the player sees (the frame presented, after
// the palette; on the Hercules card on every monitor): chosen in the
// showroom, where its own pixels stand on their ground, the first stage
// with its cockpit and its instruments, driven to the finish, the results,
// the second stage crashed out, the name entry and the table, each showing
// this car and every text reading.

#include "program_test.h"

#include "shown_picture.h"
#include "stage_data.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The row of the finish on the windscreen.
constexpr int FINISH_ROW = 80;

// Whether the text in the rectangle reads on every monitor the picture is
// looked at on.
bool reads(int x0, int y0, int x1, int y1)
{
    for (const uint32_t monitor : shown_monitors())
        if (shown_text_in(plat_test().picture, x0, y0, x1, y1, monitor).contrast < READABLE_CONTRAST)
            return false;
    return true;
}

// A text in its box on the screen; one in a picture where the picture
// stands (one without text reads).
bool box_reads(const caption_box& b) { return reads(b.x, b.y, b.x + b.w, b.y + b.h); }
bool caption_reads(const placed_canvas& p)
{
    const caption_box& b = p.caption;
    return b.w == 0 || box_reads({p.x + b.x, p.y + b.y, b.w, b.h});
}

// A line of text from (x, y), n characters: its cells.
bool line_reads(int x, int y, size_t n) { return reads(x, y, x + 8 * int(n), y + SAMPLE_GLYPH_ROWS); }
bool centred_reads(const std::string& text, int y) { return line_reads(text_start(text.size()), y, text.size()); }

// The car in the showroom as the player sees it: every pixel of it in its
// colours, and its body standing apart from the wall behind it on every
// monitor.
bool car_seen(size_t car)
{
    const canvas alone = showroom_car_alone(car);
    uint32_t body = 0;
    for (int y = 0; y < alone.h(); y++)
        for (int x = 0; x < alone.w(); x++)
            if (alone.at(x, y) != CLEAR) {
                if (gfx_screen_pixel(x, y) != stage_colour(alone.at(x, y)))
                    return false;
                if (alone.at(x, y) == car_colour(car))
                    body = uint32_t(y) << 16 | uint32_t(x);
            }
    const int bx = int(body & 0xFFFF), by = int(body >> 16);
    for (const uint32_t monitor : shown_monitors()) {
        const std::vector<uint32_t>& frame = plat_test().picture;
        if (shown_contrast(shown_colour_in(frame, bx, by, monitor),
                           shown_colour_in(frame, SHOWROOM_CAR_X, SHOWROOM_CAR_Y, monitor)) < 3)
            return false;
    }
    return true;
}

// The tachometer's needle at the engine speed shown: every pixel a third to
// three quarters of the way from its pivot to its tip has, in it or beside
// it, a colour that stands out from the dial's face.
bool needle_reads(uint32_t face)
{
    const uint8_t* block = mem + img_addr(P_car_block);
    const int px = block[368], py = block[369];
    const int shown = std::min<int>(img_get(P_rpm), img_get(P_rpm_limit)) >> 6;
    const uint16_t tip = img_get(P_tach_table, shown);
    const int tx = tip & 0xFF, ty = tip >> 8;
    for (int k = 4; k <= 9; k++) {
        const int x = px + (tx - px) * k / 12, y = py + (ty - py) * k / 12;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; dy++)
            for (int dx = -1; dx <= 1 && !found; dx++)
                found = shown_contrast(shown_colour(x + dx, y + dy), face) >= 3;
        if (!found)
            return false;
    }
    return true;
}

class SampleCar : public ProgramTest, public ::testing::WithParamInterface<size_t> {
protected:
    enum class phase {
        intro,
        showroom,
        stage_start,
        stage,
        results,
        crashing,
        name_entry,
        table,
        prompt
    };
    phase p = phase::intro;

private:
    void next(phase to)
    {
        p = to;
        moved_on();
    }

    void drive() override
    {
        const flow_data& f = fixture_flow_data();
        const size_t car = GetParam();
        switch (p) {
        case phase::intro: {
            // The publisher's pictures once the last is in, the logo and
            // the closing pictures once the help line is.
            static const std::vector<placed_canvas> publisher = publisher_pictures();
            if (!publisher_checked && shows_picture(publisher.back().pixels, publisher.back().x, publisher.back().y)) {
                publisher_checked = true;
                check("publisher", std::all_of(publisher.begin(), publisher.end(), caption_reads));
            }
            if (!intro_help_shown()) {
                since = now();
                break;
            }
            if (!waited(300))
                break;
            std::vector<placed_canvas> last = title_ends();
            last.push_back(title_logo());
            check("logo", std::all_of(last.begin(), last.end(), caption_reads));
            left_the_intro();
            next(phase::showroom);
            break;
        }
        case phase::showroom:
            // Up to the car, a slide each, then Enter.
            if (!waited(2500))
                break;
            if (ups < car) {
                plat_test_key(SDL_SCANCODE_UP, 0);
                ups++;
                since = now();
                break;
            }
            // The car itself on its ground, its plate's name, the sign.
            check("showroom", gfx_screen_pixel(0, 0) == stage_colour(car_colour(car)) && car_seen(car) &&
                                  line_reads(SHOWROOM_PLATE_X + 8, SHOWROOM_PLATE_Y + 1, 10) &&
                                  caption_reads({canvas(0, 0), 0, 0, showroom_sign_box()}));
            plat_test_key(SDL_SCANCODE_RETURN, 0);
            next(phase::stage_start);
            break;
        case phase::stage_start: {
            // Standing in neutral at idle a second and a half into the
            // stage: the car's own file read, its dashboard round the
            // panel, the engine's needle on its face.
            if (!kb_active()) {
                since = now();
                break;
            }
            if (!waited(1500))
                break;
            check("car file", img_get(P_rpm_limit) == stage_car_limit(car));
            const uint32_t face = shown_colour(100, 176);
            check("dashboard", shown_contrast(shown_colour(8, 150), face) >= 1.5);
            check("tachometer", needle_reads(face));
            next(phase::stage);
            break;
        }
        case phase::stage:
            // Pedal down through the gears on the straight road, to the
            // finish and the stop; the finish on the windscreen read.
            if (!kb_active()) {
                next(phase::results);
                break;
            }
            if (img_get(P_game_state) == 2 && !finish_at)
                finish_at = now();
            if (finish_at && !finish_checked && now() - finish_at > 300 * MS) {
                finish_checked = true;
                check("finish", centred_reads(fixture_stage_data().finish_texts[0], FINISH_ROW));
            }
            player_accelerate(5600);
            break;
        case phase::results:
            if (kb_active() && img_get(P_stage_index) == 1) {
                next(phase::crashing);
                break;
            }
            if (!footer_at && results_footer_shown())
                footer_at = now();
            if (!results_checked && footer_at && now() - footer_at > 200 * MS) {
                results_checked = true;
                bool lines = true;
                for (int line = 0; line < 3; line++)
                    lines = lines && reads(0, 176 + 8 * line, 320, 176 + 8 * line + SAMPLE_GLYPH_ROWS);
                // The car's picture from its showroom archive, the car's own.
                check("results", lines && shows_picture(showroom_car_picture(car), SHOWROOM_CAR_X, SHOWROOM_CAR_Y));
            }
            type_every(300 * MS, SDL_SCANCODE_SPACE);
            break;
        case phase::crashing: {
            // Off the road again and again until no car is left. The EGA
            // game draws the lost game's picture through its mask, as it
            // is: its text is read once it has stood a while, fire held
            // back till then. (The 2-bit games OR it onto the crashed
            // view, whose colour its paper takes.)
            static const placed_canvas over = game_over_picture();
            if (VK_BUILD == VK_BUILD_EGA && !over_checked && shows_picture(over.pixels, over.x, over.y)) {
                hold(SDL_SCANCODE_A, false);
                if (!over_at)
                    over_at = now();
                if (now() - over_at > 300 * MS) {
                    over_checked = true;
                    check("game over", caption_reads(over));
                }
                break;
            }
            if (!kb_active()) {
                if (name_entry_shown())
                    next(phase::name_entry);
                break;
            }
            if (img_get(P_game_state) == 3) {
                let_go();
                hold(SDL_SCANCODE_A, true);
            } else {
                player_drive_off_the_road();
            }
            break;
        }
        case phase::name_entry:
            if (!waited(300))
                break;
            if (typed == 0)
                check("name entry", centred_reads(f.name_entry_texts[0], 150) && centred_reads(f.name_entry_texts[1], 160) &&
                                        line_reads(20, 180, f.name_entry_texts[2].size()) &&
                                        shows_picture(name_entry_badge(car, f.cars[car]), NAME_BADGE_X, NAME_BADGE_Y));
            if (typed < name.size()) {
                plat_test_key(name[typed++], 0);
                since = now();
            } else {
                next(phase::table);
            }
            break;
        case phase::table:
            // The car in the table's first row; then to the quit prompt.
            if (!table_checked && table_shown() && waited(500)) {
                table_checked = true;
                check("table", shows_picture(table_badge(car, fixture_flow_data().cars[car]), 32, 18));
            } else if (table_checked && quit_at_the_prompt()) {
                next(phase::prompt);
            }
            break;
        default: break;
        }
    }

    uint64_t footer_at = 0, finish_at = 0, over_at = 0;
    size_t ups = 0, typed = 0;
    bool publisher_checked = false, results_checked = false, finish_checked = false, table_checked = false,
         over_checked = false;
    const std::vector<int> name = {SDL_SCANCODE_A, SDL_SCANCODE_C, SDL_SCANCODE_E, SDL_SCANCODE_RETURN};
};

TEST_P(SampleCar, ShowsItselfItsCockpitItsResultsAndItsNameEntry)
{
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p, phase::prompt);
    // clang-format off
    std::vector<std::string> expected = {"publisher", "logo",    "showroom",   "car file", "dashboard",
                                         "tachometer", "finish", "results", "name entry", "table"};
    // clang-format on
    if (VK_BUILD == VK_BUILD_EGA)
        expected.insert(expected.begin() + 8, "game over");
    EXPECT_EQ(checked, expected);
    EXPECT_EQ(img_get(P_selected_car), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleCar, ::testing::Range(size_t(0), fixture_flow_data().cars.size()),
                         [](const ::testing::TestParamInfo<size_t>& i) { return fixture_flow_data().cars[i.param]; });

}  // namespace
