/*
 * Checks how text files of the game folder are opened, read and written, and how entries are
 * looked up from a list of names. Most tests write a file into a temporary folder, open it through
 * the one reader the fixture holds, and then compare the text, the values scanned and the position
 * reached. That position is shared by the line and number readers, so each call goes on where the
 * last one stopped. The last test needs no file: it builds an archive straight in the image
 * memory.
 */
#include "archive_builder.h"
#include "file_faults.h"
#include "game_folder.h"
#include "host.h"
#include "plat_test.h"
#include "res.h"
#include "textfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// A host started on the test machine over a fresh game folder.
class TextFile : public ::testing::Test {
protected:
    // The host is given the test's own folder, so what dir writes is what the reader finds. If the
    // host does not start, the ASSERT keeps the test body from running.
    void SetUp() override
    {
        plat_test_reset();
        ASSERT_TRUE(host_init(dir.path().c_str(), 1));
    }
    // Runs after every test, also after one that closed the reader itself or whose last open
    // failed, so closing twice has to be harmless. The reader is closed while the host is still
    // up.
    void TearDown() override
    {
        flow_text_close(&r);
        host_shutdown();
    }
    // Opens a file holding these bytes; the reader's text as a string.
    std::string read_back(const std::string& bytes_in_file)
    {
        dir.write("T.TXT", bytes_in_file);
        // Tests call this in a loop on the same reader, so the text of the case before is given up
        // first.
        flow_text_close(&r);
        EXPECT_TRUE(flow_text_open(&r, "T.TXT"));
        EXPECT_EQ(r.pos, 0u);
        // Built from the length, because the text may hold NUL bytes.
        return std::string(r.text, r.length);
    }
    TempDir dir;
    flow_text r;
};

TEST_F(TextFile, FilesReadAsTheGameSeesThem)
{
    // Only a CR directly before an LF is dropped, so "a\r\r\nb" keeps its first CR. Strings with a
    // NUL are given their length, as they would otherwise end there. The literal with "34" is
    // split because \x1a34 would be read as one long hex escape.
    struct Case {
        std::string file, text;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {dos_text({"IVRA", "PELO"}), "IVRA\nPELO\n"},
        {dos_text({"IVRA", "PELO"}, false), "IVRA\nPELO\n"},
        {"one\rtwo\r", "one\rtwo\r"},                     // lone CRs stay
        {"a\r\r\nb", "a\r\nb"},
        {"a\r\x1a\r\n", "a\r"},                            // the CR before Ctrl+Z stays
        {std::string("12\n\x1a" "34\n", 7), "12\n"},       // Ctrl+Z ends the text
        {"\x1a", ""},
        {"", ""},
        {std::string("a\0b\n", 4), std::string("a\0b\n", 4)},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(read_back(c.file), c.text) << c.file;
}

TEST_F(TextFile, NamesAreFoundWithoutRegardToCaseAndOnlyBare)
{
    dir.write("cars.txt", "lower\n");
    ASSERT_TRUE(flow_text_open(&r, "CARS.TXT"));
    EXPECT_EQ(std::string(r.text, r.length), "lower\n");
    flow_text_close(&r);
    // Closing clears both pointer and length, so a closed reader looks like an empty one.
    EXPECT_EQ(r.text, nullptr);
    EXPECT_EQ(r.length, 0u);

    // The file really exists, so the names with "sub" in them are refused for their form and not
    // because nothing is there.
    dir.write("sub/INNER.TXT", "x");
    for (const char* name : {"MISSING.TXT", "sub/INNER.TXT", "sub\\INNER.TXT", "c:CARS.TXT", ".", "..",
                             "../cars.txt", "sub"}) {
        // A wrong length is planted to show that a failed open sets it to zero itself.
        r.length = 99;
        EXPECT_FALSE(flow_text_open(&r, name)) << name;
        EXPECT_EQ(r.text, nullptr);
        EXPECT_EQ(r.length, 0u);
    }
}

TEST_F(TextFile, AFileBeyondTheLimitIsNotTaken)
{
    // The limit is inclusive: FLOW_TEXT_MAX bytes are taken and one more is refused.
    dir.write("BIG.TXT", std::string(FLOW_TEXT_MAX + 1, 'x'));
    EXPECT_FALSE(flow_text_open(&r, "BIG.TXT"));
    dir.write("BIG.TXT", std::string(FLOW_TEXT_MAX, 'x'));
    EXPECT_TRUE(flow_text_open(&r, "BIG.TXT"));
    EXPECT_EQ(r.length, FLOW_TEXT_MAX);
}

TEST_F(TextFile, LinesKeepTheirNewlineAndAreCutToTheBuffer)
{
    const std::string forty = "0123456789012345678901234567890123456789";
    // The text after CR LF conversion is the forty digits, an empty line, "last", and "tail"
    // without a newline.
    read_back(dos_text({forty, "", "last"}, false) + "tail");
    char line[64];
    // A size of 30 leaves room for 29 characters and the closing NUL. The other 11 digits and the
    // newline come with the next call, so nothing of a long line is lost.
    ASSERT_NE(flow_text_gets(line, 30, &r), nullptr);
    EXPECT_EQ(std::string(line), forty.substr(0, 29));
    ASSERT_EQ(flow_text_gets(line, 30, &r), line);
    EXPECT_EQ(std::string(line), forty.substr(29) + "\n");
    // A buffer of 1 or 0 has no room for a character. Both calls must use up no input, since the
    // empty line is still there for the next read.
    EXPECT_EQ(flow_text_gets(line, 1, &r), nullptr);
    EXPECT_EQ(flow_text_gets(line, 0, &r), nullptr);
    ASSERT_NE(flow_text_gets(line, 2, &r), nullptr);
    EXPECT_EQ(std::string(line), "\n");
    ASSERT_NE(flow_text_gets(line, 64, &r), nullptr);
    EXPECT_EQ(std::string(line), "last\n");
    // A last line without a newline is still handed out, and only the call after it reports the
    // end.
    ASSERT_NE(flow_text_gets(line, 64, &r), nullptr);
    EXPECT_EQ(std::string(line), "tail");
    EXPECT_EQ(flow_text_gets(line, 64, &r), nullptr);

    // With an empty file the very first call reports the end.
    read_back("");
    EXPECT_EQ(flow_text_gets(line, 64, &r), nullptr);
}

TEST_F(TextFile, IntegersAsSixteenBitValues)
{
    struct Case {
        std::string text;
        bool ok;
        int value;
        size_t pos;  // where the reader stands afterwards
    };
    // Values wrap to signed 16 bits: 70000 - 65536 = 4464 and 40000 - 65536 = -25536. On failure
    // the blanks before the number stay consumed but a sign without digits is given back, so "  -"
    // stops at 2 and "+x" at 0.
    const std::vector<Case> cases = {
        {"-12", true, -12, 3},
        {"70000", true, 4464, 5},
        {"40000", true, -25536, 5},
        {"65536", true, 0, 5},
        {"-32768", true, -32768, 6},
        {"+5 ", true, 5, 2},
        {" \t\r\n\v\f7", true, 7, 6},  // the CR LF pair is one newline
        {"12abc", true, 12, 2},
        {"+x", false, 0, 0},
        {"  -", false, 0, 2},
        {"abc", false, 0, 0},
        {"  \n", false, 0, 3},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        read_back(c.text);
        int v = 0;
        EXPECT_EQ(text_scan_int16(&r, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(r.pos, c.pos) << c.text;
    }
}

TEST_F(TextFile, PairsOfIntegers)
{
    struct Case {
        std::string text;
        int count, a, b;
        size_t pos;
    };
    // Blanks after the second number are consumed too: "3 4\n5" stops at 4, in front of the 5, and
    // both newlines of the second case are eaten. When the second number is missing, the first is
    // still delivered and the count is 1.
    const std::vector<Case> cases = {
        {"3 4\n5", 2, 3, 4, 4},
        {"3 4\r\n\r\n", 2, 3, 4, 5},
        {"3 x", 1, 3, -1, 2},
        {"7", 1, 7, -1, 1},
        {"x 1", 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        read_back(c.text);
        // -1 occurs in no case's text, so finding it afterwards means that the value was not set.
        int a = -1, b = -1;
        EXPECT_EQ(flow_text_scan_2d(&r, &a, &b), c.count) << c.text;
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        EXPECT_EQ(r.pos, c.pos) << c.text;
    }
}

TEST_F(TextFile, OpeningForWriting)
{
    // With false as the second argument a missing file is not opened.
    EXPECT_EQ(flow_fopen_game("NEW.TXT", false, "rb"), nullptr);
    FILE* f = flow_fopen_game("NEW.TXT", true, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("made\r\n", f);
    std::fclose(f);
    // The CR LF arrives as written, with no second CR added by a text mode.
    EXPECT_EQ(read_file(dir.path() + "/NEW.TXT"), bytes({'m', 'a', 'd', 'e', '\r', '\n'}));

    dir.write("old.sco", "x");
    f = flow_fopen_game("OLD.SCO", true, "wb");  // replaces the file of another case
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(read_file(dir.path() + "/old.sco").empty());
    // No OLD.SCO appeared beside old.sco: the existing file was emptied and kept the spelling of
    // its name.
    EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"NEW.TXT", "old.sco"}));

    // Leave to create a file does not extend to names with a path, a drive or nothing in them.
    for (const char* name : {"../EVIL.TXT", "a/b", "a\\b", "c:x", "..", ""})
        EXPECT_EQ(flow_fopen_game(name, true, "wb"), nullptr) << name;
}

TEST_F(TextFile, WithoutKeepOnlyAFileThatIsThereIsOpened)
{
    // "wb" would normally create the file, so the check for an existing one has to come before the
    // open.
    EXPECT_EQ(flow_fopen_game("NEW.TXT", false, "wb"), nullptr);
    EXPECT_TRUE(folder_names(dir.path()).empty());
    dir.write("there.txt", "old");
    FILE* f = flow_fopen_game("THERE.TXT", false, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"there.txt"});
    EXPECT_EQ(read_file(dir.path() + "/there.txt"), bytes({'n', 'e', 'w'}));
}

TEST_F(TextFile, NameListsStopAtTheCountOrAtANul)
{
    // An archive whose entries lie at uneven places, relocated in the image.
    std::vector<archive_entry> entries;
    // The data sizes grow unevenly, 12, 13, 14 and so on, so that entries do not all start on a
    // 16-byte paragraph.
    for (const char* name : {"WHA1", "WHA2", "WHB1", "WHB2", "CAR0", "CAR1", "AB"})
        entries.push_back({name, bytes(std::strlen(name) * 3 + entries.size(), 0xB3)});
    const bytes file = make_raw_archive(entries);
    std::memcpy(mem + 0x30000, file.data(), file.size());
    archive_relocate(0x3000, 0);
    const farptr archive = far_make(0x3000, 0);
    // Works out the expected pointer without the lookup: the linear address is split so that the
    // offset stays below 16, for example 0x30123 into 0x3012:3.
    auto entry = [&](size_t i) {
        const uint32_t a = 0x30000 + uint32_t(raw_entry_offset(entries, i));
        return far_make(uint16_t(a >> 4), uint16_t(a & 15));
    };

    // Names are four characters each with nothing between them. CAR2 is not in the archive, but
    // the count of 5 ends the search before it is reached.
    char seven[] = "WHA1WHA2WHB1WHB2CAR0CAR1CAR2";
    farptr out[8] = {};
    EXPECT_EQ(flow_find_list(archive, seven, out, 5), 5);
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(out[i], entry(i)) << i;
    // The slot after the fifth is still zero, so no more than the count was written.
    EXPECT_EQ(out[5], 0u);

    // A NUL where a name should begin ends the list, here before the first one.
    char none[8] = {'\0', 'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    EXPECT_EQ(flow_find_list(archive, none, out, 3), 0);

    // A short name is padded with blanks in the caller's buffer and still
    // finds its entry.
    char short_names[12] = {'W', 'H', 'A', '2', 'A', 'B', '\0', '\0', '\0', 'X', 'X', 'X'};
    // The third name begins with a NUL, so two are found although three were asked for.
    EXPECT_EQ(flow_find_list(archive, short_names, out, 3), 2);
    EXPECT_EQ(out[1], entry(6));
    EXPECT_EQ(std::string(short_names + 4, 4), "AB  ");
}

}  // namespace
