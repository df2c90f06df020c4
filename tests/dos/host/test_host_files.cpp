// The game's files, found and opened through the host on the test machine.

#include "host.h"
#include "host_files.h"
#include "plat_test.h"

#include "file_faults.h"
#include "fixture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Fixture for finding files by name in a game folder. A test fills the temporary folder with
// files, often using each file's name as its text, so that reading a file back tells which one was
// opened.
class HostFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        // The folder is still empty here. Tests write their files after this call, so the host has
        // to find files that appear after its start.
        ASSERT_TRUE(host_init(dir.path().c_str(), 3));
    }
    void TearDown() override { host_shutdown(); }
    // The whole text of the file a name opens for reading, or "(none)".
    static std::string text(const char* name, bool keep = false)
    {
        // The keep flag matters for writing. The tests pass it for reading too, to show that it
        // changes nothing there.
        const host_file f = host_game_open(name, "rb", keep);
        return f ? read_rest(f.get()) : "(none)";
    }
    TempDir dir;
};

TEST_F(HostFiles, TheExactNameOpensItsFile)
{
    dir.write("VKEGA.EXE", "exe");
    dir.write("CARS.TXT", "cars\r\n");
    EXPECT_EQ(text("CARS.TXT"), "cars\r\n");
    EXPECT_EQ(text("CARS.TXT", true), "cars\r\n");
    EXPECT_EQ(text("VKEGA.EXE"), "exe");
}

TEST_F(HostFiles, AFileInAnotherCaseIsFoundWhenTheExactNameIsAbsent)
{
    dir.write("Cars.TXT", "mixed");
    for (const char* name : {"CARS.TXT", "cars.txt", "cARS.txT"})
        EXPECT_EQ(text(name), "mixed") << name;
    // The save path carries the name as it is on disk, not as asked for, so a save replaces the
    // file found instead of making a second one.
    EXPECT_EQ(host_game_save_path("CARS.TXT"), dir.path() + path_sep() + "Cars.TXT");
}

TEST_F(HostFiles, TheExactNameComesBeforeAnyOtherCase)
{
    // Where case is ignored, the four names below would all be one file.
    VK_SKIP_ON_CASE_BLIND_FILES();
    // "CARS.txt" sorts before the exact "cars.txt" by byte value.
    for (const char* name : {"cars.TXT", "CARS.txt", "cars.txt", "Cars.txt"})
        dir.write(name, name);
    EXPECT_EQ(text("cars.txt"), "cars.txt");
    EXPECT_EQ(host_game_save_path("cars.txt"), dir.path() + path_sep() + "cars.txt");
}

TEST_F(HostFiles, AmongOtherCasesTheOneFirstByByteValueWins)
{
    VK_SKIP_ON_CASE_BLIND_FILES();
    // Each set written neither in byte order nor against it; with several
    // sets, the folder's order cannot give every winner by chance.
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* winner;
    };
    // No set holds the exact name, so byte order decides: in the first, "ROAd.pes" beats
    // "ROaD.pes" at the third letter, since 'A' is 0x41 and 'a' is 0x61.
    const std::vector<Case> cases = {
        {"ROAD.PES", {"rOAd.Pes", "Road.pes", "ROAd.pes", "road.PES", "RoAD.pes", "rOad.pes", "ROaD.pes"}, "ROAd.pes"},
        {"CARS.TXT", {"cars.txt", "Cars.Txt", "CARs.txt", "cARS.TXT", "CaRS.txt"}, "CARs.txt"},
        {"SKY.PES", {"sky.pes", "Sky.PES", "SKy.pes", "sKY.PES"}, "SKy.pes"},
        {"NEAR.CMP", {"near.cmp", "NEAr.cmp", "NeAR.CMP", "NEAR.cmP", "nEAR.cmp"}, "NEAR.cmP"},
    };
    for (const Case& c : cases)
        for (const char* file : c.files)
            dir.write(file, file);
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.name), c.winner) << c.name;
        EXPECT_EQ(host_game_save_path(c.name), dir.path() + path_sep() + "" + c.winner) << c.name;
    }
}

TEST_F(HostFiles, NamesThatAreNotBareAreNeverFoundNorMade)
{
    // The inner file really exists, so a host that took "sub/A.PES" as a path would open it and
    // fail the test.
    dir.write("sub/A.PES", "inner");
    for (const char* name : {"sub/A.PES", "sub\\A.PES", "../A.PES", "c:A.PES", ".", "..", ""}) {
        for (bool keep : {false, true}) {
            EXPECT_EQ(text(name, keep), "(none)") << name << " keep " << keep;
            EXPECT_EQ(host_game_open(name, "wb", keep), nullptr) << name << " keep " << keep;
        }
        EXPECT_EQ(host_game_save_path(name), "") << name;
    }
    // The "wb" attempts with keep set could have made files: on Linux "c:A.PES" and "sub\A.PES"
    // are valid file names.
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"sub"});
    EXPECT_EQ(folder_names(dir.path() + path_sep() + "sub"), std::vector<std::string>{"A.PES"});
}

TEST_F(HostFiles, AFolderIsNoGameFile)
{
    // Writing an inner file makes a folder of the outer name, one in the exact case and one in
    // another. On Linux fopen can open a folder for reading, so a null result for "rb" needs a
    // check beyond fopen's own.
    dir.write("ROAD.PES/inner", "x");
    dir.write("car.bin/inner", "x");
    for (const char* mode : {"rb", "wb", "r+b"}) {
        EXPECT_EQ(host_game_open("ROAD.PES", mode, false), nullptr) << mode;
        // Even with keep set, the folder "car.bin" stops "CAR.BIN" from being made beside it.
        EXPECT_EQ(host_game_open("CAR.BIN", mode, true), nullptr) << mode;
    }
}

TEST_F(HostFiles, ANamedPipeIsNoGameFile)
{
    VK_SKIP_WITHOUT_NAMED_PIPES();
    // Opening a pipe normally waits for its other end, so a host that opened first and checked
    // afterwards could hang here.
    const NamedPipe exact(dir.path() + path_sep() + "NEAR.CMP");
    const NamedPipe other(dir.path() + path_sep() + "car.bin");
    for (const char* mode : {"rb", "wb"}) {
        EXPECT_EQ(host_game_open("NEAR.CMP", mode, false), nullptr) << mode;
        EXPECT_EQ(host_game_open("CAR.BIN", mode, true), nullptr) << mode;
    }
}

TEST_F(HostFiles, WritingMakesTheExactNameOnlyWhenToldTo)
{
    EXPECT_EQ(host_game_open("HISCORE.DAT", "wb", false), nullptr);
    EXPECT_EQ(text("HISCORE.DAT", true), "(none)");
    EXPECT_TRUE(folder_names(dir.path()).empty());
    EXPECT_EQ(host_game_save_path("HISCORE.DAT"), dir.path() + path_sep() + "HISCORE.DAT");

    host_file f = host_game_open("HISCORE.DAT", "wb", true);
    ASSERT_NE(f, nullptr);
    std::fputs("table\r\n", f.get());
    // Closing flushes the buffered text, which the read below depends on.
    f.reset();
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"HISCORE.DAT"});
    EXPECT_EQ(text("HISCORE.DAT"), "table\r\n");
}

TEST_F(HostFiles, WritingGoesToTheFileOfAnotherCase)
{
    dir.write("hiscore.dat", "old table");
    // The second pass truncates what the first wrote, so "kept" alone remains.
    for (bool keep : {false, true}) {
        host_file f = host_game_open("HISCORE.DAT", "wb", keep);
        ASSERT_NE(f, nullptr) << keep;
        std::fputs(keep ? "kept" : "found", f.get());
    }
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"hiscore.dat"});
    EXPECT_EQ(text("hiscore.dat"), "kept");
}

// A game folder given with a last separator: Linux joins as it always has
// (and a "\\" there is part of a name, of a folder that is not there),
// Windows never doubles its separator; for a file found and one to be made.
TEST_F(HostFiles, AFolderGivenWithALastSeparatorIsJoinedAsTheSystemJoins)
{
    // Ends the session begun in SetUp, so that each case can start the host on its own folder.
    host_shutdown();
    dir.write("Cars.TXT", "x");
    const std::string slash = dir.path() + "/", backslash = dir.path() + "\\";
    const bool linux_join = path_sep() == "/";
    const struct {
        std::string folder, found, made;
    } cases[] = {
        {slash, linux_join ? slash + "/Cars.TXT" : slash + "Cars.TXT",
         linux_join ? slash + "/HISCORE.DAT" : slash + "HISCORE.DAT"},
        {backslash, linux_join ? "(none)" : backslash + "Cars.TXT",
         linux_join ? backslash + "/HISCORE.DAT" : backslash + "HISCORE.DAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(host_init(c.folder.c_str(), 3));
        // Opening comes first because a save path is also given for a file that does not exist,
        // and so cannot show that one was found.
        EXPECT_EQ(host_game_open("CARS.TXT", "rb", false) ? host_game_save_path("CARS.TXT") : "(none)", c.found);
        EXPECT_EQ(host_game_save_path("HISCORE.DAT"), c.made);
        host_shutdown();
    }
    // Starts the host again so that TearDown has a session to shut down.
    ASSERT_TRUE(host_init(dir.path().c_str(), 3));
}

}  // namespace
