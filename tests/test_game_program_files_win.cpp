// What the four game programs' files are for Windows, read from the built
// .exe files as the system reads them.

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

// Console programs, which a Command Prompt waits for and whose status it
// gets; started from Explorer they let their own console go at once.
TEST(WindowsProgram, IsAConsoleProgram)
{
    for (const Game& game : kGames) {
        SCOPED_TRACE(game.name);
        EXPECT_EQ(Subsystem(FileBytes(BuiltProgram(game.file))), IMAGE_SUBSYSTEM_WINDOWS_CUI);
    }
}

}  // namespace
