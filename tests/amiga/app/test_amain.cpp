/*
 * Runs the Amiga program's start-up inside the test process and checks its exit status, its
 * printed text and its message boxes. Each test builds a game folder or disk image in a temporary
 * directory, passes command-line arguments to run, and compares the captured streams with text
 * composed here. The state left in plat_test() belongs to the latest run, because run resets the
 * machine first. The statuses expected are 0 for success, 1 for a failed check, unusable game
 * files or a window that cannot open, and 2 for a bad command line.
 */
#include "amain.h"
#include "options.h"
#include "amiga_game.h"
#include "files.h"
#include "hunk_builder.h"
#include "pckd_builder.h"
#include "plat_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
    // Takes the place of the program's name as argv[0]. It must go in before the pointers are
    // gathered, as they point into the strings of args, which may not change afterwards.
    args.insert(args.begin(), "vkport-amiga");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The reset comes before prepare, or it would wipe out what prepare scripts.
    plat_test_machine& m = plat_test_reset();
    if (prepare != nullptr) prepare(m);
    // This global outlives amain_run, so it is cleared before and after; otherwise one run's
    // --original-bugs could carry over into the next.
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

// The sizes 4099 and 517 also stand as literal text in the expected listings below and must change
// together with them.
const bytes good_data = pckd_sample_data(4099, 31);
const bytes damaged_data = pckd_sample_data(517, 32);

bytes damaged_file()
{
    // Flipping one bit of a literal leaves the unpacked length at 517 and changes just the last
    // byte, so the file still loads but fails its CRC. damaged_crc applies the same flip to the
    // plain data.
    bytes damaged = make_pckd(pckd_method::rle90, damaged_data);
    damaged.back() ^= 0x01;  // the last packed byte: a literal
    return damaged;
}

// A good, a damaged and an unloadable packed file beside the program.
amiga_files check_files()
{
    // The expected listing has lines for Good, Damaged and Huge alone. Cars.Txt is not packed, and
    // sfx/Short starts with "Pckd" but is only 15 bytes long, so neither is listed or counted.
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
    // A dropped last byte reads as 0 and the length stays, which is why the listing shows 4099
    // bytes in both modes. b is a copy and must not be empty.
    if (drop_last) b.back() = 0;
    char text[8];
    std::snprintf(text, sizeof text, "%04X", pckd_crc16_arc(b.data(), b.size()));
    return text;
}

std::string damaged_crc(bool bugs)
{
    // With bugs set, the flipped byte is overwritten by 0 anyway, so the result equals the CRC of
    // the undamaged data with its last byte zeroed.
    bytes b = damaged_data;
    b.back() ^= 0x01;
    return crc_of(b, bugs);
}

std::string expected_listing(const std::string& source, bool bugs)
{
    // Without the option, Damaged and Huge fail while Good is ok, hence "2 bad"; with it the good
    // file loses its last byte as well, hence "3 differ". The file lines stand in name order, not
    // in the order of check_files. Hunk addresses are hexadecimal, and each hunk starts where the
    // one before it ends.
    const std::string bad = bugs ? "differs (--original-bugs drops the last byte)" : "MISMATCH";
    // clang-format off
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
    // clang-format on
}

// The parameter tells whether --original-bugs is passed. Both tests then expect the matching
// listing and status.
class CheckMode : public testing::TestWithParam<bool> {};

TEST_P(CheckMode, ListsTheFolder)
{
    TempDir dir;
    write_amiga_folder(dir.path(), check_files());
    std::vector<std::string> args{"--game-dir", dir.path(), "--check"};
    if (GetParam()) args.push_back("--original-bugs");
    const run_result r = run(args);
    EXPECT_EQ(r.out, expected_listing(shown_path(dir.path()), GetParam()));
    EXPECT_EQ(r.err, "");
    // Differences are expected under --original-bugs and do not fail the check, not even for the
    // file that cannot be loaded.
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
        // Takes the text between newlines, so a last line without one would be left out. Sorting
        // both sides makes the comparison independent of the order of files.
        for (size_t at = 0, nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1)
            out.push_back(s.substr(at, nl - at));
        std::sort(out.begin(), out.end());
    };
    lines(r.out, got);
    lines(expected_listing(shown_path(image), GetParam()), want);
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
    // The newline at the front of the searched text makes sure that the summary starts its own
    // line.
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
        // clang-format off
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.what << ":\n" << r.out;
        // The count of bad files has to agree with the status: 1 bad with status 1, 0 bad with
        // status 0.
        EXPECT_NE(r.out.find(std::string("; 1 Pckd files, ") + (c.status != 0 ? "1" : "0") + " bad\n"),
                  std::string::npos)
            << c.what << ":\n" << r.out;
        // clang-format on
    }
}

TEST(Amain, MissingProgramFileShowsABoxOnlyOutsideCheckMode)
{
    TempDir dir;
    dir.write("game.adf", make_amiga_adf({{"Cars.Txt", bytes(20, 'c')}}, true));
    // The folder holds an image without the program, so the message names the image found inside
    // it, not the folder that was passed.
    const std::string message = shown_path(dir.path() + "/game.adf") + " has no vk (the game's program).";
    run_result r = run({"--game-dir", dir.path(), "--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(plat_test().boxes.empty());
    r = run({"--game-dir", dir.path()});
    EXPECT_EQ(r.status, 1);
    // An assertion that stops the test, since the lines below index the first box.
    ASSERT_EQ(plat_test().boxes.size(), 1u);
    EXPECT_EQ(plat_test().boxes[0].title, "Velkaromba");
    EXPECT_EQ(plat_test().boxes[0].text, message);
}

TEST(Amain, RefusedProgramAndUnusableFolder)
{
    TempDir dir;
    // The file is named VK in capitals, yet the error is about its header and not about a missing
    // program, so the name is matched whatever its case.
    write_amiga_folder(dir.path(), {{"VK", be_longs({0x3F3, 0, 20, 0, 16})}});
    run_result r = run({"--game-dir", dir.path(), "--check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vk: bad hunk header.\n");
    // Outside check mode the message goes to the error stream and also into a box.
    r = run({"--game-dir", dir.path() + "/nothing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The game folder " + shown_path(dir.path() + "/nothing") + " does not exist.\n");
    ASSERT_EQ(plat_test().boxes.size(), 1u);
}

TEST(Amain, BadCommandLines)
{
    const std::string usage =
        "usage: vkport-amiga [--game-dir DIR] [--scale N] [--original-bugs] [--keys NAME=CODE,...] [--check]\n";
    // The list covers options that lack their value, at the start or after a valid option, an
    // unknown option, and one with a single dash. Each must give the usage text and nothing else
    // on the error stream.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--game-dir"}, {"--check", "--scale"}, {"--keys"}, {"--frame-rate", "8"}, {"-check"}}) {
        const run_result r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.err, usage) << args[0];
    }
    // The folder does not exist either, which would give status 1; getting 2 shows that the key
    // list is checked before the folder is looked for.
    const run_result r = run({"--check", "--keys", "accelerate=0x11,nitro=3", "--game-dir", "/nonexistent"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bad --keys list: accelerate=0x11,nitro=3\n");
}

TEST(Amain, WithoutCheckItPlaysUntilTheWindowIsClosed)
{
    TempDir dir;
    write_amiga_folder(dir.path(), amiga_game_files());
    // clang-format off
    struct c {
        // The window is 320x240 times the scale, and 3 is used when none is given. Text with no
        // usable number ("abc", "-4", " 2") also falls back to 3, "2x" counts as 2 by its leading
        // digits, "+2" is accepted, and the last of several wins: 5 then 1 gives 320x240.
        std::vector<std::string> scale;
        int w, h;
    } cases[] = {{{}, 960, 720}, {{"--scale", "abc"}, 960, 720}, {{"--scale", "2x"}, 640, 480},
                 {{"--scale", "-4"}, 960, 720}, {{"--scale", "5", "--scale", "1"}, 320, 240},
                 {{"--scale", " 2"}, 960, 720}, {{"--scale", "+2"}, 640, 480}};
    // clang-format on
    for (const c& k : cases) {
        std::vector<std::string> args{"--game-dir", dir.path()};
        args.insert(args.end(), k.scale.begin(), k.scale.end());
        // The window is closed as soon as play pumps.
        const run_result r = run(args, [](plat_test_machine&) { plat_test_event(PLAT_EV_QUIT); });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        // Title and size can be checked after the run because closing the test window does not
        // clear them.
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
    // The text after the colon in the expected message is the error_text that plat_test_reset
    // sets. Unlike a missing program file, this failure is reported on the error stream without a
    // box.
    const run_result r = run({"--game-dir", dir.path()}, [](plat_test_machine& m) { m.fail_window = true; });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "window/renderer failed: test machine failure\n");
    EXPECT_TRUE(plat_test().boxes.empty());
}

}  // namespace
