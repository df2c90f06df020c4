// What the four game programs' files are for Windows, read from the built
// .exe files as the system reads them: console programs, each with the
// flag as its icon, a version block naming the game and a manifest.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "program_file_win.h"

namespace {

struct Game {
    const wchar_t* file;
    const char *name, *description;
};

const Game kGames[] = {
    {L"vkport.exe", "vkport", "Velkaromba, DOS EGA"},
    {L"vkport-cga.exe", "vkport-cga", "Velkaromba, DOS CGA"},
    {L"vkport-herc.exe", "vkport-herc", "Velkaromba, DOS Hercules"},
    {L"vkport-amiga.exe", "vkport-amiga", "Velkaromba, Amiga"},
};

std::string FileBytes(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The subsystem the PE header's optional header names; 0 when the file is
// no 64-bit PE program.
WORD Subsystem(const std::string& file)
{
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS64 nt;
    if (file.size() < sizeof dos)
        return 0;
    std::memcpy(&dos, file.data(), sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 || file.size() < size_t(dos.e_lfanew) + sizeof nt)
        return 0;
    std::memcpy(&nt, file.data() + dos.e_lfanew, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return 0;
    return nt.OptionalHeader.Subsystem;
}

void PrintTo(const Game& game, std::ostream* os) { *os << game.name; }

class GameProgramFiles : public testing::TestWithParam<Game> {};

// Console programs, which a Command Prompt waits for and whose status it
// gets; started from Explorer they let their own console go at once.
TEST(WindowsProgram, IsAConsoleProgram)
{
    for (const Game& game : kGames) {
        SCOPED_TRACE(game.name);
        EXPECT_EQ(Subsystem(FileBytes(BuiltProgram(game.file))), IMAGE_SUBSYSTEM_WINDOWS_CUI);
    }
}

// The icon Explorer and the taskbar show: the flag of the icon file, at its
// seven sizes.
TEST_P(GameProgramFiles, IconGroupHoldsTheFlagAtSevenSizes)
{
    ResourceFile file(BuiltProgram(GetParam().file));
    ASSERT_NE(file.get(), nullptr);
    ExpectTheFlagIcon(file);
}

// What the file's Details show: the game, Velkaromba and its version.
TEST_P(GameProgramFiles, VersionBlockNamesTheGameAndVelkaromba120)
{
    ResourceFile file(BuiltProgram(GetParam().file));
    ASSERT_NE(file.get(), nullptr);
    ExpectVersionBlock(file, GetParam().description, GetParam().name);
}

// Per-monitor DPI awareness (version 2 where the system has it, as SDL's
// windows expect), so that a scaled display never stretches the window's
// picture; Windows 10 as the system it is made for.
TEST_P(GameProgramFiles, ManifestAsksForPerMonitorDpiAwarenessOnWindows10)
{
    const Game& game = GetParam();
    ResourceFile file(BuiltProgram(game.file));
    ASSERT_NE(file.get(), nullptr);
    const std::string manifest = Manifest(file);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);  // Windows 10
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("<description>" + std::string(game.description) + "</description>"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"1.2.0.0\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Each, GameProgramFiles, testing::ValuesIn(kGames),
                         [](const testing::TestParamInfo<Game>& i) {
                             std::string name = i.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace
