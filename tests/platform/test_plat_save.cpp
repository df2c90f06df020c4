// Saving a whole file: the new file is made beside the old one, never
// through what stands in its place, flushed, and renamed over the old one;
// whatever fails, the old file stays and nothing is left behind.

#include "file_faults.h"
#include "fixture_files.h"
#include "plat_path.h"
#include "plat_save.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// What every fsync of the test program saw: whether it flushed a folder,
// the size of what it flushed, and the text the watched file held then.
struct flush_seen {
    bool folder;
    long long size;
    std::string watched_text;
};
std::vector<flush_seen> flushes;
std::string watched_file;
int flush_error = 0;  // the next flush fails with it

std::string text_of(const std::string& path)
{
    const bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

}  // namespace

#ifndef _WIN32
// Stands in for the C library's own: the save's flushes are what keeps a
// table through a power loss, and no test could see them otherwise.
extern "C" int fsync(int fd)
{
    struct stat st {};
    fstat(fd, &st);
    flushes.push_back({S_ISDIR(st.st_mode), st.st_size, watched_file.empty() ? "" : text_of(watched_file)});
    if (flush_error != 0) {
        errno = flush_error;
        flush_error = 0;
        return -1;
    }
    return int(syscall(SYS_fsync, fd));
}
#endif

namespace {

const std::string OLD = "the old table, whole\n";
// Longer than the full disk below lets a file grow.
const std::string NEW = std::string(300, 'n') + " the new table\n";

class PlatSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        flushes.clear();
        watched_file.clear();
        flush_error = 0;
    }
    void TearDown() override { watched_file.clear(); }
    bool save(const std::string& path, std::string* failure = nullptr) const
    {
        return plat_save_file(path, NEW.data(), NEW.size(), failure);
    }
    TempDir dir;
    const std::string table = dir.path() + "/Table";
};

TEST_F(PlatSave, ReplacesTheFileAndLeavesNothingElse)
{
    ASSERT_TRUE(save(table));
    EXPECT_EQ(text_of(table), NEW);
    dir.write("Table", OLD);
    std::string failure = "untouched";
    ASSERT_TRUE(save(table, &failure));
    EXPECT_EQ(text_of(table), NEW);
    EXPECT_EQ(failure, "untouched");
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{"Table"});
    // An empty file is a file too.
    ASSERT_TRUE(plat_save_file(table, "", 0, nullptr));
    EXPECT_EQ(fs::file_size(table), 0u);
}

// An existing file with a name outside ASCII ("T\u00e1bl\u00e1zat") is
// replaced: on Windows a plain rename would refuse, as the name is taken.
TEST_F(PlatSave, ReplacesAnExistingFileWithAUtf8Name)
{
    // clang-format off
    const std::string name = "T\xc3\xa1" "bl\xc3\xa1" "zat";
    // clang-format on
    dir.write(name, OLD);
    std::string failure;
    ASSERT_TRUE(save(dir.path() + "/" + name, &failure)) << failure;
    EXPECT_EQ(text_of(dir.path() + "/" + name), NEW);
    EXPECT_TRUE(fs::exists(plat_path(dir.path()) / u8"T\u00e1bl\u00e1zat"));
    EXPECT_EQ(folder_names(dir.path()), std::vector<std::string>{name});
}

TEST_F(PlatSave, TheFileIsFlushedBeforeTheRenameAndTheFolderAfter)
{
#ifdef _WIN32
    GTEST_SKIP() << "the flushes are seen by standing in for fsync, which Windows does not call";
#endif
    dir.write("Table", OLD);
    watched_file = table;
    ASSERT_TRUE(save(table));
    ASSERT_EQ(flushes.size(), 2u);
    EXPECT_FALSE(flushes[0].folder);
    EXPECT_EQ(flushes[0].size, (long long)NEW.size()) << "flushed before it was whole";
    EXPECT_EQ(flushes[0].watched_text, OLD) << "flushed after it took the table's place";
    EXPECT_TRUE(flushes[1].folder);
    EXPECT_EQ(flushes[1].watched_text, NEW) << "the folder flushed before the rename";
}

// Something stands where the new file goes: a link (to a file, to a device
// that is always full, to nothing), a folder, a file an earlier save left.
// It is never written through or replaced; the save takes another name.
struct standing_case {
    const char* name;
    std::function<void(const TempDir&, const std::string& at)> put;
};

void PrintTo(const standing_case& c, std::ostream* os) { *os << c.name; }

// Links on Windows need rights a player's account does not have, and the
// save takes no path through them there.
const standing_case standing_cases[] = {
#ifndef _WIN32
    {"link_to_a_file", [](const TempDir& d, const std::string& at) {
         d.write("Victim", OLD);
         fs::create_symlink(d.path() + "/Victim", at);
     }},
    {"link_to_a_full_device", [](const TempDir&, const std::string& at) { fs::create_symlink("/dev/full", at); }},
    {"link_to_nothing", [](const TempDir& d, const std::string& at) { fs::create_symlink(d.path() + "/Victim", at); }},
#endif
    {"folder", [](const TempDir&, const std::string& at) { fs::create_directory(at); }},
    {"file", [](const TempDir& d, const std::string&) { d.write("Table.new", OLD); }},
};

class PlatSaveStanding : public PlatSave, public ::testing::WithParamInterface<standing_case> {};

TEST_P(PlatSaveStanding, IsNeverWrittenThrough)
{
    const std::string at = table + ".new";
    dir.write("Table", OLD);
    GetParam().put(dir, at);
    const std::vector<std::string> before = folder_names(dir.path());
    const bool link = fs::is_symlink(at);
    const std::string points_to = link ? plat_utf8(fs::read_symlink(at)) : "";
    const bool victim = fs::exists(dir.path() + "/Victim");

    ASSERT_TRUE(save(table));
    EXPECT_EQ(text_of(table), NEW);
    EXPECT_EQ(folder_names(dir.path()), before) << "a name left behind, or the one standing replaced";
    EXPECT_EQ(fs::is_symlink(at), link);
    if (link) {
        EXPECT_EQ(plat_utf8(fs::read_symlink(at)), points_to);
    }
    EXPECT_EQ(fs::exists(dir.path() + "/Victim"), victim);
    if (victim) {
        EXPECT_EQ(text_of(dir.path() + "/Victim"), OLD);
    }
    if (fs::is_regular_file(fs::symlink_status(at))) {
        EXPECT_EQ(text_of(at), OLD);
    }
}

INSTANTIATE_TEST_SUITE_P(Plat, PlatSaveStanding, ::testing::ValuesIn(standing_cases),
                         [](const ::testing::TestParamInfo<standing_case>& i) { return i.param.name; });

// Each way a save fails: it says which file or folder failed and why, and
// leaves the folder as it found it, the old file whole.
struct failure_case {
    const char* name;
    // Makes the failure for the save of the file at path; what it returns
    // undoes it once the save is over.
    std::function<std::shared_ptr<void>(const TempDir&, std::string& path)> make;
    std::string failed;  // the file or folder named, below the folder
    std::string reason;
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const failure_case failure_cases[] = {
    {"no_folder", [](const TempDir& d, std::string& path) {
         path = d.path() + "/Gone/Table";
         return nullptr;
     }, "/Gone/Table.new", reason_no_folder()},
#ifndef _WIN32
    {"read_only_folder", [](const TempDir& d, std::string&) { return std::make_shared<ReadOnlyFolder>(d.path()); },
     "/Table.new", "Permission denied"},
    {"full_disk", [](const TempDir&, std::string&) { return std::make_shared<FileSizeLimit>(NEW.size() / 3); },
     "/Table.new", "File too large"},
    {"flush_fails", [](const TempDir&, std::string&) {
         flush_error = EIO;
         return nullptr;
     }, "/Table.new", "Input/output error"},
#endif
    {"a_folder_in_the_files_place", [](const TempDir& d, std::string& path) {
         fs::remove(path);
         d.write("Table/inside", OLD);
         return nullptr;
     }, "/Table", reason_folder_in_the_way()},
};
// clang-format on

class PlatSaveFailure : public PlatSave, public ::testing::WithParamInterface<failure_case> {};

TEST_P(PlatSaveFailure, KeepsTheOldFileAndLeavesNothing)
{
    const failure_case& c = GetParam();
    dir.write("Table", OLD);
    std::string path = table;
    std::string failure;
    std::vector<std::string> before;
    bool saved = true;
    {
        const std::shared_ptr<void> undo = c.make(dir, path);
        before = folder_names(dir.path());
        saved = save(path, &failure);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(failure, shown_path(dir.path() + c.failed) + ": " + c.reason);
    EXPECT_EQ(folder_names(dir.path()), before);
    if (fs::is_regular_file(table)) {
        EXPECT_EQ(text_of(table), OLD);
    }
}

INSTANTIATE_TEST_SUITE_P(Plat, PlatSaveFailure, ::testing::ValuesIn(failure_cases),
                         [](const ::testing::TestParamInfo<failure_case>& i) { return i.param.name; });

// The folder a save goes into, made when missing with the folders above
// it; one that stands there already is fine.
TEST(PlatMakeFolder, MakesTheFolderWithTheFoldersAboveIt)
{
    TempDir dir;
    const std::string folder = dir.path() + "/J\xc3\xa1t\xc3\xa9k/Game files";
    std::string failure = "untouched";
    ASSERT_TRUE(plat_make_folder(folder, &failure));
    EXPECT_TRUE(fs::is_directory(plat_path(folder)));
    EXPECT_TRUE(plat_make_folder(folder, &failure));
    EXPECT_TRUE(plat_make_folder(folder, nullptr));
    EXPECT_EQ(failure, "untouched");
}

// A file where the folder goes: the path as the system writes it, and the
// system's words for why.
TEST(PlatMakeFolder, AFileInTheWayIsToldWithThePathAndWhy)
{
    TempDir dir;
    const std::string folder = dir.write("Game files", "a file");
    std::string failure;
    EXPECT_FALSE(plat_make_folder(folder, &failure));
    EXPECT_EQ(failure, shown_path(folder) + ": " + reason_file_in_the_way());
    EXPECT_FALSE(plat_make_folder(folder + "/below", &failure));
    EXPECT_EQ(failure.rfind(shown_path(folder + "/below") + ": ", 0), 0u) << failure;
    EXPECT_EQ(text_of(folder), "a file");
}

}  // namespace
