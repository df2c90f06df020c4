#include "file_find.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "vk-find-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    void touch(const std::string& name) { std::ofstream(dir + "/" + name) << name; }
    std::string dir;
};

TEST_F(FileFind, ExactNameComesFirst)
{
    touch("CARS.TXT");
    touch("cars.txt");
    EXPECT_EQ(plat_find_file(dir, "cars.txt"), dir + "/cars.txt");
}

TEST_F(FileFind, OtherCaseIsFoundAndTheSmallestNameWins)
{
    touch("cars.txt");
    touch("Cars.Txt");
    touch("cArs.txt");
    // 'C' (0x43) sorts before 'c' (0x63).
    EXPECT_EQ(plat_find_file(dir, "CARS.TXT"), dir + "/Cars.Txt");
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

TEST_F(FileFind, MissingFolderFindsNothing)
{
    EXPECT_EQ(plat_find_file(dir + "/none", "a"), "");
}

}  // namespace
