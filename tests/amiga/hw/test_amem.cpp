/*
 * Checks three layers on one emulated memory of 0x200000 bytes: the loader of AmigaDOS load files,
 * the bounds-checked access, and the memory pool that starts behind the loaded program. The loader
 * tests build a file from longs and bytes, pass it through load_message and read the placed hunks
 * back with amem_hunk_info and the amem_rd functions. Image, hunk table and pool are global, so a
 * test has to load or write what it reads. A layout other than the expected build is refused only
 * after it was placed, which is why several tests inspect memory after a failed load.
 */
#include "amain.h"
#include "amem.h"
#include "dos/fatal_capture.h"
#include "expected.h"
#include "hunk_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ht = hunk_type;

std::string load_message(const bytes& file)
{
    char message[512] = "(untouched)";
    const bool ok = amem_load_exe(file.data(), file.size(), message, sizeof message);
    return ok ? "ok" : message;
}

bytes cat(bytes a, const bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One hunk of 8 bytes, then the blocks given.
bytes one_hunk(const bytes& blocks) { return cat(be_longs({ht::header, 0, 1, 0, 0, 2}), blocks); }

struct refusal {
    const char* what;
    bytes file;
    const char* message;
};

void PrintTo(const refusal& r, std::ostream* os) { *os << r.what; }

class LoadRefusal : public testing::TestWithParam<refusal> {};

TEST_P(LoadRefusal, GivesItsText) { EXPECT_EQ(load_message(GetParam().file), GetParam().message); }

const char* const damaged = "vk: the load file is truncated or damaged.";

// A header holds a zero for no library names, the table size, the first and last hunk, then one
// size in longs per hunk. The type is reported without its top bits. One to three bytes left after
// the last block read as type 0 whatever they hold. In "sizes past the image" two hunks of 0x40000
// longs ask for 2 MB, which cannot fit behind the load address 0x10000.
INSTANTIATE_TEST_SUITE_P(
    Amem, LoadRefusal,
    testing::Values(
        refusal{"empty", {}, "vk: not an AmigaDOS load file."},
        refusal{"three bytes", {0, 0, 3}, "vk: not an AmigaDOS load file."},
        refusal{"not a header", be_longs({ht::code, 0}), "vk: not an AmigaDOS load file."},
        refusal{"eight bytes", be_longs({ht::header, 0}), "vk: bad hunk header."},
        refusal{"last hunk 16", be_longs({ht::header, 0, 17, 0, 16}), "vk: bad hunk header."},
        refusal{"last below first", be_longs({ht::header, 0, 1, 3, 2}), "vk: bad hunk header."},
        refusal{"sizes cut off", be_longs({ht::header, 0, 3, 0, 2, 4, 4}), damaged},
        refusal{"reloc16", one_hunk(be_longs({ht::reloc16, 0})), "vk: unhandled hunk type 3ED."},
        refusal{"unit", one_hunk(be_longs({ht::unit, 0})), "vk: unhandled hunk type 3E7."},
        refusal{"type bits cleared", one_hunk(be_longs({0xC0000000u | 0x3E7, 0})),
                "vk: unhandled hunk type 3E7."},
        refusal{"code past the end", one_hunk(be_longs({ht::code, 3, 1, 2})), damaged},
        refusal{"name past the end", one_hunk(be_longs({ht::name, 2, 1})), damaged},
        refusal{"reloc cut", one_hunk(be_longs({ht::code, 2, 0, 0, ht::reloc32, 2, 0, 4})), damaged},
        refusal{"short reloc padding cut",
                one_hunk(cat(be_longs({ht::code, 2, 0, 0, ht::reloc32_short}), bytes{0, 2, 0, 0, 0, 4, 0, 0, 0, 0})),
                damaged},
        refusal{"overlay header past 15", one_hunk(be_longs({ht::header, 0, 1, 0, 16})), damaged},
        refusal{"one stray byte", one_hunk(cat(be_longs({ht::end}), bytes{1})), "vk: unhandled hunk type 0."},
        refusal{"two stray bytes", one_hunk(cat(be_longs({ht::end}), bytes{1, 2})), "vk: unhandled hunk type 0."},
        refusal{"three stray bytes", one_hunk(cat(be_longs({ht::end}), bytes{1, 2, 3})), "vk: unhandled hunk type 0."},
        refusal{"sizes past the image", be_longs({ht::header, 0, 2, 0, 1, 0x40000, 0x40000}), damaged},
        refusal{"header only, not the build", one_hunk({}),
                "vk is not the Amiga Velkaromba executable this port was made from."}),
    [](const testing::TestParamInfo<refusal>& info) {
        std::string n = info.param.what;
        // Test names may hold only letters, digits and underscores, so "last hunk 16" becomes
        // last_hunk_16; the labels must still differ after this.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(Amem, CodeBlockForHunk16IsDamaged)
{
    // Seventeen end blocks take the current hunk to 16.
    bytes blocks;
    // Each end block steps on by one hunk, so these sixteen lead from hunk 0 to hunk 16. The code
    // block then announces 0 longs, so it is the hunk number and not missing data that makes the
    // file damaged.
    for (int i = 0; i < 16; i++)
        blocks = cat(blocks, be_longs({ht::end}));
    EXPECT_EQ(load_message(one_hunk(cat(blocks, be_longs({ht::code, 0})))), damaged);
}

TEST(Amem, ExpectedBuildLoadsAndPlaces)
{
    ASSERT_EQ(load_message(make_expected_vk()), "ok");
    ASSERT_EQ(amem_hunk_count(), AMIGA_EXPECTED_HUNKS);
    for (const amiga_expected_start& e : amiga_expected_starts) {
        uint32_t start, size;
        const char* kind;
        bool overlay;
        amem_hunk_info(e.hunk, &start, &size, &kind, &overlay);
        EXPECT_EQ(start, e.start) << e.hunk;
        EXPECT_FALSE(overlay);
    }
    uint32_t start, size;
    const char* kind;
    bool overlay;
    amem_hunk_info(2, &start, &size, &kind, &overlay);
    EXPECT_STREQ(kind, "BSS");
    amem_hunk_info(0, &start, &size, &kind, &overlay);
    EXPECT_STREQ(kind, "CODE");
    EXPECT_EQ(start, 0x10000u);
    // The long at offset 8 of hunk 0 points 0x40 into hunk 1.
    EXPECT_EQ(amem_rd32(0x10008), amiga_expected_starts[0].start + 0x40);
    EXPECT_EQ(amem_rd8(0x10000), 0x4E);
    EXPECT_EQ(amem_image_end(), 0x24AB0u);
}

TEST(Amem, AnyOtherStartIsNotTheBuild)
{
    std::vector<hunk_def> hunks = expected_hunks();
    hunks[3].size += 16;  // moves hunk 4 only
    EXPECT_EQ(load_message(make_hunk_file(hunks)),
              "vk is not the Amiga Velkaromba executable this port was made from.");
    hunks = expected_hunks();
    // An extra hunk at the end moves no earlier start, so this refusal has to come from the number
    // of hunks.
    hunks.push_back({ht::bss, 16, {}, {}});
    EXPECT_EQ(load_message(make_hunk_file(hunks)),
              "vk is not the Amiga Velkaromba executable this port was made from.");
}

// Placement and relocation, seen through a layout that is not the build:
// the refusal comes after the image was made.
struct placed {
    uint32_t start[3], size[3];
};

placed load_three(const std::vector<hunk_def>& hunks)
{
    // The load is expected to fail, so its text is dropped. The loop reads hunks 0 to 2, so
    // callers must pass three.
    load_message(make_hunk_file(hunks));
    placed p{};
    for (int i = 0; i < 3; i++) {
        const char* kind;
        bool overlay;
        amem_hunk_info(i, &p.start[i], &p.size[i], &kind, &overlay);
    }
    return p;
}

TEST(Amem, HunksStartAtSixteenByteSteps)
{
    // 20 bytes from 0x10000 end at 0x10014, rounded up to 0x10020; 36 more end at 0x10044, giving
    // 0x10050; the last 4 end at 0x10054, giving the image end 0x10060.
    const placed p = load_three({{ht::code, 20, bytes(20, 1), {}}, {ht::data, 36, bytes(8, 2), {}}, {ht::bss, 4, {}, {}}});
    EXPECT_EQ(p.start[0], 0x10000u);
    EXPECT_EQ(p.start[1], 0x10020u);
    EXPECT_EQ(p.start[2], 0x10050u);
    EXPECT_EQ(amem_image_end(), 0x10060u);
    // A data block shorter than the hunk leaves the rest zero.
    EXPECT_EQ(amem_rd8(0x10027), 2);
    EXPECT_EQ(amem_rd8(0x10028), 0);
}

TEST(Amem, RelocationInsideTheHunkOnly)
{
    bytes image(20, 0);
    set_be32(image, 16, 0x100);
    // Hunk 2 lands at 0x10030, so the long at 16 becomes 0x100 + 0x10030 = 0x10130. A long at 17
    // would end one byte past the 20-byte hunk, and offset 20 lies wholly outside it.
    const placed p = load_three({{ht::code, 20, image, {{2, {16, 17}}, {1, {20}}}},
                                 {ht::data, 8, {}, {}},
                                 {ht::bss, 8, {}, {}}});
    // size - 4 applied; size - 3 (which would change the same bytes) and
    // size are ignored.
    EXPECT_EQ(amem_rd32(p.start[0] + 16), 0x100 + p.start[2]);
    EXPECT_EQ(amem_rd32(p.start[1]), 0u);
}

TEST(Amem, RelocationToAMissingHunkIsIgnored)
{
    bytes image(8, 0);
    set_be32(image, 0, 0x33);
    const placed p = load_three({{ht::code, 8, image, {{3, {0}}}}, {ht::data, 8, {}, {}}, {ht::bss, 8, {}, {}}});
    EXPECT_EQ(amem_rd32(p.start[0]), 0x33u);
}

TEST(Amem, OverlayHeaderInsideTheFile)
{
    // Hunk 0, then an overlay node declaring hunks 1 and 2.
    bytes f = cat(be_longs({ht::header, 0, 1, 0, 0, 2, ht::code, 2, 0x11, 0x22, ht::end}),
                  be_longs({ht::overlay, 0, 0, ht::header, 0, 2, 1, 2, 3, 5, ht::data, 1, 0x99, ht::end}));
    // The second header declares hunks 1 and 2 with 3 and 5 longs. Hunk 1 takes 12 bytes, of which
    // its data block fills the first 4. Hunk 2 has no block of its own, so its kind stays "?".
    load_message(f);
    ASSERT_EQ(amem_hunk_count(), 3);
    uint32_t start, size;
    const char* kind;
    bool ovl;
    amem_hunk_info(1, &start, &size, &kind, &ovl);
    EXPECT_TRUE(ovl);
    EXPECT_STREQ(kind, "DATA");
    EXPECT_EQ(start, 0x10010u);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(amem_rd32(start), 0x99u);
    amem_hunk_info(2, &start, &size, &kind, &ovl);
    EXPECT_TRUE(ovl);
    EXPECT_STREQ(kind, "?");
    EXPECT_EQ(start, 0x10020u);
    amem_hunk_info(0, &start, &size, &kind, &ovl);
    EXPECT_FALSE(ovl);
}

TEST(Amem, SkippedBlocksAndShortRelocs)
{
    // ht::name, ht::debug, symbols and a short relocation block whose end is padded
    // to a long, then break and end.
    bytes blocks = be_longs({ht::name, 1, 0x41424344, ht::debug, 2, 7, 7, ht::code, 2, 0, 0x10, ht::symbol, 1, 0x41000000, 5, 0});
    blocks = cat(blocks, be_longs({ht::reloc32_short}));
    // offsets 4 and 0 into hunk 0, the zero count, two bytes of padding
    blocks = cat(blocks, bytes{0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0xEE, 0xEE});
    // The padding is 0xEE and not zero, so a loader that did not skip to the next long would read
    // a wrong type here and give another text.
    blocks = cat(blocks, be_longs({ht::brk, ht::end}));
    const bytes f = cat(be_longs({ht::header, 0, 1, 0, 0, 2}), blocks);
    EXPECT_EQ(load_message(f), "vk is not the Amiga Velkaromba executable this port was made from.");
    EXPECT_EQ(amem_rd32(0x10004), 0x10010u);
    EXPECT_EQ(amem_rd32(0x10000), 0x10000u);
}

// A break block leaves the hunk number alone: the relocation after it is
// still hunk 0's, and the end after it moves on to hunk 1.
TEST(Amem, BreakKeepsTheCurrentHunk)
{
    // Both hunks are 8 bytes, so hunk 1 starts at 0x10010. The relocation block reads as one
    // offset, target hunk 1, offset 4, end of list. Had the first break moved on to hunk 1, the
    // long at 0x10004 would stay 0x22222222.
    const bytes f = be_longs({ht::header, 0, 2, 0, 1, 2, 2, ht::code, 2, 0x11111111, 0x22222222, ht::brk, ht::reloc32,
                              1, 1, 4, 0, ht::end, ht::brk, ht::code, 2, 0x33333333, 0x44444444, ht::end});
    EXPECT_EQ(load_message(f), "vk is not the Amiga Velkaromba executable this port was made from.");
    EXPECT_EQ(amem_rd32(0x10000), 0x11111111u);
    EXPECT_EQ(amem_rd32(0x10004), 0x22222222u + 0x10010u);
    EXPECT_EQ(amem_rd32(0x10010), 0x33333333u);
    EXPECT_EQ(amem_rd32(0x10014), 0x44444444u);
}

// ---- checked access ----------------------------------------------------------

class AmemFault : public testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        amem_set_fatal(amain_memory_fault);
    }
};

// Before the host gives the image its fatal path, a fault still ends the
// program with its text rather than running on.
TEST(AmemFaultAlone, WithoutTheHostsPathAFaultAbortsWithItsText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            amem_set_fatal(nullptr);
            amem_rd16(0x1FFFFF);
        },
        "fatal: Internal error: memory access at 001FFFFF, outside the emulated 68000 memory.");
}

TEST_F(AmemFault, PutPastTheEndNamesTheLastByte)
{
    const uint8_t x[2] = {1, 2};
    // Block calls name the last byte they would touch, 0x1FFFFF + 2 - 1 = 0x200000, whereas the
    // single reads and writes name the address they were given.
    EXPECT_EQ(fatal_text([&] { amem_put(0x1FFFFF, x, 2); }),
              "Internal error: memory access at 00200000, outside the emulated 68000 memory.");
}

TEST_F(AmemFault, ZeroLengthAtTheEndDoesNothing)
{
    uint8_t dst[1] = {7};
    EXPECT_EQ(fatal_text([&] {
                  amem_get(dst, 0x200000, 0);
                  amem_put(0x200000, dst, 0);
                  // With length 0 the last byte would work out as 0x7FFFFFFE, outside the memory,
                  // so the length has to be tested before the range.
                  amem_set(0x7FFFFFFF, 0, 0);
              }),
              "(no fatal)");
    EXPECT_EQ(dst[0], 7);
}

TEST_F(AmemFault, EveryWidthFaultsWithItsAddress)
{
    // At 0xFFFFFFFF the end of a 16-bit write wraps round to 1 in 32 bits, so the range test must
    // not rely on the plain sum. The amem_set case ends at 0x1FFFF0 + 0x1F = 0x20000F.
    struct c {
        std::function<void()> f;
        const char* addr;
    } cases[] = {
        {[] { amem_rd8(0x200000); }, "00200000"},
        {[] { amem_rd16(0x1FFFFF); }, "001FFFFF"},
        {[] { amem_wr32(0x1FFFFD, 0); }, "001FFFFD"},
        {[] { amem_wr16(0xFFFFFFFF, 0); }, "FFFFFFFF"},
        {[] { amem_set(0x1FFFF0, 0, 0x20); }, "0020000F"},
        {[] {
             uint8_t d[4];
             amem_get(d, 0x1FFFFE, 4);
         },
         "00200001"},
    };
    for (const c& k : cases)
        EXPECT_EQ(fatal_text(k.f), std::string("Internal error: memory access at ") + k.addr +
                                       ", outside the emulated 68000 memory.");
    uint8_t last4[4] = {};
    EXPECT_EQ(fatal_text([&] {
                  amem_wr32(0x1FFFFC, 0x01020304);
                  amem_wr8(0x1FFFFF, 9);
                  amem_get(last4, 0x1FFFFC, 4);
              }),
              "(no fatal)");
    EXPECT_EQ(amem_rd16(0x1FFFFC), 0x0102);
    EXPECT_EQ(amem_rd32(0x1FFFFC), 0x01020309u);
    EXPECT_EQ(last4[3], 9);
}

TEST(Amem, BigEndianInTheImage)
{
    amem_wr32(0x30000, 0x11223344);
    EXPECT_EQ(amem[0x30000], 0x11);
    EXPECT_EQ(amem[0x30003], 0x44);
    // Words may be written at odd addresses, unlike on a real 68000: the bytes 11 22 33 44 become
    // 11 A5 B6 44.
    amem_wr16(0x30001, 0xA5B6);
    EXPECT_EQ(amem_rd32(0x30000), 0x11A5B644u);
    uint8_t out[3];
    amem_get(out, 0x30001, 3);
    EXPECT_EQ(out[2], 0x44);
}

// ---- exec memory ----------------------------------------------------------------

class Exec : public testing::Test {
protected:
    // Tests below leave blocks allocated and still expect a whole pool at their start, so the
    // build is loaded again for each one.
    void SetUp() override
    {
        // The expected build ends at 0x24AB0: the pool starts at 0x25000.
        ASSERT_EQ(load_message(make_expected_vk()), "ok");
    }
};

TEST_F(Exec, PoolStartsAtTheNextFourKilobytes)
{
    EXPECT_EQ(exec_AvailMem(), 0x200000u - 0x25000);
    EXPECT_EQ(exec_AllocMem(1, 0), 0x25000u);
    EXPECT_EQ(exec_AllocMem(9, 0), 0x25008u);  // the first took 8 bytes
    EXPECT_EQ(exec_AllocMem(0, 0), 0u);
    EXPECT_EQ(exec_AvailMem(), 0x200000u - 0x25018);
}

TEST_F(Exec, ClearOnlyWhenAsked)
{
    const uint32_t a = exec_AllocMem(16, 0);
    amem_set(a, 0xAB, 16);
    exec_FreeMem(a, 16);
    EXPECT_EQ(exec_AllocMem(16, MEMF_PUBLIC), a);
    EXPECT_EQ(amem_rd8(a + 5), 0xAB);
    exec_FreeMem(a, 16);
    EXPECT_EQ(exec_AllocMem(12, MEMF_CLEAR | MEMF_CHIP), a);
    EXPECT_EQ(amem_rd8(a + 15), 0);  // rounded to 16, all cleared
}

TEST_F(Exec, FreesMergeInEitherOrderAndThreeWays)
{
    const uint32_t a = exec_AllocMem(24, 0);
    const uint32_t b = exec_AllocMem(40, 0);
    const uint32_t c = exec_AllocMem(8, 0);
    const uint32_t d = exec_AllocMem(8, 0);  // keeps the rest of the pool apart
    (void)d;
    const uint32_t rest = exec_AvailMem();
    // b then a: one block of 64 at a.
    exec_FreeMem(b, 40);
    // The free blocks are 24 and 40 bytes, so 64 bytes can come back at a only if the two were
    // joined; otherwise they would be cut from the rest of the pool, further up.
    exec_FreeMem(a, 24);
    EXPECT_EQ(exec_AllocMem(64, 0), a);
    // The 64-byte block is given back in two pieces: the address and size passed decide what is
    // freed, not how it was allocated.
    exec_FreeMem(a, 24);
    exec_FreeMem(b, 40);
    EXPECT_EQ(exec_AllocMem(64, 0), a);
    // a and c free, b freed between them: all three merge.
    exec_FreeMem(a, 24);
    exec_FreeMem(c, 8);
    exec_FreeMem(b, 40);
    EXPECT_EQ(exec_AllocMem(72, 0), a);
    EXPECT_EQ(exec_AvailMem(), rest);
}

TEST_F(Exec, NoFitGivesZeroAndABadRangeIsNotRecorded)
{
    EXPECT_EQ(exec_AllocMem(0x200000, 0), 0u);
    const uint32_t all = exec_AvailMem();
    exec_FreeMem(0x1FFFF8, 16);  // would reach past the image
    exec_FreeMem(0, 16);
    EXPECT_EQ(exec_AvailMem(), all);
    EXPECT_EQ(exec_AllocMem(all, 0), 0x25000u);
    EXPECT_EQ(exec_AvailMem(), 0u);
    EXPECT_EQ(exec_AllocMem(8, 0), 0u);
}

TEST_F(Exec, AFullFreeListDropsTheNextFree)
{
    std::vector<uint32_t> a(8192);
    for (uint32_t& x : a)
        x = exec_AllocMem(8, 0);
    const uint32_t rest = exec_AvailMem();
    // 4095 separate frees and the rest of the pool fill the 4096 entries.
    for (int k = 0; k < 4095; k++)
        exec_FreeMem(a[size_t(2 * k)], 8);
    // The odd-numbered blocks stay allocated, so none of the freed ones can merge. This one would
    // need a 4097th entry and is dropped.
    exec_FreeMem(a[8190], 8);  // not recorded
    // The figure is the largest single free block and not the sum: 4095 * 8 = 32760 bytes have
    // been freed, yet it is unchanged.
    EXPECT_EQ(exec_AvailMem(), rest);
    for (int k = 0; k < 4095; k++)
        ASSERT_EQ(exec_AllocMem(8, 0), a[size_t(2 * k)]) << k;
    // Free blocks were handed out from the lowest address up. The lost a[8190] is passed over, and
    // these 8 bytes come from the rest of the pool, right behind a[8191].
    EXPECT_EQ(exec_AllocMem(8, 0), a[8191] + 8);
}

}  // namespace
