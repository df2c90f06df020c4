// The reference pictures' machinery: PNG files that give back the pixels
// written, a compare that names what differs and leaves the pictures to
// look at, and the write mode that makes the references.

#include "fixture_files.h"
#include "reference_check.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A picture of a few colours with uneven stripes, so a swapped axis or a
// palette index off by one shows.
rgb_picture stripes(int w, int h)
{
    // Five colours are too many for 2 bits a pixel and fit in 4, which the indexed file test below
    // relies on.
    const uint32_t colours[] = {0x000000, 0xAA5500, 0x55FFFF, 0xFFFFFF, 0x0000AA};
    rgb_picture p{w, h, {}};
    // Stripes are 3 pixels wide and y * y / 7 moves them by a growing step: rows 0 to 2 by 0, row
    // 3 by 1, row 4 by 2, row 5 by 3. Pixel (7, 5) is colour (2 + 3) % 5 = 0, black.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p.px.push_back(colours[(x / 3 + y * y / 7) % 5]);
    return p;
}

TEST(Png, APictureOfFewColoursComesBackPixelForPixelInASmallIndexedFile)
{
    TempDir dir;
    const rgb_picture p = stripes(320, 200);
    std::string error;
    // Nothing here creates the folder "a", so png_write has to. reference_matches depends on that
    // too, as it makes no folder for a program.
    ASSERT_TRUE(png_write(dir.path() + "/a/b.png", p, error)) << error;
    const bytes file = read_file(dir.path() + "/a/b.png");
    // 64000 pixels of 5 colours: 4 bits each at most, before compression.
    EXPECT_LT(file.size(), 64000u / 2);
    // Fixed places in a PNG file: after the 8 byte signature and the header chunk's length and
    // type come width at 16, height at 20, the bit depth at 24 and the colour type at 25.
    EXPECT_EQ(file[25], 3) << "colour type: palette";
    EXPECT_EQ(file[24], 4) << "bits a pixel";
    const auto back = png_read(dir.path() + "/a/b.png", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->w, 320);
    EXPECT_EQ(back->h, 200);
    EXPECT_EQ(back->px, p.px);
}

TEST(Png, APictureOfManyColoursIsKeptWhole)
{
    TempDir dir;
    rgb_picture p{37, 11, {}};
    // The 407 products run up to 406 * 40503 = 16444218, below 0x1000000, so the mask changes none
    // and no two pixels are alike. A palette holds 256 colours at most, which forces the RGB type.
    for (int i = 0; i < 37 * 11; i++) p.px.push_back(uint32_t(i * 40503) & 0xFFFFFF);
    std::string error;
    ASSERT_TRUE(png_write(dir.path() + "/many.png", p, error)) << error;
    EXPECT_EQ(read_file(dir.path() + "/many.png")[25], 2) << "colour type: RGB";
    const auto back = png_read(dir.path() + "/many.png", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->px, p.px);
}

TEST(Png, AFileThatIsNoPictureIsAnError)
{
    TempDir dir;
    std::string error;
    EXPECT_FALSE(png_read(dir.path() + "/missing.png", error));
    // The error must name the file, since reference_matches puts this text into its "no reference"
    // message.
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    // The first four bytes are those of a real PNG signature, so a reader that looked no further
    // would accept the file.
    const std::string junk = dir.write("junk.png", "\x89PNG not really");
    EXPECT_FALSE(png_read(junk, error));
}

// Gives each test its own folders and a write mode that starts off. Both settings are shared by
// the whole program, so without the redirection these tests would write to and delete from the
// real reference folders.
class Reference : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = reference_places();
        saved_mode = reference_write_mode();
        reference_places() = {dir.path() + "/ref", dir.path() + "/fail", dir.path() + "/sheets"};
        // Set even if the program itself was started with --write-references, as the tests expect
        // to begin by comparing.
        reference_write_mode() = false;
    }
    void TearDown() override
    {
        // Tests that run later in this process, such as TellsItsWriteMode, must see the settings
        // of the command line again.
        reference_places() = saved;
        reference_write_mode() = saved_mode;
    }
    static void write_mode(bool on) { reference_write_mode() = on; }
    TempDir dir;
    reference_folders saved;
    bool saved_mode = false;
};

TEST_F(Reference, WriteModeMakesTheReferenceThatTheSamePictureThenMatches)
{
    const rgb_picture p = stripes(64, 40);
    // No reference exists yet, so comparing fails. The same call then creates it in write mode and
    // passes against it afterwards.
    EXPECT_FALSE(reference_matches("prog", "title", p));
    write_mode(true);
    EXPECT_TRUE(reference_matches("prog", "title", p));
    write_mode(false);
    EXPECT_TRUE(fs::exists(dir.path() + "/ref/prog/title.png"));
    EXPECT_TRUE(reference_matches("prog", "title", p));
}

TEST_F(Reference, AMismatchCountsThePixelsAndLeavesThePictureSeenAndTheDifference)
{
    const rgb_picture p = stripes(64, 40);
    write_mode(true);
    ASSERT_TRUE(reference_matches("prog", "stage", p));
    write_mode(false);
    rgb_picture changed = p;
    // The smallest change a channel can have, black to 0x010000, must count: the comparison allows
    // no tolerance. The other two values are not among the stripes' colours, so they are sure to
    // differ. The three points, (7, 5), (60, 30) and (0, 39), give the box the message is checked
    // for.
    changed.px[5 * 64 + 7] ^= 0x010000;
    changed.px[30 * 64 + 60] = 0x123456;
    changed.px[39 * 64 + 0] = 0xFFFFFE;
    const testing::AssertionResult r = reference_matches("prog", "stage", changed);
    ASSERT_FALSE(r);
    const std::string message = r.message();
    EXPECT_NE(message.find("\"stage\""), std::string::npos) << message;
    EXPECT_NE(message.find("3 of 2560 pixels differ"), std::string::npos) << message;
    EXPECT_NE(message.find("x 0..60, y 5..39"), std::string::npos) << message;
    const std::string seen_path = dir.path() + "/fail/prog/stage.seen.png";
    const std::string diff_path = dir.path() + "/fail/prog/stage.difference.png";
    EXPECT_NE(message.find(seen_path), std::string::npos) << message;
    EXPECT_NE(message.find(diff_path), std::string::npos) << message;
    std::string error;
    const auto seen = png_read(seen_path, error);
    ASSERT_TRUE(seen) << error;
    EXPECT_EQ(seen->px, changed.px);
    const auto diff = png_read(diff_path, error);
    ASSERT_TRUE(diff) << error;
    int marked = 0;
    for (size_t i = 0; i < diff->px.size(); i++) {
        const bool differs = changed.px[i] != p.px[i];
        // Dimmed channels are at most 0x3F, so only marked pixels can equal this colour and the
        // count is exact.
        marked += diff->px[i] == 0xFF00FF;
        if (!differs) {
            EXPECT_EQ(diff->px[i], changed.px[i] >> 2 & 0x3F3F3F) << i;
        }
    }
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(diff->px[30 * 64 + 60], 0xFF00FFu);

    // Once it matches again the failure's pictures go.
    EXPECT_TRUE(reference_matches("prog", "stage", p));
    // Removed by the successful comparison just above, not by the test.
    EXPECT_FALSE(fs::exists(seen_path));
    EXPECT_FALSE(fs::exists(diff_path));
}

TEST_F(Reference, AMissingReferenceOrOneOfAnotherSizeFailsWithThePictureSeen)
{
    const testing::AssertionResult missing = reference_matches("prog", "menu", stripes(8, 8));
    ASSERT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("scripts/update-references.sh"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() + "/fail/prog/menu.seen.png"));
    write_mode(true);
    ASSERT_TRUE(reference_matches("prog", "menu", stripes(8, 8)));
    write_mode(false);
    // One row more than the stored 8 x 8 picture: this has to fail on the size, before any pixel
    // is compared.
    const testing::AssertionResult sized = reference_matches("prog", "menu", stripes(8, 9));
    ASSERT_FALSE(sized);
    EXPECT_NE(std::string(sized.message()).find("8 x 9, its reference 8 x 8"), std::string::npos) << sized.message();
}

TEST_F(Reference, TheFolderHoldsTheMomentsOnlyAndWriteModeListsThemInOrder)
{
    write_mode(true);
    for (const char* m : {"b", "a", "old"}) ASSERT_TRUE(reference_matches("prog", m, stripes(4, 4)));
    write_mode(false);
    // Outside write mode the leftover is only reported. old.png stays on disk until the write mode
    // call further down removes it.
    const testing::AssertionResult stale = reference_set_complete("prog", {"b", "a"});
    ASSERT_FALSE(stale);
    EXPECT_NE(std::string(stale.message()).find("old.png"), std::string::npos) << stale.message();
    EXPECT_FALSE(reference_set_complete("prog", {"b", "a", "b"}));

    write_mode(true);
    EXPECT_TRUE(reference_set_complete("prog", {"b", "a"}));
    EXPECT_FALSE(fs::exists(dir.path() + "/ref/prog/old.png"));
    EXPECT_TRUE(fs::exists(dir.path() + "/ref/prog/a.png"));
    const bytes list = read_file(dir.path() + "/sheets/prog.txt");
    // b before a shows that the list follows the caller's order, not the sorted order of the set
    // used for the lookup.
    EXPECT_EQ(std::string(list.begin(), list.end()), "b\na\n");
    write_mode(false);
    EXPECT_TRUE(reference_set_complete("prog", {"b", "a"}));
}

// Only the option the update script passes asks for writing; no other
// argument does, however it is spelt.
TEST(ReferenceRun, OnlyTheOptionAsksForTheReferencesToBeWritten)
{
    EXPECT_TRUE(reference_write_requested({"test_stage", "--gtest_filter=WholeGame.*", "--write-references"}));
    EXPECT_FALSE(reference_write_requested({"test_stage", "--gtest_filter=WholeGame.*"}));
    // Both arguments contain the option's text, but neither is equal to it.
    EXPECT_FALSE(reference_write_requested({"test_stage", "--write-references=0", "--gtest_filter=*write-references*"}));
    EXPECT_FALSE(reference_write_requested({}));
}

// What the run's write mode is, for the test below to read.
TEST(ReferenceRun, TellsItsWriteMode) { std::printf("write mode: %d\n", int(reference_write_mode())); }

// This program started again as a test run starts it, with an environment
// that once turned the write mode on, leaves it off: a test run compares
// against the tracked references whatever the shell exported. Started
// with the option, it writes.
TEST(ReferenceRun, NoEnvironmentTurnsTheWriteModeOn)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    // The single quotes put around this path in the command keep one with blanks a single word for
    // the shell.
    const std::string self = testing::internal::GetArgvs().at(0);
    // The filter picks only the test that prints the mode. Without it the new process would run
    // this test as well and start itself again without end. That test uses no fixture, so it
    // prints the mode the command line gave.
    const std::string run = "env VK_WRITE_REFERENCES=1 '" + self + "' --gtest_filter=ReferenceRun.TellsItsWriteMode";
    // The pipe carries standard output only; 2>&1 adds the error stream, so a failed start is
    // explained in the assertion's message.
    const command_result plain = run_command(run + " 2>&1");
    ASSERT_TRUE(plain.exited && plain.status == 0) << plain.output;
    EXPECT_NE(plain.output.find("write mode: 0\n"), std::string::npos) << plain.output;
    // The variable is still set in this run, so the option is the only thing that differs between
    // the two.
    const command_result writing = run_command(run + " --write-references 2>&1");
    ASSERT_TRUE(writing.exited && writing.status == 0) << writing.output;
    EXPECT_NE(writing.output.find("write mode: 1\n"), std::string::npos) << writing.output;
}

}  // namespace
