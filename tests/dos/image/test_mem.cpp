/*
 * Checks how mem_load_exe places a DOS executable in the global mem: which files it refuses and
 * with what message, and that plain and EXEPACK forms leave the same bytes. The executables are
 * built in memory, edited where a case needs it, and written to a temporary folder that lives as
 * long as the test. Tests that must tell old contents from new call poison before load_path and
 * then untouched or expect_placed. A malformed file must leave mem alone, while a well-formed one
 * that fails the identity check stays loaded although the call reports failure.
 */
#include "build.h"
#include "exe_builder.h"
#include "file_faults.h"
#include "game_folder.h"
#include "identity.h"
#include "mem.h"
#include "place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Linear address of load segment 0x1000; relocated adds the same segment to each relocated word.
constexpr uint32_t image_base = 0x10000;
constexpr const char* not_expected = VK_BUILD == VK_BUILD_EGA
                                         ? "%s is not the expected VKEGA.EXE (EGA build of Velkaromba 1987)"
                                         : "%s is not the expected VKCGA.EXE (CGA build of Velkaromba 1987)";

struct load_result {
    bool ok;
    std::string message;
};

// The message starts out empty, so a successful load that writes none yields an empty string.
load_result load_path(const std::string& path)
{
    char message[256] = "";
    bool ok = mem_load_exe(path.c_str(), message, sizeof message);
    return {ok, message};
}

// The message for a path, which names it as the system writes it.
std::string with_path(std::string format, const std::string& path)
{
    // Only the first %s is replaced, and a format without one, such as the EXEPACK data messages,
    // comes back unchanged.
    size_t at = format.find("%s");
    return at == std::string::npos ? format : format.replace(at, 2, shown_path(path));
}

// Fills mem with a pattern that no load leaves behind.
void poison()
{
    std::memset(mem, 0xA5, MEM_SIZE);
    mem_image_size = 0xDEAD;
}

// Looks at every byte of mem as well as the size, so a load that clears or partly fills memory
// before failing is caught.
bool untouched()
{
    return mem_image_size == 0xDEAD && std::all_of(mem, mem + MEM_SIZE, [](uint8_t b) { return b == 0xA5; });
}

// Works out the expected result independently of the loader. The image is taken by value, so the
// caller's copy stays unrelocated. An entry {0x0020, 0x0003} adds 0x1000 to the word at 0x203.
bytes relocated(bytes image, const std::vector<fixture_reloc>& relocs)
{
    for (const fixture_reloc& r : relocs) {
        size_t t = size_t(r.seg) * 16 + r.off;
        // A word that is not wholly inside the image is skipped, which is what the loader is
        // expected to do as well.
        if (t + 2 <= image.size())
            put16(image, t, uint16_t(get16(image, t) + 0x1000));
    }
    return image;
}

// mem holds exactly this image at the load segment and zeros elsewhere.
void expect_placed(const bytes& image)
{
    // A wrong size ends the check here, before the byte comparisons that rely on the image's size.
    ASSERT_EQ(mem_image_size, image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), mem + image_base));
    EXPECT_TRUE(std::all_of(mem, mem + image_base, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(mem + image_base + image.size(), mem + MEM_SIZE, [](uint8_t b) { return b == 0; }));
}

// An executable that fails before placement; make edits the file's bytes.
struct bad_file {
    const char* name;
    // A function rather than a string, because the temporary folder exists only once the test
    // runs.
    std::function<std::string(const TempDir&)> path;
    std::string message;
};

// Puts off building the bytes until the test asks for the path, so the table below holds recipes
// and not whole executables.
std::function<std::string(const TempDir&)> file(std::function<bytes()> make)
{
    return [make](const TempDir& dir) { return dir.write("VKEGA.EXE", make()); };
}

bytes small_image() { return make_game_image(0x400); }
// These point at image offsets 0x10 and 0x203, both inside the 0x400 bytes of small_image.
const std::vector<fixture_reloc> small_relocs = {{0x0000, 0x0010}, {0x0020, 0x0003}};

// A small EXEPACK file with one edit applied.
std::function<std::string(const TempDir&)> packed(std::function<void(exepack_file&)> edit)
{
    return file([edit] {
        exepack_file f = make_exepack(small_image(), small_relocs);
        edit(f);
        return f.data;
    });
}

const bad_file bad_files[] = {
    {"missing", [](const TempDir& d) { return d.path() + "/VKEGA.EXE"; }, "cannot read %s: " + reason_no_file()},
    {"missing_folder_outside_ascii",
     [](const TempDir& d) { return d.path() + "/J\xc3\xa1t\xc3\xa9kok \xc5\x91sz/VKEGA.EXE"; },
     "cannot read %s: " + reason_no_folder()},
    {"folder", [](const TempDir& d) { return d.path(); }, "cannot read %s: " + reason_folder_in_the_way()},
    {"short", file([] {
         // An MZ header takes 28 bytes, so 27 is one short even though the signature is intact.
         bytes b = make_mz(small_image());
         b.resize(27);
         return b;
     }),
     "%s is not a DOS executable"},
    {"no_signature", file([] {
         // The two signature letters in reverse order are not accepted either.
         bytes b = make_mz(small_image());
         b[0] = 'Z';
         b[1] = 'M';
         return b;
     }),
     "%s is not a DOS executable"},
    {"header_past_end", file([] {
         bytes b = make_mz(small_image());
         put16(b, mz_field::header_paras, uint16_t(b.size() / 16));
         return b;
     }),
     "%s: bad MZ header"},
    {"no_pages", file([] {
         // The module size is (pages - 1) * 512 + last_page, which here gives -512 + 17, below
         // zero.
         bytes b = make_mz(small_image());
         put16(b, mz_field::pages, 0);
         put16(b, mz_field::last_page, 0x11);
         return b;
     }),
     "%s: bad MZ header"},
    {"large_file_module_too_large", file([] {
         bytes b = make_mz(make_game_image(MEM_SIZE + 0x2A3));
         b.resize(b.size() + 0x10007, 0x5E);
         return b;
     }),
     "%s: load image too large"},
    {"exepack_text_missing", packed([](exepack_file& f) { f.data[f.table - 1] = '.'; }),
     "EXEPACK relocation table not found"},
    {"exepack_block_21_bytes", packed([](exepack_file& f) {
         // With 21 bytes the block ends before its relocation table, so the search for the table
         // has nothing to find.
         put16(f.data, f.header + exepack_field::block_length, 21);
     }),
     "EXEPACK relocation table not found"},
    {"exepack_block_cuts_table", packed([](exepack_file& f) {
         // The block now ends three bytes into the table, so the table starts inside it but cannot
         // be read whole.
         put16(f.data, f.header + exepack_field::block_length, uint16_t(f.table - f.header + 3));
     }),
     "EXEPACK relocation table truncated"},
    {"exepack_count_past_block", packed([](exepack_file& f) { put16(f.data, f.table + 6, 0x4000); }),
     "EXEPACK relocation table truncated"},
    {"exepack_skip_leaves_no_data", packed([](exepack_file& f) {
         // cs is the packed length in paragraphs, and a skip of n takes n - 1 off it. A skip of cs
         // + 1 therefore leaves exactly zero.
         put16(f.data, f.header + exepack_field::skip, uint16_t(get16(f.data, mz_field::cs) + 1));
     }),
     "EXEPACK data is corrupt"},
    {"exepack_skip_below_start", packed([](exepack_file& f) {
         // One more than the case above: the packed data would end one paragraph below its start,
         // which is reported as a bad header and not as bad data.
         put16(f.data, f.header + exepack_field::skip, uint16_t(get16(f.data, mz_field::cs) + 2));
     }),
     "%s: bad EXEPACK header"},
    {"exepack_all_padding", packed([](exepack_file& f) {
         // Unpacking runs backwards and first passes over 0xFF padding; with nothing else there it
         // never meets a command.
         std::fill(f.data.begin() + long(f.module), f.data.begin() + long(f.packed_end), 0xFF);
     }),
     "EXEPACK data is corrupt"},
    {"exepack_bad_command", packed([](exepack_file& f) { f.data[f.first_command] = 0xB4; }),
     "EXEPACK data is corrupt"},
    {"exepack_length_past_data", packed([](exepack_file& f) {
         // The data is read from the top down, so the length word lies just below its command
         // byte. 0xFFFF asks for more bytes than remain below it.
         put16(f.data, f.first_command - 2, 0xFFFF);
     }),
     "EXEPACK data is corrupt"},
    {"exepack_no_last_command", file([] {
         exepack_file f = make_exepack(bytes(0x120, 0x3C));
         // Bit 0 of a command marks the last one. Without it the unpacker looks for another
         // command below the start of the data.
         f.data[f.last_command] &= 0xFE;
         return f.data;
     }),
     "EXEPACK data is corrupt"},
    {"image_too_large", file([] { return make_mz(make_game_image(VK_MAX_IMAGE + 1)); }),
     "%s: load image too large"},
    {"packed_image_too_large", file([] { return make_exepack(make_game_image(VK_MAX_IMAGE + 16)).data; }),
     "%s: load image too large"},
};

// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would dump the
// object's raw bytes.
void PrintTo(const bad_file& f, std::ostream* os) { *os << f.name; }

class MemBadFile : public ::testing::TestWithParam<bad_file> {};

TEST_P(MemBadFile, FailsWithItsMessageAndLeavesMemAlone)
{
    TempDir dir;
    std::string path = GetParam().path(dir);
    poison();
    load_result r = load_path(path);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, with_path(GetParam().message, path));
    EXPECT_TRUE(untouched());
}

// The case names become parts of test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Loader, MemBadFile, ::testing::ValuesIn(bad_files),
                         [](const ::testing::TestParamInfo<bad_file>& i) { return i.param.name; });

TEST(MemLoad, MessageIsCutAtTheCallersBuffer)
{
    TempDir dir;
    std::string path = dir.path() + "/VKEGA.EXE";
    char message[16];
    std::memset(message, 'x', sizeof message);
    // Passes 12 although the array has 16 bytes: 11 characters and the NUL fit, and byte 12 must
    // keep its x to show that the given size is the limit.
    EXPECT_FALSE(mem_load_exe(path.c_str(), message, 12));
    EXPECT_STREQ(message, "cannot read");
    EXPECT_EQ(message[12], 'x');
}

// Every form of executable gives the same relocated image.
struct exe_form {
    const char* name;
    std::function<bytes(const bytes&, const std::vector<fixture_reloc>&)> make;
};

const exe_form exe_forms[] = {
    {"plain", [](const bytes& i, const std::vector<fixture_reloc>& r) { return make_mz(i, r); }},
    {"exepack_skip_1", [](const bytes& i, const std::vector<fixture_reloc>& r) { return make_exepack(i, r).data; }},
    {"exepack_skip_3",
     [](const bytes& i, const std::vector<fixture_reloc>& r) {
         // A skip of 3 means that two paragraphs must be taken off the packed length before
         // unpacking starts.
         return make_exepack(i, r, {.skip = 3}).data;
     }},
    {"exepack_old_header",
     [](const bytes& i, const std::vector<fixture_reloc>& r) {
         // The older header lacks the skip word, so the fields after it move and the loader has to
         // tell the two forms apart.
         return make_exepack(i, r, {.form = exepack_form::no_skip}).data;
     }},
};

void PrintTo(const exe_form& f, std::ostream* os) { *os << f.name; }

class MemForm : public ::testing::TestWithParam<exe_form> {};

TEST_P(MemForm, LoadsRelocatedAtTheLoadSegment)
{
    const bytes image = make_game_image(game_image_size());
    const std::vector<fixture_reloc> relocs = make_game_relocs(image.size());
    // Guards the fixture: with few or no relocations this test could pass without showing that
    // they are applied.
    ASSERT_GT(relocs.size(), 8u);
    TempDir dir;
    poison();
    load_result r = load_path(dir.write("VKEGA.EXE", GetParam().make(image, relocs)));
    ASSERT_TRUE(r.ok) << r.message;
    expect_placed(relocated(image, relocs));
}

// Data behind the load module (an overlay, say) is never part of the image,
// however large the file grows.
TEST_P(MemForm, BytesPastTheModuleAreIgnoredInALargeFile)
{
    const bytes image = make_game_image(game_image_size());
    const std::vector<fixture_reloc> relocs = make_game_relocs(image.size());
    bytes file = GetParam().make(image, relocs);
    // The file becomes larger than all of mem, so a loader that sized its reading or its limit
    // check by the file would fail.
    file.resize(MEM_SIZE + 0x2B001, 0xC7);
    TempDir dir;
    poison();
    load_result r = load_path(dir.write("VKEGA.EXE", file));
    ASSERT_TRUE(r.ok) << r.message;
    expect_placed(relocated(image, relocs));
}

INSTANTIATE_TEST_SUITE_P(Loader, MemForm, ::testing::ValuesIn(exe_forms),
                         [](const ::testing::TestParamInfo<exe_form>& i) { return i.param.name; });

// Only the packed data and the EXEPACK block count, however long the header
// says the module is: one that runs far past any image still loads.
TEST(MemLoad, ExepackModuleLongerThanAnyImageLoads)
{
    const bytes image = make_game_image(game_image_size());
    const std::vector<fixture_reloc> relocs = make_game_relocs(image.size());
    bytes file = make_exepack(image, relocs).data;
    // The header now claims 65534 * 512 + 499 = 33553907 bytes, far more than the file holds.
    put16(file, mz_field::pages, 0xFFFF);
    put16(file, mz_field::last_page, 0x1F3);
    file.resize(MEM_SIZE + 0x61235, 0x3B);
    TempDir dir;
    load_result r = load_path(dir.write("VKEGA.EXE", file));
    ASSERT_TRUE(r.ok) << r.message;
    expect_placed(relocated(image, relocs));
}

TEST(MemLoad, PackerCompressesTheGameImage)
{
    const bytes image = make_game_image(game_image_size());
    // Guards the fixture: if the packer saved little, the EXEPACK forms would hardly exercise the
    // unpacker's fill and copy commands.
    EXPECT_LT(make_exepack(image).data.size(), image.size() * 3 / 4);
}

TEST(MemLoad, LastFillOfNothingLeavesThePackedBytesBelow)
{
    const bytes image = make_game_image(game_image_size());
    // Asks for at least four paragraphs more than the image has, so the unpacked size differs from
    // the stored data.
    const uint16_t paras = uint16_t(image.size() / 16 + 5);
    exepack_file f = make_exepack(image, {}, {.stored = true, .unpacked_paras = paras});
    TempDir dir;
    load_result r = load_path(dir.write("VKEGA.EXE", f.data));
    ASSERT_TRUE(r.ok) << r.message;
    // No command overwrites the packed bytes, so they are expected exactly as they stand in the
    // file, from module to packed_end.
    bytes expected(f.data.begin() + long(f.module), f.data.begin() + long(f.packed_end));
    expected.resize(size_t(paras) * 16, 0);
    expect_placed(expected);
}

TEST(MemLoad, RelocationsAtTheImageEndAndSixteenBitWrap)
{
    bytes image = make_game_image(game_image_size());
    const uint32_t end = uint32_t(image.size());
    // The third entry below reaches this as 0x0050:0x0032, that is 0x500 + 0x32. There 0xF123 +
    // 0x1000 = 0x10123 must keep only its low 16 bits.
    const uint32_t wrap_at = 0x0532;
    put16(image, wrap_at, 0xF123);
    const std::vector<fixture_reloc> relocs = {
        {uint16_t((end - 2) >> 4), uint16_t((end - 2) & 15)},  // the last two bytes
        {uint16_t((end - 1) >> 4), uint16_t((end - 1) & 15)},  // one byte past the end
        {0x0050, wrap_at - 0x500},
    };
    TempDir dir;
    load_result r = load_path(dir.write("VKEGA.EXE", make_mz(image, relocs)));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(mem_rd16(image_base + wrap_at), 0x0123);
    // The word at end - 2 is raised once. Had the entry at end - 1 been applied too, it would have
    // changed this word's high byte or the byte behind the image.
    EXPECT_EQ(mem_rd16(image_base + end - 2), uint16_t(get16(image, end - 2) + 0x1000));
    EXPECT_EQ(mem_rd8(image_base + end), 0);
}

TEST(MemLoad, RelocationTableCutByTheFileEndKeepsTheWholeEntries)
{
    const bytes image = make_game_image(0xD000);
    const std::vector<fixture_reloc> relocs = {{0x0010, 0x0004}, {0x0100, 0x000A}, {0x0200, 0x0006}};
    TempDir dir;
    load_result r = load_path(dir.write("VKEGA.EXE", make_mz(image, relocs, {.table_cut = 1})));
    ASSERT_TRUE(r.ok) << r.message;
    // The third entry is incomplete, so its word must stay unrelocated; the load still succeeds.
    expect_placed(relocated(image, {relocs[0], relocs[1]}));
}

TEST(MemLoad, LargestImageFillsTheDataSegment)
{
    // In the EGA build 0x10000 + 0x1C9A0 = 0x2C9A0, the end of the 64 KB data segment that starts
    // at 0x1C9A0. One byte more is refused by the image_too_large case.
    static_assert(VK_MAX_IMAGE == (VK_BUILD == VK_BUILD_EGA ? 0x1C9A0 : 0x1A8A0));
    const bytes image = make_game_image(VK_MAX_IMAGE);
    TempDir dir;
    load_result r = load_path(dir.write("VKEGA.EXE", make_mz(image)));
    ASSERT_TRUE(r.ok) << r.message;
    expect_placed(image);
}

// The expected executable holds the car list's file name where the game
// flow opens it; a copy holding it there is accepted, and one that holds it
// a byte further on, or runs the name on past its end, is not, whatever
// else the loader compares.
TEST(MemIdentity, TheCarListNameWhereTheGameReadsItIsChecked)
{
    // Turns the name's linear address in mem into an offset in the unloaded image.
    const size_t at = img_addr(P_cars_txt_name) - uint32_t(VK_LOAD_SEG) * 16;
    struct {
        std::string text;
        size_t shift;
        bool ok;
    } cases[] = {
        {std::string("CARS.TXT", 9), 0, true},
        {std::string("CARS.TXT", 9), 1, false},
        {"CARS.TXTS", 0, false},
    };
    for (const auto& c : cases) {
        bytes image = make_game_image(game_image_size());
        // Ten bytes cover the nine of the name and a shift of one, so nothing of the fixture's own
        // name is left to match by chance.
        std::fill(image.begin() + long(at), image.begin() + long(at + 10), uint8_t('#'));
        std::copy(c.text.begin(), c.text.end(), image.begin() + long(at + c.shift));
        TempDir dir;
        const std::string path = dir.write("VKEGA.EXE", make_mz(image));
        const load_result r = load_path(path);
        EXPECT_EQ(r.ok, c.ok) << c.text << " " << c.shift;
        EXPECT_EQ(r.message, c.ok ? std::string() : with_path(not_expected, path)) << c.text << " " << c.shift;
        if (c.ok) {
            EXPECT_STREQ(reinterpret_cast<const char*>(mem + img_addr(P_cars_txt_name)), "CARS.TXT");
        }
    }
}

// A wrong byte at any identity place, or an image that ends inside one,
// keeps the image loaded but refuses it.
TEST(MemIdentity, MismatchKeepsTheImage)
{
    std::vector<bytes> images;
    for (const vk_identity_entry& e : vk_identity) {
        const size_t at = identity_image_offset(e);
        // The first and last byte of each entry catch a comparison that starts late or stops
        // early.
        for (size_t k : {size_t(0), size_t(e.size - 1)}) {
            images.push_back(make_game_image(game_image_size()));
            images.back()[at + k] ^= 0x20;
        }
        // The missing last byte would be a zero of the cleared memory.
        images.push_back(make_game_image(at + e.size));
        images.back().pop_back();
    }
    for (const bytes& image : images) {
        TempDir dir;
        std::string path = dir.write("VKEGA.EXE", make_mz(image));
        poison();
        load_result r = load_path(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, with_path(not_expected, path));
        // The images carry no relocations, so they are compared as built.
        expect_placed(image);
    }
}

}  // namespace
