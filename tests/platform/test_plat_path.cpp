// Paths as each system writes them in messages, and the system's own
// words for why a file could not be used.

#include "file_faults.h"
#include "fixture_files.h"
#include "plat_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

#ifdef _WIN32
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

struct join_case {
    std::string dir, file, posix, win;
};

// Linux joins exactly as it always has, a last "/" and all; Windows with
// its own separator, never two.
TEST(PlatPath, JoinsAsTheSystemWritesPaths)
{
    const join_case cases[] = {
        {"Game", "VKEGA.EXE", "Game/VKEGA.EXE", "Game\\VKEGA.EXE"},
        {"C:/Games/Game", "VKEGA.EXE", "C:/Games/Game/VKEGA.EXE", "C:/Games/Game\\VKEGA.EXE"},
        {"Game/", "HIGH.DAT", "Game//HIGH.DAT", "Game/HIGH.DAT"},
        {"C:\\Games\\", "HIGH.DAT", "C:\\Games\\/HIGH.DAT", "C:\\Games\\HIGH.DAT"},
        {"J\xc3\xa1t\xc3\xa9kok \xc5\x91sz", "Cars.Txt", "J\xc3\xa1t\xc3\xa9kok \xc5\x91sz/Cars.Txt",
         "J\xc3\xa1t\xc3\xa9kok \xc5\x91sz\\Cars.Txt"},
        {"", "vk", "/vk", "\\vk"},
    };
    for (const join_case& c : cases)
        EXPECT_EQ(plat_join(c.dir, c.file), windows ? c.win : c.posix) << c.dir;
}

TEST(PlatPath, TheNativeFormHasOnlyTheSystemsSeparator)
{
    const std::string mixed = "C:/Games\\J\xc3\xa1t\xc3\xa9kok/sub/VKEGA.EXE";
    EXPECT_EQ(plat_native(mixed), windows ? "C:\\Games\\J\xc3\xa1t\xc3\xa9kok\\sub\\VKEGA.EXE" : mixed);
    EXPECT_EQ(plat_native("//server/share/"), windows ? "\\\\server\\share\\" : "//server/share/");
    EXPECT_EQ(plat_native(""), "");
}

// The system's words: one line, no full stop or line break at its end,
// a different text for a different error.
TEST(PlatPath, ErrorTextIsTheSystemsOwnOnOneLine)
{
    const std::string no_folder = reason_no_folder(), no_file = reason_no_file();
    for (const std::string& text : {no_folder, no_file, reason_folder_in_the_way()}) {
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), '.') << text;
        EXPECT_NE(text.back(), ' ') << text;
    }
    if (windows) {
        EXPECT_NE(no_folder, no_file);
        // A code the system has no words for still says which it was.
        EXPECT_EQ(plat_error_text(0x2000FFFF), "system error 536936447");
    } else {
        EXPECT_EQ(no_file, "No such file or directory");
    }
}

// Why an open failed, as the system tells it: the missing folder and the
// missing file are told apart where the system tells them apart.
TEST(PlatPath, FileErrorSaysWhyTheOpenFailed)
{
    TempDir dir;
    EXPECT_EQ(plat_fopen(dir.path() + "/none/VKEGA.EXE", "rb"), nullptr);
    EXPECT_EQ(plat_file_error(), reason_no_folder());
    EXPECT_EQ(plat_fopen(dir.path() + "/VKEGA.EXE", "rb"), nullptr);
    EXPECT_EQ(plat_file_error(), reason_no_file());
    std::FILE* f = plat_fopen(dir.write("J\xc3\xa1t\xc3\xa9k.txt", "x"), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(plat_fopen(dir.path() + "/none/VKEGA.EXE", "rb"), nullptr);
    EXPECT_EQ(plat_file_error(), reason_no_folder()) << "each failure tells its own reason";
}

}  // namespace
