// Runs the real DOS program of this build headless and checks what it
// prints and how it ends.
#include "build.h"
#include "command_prompt.h"
#include "exe_builder.h"
#include "file_faults.h"
#include "flow_data.h"
#include "game_folder.h"
#include "identity.h"
#include "png_io.h"
#include "process_run.h"
#include "ppm_rows.h"
#include "reference_check.h"
#include "run_command.h"
#include "score_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char program_path[] = VK_PROGRAM;
// Not the file's name, so the usage text shows it comes from argv[0].
constexpr char invocation[] = "vkport-under-test";
const std::string exe = vk_build.exe_name;
constexpr int default_time_limit_ms = 10000;

// Runs the program headless in cwd; with interrupt set, interrupted as a
// player closing its window once it has presented its first picture.
run_result run_vkport(std::vector<std::string> args, const std::string& cwd, bool interrupt = false)
{
    args.insert(args.begin(), invocation);
    return run_headless(program_path, args, cwd, interrupt);
}

std::string usage_text()
{
    // clang-format off
    return std::string("usage: ") + invocation +
           " [--game-dir DIR] [--scale N] [--frame-rate FPS] [--bios-keys] [--keys NAME=CODE,...]\n"
           "          [--check]" + vk_build.usage_suffix + "\n";
    // clang-format on
}

std::string check_line()
{
    char dgroup[8];
    std::snprintf(dgroup, sizeof dgroup, "%04X", vk_build.dgroup);
    return exe + " ok (" + vk_build.check_label + "): image " + std::to_string(game_image_size()) +
           " bytes at 1000:0000, DGROUP " + dgroup + "\n";
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct process_case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out, err;
};

void PrintTo(const process_case& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

std::string not_expected(const std::string& shown)
{
    return shown + " is not the expected " + vk_build.identity_build_text + "\n";
}

// The working folder holds Good/, Bad/ (not the expected build), Sub/Bad/
// (the same), Lower/ (the name in lower case) with the build's executable,
// and Empty/, but no Game folder. Paths show as the system writes them, and
// the reasons in its words.
// clang-format off
const process_case process_cases[] = {
    {"no_arguments", {}, 1, "", "cannot read Game" + path_sep() + exe + ": " + reason_no_folder() + "\n"},
    {"empty_folder", {"--game-dir", "Empty"}, 1, "",
     "cannot read Empty" + path_sep() + exe + ": " + reason_no_file() + "\n"},
    {"folder_outside_ascii", {"--game-dir", "J\xc3\xa1t\xc3\xa9kok \xc5\x91sz"}, 1, "",
     "cannot read J\xc3\xa1t\xc3\xa9kok \xc5\x91sz" + path_sep() + exe + ": " + reason_no_folder() + "\n"},
    {"folder_with_slash", {"--game-dir", "Sub/Bad", "--check"}, 1, "", not_expected(shown_path("Sub/Bad/" + exe))},
    {"folder_with_last_slash", {"--game-dir", "Bad/", "--check"}, 1, "",
     not_expected(windows ? "Bad\\" + exe : "Bad//" + exe)},
    {"folder_with_backslash", {"--game-dir", "Sub\\Bad", "--check"}, 1, "",
     windows ? not_expected("Sub\\Bad\\" + exe)
             : "cannot read Sub\\Bad/" + exe + ": " + reason_no_folder() + "\n"},
    {"check_good", {"--check", "--game-dir", "Good"}, 0, check_line(), ""},
    {"check_last_folder_wins", {"--game-dir", "Bad", "--check", "--game-dir", "Good"}, 0, check_line(), ""},
    {"check_bad", {"--check", "--game-dir", "Bad"}, 1, "", not_expected("Bad" + path_sep() + exe)},
    {"check_lower_case_name", {"--game-dir", "Lower", "--check"}, 0, check_line(), ""},
    {"empty_key_list", {"--keys", "", "--check", "--game-dir", "Good"}, 0, check_line(), ""},
    {"huge_numbers",
     {"--scale", "99999999999999999999", "--frame-rate", "-99999999999999999999", "--check", "--game-dir", "Good"},
     0, check_line(), ""},
    {"unknown_option", {"--nope"}, 2, "", usage_text()},
    {"option_case_matters", {"--game-dir", "Good", "--CHECK"}, 2, "", usage_text()},
    {"keys_without_list", {"--check", "--keys"}, 2, "", usage_text()},
    {"game_dir_without_folder", {"--game-dir"}, 2, "", usage_text()},
    {"unknown_before_bad_list", {"--nope", "--keys", "nosuch=1"}, 2, "", usage_text()},
    {"bad_list_before_missing_exe", {"--game-dir", "Absent", "--keys", "nosuch=1"}, 2, "",
     "bad --keys list: nosuch=1\n"},
    {"bad_list_after_good_list", {"--keys", "accelerate=0x48", "--keys", "brake"}, 2, "",
     "bad --keys list: brake\n"},
#if VK_BUILD == VK_BUILD_HERC
    {"monitor_any_case", {"--monitor", "AMBER", "--check", "--game-dir", "Good"}, 0, check_line(), ""},
    {"monitor_unknown", {"--monitor", "blue", "--check", "--game-dir", "Good"}, 2, "", usage_text()},
    {"monitor_prefix", {"--monitor", "amb", "--check", "--game-dir", "Good"}, 2, "", usage_text()},
    {"monitor_without_name", {"--check", "--game-dir", "Good", "--monitor"}, 2, "", usage_text()},
#else
    {"monitor_is_not_an_option", {"--monitor", "green", "--check", "--game-dir", "Good"}, 2, "", usage_text()},
#endif
};
// clang-format on

class VkportProcess : public ::testing::TestWithParam<process_case> {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDir>();
        write_game_folder(folder->path() + "/Good");
        bytes image = make_game_image(game_image_size());
        image[identity_image_offset(vk_identity[0])] ^= 0x20;
        folder->write("Bad/" + exe, make_exepack(image, make_game_relocs(image.size())).data);
        folder->write("Sub/Bad/" + exe, read_file(folder->path() + "/Bad/" + exe));
        std::filesystem::create_directory(folder->path() + "/Empty");
        folder->write("Lower/" + lower(exe), read_file(folder->path() + "/Good/" + exe));
    }
    static void TearDownTestSuite() { folder.reset(); }
    static inline std::unique_ptr<TempDir> folder;
};

TEST_P(VkportProcess, PrintsAndExits)
{
    const process_case& c = GetParam();
    run_result r = run_vkport(c.args, folder->path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Vkport, VkportProcess, ::testing::ValuesIn(process_cases),
                         [](const ::testing::TestParamInfo<process_case>& i) { return i.param.name; });

// A game folder named outside ASCII ("J\u00e1t\u00e9k"), given on the
// command line: on Windows it comes through the wide command line.
TEST(WindowsProgram, AGameFolderNamedInUtf8IsChecked)
{
    TempDir folder;
    const std::string name = "J\xc3\xa1t\xc3\xa9k";
    write_game_folder(folder.path() + "/" + name);
    run_result r = run_vkport({"--check", "--game-dir", name}, folder.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, check_line());
    EXPECT_EQ(r.err, "");
}

// At a Command Prompt, from a batch file or typed: the prompt waits for the
// program, shows its text and then gets its status, 2 for a bad option, 1
// for a missing game folder and 0 for a check that passes.
TEST(WindowsProgram, ACommandPromptGetsEachRunsTextThenItsStatus)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only";
#else
    TempDir folder;
    write_game_folder(folder.path() + "/Good");
    expect_each_run_at_prompt(program_path, folder.path(),
                              {{"--nope", "usage: ", 2},
                               {"--game-dir Absent", "cannot read Absent", 1},
                               {"--check --game-dir Good", check_line(), 0}});
#endif
}

// Without --check the program opens its window and plays its intro until
// the window is closed, which ends it with status 0. The window is closed
// once it shows the intro's first picture, however long the program took
// to come up.
TEST(VkportWindow, RunsUntilTheWindowIsClosed)
{
    if (!process_can_interrupt())
        GTEST_SKIP() << "no interrupt reaches a game program on Windows, nor a window under the dummy driver";
    TempDir folder;
    write_game_folder(folder.path() + "/Game");
    run_result r = run_vkport({"--scale", "1"}, folder.path(), true);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

// A game file the flow needs at start-up is missing: the fatal path, with
// the executable's own text where it has one.
TEST(VkportWindow, MissingGameFilesEndThroughTheFatalPath)
{
    const struct {
        std::string file, err;
    } cases[] = {
        {"CARS.TXT", "fatal: CARS.TXT open error\n"},
        {fixture_flow_data().first_archive, "fatal: no arc " + fixture_flow_data().first_archive + "\n"},
#if VK_BUILD != VK_BUILD_EGA
        {fixture_flow_data().near_data, "fatal: no near " + fixture_flow_data().near_data + "\n"},
        {fixture_flow_data().intro_archive_1, "fatal: no cmp " + fixture_flow_data().intro_archive_1 + "\n"},
#endif
    };
    for (const auto& c : cases) {
        TempDir folder;
        write_game_folder(folder.path() + "/Game");
        remove_game_file(folder.path() + "/Game", c.file);
        run_result r = run_vkport({"--scale", "1"}, folder.path());
        EXPECT_EQ(r.status, 3) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        EXPECT_EQ(r.err, c.err) << c.file;
    }
}

// Runs a shell script under a virtual X server, with this process's
// environment less its display and drivers.
run_result run_under_xvfb(const std::string& script, const std::string& cwd,
                          int time_limit_ms = default_time_limit_ms)
{
    // The X11 client libraries keep allocations past SDL_Quit; the headless
    // runs check the program's own.
    const std::vector<std::string> env = environment_without(
        {"SDL_VIDEO_DRIVER", "SDL_AUDIO_DRIVER", "DISPLAY", "WAYLAND_DISPLAY"},
        {"SDL_AUDIO_DRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    return run_program(VK_XVFB_RUN, {VK_XVFB_RUN, "sh", "-c", script}, env, cwd, nullptr, time_limit_ms);
}

// Shell functions for the window tests, which wait for what the window
// shows instead of for a time: win names the game's window, looked up
// afresh each time (SDL may make it anew once its renderer is chosen, and
// ImageMagick's import waits for ever, holding the display, on a window
// that is gone); has_win whether it is there yet; shows SCREEN whether it
// shows one of the screens the screen check knows; step tells how far the
// script came; until_s S COMMAND...
// polls a condition for up to S seconds, a fifth of a second apart, on a
// deadline of its own, so that the condition may poll too.
std::string window_shell()
{
    // clang-format off
    return std::string("win() { xdotool search --name 'Velkaromba \\(") + vk_build.check_label + "\\)' | tail -1; }\n"
           "shows() { w=$(win); [ -n \"$w\" ] && timeout 10 import -window \"$w\" -depth 8 shot.ppm 2>/dev/null && "
           VK_SCREEN_CHECK " \"$1\" shot.ppm; }\n"
           "has_win() { [ -n \"$(win)\" ]; }\n"
           "step() { echo \"$1\"; }\n"
           "until_s() { local end=$(($(date +%s) + $1)); shift; until \"$@\"; do "
           "[ $(date +%s) -lt $end ] || return 1; sleep 0.2; done; }\n";
    // clang-format on
}

// What the screen check tells of every screen a whole game shows, in this
// program's reference pictures: each screen the window tests wait for is
// told there and nowhere else; above all a stage, by its cockpit, never in
// the intro, whose pictures are lit and dark all over.
TEST(ScreenCheck, TellsEachScreenOfAWholeGameOnlyWhereTheGameShowsIt)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    const struct {
        const char* screen;
        std::vector<std::string> moments;  // the moments that show it, by how their names begin
    } screens[] = {
        {"showroom", {"showroom", "drive-out"}},
        {"stage", {"stage-", "police-", "traffic-", "roadside", "crash", "dealership"}},
        {"entry", {"name-entry"}},
        {"table", {"table"}},
        {"prompt", {"quit-prompt"}},
    };
    TempDir dir;
    const std::string shot = dir.path() + "/shot.ppm";
    int pictures = 0;
    const std::string program = std::filesystem::path(program_path).filename().string();
    for (const auto& e : std::filesystem::directory_iterator(reference_places().references + "/" + program)) {
        const std::string moment = e.path().stem().string();
        std::string error;
        const std::optional<rgb_picture> p = png_read(e.path().string(), error);
        ASSERT_TRUE(p) << error;
        std::string ppm = "P6\n" + std::to_string(p->w) + " " + std::to_string(p->h) + "\n255\n";
        for (uint32_t c : p->px)
            ppm += {char(c >> 16), char(c >> 8), char(c)};
        write_file(shot, bytes(ppm.begin(), ppm.end()));
        pictures++;
        std::string expected;
        for (const auto& s : screens)
            if (std::any_of(s.moments.begin(), s.moments.end(), [&](const std::string& m) { return moment.rfind(m, 0) == 0; }))
                expected += std::string(s.screen) + "\n";
        const command_result r = run_command(std::string(VK_SCREEN_CHECK) + " all '" + shot + "'");
        ASSERT_TRUE(r.exited && r.status == 0) << moment;
        EXPECT_EQ(r.output, expected) << moment;
    }
    EXPECT_GE(pictures, 20);
}

// The end of a window script whose steps, in run(), lead to the quit
// prompt: Y, then the program killed when a step did not come within its
// bound, and the program's status.
const std::string yes_and_the_end = "  xdotool key y\n"
                                    "}\n"
                                    "run || kill -9 $pid\n"
                                    "wait $pid; echo \"status $?\"\n";

bool window_tools_missing()
{
    return !on_path("Xvfb") || !on_path("xdotool") || !on_path("import") || !on_path("xwininfo");
}

// A real window under a virtual X server: Esc ends the intro, and y at the
// quit prompt ends the program with status 0. An Esc that comes before the
// window takes keys is lost, so it is pressed again until the prompt shows.
TEST(VkportXvfb, EscapeThenYQuits)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (window_tools_missing()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or ImageMagick's import is not installed";
    TempDir folder;
    write_game_folder(folder.path() + "/Game");
    const std::string script = std::string("timeout -k 5 120 ") + program_path + " --scale 1 & pid=$!\n" +
                               window_shell() +
                               "escape() { xdotool key Escape; until_s 5 shows prompt; }\n"
                               "run() {\n"
                               "  until_s 60 has_win || return\n"
                               "  until_s 90 escape || return\n"
                               "  xdotool key y\n"
                               "}\n"
                               "run || kill -9 $pid\n"
                               "wait $pid\n";
    run_result r = run_under_xvfb(script, folder.path(), 150000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

#if VK_BUILD == VK_BUILD_HERC
// The Hercules picture in the amber phosphor, at twice the size so that its
// 640 columns are shown one to one; the rows are stretched.
const std::string window_options = " --scale 2 --monitor amber";
constexpr uint32_t phosphor = 0xFFB000;

// Whether c is a shade of the phosphor between black and full: its channels
// in the phosphor's proportions, within the stretch's rounding.
bool phosphor_shade(uint32_t c)
{
    const int r = int(c >> 16), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    const int pr = int(phosphor >> 16), pg = int(phosphor >> 8 & 0xFF), pb = int(phosphor & 0xFF);
    return std::abs(r * pg - g * pr) <= 3 * 255 && std::abs(r * pb - b * pr) <= 3 * 255 && r <= pr;
}
#else
const std::string window_options = " --scale 1";
#endif

// The way into a stage in a real window: a key ends the intro (pressed
// again until the showroom shows, as a key before the window takes keys is
// lost), Enter takes the first car, which drives out of the showroom into
// its stage, where it stands waiting for its driver; once the window shows
// the stage a picture of it is kept, Esc gives the stage up for the intro,
// and the intro's Esc leads to the prompt. Every wait is for what the
// window shows, within a bound. The road view must be drawn: sky, scenery and
// road in several colours, not one (on Hercules in shades of the chosen
// phosphor only).
TEST(VkportXvfb, FromTheIntroThroughTheShowroomIntoAStage)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (window_tools_missing()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or ImageMagick's import is not installed";
    TempDir folder;
    write_game_folder(folder.path() + "/Game");
    const std::string script = std::string("timeout -k 5 120 ") + program_path + window_options + " & pid=$!\n" +
                               window_shell() +
                               "leave() { xdotool key a; until_s 3 shows showroom; }\n"
                               "choose() { xdotool key Return; until_s 30 shows stage; }\n"
                               "left() { ! shows stage; }\n"
                               "give_up() { xdotool key Escape; until_s 5 left; }\n"
                               "escape() { xdotool key Escape; until_s 5 shows prompt; }\n"
                               "run() {\n"
                               "  until_s 60 has_win || return\n"
                               "  until_s 20 leave || return; step showroom\n"
                               "  until_s 60 choose || return; step stage\n"
                               "  cp shot.ppm stage.ppm\n"
                               "  until_s 60 give_up || return; step intro\n"
                               "  until_s 60 escape || return; step prompt\n" +
                               yes_and_the_end;
    run_result r = run_under_xvfb(script, folder.path(), 180000);
    EXPECT_EQ(r.out, "showroom\nstage\nintro\nprompt\nstatus 0\n") << r.err;
    // The window is 320 by 240 (Hercules 640 by 480) with the 200 rows
    // (300) stretched over it: the road view's rows 19..110 (28..166) fill
    // about 10% to 55% of it.
    const std::vector<uint32_t> view = ppm_rows(read_file(folder.path() + "/stage.ppm"), 0.12, 0.5);
    ASSERT_FALSE(view.empty()) << "no picture taken";
    std::vector<uint32_t> colours = view;
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_GE(colours.size(), VK_BUILD == VK_BUILD_EGA ? 4u : 3u);
    // No colour covers nearly all of it.
    for (uint32_t c : colours)
        EXPECT_LT(std::count(view.begin(), view.end(), c), long(view.size() * 9 / 10)) << std::hex << c;
#if VK_BUILD == VK_BUILD_HERC
    for (uint32_t c : colours)
        EXPECT_TRUE(phosphor_shade(c)) << std::hex << c;
    EXPECT_TRUE(std::binary_search(colours.begin(), colours.end(), phosphor)) << "the phosphor itself is not shown";
#endif
}

// A save that fails, in a real window: the table's file is a folder. The
// intro left alone ends in the table, whose last entry is below no points
// at all, so the name entry asks for a name; it is typed and ended with an
// Enter held down. The box must not open while that Enter is held, past
// the key repeat's delay (held on the box, its repeats would answer it
// before the player read it, and those typed into the game's window are
// Enters typed ahead for the screens after it); it opens once the Enter is
// let go, which the program's error stream tells is due. The
// box over the window must then wait for the player: an Enter pressed
// while it is open (which, with no window manager to move the focus, goes
// to the game's window) must not close it. The player then gives the box
// the focus and closes it with Enter. None of those keys, nor the held
// Enter's repeats, may reach the game: the table must show and wait, and
// the window must take the keys that follow, Esc to the quit prompt and
// Y. Every wait is for what the window shows, within a generous bound.
TEST(VkportXvfb, AFailedSaveWaitsInItsBoxAndTheTableFollows)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (window_tools_missing()) GTEST_SKIP() << "Xvfb, xdotool, xwininfo or ImageMagick's import is not installed";
    TempDir folder;
    const std::string game = folder.path() + "/Game";
    write_game_folder(game);
    std::vector<score_row> rows(8, {"ANY", "CAR", 10});
    rows[7].points = -10;
    folder.write("Game/" + fixture_flow_data().scores_load_name, score_file(rows));
    ASSERT_TRUE(std::filesystem::create_directory(game + "/" + fixture_flow_data().scores_save_name));
    const std::string script =
        std::string("timeout -k 5 300 ") + program_path + " --scale 1 2>err.txt & pid=$!\n" + window_shell() +
        "box() { xwininfo -root -tree | sed -n 's/^ *\\(0x[0-9a-f]*\\) \"Velkaromba\": .*/\\1/p' | head -1; }\n"
        "box_open() { [ -n \"$(box)\" ]; }\n"
        "box_closed() { [ -z \"$(box)\" ]; }\n"
        "told() { grep -q 'not saved' err.txt; }\n"
        // Held for a second from the save's failure: past the X server's
        // repeat delay of 660 ms, well within the box's wait.
        "hold() { until_s 60 told || return; step told; sleep 1; box_closed || return; step 'held shut'; }\n"
        "run() {\n"
        "  until_s 200 shows entry || return; step entry\n"
        "  xdotool key a keydown Return\n"
        "  hold; held=$?; xdotool keyup Return; [ $held = 0 ] || return\n"
        "  until_s 60 box_open || return; step box\n"
        "  xdotool key Return; box_open || return; step 'box waits'\n"
        "  xdotool windowfocus --sync \"$(box)\" key Return\n"
        "  until_s 60 box_closed || return\n"
        "  until_s 60 shows table || return; step table\n"
        "  xdotool key Escape\n"
        "  until_s 60 shows prompt || return; step prompt\n" +
        yes_and_the_end + "cat err.txt >&2\n";
    run_result r = run_under_xvfb(script, folder.path(), 480000);
    EXPECT_EQ(r.out, "entry\ntold\nheld shut\nbox\nbox waits\ntable\nprompt\nstatus 0\n") << r.err;
    EXPECT_NE(r.err.find(fixture_flow_data().scores_save_error + "\n"), std::string::npos) << r.err;
}

}  // namespace
