// The run-length archives of the CGA game: the decoder on its own, the
// cached archive loader and the near-data file, with hostile lengths.
#include "res_cmp.h"

#include "flow_data.h"
#include "res_fixture.h"
#include "res_file.h"

#include <cstdio>

namespace {

// The decoder over a file of these bytes, writing at segment:offset.
class CmpUnpack : public ::testing::Test {
protected:
    // Each call rewrites code.bin and opens it afresh, so the decoder starts at the first byte.
    // The result is the decoder's own verdict, while the output stays in mem for the test to look
    // at.
    bool unpack(const bytes& code, uint16_t seg, uint16_t off, uint32_t limit)
    {
        const std::string path = dir.write("code.bin", code);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const bool ok = cmp_unpack(f, seg, off, limit);
        std::fclose(f);
        return ok;
    }
    // Takes a linear address, segment * 16 + offset: output sent to 0x5000:0 is found at 0x50000.
    bytes at(uint32_t lin, size_t n) const { return bytes(mem + lin, mem + lin + n); }
    TempDir dir;
};

TEST_F(CmpUnpack, RunsAndLiteralsOfThePart)
{
    // The filler shows where the output ends: the sixth byte must still be 0xEE after five are
    // written.
    std::memset(mem + 0x50000, 0xEE, 16);
    // 0x83 marks a run and is followed by the value and the count, so 83 42 03 gives three 0x42s
    // between the literals 0x41 and 0x43.
    EXPECT_TRUE(unpack({0x41, 0x83, 0x42, 0x03, 0x43}, 0x5000, 0, 100));
    EXPECT_EQ(at(0x50000, 6), (bytes{0x41, 0x42, 0x42, 0x42, 0x43, 0xEE}));
    // A count of 0 writes nothing, and a literal 0x83 has to be stored as a run of one. Only one
    // byte comes out here, so the 0x42 checked after it is left over from the first stream.
    EXPECT_TRUE(unpack({0x83, 0x41, 0x00, 0x83, 0x83, 0x01}, 0x5000, 0, 100));
    EXPECT_EQ(at(0x50000, 2), (bytes{0x83, 0x42}));
}

TEST_F(CmpUnpack, RunAcrossTheReadBoundary)
{
    // V and N in the next 256 bytes.
    bytes code(259, 0x11);
    // The mark is the last byte of the first 256, so the decoder has to carry a half-read run over
    // to its next read. The 255 literals before it fill offsets 0 to 254, the run of five fills
    // 255 to 259 and 0x33 lands at 260.
    code[255] = 0x83;
    code[256] = 0x22;
    code[257] = 0x05;
    code[258] = 0x33;
    EXPECT_TRUE(unpack(code, 0x5000, 0, 1000));
    EXPECT_EQ(at(0x50000 + 254, 7), (bytes{0x11, 0x22, 0x22, 0x22, 0x22, 0x22, 0x33}));
}

TEST_F(CmpUnpack, OutputRunsOnPastTheSegmentsEnd)
{
    // Literals from offset 65534 wrap the offset into the next 64 KB; a run
    // from 65000 on lands at the same address after the normalising step.
    EXPECT_TRUE(unpack({1, 2, 3, 0x83, 9, 4}, 0x4000, 65534, 100));
    // 1 and 2 fill 0x4FFFE and 0x4FFFF, 3 goes to 0x50000 and the four 9s follow it. Had the
    // offset wrapped within its segment, the 3 would have landed at 0x40000.
    EXPECT_EQ(at(0x40000 + 65534, 7), (bytes{1, 2, 3, 9, 9, 9, 9}));
    EXPECT_TRUE(unpack({0x83, 7, 200}, 0x4000, 65000, 300));
    // The last byte of the run, at offset 65000 + 199 = 65199.
    EXPECT_EQ(mem[0x40000 + 65000 + 199], 7);
}

TEST_F(CmpUnpack, MalformedStreamsStopAtTheLimit)
{
    const struct {
        const char* name;
        bytes code;
        bytes want;  // the first 4 bytes; the limit
    } cases[] = {
        {"run past the limit", {0x83, 0x5A, 0xFF}, {0x5A, 0x5A, 0x5A, 0x5A}},
        {"literals past the limit", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
        {"run cut after its value", {7, 0x83, 0x5A}, {7, 0xEE, 0xEE, 0xEE}},
        {"run cut at its mark", {7, 8, 0x83}, {7, 8, 0xEE, 0xEE}},
    };
    for (const auto& c : cases) {
        // Painted again for each case, so that a 0xEE in the expected bytes means "not written"
        // and not output left from the case before.
        std::memset(mem + 0x50000, 0xEE, 64);
        // A stream that breaks off inside a run, or holds more than the limit of 4, still counts
        // as success. The cut run itself writes nothing.
        EXPECT_TRUE(unpack(c.code, 0x5000, 0, 4)) << c.name;
        EXPECT_EQ(at(0x50000, 4), c.want) << c.name;
        // A run of 255 must be clipped in its middle, not just refused a further run once the
        // limit is reached.
        EXPECT_EQ(at(0x50004, 60), bytes(60, 0xEE)) << c.name;
    }
}

TEST_F(CmpUnpack, ReadErrorIsFalse)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows's C library opens no folder as a file, and reads past a write-only stream's end "
                    "without an error: no read error a test can cause";
#endif
    std::FILE* f = std::fopen(dir.path().c_str(), "rb");  // a folder: reads fail
    ASSERT_NE(f, nullptr);
    // False is kept for a failed read. A plain end of file gives true, as the cut streams above
    // show.
    EXPECT_FALSE(cmp_unpack(f, 0x5000, 0, 10));
    std::fclose(f);
}

// ---- loading --------------------------------------------------------------------

using CmpLoad = ResTest;

// The contents strain the packing: "AB" is made of the mark byte 0x83 itself, and the 300 equal
// bytes of "G" are more than one run's count byte can state.
std::vector<archive_entry> sample_entries()
{
    return {{"AB", bytes(40, 0x83)}, {"CDEF", bytes{9, 9, 9, 9, 9, 1}}, {"G", bytes(300, 0x21)}};
}

TEST_F(CmpLoad, ArchiveIsUnpackedCachedAndRelocated)
{
    const std::vector<archive_entry> e = sample_entries();
    const bytes raw = make_raw_archive(e);
    dir.write("SAMPLE.CMP", make_cmp(raw));
    const farptr a = load_archive(text("SAMPLE.CMP"), 100);
    EXPECT_EQ(far_off(a), 0);
    // The first archive loaded into an empty cache starts at the cache's base segment.
    EXPECT_EQ(far_seg(a), CACHE_BASE);
    const farptr g = res_find(a, text("G"));
    EXPECT_EQ(g, loaded_entry(CACHE_BASE, e, 2));
    // Checking the last byte of an entry, 299 of 300, shows that its whole run was unpacked and
    // that the pointer is right.
    EXPECT_EQ(mem[far_linear(g) + 299], 0x21);
    EXPECT_EQ(mem[far_linear(res_find(a, text("AB"))) + 39], 0x83);
    // A second load of the name opens nothing.
    std::remove((dir.path() + "/SAMPLE.CMP").c_str());
    EXPECT_EQ(load_archive(text("SAMPLE.CMP"), 100), a);
}

TEST_F(CmpLoad, UnusableArchivesEndWithTheExecutablesText)
{
    dir.write("SHORT.CMP", bytes{5, 0, 0, 0, 0});
    dir.write("EMPTY.CMP", bytes{});
    bytes huge = make_cmp(make_raw_archive(sample_entries()));
    // Only the stated length changes, to nearly 2 GB, while the stream stays as it was. The
    // failure therefore comes from the room asked for and has another text than an unreadable
    // file.
    put32(huge, 0, 0x7FFFFFF0);
    dir.write("HUGE.CMP", huge);
    EXPECT_EQ(fatal_of([&] { load_archive(text("MISSING.CMP"), 10); }), "no cmp MISSING.CMP");
    EXPECT_EQ(fatal_of([&] { load_archive(text("SHORT.CMP"), 10); }), "no cmp SHORT.CMP");
    EXPECT_EQ(fatal_of([&] { load_archive(text("EMPTY.CMP"), 10); }), "no cmp EMPTY.CMP");
    EXPECT_EQ(fatal_of([&] { load_archive(text("HUGE.CMP"), 10); }), "cache full for HUGE.CMP");
}

TEST_F(CmpLoad, AnEntryTableBeyondTheLengthEndsWithTheCmpText)
{
    bytes table = make_raw_archive({{"T", bytes(3, 1)}});
    // The archive holds one entry but now claims 0x4000 = 16384, so its tables would run far
    // beyond its length.
    put16(table, raw_field::count, 0x4000);
    dir.write("TABLE.CMP", make_cmp(table));
    EXPECT_EQ(fatal_of([&] { load_archive(text("TABLE.CMP"), 10); }), "no cmp TABLE.CMP");
}

TEST_F(CmpLoad, ArchiveLongerThanItsLengthWritesNothingPastIt)
{
    bytes raw = make_raw_archive(sample_entries());
    const uint32_t stated = uint32_t(raw.size());
    // The length field was filled in before the resize and still gives the old size, so the stream
    // holds more than the archive declares.
    raw.resize(raw.size() + 200, 0x44);  // unpacks 200 bytes past L
    dir.write("LONG.CMP", make_cmp(raw));
    // The archive is the first in the cache, so its first byte past the end lies at the base
    // segment * 16 plus the stated length.
    const uint32_t end = CACHE_BASE * 16u + stated;
    // This has to come before the load, or the pattern would hide an overrun.
    std::memset(mem + end, 0x5C, 200);
    load_archive(text("LONG.CMP"), 10);
    EXPECT_EQ(bytes(mem + end, mem + end + 200), bytes(200, 0x5C));
}

TEST_F(CmpLoad, NearDataIsUnpackedIntoItsAreaAndRelocated)
{
    const flow_data& d = fixture_flow_data();
    dir.write(d.near_data, make_near_data(d));
    uint16_t size = 0;
    const farptr p = load_packed_near(text(d.near_data), img_off(P_near_data_area), &size);
    // Near data goes to a fixed place in the image, at the offset the caller passes, and not to a
    // cache block.
    EXPECT_EQ(p, img_ptr(P_near_data_area));
    // The size handed back is that of the unpacked archive, not that of the file.
    EXPECT_EQ(size, uint16_t(make_raw_archive(near_data_entries(d)).size()));
    const farptr e = res_find(p, text("NEAR"));
    EXPECT_EQ(mem[far_linear(e) + 3], 0x83);
    EXPECT_EQ(mem[far_linear(e) + 7], 4);
    EXPECT_EQ(img_get(P_cache_top), CACHE_BASE);  // not cached
}

TEST_F(CmpLoad, NearDataThatWouldPassItsAreaEndsWithTheExecutablesText)
{
    bytes big = make_cmp(make_raw_archive({{"BIG", bytes(0x6000, 0x12)}}));
    dir.write("BIG.CMP", big);
    bytes table = make_raw_archive({{"T", bytes(3, 1)}});
    put16(table, 4, 0x4000);  // entries that do not fit in the length
    dir.write("TABLE.CMP", make_cmp(table));
    uint16_t size = 0;
    const uint16_t area = img_off(P_near_data_area);
    // The entry alone unpacks to 0x6000 = 24576 bytes, which would pass offset 0x59D8 = 23000. The
    // pattern there shows whether it did.
    std::memset(mem + img_ds(uint16_t(area + 0x59D8)), 0x6B, 16);
    EXPECT_EQ(fatal_of([&] { load_packed_near(text("BIG.CMP"), area, &size); }), "no near BIG.CMP");
    EXPECT_EQ(fatal_of([&] { load_packed_near(text("TABLE.CMP"), area, &size); }), "no near TABLE.CMP");
    EXPECT_EQ(fatal_of([&] { load_packed_near(text("NONE.CMP"), area, &size); }), "no near NONE.CMP");
    EXPECT_EQ(mem[img_ds(uint16_t(area + 0x59D8))], 0x6B);
}

TEST_F(CmpLoad, NearDataLengthsThatWouldWrapAreRefusedBeforeUnpacking)
{
    // Every stated length the area cannot hold is refused alike, however
    // close to 2^32 it is, with the area left as it was.
    const uint16_t area = img_off(P_near_data_area);
    // The area ends where the results lines begin, so this is the longest archive it can hold.
    const uint32_t room = img_off(P_results_lines) - area;
    // room + 1 is the smallest length that is too long. 0 - area makes area + length wrap to 0,
    // and the next one makes it wrap to 0x1234, so a check on the 32-bit sum would let both
    // through. 0 - room does the same to a sum with room.
    const uint32_t lengths[] = {room + 1, 0u - area, 0u - area + 0x1234, 0xFFFFFFFF, 0x80000000, 0u - room};
    const bytes stream = make_cmp(make_raw_archive({{"BIG", bytes(0x6000, 0x12)}}));
    const uint32_t lin = img_ds(area);
    for (const uint32_t length : lengths) {
        bytes file = stream;
        put32(file, raw_field::length, length);
        dir.write("WRAP.CMP", file);
        // The area is painted before every load, so a single byte unpacked ahead of the refusal
        // would show.
        std::memset(mem + lin, 0x6B, 0x6000);
        uint16_t size = 0x5A5A;
        EXPECT_EQ(fatal_of([&] { load_packed_near(text("WRAP.CMP"), area, &size); }), "no near WRAP.CMP")
            << std::hex << length;
        EXPECT_EQ(bytes(mem + lin, mem + lin + 0x6000), bytes(0x6000, 0x6B)) << std::hex << length;
        // A refused load must leave the caller's size alone as well.
        EXPECT_EQ(size, 0x5A5A);
    }
}

}  // namespace
