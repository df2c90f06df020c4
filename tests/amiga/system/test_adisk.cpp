#include "adf_builder.h"
#include "adisk.h"
#include "amiga_game.h"
#include "file_faults.h"
#include "pckd_builder.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What adisk_read gives, or "(none)".
std::string read_text(const char* name)
{
    size_t length = 99;
    uint8_t* data = adisk_read(name, &length);
    if (data == nullptr) return "(none)";
    std::string s(reinterpret_cast<char*>(data), length);
    std::free(data);
    return s;
}

bytes read_bytes(const char* name)
{
    size_t length = 0;
    uint8_t* data = adisk_read(name, &length);
    if (data == nullptr) return {9, 9, 9};  // never a file of these tests
    bytes b(data, data + length);
    std::free(data);
    return b;
}

std::string open_message(const std::string& path)
{
    char message[512] = "";
    return adisk_open(path.c_str(), message, sizeof message) ? "ok" : message;
}

std::vector<std::string> listing()
{
    std::vector<std::string> out;
    adisk_list([](const char* p, void* u) { static_cast<std::vector<std::string>*>(u)->push_back(p); }, &out);
    return out;
}

bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

const bytes big = pckd_sample_data(40001, 9);  // over 72 blocks in either system

adf_image sample_image(bool ffs)
{
    adf_image img(ffs);
    img.add_file("Cars.Txt", text("Vantora\nSorelli\n"));
    img.add_file("pics/Title2", text("title picture"));
    img.add_file("songs/deep/er/Tune", big);
    img.add_file("Empty", {});
    // Names in the first and the last of the 72 hash slots, at the root and
    // in a directory.
    img.add_file("Logo6", text("slot 0 at the root"));
    img.add_file("Logo5", text("slot 71 at the root"));
    img.add_file("pics/Bull16", text("slot 0 in pics"));
    img.add_file("pics/BullS", text("slot 71 in pics"));
    return img;
}

const std::vector<std::string> sample_dirs{"pics", "songs", "songs/deep", "songs/deep/er"};
// clang-format off
const std::vector<std::string> sample_files{"Cars.Txt", "pics/Title2", "songs/deep/er/Tune", "Empty",
                                            "Logo6",    "Logo5",       "pics/Bull16",        "pics/BullS"};
// clang-format on

// The blocks of the sample image's directories and files that carry a
// checksum at offset 20: headers, extension blocks and, in the Old File
// System, data blocks.
std::vector<uint32_t> summed_blocks(const adf_image& img, bool ffs)
{
    std::vector<uint32_t> out{ADF_ROOT};
    for (const std::string& d : sample_dirs) out.push_back(img.header_block(d));
    for (const std::string& f : sample_files) {
        out.push_back(img.header_block(f));
        for (uint32_t e : img.extension_blocks(f)) out.push_back(e);
        if (!ffs)
            for (uint32_t b : img.data_blocks(f)) out.push_back(b);
    }
    return out;
}

class AdiskImage : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        path_ = dir_.write("Velkaromba.adf", sample_image(GetParam()).build());
        ASSERT_EQ(open_message(path_), "ok");
    }
    void TearDown() override { adisk_close(); }
    TempDir dir_;
    std::string path_;
};

TEST_P(AdiskImage, NamesInEveryForm)
{
    for (const char* name : {"Cars.Txt", "df0:Cars.Txt", "Velkaromba:CARS.TXT", "//cars.txt", "/Cars.Txt"})
        EXPECT_EQ(read_text(name), "Vantora\nSorelli\n") << name;
    EXPECT_EQ(read_text("PICS/title2"), "title picture");
    EXPECT_EQ(read_text("pics//Title2"), "title picture");
    EXPECT_EQ(read_text("pics"), "(none)");  // a directory
    EXPECT_EQ(read_text("Title2"), "(none)");
    EXPECT_EQ(read_text(""), "(none)");
    EXPECT_EQ(read_text("df0:"), "(none)");
    EXPECT_EQ(adisk_source(), shown_path(path_));
}

TEST_P(AdiskImage, FilesOverSeventyTwoBlocksAndEmptyFiles)
{
    EXPECT_EQ(read_bytes("songs/deep/er/tune"), big);
    size_t length = 7;
    uint8_t* data = adisk_read("Empty", &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 0u);
    std::free(data);
}

TEST_P(AdiskImage, EntriesInTheFirstAndTheLastHashSlotAreFound)
{
    const struct {
        const char* path;
        int slot;
        const char* text;
    } cases[] = {{"Logo6", 0, "slot 0 at the root"},
                 {"Logo5", 71, "slot 71 at the root"},
                 {"pics/Bull16", 0, "slot 0 in pics"},
                 {"pics/BullS", 71, "slot 71 in pics"}};
    for (const auto& c : cases) {
        const std::string path = c.path;
        ASSERT_EQ(adf_hash(path.substr(path.rfind('/') + 1)), c.slot) << c.path;
        EXPECT_EQ(read_text(c.path), c.text) << c.path;
    }
}

TEST_P(AdiskImage, ListsEveryFileByItsPath)
{
    std::vector<std::string> got = listing();
    std::vector<std::string> want = sample_files;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_P(AdiskImage, SavesGoBesideTheImageAndWin)
{
    const bytes before = read_file(path_);
    ASSERT_TRUE(adisk_write("df0:Cars.Txt", "saved", 5));
    const std::string saves = dir_.path() + "/Velkaromba files";
    EXPECT_EQ(read_file(saves + "/Cars.Txt"), text("saved"));
    EXPECT_EQ(read_file(path_), before);
    EXPECT_EQ(read_text("Cars.Txt"), "saved");
    EXPECT_EQ(read_text("sub/Cars.Txt"), "saved");     // by its base name
    EXPECT_EQ(listing().size(), sample_files.size());  // the saves are not listed
    fs::remove(saves + "/Cars.Txt");
    EXPECT_EQ(read_text("Cars.Txt"), "Vantora\nSorelli\n");
    EXPECT_FALSE(adisk_write("..", "x", 1));
    EXPECT_FALSE(adisk_write("pics/", "x", 1));
}

// The image as AmigaDOS writes it: the boot blocks' checksum (their longs
// summed with the carry added back, inverted), every other structure
// block's longs summing to 0, and a bitmap, listed in the root, whose bits
// (from block 2 on, bit 0 first) are set for exactly the blocks nothing
// uses.
TEST_P(AdiskImage, EveryBlockCarriesItsChecksumAndTheBitmapShowsTheFreeBlocks)
{
    const adf_image img = sample_image(GetParam());
    const bytes b = img.build();
    uint32_t boot = 0;
    for (uint32_t off = 0; off < 1024; off += 4) {
        if (off == 4) continue;
        const uint64_t wide = uint64_t(boot) + adf_get32(b, 0, off);
        boot = uint32_t(wide) + uint32_t(wide >> 32);
    }
    EXPECT_EQ(adf_get32(b, 0, 4), ~boot);
    EXPECT_EQ(adf_get32(b, 0, 8), ADF_ROOT);
    std::set<uint32_t> used{ADF_ROOT};
    for (uint32_t blk : summed_blocks(img, GetParam())) {
        EXPECT_EQ(adf_block_sum(b, blk), 0u) << "block " << blk;
        used.insert(blk);
    }
    for (const std::string& f : sample_files)
        for (uint32_t blk : img.data_blocks(f)) used.insert(blk);
    EXPECT_EQ(adf_get32(b, ADF_ROOT, 312), 0xFFFFFFFFu);  // the bitmap is valid
    const uint32_t map = adf_get32(b, ADF_ROOT, 316);
    EXPECT_EQ(adf_get32(b, ADF_ROOT, 320), 0u);  // one bitmap block maps a floppy
    EXPECT_EQ(adf_block_sum(b, map), 0u);
    used.insert(map);
    for (uint32_t blk = 2; blk < 1760; blk++) {
        const bool free_bit = (adf_get32(b, map, 4 + 4 * ((blk - 2) / 32)) >> ((blk - 2) % 32) & 1) != 0;
        EXPECT_EQ(free_bit, used.count(blk) == 0) << "block " << blk;
    }
    // The header names its first data block, the block after it its header.
    const uint32_t tune = img.header_block("songs/deep/er/Tune");
    EXPECT_EQ(adf_get32(b, tune, 16), img.data_blocks("songs/deep/er/Tune")[0]);
    EXPECT_EQ(adf_get32(b, img.extension_blocks("songs/deep/er/Tune")[0], 500), tune);
}

// The game never looked at checksums, and still does not: an image whose
// every checksum is wrong reads and lists as before.
TEST_P(AdiskImage, WrongChecksumsAreNoHindrance)
{
    const adf_image img = sample_image(GetParam());
    bytes b = img.build();
    for (uint32_t blk : summed_blocks(img, GetParam()))
        adf_put32(b, blk, adf_field::checksum, adf_get32(b, blk, adf_field::checksum) ^ 0x01000010);
    adf_put32(b, 0, 4, 0);
    ASSERT_EQ(open_message(dir_.write("wrong.adf", b)), "ok");
    EXPECT_EQ(read_text("Cars.Txt"), "Vantora\nSorelli\n");
    EXPECT_EQ(read_bytes("songs/deep/er/Tune"), big);
    EXPECT_EQ(listing().size(), sample_files.size());
}

INSTANTIATE_TEST_SUITE_P(Adisk, AdiskImage, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "FFS" : "OFS"; });

// ---- damaged images -----------------------------------------------------------------

class AdiskDamage : public testing::Test {
protected:
    void TearDown() override { adisk_close(); }
    void open(const bytes& image) { ASSERT_EQ(open_message(dir_.write("d.adf", image)), "ok"); }
    TempDir dir_;
};

TEST_F(AdiskDamage, LoopingChainsEnd)
{
    adf_image img(false);
    img.add_file("Cars.Txt", text("cars"));
    bytes b = img.build();
    const uint32_t h = img.header_block("Cars.Txt");
    adf_put32(b, h, adf_field::hash_next, h);  // chain loops on itself
    open(b);
    EXPECT_EQ(read_text("Missing"), "(none)");
    EXPECT_EQ(read_text("Cars.Txt"), "cars");
    EXPECT_EQ(listing(), std::vector<std::string>{"Cars.Txt"});
}

TEST_F(AdiskDamage, DirectoryLinkedBackToTheRootIsWalkedOnce)
{
    adf_image img(true);
    img.add_file("pics/A", text("a"));
    bytes b = img.build();
    const uint32_t pics = img.header_block("pics");
    // pics's first slot holds the root's own chain head: a loop of
    // directories.
    adf_put32(b, pics, adf_field::hash_table, pics);
    open(b);
    EXPECT_EQ(listing(), std::vector<std::string>{"pics/A"});
}

TEST_F(AdiskDamage, BlockPointersOutsideTheImageAreNotFound)
{
    adf_image img(true);
    img.add_file("A", text("aaa"));
    img.add_file("B", big);
    img.add_file("C", text("ccc"));
    bytes b = img.build();
    adf_put32(b, img.header_block("A"), adf_field::first_pointer, 1760);
    adf_put32(b, img.extension_blocks("B")[0], adf_field::first_pointer, 0xFFFFFFFF);
    adf_put32(b, img.header_block("C"), adf_field::file_size, 1760 * 512 + 1);
    // A file that ends short stops at its last block's extension pointer
    // of 0, never reading the boot block (its root pointer at offset 8
    // would pass for 880 data pointers) as one.
    ASSERT_EQ(adf_get32(b, 0, 8), ADF_ROOT);
    open(b);
    EXPECT_EQ(read_text("A"), "(none)");
    EXPECT_EQ(read_text("B"), "(none)");
    EXPECT_EQ(read_text("C"), "(none)");
}

TEST_F(AdiskDamage, ExtensionLoopAndShortFiles)
{
    adf_image img(false);
    img.add_file("B", big);
    img.add_file("D", text("dd"));
    bytes b = img.build();
    const uint32_t ext = img.extension_blocks("B")[0];
    adf_put32(b, ext, adf_field::extension, ext);
    adf_put32(b, ext, adf_field::data_count, 0);  // adds nothing, then loops
    adf_put32(b, img.data_blocks("D")[0], adf_field::ofs_data_size, 489);
    open(b);
    EXPECT_EQ(read_text("B"), "(none)");
    EXPECT_EQ(read_text("D"), "(none)");
}

TEST_F(AdiskDamage, NinePartsLookUpOnlyEight)
{
    adf_image img(true);
    img.add_file("a/b/c/d/e/f/g/h", text("eight"));
    open(img.build());
    EXPECT_EQ(read_text("a/b/c/d/e/f/g/h/i"), "eight");
}

// Directories eight levels below the root are listed; the ninth is not
// entered.
TEST_F(AdiskDamage, ListingStopsAtTheNinthLevel)
{
    adf_image img(false);
    img.add_file("1/2/3/4/5/6/7/f7", text("7"));
    img.add_file("1/2/3/4/5/6/7/8/f8", text("8"));
    img.add_file("1/2/3/4/5/6/7/8/9/f9", text("9"));
    open(img.build());
    EXPECT_EQ(listing(), (std::vector<std::string>{"1/2/3/4/5/6/7/f7", "1/2/3/4/5/6/7/8/f8"}));
}

// ---- the sample game's image in another Amiga tool ---------------------------------

// unadf (ADFlib) mounts an image only when its boot, root and bitmap blocks
// are sound, and reads a directory or file only through blocks whose
// checksums are right. It lists every file with its size and extracts
// each as it is in the sample folder.
class AdiskSample : public testing::TestWithParam<bool> {};

TEST_P(AdiskSample, UnadfListsAndExtractsEveryFile)
{
    VK_SKIP_WITHOUT_POSIX_SHELL();
    if (!on_path("unadf")) GTEST_SKIP() << "unadf (Debian's package unadf) is not installed";
    TempDir dir;
    const amiga_files files = amiga_game_files();
    const std::string image = dir.write("Velkaromba.adf", make_amiga_adf(files, GetParam()));
    const command_result list = run_command("unadf -lr '" + image + "' 2>&1");
    ASSERT_TRUE(list.exited);
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_EQ(list.output.find("Warning"), std::string::npos) << list.output;
    // Lines of files: size, date, time, then the path after two spaces.
    std::map<std::string, size_t> listed;
    std::istringstream lines(list.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        size_t size = 0;
        std::string date, time;
        if (!(fields >> size >> date >> time)) continue;
        std::string path;
        std::getline(fields, path);
        if (path.size() > 2 && path.back() != '/') listed[path.substr(2)] = size;
    }
    std::map<std::string, size_t> want;
    for (const auto& [path, data] : files) want[path] = data.size();
    EXPECT_EQ(listed, want);

    const std::string out = dir.path() + "/out";
    fs::create_directories(out);
    const command_result got = run_command("unadf '" + image + "' -d '" + out + "' 2>&1");
    ASSERT_TRUE(got.exited);
    EXPECT_EQ(got.status, 0) << got.output;
    EXPECT_EQ(got.output.find("Warning"), std::string::npos) << got.output;
    size_t extracted = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) extracted += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(extracted, files.size());
    for (const auto& [path, data] : files)
        EXPECT_TRUE(fs::is_regular_file(out + "/" + path) && read_file(out + "/" + path) == data) << path;
}

INSTANTIATE_TEST_SUITE_P(Adisk, AdiskSample, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "FFS" : "OFS"; });

// ---- opening ----------------------------------------------------------------------------

class AdiskOpen : public testing::Test {
protected:
    void TearDown() override { adisk_close(); }
    TempDir dir_;
};

// A path part is cut to 31 characters. An image keeps at most 30 of a name,
// so there a part of 31 never matches; a loose file of 31 does.
TEST_F(AdiskOpen, PathPartsAreCutTo31Characters)
{
    const std::string n30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", n31 = n30 + "4";
    adf_image img(true);
    img.add_file("d/" + n30, text("thirty"));
    ASSERT_EQ(open_message(dir_.write("g.adf", img.build())), "ok");
    struct cut_case {
        std::string name, want;
    };
    for (const cut_case& c : {cut_case{"d/" + n30, "thirty"}, cut_case{"d/" + n31, "(none)"}})
        EXPECT_EQ(read_text(c.name.c_str()), c.want) << c.name;

    TempDir loose;
    loose.write("vk", "program");
    loose.write("d/" + n31, "thirty-one");
    loose.write("d/" + n30, "thirty");
    loose.write("d/" + n31 + "56", "thirty-three");
    ASSERT_EQ(open_message(loose.path()), "ok");
    for (const cut_case& c : {cut_case{"d/" + n31, "thirty-one"}, cut_case{"d/" + n31 + "5", "thirty-one"},
                              cut_case{"d/" + n31 + "56", "thirty-one"}, cut_case{"d/" + n30, "thirty"}})
        EXPECT_EQ(read_text(c.name.c_str()), c.want) << c.name;
}

TEST_F(AdiskOpen, SmallestImageOpensOneByteLessDoesNot)
{
    bytes image = adf_image(false, 881).build();
    ASSERT_EQ(image.size(), 451072u);
    EXPECT_EQ(open_message(dir_.write("full.adf", image)), "ok");
    image.pop_back();
    const std::string cut = dir_.write("cut.adf", image);
    EXPECT_EQ(open_message(cut), shown_path(cut) + " is not an AmigaDOS disk image.");
    bytes not_dos = adf_image(false, 881).build();
    not_dos[0] = 'X';
    const std::string nd = dir_.write("nd.adf", not_dos);
    EXPECT_EQ(open_message(nd), shown_path(nd) + " is not an AmigaDOS disk image.");
    const std::string huge = dir_.path() + "/huge.adf";
    bytes large = adf_image(false).build();
    large.resize(8u << 20, 0);
    write_file(huge, large);
    EXPECT_EQ(open_message(huge), shown_path(huge) + " is not an AmigaDOS disk image.");
}

TEST_F(AdiskOpen, MissingAndEmptyFolders)
{
    const std::string gone = dir_.path() + "/gone";
    EXPECT_EQ(open_message(gone), "The game folder " + shown_path(gone) + " does not exist.");
    EXPECT_STREQ(adisk_source(), "");
    dir_.write("notes.txt", "x");
    dir_.write("bad.adf", "not an image");
    EXPECT_EQ(open_message(dir_.path()), shown_path(dir_.path()) +
                                             " has neither the Amiga disk image (.adf) nor the files from the disk "
                                             "(vk, Cars, Pics, ...).");
}

TEST_F(AdiskOpen, FolderPicksTheFirstUsableImage)
{
    dir_.write("a.adf", "broken");
    bytes image = sample_image(true).build();
    dir_.write("Game.ADF", image);
    dir_.write("z.adf", adf_image(false).build());
    ASSERT_EQ(open_message(dir_.path()), "ok");
    EXPECT_EQ(adisk_source(), shown_path(dir_.path() + "/Game.ADF"));
    EXPECT_EQ(read_text("Cars.Txt"), "Vantora\nSorelli\n");
    ASSERT_TRUE(adisk_write("HighScores", "hs", 2));
    EXPECT_EQ(read_file(dir_.path() + "/Game files/HighScores"), text("hs"));
}

TEST_F(AdiskOpen, SavesOfAnImageWithoutExtension)
{
    const std::string sub = dir_.path() + "/v1.0";
    fs::create_directories(sub);
    const std::string image = sub + "/disk";
    write_file(image, sample_image(false).build());
    ASSERT_EQ(open_message(image), "ok");
    ASSERT_TRUE(adisk_write("HighScores", "x", 1));
    EXPECT_TRUE(fs::exists(sub + "/disk files/HighScores"));
}

// A save that fails says which file or folder failed and why; nothing is
// left half-written.
TEST_F(AdiskOpen, AFailedSaveNamesWhatFailedAndWhy)
{
    const std::string image = dir_.write("Game.adf", sample_image(false).build());
    dir_.write("Game files", "a file where the saves' folder goes");
    ASSERT_EQ(open_message(image), "ok");
    char message[512] = "";
    EXPECT_FALSE(adisk_write("HighScores", "x", 1, message, sizeof message));
    EXPECT_EQ(std::string(message), shown_path(dir_.path() + "/Game files") + ": " + reason_file_in_the_way());
    adisk_close();

    fs::remove(dir_.path() + "/Game files");
    fs::create_directories(dir_.path() + "/Game files/HighScores");
    ASSERT_EQ(open_message(image), "ok");
    EXPECT_FALSE(adisk_write("HighScores", "x", 1, message, sizeof message));
    EXPECT_EQ(std::string(message),
              shown_path(dir_.path() + "/Game files/HighScores") + ": " + reason_folder_in_the_way());
    EXPECT_FALSE(fs::exists(dir_.path() + "/Game files/HighScores.new"));
}

// Each way a save into a folder of loose files fails: the old file stays
// whole, the message says which file failed and why, and nothing is left.
TEST_F(AdiskOpen, AFailedSaveKeepsTheOldFileAndLeavesNothing)
{
    VK_SKIP_WITHOUT_FILE_FAULTS();
    const std::string old(300, 'o'), fresh(900, 'n');
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> make;
        const char* reason;
    };
    const std::string folder = dir_.path();
    const Case cases[] = {
        {"read-only folder", [&] { return std::make_shared<ReadOnlyFolder>(folder); }, "Permission denied"},
        {"full disk", [] { return std::make_shared<FileSizeLimit>(400); }, "File too large"},
    };
    dir_.write("vk", "program");
    dir_.write("HighScores", old);
    ASSERT_EQ(open_message(dir_.path()), "ok");
    const std::vector<std::string> before = folder_names(dir_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char message[512] = "";
        bool saved = true;
        {
            const std::shared_ptr<void> undo = c.make();
            saved = adisk_write("HighScores", fresh.data(), fresh.size(), message, sizeof message);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(std::string(message), shown_path(dir_.path() + "/HighScores.new") + ": " + c.reason);
        EXPECT_EQ(read_file(dir_.path() + "/HighScores"), text(old));
        EXPECT_EQ(folder_names(dir_.path()), before);
    }
    // The folder is gone.
    fs::remove_all(dir_.path());
    char message[512] = "";
    EXPECT_FALSE(adisk_write("HighScores", "x", 1, message, sizeof message));
    EXPECT_EQ(std::string(message), shown_path(dir_.path() + "/HighScores.new") + ": " + reason_no_folder());
    EXPECT_FALSE(fs::exists(dir_.path()));
}

// A link or a folder where the new file goes is never written through nor
// replaced: the save takes another name.
TEST_F(AdiskOpen, WhatStandsInTheNewFilesPlaceIsNeverWrittenThrough)
{
    dir_.write("vk", "program");
    dir_.write("HighScores", "old");
    const std::string victim = dir_.write("Notes", "the player's notes");
    ASSERT_EQ(open_message(dir_.path()), "ok");
    const std::string at = dir_.path() + "/HighScores.new";
    for (const char* standing : {"folder", "link"}) {
        SCOPED_TRACE(standing);
        fs::remove_all(at);
        if (std::string(standing) == "link") {
            VK_SKIP_WITHOUT_SYMLINKS();
            fs::create_symlink(victim, at);
        } else {
            fs::create_directory(at);
        }
        const std::vector<std::string> before = folder_names(dir_.path());
        ASSERT_TRUE(adisk_write("HighScores", "new", 3));
        EXPECT_EQ(read_file(dir_.path() + "/HighScores"), text("new"));
        EXPECT_EQ(read_file(victim), text("the player's notes"));
        EXPECT_EQ(fs::is_symlink(at), std::string(standing) == "link");
        EXPECT_EQ(folder_names(dir_.path()), before);
    }
}

TEST_F(AdiskOpen, VkBesideAnImageMeansFolderMode)
{
    dir_.write("game.adf", sample_image(false).build());
    dir_.write("VK", "program");
    dir_.write("Cars.Txt", "loose cars");
    dir_.write("Pics/title2", "loose title");
    ASSERT_EQ(open_message(dir_.path()), "ok");
    EXPECT_EQ(adisk_source(), shown_path(dir_.path()));
    EXPECT_EQ(read_text("vk"), "program");
    EXPECT_EQ(read_text("df0:CARS.TXT"), "loose cars");
    EXPECT_EQ(read_text("pics/Title2"), "loose title");
    EXPECT_EQ(read_text("pics/../Cars.Txt"), "(none)");
    EXPECT_EQ(read_text("./Cars.Txt"), "(none)");
    EXPECT_EQ(read_text("pics\\title2"), "(none)");
    // No game file is larger than the 68000 memory: such a file is not read.
    write_file(dir_.path() + "/Huge", bytes((2u << 20) + 1, 0));
    EXPECT_EQ(read_text("Huge"), "(none)");
    fs::remove(dir_.path() + "/Huge");
    EXPECT_EQ(listing(), (std::vector<std::string>{"Cars.Txt", "Pics/title2", "VK", "game.adf"}));
    // A write replaces the file of any case; a new one takes the given name.
    ASSERT_TRUE(adisk_write("cars.txt", "new", 3));
    EXPECT_EQ(read_file(dir_.path() + "/Cars.Txt"), text("new"));
    ASSERT_TRUE(adisk_write("df0:HighScores", "hs", 2));
    EXPECT_EQ(read_file(dir_.path() + "/HighScores"), text("hs"));
}

TEST_F(AdiskOpen, FindInDirFindsAnotherCaseUnderItsOwnName)
{
    dir_.write("CARS.TXT", "a");
    char* found = find_in_dir(dir_.path().c_str(), "Cars.txt");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), dir_.path() + path_sep() + "CARS.TXT");
    EXPECT_EQ(find_in_dir(dir_.path().c_str(), "none"), nullptr);
    std::free(found);
}

TEST_F(AdiskOpen, FindInDirPrefersTheExactNameThenByteOrder)
{
    VK_SKIP_ON_CASE_BLIND_FILES();
    dir_.write("CARS.TXT", "a");
    dir_.write("cars.TXT", "b");
    char* exact = find_in_dir(dir_.path().c_str(), "cars.TXT");
    char* other = find_in_dir(dir_.path().c_str(), "Cars.txt");
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(std::string(exact), dir_.path() + path_sep() + "cars.TXT");
    EXPECT_EQ(std::string(other), dir_.path() + path_sep() + "CARS.TXT");
    EXPECT_EQ(find_in_dir(dir_.path().c_str(), "none"), nullptr);
    std::free(exact);
    std::free(other);
}

}  // namespace
