// Every message goes out through plat_print: to a file or a pipe as the
// very bytes given, on every system.

#include "fixture_files.h"
#include "plat_path.h"
#include "plat_print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class PlatPrint : public ::testing::Test {
protected:
    void SetUp() override { file = plat_fopen(path, "w+b"); }
    void TearDown() override
    {
        if (file != nullptr)
            std::fclose(file);
    }
    // What the stream holds, from its start.
    std::string written()
    {
        std::fflush(file);
        const bytes b = read_file(path);
        return std::string(b.begin(), b.end());
    }
    TempDir dir;
    const std::string path = dir.path() + "/out.txt";
    std::FILE* file = nullptr;
};

// UTF-8 outside ASCII, a per cent sign, a byte that is no UTF-8 at all:
// each byte as it is, nothing converted or added.
TEST_F(PlatPrint, AFileGetsTheTextsBytesAsTheyAre)
{
    ASSERT_NE(file, nullptr);
    const std::string text = "cannot read J\xc3\xa1t\xc3\xa9kok \xc5\x91sz\\VKEGA.EXE: 100%\n\xff\x80 end";
    plat_print(file, text.c_str());
    EXPECT_EQ(written(), text);
    plat_print(file, "");
    EXPECT_EQ(written(), text);
}

// Formatted whole at any length, after what the stream already held.
TEST_F(PlatPrint, FormattedTextOfAnyLengthFollowsWhatCameBefore)
{
    ASSERT_NE(file, nullptr);
    std::fputs("before ", file);
    const std::string folder(5000, 'x');
    plat_printf(file, "disk: %s\\%-6s|%d %%\n", folder.c_str(), "\xc5\x91", -42);
    EXPECT_EQ(written(), "before disk: " + folder + "\\\xc5\x91    |-42 %\n");
}

}  // namespace
