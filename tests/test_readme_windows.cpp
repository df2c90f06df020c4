// The Windows players' read-me: its key tables are the programs' default
// bindings, and it tells what a player must know to get a game going and
// to find what the programs leave behind.

#include "keybind.h"

#include <SDL3/SDL_keyboard.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

std::vector<std::string> readme_lines()
{
    std::ifstream in(VK_README_WINDOWS, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << VK_README_WINDOWS;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool is_rule(const std::string& line, char c)
{
    return !line.empty() && line.find_first_not_of(c) == std::string::npos;
}

// A section is a heading underlined with dashes, up to the next heading.
std::vector<std::string> section(const std::string& heading)
{
    const std::vector<std::string> lines = readme_lines();
    auto heading_at = [&](size_t i) {
        return i + 1 < lines.size() && !lines[i].empty() && lines[i + 1].size() == lines[i].size() &&
               is_rule(lines[i + 1], '-');
    };
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i] != heading || !heading_at(i)) continue;
        size_t end = i + 2;
        while (end < lines.size() && !heading_at(end)) end++;
        return {lines.begin() + long(i) + 2, lines.begin() + long(end)};
    }
    ADD_FAILURE() << "no section \"" << heading << "\"";
    return {};
}

// The section's words with every line break and run of blanks as one
// blank, so a sentence is found wherever its lines wrap.
std::string flat(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        for (std::string w; words >> w;) out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

std::vector<std::string> columns(const std::string& line)
{
    std::vector<std::string> out;
    size_t at = line.find_first_not_of(' ');
    while (at != std::string::npos) {
        size_t end = line.find("  ", at);
        out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    return out;
}

// The section's first table of bindable keys: --keys name to key, one row
// a line that starts at the table's margin; deeper lines go on a row's
// description. A name given twice is kept as a row of its own name with
// a mark, so that it fails as an extra row.
std::map<std::string, std::string> key_table(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> rows;
    const std::vector<std::string> header{"Key", "--keys name", "What it does"};
    size_t i = 0;
    while (i + 1 < lines.size() &&
           !(columns(lines[i]) == header && lines[i + 1].find_first_not_of(" -") == std::string::npos))
        i++;
    if (i + 1 >= lines.size()) {
        ADD_FAILURE() << "no key table";
        return rows;
    }
    for (i += 2; i < lines.size() && !lines[i].empty(); i++) {
        if (lines[i].rfind("   ", 0) == 0) continue;
        const std::vector<std::string> c = columns(lines[i]);
        if (c.size() != 3) {
            ADD_FAILURE() << "not a row of key, name and what it does: \"" << lines[i] << "\"";
            continue;
        }
        const std::string name = rows.count(c[1]) != 0 ? c[1] + " (again)" : c[1];
        rows[name] = c[0];
    }
    return rows;
}

// A key code as the read-me names it: the modifiers in Windows' order,
// then the key as SDL names it.
std::string key_name(uint16_t code)
{
    std::string name;
    if (code & KB_CTRL) name += "Ctrl+";
    if (code & KB_ALT) name += "Alt+";
    if (code & KB_SHIFT) name += "Shift+";
    const int sc = kb_scancode_of(code & KB_KEY_PART);
    return sc == 0 ? "(no key)" : name + SDL_GetScancodeName(SDL_Scancode(sc));
}

TEST(ReadmeWindows, IsPlainTextInLinesOfAtMost78Characters)
{
    const std::vector<std::string> lines = readme_lines();
    ASSERT_GT(lines.size(), 100u);
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
        EXPECT_LE(lines[i].size(), 78u);
        for (char c : lines[i]) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << int(uint8_t(c));
    }
}

TEST(ReadmeWindows, EachKeyTableIsItsGamesBindableActionsAtTheirDefaultKeys)
{
    const struct {
        const char* heading;
        uint16_t version;
    } games[] = {{"The DOS games", 1}, {"The Amiga game", 2}};
    for (const auto& game : games) {
        SCOPED_TRACE(game.heading);
        std::map<std::string, std::string> rows = key_table(section(game.heading));
        for (const kb_action& a : kb_actions) {
            if ((a.versions & game.version) == 0) continue;
            const auto row = rows.find(a.name);
            if (row == rows.end()) {
                ADD_FAILURE() << "no row for " << a.name;
                continue;
            }
            EXPECT_EQ(row->second, key_name(a.default_code)) << a.name;
            rows.erase(row);
        }
        for (const auto& [name, key] : rows)
            ADD_FAILURE() << "a row for " << name << " (" << key << "), no action of this game";
    }
}

TEST(ReadmeWindows, SaysHowAStageStartsAndWhatACrashWaitsFor)
{
    const std::string dos = flat(section("The DOS games"));
    EXPECT_THAT(dos, HasSubstr("The car starts each stage in neutral: shift up (A) into first"));
    EXPECT_THAT(dos, HasSubstr("Revving past the engine's limit, in neutral or in gear"));
    EXPECT_THAT(dos, HasSubstr("the cracked windscreen stays until you press a key such as Space or Enter"));
    const std::string amiga = flat(section("The Amiga game"));
    EXPECT_THAT(amiga, HasSubstr("Each stage starts in neutral, so hold fire and push up into first"));
    EXPECT_THAT(amiga, HasSubstr("are a crash; after a crash the game waits for fire"));
}

TEST(ReadmeWindows, SaysTheAmigaGameShiftsAndLeavesItsTitleWithFireHeld)
{
    const std::string amiga = flat(section("The Amiga game"));
    EXPECT_THAT(amiga, HasSubstr("You shift with fire held: hold fire and push the stick up"));
    EXPECT_THAT(amiga, HasSubstr("To get past the title, hold fire until the picture moves on"));
}

TEST(ReadmeWindows, NamesWhereEachGameKeepsItsHighScores)
{
    const std::string scores = flat(section("High scores"));
    EXPECT_THAT(scores, HasSubstr("The DOS games keep their table in the game folder"));
    EXPECT_THAT(scores, HasSubstr("\"Velkaromba files\" beside \"Velkaromba.adf\""));
    EXPECT_THAT(scores, HasSubstr("\"Game Amiga\\Velkaromba files\\HighScores\""));
    EXPECT_THAT(scores, HasSubstr("Played from a folder of the files copied from the disk, the game keeps "
                                  "HighScores inside that folder"));
}

TEST(ReadmeWindows, ShowsARunFromACommandPromptAndWhatEachExitStatusMeans)
{
    const std::vector<std::string> lines = section("From a Command Prompt");
    EXPECT_THAT(flat(lines), HasSubstr("a Command Prompt waits until the program ends"));
    EXPECT_THAT(lines, ::testing::Contains("  vkport.exe --check"));
    EXPECT_THAT(lines, ::testing::Contains("  echo %errorlevel%"));
    for (const char* status : {"0", "1", "2", "3"})
        EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith(std::string("  ") + status + "  ")))
            << "exit status " << status;
}

}  // namespace
