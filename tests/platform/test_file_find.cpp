#include "file_find.h"
#include "fixture_files.h"
#include "plat_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileFind : public ::testing::Test {
protected:
    void touch(const std::string& name) { folder.write(name, name); }
    TempDir folder;
    const std::string dir = folder.path();
};

TEST_F(FileFind, ExactNameComesFirst)
{
    VK_SKIP_ON_CASE_BLIND_FILES();
    touch("CARS.TXT");
    touch("cars.txt");
    EXPECT_EQ(plat_find_file(dir, "cars.txt"), dir + path_sep() + "cars.txt");
}

TEST_F(FileFind, OtherCaseIsFoundAndTheSmallestNameWins)
{
    VK_SKIP_ON_CASE_BLIND_FILES();
    touch("cars.txt");
    touch("Cars.Txt");
    touch("cArs.txt");
    // 'C' (0x43) sorts before 'c' (0x63).
    EXPECT_EQ(plat_find_file(dir, "CARS.TXT"), dir + path_sep() + "Cars.Txt");
    EXPECT_EQ(plat_find_file(dir, "CARS.TX"), "");
}

TEST_F(FileFind, NamesThatAreNotBareAreNotFound)
{
    fs::create_directory(dir + "/sub");
    touch("sub/a");
    for (const char* name : {"sub/a", "..", ".", "", "a\\b", "c:a", "/etc/passwd"})
        EXPECT_EQ(plat_find_file(dir, name), "") << name;
    EXPECT_TRUE(plat_is_bare_name("VKEGA.EXE"));
    EXPECT_TRUE(plat_is_bare_name("..x"));
}

// Where the file system ignores case as well, one file in another case is
// found under the name it has on the disk, which messages then show and a
// replacing save keeps.
TEST_F(FileFind, OneFileInAnotherCaseIsFoundUnderItsOwnName)
{
    touch("Cars.Txt");
    EXPECT_EQ(plat_find_file(dir, "CARS.TXT"), dir + path_sep() + "Cars.Txt");
    EXPECT_EQ(plat_find_file(dir, "cars.txt"), dir + path_sep() + "Cars.Txt");
}

// A name read from damaged game data need not be UTF-8: it names no file,
// and looking for it or opening it fails quietly.
TEST_F(FileFind, NamesThatAreNotUtf8FindNothing)
{
    touch("CARS.TXT");
    for (const char* name : {"CARS\x81.TXT", "\xff\xfe", "CARS.TX\xc3"}) {
        EXPECT_EQ(plat_find_file(dir, name), "") << name;
        EXPECT_EQ(plat_fopen(dir + "/" + name, "rb"), nullptr) << name;
    }
}

// UTF-8 names (a folder and a file, "J\u00e1t\u00e9k/\u00c1UT\u00d3.TXT"):
// each is the name on the disk, not the bytes read in another code page.
TEST_F(FileFind, NamesOutsideAsciiAreFoundByTheirUtf8Text)
{
    const std::string sub = dir + "/J\xc3\xa1t\xc3\xa9k";
    const std::string name = "\xc3\x81UT\xc3\x93.TXT";
    folder.write("J\xc3\xa1t\xc3\xa9k/" + name, std::string("car"));
    EXPECT_TRUE(fs::exists(plat_path(dir) / u8"J\u00e1t\u00e9k" / u8"\u00c1UT\u00d3.TXT"));
    EXPECT_EQ(plat_find_file(sub, name), sub + path_sep() + name);
    EXPECT_EQ(read_file(sub + "/" + name), bytes({'c', 'a', 'r'}));
}

// The folder is joined to the name as the system joins paths: on Linux
// exactly as given, a last "/" and all; on Windows never with two
// separators.
TEST_F(FileFind, AFolderGivenWithALastSeparatorIsJoinedAsTheSystemJoins)
{
    touch("Cars.Txt");
    const bool linux_join = path_sep() == "/";
    EXPECT_EQ(plat_find_file(dir + "/", "CARS.TXT"), linux_join ? dir + "//Cars.Txt" : dir + "/Cars.Txt");
}

TEST_F(FileFind, MissingFolderFindsNothing)
{
    EXPECT_EQ(plat_find_file(dir + "/none", "a"), "");
}

}  // namespace
