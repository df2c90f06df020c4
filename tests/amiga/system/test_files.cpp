#include "adf_builder.h"
#include "adisk.h"
#include "amem.h"
#include "files.h"
#include "hunk_builder.h"
#include "options.h"
#include "pckd_builder.h"
#include "var.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }

bytes image_bytes(uint32_t at, size_t n)
{
    bytes b(n);
    amem_get(b.data(), at, n);
    return b;
}

// The expected build in the image, then a disk with a few files.
class Files : public testing::Test {
protected:
    void SetUp() override
    {
        const bytes vk = make_expected_vk();
        char message[256];
        ASSERT_TRUE(amem_load_exe(vk.data(), vk.size(), message, sizeof message)) << message;
        g_original_bugs = 0;
        adf_image img(true);
        img.add_file("Cars.Txt", text("Vantora\nSorelli\n"));
        img.add_file("pics/Packed", make_pckd(pckd_method::crunched, data_, {.max_bits = 14}));
        img.add_file("Tiny", text("fifteen bytes!!"));
        img.add_file("sfx/Cut", pckd_wrap(3, {1, 2}, 0x7FFFFFFF, 0));
        char msg[512];
        ASSERT_TRUE(adisk_open(dir_.write("d.adf", img.build()).c_str(), msg, sizeof msg)) << msg;
    }
    void TearDown() override
    {
        adisk_close();
        g_original_bugs = 0;
    }
    TempDir dir_;
    const bytes data_ = pckd_sample_data(5003, 4);
};

TEST_F(Files, PlainFileIsCopiedIntoAGuardedBlock)
{
    const uint32_t at = load_file("df0:cars.txt");
    ASSERT_NE(at, 0u);
    EXPECT_EQ(image_bytes(at, 16), text("Vantora\nSorelli\n"));
    EXPECT_EQ(var_get(V_last_file_addr), at);
    EXPECT_EQ(var_get(V_last_file_len), 16u);
    // total 16 + 20; the guards around the caller's bytes
    EXPECT_EQ(amem_rd32(at - 16), 36u);
    EXPECT_EQ(image_bytes(at - 4, 4), text("MemB"));
    EXPECT_EQ(image_bytes(at - 16 + 32, 4), text("MemE"));
    EXPECT_EQ(var_get(V_mem_block_count), 1);
    EXPECT_EQ(free_mem(at), 0);
    EXPECT_EQ(var_get(V_mem_block_count), 0);
    EXPECT_EQ(var_get(V_mem_block_head), 0u);
}

TEST_F(Files, PackedFileIsUnpackedAndItsTemporaryFreed)
{
    const uint32_t avail = exec_AvailMem();
    const uint32_t at = load_file_chip("PICS/packed");
    ASSERT_NE(at, 0u);
    EXPECT_EQ(image_bytes(at, data_.size()), data_);
    EXPECT_EQ(var_get(V_last_file_len), uint32_t(data_.size()));
    EXPECT_EQ(var_get(V_mem_block_count), 1);
    free_mem(at);
    EXPECT_EQ(exec_AvailMem(), avail);
}

TEST_F(Files, OriginalBugsLeaveTheLastByteZero)
{
    g_original_bugs = 1;
    const uint32_t at = load_file("pics/Packed");
    ASSERT_NE(at, 0u);
    bytes want = data_;
    want.back() = 0;
    EXPECT_EQ(image_bytes(at, data_.size()), want);
    EXPECT_EQ(var_get(V_last_file_len), uint32_t(data_.size()));
}

TEST_F(Files, MissingShortAndOversizedFilesGiveZero)
{
    load_file("Cars.Txt");
    for (const char* name : {"Nothing", "Tiny", "sfx/Cut"}) {
        EXPECT_EQ(load_file(name), 0u) << name;
        EXPECT_EQ(var_get(V_last_file_addr), 0u);
        EXPECT_EQ(var_get(V_last_file_len), 0u);
    }
    EXPECT_EQ(var_get(V_mem_block_count), 1);
}

TEST_F(Files, ListIsCircularAndFreeAllGoesOldestFirst)
{
    const uint32_t a = alloc_public(10), b = alloc_chip(3), c = mem_alloc(1, 0);
    const uint32_t ba = a - 16, bb = b - 16, bc = c - 16;
    EXPECT_EQ(var_get(V_mem_block_head), ba);
    EXPECT_EQ(amem_rd32(ba + 4), bb);
    EXPECT_EQ(amem_rd32(bb + 4), bc);
    EXPECT_EQ(amem_rd32(bc + 4), ba);
    EXPECT_EQ(amem_rd32(ba + 8), bc);
    EXPECT_EQ(amem_rd32(bc + 8), bb);
    EXPECT_EQ(var_get(V_mem_block_count), 3);
    // Freeing the middle one relinks its neighbours.
    EXPECT_EQ(free_mem(b), 0);
    EXPECT_EQ(amem_rd32(ba + 4), bc);
    EXPECT_EQ(amem_rd32(bc + 8), ba);
    EXPECT_EQ(amem_rd32(bb + 12), 0u);  // its guard is gone
    const uint32_t d = mem_alloc(40, 0);
    EXPECT_EQ(free_mem(0xFFFFFFFFu), 0);
    EXPECT_EQ(var_get(V_mem_block_head), 0u);
    EXPECT_EQ(var_get(V_mem_block_count), 0);
    EXPECT_EQ(amem_rd32(d - 4), 0u);
    EXPECT_EQ(free_mem(0), 0);
}

// A block of no bytes is its two guards alone, and is freed like any other.
TEST_F(Files, AnEmptyBlockIsGuardedAndFreed)
{
    const uint32_t avail = exec_AvailMem();
    const uint32_t a = alloc_public(0);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(amem_rd32(a - 16), 20u);
    EXPECT_EQ(image_bytes(a - 4, 4), text("MemB"));
    EXPECT_EQ(image_bytes(a, 4), text("MemE"));
    EXPECT_EQ(mem_block_bytes(a), 0u);
    EXPECT_EQ(free_mem(a), 0);
    EXPECT_EQ(var_get(V_mem_block_count), 0);
    EXPECT_EQ(var_get(V_mem_block_head), 0u);
    EXPECT_EQ(exec_AvailMem(), avail);
}

TEST_F(Files, FreeAllStopsAtTheFirstRefusal)
{
    const uint32_t a = alloc_public(4), b = alloc_public(8), c = alloc_public(12);
    (void)a;
    (void)b;
    amem_wr32(c + 12, 0);  // c's own "MemE" (total 32, at c - 16 + 28)
    EXPECT_EQ(free_mem(0xFFFFFFFFu), -1);
    // a and b went first; c stays, alone on the list.
    EXPECT_EQ(var_get(V_mem_block_head), c - 16);
    EXPECT_EQ(var_get(V_mem_block_count), 1);
    EXPECT_EQ(amem_rd32(c - 16 + 4), c - 16);
    EXPECT_EQ(amem_rd32(c - 16 + 8), c - 16);
}

TEST_F(Files, BrokenFreesAreRefusedAndChangeNothing)
{
    const uint32_t a = alloc_public(12);
    const uint32_t b = alloc_public(12);
    const uint32_t avail = exec_AvailMem();
    EXPECT_EQ(free_mem(a + 2), -1);     // not a multiple of 4
    EXPECT_EQ(free_mem(a + 4), -1);     // no "MemB" before it
    EXPECT_EQ(free_mem(0x1FFFFC), -1);  // outside any block
    EXPECT_EQ(free_mem(0x10010), -1);   // inside the program
    EXPECT_EQ(free_mem(8), -1);
    amem_wr32(b - 4, 0x4D656D58);  // "MemX": the guard is overwritten
    EXPECT_EQ(free_mem(b), -1);
    EXPECT_EQ(free_mem(a), -1);  // its neighbour b has lost its guard
    amem_wr32(b - 4, 0x4D656D42);
    amem_wr32(b + 12, 0);  // b's "MemE": its total is 32, the guard at b - 16 + 28
    EXPECT_EQ(free_mem(b), -1);
    amem_wr32(b - 16, 0x7FFFFFF0);  // a total reaching past the image
    EXPECT_EQ(free_mem(b), -1);
    EXPECT_EQ(var_get(V_mem_block_count), 2);
    EXPECT_EQ(exec_AvailMem(), avail);
    EXPECT_EQ(free_mem(a), 0);
}

// On the list a, b, c, b's previous block is a and its next is c: either
// one without its "MemB" makes the free of b refused.
TEST_F(Files, AFreeNeedsBothNeighboursGuarded)
{
    for (const int damaged : {0, 1}) {
        const uint32_t a = alloc_public(20), b = alloc_public(12), c = alloc_public(28);
        const uint32_t neighbour = damaged == 0 ? a : c;
        amem_wr32(neighbour - 4, 0x4D656D58);  // "MemX"
        EXPECT_EQ(free_mem(b), -1) << (damaged == 0 ? "previous" : "next");
        EXPECT_EQ(var_get(V_mem_block_count), 3);
        EXPECT_EQ(amem_rd32(a - 16 + 4), b - 16) << "the list is as it was";
        EXPECT_EQ(amem_rd32(c - 16 + 8), b - 16);
        amem_wr32(neighbour - 4, 0x4D656D42);
        EXPECT_EQ(free_mem(b), 0);
        EXPECT_EQ(amem_rd32(a - 16 + 4), c - 16);
        EXPECT_EQ(free_mem(0xFFFFFFFFu), 0);
    }
}

TEST_F(Files, HugeRequestsDoNotWrap)
{
    EXPECT_EQ(mem_alloc(0xFFFFFFF0u, 0), 0u);
    EXPECT_EQ(mem_alloc(0x200000, 0), 0u);
    EXPECT_EQ(var_get(V_mem_block_count), 0);
}

}  // namespace
