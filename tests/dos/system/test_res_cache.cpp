// The archive cache, the buffers from the top of memory and the random
// generators.
#include "res_fixture.h"

#include "buf.h"

namespace {

using Cache = ResTest;
using Buffers = ResTest;
using Random = ResTest;

TEST_F(Cache, RecentArchivesAreDroppedFirstAndTheFirstIsKept)
{
    img_set(P_buf_bottom, 0x3000);
    const uint32_t a = text("a.pes"), b = text("b.pes"), c = text("c.pes");
    const uint32_t d = text("d.pes"), e = text("e.pes"), f = text("f.pes");
    EXPECT_EQ(cache_alloc(a, 0x100, 0), 0x2D00);
    EXPECT_EQ(cache_alloc(b, 0x80, 0), 0x2E00);
    EXPECT_EQ(cache_alloc(c, 0x80, 0x20), 0x2E80);
    EXPECT_EQ(img_get(P_cache_top), 0x2F00);

    // 0x150 does not fit above c: c goes, d takes its place.
    EXPECT_EQ(cache_alloc(d, 0x150, 0), 0x2E80);
    EXPECT_EQ(cache_name(2), "d.pes");
    EXPECT_EQ(cache_size(2), 0x150);
    EXPECT_EQ(img_get(P_cache_top), 0x2FD0);
    EXPECT_EQ(res_cache_find(c), 0u);

    // 0x1F0 and a reserve of 0x10 need both d and b to go.
    EXPECT_EQ(cache_alloc(e, 0x1F0, 0x10), 0x2E00);
    EXPECT_EQ(cache_name(1), "e.pes");
    EXPECT_EQ(cache_seg(2), 0);
    EXPECT_EQ(cache_name(2), "");
    EXPECT_EQ(img_get(P_cache_top), 0x2FF0);
    EXPECT_EQ(res_cache_find(a), far_make(0x2D00, 0));
    EXPECT_EQ(res_cache_find(e), far_make(0x2E00, 0));
    EXPECT_EQ(res_cache_find(b), 0u);
    EXPECT_EQ(res_cache_find(d), 0u);

    // Room for 0x201 would need the first archive to go.
    EXPECT_EQ(fatal_of([&] { cache_alloc(f, 0x201, 0); }), "cache full for f.pes");
    EXPECT_EQ(cache_seg(0), 0x2D00);
}

TEST_F(Cache, AThirtyFirstArchiveReplacesTheThirtieth)
{
    uint32_t names[31];
    for (int i = 0; i < 31; i++)
        names[i] = text("arc" + std::to_string(i));
    for (int i = 0; i < 30; i++) {
        const uint16_t seg = cache_alloc(names[i], 0x10 + i, 0);
        EXPECT_EQ(seg, cache_seg(i));
    }
    const uint16_t last = cache_seg(29);
    EXPECT_EQ(last, 0x2D00 + 29 * 0x10 + 28 * 29 / 2);
    EXPECT_EQ(cache_alloc(names[30], 0x40, 0), last);
    EXPECT_EQ(cache_name(29), "arc30");
    EXPECT_EQ(img_get(P_cache_top), last + 0x40);
    EXPECT_EQ(res_cache_find(names[29]), 0u);
    EXPECT_EQ(res_cache_find(names[28]), far_make(cache_seg(28), 0));
}

TEST_F(Cache, NamesMatchUpToTheirEndOrOnTwelveCharacters)
{
    cache_alloc(text("ABCDEFGHIJKLMNO"), 1, 0);
    cache_alloc(text("abc"), 1, 0);
    EXPECT_EQ(cache_name(0), "ABCDEFGHIJKL");
    EXPECT_EQ(res_cache_find(text("ABCDEFGHIJKL")), far_make(0x2D00, 0));
    EXPECT_EQ(res_cache_find(text("ABCDEFGHIJKLxyz")), far_make(0x2D00, 0));
    EXPECT_EQ(res_cache_find(text("ABCDEFGHIJK")), 0u);
    EXPECT_EQ(res_cache_find(text("abc")), far_make(0x2D01, 0));
    EXPECT_EQ(res_cache_find(text("ab")), 0u);
    EXPECT_EQ(res_cache_find(text("abcd")), 0u);
    EXPECT_EQ(res_cache_find(text("ABC")), 0u);
}

TEST_F(Cache, SizesAreComparedInFullWidth)
{
    const uint32_t big = text("big.pes");
    // 0x10005 paragraphs is not 5, and 0xFFF0 + 0x20 is not 0x10.
    EXPECT_EQ(fatal_of([&] { cache_alloc(big, 0x10005, 0); }), "cache full for big.pes");
    EXPECT_EQ(fatal_of([&] { cache_alloc(big, 0xFFF0, 0x20); }), "cache full for big.pes");
    // Nothing fits when the cache already reaches past the buffers.
    img_set(P_buf_bottom, 0x2C00);
    EXPECT_EQ(fatal_of([&] { cache_alloc(big, 1, 0); }), "cache full for big.pes");
    EXPECT_EQ(cache_seg(0), 0);
}

TEST_F(Buffers, AreTakenFromTheTopAndGiveTheirRoomBack)
{
    EXPECT_EQ(buf_alloc(100), 0x9F9C);
    EXPECT_EQ(img_get(P_buf_bottom), 0x9F9C);
    EXPECT_EQ(mem_rd16(img_at(P_buffer_slots, 0)), 0x9F9C);
    EXPECT_EQ(mem_rd16(img_at(P_buffer_slots, 0) + 2), 100);
    EXPECT_EQ(buf_alloc(0x33), 0x9F69);
    buf_free(0x9F69);
    EXPECT_EQ(img_get(P_buf_bottom), 0x9F9C);
    EXPECT_EQ(mem_rd32(img_at(P_buffer_slots, 1)), 0u);
    buf_free(0x9F9C);
    EXPECT_EQ(img_get(P_buf_bottom), 0xA000);
}

TEST_F(Buffers, ReturnedOutOfOrderNeverFreeOneStillHeld)
{
    const uint16_t a = buf_alloc(100);
    const uint16_t b = buf_alloc(50);
    buf_free(a);
    EXPECT_EQ(img_get(P_buf_bottom), b);
    EXPECT_EQ(buf_alloc(10), b - 10);  // below b, not over it
    buf_free(b);
    buf_free(uint16_t(b - 10));
    EXPECT_EQ(img_get(P_buf_bottom), 0xA000);
}

TEST_F(Buffers, FailuresPrintTheirTextsAsTheyStand)
{
    for (int i = 0; i < 8; i++)
        buf_alloc(1);
    // The text is printed through "%s": its own % is not a conversion.
    EXPECT_EQ(fatal_of([] { buf_alloc(1); }), "slots 100% used");
    EXPECT_EQ(fatal_of([] { buf_free(0x1234); }), "unknown buffer");

    mem_init();
    std::memset(mem + img_addr(P_buffer_slots), 0, 32);
    // A free slot is no buffer of segment 0.
    EXPECT_EQ(fatal_of([] { buf_free(0); }), "unknown buffer");
    img_set(P_cache_top, 0x9000);
    EXPECT_EQ(fatal_of([] { buf_alloc(0x1000); }), "buffers full");
    EXPECT_EQ(buf_alloc(0xFFF), 0x9001);
    // More than the bottom holds does not wrap round to the top.
    EXPECT_EQ(fatal_of([] { buf_alloc(0xA000); }), "buffers full");
}

TEST_F(Random, ByteGeneratorRotatesWithTheOutgoingBitInverted)
{
    img_set(P_rand_table, 0, 0x81);
    img_set(P_rand_table, 0xFF, 0x7F);
    img_set(P_rand_table, 0xFE, 0x00);
    img_set(P_rand_table, 0x01, 0x5A);
    img_set(P_rand_index, 1);
    EXPECT_EQ(rand8(), 0x02);
    EXPECT_EQ(rand8(), 0xFF);
    EXPECT_EQ(rand8(), 0x01);
    EXPECT_EQ(img_get(P_rand_index), 0xFFFE);
    EXPECT_EQ(img_get(P_rand_table, 0), 0x02);
    EXPECT_EQ(img_get(P_rand_table, 0xFF), 0xFF);
    EXPECT_EQ(img_get(P_rand_table, 0x01), 0x5A);
    img_set(P_rand_index, 0x0101);  // only the low byte indexes
    EXPECT_EQ(rand8(), 0x05);
}

TEST_F(Random, RunTimeGeneratorGivesTheDosSequence)
{
    img_set(P_runtime_rand_seed, 0x12345678u);
    crt_srand(1);
    EXPECT_EQ(img_get(P_runtime_rand_seed), 1u);
    const uint16_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (uint16_t e : expected)
        EXPECT_EQ(crt_rand(), e);
    // The starting seed is whatever the image holds.
    img_set(P_runtime_rand_seed, 0u);
    EXPECT_EQ(crt_rand(), 38);
    EXPECT_EQ(img_get(P_runtime_rand_seed), 2531011u);
}

}  // namespace
