#include "amem.h"
#include "files.h"
#include "hunk_builder.h"
#include "options.h"
#include "pckd_builder.h"

#include <gtest/gtest.h>

namespace {

// Room below the output for a packed file of a megabyte.
constexpr uint32_t IN = 0x20000, OUT = 0x130000;

// Unpacks a file placed in the image into a cleared output area of its
// declared size plus a margin, and returns the declared size's bytes and
// the margin's first bytes; read (when given) gets the bytes of data read.
bytes unpack(const bytes& file, size_t margin = 4, uint32_t* read = nullptr)
{
    const uint32_t size = get_be32(file, 8);
    amem_set(OUT, 0, size + margin);
    amem_put(IN, file.data(), file.size());
    const uint32_t n = pckd_unpack(IN, OUT, uint32_t(file.size()));
    if (read != nullptr) *read = n;
    bytes out(size + margin);
    amem_get(out.data(), OUT, out.size());
    return out;
}

bytes with_margin(bytes b, size_t margin = 4)
{
    b.resize(b.size() + margin, 0);
    return b;
}

class Pckd : public testing::Test {
protected:
    void SetUp() override
    {
        g_original_bugs = 0;
        // A file of a single literal resets the remembered byte to 0x11.
        unpack(pckd_wrap(3, {0x11}, 1, 0));
    }
    void TearDown() override { g_original_bugs = 0; }
};

TEST_F(Pckd, Rle90Vectors)
{
    struct c {
        bytes in, out;
    } cases[] = {
        {{0x41, 0x90, 0x05}, {0x41, 0x41, 0x41, 0x41, 0x41}},
        {{0x41, 0x90, 0x00}, {0x41, 0x90}},
        {{0x41, 0x90, 0x00, 0x90, 0x03}, {0x41, 0x90, 0x41, 0x41}},
        {{0x90, 0x01}, {}},
        {{0x41, 0x90, 0x02, 0x42}, {0x41, 0x41, 0x42}},
    };
    for (const c& k : cases)
        EXPECT_EQ(unpack(pckd_wrap(3, k.in, uint32_t(k.out.size()), 0), 2), with_margin(k.out, 2));
}

TEST_F(Pckd, RememberedByteCarriesOverToTheNextFile)
{
    unpack(pckd_wrap(3, {0x5A}, 1, 0));
    EXPECT_EQ(unpack(pckd_wrap(3, {0x90, 0x04}, 3, 0)), with_margin({0x5A, 0x5A, 0x5A}));
}

TEST_F(Pckd, EveryMethodRoundTrips)
{
    const bytes data = pckd_sample_data(3001, 7);
    for (pckd_method m : {pckd_method::stored, pckd_method::rle90, pckd_method::squeezed, pckd_method::crunched})
        EXPECT_EQ(unpack(make_pckd(m, data)), with_margin(data)) << int(m);
}

TEST_F(Pckd, CrunchedWithSixteenBitCodes)
{
    // Enough distinct pairs to fill tables past 12 bits.
    const bytes data = pckd_sample_data(200000, 3);
    for (uint8_t bits : {9, 13, 16}) {
        crunch_stats stats;
        const bytes file = make_pckd(pckd_method::crunched, data, {.max_bits = bits, .stats = &stats});
        EXPECT_EQ(stats.widest, bits == 9 ? 10 : bits);  // compress's own quirk at 9
        EXPECT_EQ(unpack(file), with_margin(data)) << int(bits);
    }
}

TEST_F(Pckd, CrunchedClearCodesAndWidthChanges)
{
    const bytes data = pckd_sample_data(20000, 11);
    crunch_stats stats;
    const bytes file =
        make_pckd(pckd_method::crunched, data, {.max_bits = 14, .clear_every = 700, .stats = &stats});
    ASSERT_GE(stats.clears, 3);
    ASSERT_GE(stats.widest, 10);
    EXPECT_EQ(unpack(file), with_margin(data));
}

TEST_F(Pckd, CrunchedKwKwK)
{
    // 65, then 257 and 258 each the very code the table is about to
    // receive: each repeats the previous string and its first byte.
    const bytes file = pckd_wrap(8, crunch_codes({65, 257, 258}, 12), 6, 0);
    EXPECT_EQ(unpack(file, 1), with_margin({65, 65, 65, 65, 65, 65}, 1));
}

TEST_F(Pckd, CrunchedOddWidthBytesReadAsTwelve)
{
    // Width bytes outside 9-16 read as 12; the table then fills at 4096, so
    // a width of 8 or 17 behaves as 12 would.
    const bytes data = pckd_sample_data(60000, 5);
    const bytes twelve = make_pckd(pckd_method::crunched, data, {.max_bits = 12});
    for (uint8_t width : {8, 17}) {
        bytes file = twelve;
        file[pckd_field::header] = width;
        EXPECT_EQ(unpack(file), with_margin(data)) << int(width);
    }
}

TEST_F(Pckd, CrunchedCodeBeyondTheTableEndsTheData)
{
    // Nine-bit codes: 256 of them fill the 512 entries, after which the
    // reader takes 10 bits, so codes of all ones name entries the table
    // does not have. Two of them in a row once read far past it.
    bytes stream = crunch_codes(std::vector<uint16_t>(256, 'A'), 9);
    stream.insert(stream.end(), 20, 0xFF);
    bytes expect(256, 'A');
    expect.resize(301, 0);
    EXPECT_EQ(unpack(pckd_wrap(8, stream, 300, 0), 1), expect);
}

TEST_F(Pckd, SqueezedEdgeCases)
{
    // No nodes: nothing comes out.
    EXPECT_EQ(unpack(pckd_wrap(4, squeeze_stream(0, {}, {0xFF, 0xFF}), 6, 0)), bytes(10, 0));
    // One node: bit 0 gives 'A' (leaf -66), bit 1 ends the data.
    const bytes code{0b0010};  // 0, 1 -> 'A', end
    EXPECT_EQ(unpack(pckd_wrap(4, squeeze_stream(1, {{-66, -257}}, code), 3, 0)), with_margin({'A', 0, 0}));
    // A child beyond the table ends the data.
    EXPECT_EQ(unpack(pckd_wrap(4, squeeze_stream(1, {{-66, 300}}, {0b1110}), 2, 0)), with_margin({'A', 0}));
}

TEST_F(Pckd, StoredIsCutToTheUnpackedSize)
{
    EXPECT_EQ(unpack(pckd_wrap(2, {1, 2, 3, 4, 5}, 3, 0)), with_margin({1, 2, 3}));
    EXPECT_EQ(unpack(pckd_wrap(2, {1, 2}, 4, 0)), with_margin({1, 2, 0, 0}));
}

TEST_F(Pckd, PackedSizeBeyondTheFileReadsOnlyTheFile)
{
    bytes file = pckd_wrap(2, {9, 8, 7}, 6, 0);
    set_be32(file, pckd_field::packed_size, 0xFFFFFFF0u);
    amem_set(IN + uint32_t(file.size()), 0xEE, 8);  // what lies behind the file
    EXPECT_EQ(unpack(file), with_margin({9, 8, 7, 0, 0, 0}));
}

// Damaged files that declare 16 bytes and hold far more (the squeezed one
// cost seconds decoded to its end). Every method stops reading once the
// output is full.
TEST_F(Pckd, EveryMethodStopsReadingAtAFullOutput)
{
    for (const runaway_stream& r : runaway_streams()) {
        SCOPED_TRACE(r.name);
        ASSERT_GT(r.packed.size(), 100u * r.fill);
        uint32_t read = 0;
        EXPECT_EQ(unpack(pckd_wrap(r.method, r.packed, RUNAWAY_SIZE, 0), 4, &read),
                  with_margin(bytes(RUNAWAY_SIZE, 'R')));
        EXPECT_GT(read, 0u);
        EXPECT_LE(read, r.fill);
    }
}

TEST_F(Pckd, UnknownMethodLeavesZero)
{
    EXPECT_EQ(unpack(pckd_wrap(5, {1, 2, 3}, 3, 0)), bytes(7, 0));
}

TEST_F(Pckd, OriginalBugsDropTheLastByte)
{
    g_original_bugs = 1;
    const bytes data = pckd_sample_data(777, 2);
    bytes expect = data;
    expect.back() = 0;
    for (pckd_method m : {pckd_method::stored, pckd_method::rle90, pckd_method::squeezed, pckd_method::crunched})
        EXPECT_EQ(unpack(make_pckd(m, data)), with_margin(expect)) << int(m);
}

TEST(Crc16Arc, CheckValue)
{
    const char* text = "123456789";
    EXPECT_EQ(pckd_crc16_arc(reinterpret_cast<const uint8_t*>(text), 9), 0xBB3D);
    EXPECT_EQ(pckd_crc16_arc(nullptr, 0), 0);
}

}  // namespace
