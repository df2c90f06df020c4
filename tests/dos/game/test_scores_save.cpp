// Saving the high-score table: whole or not at all, never through what
// stands in the new file's place. A save that fails keeps the old file, is
// told (the executable's text in a box over the window, which file failed
// and why on the error stream as well), and its table stays the program's
// for the rest of the run; the game goes on.

#include "file_faults.h"
#include "scores_test.h"
#include "shown_picture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

const score_row ALICE = {"ALICE", "ZAROK", 9000}, BRUNO = {"BRUNO", "VANTIR", 7000}, CLARA = {"CLARA", "MIRELO", 5000},
                DAVID = {"DAVID", "TORVIK", 3000};

class ScoresSave : public FlowTest {
protected:
    // The fixture saves under the load name in lower case: the table's
    // file is the one read.
    std::string table_path() const { return dir.path() + "/" + fixture_flow_data().scores_load_name; }
    void write_table(const std::string& text) const { dir.write(fixture_flow_data().scores_load_name, text); }
    std::string table_text() const
    {
        const bytes b = read_file(table_path());
        return std::string(b.begin(), b.end());
    }
    // Saves t with the error stream caught; returns what it was told.
    static std::string save_told(const score_arrays& t)
    {
        testing::internal::CaptureStderr();
        t.save();
        return testing::internal::GetCapturedStderr();
    }
};

// The error stream after a save that failed on what (a file or folder
// and the reason): the executable's text, then which file failed and why.
std::string told(const std::string& what)
{
    return fixture_flow_data().scores_save_error + "\nThe high scores were not saved: " + what + "\n";
}

// Shown to the player in one box over the game's window, with the
// executable's own text, and the game goes on (a fatal stop would have
// thrown on its exit).
void expect_told_in_a_box()
{
    const auto& boxes = plat_test().boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Velkaromba");
    EXPECT_EQ(boxes[0].text, fixture_flow_data().scores_save_error);
    EXPECT_TRUE(boxes[0].over_window);
}

// Each way the save fails; what make returns undoes it after the save.
struct failure_case {
    const char* name;
    std::function<std::shared_ptr<void>(const std::string& folder)> make;
    std::string failed;  // what the error stream names, below the folder
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

const failure_case failure_cases[] = {
    {"read_only_folder", [](const std::string& folder) { return std::make_shared<ReadOnlyFolder>(folder); },
     "/" + fixture_flow_data().scores_load_name + ".new: Permission denied"},
    // A table of some 400 bytes on a disk full after 200; the error
    // stream's text, caught in a file, fits.
    {"full_disk", [](const std::string&) { return std::make_shared<FileSizeLimit>(200); },
     "/" + fixture_flow_data().scores_load_name + ".new: File too large"},
};

class ScoresSaveFailure : public ScoresSave, public ::testing::WithParamInterface<failure_case> {};

TEST_P(ScoresSaveFailure, KeepsTheOldTableIsToldAndTheGameGoesOn)
{
    VK_SKIP_WITHOUT_FILE_FAULTS();
    const std::string old = score_file({ALICE, BRUNO, CLARA});
    write_table(old);
    const std::vector<std::string> before = folder_names(dir.path());
    score_arrays t;
    t.set_all({DAVID});
    std::string err;
    {
        const std::shared_ptr<void> undo = GetParam().make(dir.path());
        err = save_told(t);
    }
    EXPECT_EQ(err, told(shown_path(dir.path() + GetParam().failed)));
    expect_told_in_a_box();
    EXPECT_EQ(table_text(), old);
    EXPECT_EQ(folder_names(dir.path()), before) << "a new file left behind";
}

INSTANTIATE_TEST_SUITE_P(Scores, ScoresSaveFailure, ::testing::ValuesIn(failure_cases),
                         [](const ::testing::TestParamInfo<failure_case>& i) { return i.param.name; });

TEST_F(ScoresSave, AGameFolderThatIsGoneIsTold)
{
    fs::remove_all(dir.path());
    score_arrays t;
    t.set_all({DAVID});
    EXPECT_EQ(save_told(t),
              told(shown_path(dir.path() + "/" + fixture_flow_data().scores_save_name + ".new") + ": " +
                   reason_no_folder()));
    expect_told_in_a_box();
    EXPECT_FALSE(fs::exists(dir.path()));
}

TEST_F(ScoresSave, AFolderInTheTablesPlaceStaysAndNothingIsLeft)
{
    dir.write(fixture_flow_data().scores_load_name + "/inside", "x");
    const std::vector<std::string> before = folder_names(dir.path());
    score_arrays t;
    t.set_all({DAVID});
    EXPECT_EQ(save_told(t), told(shown_path(table_path()) + ": " + reason_folder_in_the_way()));
    expect_told_in_a_box();
    EXPECT_EQ(folder_names(table_path()), std::vector<std::string>{"inside"});
    EXPECT_EQ(folder_names(dir.path()), before);
}

// A link in the new file's place, to a device that is always full or to a
// file of the player's: the save never writes through it, takes another
// name, and replaces the table.
TEST_F(ScoresSave, ALinkInTheNewFilesPlaceIsNeverWrittenThrough)
{
    VK_SKIP_WITHOUT_SYMLINKS();
    for (const bool to_a_file : {false, true}) {
        SCOPED_TRACE(to_a_file ? "to a file" : "to a full device");
        write_table(score_file({ALICE}));
        const std::string victim = dir.write("NOTES.TXT", "the player's notes");
        const std::string link = table_path() + ".new";
        fs::remove(link);
        fs::create_symlink(to_a_file ? victim : "/dev/full", link);
        const std::vector<std::string> before = folder_names(dir.path());
        score_arrays t;
        t.set_all({BRUNO, CLARA});
        EXPECT_EQ(save_told(t), "");
        EXPECT_TRUE(plat_test().boxes.empty());
        // clang-format off
        EXPECT_EQ(table_text(), score_file({BRUNO, CLARA, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0}, {" ", " ", 0},
                                            {" ", " ", 0}, {" ", " ", 0}}));
        // clang-format on
        EXPECT_EQ(fs::read_symlink(link).string(), to_a_file ? victim : "/dev/full");
        const bytes notes = read_file(victim);
        EXPECT_EQ(std::string(notes.begin(), notes.end()), "the player's notes");
        EXPECT_EQ(folder_names(dir.path()), before);
    }
}

// The table as the player sees it after a name entry whose save failed,
// and at the next table, which the game reads from the file: the entry
// stays for the rest of the run.
class ScoresSaveScreens : public ScoresSave {
protected:
    void SetUp() override
    {
        ScoresSave::SetUp();
        flow_start();
    }
    // The table's picture once it is drawn, then a key to leave it.
    void shoot_the_table(std::vector<uint32_t>& shot)
    {
        when(table_shown, [this, &shot] {
            at(ticks + 30, [&shot] {
                shot.clear();
                for (int y = 0; y < 200; y++)
                    for (int x = 0; x < 320; x++)
                        shot.push_back(shown_colour(x, y));
                plat_test_key(SDL_SCANCODE_SPACE, 0);
            });
        });
    }
    static std::string car(int i) { return fixture_flow_data().cars[size_t(i)]; }
};

TEST_F(ScoresSaveScreens, AFailedSavesEntryStaysForTheRestOfTheRun)
{
    VK_SKIP_WITHOUT_FILE_FAULTS();
    write_table(score_file({{"ANNA", car(0), 900}, {"BEN", car(1), 850}, {"CLEO", car(2), 800}}));
    img_set(P_score, 870);
    img_set(P_selected_car, 3);
    std::vector<uint32_t> before, entered, later;
    shoot_the_table(before);
    EXPECT_EQ(high_scores(0), ' ');

    std::string err;
    {
        const ReadOnlyFolder read_only(dir.path());
        when(name_entry_shown, [this, &entered] {
            press_at(ticks + 5, SDL_SCANCODE_Z, SDL_KMOD_LSHIFT);
            press_at(ticks + 10, SDL_SCANCODE_O, SDL_KMOD_LSHIFT);
            at(ticks + 15, [this, &entered] {
                plat_test_key(SDL_SCANCODE_RETURN, 0);
                shoot_the_table(entered);
            });
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(high_scores(870), ' ');
        err = testing::internal::GetCapturedStderr();
        shoot_the_table(later);
        EXPECT_EQ(high_scores(0), ' ');
    }
    EXPECT_EQ(err, told(table_path() + ".new: Permission denied"));
    expect_told_in_a_box();
    ASSERT_EQ(before.size(), 320u * 200);
    ASSERT_EQ(entered.size(), before.size());
    EXPECT_NE(entered, before) << "the entry was never shown";
    EXPECT_EQ(later, entered) << "the next table lost the entry";
    EXPECT_EQ(table_text(), score_file({{"ANNA", car(0), 900}, {"BEN", car(1), 850}, {"CLEO", car(2), 800}}));

    // Once a save succeeds the file is the table again, the entry in it.
    score_arrays t;
    t.load();
    EXPECT_EQ(t.name(1), nul_padded("ZO" + std::string(13, ' ')));
    t.save();
    EXPECT_THAT(table_text(), ::testing::HasSubstr(score_pair({"ZO", car(3), 870}, 1)));
    write_table(score_file({ALICE}));
    t.load();
    EXPECT_EQ(t.name(0), padded(ALICE.name));
}

// The Enter that ends the name entry, held on past the key repeat's delay:
// the box telling the failed save opens only once it is let go (opened at
// once, the repeats would close it before the player read it), and the
// table after it waits for a key of its own, none of the repeats left to
// end it: Space leaves it 1.2 s on, once repeats would have come. The
// table's file can be neither read (a blank table) nor written: a folder
// has its name.
TEST_F(ScoresSaveScreens, AFailedSaveIsToldOnceTheHeldEnterIsLetGoAndTheTableWaits)
{
    ASSERT_TRUE(fs::create_directory(dir.path() + "/" + fixture_flow_data().scores_save_name));
    img_set(P_score, 870);
    img_set(P_selected_car, 2);
    uint64_t release = 0;
    bool left = false;
    when(name_entry_shown, [this, &release, &left] {
        press_at(ticks + 5, SDL_SCANCODE_K, SDL_KMOD_LSHIFT);
        at(ticks + 12, [this, &release, &left] {
            const uint64_t now = plat_test().now_ns;
            release = now + 1730000000;
            plat_test_hold(SDL_SCANCODE_RETURN, 0, now, release, 520000000, 33000000);
            when(table_shown, [this, &left] {
                at(ticks + 120, [&left] {
                    left = true;
                    plat_test_key(SDL_SCANCODE_SPACE, 0);
                });
            });
        });
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(high_scores(870), ' ');
    testing::internal::GetCapturedStderr();
    expect_told_in_a_box();
    ASSERT_FALSE(plat_test().boxes.empty());
    EXPECT_EQ(plat_test().boxes[0].at_ns, release);
    EXPECT_TRUE(left) << "the table did not wait for Space";
}

}  // namespace
