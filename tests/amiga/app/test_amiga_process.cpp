// Runs the real Amiga program headless and checks what it prints and how
// it ends; under a virtual X server, its window.
#include "amiga_game.h"
#include "command_prompt.h"
#include "drive_art.h"
#include "hunk_builder.h"
#include "ppm_rows.h"
#include "process_run.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char program_path[] = VK_PROGRAM;
// Not the file's name, so the usage text shows it comes from argv[0].
constexpr char invocation[] = "amiga-under-test";

// Runs the program headless in cwd; with interrupt set, interrupted as a
// player closing its window once it has presented its first picture
// (SAVE_PICTURES).
run_result run_amiga(std::vector<std::string> args, const std::string& cwd, bool interrupt = false)
{
    args.insert(args.begin(), invocation);
    return run_headless(program_path, args, cwd, interrupt);
}

struct process_case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out, err;  // out: a line it holds; err: all of it
};

void PrintTo(const process_case& c, std::ostream* os) { *os << c.name; }

const std::string usage = std::string("usage: ") + invocation +
                          " [--game-dir DIR] [--scale N] [--original-bugs] [--keys NAME=CODE,...] [--check]\n";

#ifdef _WIN32
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// The working folder holds the sample game as "Game Amiga", the folder the
// program looks for without --game-dir, its image in "Disks/Amiga", and a
// folder of a damaged program. Paths show as the system writes them.
// clang-format off
const process_case process_cases[] = {
    {"check_finds_its_folder", {"--check"}, 0, "; 4 Pckd files, 0 bad\n", ""},
    {"check_names_the_disk", {"--check"}, 0, "disk: Game Amiga\n", ""},
    {"check_named_folder", {"--game-dir", "Game Amiga", "--check"}, 0, "; 4 Pckd files, 0 bad\n", ""},
    {"check_folder_with_slash", {"--game-dir", "Disks/Amiga", "--check"}, 0,
     "disk: " + shown_path("Disks/Amiga/game.adf") + "\n", ""},
    {"check_folder_with_last_slash", {"--game-dir", "Disks/Amiga/", "--check"}, 0,
     windows ? "disk: Disks\\Amiga\\game.adf\n" : "disk: Disks/Amiga//game.adf\n", ""},
    {"check_image_with_backslash", {"--game-dir", "Disks\\Amiga\\game.adf", "--check"}, windows ? 0 : 1,
     windows ? "disk: Disks\\Amiga\\game.adf\n" : "",
     windows ? "" : "The game folder Disks\\Amiga\\game.adf does not exist.\n"},
    {"missing_folder", {"--game-dir", "none", "--check"}, 1, "", "The game folder none does not exist.\n"},
    {"missing_folder_outside_ascii", {"--game-dir", "J\xc3\xa1t\xc3\xa9kok \xc5\x91sz/none", "--check"}, 1, "",
     "The game folder " + shown_path("J\xc3\xa1t\xc3\xa9kok \xc5\x91sz/none") + " does not exist.\n"},
    {"refused_program", {"--game-dir", "Bad", "--check"}, 1, "", "vk: bad hunk header.\n"},
    {"unknown_option", {"-check"}, 2, "", usage},
    {"scale_without_number", {"--check", "--scale"}, 2, "", usage},
    {"bad_key_list", {"--check", "--keys", "accelerate=0x11,nitro=3"}, 2, "",
     "bad --keys list: accelerate=0x11,nitro=3\n"},
};
// clang-format on

class AmigaProcess : public testing::TestWithParam<process_case> {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDir>();
        write_amiga_folder(folder->path() + "/Game Amiga", amiga_game_files());
        folder->write("Disks/Amiga/game.adf", make_amiga_adf(amiga_game_files(), true));
        write_amiga_folder(folder->path() + "/Bad", {{"VK", be_longs({0x3F3, 0, 20, 0, 16})}});
    }
    static void TearDownTestSuite() { folder.reset(); }
    static inline std::unique_ptr<TempDir> folder;
};

TEST_P(AmigaProcess, PrintsAndExits)
{
    const process_case& c = GetParam();
    const run_result r = run_amiga(c.args, folder->path());
    EXPECT_EQ(r.status, c.status);
    if (c.out.empty())
        EXPECT_EQ(r.out, "");
    else
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Amiga, AmigaProcess, testing::ValuesIn(process_cases),
                         [](const testing::TestParamInfo<process_case>& i) { return i.param.name; });

// At a Command Prompt, from a batch file or typed: the prompt waits for the
// program, shows its text and then gets its status, 2 for a bad option, 1
// for a missing game folder and 0 for a check that passes.
TEST(WindowsProgram, ACommandPromptGetsEachRunsTextThenItsStatus)
{
#ifndef _WIN32
    GTEST_SKIP() << "Windows only";
#else
    TempDir dir;
    write_amiga_folder(dir.path() + "/Game Amiga", amiga_game_files());
    expect_each_run_at_prompt(program_path, dir.path(),
                              {{"-check", "usage: ", 2},
                               {"--game-dir none --check", "The game folder none", 1},
                               {"--check", "; 4 Pckd files, 0 bad\n", 0}});
#endif
}

// Without --check the real program opens its window after loading and runs
// until the window is closed, which ends it with status 0. The window is
// closed once it shows its first picture, however long the program took
// to come up.
TEST(AmigaWindow, PlaysHeadlessUntilTheWindowIsClosed)
{
    if (!process_can_interrupt())
        GTEST_SKIP() << "no interrupt reaches a game program on Windows, nor a window under the dummy driver";
    TempDir dir;
    write_amiga_folder(dir.path() + "/Game Amiga", amiga_game_files());
    const run_result r = run_amiga({"--scale", "1"}, dir.path(), true);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(AmigaWindow, OpensItsWindowUnderXvfb)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (!on_path("Xvfb") || !on_path("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    TempDir dir;
    write_amiga_folder(dir.path() + "/Game Amiga", amiga_game_files());
    // Every step is bounded, so a window that never comes cannot hang.
    // clang-format off
    const std::string script = std::string("cd '") + dir.path() + "'\n"
                               "timeout -k 3 9 " VK_PROGRAM " --scale 1 & pid=$!\n"
                               "timeout 6 xdotool search --sync --name 'Velkaromba \\(Amiga\\)' >/dev/null\n"
                               "found=$?; sleep 0.3; kill -INT $pid; wait $pid; echo \"found $found status $?\"\n";
    // clang-format on
    const std::string path = dir.write("run.sh", script);
    // The X11 client libraries keep allocations past SDL_Quit; the headless
    // runs check the program's own.
    // clang-format off
    const command_result r = run_command("env -u SDL_VIDEO_DRIVER SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                         VK_XVFB_RUN " sh '" + path + "' 2>&1");
    // clang-format on
    ASSERT_TRUE(r.exited);
    EXPECT_NE(r.output.find("found 0 status 0\n"), std::string::npos) << r.output;
}

// How much of a screenshot's top rows (down to the fraction depth of its
// height) the windscreen's colours cover, and how many of them cover a
// visible share of it; nothing read when it is not a picture.
struct windscreen_look {
    bool read = false;
    double in_palette = 0, largest = 0;
    int colours = 0;
};

windscreen_look look_at_windscreen(const bytes& ppm, double depth)
{
    windscreen_look look;
    const std::vector<uint32_t> px = ppm_rows(ppm, 0, depth);
    if (px.empty())
        return look;
    std::map<uint32_t, long> count;
    for (uint32_t c : px)
        count[c]++;
    const double total = double(px.size());
    long in = 0;
    for (int k = 0; k < 32; k++) {
        const auto at = count.find(drive_rgb(k));
        if (at == count.end()) continue;
        in += at->second;
        if (at->second >= total / 200) look.colours++;
        at->second = -at->second;  // a colour listed twice counts once
    }
    for (const auto& [rgb, n] : count)
        look.largest = std::max(look.largest, std::abs(n) / total);
    look.read = true;
    look.in_palette = in / total;
    return look;
}

// A real window: fire (held for a quarter second at a time, since the game
// reads it as a held button, not as a key press) cuts the intro short and
// takes the showroom's car; the window's picture is taken after each press
// until one shows the driving view. Its windscreen must be drawn in the
// road's colours, several of them, none covering nearly all of it.
TEST(AmigaWindow, ShowsADrivingFrameUnderXvfb)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (!on_path("Xvfb") || !on_path("xdotool") || !on_path("import"))
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
    TempDir dir;
    write_amiga_folder(dir.path() + "/Game Amiga", amiga_game_files());
    // The script stops pressing once the test leaves a file named "driving";
    // every step is bounded, so a lost window or key cannot hang.
    // clang-format off
    const std::string script = std::string("cd '") + dir.path() + "'\n"
                               "timeout -k 3 50 " VK_PROGRAM " --scale 2 & pid=$!\n"
                               "w=$(timeout 10 xdotool search --sync --name 'Velkaromba \\(Amiga\\)' | head -1)\n"
                               "i=0\n"
                               "while [ -n \"$w\" ] && [ ! -e driving ] && [ $i -lt 60 ] && kill -0 $pid 2>/dev/null; do\n"
                               "  xdotool keydown Control_R; sleep 0.25; xdotool keyup Control_R; sleep 0.25\n"
                               "  timeout 10 import -window \"$w\" -depth 8 shot.ppm && mv shot.ppm shot$i.ppm && echo \"shot $i\"\n"
                               "  i=$((i+1))\n"
                               "done\n"
                               "kill -INT $pid; wait $pid; echo \"status $?\"\n";
    // clang-format on
    const std::string path = dir.write("run.sh", script);
    // clang-format off
    FILE* pipe = popen(("env -u SDL_VIDEO_DRIVER SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                        VK_XVFB_RUN " sh '" + path + "' 2>&1").c_str(),
                       "r");
    // clang-format on
    ASSERT_NE(pipe, nullptr);
    std::string output;
    windscreen_look seen;
    bool driving = false;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        output += line;
        int shot = -1;
        if (driving || std::sscanf(line, "shot %d", &shot) != 1) continue;
        // The windscreen is the frame's first 117 of 200 rows.
        seen = look_at_windscreen(read_file(dir.path() + "/shot" + std::to_string(shot) + ".ppm"), 0.55);
        driving = seen.read && seen.in_palette > 0.5 && seen.colours >= 4;
        if (driving) dir.write("driving", "");
    }
    pclose(pipe);
    // clang-format off
    ASSERT_TRUE(driving) << "no driving frame seen; last: " << seen.in_palette << " in the road's colours, "
                         << seen.colours << " of them\n" << output;
    // clang-format on
    EXPECT_LT(seen.largest, 0.9);
    EXPECT_NE(output.find("status 0\n"), std::string::npos) << output;
}

}  // namespace
