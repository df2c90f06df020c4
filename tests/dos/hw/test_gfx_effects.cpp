#include "gfx_test.h"

#include <vector>

namespace {

class GfxEffects : public GfxTest {
protected:
    void pattern_screen()
    {
        for (int p = 0; p < 4; ++p)
            for (int o = 0; o < 8000; ++o)
                ega.planes[p][o] = uint8_t((o * 13 + p * 101) ^ (o >> 5));
    }
    const farptr at = far_make(0x3000, 0x0010);
};

TEST_F(GfxEffects, EightDissolveStepsGiveThePicture)
{
    for (const auto& layout : {std::array<uint8_t, 4>{1, 2, 4, 8}, std::array<uint8_t, 4>{1, 2, 0x0C, 0}}) {
        gfx_picture pic = gfx_uneven_picture(3, 30, layout);
        pic.own_x = 2;  // a byte column
        pic.own_y = 5;
        gfx_put_picture(at, pic);
        pattern_screen();
        const farptr want = gfx_create_buffer(40, 40, 15);
        gfx_select_target(want);
        gfx_grab_screen(0, 0, 0, 0, 40, 40);
        blit_copy_raw(at, 16, 5);
        const farptr dissolved = gfx_create_buffer(40, 40, 15);
        gfx_select_target(dissolved);
        gfx_grab_screen(0, 0, 0, 0, 40, 40);

        gfx_select_target(screen);
        for (int step = 0; step < 8; ++step)
            gfx_dissolve(at, step);
        gfx_select_target(dissolved);
        for (int step = 0; step < 8; ++step)
            gfx_dissolve(at, step);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 320; ++x) {
                ASSERT_EQ(gfx_screen_pixel(x, y), gfx_target_pixel(want, x, y)) << x << "," << y;
                ASSERT_EQ(gfx_target_pixel(dissolved, x, y), gfx_target_pixel(want, x, y)) << x << "," << y;
            }
        gfx_free_buffer(dissolved);
        gfx_free_buffer(want);
    }
}

TEST_F(GfxEffects, DissolveStepPicksTheStartingMask)
{
    gfx_picture pic = gfx_uneven_picture(1, 13, {1, 0, 0, 0});
    std::fill(pic.data.begin(), pic.data.end(), 0xFF);
    gfx_put_picture(at, pic);
    gfx_dissolve(at, 3);
    // Rows are visited from the row order's last byte: row 7 first, with
    // mask 3, then row 4 with mask 4.
    EXPECT_EQ(plane(0, 7 * 40), tables.dissolve_masks[3]);
    EXPECT_EQ(plane(0, 4 * 40), tables.dissolve_masks[4]);
    EXPECT_EQ(plane(1, 7 * 40), 0);
}

TEST_F(GfxEffects, ScrollWindowMovesAndRefills)
{
    gfx_picture pic = gfx_uneven_picture(3, 4, {1, 0x0C, 0, 0});
    gfx_put_picture(at, pic);
    pattern_screen();
    const std::vector<uint8_t> before(&ega.planes[0][0], &ega.planes[0][0] + 4 * 65536);
    auto old = [&](int p, int row, int c) { return before[size_t(p) * 65536 + row * 40 + c]; };

    gfx_scroll_window(8, 10, 3, 5, 40, at, 2);  // up: rows 10-14 from 11-15, row 15 refilled
    for (int p = 0; p < 4; ++p)
        for (int c = 1; c < 4; ++c) {
            for (int row = 10; row < 15; ++row)
                ASSERT_EQ(plane(p, row * 40 + c), old(p, row + 1, c)) << p << " " << row;
            const uint8_t refill = p == 0 ? pic.data[2 * 3 + c - 1] : p >= 2 ? pic.data[12 + 2 * 3 + c - 1]
                                                                             : old(p, 15, c);
            EXPECT_EQ(plane(p, 15 * 40 + c), refill) << p;
            EXPECT_EQ(plane(p, 16 * 40 + c), old(p, 16, c));
        }
    EXPECT_EQ(plane(0, 10 * 40 + 4), old(0, 10, 4));
    EXPECT_EQ(ega.mode, 0);

    gfx_scroll_window(8, 30, 3, 4, -40, 0, 0);  // down: rows 30-27 from 29-26
    for (int row = 27; row <= 30; ++row)
        EXPECT_EQ(plane(2, row * 40 + 1), old(2, row - 1, 1)) << row;
    EXPECT_EQ(plane(2, 26 * 40 + 1), old(2, 26, 1));
    EXPECT_EQ(ega.mode, 0);
}

TEST_F(GfxEffects, GrabbedScreenDrawsBackTheSame)
{
    pattern_screen();
    const std::vector<uint8_t> before(&ega.planes[0][0], &ega.planes[0][0] + 4 * 65536);
    const farptr buf = gfx_create_buffer(3, 6, 15);
    gfx_select_target(buf);
    gfx_grab_screen(17, 9, 0, 0, 3, 6);
    gfx_picture pic = gfx_uneven_picture(2, 5, {1, 6, 0, 0});
    gfx_put_picture(at, pic);
    grab_into_sprite_raw(at, 40, 50);
    // Plane byte 6 reads plane 2 (grab_plane_index[6]).
    EXPECT_EQ(mem[far_linear(at) + 16 + 10], ega.planes[2][50 * 40 + 5]);
    EXPECT_EQ(mem[far_linear(at) + 16 + 1], ega.planes[0][50 * 40 + 6]);

    gfx_select_target(screen);
    gfx_clear_screen(0);
    blit_copy_raw(far_make(uint16_t(mem_rd16(far_linear(buf) + 2)), 0), 16, 9);
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 6; ++r)
            for (int c = 2; c < 5; ++c)
                ASSERT_EQ(plane(p, (9 + r) * 40 + c), before[size_t(p) * 65536 + (9 + r) * 40 + c]);
    blit_copy_raw(at, 40, 50);
    for (int r = 0; r < 5; ++r)
        for (int c = 5; c < 7; ++c) {
            EXPECT_EQ(plane(0, (50 + r) * 40 + c), before[(50 + r) * 40 + c]);
            EXPECT_EQ(plane(2, (50 + r) * 40 + c), before[2 * 65536 + (50 + r) * 40 + c]);
        }
}

}  // namespace

namespace {

uint8_t rotate_right(uint8_t m, uint32_t n)
{
    n &= 7;
    return uint8_t((m >> n) | (m << ((8 - n) & 7)));
}

// Headers claiming 65535 x 65535 take one pass over the segment a plane:
// the first row, wrapping, and nothing after it.
TEST_F(GfxEffects, HugeHeaderDissolvesItsFirstRowOnceAroundTheSegment)
{
    const uint16_t seg = 0x3000;
    const farptr huge = gfx_put_huge_picture(seg);
    for (auto& p : ega.planes)
        std::memset(p, 0x3C, 65536);
    gfx_dissolve(huge, 2);
    // Row 0 alone, from dissolve_masks[2] = 0x02, turning right byte by byte.
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        const uint8_t m = rotate_right(0x02, i);
        ASSERT_EQ(plane(0, int(i)), uint8_t((gfx_wrapped_source(seg, i) & m) | (0x3C & ~m))) << i;
    }
    EXPECT_EQ(plane(0, 0xFFFF), 0x3C);
    EXPECT_EQ(plane(1, 0x4321), 0x3C);
}

TEST_F(GfxEffects, HugeGrabsCopyOneRowOnceAroundTheSegment)
{
    for (uint32_t o = 0; o < 0x10000; ++o)
        ega.planes[0][o] = uint8_t(o * 13 + (o >> 7));
    // Screen byte 65533 lands on the picture's second plane byte: 0 there
    // ends its plane list.
    ega.planes[0][65533] = 0xA0;

    // Into a buffer whose rows are 39 bytes apart, not the screen's 40.
    const farptr b = gfx_create_buffer(39, 5, 1);
    const uint32_t base = uint32_t(mem_rd16(far_linear(b) + 2)) * 16;
    std::memset(&mem[base], 0x66, 65536);
    gfx_select_target(b);
    gfx_grab_screen(0, 0, 0, 0, 0xFFFF, 0xFFFF);
    for (uint32_t i = 0; i < 0xFFFF; ++i)
        ASSERT_EQ(mem[base + ((16 + i) & 0xFFFF)], ega.planes[0][i]) << i;
    EXPECT_EQ(mem[base + 15], 0x66);

    const uint16_t seg = 0x3000;
    const farptr huge = gfx_put_huge_picture(seg);
    mem[uint32_t(seg) * 16 + 15] = 0x77;
    grab_into_sprite_raw(huge, 0, 0);
    for (uint32_t i = 0; i < 0xFFFF; ++i)
        ASSERT_EQ(mem[uint32_t(seg) * 16 + ((16 + i) & 0xFFFF)], ega.planes[0][i]) << i;
    EXPECT_EQ(mem[uint32_t(seg) * 16 + 15], 0x77);
}

}  // namespace

namespace {

TEST_F(GfxEffects, DissolveMaskTurnsRightAndRunsOnAcrossPasses)
{
    // Two stored planes, then constant-0 plane 2 and constant-1 plane 3, 3 x
    // 2 bytes at byte column 2, row 4. Row 1 comes first (row order entry
    // 5) with dissolve_masks[6] = 0x20, row 0 next with dissolve_masks[7] =
    // 0x04. The mask moves one pixel right a byte and goes on from each
    // pass's last byte into the next pass's first.
    gfx_picture pic = gfx_uneven_picture(3, 2, {0x41, 0x82, 0, 0});
    pic.data = {0xA5, 0xA5, 0xA5, 0xA5, 0x5A, 0xA5, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x3C};
    pic.own_x = 2;
    pic.own_y = 4;
    gfx_put_picture(at, pic);
    const uint8_t before[4] = {0x5A, 0xC3, 0xDB, 0x24};
    for (int row = 3; row < 7; ++row)
        for (int col = 0; col < 8; ++col)
            for (int p = 0; p < 4; ++p)
                ega.planes[p][row * 40 + col] = before[p];
    gfx_dissolve(at, 6);
    const uint8_t want[2][4][3] = {
        // row 0: masks 04 02 01 | 80 40 20 | 10 08 04 | 02 01 80
        {{0x5E, 0x58, 0x5B}, {0x43, 0x83, 0xE3}, {0xCB, 0xD3, 0xDB}, {0x26, 0x25, 0xA4}},
        // row 1: masks 20 10 08 | 04 02 01 | 80 40 20 | 10 08 04
        {{0x7A, 0x5A, 0x52}, {0xC7, 0xC1, 0xC2}, {0x5B, 0x9B, 0xDB}, {0x34, 0x2C, 0x24}},
    };
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 4; ++p) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(plane(p, (4 + r) * 40 + 2 + c), want[r][p][c]) << r << " " << p << " " << c;
            EXPECT_EQ(plane(p, (4 + r) * 40 + 1), before[p]);
            EXPECT_EQ(plane(p, (4 + r) * 40 + 5), before[p]);
        }
    EXPECT_EQ(plane(0, 6 * 40 + 2), before[0]);
}

}  // namespace

namespace {

TEST_F(GfxEffects, DissolvePassesFollowTheTable)
{
    // Eight steps of a 1 x 2 picture at (2, 3), whose screen rows sit where
    // the row table says. Masks 7 and 8 give four passes, so the third
    // stored plane is never drawn.
    mem_wr16(0x10000 + GFX_SCREEN_ROWS_AT + 2 * 3, 0x1234);
    mem_wr16(0x10000 + GFX_SCREEN_ROWS_AT + 2 * 4, 0x2345);
    gfx_picture pic = gfx_uneven_picture(1, 2, {0x07, 0x08, 0x01, 0});
    pic.data = {0xB3, 0x91, 0x4E, 0x62, 0x27, 0x15};
    pic.own_x = 2;
    pic.own_y = 3;
    gfx_put_picture(at, pic);
    for (int step = 0; step < 8; ++step)
        gfx_dissolve(at, step);
    const uint8_t want[2][4] = {{0xB3, 0xB3, 0xB3, 0x4E}, {0x91, 0x91, 0x91, 0x62}};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(plane(p, 0x1236), want[0][p]) << p;
        EXPECT_EQ(plane(p, 0x2347), want[1][p]) << p;
    }
    EXPECT_EQ(plane(0, 3 * 40 + 2), 0);
    EXPECT_EQ(plane(0, 0x1236 + 40), 0);

    // An entry marked last ends its stored plane whatever is left of the
    // mask: mask 6 as plane 1 alone.
    auto t = tables;
    t.dissolve_pass[6] = 0x0102;
    t.dissolve_pass[16 + 6] = 1;
    gfx_put_tables(t);
    pic.plane_bytes = {0x06, 0, 0, 0};
    pic.data = {0x6D, 0x5E};
    gfx_put_picture(at, pic);
    for (int step = 0; step < 8; ++step)
        gfx_dissolve(at, step);
    EXPECT_EQ(plane(1, 0x1236), 0x6D);
    EXPECT_EQ(plane(2, 0x1236), 0xB3);
}

}  // namespace
