// Every car of the sample as a player meets it: the title with the first
// car, each car in the showroom with a panel of its own, its first stage
// seen from its cockpit, the results of a stage within and of one over the
// time limit at its gas station, and the name entry after the game, with
// its logo picture and without; each screen judged by the picture the
// display composes.

#include "arast.h"
#include "display.h"
#include "drive_art.h"
#include "fixed.h"
#include "flow_fixture.h"
#include "intro.h"
#include "screen_fixture.h"
#include "showroom.h"
#include "screen_art.h"
#include "text_contrast.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A text in the built-in font with its baseline on row y from column x, as
// the picture shows it: it reads when every pixel of its glyphs has one
// colour and every other pixel of its cells another.
struct text_seen {
    bool reads = false;
    uint32_t ink = 0, paper = 0;
};

text_seen text_at(const picture& p, int x, int y, const std::string& text)
{
    std::set<uint32_t> on, off;
    for (size_t i = 0; i < text.size(); i++)
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                (font8_row(uint8_t(text[i]), r) >> (7 - b) & 1 ? on : off).insert(lores_at(p, x + 8 * int(i) + b, y - 6 + r));
    text_seen t;
    t.reads = on.size() == 1 && off.size() == 1 && *on.begin() != *off.begin();
    if (!on.empty()) t.ink = *on.begin();
    if (!off.empty()) t.paper = *off.begin();
    return t;
}

// The share of a block's pixels (a lores pixel is two of the frame's) in
// one colour of the driving palette.
double share(const picture& p, int x0, int x1, int y0, int y1, int ink) { return drive_inks(p, x0, x1, y0, y1)[ink]; }

// What the player saw of one car's game.
struct seen_game {
    picture stage, within, over, name;
};

// The player drives the first stage as drive_player does and the second
// with its time limit cut to a second, so that it ends over it; each
// results screen is looked at once its last line is in, and only then is
// fire pressed.
class SampleCar : public FlowScripted, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    static inline seen_game seen;
    static inline int results_done;
    static inline bool results_open;

    static void player()
    {
        plat_test_machine& m = plat_test();
        const bool open = amem_rd32(var_addr(V_results_rastport) + RastPort::BitMap) != 0;
        if (open) {
            results_open = true;
            m.held[SDL_SCANCODE_KP_8] = m.held[SDL_SCANCODE_RCTRL] = false;
            return;
        }
        if (results_open) {
            results_open = false;
            (results_done++ == 0 ? seen.within : seen.over) = shown_now();
        }
        const int16_t position = fix_int(var_get(V_road_position));
        if (g_sim.stage_index == 0 && seen.stage.empty() && position >= 200 && var_get(V_drawer_hold) == 0)
            seen.stage = shown_now();
        if (g_sim.stage_index == 1 && position > 20) var_set(V_time_limit_steps, 12);
        drive_player(tick_no, true);
    }

    // One game with the car, then the name entry for its score: "Ada"
    // typed from two seconds on, the screen looked at before that.
    void play(int car)
    {
        seen = {};
        results_done = 0;
        results_open = false;
        on_tick = player;
        EXPECT_EQ(run_game(car), 0);
        ASSERT_EQ(results_done, 2) << "a stage within the time limit and one over it";
        EXPECT_EQ(var_get(V_game_over), 1);
        m.held[SDL_SCANCODE_KP_8] = m.held[SDL_SCANCODE_RCTRL] = false;
        const uint64_t look = m.now_ns + 1500000000;
        const std::pair<int, unsigned> keys[] = {
            {SDL_SCANCODE_A, SDL_KMOD_LSHIFT}, {SDL_SCANCODE_D, 0}, {SDL_SCANCODE_A, 0}, {SDL_SCANCODE_RETURN, 0}};
        for (size_t i = 0; i < std::size(keys); i++)
            plat_test_key_at(m.now_ns + 2000000000 + 200000000 * i, keys[i].first, keys[i].second);
        on_tick = [look] {
            if (seen.name.empty() && plat_test().now_ns >= look) seen.name = shown_now();
        };
        g_flow.last_car = int16_t(car);
        high_scores(var_get(V_total_score), car);
        on_tick = nullptr;
    }
};

TEST_P(SampleCar, IsDrivenAndItsScreensRead)
{
    const auto [car, logo] = GetParam();
    const std::string stem = flow_car_names()[size_t(car)];
    open([&, logo = logo](amiga_files& f) {
        if (!logo) remove_game_file(f, stem + "logo");
    });
    start();
    ASSERT_NO_FATAL_FAILURE(play(car));
    const std::string name = stem + (logo ? "" : " without its logo picture");
    // clang-format off
    for (const auto& [what, p] : {std::pair{"stage", &seen.stage}, {"within", &seen.within}, {"over", &seen.over},
                                  {"name", &seen.name}}) {
        ASSERT_EQ(p->size(), size_t(FRAME_W) * FRAME_H) << name << ": " << what;
        ppm_on_request("sample_" + stem + (logo ? "_" : "_nologo_") + what, p->data());
    }
    // clang-format on

    // The cockpit: the roof across the top, the pillar down the left, the
    // readouts in their colours.
    EXPECT_GT(share(seen.stage, 0, 140, 0, 8, DARK), 0.95) << name << ": the roof";
    EXPECT_GT(share(seen.stage, 0, 10, 12, 110, DARK), 0.95) << name << ": the pillar";
    EXPECT_GT(share(seen.stage, 236, 320, 22, 26, INK), 0.95) << name << ": the mirror's frame";
    if (car == NEEDLE_CAR)
        EXPECT_GT(share(seen.stage, 0, 320, 117, 200, 17) + share(seen.stage, 0, 320, 117, 200, 21), 0.0008)
            << name << ": the needles";
    else
        EXPECT_GT(share(seen.stage, 256, 304, 127, 157, YELLOW), 0.05) << name << ": the digits";

    // The results strip: its last line in one ink on one paper, far apart.
    for (const auto& [what, p] : {std::pair{"within the time limit", &seen.within}, {"over it", &seen.over}}) {
        const text_seen t = text_at(*p, 0, 198, "Press the joystick button to continue");
        EXPECT_TRUE(t.reads) << name << ", " << what;
        EXPECT_GE(contrast_ratio(t.ink, t.paper), READABLE_CONTRAST) << name << ", " << what;
        EXPECT_EQ(t.paper, screen_rgb(GAS_PAPER)) << name << ", " << what;
        EXPECT_EQ(t.ink, screen_rgb(GAS_INK)) << name << ", " << what;
    }

    // The name entry: the prompt in one ink on one paper, far apart.
    // clang-format off
    for (const auto& [x, y, text] : {std::tuple{40, 150, "You have qualified as one"},
                                     {30, 160, "of Velkaromba's best drivers."}, {25, 180, "Enter your name:"}}) {
        const text_seen t = text_at(seen.name, x, y, text);
        EXPECT_TRUE(t.reads) << name << ": " << text;
        EXPECT_GE(contrast_ratio(t.ink, t.paper), READABLE_CONTRAST) << name << ": " << text;
    }
    // clang-format on
    EXPECT_EQ(folder_file("HighScores").substr(0, 4), "Ada\n") << name;
}

INSTANTIATE_TEST_SUITE_P(EveryCar, SampleCar,
                         ::testing::Combine(::testing::Range(0, SAMPLE_CARS), ::testing::Bool()),
                         [](const auto& info) {
                             return flow_car_names()[size_t(std::get<0>(info.param))] +
                                    (std::get<1>(info.param) ? "" : "WithoutLogoPicture");
                         });

// Every file the program loads for a car, for each car, in the folder and
// on the disk image the build writes.
TEST(SampleFiles, EveryCarHasEveryFileInTheFolderAndOnTheDisk)
{
    const amiga_files files = amiga_game_files();
    TempDir dir;
    write_amiga_folder(dir.path() + "/folder", files);
    write_file(dir.path() + "/sample.adf", make_amiga_adf(files, true));
    for (const std::string& where : {dir.path() + "/folder", dir.path() + "/sample.adf"}) {
        char message[512];
        ASSERT_TRUE(adisk_open(where.c_str(), message, sizeof message)) << message;
        for (const std::string& car : flow_car_names())
            for (const char* file : {".b", "Dash", "Dash.Shp", ".ST", ".SB", ".ST.Shp", ".SS", "gas", "logo", "logo.Shp",
                                     "Logo.Pal"}) {
                size_t length = 0;
                uint8_t* data = adisk_read((car + file).c_str(), &length);
                EXPECT_NE(data, nullptr) << where << ": " << car << file;
                EXPECT_GT(length, 0u) << where << ": " << car << file;
                std::free(data);
            }
        adisk_close();
    }
}

class SampleScreens : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        open_game();
        var_set(V_sound_enabled, 0);
    }
};

// The intro: the publisher's name with its bull, the title over the first
// car, and the logo fallen to the foot of the screen.
TEST_F(SampleScreens, TheIntroShowsTheTitleCarAndTheLogo)
{
    std::vector<picture> frames;
    each_tick = [&] {
        if (tick() % 10 == 0) frames.push_back(shown_now());
    };
    EXPECT_EQ(run_intro(), -1);
    each_tick = nullptr;
    const picture *bull = nullptr, *title = nullptr, *logo = nullptr;
    for (const picture& p : frames) {
        if (bull == nullptr && share(p, 12, 60, 124, 136, TRUNK) > 0.3 && share(p, 60, 260, 24, 48, WHITE) > 0.2) bull = &p;
        if (title == nullptr && share(p, 100, 220, 140, 152, car_body(0)) > 0.5 && share(p, 40, 280, 12, 36, YELLOW) > 0.2)
            title = &p;
        if (share(p, 40, 280, 168, 190, YELLOW) > 0.2 && share(p, 0, 320, 0, 160, -1) > 0.9) logo = &p;  // black above it
    }
    ASSERT_NE(bull, nullptr) << "the bull by the publisher's name";
    ASSERT_NE(title, nullptr) << "the title over its car";
    ASSERT_NE(logo, nullptr) << "the logo at the foot";
    ppm_on_request("sample_intro_publisher", bull->data());
    ppm_on_request("sample_intro_title", title->data());
    ppm_on_request("sample_intro_logo", logo->data());
}

// The showroom: each car after the one before, every pixel of it under the
// lamps, and its name on the wall above a panel that is its own.
TEST_F(SampleScreens, TheShowroomShowsEachCarWithItsPanel)
{
    showroom_display_init();
    std::vector<picture> shown;
    for (int car = 0; car < SAMPLE_CARS; car++) {
        show_car(car, var_get(V_back_view), car == 0 ? 0 : 1);
        gfx_WaitTOF();
        shown.push_back(shown_now());
        ppm_on_request("sample_showroom_" + std::to_string(car), shown.back().data());
        const picture& p = shown.back();
        const std::string name = car_title(car);
        EXPECT_GT(share(p, 120, 230, 48, 58, car_body(car)), 0.5) << name;
        // The car itself: every pixel of it in the showroom's lines in its
        // colours, not the ground's.
        const pixel_canvas alone = showroom_car_alone(car);
        int wrong = 0;
        for (int y = 0; y < 88; y++)
            for (int x = 0; x < 320; x++)
                wrong += alone.at(x, y) != CANVAS_CLEAR && lores_at(p, x, y) != drive_rgb(alone.at(x, y));
        EXPECT_EQ(wrong, 0) << name << ": the car's own pixels";
        EXPECT_TRUE(text_at(p, 52 - pixel_canvas::text8_width(name) / 2, 58, name).reads) << name;
        int body = 0;
        for (int y = 88; y < 199; y++)
            for (int x = 0; x < FRAME_W; x++) body += p[size_t(y) * FRAME_W + size_t(x)] == drive_rgb(car_body(car));
        EXPECT_GT(body, 2000) << name << ": the panel's car and name in its colour";
    }
    for (int a = 0; a < SAMPLE_CARS; a++)
        for (int b = a + 1; b < SAMPLE_CARS; b++) {
            int differ = 0;
            for (size_t i = size_t(88) * FRAME_W; i < size_t(199) * FRAME_W; i++) differ += shown[size_t(a)][i] != shown[size_t(b)][i];
            EXPECT_GT(differ, 4000) << a << " and " << b;
        }
    showroom_display_free();
}

}  // namespace
