/*
 * Checks the drawing target: a descriptor of twelve words, copied into the target state when it is
 * selected, and the buffers that supply such descriptors. Creating a buffer takes a descriptor and
 * row table from a pool that grows upward and plane memory from a bottom that moves down from
 * 0xA000; freeing it gives both back. Requests that do not fit must stop with a fatal text.
 */
#include "fatal_capture.h"
#include "gfx_test.h"

namespace {

using GfxTarget = GfxTest;

uint16_t word_at(farptr p, int i) { return mem_rd16(far_linear(p) + 2 * i); }

TEST_F(GfxTarget, SelectCopiesTheDescriptor)
{
    const farptr buf = gfx_create_buffer(3, 5, 15);
    gfx_select_target(buf);
    EXPECT_EQ(img_get(P_current_target), buf);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(img_get(P_target_state, i), word_at(buf, i)) << i;
}

TEST_F(GfxTarget, ClipReachesTheStateOnlyForTheCurrentTarget)
{
    // The buffer is created but not selected, so the screen is still current. Words 6 to 9 are the
    // clip's left, right, top and bottom, and a negative top is stored as given.
    const farptr buf = gfx_create_buffer(3, 5, 15);
    gfx_set_clip(buf, 1, 2, -3, 4);
    EXPECT_EQ(word_at(buf, 6), 1);
    EXPECT_EQ(int16_t(word_at(buf, 8)), -3);
    EXPECT_EQ(img_get(P_target_state, 7), 40);  // the screen's, untouched

    gfx_set_clip(screen, 2, 30, 10, 100);
    EXPECT_EQ(img_get(P_target_state, 6), 2);
    EXPECT_EQ(img_get(P_target_state, 9), 100);
    EXPECT_EQ(img_get(P_screen_descriptor, 7), 30);
}

TEST_F(GfxTarget, RestoreUndoesAClipOnTheScreenDescriptor)
{
    // The save comes before the clip change, so the restore has to bring back the screen
    // descriptor's own words as well as the state.
    gfx_target_save();
    gfx_set_clip(screen, 5, 6, 7, 8);
    const farptr buf = gfx_create_buffer(2, 2, 1);
    gfx_select_target(buf);
    gfx_target_restore();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(img_get(P_target_state, i), img_get(P_screen_descriptor, i)) << i;
    EXPECT_EQ(img_get(P_screen_descriptor, 6), 0);
    EXPECT_EQ(img_get(P_screen_descriptor, 9), 200);
}

TEST_F(GfxTarget, BufferLayout)
{
    // 3 x 5 bytes: 15 a plane, padded to 16; planes 1, 4, 8.
    const farptr buf = gfx_create_buffer(3, 5, 0xFD);
    EXPECT_EQ(far_seg(buf), 0x1000);
    EXPECT_EQ(far_off(buf), GFX_POOL_START);
    EXPECT_EQ(img_get(P_buffer_pool_top), GFX_POOL_START + 24 + 10);
    // ((3 x 16 + 16) >> 4) + 1 paragraphs.
    const uint16_t s = uint16_t(img_get(P_buf_bottom));
    EXPECT_EQ(s, 0xA000 - 5);
    // Words 1 to 4 are the plane segments, with 0 for plane 1, which the mask 0xFD leaves out; its
    // high four bits add nothing. Word 5 is the row table, right after the 24-byte descriptor, and
    // word 11 the one byte of padding.
    const uint16_t want[12] = {0, s, 0, uint16_t(s + 1), uint16_t(s + 2), uint16_t(GFX_POOL_START + 24),
                               0, 3, 0, 5, 3, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(word_at(buf, i), want[i]) << i;
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(mem_rd16(0x10000 + GFX_POOL_START + 24 + 2 * y), 16 + 3 * y);
    const uint8_t header[16] = {3, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 8, 0x10};
    EXPECT_EQ(std::memcmp(&mem[uint32_t(s) * 16], header, 16), 0);

    gfx_free_buffer(buf);
    EXPECT_EQ(img_get(P_buffer_pool_top), GFX_POOL_START);
    EXPECT_EQ(img_get(P_buf_bottom), 0xA000u);
}

TEST_F(GfxTarget, FullPoolStopsWithTheImageText)
{
    const char text[] = "Out of buffer slots";
    std::memcpy(&mem[img_addr(P_buffer_pool_full_text)], text, sizeof text);
    // Leaves exactly 24 + 2 x 10 = 44 bytes, enough for one descriptor with ten rows, so the next
    // request must fail.
    img_set(P_buffer_pool_top, 0x5A5F - 24 - 2 * 10);
    const uint8_t before = mem[img_addr(P_current_target)];
    (void)gfx_create_buffer(1, 10, 1);  // fills the pool exactly
    EXPECT_EQ(fatal_text([] { (void)gfx_create_buffer(1, 1, 1); }), text);
    EXPECT_EQ(mem[img_addr(P_current_target)], before);
}

TEST_F(GfxTarget, PlanesThatDoNotFitASegmentAreRefusedWithThePoolText)
{
    // Every plane's rows count from offset 16 of a segment of its own, so a
    // plane holds at most 65520 bytes.
    const char text[] = "Out of buffer slots";
    std::memcpy(&mem[img_addr(P_buffer_pool_full_text)], text, sizeof text);
    // One byte too many is 65521 x 1. The others would look small in 16 bits: 256 x 256 = 65536
    // wraps to 0, and 241 x 272 = 65552 wraps to 16.
    const struct {
        uint16_t width, rows;
    } too_big[] = {{256, 256}, {65521, 1}, {241, 272}};
    for (const auto& c : too_big) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.rows);
        EXPECT_EQ(fatal_text([&] { (void)gfx_create_buffer(c.width, c.rows, 15); }), text);
        EXPECT_EQ(img_get(P_buf_bottom), 0xA000u) << "nothing allocated";
        EXPECT_EQ(img_get(P_buffer_pool_top), GFX_POOL_START);
    }
}

TEST_F(GfxTarget, LargestPlaneGetsASegmentOfItsOwn)
{
    // 240 x 273 = 65520 bytes, no padding: planes 4095 paragraphs apart,
    // ((2 x 65520 + 16) >> 4) + 1 = 8192 paragraphs in all.
    const farptr buf = gfx_create_buffer(240, 273, 0x0A);
    const uint16_t s = uint16_t(img_get(P_buf_bottom));
    EXPECT_EQ(s, 0xA000 - 8192);
    EXPECT_EQ(word_at(buf, 1), 0);
    EXPECT_EQ(word_at(buf, 2), s);
    EXPECT_EQ(word_at(buf, 4), s + 4095);
    EXPECT_EQ(word_at(buf, 11), 0);
    // The last row starts at 65296 and its 240 bytes end exactly at 65536, the end of the segment.
    EXPECT_EQ(mem_rd16(0x10000 + GFX_POOL_START + 24 + 2 * 272), 16 + 272 * 240);
}

TEST_F(GfxTarget, PoolCheckIsNotFooledByWrapping)
{
    // The request needs 24 + 2 x 0x7FF8 = 0x10008 bytes of pool, which in 16 bits would pass for
    // 8. Its plane is only 32760 bytes, so the plane limit is not what refuses it.
    img_set(P_buffer_pool_top, 0x5000);
    EXPECT_NE(fatal_text([] { (void)gfx_create_buffer(1, 0x7FF8, 1); }), "(no fatal)");
}

}  // namespace
