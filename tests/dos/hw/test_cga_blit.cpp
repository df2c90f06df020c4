// The 24 picture operations of the 2-bit builds against a naive pixel
// model, over random places, sizes and clips, with the clipping quirks the
// game has: a left-clipped picture runs to its own right end, one that
// reaches the clip's right edge loses its spill byte, and the clipped
// operations take the own x as stored.
#include "cga_test.h"

#include "gfx_common.h"

#include <random>

namespace {

constexpr uint16_t BUF_W = 20, BUF_H = 24;

struct clip_box {
    int x0, x1, y0, y1;  // bytes, rows
};

using CgaBlit = CgaBufferTest<BUF_W, BUF_H>;

int combine(blit_kind k, int old, int pic)
{
    switch (k) {
    case blit_kind::copy: return pic;
    case blit_kind::or_: return old | pic;
    case blit_kind::and_: return old & pic;
    case blit_kind::xor_: return old ^ pic;
    }
    return old;
}

// What a picture drawn at (x, y) does to the buffer's pixels, pixel by
// pixel, with the clip's rules in bytes.
std::vector<int> model(std::vector<int> px, const cga_picture& p, blit_kind k, int x, int y, const clip_box* c)
{
    const int u = x >> 2;
    bool left_clipped = false, right_clipped = false;
    if (c != nullptr) {
        if (y + p.h <= c->y0 || y >= c->y1)
            return px;
        if (u < c->x0) {
            if (c->x0 >= u + p.w)
                return px;
            left_clipped = true;
        } else if (u + p.w >= c->x1) {
            if (u >= c->x1)
                return px;
            right_clipped = true;
        }
    }
    for (int py = 0; py < p.h; ++py)
        for (int pxl = 0; pxl < 4 * p.w; ++pxl) {
            const int X = x + pxl, Y = y + py;
            if (c != nullptr) {
                if (Y < c->y0 || Y >= c->y1)
                    continue;
                if (left_clipped && (X >> 2) < c->x0)
                    continue;
                if (right_clipped && (X >> 2) >= c->x1)
                    continue;
            }
            int& d = px[size_t(Y * 4 * BUF_W + X)];
            d = combine(k, d, cga_pixel_of(p.data[size_t(py) * p.w + size_t(pxl >> 2)], pxl));
        }
    return px;
}

const blit_kind kinds[] = {blit_kind::copy, blit_kind::or_, blit_kind::and_, blit_kind::xor_};

TEST_F(CgaBlit, ClippedOperationsMatchThePixelModel)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < BUF_W * BUF_H; ++i)
            buffer_bytes()[i] = uint8_t(rng());
        cga_picture p = cga_uneven_picture(uint16_t(1 + rng() % 5), uint16_t(1 + rng() % 6), uint32_t(round));
        const farptr pic = cga_put_picture(far_make(0x6000, 0x0100), p);
        // A clip inside the buffer with room for a spill byte to its right
        // and pictures that may start left of it.
        clip_box c;
        c.x0 = 5 + int(rng() % 4);
        c.x1 = c.x0 + 1 + int(rng() % 6);
        c.y0 = 6 + int(rng() % 4);
        c.y1 = c.y0 + int(rng() % 8);
        const int x = 4 * (c.x0 - 5) + int(rng() % 40), y = c.y0 - 6 + int(rng() % 14);
        const blit_kind k = kinds[rng() % 4];
        gfx_set_clip(buffer, int16_t(c.x0), int16_t(c.x1), int16_t(c.y0), int16_t(c.y1));
        const std::vector<int> want = model(pixels(), p, k, x, y, &c);
        blit_body(k, pic, int16_t(x), int16_t(y), true);
        ASSERT_EQ(pixels(), want) << "round " << round << " x " << x << " y " << y << " w " << p.w << " h " << p.h
                                  << " clip " << c.x0 << "-" << c.x1 << "," << c.y0 << "-" << c.y1;
    }
}

TEST_F(CgaBlit, UnclippedOperationsMatchThePixelModel)
{
    std::mt19937 rng(8);
    for (int round = 0; round < 300; ++round) {
        for (int i = 0; i < BUF_W * BUF_H; ++i)
            buffer_bytes()[i] = uint8_t(rng());
        cga_picture p = cga_uneven_picture(uint16_t(1 + rng() % 6), uint16_t(1 + rng() % 8), uint32_t(round + 77));
        const farptr pic = cga_put_picture(far_make(0x6000, 0x0100), p);
        const int x = int(rng() % (4 * (BUF_W - p.w - 1))), y = int(rng() % (BUF_H - p.h));
        const blit_kind k = kinds[rng() % 4];
        const std::vector<int> want = model(pixels(), p, k, x, y, nullptr);
        blit_body(k, pic, int16_t(x), int16_t(y), false);
        ASSERT_EQ(pixels(), want) << "round " << round << " x " << x << " y " << y;
    }
}

TEST_F(CgaBlit, ShiftedCopyKeepsTheNeighbouringPixels)
{
    cga_picture p;
    p.w = 2;
    p.h = 1;
    p.data = {0xFF, 0xFF};
    const farptr pic = cga_put_picture(far_make(0x6000, 0), p);
    blit_copy_raw(pic, 5, 0);
    EXPECT_EQ(buffer_bytes()[1], 0x3F);
    EXPECT_EQ(buffer_bytes()[2], 0xFF);
    EXPECT_EQ(buffer_bytes()[3], 0xC0);
    EXPECT_EQ(buffer_bytes()[4], 0x00);
}

TEST_F(CgaBlit, LeftClippedOrCarriesTheCutPixels)
{
    cga_picture p;
    p.w = 2;
    p.h = 1;
    p.data = {0x1B, 0xE4};  // pixels 0 1 2 3, 3 2 1 0
    const farptr pic = cga_put_picture(far_make(0x6000, 0), p);
    gfx_set_clip(buffer, 0, BUF_W, 0, BUF_H);
    blit_or_clip_raw(pic, -3, 0);  // u = -1, s = 1
    // The last pixel of byte 0 and the first three of byte 1.
    EXPECT_EQ(buffer_bytes()[0], uint8_t((3 << 6) | (3 << 4) | (2 << 2) | 1));
    EXPECT_EQ(buffer_bytes()[1], 0x00);  // the spill byte: byte 1's last pixel, 0
}

TEST_F(CgaBlit, PictureEndingAtTheClipsRightEdgeHasNoSpill)
{
    cga_picture p;
    p.w = 2;
    p.h = 1;
    p.data = {0xFF, 0xFF};
    const farptr pic = cga_put_picture(far_make(0x6000, 0), p);
    gfx_set_clip(buffer, 0, 4, 0, BUF_H);
    blit_copy_clip_raw(pic, 9, 0);  // u 2, u + w = 4
    EXPECT_EQ(buffer_bytes()[2], 0x3F);
    EXPECT_EQ(buffer_bytes()[3], 0xFF);
    EXPECT_EQ(buffer_bytes()[4], 0x00);
}

TEST_F(CgaBlit, OwnXIsTakenAsStoredOnlyWhenClipped)
{
    cga_picture p;
    p.w = 1;
    p.h = 1;
    p.own_x = 7;
    p.own_y = 2;
    p.data = {0xC0};
    const farptr pic = cga_put_picture(far_make(0x6000, 0), p);
    gfx_set_clip(buffer, 0, BUF_W, 0, BUF_H);
    blit_copy_clip_own(pic);
    EXPECT_EQ(cga_target_pixel(buffer, 7, 2), 3);
    EXPECT_EQ(cga_target_pixel(buffer, 4, 2), 0);
    blit_xor_clip_own(pic);
    blit_copy_own(pic);
    EXPECT_EQ(cga_target_pixel(buffer, 4, 2), 3);
    EXPECT_EQ(cga_target_pixel(buffer, 7, 2), 0);
}

TEST_F(CgaBlit, XorTwiceRestoresTheTarget)
{
    std::mt19937 rng(5);
    for (int i = 0; i < BUF_W * BUF_H; ++i)
        buffer_bytes()[i] = uint8_t(rng());
    const std::vector<int> before = pixels();
    const farptr pic = cga_put_picture(far_make(0x6000, 0), cga_uneven_picture(4, 5, 2));
    gfx_set_clip(buffer, 2, 6, 1, 4);
    for (int x : {-6, 3, 9, 22}) {
        blit_xor_clip_raw(pic, int16_t(x), 2);
        blit_xor_clip_raw(pic, int16_t(x), 2);
        blit_xor_raw(pic, int16_t(x + 8), 7);
        blit_xor_raw(pic, int16_t(x + 8), 7);
        EXPECT_EQ(pixels(), before) << x;
    }
}

TEST_F(CgaBlit, ScreenRowsPastTheCardsMemoryChangeNothing)
{
    gfx_select_target(screen);
    for (int y = 0; y < 4; ++y)
        mem_wr16(0x10000 + CGA_SCREEN_ROWS_AT + 2 * y, uint16_t(0x8000 + 80 * y));
    gfx_select_target(screen);
    const farptr pic = cga_put_picture(far_make(0x6000, 0), cga_uneven_picture(3, 4, 4));
    std::vector<uint8_t> before(vid.video_memory, vid.video_memory + sizeof vid.video_memory);
    vid.dirty = 0;
    blit_or_raw(pic, 6, 0);
    blit_copy_hot(pic, 6, 0);
    EXPECT_EQ(vid.dirty, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), vid.video_memory));
}

TEST_F(CgaBlit, UnclippedPicturesWrapInsideTheirSegment)
{
    // Drawn far left of the buffer: the rows land below it, inside the
    // buffer's segment, not outside the image.
    cga_picture p = cga_uneven_picture(8, 3, 6);
    const farptr pic = cga_put_picture(far_make(0x6000, 0x0100), p);
    gfx_select_target(buffer);
    blit_copy_raw(pic, -32000, 5);  // u = -8000
    const uint16_t seg = far_seg(gfx_buffer_picture(buffer));
    for (int i = 0; i < p.w; ++i)
        EXPECT_EQ(mem[seg_lin(seg, uint16_t(16 + 5 * BUF_W - 8000 + i))], p.data[size_t(i)]) << i;
}

TEST_F(CgaBlit, HugeHeaderDrawsItsFirstRowOnceAroundTheSegment)
{
    // A header claiming 65535 x 65535 bytes: offsets wrap inside the
    // segments, so one row already passes over the whole of both, and the
    // rest would only go over them again.
    const uint16_t src_seg = 0x6000;
    const farptr pic = cga_put_picture(far_make(src_seg, 0), cga_uneven_picture(1, 1));
    for (uint32_t i = PIC_DATA; i < 0x10000; ++i)
        mem[seg_lin(src_seg, 0) + i] = uint8_t(i * 7 + (i >> 8) + 0x31);
    mem_wr16(seg_lin(src_seg, PIC_W), 0xFFFF);
    mem_wr16(seg_lin(src_seg, PIC_H), 0xFFFF);
    const uint16_t dst_seg = far_seg(gfx_buffer_picture(buffer));
    ASSERT_TRUE(dst_seg + 0x1000u <= src_seg || src_seg + 0x1000u <= dst_seg);
    gfx_select_target(buffer);
    blit_copy_raw(pic, 0, 0);
    // Row 0 starts at offset 16 of the buffer's segment; byte c of the row
    // comes from offset 16 + c of the picture's, both wrapped.
    for (uint32_t c = 0; c < 0xFFFF; ++c) {
        const uint16_t off = uint16_t(16 + c);
        ASSERT_EQ(mem[seg_lin(dst_seg, off)], mem[seg_lin(src_seg, off)]) << c;
    }
}

}  // namespace
