// The Windows command line the launcher starts a game with, and the task
// dialog's markup: pure text, tested on every system.

#include "command_line.h"
#include "task_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string S(const wxString& text) { return text.utf8_string(); }
wxString W(const std::string& text) { return wxString::FromUTF8(text); }

// CommandLineToArgvW's rules, which the C runtime's start-up follows too:
// blanks split outside quotes; 2n backslashes and a quote give n and open
// or close quoting; 2n+1 and a quote give n and a quote; other backslashes
// are themselves; "" inside quotes is one quote.
std::vector<std::string> SplitLikeWindows(const std::string& line)
{
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            i++;
        if (i == line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                backslashes++;
                i++;
            }
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i++;
                } else {
                    quoted = !quoted;
                }
                i++;
            } else {
                arg.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')))
                    arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace

TEST(LauncherCommandLine, EachArgumentIsQuotedOnlyWhereItMustBe)
{
    struct Case {
        const char* arg;
        const char* want;
    };
    const Case cases[] = {
        {"--scale", "--scale"},
        {"C:\\Games\\vk", "C:\\Games\\vk"},
        {"", "\"\""},
        {"my game", "\"my game\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\my games\\", "\"C:\\my games\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"a\\b c", "\"a\\b c\""},
        {"\"", "\"\\\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(S(QuoteArgument(W(c.arg))), c.want);
    }
}

TEST(LauncherCommandLine, SplitsBackIntoExactlyTheArguments)
{
    const std::vector<std::string> args = {
        "C:\\Spiele\\Velkar\xC3\xB3mba \xE5\xA4\xA7\\vkport.exe",
        "--game-dir",
        "C:\\my \"quoted\" games\\",
        "--keys",
        "accelerate=0x11,brake=0x0",
        "",
        "ends with two \\\\",
        "\\\\server\\share\\\"",
        "\t",
        "plain",
    };
    std::vector<wxString> wide;
    for (const std::string& a : args)
        wide.push_back(W(a));
    EXPECT_EQ(SplitLikeWindows(S(CommandLine(wide))), args);
}

TEST(LauncherTaskDialog, ContentBecomesLinesWithLinksInMarkup)
{
    const std::vector<TaskDialogLine> content = {
        {{"First line.", ""}},
        {},
        {{"Made with ", ""}, {"SDL", "https://sdl.example/"}, {" and ", ""}, {"wx", "https://wx.example/a?b=1"}},
    };
    EXPECT_EQ(S(TaskDialogMarkup(content)),
              "First line.\n\nMade with <a href=\"https://sdl.example/\">SDL</a> and "
              "<a href=\"https://wx.example/a?b=1\">wx</a>");
}
