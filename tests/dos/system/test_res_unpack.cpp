// The ".pes" decoders: every method, their edge cases and broken files.
#include "res_fixture.h"

#include <filesystem>

namespace {

class Unpack : public ResTest {
protected:
    // Writes the file and unpacks it; returns the unpacked block's bytes.
    bytes unpack(const std::string& file_name, const bytes& pes, size_t n)
    {
        dir.write(file_name, pes);
        const farptr p = load_packed_archive(text(file_name), 0);
        EXPECT_EQ(far_off(p), 0);
        return bytes(mem + far_linear(p), mem + far_linear(p) + n);
    }
    bytes unpack(const bytes& pes, size_t n) { return unpack(next_name('t'), pes, n); }
    std::string fails(const bytes& pes)
    {
        const std::string name = next_name('f');
        dir.write(name, pes);
        return fatal_of([&] { load_packed_archive(text(name), 0); });
    }
    // Built up piece by piece: GCC 12 at -O3 takes "x" + std::string for an
    // overlapping copy (-Wrestrict).
    std::string next_name(char first)
    {
        std::string name(1, first);
        name += std::to_string(files++);
        name += ".pes";
        return name;
    }
    int files = 0;
};

const pes_method all_methods[] = {pes_method::stored, pes_method::rle90, pes_method::squeezed,
                                  pes_method::crunched};

TEST_F(Unpack, EveryMethodGivesBackTheArchive)
{
    const bytes archive = make_raw_archive(make_entries({300, 1, 4000, 77}, 3));
    for (pes_method m : all_methods) {
        SCOPED_TRACE(int(m));
        const bytes pes = make_pes(m, archive);
        EXPECT_EQ(get16(pes, pes_field::method), uint16_t(m));
        EXPECT_EQ(unpack(pes, archive.size()), archive);
        EXPECT_EQ(img_get(P_unpack_count), int32_t(archive.size()));
        EXPECT_EQ(img_get(P_unpack_consumed), int32_t(pes.size() - pes_field::header));
        EXPECT_EQ(img_get(P_unpack_left), 0);
    }
}

TEST_F(Unpack, LargeArchivesCrossSegmentsInEveryMethod)
{
    // About 150 KB: the output passes two 64 KB boundaries, the crunched
    // codes grow to 12 bits and the table fills and is cleared.
    const bytes archive = make_raw_archive(make_entries({65000, 40000, 45000}, 11));
    crunch_stats stats;
    for (pes_method m : all_methods) {
        SCOPED_TRACE(int(m));
        mem_init();
        std::memset(mem + img_addr(P_cache_table), 0, 30 * 16);
        EXPECT_EQ(unpack(make_pes(m, archive, {.stats = &stats}), archive.size()), archive);
        const uint32_t end = 0x2D000 + uint32_t(archive.size());
        EXPECT_EQ(img_get(P_unpack_out), far_make(uint16_t(0x2D00 + ((archive.size() >> 16) << 12)), uint16_t(end - 0x2D000)));
    }
    EXPECT_EQ(stats.widest, 12);
    EXPECT_GE(stats.clears, 1);
}

TEST_F(Unpack, OutputAcrossA64KBoundaryGoesOnInTheNextSegment)
{
    bytes data(70000);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i * 7 + i / 256);
    EXPECT_EQ(unpack(make_pes(pes_method::stored, data), data.size()), data);
    EXPECT_EQ(img_get(P_unpack_out), far_make(0x3D00, 70000 - 65536));
}

TEST_F(Unpack, Rle90Vectors)
{
    struct vec {
        bytes in, out;
    };
    const vec vectors[] = {
        {{0x41, 0x90, 0x05}, {0x41, 0x41, 0x41, 0x41, 0x41}},
        {{0x90, 0x00}, {0x90}},
        {{0x41, 0x90, 0x00, 0x90, 0x03}, {0x41, 0x90, 0x41, 0x41}},
        {{0x07, 0x90, 0x01, 0x08}, {0x07, 0x08}},
    };
    for (const vec& v : vectors)
        EXPECT_EQ(unpack(pes_wrap(3, v.in, uint32_t(v.out.size())), v.out.size()), v.out);
    // The encoder escapes its own 0x90s.
    const bytes tricky = {0x90, 0x90, 0x90, 5, 5, 5, 5, 5, 0x90, 5, 0, 0};
    EXPECT_EQ(unpack(make_pes(pes_method::rle90, tricky), tricky.size()), tricky);
}

TEST_F(Unpack, StoredDataLongerThanTheSizeStopsAtTheBlock)
{
    bytes data(100, 0xAB);
    const bytes pes = pes_wrap(2, data, 60);
    EXPECT_EQ(fails(pes), "size off: 61");
    // 60 bytes in a block of four paragraphs; nothing written past them.
    EXPECT_EQ(cache_size(0), 4);
    EXPECT_EQ(mem[0x2D000 + 59], 0xAB);
    EXPECT_EQ(mem[0x2D000 + 60], 0);
    EXPECT_EQ(mem[0x2D000 + 99], 0);
    // Shorter than the size.
    EXPECT_EQ(fails(pes_wrap(2, bytes(10, 1), 11)), "size off: 10");
}

TEST_F(Unpack, SqueezeTreeEdges)
{
    // Node count 0: node 0 is preset to the end symbol.
    EXPECT_EQ(unpack(pes_wrap(4, squeeze_stream(0, {}, {0x00, 0x55}), 0), 0), bytes{});
    EXPECT_EQ(unpack(pes_wrap(4, squeeze_stream(0, {}, {}), 0), 0), bytes{});
    // One node: bit 0 gives 'x', bit 1 ends.
    EXPECT_EQ(unpack(pes_wrap(4, squeeze_stream(1, {{-('x' + 1), -257}}, {0b100}), 2), 2), (bytes{'x', 'x'}));
    // A tree node missing at the end of the input reads as 0xFF bytes: -1,
    // the symbol 0.
    EXPECT_EQ(unpack(pes_wrap(4, squeeze_stream(1, {}, {}), 0), 0), bytes{});

    const std::string bad = "bad tree %d";
    EXPECT_EQ(fails(pes_wrap(4, squeeze_stream(257, {}, {}), 0)), bad);
    EXPECT_EQ(fails(pes_wrap(4, bytes{0x01}, 0)), bad);
    EXPECT_EQ(fails(pes_wrap(4, squeeze_stream(1, {{1, -257}}, {}), 0)), bad);            // child outside
    EXPECT_EQ(fails(pes_wrap(4, squeeze_stream(2, {{1, -258}, {-1, -1}}, {}), 0)), bad);  // no such symbol
    EXPECT_EQ(fails(pes_wrap(4, squeeze_stream(2, {{1, 1}, {0, 0}}, {0, 0}), 0)), bad);   // a cycle
}

TEST_F(Unpack, SqueezedInputThatEndsEarlyEndsTheData)
{
    const bytes data(50, 'q');
    bytes packed = squeeze_encode(data);
    packed.pop_back();  // the end symbol's byte is gone
    const std::string message = fails(pes_wrap(4, packed, uint32_t(data.size() + 1)));
    EXPECT_EQ(message.substr(0, 10), "size off: ");
}

TEST_F(Unpack, CrunchHeaderAndFirstCode)
{
    const bytes data = {1, 2, 3};
    EXPECT_EQ(fails(pes_wrap(8, crunch_encode(data, {.max_bits = 13}), 3)), "crunch 13");
    EXPECT_EQ(fails(pes_wrap(8, bytes{}, 3)), "crunch -1");
    EXPECT_EQ(fails(pes_wrap(8, bytes{12}, 3)), "crunch empty");
    EXPECT_EQ(fails(pes_wrap(8, bytes{12, 0x41}, 3)), "crunch empty");  // too short for a code
}

TEST_F(Unpack, ClearCodesStartTheTableAgain)
{
    bytes data;
    for (int i = 0; i < 3000; i++)
        data.push_back(uint8_t("abcabdabcabe"[i % 12] + i / 500));
    for (int every : {1, 5, 200}) {
        crunch_stats stats;
        const bytes pes = make_pes(pes_method::crunched, data, {.clear_every = every, .stats = &stats});
        EXPECT_GE(stats.clears, 2);
        EXPECT_EQ(unpack(pes, data.size()), data) << every;
    }
}

// Compress keeps coding with a full table while the data still packs well,
// and may never clear it at all.
TEST_F(Unpack, AFullTableGoesOnCodingUntilItIsCleared)
{
    const bytes archive = make_raw_archive(make_entries({30011, 21007}, 13));
    struct full_case {
        int full_codes;
        int least_full;  // codes written with the table full, at least
        int clears;      // -1: at least one
    };
    const full_case cases[] = {{1, 1, -1}, {700, 1400, -1}, {1 << 30, 20000, 0}};
    for (const full_case& c : cases) {
        SCOPED_TRACE(c.full_codes);
        mem_init();
        std::memset(mem + img_addr(P_cache_table), 0, 30 * 16);
        crunch_stats stats;
        const bytes pes = make_pes(pes_method::crunched, archive, {.full_codes = c.full_codes, .stats = &stats});
        EXPECT_GE(stats.full, c.least_full);
        if (c.clears < 0)
            EXPECT_GE(stats.clears, 2);
        else
            EXPECT_EQ(stats.clears, c.clears);
        EXPECT_EQ(unpack(pes, archive.size()), archive);
    }
    // Never cleared: the table is still full at the end.
    EXPECT_EQ(img_get(P_lzw_free), 4096);
    EXPECT_EQ(img_get(P_lzw_bits), 12);
}

TEST_F(Unpack, ACorruptCodeChainCannotLoop)
{
    // 65 'A'; 258 (the entry being made) "AA"; 257 "AA", which makes entry
    // 258 its own prefix; 258 then leads round that loop.
    const bytes pes = pes_wrap(8, crunch_codes({65, 258, 257, 258}), 6);
    EXPECT_EQ(fails(pes), "size off: 5");
    EXPECT_EQ(std::string(mem + 0x2D000, mem + 0x2D005), "AAAAA");
}

TEST_F(Unpack, EndlessExpansionStopsAtTheSize)
{
    // Runs of 255 without end: the decoder stops once past the size.
    bytes rle = {7};
    for (int i = 0; i < 4000; i++) {
        rle.push_back(0x90);
        rle.push_back(0xFF);
    }
    EXPECT_EQ(fails(pes_wrap(3, rle, 1000)), "size off: 1001");
    EXPECT_EQ(img_get(P_unpack_count), 1001);
    EXPECT_LT(img_get(P_unpack_consumed), 12);
}

// Damaged archives that declare 16 bytes and hold far more (the squeezed
// one is 850 KB). Every method stops one byte past the size, which fails
// the size check, having read no more than the bytes that made the output
// and one.
TEST_F(Unpack, EveryMethodStopsReadingPastAFullOutput)
{
    for (const runaway_stream& r : runaway_streams()) {
        SCOPED_TRACE(r.name);
        ASSERT_GT(r.packed.size(), 100u * r.fill);
        EXPECT_EQ(fails(pes_wrap(r.method, r.packed, RUNAWAY_SIZE)), "size off: 17");
        EXPECT_EQ(img_get(P_unpack_count), int32_t(RUNAWAY_SIZE + 1));
        EXPECT_GT(img_get(P_unpack_consumed), 0);
        EXPECT_LE(img_get(P_unpack_consumed), int32_t(r.fill + 1));
    }
}

// A header that promises more packed bytes than the file holds: the input
// ends with the file. The rest of the short last block is still read as it
// stands, as the game did.
TEST_F(Unpack, InputEndsAtTheFileEndWhateverThePackedSize)
{
    bytes nothing;  // pairs that expand to nothing, which no output limit stops
    for (int i = 0; i < 1517; i++)
        nothing.insert(nothing.end(), {0x90, 0x01});
    bytes data(3034);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i * 13 + i / 300);
    struct eof_case {
        const char* name;
        uint16_t method;
        const bytes& packed;
        uint32_t unpacked;
        const char* message;
    };
    const eof_case cases[] = {
        {"rle90", 3, nothing, 5, "size off: 0"},
        {"stored", 2, data, 4000, "size off: 3072"},
    };
    for (const eof_case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes pes = pes_wrap(c.method, c.packed, c.unpacked);
        put32(pes, pes_field::packed_size, 0x7FFFFFFF);
        EXPECT_EQ(fails(pes), c.message);
        EXPECT_EQ(img_get(P_unpack_consumed), 3072);
        EXPECT_EQ(img_get(P_unpack_left), 0);
    }
    // The stored bytes: the file, then what the last block kept of the one
    // before it.
    const uint32_t block = uint32_t(cache_seg(1)) * 16;
    EXPECT_EQ(bytes(mem + block, mem + block + 3034), data);
    EXPECT_EQ(bytes(mem + block + 3034, mem + block + 3072), bytes(data.begin() + 2010, data.begin() + 2048));
}

// "90 01" strings of growing length cost the decoder more and more without
// giving any output; the data ends long before the input does.
TEST_F(Unpack, CrunchedStringsThatExpandToNothingEndTheData)
{
    bytes rle;
    for (int i = 0; i < 300000; i++)
        rle.insert(rle.end(), {0x90, 0x01});
    rle.insert(rle.end(), {'A', 'B', 'C'});
    const bytes packed = crunch_rle(rle);
    EXPECT_EQ(fails(pes_wrap(8, packed, 3)), "size off: 0");
    EXPECT_LT(img_get(P_unpack_consumed), int32_t(packed.size() / 4));
    EXPECT_GT(img_get(P_unpack_left), 0);
}

TEST_F(Unpack, BadFilesAndMethods)
{
    EXPECT_EQ(fatal_of([&] { load_packed_archive(text("gone.pes"), 0); }), "cannot read packed gone.pes");
    EXPECT_EQ(fails(bytes(15, 0)), "cannot read packed f0.pes");
    EXPECT_EQ(fails(pes_wrap(5, bytes(4, 0), 4)), "method 5?");
    EXPECT_EQ(fails(pes_wrap(0xFFFF, bytes(4, 0), 4)), "method 65535?");
    // An unpacked size no block can hold.
    bytes huge = pes_wrap(2, bytes(4, 0), 0);
    put32(huge, pes_field::unpacked_size, 0xFFFFFFF0u);
    EXPECT_EQ(fails(huge), "cache full for f3.pes");
}

TEST_F(Unpack, LoadArchiveRelocatesOnceAndHitsTheCache)
{
    const auto entries = make_entries({10, 20});
    const bytes archive = make_raw_archive(entries);
    const std::string path = dir.write("cars.pes", make_pes(pes_method::squeezed, archive));
    const farptr p = load_archive(text("cars.pes"), 0);
    const farptr e1 = res_find(p, text("E001"));
    EXPECT_EQ(e1, far_make(uint16_t(0x2D00 + raw_entry_offset(entries, 1) / 16), raw_entry_offset(entries, 1) % 16));
    EXPECT_EQ(bytes(mem + far_linear(e1), mem + far_linear(e1) + 20), entries[1].data);

    std::filesystem::remove(path);
    EXPECT_EQ(load_archive(text("cars.pes"), 0), p);
    EXPECT_EQ(load_packed_archive(text("cars.pes"), 0), p);
    EXPECT_EQ(res_find(p, text("E001")), e1);  // not relocated twice
}

TEST_F(Unpack, AnUnpackedArchiveWhoseTablesOverrunItIsUnreadable)
{
    bytes archive = make_raw_archive(make_entries({10}));
    put16(archive, raw_field::count, 5000);
    dir.write("over.pes", make_pes(pes_method::stored, archive));
    EXPECT_EQ(fatal_of([&] { load_archive(text("over.pes"), 0); }), "no arc over.pes");
}

}  // namespace
