// The high-score file: its checksum, its exact bytes, loading what is valid
// of a damaged file, and saving it (its failures in test_scores_save.cpp).

#include "scores_test.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Both checksum functions must give the published CRC-8 check value, 0xF4 for the digits 1 to 9
// from a zero seed. The later tests rely on this when they build their files with score_table_crc.
TEST(ScoreCrc8, PublishedCheckValue)
{
    EXPECT_EQ(score_crc8("123456789", 9, 0), 0xF4);
    EXPECT_EQ(score_table_crc("123456789", 0), 0xF4);
}

TEST(ScoreCrc8, StartsFromTheSeed)
{
    // With no bytes to take in, the seed comes back unchanged.
    EXPECT_EQ(score_crc8("", 0, 0x5A), 0x5A);
    const std::string line = "ANNA                VANTIR              1234567890\n";
    // An entry's seed is its place in the table, so the two functions must agree for the whole
    // range of places, on a full line with its single line feed.
    for (int seed = 0; seed < SCORE_ENTRIES; seed++)
        EXPECT_EQ(score_crc8(line.data(), line.size(), uint8_t(seed)), score_table_crc(line, uint8_t(seed))) << seed;
    // The same line must sum differently at places 1 and 2, or a pair moved to another place would
    // still be taken.
    EXPECT_NE(score_crc8(line.data(), line.size(), 1), score_crc8(line.data(), line.size(), 2));
}

class ScoresFile : public FlowTest {
protected:
    std::string table_path() const { return dir.path() + "/" + fixture_flow_data().scores_load_name; }
    void write_table(const std::string& text) const { dir.write(fixture_flow_data().scores_load_name, text); }
    // The file saved: under the save name, or the file of another case
    // that it replaced.
    static std::string saved_text() { return game_file_text(fixture_flow_data().scores_save_name); }
    // Checks the places from the given one to the end of the table. When from equals SCORE_ENTRIES
    // nothing is checked, which suits a full table.
    void expect_blank(const score_arrays& t, int from) const
    {
        for (int i = from; i < SCORE_ENTRIES; i++) {
            EXPECT_EQ(t.name(i), blank_field) << i;
            EXPECT_EQ(t.car(i), blank_field) << i;
            EXPECT_EQ(t.points[i], 0) << i;
        }
    }
};

// clang-format off
const std::vector<score_row> eight = {
    {"MAXIMILIAN FLORENTIN", "ZAROK", 2147483647}, {"ANNA", "VANTIR", 1234567890},
    {"BO", "MIRELO", 50000}, {"RACER83", "TORVIK", 1012}, {"KIM", "SOLMAR", 999}, {"LEE", "KESTRA", 10},
    {" ", " ", 0}, {" ", " ", 0},
};
// clang-format on

TEST_F(ScoresFile, SavedBytesAreExact)
{
    score_arrays t;
    t.set_all(eight);
    t.save();
    // Checksums worked out apart from the game's code; place 3's is one digit.
    EXPECT_EQ(saved_text(),
              "MAXIMILIAN FLORENTINZAROK               2147483647\r\nc3\r\n"
              "ANNA                VANTIR              1234567890\r\n37\r\n"
              "BO                  MIRELO              50000\r\ne3\r\n"
              "RACER83             TORVIK              1012\r\n4\r\n"
              "KIM                 SOLMAR              999\r\n55\r\n"
              "LEE                 KESTRA              10\r\n2e\r\n"
              "                                        0\r\n39\r\n"
              "                                        0\r\n9e\r\n");
    // The save goes through a file with .new added to its name, and none may be left once it has
    // succeeded.
    EXPECT_FALSE(fs::exists(dir.path() + "/" + fixture_flow_data().scores_save_name + ".new"));
}

TEST_F(ScoresFile, LongFieldsAreCutAndNegativePointsKept)
{
    std::vector<score_row> rows = eight;
    rows[0].name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // the field holds the first 20
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    rows[7].points = -2147483647 - 1;
    score_arrays t;
    t.set_all(rows);
    t.save();
    const std::string text = saved_text();
    // Twenty characters of name and the five of ZAROK make 25: the car starts straight after the
    // cut name, with no separator between them.
    EXPECT_EQ(text.substr(0, 25), "ABCDEFGHIJKLMNOPQRSTZAROK");
    EXPECT_EQ(text, score_file(rows));
}

TEST_F(ScoresFile, EightEntriesRoundTrip)
{
    score_arrays t;
    t.set_all(eight);
    t.save();
    score_arrays back;
    back.load();
    for (int i = 0; i < SCORE_ENTRIES; i++) {
        // Loaded fields keep their trailing blanks, so the expected text is padded to the field's
        // width before it is compared.
        EXPECT_EQ(back.name(i), padded(eight[size_t(i)].name)) << i;
        EXPECT_EQ(back.car(i), padded(eight[size_t(i)].car)) << i;
        EXPECT_EQ(back.points[i], eight[size_t(i)].points) << i;
    }
}

TEST_F(ScoresFile, MissingFileGivesABlankTable)
{
    score_arrays t;
    // The table is filled first so that load has to clear it. Starting from an empty one, a load
    // that did nothing would pass as well.
    t.set_all(eight);
    t.load();
    expect_blank(t, 0);
}

// ---- damaged files ----------------------------------------------------------------

const score_row A = {"ALICE", "TORVIK", 9000}, B = {"BRIDGET", "VANTIR", 7000}, C = {"CLARA", "KESTRA", 5000},
                D = {"DAVID", "SOLMAR", 3000};

// One damaged or odd file and the rows that must come out of it, listed from place 0 without gaps.
struct load_case {
    const char* name;
    std::string file;
    std::vector<score_row> loaded;  // the rest blank
};

// GoogleTest finds this overload by its name and prints the case's name in a failure rather than
// the bytes of the struct.
void PrintTo(const load_case& c, std::ostream* os) { *os << c.name; }

// An entry line and a checksum line of the given form.
std::string with_sum(const score_row& r, int place, const char* form)
{
    const std::string line = score_entry_line(r);
    char sum[16];
    // The sum covers the entry with a bare line feed, although the file's line ends in \r\n. The
    // caller's form then sets how the number is spelled: "1%02x" puts a 1 before two digits,
    // giving a value above 255.
    std::snprintf(sum, sizeof sum, form, unsigned(score_table_crc(line + "\n", uint8_t(place))));
    return line + "\r\n" + sum + "\r\n";
}

std::string damaged(const score_row& r, int place)
{
    std::string p = score_pair(r, place);
    // The checksum line stays as it was for the undamaged name. Only one bit of the entry changes,
    // for example BRIDGET to BRiDGET, and a CRC detects any single-bit change.
    p[2] ^= 0x20;  // a letter of the name changes case
    return p;
}

std::string nine_pairs()
{
    std::string text;
    // The ninth pair, P8 with 92 points, is summed for place 7, the last one there is. Its
    // checksum is therefore valid for that place, and a reader that went on and reused it would
    // overwrite P7 and be noticed.
    for (int i = 0; i < 9; i++)
        text += score_pair({"P" + std::to_string(i), "TORVIK", 100 - i}, std::min(i, 7));
    return text;
}

std::vector<score_row> first_eight()
{
    std::vector<score_row> rows;
    for (int i = 0; i < 8; i++)
        rows.push_back({"P" + std::to_string(i), "TORVIK", 100 - i});
    return rows;
}

// Drops the final \r\n, so the text must be at least two characters long.
std::string without_last_crlf(std::string s) { return s.substr(0, s.size() - 2); }

// Fills the name and car fields exactly, so whatever a case appends starts at column 40, where the
// points are read.
const std::string forty = std::string(20, 'N') + std::string(20, 'C');

// clang-format off
const load_case load_cases[] = {
    {"swapped_pairs_fail_their_places", score_pair(B, 1) + score_pair(A, 0) + score_pair(C, 1), {A, C}},
    // The pair after a bad one is tried in its place: written for that
    // place it loads, written for the next one it does not.
    {"bad_pair_is_skipped", score_pair(A, 0) + damaged(B, 1) + score_pair(C, 1) + score_pair(D, 2), {A, C, D}},
    {"bad_pair_shifts_the_later_ones", score_pair(A, 0) + damaged(B, 1) + score_pair(C, 2) + score_pair(D, 3), {A}},
    {"four_valid_then_garbage",
     score_pair(A, 0) + score_pair(B, 1) + score_pair(C, 2) + score_pair(D, 3) + "\x01\x7f garbage\r\n\xff\xfe\r\n12",
     {A, B, C, D}},
    {"unparsable_checksum_skips_the_entry", score_pair(A, 0) + score_entry_line(B) + "\r\nzz\r\n" + score_pair(C, 1), {A, C}},
    {"checksum_with_more_after_it", score_pair(A, 0) + with_sum(B, 1, "%xg"), {A}},
    {"checksum_beyond_eight_bits", with_sum(A, 0, "1%02x"), {}},
    {"upper_case_checksum_with_a_leading_zero", with_sum(B, 0, "%02X"), {B}},
    {"more_than_eight_pairs", nine_pairs(), first_eight()},
    {"no_final_newline", without_last_crlf(score_pair(A, 0) + score_pair(B, 1)), {A, B}},
    {"entry_line_without_its_checksum", score_pair(A, 0) + score_entry_line(B), {A}},
    {"line_feeds_alone", [] {
         std::string t = score_pair(A, 0) + score_pair(B, 1);
         // The checksums still hold without the carriage returns, since they were worked out over
         // the line and its line feed alone.
         std::erase(t, '\r');
         return t;
     }(), {A, B}},
    {"text_ends_at_ctrl_z", score_pair(A, 0) + "\x1a" + score_pair(B, 1), {A}},
    {"empty_file", "", {}},
    {"only_line_ends", "\r\n\r\n\r\n\r\n\r\n", {}},
};
// clang-format on

class ScoresLoad : public ScoresFile, public ::testing::WithParamInterface<load_case> {};

TEST_P(ScoresLoad, TakesWhatIsValid)
{
    const load_case& c = GetParam();
    write_table(c.file);
    score_arrays t;
    t.load();
    for (size_t i = 0; i < c.loaded.size(); i++) {
        EXPECT_EQ(t.name(int(i)), padded(c.loaded[i].name)) << i;
        EXPECT_EQ(t.car(int(i)), padded(c.loaded[i].car)) << i;
        EXPECT_EQ(t.points[i], c.loaded[i].points) << i;
    }
    // The places after the expected rows must be blank, so an entry taken by mistake fails the
    // case too.
    expect_blank(t, int(c.loaded.size()));
}

// The case names become part of the test names, so they must be unique and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scores, ScoresLoad, ::testing::ValuesIn(load_cases),
                         [](const ::testing::TestParamInfo<load_case>& i) { return i.param.name; });

// An entry line with the checksum its place would need, from a checksum
// line that is no number: the last number read must not stand in for it.
TEST_F(ScoresFile, AnUnreadableChecksumIsNotTheLastOne)
{
    const uint8_t first = score_table_crc(score_entry_line(A) + "\n", 0);
    score_row twin = B;
    // Raises the points from 7000 until the twin's checksum at place 1 equals the one A has at
    // place 0.
    while (score_table_crc(score_entry_line(twin) + "\n", 1) != first)
        twin.points++;
    // A reader that kept the last number when "-" failed to parse would compare the twin with A's
    // checksum, find it equal and take the entry.
    write_table(score_pair(A, 0) + score_entry_line(twin) + "\r\n-\r\n");
    score_arrays t;
    t.load();
    EXPECT_EQ(t.name(0), padded(A.name));
    expect_blank(t, 1);
}

// A raw entry line and what becomes of it. The points are compared only when the entry is taken.
struct field_case {
    const char* name;
    std::string line;
    bool taken;
    int32_t points;
};

void PrintTo(const field_case& c, std::ostream* os) { *os << c.name; }

// The numbers show the parsing: 12AB stops at the A and gives 12, and 4294967297 is 2^32 + 1,
// which leaves 1 in 32 bits. The line of 39 characters is one short of the two fields.
const field_case field_cases[] = {
    {"points_that_do_not_parse_are_zero", forty + "12AB", true, 12},
    {"no_points_at_all", forty, true, 0},
    {"letters_instead_of_points", forty + "X9", true, 0},
    {"blanks_before_the_points", forty + "   -42", true, -42},
    {"points_wrap_at_32_bits", forty + "4294967297", true, 1},
    {"line_too_short_for_both_fields", std::string(39, 'S'), false, 0},
    {"short_line", "SHORT", false, 0},
};

class ScoresFields : public ScoresFile, public ::testing::WithParamInterface<field_case> {};

TEST_P(ScoresFields, ParsedByHand)
{
    const field_case& c = GetParam();
    char sum[8];
    // The checksum is right for the line at place 0, so whether the entry is taken depends on its
    // fields alone.
    std::snprintf(sum, sizeof sum, "%x", unsigned(score_table_crc(c.line + "\n", 0)));
    // D's pair is summed for place 1 and shows what happened before it: it loads only if the first
    // entry took place 0.
    write_table(c.line + "\r\n" + sum + "\r\n" + score_pair(D, 1));
    score_arrays t;
    t.load();
    if (c.taken) {
        EXPECT_EQ(t.name(0), std::string(20, 'N'));
        EXPECT_EQ(t.car(0), std::string(20, 'C'));
        EXPECT_EQ(t.points[0], c.points);
        EXPECT_EQ(t.name(1), padded(D.name));  // written for place 1
    } else {
        // Skipped: the next pair is tried at place 0, where its checksum fails.
        expect_blank(t, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scores, ScoresFields, ::testing::ValuesIn(field_cases),
                         [](const ::testing::TestParamInfo<field_case>& i) { return i.param.name; });

// ---- saving ----------------------------------------------------------------------------

TEST_F(ScoresFile, ReadUnderTheLoadNameWrittenUnderTheSaveName)
{
    flow_data d;
    d.scores_load_name = "TABLE.IN";
    d.scores_save_name = "TABLE.OUT";
    // The changed names have to be in the image before load and save look them up.
    put_flow_image(d);
    const std::string old = score_file({A, B});
    dir.write("TABLE.IN", old);
    score_arrays t;
    t.load();
    EXPECT_EQ(t.name(1), padded(B.name));
    t.set(2, C);
    t.save();
    const bytes in = read_file(dir.path() + "/TABLE.IN");
    // Saving must leave the file it read from untouched, byte for byte, when the two names differ.
    EXPECT_EQ(std::string(in.begin(), in.end()), old);
    const bytes out = read_file(dir.path() + "/TABLE.OUT");
    // clang-format off
    EXPECT_EQ(std::string(out.begin(), out.end()),
              score_file({{padded(A.name), padded(A.car), A.points}, {padded(B.name), padded(B.car), B.points},
                          C, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}}));
    // clang-format on
}

TEST_F(ScoresFile, SavingReplacesTheFileOfAnyCase)
{
    // The fixture saves under the load name in lower case.
    write_table(score_file({A}));
    score_arrays t;
    t.set_all({B, C});
    t.save();
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        const std::string f = e.path().filename().string();
        // Both spellings are collected, and the prefix test also catches a leftover with .new
        // after the name.
        if (f.starts_with("HISCORE") || f.starts_with("hiscore"))
            files.push_back(f);
    }
    // One file is left and it has the load name's case, so the save took over the existing file's
    // name instead of adding a second file beside it.
    EXPECT_THAT(files, ::testing::ElementsAre(fixture_flow_data().scores_load_name));
    score_arrays back;
    back.load();
    EXPECT_EQ(back.name(0), padded(B.name));
    EXPECT_EQ(back.name(1), padded(C.name));
}

TEST_F(ScoresFile, ADamagedFileIsSavedWellFormed)
{
    // The rubbish comes in whole pairs of lines: "rubbish" with an empty line, B with "q", and two
    // stray bytes with "zz". The reader thus stays in step, and C, summed for place 1, loads right
    // after A.
    write_table(score_pair(A, 0) + "rubbish\r\n\r\n" + score_entry_line(B) + "\r\nq\r\n\xff\x01\r\nzz\r\n" + score_pair(C, 1));
    score_arrays t;
    t.load();
    t.save();
    const std::string text = saved_text();
    size_t lines = 0;
    // Steps over both characters of the line end just found, so that it is counted once. Eight
    // entries of two lines each give 16.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        lines++;
    EXPECT_EQ(lines, 16u);
    EXPECT_THAT(text, ::testing::EndsWith("\r\n"));
    // The first line feed must belong to the first \r\n, so none stands alone before it.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    // clang-format off
    EXPECT_EQ(text, score_file({{padded(A.name), padded(A.car), A.points},
                                {padded(C.name), padded(C.car), C.points},
                                {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}}));
    // clang-format on
}

}  // namespace
