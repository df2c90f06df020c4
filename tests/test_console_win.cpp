// What a player reads in a Windows console: every game program's text as
// written, whatever the console's code page, where a pipe gets the UTF-8
// bytes. The console is one of the test's own (console_probe_win), read
// back from its screen.

#include "amiga_game.h"
#include "fixture_files.h"
#include "plat_path.h"
#include "process_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// "Játékok ősz": "á" and "é" are in every code page below, "ő" only in
// 852, and none of them is a byte of UTF-8 read in any of them.
const std::string folder = "J\xc3\xa1t\xc3\xa9kok \xc5\x91sz";

struct console_case {
    const char* program;
    std::vector<std::string> args;  // args[0] the name it is started under
};

TEST(WindowsConsole, ShowsEachCharacterWhateverItsCodePage)
{
    TempDir dir;
    write_amiga_folder(dir.path() + "/" + folder, amiga_game_files());
    const console_case cases[] = {
        // On the error stream: the path of an executable the folder lacks.
        {VK_VKPORT, {"vkport", "--game-dir", folder}},
        {VK_VKPORT_CGA, {"vkport-cga", "--game-dir", folder}},
        {VK_VKPORT_HERC, {"vkport-herc", "--game-dir", folder}},
        {VK_VKPORT_AMIGA, {"vkport-amiga", "--game-dir", folder + "/none"}},
        // On the standard output: the check listing names the folder.
        {VK_VKPORT_AMIGA, {"vkport-amiga", "--check", "--game-dir", folder}},
    };
    for (const console_case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        // The probe starts it from the test's folder: its path is whole.
        const std::string program = plat_utf8(std::filesystem::absolute(plat_path(c.program)));
        const run_result piped = run_headless(program, c.args, dir.path());
        const std::string text = piped.out + piped.err;
        // clang-format off
        EXPECT_NE(text.find(folder), std::string::npos) << "not the UTF-8 bytes:\n" << text;
        // clang-format on
        for (const char* page : {"437", "850", "852"}) {
            SCOPED_TRACE(std::string("code page ") + page);
            std::vector<std::string> probe = {"console_probe_win", page, program};
            probe.insert(probe.end(), c.args.begin(), c.args.end());
            const run_result shown = run_program(VK_CONSOLE_PROBE, probe, headless_environment(), dir.path());
            EXPECT_EQ(shown.err, "");
            EXPECT_EQ(shown.status, piped.status);
            EXPECT_EQ(shown.out, text);
        }
    }
}

}  // namespace
