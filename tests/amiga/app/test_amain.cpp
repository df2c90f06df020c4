#include "amain.h"
#include "options.h"
#include "amiga_game.h"
#include "drive_art.h"
#include "files.h"
#include "hunk_builder.h"
#include "pckd_builder.h"
#include "ppm_rows.h"
#include "plat_test.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct run_result {
    int status;
    std::string out, err;
};

// The program's start-up in this process, on the test machine, which
// prepare may script first. The platform's exit ends the run too.
run_result run(std::vector<std::string> args, void (*prepare)(plat_test_machine&) = nullptr)
{
    args.insert(args.begin(), "vkport-amiga");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    plat_test_machine& m = plat_test_reset();
    if (prepare != nullptr) prepare(m);
    g_original_bugs = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run_result r;
    try {
        r.status = amain_run(int(argv.size()), argv.data());
    } catch (const plat_test_exit& e) {
        r.status = e.status;
    }
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    g_original_bugs = 0;
    return r;
}

const bytes good_data = pckd_sample_data(4099, 31);
const bytes damaged_data = pckd_sample_data(517, 32);

bytes damaged_file()
{
    bytes damaged = make_pckd(pckd_method::rle90, damaged_data);
    damaged.back() ^= 0x01;  // the last packed byte: a literal
    return damaged;
}

// A good, a damaged and an unloadable packed file beside the program.
amiga_files check_files()
{
    const bytes damaged = damaged_file();
    return {
        {"vk", make_expected_vk()},
        {"Cars.Txt", bytes(20, 'c')},
        {"pics/Good", make_pckd(pckd_method::crunched, good_data, {.max_bits = 16})},
        {"pics/Damaged", damaged},
        {"sfx/Huge", pckd_wrap(2, bytes(8, 1), 0x300000, 0x1234)},
        {"sfx/Short", bytes{'P', 'c', 'k', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}},
    };
}

std::string crc_of(bytes b, bool drop_last)
{
    if (drop_last) b.back() = 0;
    char text[8];
    std::snprintf(text, sizeof text, "%04X", crc16_arc(b.data(), b.size()));
    return text;
}

std::string damaged_crc(bool bugs)
{
    bytes b = damaged_data;
    b.back() ^= 0x01;
    return crc_of(b, bugs);
}

std::string expected_listing(const std::string& source, bool bugs)
{
    const std::string bad = bugs ? "differs (--original-bugs drops the last byte)" : "MISMATCH";
    return "disk: " + source + "\n"
           "hunk 0 CODE         10000-17C10\n"
           "hunk 1 DATA         17C10-1AEC0\n"
           "hunk 2 BSS          1AEC0-1E890\n"
           "hunk 3 BSS          1E890-20D50\n"
           "hunk 4 DATA         20D50-24AB0\n"
           "pics/Damaged                 method 3     517 bytes  crc " + damaged_crc(bugs) + " " + bad + "\n"
           "pics/Good                    method 8    4099 bytes  crc " + crc_of(good_data, bugs) + " " +
           (bugs ? bad : "ok") + "\n"
           "sfx/Huge                     method 2       0 bytes  crc 0000 " + bad + "\n"
           "vk ok: 5 hunks, image 10000-24AB0; 3 Pckd files, " + (bugs ? "3 differ" : "2 bad") + "\n";
}

class CheckMode : public testing::TestWithParam<bool> {};

TEST_P(CheckMode, ListsTheFolder)
{
    TempDir dir;
    write_amiga_folder(dir.path(), check_files());
    std::vector<std::string> args{"--game-dir", dir.path(), "--check"};
    if (GetParam()) args.push_back("--original-bugs");
    const run_result r = run(args);
    EXPECT_EQ(r.out, expected_listing(dir.path(), GetParam()));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, GetParam() ? 0 : 1);
    EXPECT_TRUE(plat_test().boxes.empty());
}

TEST_P(CheckMode, ListsTheImageLikeTheFolder)
{
    TempDir dir;
    const std::string image = dir.write("Game.adf", make_amiga_adf(check_files(), false));
    std::vector<std::string> args{"--check", "--game-dir", image};
    if (GetParam()) args.push_back("--original-bugs");
    const run_result r = run(args);
    // The image lists in its hash order; the lines are the folder's.
    std::vector<std::string> got, want;
    auto lines = [](const std::string& s, std::vector<std::string>& out) {
        for (size_t at = 0, nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1)
            out.push_back(s.substr(at, nl - at));
        std::sort(out.begin(), out.end());
    };
    lines(r.out, got);
    lines(expected_listing(image, GetParam()), want);
    EXPECT_EQ(got, want);
    EXPECT_EQ(r.status, GetParam() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Amain, CheckMode, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "OriginalBugs" : "Sound"; });

TEST(Amain, FolderWithoutPackedFilesPasses)
{
    TempDir dir;
    write_amiga_folder(dir.path(), {{"vk", make_expected_vk()}, {"Cars.Txt", bytes(30, 'x')}});
    const run_result r = run({"--check", "--game-dir", dir.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\nvk ok: 5 hunks, image 10000-24AB0; 0 Pckd files, 0 bad\n"), std::string::npos) << r.out;
}

// One packed file beside the program: a single failure fails the check,
// also a load that fails where the header's CRC is 0, the CRC such a
// failure is listed with.
TEST(Amain, OneFailedPackedFileFailsTheCheck)
{
    struct one_file {
        const char* what;
        bytes file;
        std::string line;
        int status;
    };
    const one_file cases[] = {
        {"good", make_pckd(pckd_method::stored, good_data),
         "sfx/One                      method 2    4099 bytes  crc " + crc_of(good_data, false) + " ok\n", 0},
        {"damaged", damaged_file(),
         "sfx/One                      method 3     517 bytes  crc " + damaged_crc(false) + " MISMATCH\n", 1},
        {"unloadable, stored CRC 0", pckd_wrap(2, bytes(8, 1), 0x300000, 0),
         "sfx/One                      method 2       0 bytes  crc 0000 MISMATCH\n", 1},
    };
    for (const one_file& c : cases) {
        TempDir dir;
        write_amiga_folder(dir.path(), {{"vk", make_expected_vk()}, {"sfx/One", c.file}});
        const run_result r = run({"--check", "--game-dir", dir.path()});
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.what << ":\n" << r.out;
        EXPECT_NE(r.out.find(std::string("; 1 Pckd files, ") + (c.status != 0 ? "1" : "0") + " bad\n"),
                  std::string::npos)
            << c.what << ":\n" << r.out;
    }
}

TEST(Amain, MissingProgramFileShowsABoxOnlyOutsideCheckMode)
{
    TempDir dir;
    dir.write("game.adf", make_amiga_adf({{"Cars.Txt", bytes(20, 'c')}}, true));
    const std::string message = dir.path() + "/game.adf has no vk (the game's program).";
    run_result r = run({"--game-dir", dir.path(), "--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(plat_test().boxes.empty());
    r = run({"--game-dir", dir.path()});
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(plat_test().boxes.size(), 1u);
    EXPECT_EQ(plat_test().boxes[0].title, "Velkaromba");
    EXPECT_EQ(plat_test().boxes[0].text, message);
}

TEST(Amain, RefusedProgramAndUnusableFolder)
{
    TempDir dir;
    write_amiga_folder(dir.path(), {{"VK", be_longs({0x3F3, 0, 20, 0, 16})}});
    run_result r = run({"--game-dir", dir.path(), "--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vk: bad hunk header.\n");
    r = run({"--game-dir", dir.path() + "/nothing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The game folder " + dir.path() + "/nothing does not exist.\n");
    ASSERT_EQ(plat_test().boxes.size(), 1u);
}

TEST(Amain, BadCommandLines)
{
    const std::string usage =
        "usage: vkport-amiga [--game-dir DIR] [--scale N] [--original-bugs] [--keys NAME=CODE,...] [--check]\n";
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--game-dir"}, {"--check", "--scale"}, {"--keys"}, {"--frame-rate", "8"}, {"-check"}}) {
        const run_result r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.err, usage) << args[0];
    }
    const run_result r = run({"--check", "--keys", "accelerate=0x11,nitro=3", "--game-dir", "/nonexistent"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bad --keys list: accelerate=0x11,nitro=3\n");
}

TEST(Amain, WithoutCheckItPlaysUntilTheWindowIsClosed)
{
    TempDir dir;
    write_amiga_folder(dir.path(), amiga_game_files());
    struct c {
        std::vector<std::string> scale;
        int w, h;
    } cases[] = {{{}, 960, 720}, {{"--scale", "abc"}, 960, 720}, {{"--scale", "2x"}, 640, 480},
                 {{"--scale", "-4"}, 960, 720}, {{"--scale", "5", "--scale", "1"}, 320, 240},
                 {{"--scale", " 2"}, 960, 720}, {{"--scale", "+2"}, 640, 480}};
    for (const c& k : cases) {
        std::vector<std::string> args{"--game-dir", dir.path()};
        args.insert(args.end(), k.scale.begin(), k.scale.end());
        // The window is closed as soon as play pumps.
        const run_result r = run(args, [](plat_test_machine&) { plat_test_event(PLAT_EV_QUIT); });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(plat_test().title, "Velkaromba (Amiga)");
        EXPECT_EQ(plat_test().window_w, k.w) << k.w;
        EXPECT_EQ(plat_test().window_h, k.h) << k.h;
        EXPECT_FALSE(plat_test().window_open) << "released before the exit";
    }
}

TEST(Amain, AWindowThatCannotOpenEndsWithStatusOne)
{
    TempDir dir;
    write_amiga_folder(dir.path(), amiga_game_files());
    const run_result r = run({"--game-dir", dir.path()}, [](plat_test_machine& m) { m.fail_window = true; });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "window/renderer failed: test machine failure\n");
    EXPECT_TRUE(plat_test().boxes.empty());
}

// The real program, headless.
TEST(AmigaProcess, ChecksTheSampleGame)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    TempDir dir;
    const amiga_files files = amiga_game_files();
    write_amiga_folder(dir.path() + "/Game Amiga", files);
    const std::string program = std::string(VK_BIN_DIR) + "/vkport-amiga";
    command_result r = run_command("cd '" + dir.path() + "' && '" + program + "' --check 2>&1");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("disk: Game Amiga\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("; 4 Pckd files, 0 bad\n"), std::string::npos) << r.output;
    r = run_command("'" + program + "' --game-dir '" + dir.path() + "/none' --check 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "The game folder " + dir.path() + "/none does not exist.\n");
}

// Without --check the real program opens its window after loading and runs
// until the window is closed (SIGINT, which SDL turns into the window's quit
// event), which ends it with status 0.
TEST(AmigaProcess, PlaysHeadlessUntilTheWindowIsClosed)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    TempDir dir;
    write_amiga_folder(dir.path() + "/Game Amiga", amiga_game_files());
    const std::string program = std::string(VK_BIN_DIR) + "/vkport-amiga";
    const command_result r = run_command("cd '" + dir.path() + "' && timeout -k 5 --preserve-status -s INT 1 '" +
                                         program + "' --scale 1 2>&1; echo \"status $?\"");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.output, "status 0\n");
}

TEST(AmigaProcess, OpensItsWindowUnderXvfb)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (!on_path("xvfb-run") || !on_path("xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    write_amiga_folder(dir.path() + "/Game Amiga", amiga_game_files());
    // Every step is bounded, so a window that never comes cannot hang.
    const std::string script = std::string("cd '") + dir.path() + "'\n"
                               "timeout -k 3 9 " VK_BIN_DIR "/vkport-amiga --scale 1 & pid=$!\n"
                               "timeout 6 xdotool search --sync --name 'Velkaromba \\(Amiga\\)' >/dev/null\n"
                               "found=$?; sleep 0.3; kill -INT $pid; wait $pid; echo \"found $found status $?\"\n";
    const std::string path = dir.write("run.sh", script);
    // The X11 client libraries keep allocations past SDL_Quit; the headless
    // runs check the program's own.
    const command_result r = run_command("env -u SDL_VIDEO_DRIVER SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                                         "xvfb-run -a sh '" + path + "' 2>&1");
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
TEST(AmigaProcess, ShowsADrivingFrameUnderXvfb)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (!on_path("xvfb-run") || !on_path("xdotool") || !on_path("import"))
        GTEST_SKIP() << "xvfb-run, xdotool or ImageMagick's import is not installed";
    TempDir dir;
    write_amiga_folder(dir.path() + "/Game Amiga", amiga_game_files());
    // The script stops pressing once the test leaves a file named "driving";
    // every step is bounded, so a lost window or key cannot hang.
    const std::string script = std::string("cd '") + dir.path() + "'\n"
                               "timeout -k 3 50 " VK_BIN_DIR "/vkport-amiga --scale 2 & pid=$!\n"
                               "w=$(timeout 10 xdotool search --sync --name 'Velkaromba \\(Amiga\\)' | head -1)\n"
                               "i=0\n"
                               "while [ -n \"$w\" ] && [ ! -e driving ] && [ $i -lt 60 ] && kill -0 $pid 2>/dev/null; do\n"
                               "  xdotool keydown Control_R; sleep 0.25; xdotool keyup Control_R; sleep 0.25\n"
                               "  timeout 10 import -window \"$w\" -depth 8 shot.ppm && mv shot.ppm shot$i.ppm && echo \"shot $i\"\n"
                               "  i=$((i+1))\n"
                               "done\n"
                               "kill -INT $pid; wait $pid; echo \"status $?\"\n";
    const std::string path = dir.write("run.sh", script);
    FILE* pipe = popen(("env -u SDL_VIDEO_DRIVER SDL_AUDIO_DRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                        "xvfb-run -a sh '" + path + "' 2>&1").c_str(),
                       "r");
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
    ASSERT_TRUE(driving) << "no driving frame seen; last: " << seen.in_palette << " in the road's colours, "
                         << seen.colours << " of them\n" << output;
    EXPECT_LT(seen.largest, 0.9);
    EXPECT_NE(output.find("status 0\n"), std::string::npos) << output;
}

}  // namespace
