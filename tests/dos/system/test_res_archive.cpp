// Raw archives: loading, relocation and lookup by name.
#include "res_fixture.h"

#include <filesystem>

namespace {

using RawArchive = ResTest;
using Lookup = ResTest;

bytes image_bytes(uint32_t lin, size_t n) { return bytes(mem + lin, mem + lin + n); }

// The far pointer that relocation makes of the entry at file offset at of an
// archive loaded at segment:offset.
farptr normalised(uint16_t seg, uint16_t off, size_t at)
{
    const uint32_t a = uint32_t(seg) * 16 + off + uint32_t(at);
    return far_make(uint16_t(a >> 4), uint16_t(a & 15));
}

TEST_F(RawArchive, LoadsIntoTheCacheRelocatedAndIsFoundAgainWithoutTheFile)
{
    const auto entries = make_entries({37, 5, 200});
    const bytes file = make_raw_archive(entries);
    const std::string path = dir.write("ROAD.DAT", file);
    const uint32_t name = text("road.dat");

    const farptr p = load_raw_archive(name, 0x40);
    EXPECT_EQ(p, far_make(0x2D00, 0));
    EXPECT_EQ(cache_name(0), "road.dat");
    EXPECT_EQ(cache_size(0), file.size() / 16 + 1);
    EXPECT_EQ(img_get(P_cache_top), 0x2D00 + file.size() / 16 + 1);
    // Header and names as in the file, data behind the table untouched.
    EXPECT_EQ(image_bytes(0x2D000, 6 + 4 * 3), bytes(file.begin(), file.begin() + 18));
    const size_t data = raw_entry_offset(entries, 0);
    EXPECT_EQ(image_bytes(0x2D000 + uint32_t(data), file.size() - data), bytes(file.begin() + data, file.end()));
    for (size_t i = 0; i < entries.size(); i++) {
        const farptr q = far_make(mem_rd16(0x2D000 + 18 + 4 * i + 2), mem_rd16(0x2D000 + 18 + 4 * i));
        EXPECT_EQ(q, normalised(0x2D00, 0, raw_entry_offset(entries, i)));
        EXPECT_EQ(image_bytes(far_linear(q), entries[i].data.size()), entries[i].data);
    }

    std::filesystem::remove(path);
    EXPECT_EQ(load_raw_archive(text("road.dat"), 0x40), p);
    EXPECT_EQ(img_get(P_cache_top), 0x2D00 + file.size() / 16 + 1);
}

TEST_F(RawArchive, LargeArchivesAreReadInWholePieces)
{
    // 32768 bytes: two pieces of 16384 and a last one of 0.
    auto entries = make_entries({1000, 0});
    entries[1].data.resize(32768 - 6 - 16 - 1000, 0x5C);
    const bytes exact = make_raw_archive(entries);
    ASSERT_EQ(exact.size(), 32768u);
    dir.write("exact.dat", exact);
    const bytes big = make_raw_archive(make_entries({70000, 30000, 11}, 7));
    dir.write("big.dat", big);

    const farptr a = load_raw_archive(text("exact.dat"), 0);
    const farptr b = load_raw_archive(text("big.dat"), 0);
    EXPECT_EQ(far_seg(b), 0x2D00 + 32768 / 16 + 1);
    EXPECT_EQ(image_bytes(far_linear(a) + 22, exact.size() - 22), bytes(exact.begin() + 22, exact.end()));
    EXPECT_EQ(image_bytes(far_linear(b) + 30, big.size() - 30), bytes(big.begin() + 30, big.end()));
    EXPECT_EQ(mem[far_linear(b) + big.size()], 0);
}

TEST_F(RawArchive, MissingOrEmptyFilesAreUnreadable)
{
    EXPECT_EQ(fatal_of([&] { load_raw_archive(text("none.dat"), 0); }), "no arc none.dat");
    dir.write("empty.dat", bytes{});
    EXPECT_EQ(fatal_of([&] { load_raw_archive(text("empty.dat"), 0); }), "no arc empty.dat");
    EXPECT_EQ(fatal_of([&] { load_raw_archive(text("../x.dat"), 0); }), "no arc ../x.dat");
}

// Tables that overrun the archive's own length make it unreadable; a length
// that no block can hold is the cache's refusal.
TEST_F(RawArchive, SizesAndCountsThatDoNotFit)
{
    const bytes good = make_raw_archive(make_entries({40, 40}));
    struct bad_case {
        const char* name;
        size_t at;
        uint32_t value;
        bool word;
        const char* message;
    };
    const bad_case cases[] = {
        {"count.dat", raw_field::count, 0x1000, true, "no arc "},  // tables past the length
        {"short.dat", raw_field::length, 5, false, "no arc "},     // no room for the count
        // Far more than memory; one that wraps to 2 paragraphs in 16 bits.
        {"huge.dat", raw_field::length, 0xFFFFFFF0u, false, "cache full for "},
        {"wide.dat", raw_field::length, 0x100010u, false, "cache full for "},
    };
    for (const bad_case& c : cases) {
        bytes file = good;
        if (c.word)
            put16(file, c.at, uint16_t(c.value));
        else
            put32(file, c.at, c.value);
        dir.write(c.name, file);
        EXPECT_EQ(fatal_of([&] { load_raw_archive(text(c.name), 0); }), std::string(c.message) + c.name);
    }
}

TEST_F(RawArchive, RelocationMakesNormalisedPointersAtAnyOffset)
{
    const auto entries = make_entries({3, 0, 17, 9});
    const bytes file = make_raw_archive(entries);
    std::memcpy(mem + 0x50003, file.data(), file.size());
    archive_relocate(0x5000, 3);
    for (size_t i = 0; i < entries.size(); i++) {
        const uint32_t at = 0x50003 + 6 + 16 + 4 * uint32_t(i);
        EXPECT_EQ(far_make(mem_rd16(at + 2), mem_rd16(at)), normalised(0x5000, 3, raw_entry_offset(entries, i)));
        EXPECT_LT(mem_rd16(at), 16);
    }
    // No entries: nothing to change.
    const bytes empty = make_raw_archive({});
    std::memcpy(mem + 0x60000, empty.data(), empty.size());
    mem_wr32(0x60006, 0xDEADBEEF);
    archive_relocate(0x6000, 0);
    EXPECT_EQ(mem_rd32(0x60006), 0xDEADBEEFu);
}

TEST_F(RawArchive, AnOffsetTablePast64KBWrapsInsideItsSegment)
{
    // 0x2000 entries put entry 0x1FFE at offset FFFE: its high word is the
    // archive's first word, never the word at the next 64 KB.
    const uint32_t base = 0x50000;
    mem_wr16(base, 0);
    mem_wr16(base + 4, 0x2000);
    mem_wr16(base + 0xFFFE, 0x0010);
    mem_wr16(base + 0x10000, 0x0001);
    archive_relocate(0x5000, 0);
    const uint32_t a = base + 6 + 8 * 0x2000 + 0x10;
    EXPECT_EQ(far_make(mem_rd16(base), mem_rd16(base + 0xFFFE)), far_make(uint16_t(a >> 4), uint16_t(a & 15)));
    EXPECT_EQ(mem_rd16(base + 0x10000), 0x0001);
}

class LookupIn : public ResTest {
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        entries = {{"AB", {1}}, {"ABCD", {2, 2}}, {"Ab  ", {3}}, {"AXYZ", {4}}};
        dir.write("set.dat", make_raw_archive(entries));
        archive = load_raw_archive(text("set.dat"), 0);
    }
    farptr at(size_t i) const { return normalised(0x2D00, 0, raw_entry_offset(entries, i)); }
    std::vector<archive_entry> entries;
    farptr archive = 0;
};

TEST_F(LookupIn, ShortKeysArePaddedWithBlanksInPlace)
{
    const uint32_t key = text("AB");
    EXPECT_EQ(res_find(archive, key), at(0));
    EXPECT_EQ(dos_img_string(key), "AB  ");
    EXPECT_EQ(res_find(archive, text("ABCD")), at(1));
    EXPECT_EQ(res_find(archive, text("Ab")), at(2));  // case matters
    EXPECT_EQ(res_find(archive, text("AXYZ")), at(3));
}

TEST_F(LookupIn, AMissingKeyIsFatalWithItsCharacters)
{
    // The last comparison (with "AXYZ") stops at the key's second character.
    EXPECT_EQ(fatal_of([&] { res_find(archive, text("ABQ")); }), "no res ABQ  (A/B)");
    EXPECT_EQ(fatal_of([&] { res_find(archive, text("ab")); }), "no res ab   (a/a)");
}

TEST_F(Lookup, TheOffsetTableIsNeverReadAsAName)
{
    const std::vector<archive_entry> one = {{"ZZZZ", {9}}};
    dir.write("one.dat", make_raw_archive(one));
    const farptr a = load_raw_archive(text("one.dat"), 0);
    // A key equal to what follows the names: the relocated pointer.
    bytes after = image_bytes(far_linear(a) + 10, 4);
    for (uint8_t& c : after)
        c = c == 0 ? ' ' : c;
    const uint32_t key = text(std::string(after.begin(), after.end()));
    const std::string message = fatal_of([&] { res_find(a, key); });
    EXPECT_EQ(message.substr(0, 7), "no res ");
}

TEST_F(Lookup, AnEntryRelocatedToTheNullPointerIsStillFound)
{
    // Entry 1's offset takes its address to 1 MB exactly, which relocates to
    // 0000:0000; the name is there, so nothing is missing.
    const std::vector<archive_entry> e = {{"AB", {1, 2}}, {"NUL", {3}}, {"CD", {4}}};
    bytes file = make_raw_archive(e);
    const uint32_t table = raw_field::names + 4 * 3;
    put32(file, table + 4, 0x100000 - (0x2D000 + table + 4 * 3));
    dir.write("null.dat", file);
    const farptr a = load_raw_archive(text("null.dat"), 0);
    EXPECT_EQ(mem_rd32(far_linear(a) + table + 4), 0u);
    EXPECT_EQ(res_find(a, text("NUL")), 0u);
    EXPECT_EQ(res_find(a, text("CD")), normalised(0x2D00, 0, raw_entry_offset(e, 2)));
    EXPECT_EQ(fatal_of([&] { res_find(a, text("NU")); }), "no res NU   (N/N)");
}

TEST_F(LookupIn, ListsStoreEveryPointerUpToAnEmptyName)
{
    const uint32_t names = text("AXYZAB");
    mem[names + 6] = 0;  // "AB" with NULs, then the ending empty name
    mem[names + 8] = 'A';
    mem[names + 9] = 'B';
    mem[names + 10] = 'C';
    mem[names + 11] = 'D';
    mem[names + 12] = 0;
    mem_wr32(0x71000 + 12, 0xCAFEF00D);
    res_find_list(archive, names, 0x7000, 0x1000);
    const farptr expect[] = {at(3), at(0), at(1)};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(far_make(mem_rd16(0x71000 + 4 * i + 2), mem_rd16(0x71000 + 4 * i)), expect[i]);
    EXPECT_EQ(mem_rd32(0x71000 + 12), 0xCAFEF00Du);
    EXPECT_EQ(dos_img_string(names, 8), "AXYZAB  ");
}

}  // namespace
