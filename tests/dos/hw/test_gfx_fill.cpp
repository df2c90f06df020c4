#include "gfx_test.h"

#include <set>
#include <utility>

namespace {

using GfxFill = GfxTest;
using points = std::set<std::pair<int, int>>;

// Every plane byte of the screen and of a 4-plane buffer set to v.
void prefill_screen(uint8_t v)
{
    for (auto& p : ega.planes)
        std::memset(p, v, 65536);
}

uint8_t buffer_byte(farptr buf, int plane, int off)
{
    const uint16_t seg = mem_rd16(far_linear(buf) + 2 + 2 * plane);
    return mem[uint32_t(seg) * 16 + uint16_t(off)];
}

void prefill_buffer(farptr buf, int bytes, uint8_t v)
{
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < bytes; ++i)
            mem[uint32_t(mem_rd16(far_linear(buf) + 2 + 2 * p)) * 16 + 16 + i] = v;
}

points pixels_of(farptr desc, int w, int h)
{
    points out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (gfx_target_pixel(desc, x, y) != 0)
                out.insert({x, y});
    return out;
}

struct fill_case {
    int16_t x, w, rows;
    uint8_t colour, before;
    // Bytes of the first row from byte column 0, for planes 0 to 3.
    uint8_t want[4][3];
};

// x = 3, w = 2: one byte, mask fill_left[3] & fill_right[4] = 0x1D & 0xF9.
// x = 7, w = 9: pixel 7 of the first byte (fill_left[7]) and all of the second.
const fill_case fill_cases[] = {
    {3, 2, 1, 0x0B, 0xB3, {{0xBB, 0xB3, 0xB3}, {0xBB, 0xB3, 0xB3}, {0xA2, 0xB3, 0xB3}, {0xBB, 0xB3, 0xB3}}},
    {7, 9, 2, 0x05, 0x5C, {{0x5D, 0xFF, 0x5C}, {0x5C, 0x00, 0x5C}, {0x5D, 0xFF, 0x5C}, {0x5C, 0x00, 0x5C}}},
};

TEST_F(GfxFill, FillMasksOnScreenAndBuffer)
{
    for (const fill_case& c : fill_cases) {
        SCOPED_TRACE(c.x);
        prefill_screen(c.before);
        gfx_select_target(screen);
        gfx_fill_rect(c.x, 7, c.w, c.rows, c.colour);
        // The last byte's mask is not 0xFF in the first case.
        EXPECT_EQ(ega.mode, 0);
        EXPECT_EQ(ega.bit_mask, 0xFF);
        EXPECT_EQ(ega.map_mask, 0xFF);
        const farptr buf = gfx_create_buffer(3, 9, 15);
        prefill_buffer(buf, 27, c.before);
        gfx_select_target(buf);
        gfx_fill_rect(c.x, 7, c.w, c.rows, c.colour);
        for (int p = 0; p < 4; ++p)
            for (int b = 0; b < 3; ++b)
                for (int r = 0; r < c.rows; ++r) {
                    EXPECT_EQ(plane(p, (7 + r) * 40 + b), c.want[p][b]) << p << " " << b;
                    EXPECT_EQ(buffer_byte(buf, p, 16 + (7 + r) * 3 + b), c.want[p][b]) << p << " " << b;
                }
        EXPECT_EQ(plane(0, (7 + c.rows) * 40), c.before);
        gfx_free_buffer(buf);
    }
}

TEST_F(GfxFill, ClipAsWideAsAnOddPitchIsClearedInPairs)
{
    // 5 x 3 bytes: one run of 2 x (5 / 2) x 3 = 12 bytes, so the last row
    // keeps its last three bytes.
    const farptr buf = gfx_create_buffer(5, 3, 1);
    prefill_buffer(buf, 15, 0x3C);
    gfx_select_target(buf);
    gfx_clear_clip(0x01);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(buffer_byte(buf, 0, 16 + i), i < 12 ? 0xFF : 0x3C) << i;
    // Narrower than the pitch: row by row, every byte of the rectangle.
    gfx_set_clip(buf, 1, 4, 1, 3);
    gfx_clear_clip(0x00);
    for (int i = 0; i < 15; ++i) {
        const int row = i / 5, col = i % 5;
        const uint8_t want = row >= 1 && col >= 1 && col < 4 ? 0x00 : (i < 12 ? 0xFF : 0x3C);
        EXPECT_EQ(buffer_byte(buf, 0, 16 + i), want) << i;
    }
}

TEST_F(GfxFill, OutlineDrawsFourEdgesAndNothingWhenReversed)
{
    const farptr buf = gfx_create_buffer(3, 8, 1);
    gfx_select_target(buf);
    draw_rect_outline(12, 1, 10, 4, 1);
    EXPECT_TRUE(pixels_of(buf, 24, 8).empty());
    draw_rect_outline(2, 1, 13, 4, 1);
    points want;
    for (int x = 2; x <= 13; ++x)
        want.insert({x, 1}), want.insert({x, 4});
    for (int y = 1; y <= 4; ++y)
        want.insert({2, y}), want.insert({13, y});
    // fill_left[3] and fill_right[4] are uneven: the edges avoid them.
    EXPECT_EQ(pixels_of(buf, 24, 8), want);
}

TEST_F(GfxFill, ClearScreenAndClip)
{
    ega.map_mask = 0x01;  // the clear enables every plane itself
    gfx_clear_screen(0x0A);
    EXPECT_EQ(plane(1, 0), 0xFF);
    EXPECT_EQ(plane(3, 7999), 0xFF);
    EXPECT_EQ(plane(0, 4000), 0x00);
    EXPECT_EQ(plane(1, 8000), 0x00);
    EXPECT_EQ(ega.mode, 0);

    gfx_set_clip(screen, 2, 5, 10, 12);
    gfx_clear_clip(0x01);
    EXPECT_EQ(plane(1, 10 * 40 + 2), 0x00);
    EXPECT_EQ(plane(0, 11 * 40 + 4), 0xFF);
    EXPECT_EQ(plane(0, 11 * 40 + 5), 0x00);
    EXPECT_EQ(plane(0, 12 * 40 + 2), 0x00);

    const farptr buf = gfx_create_buffer(4, 3, 3);
    gfx_select_target(buf);
    gfx_clear_clip(0x02);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(buffer_byte(buf, 0, 16 + i), 0x00);
        EXPECT_EQ(buffer_byte(buf, 1, 16 + i), 0xFF);
    }
    gfx_set_clip(buf, 1, 2, 1, 3);
    gfx_clear_clip(0x01);
    EXPECT_EQ(buffer_byte(buf, 0, 16 + 4 + 1), 0xFF);
    EXPECT_EQ(buffer_byte(buf, 0, 16 + 8 + 1), 0xFF);
    EXPECT_EQ(buffer_byte(buf, 1, 16 + 8 + 1), 0x00);
    EXPECT_EQ(buffer_byte(buf, 0, 16 + 8 + 2), 0x00);
    EXPECT_EQ(buffer_byte(buf, 0, 16 + 1), 0x00);
}

struct line_case {
    int16_t x0, y0, x1, y1;
    points want;
};

TEST_F(GfxFill, LinePointLists)
{
    const line_case cases[] = {
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {1, 0, 0, 3, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
        {3, 0, 0, 1, {{0, 1}, {1, 1}, {2, 0}, {3, 0}}},
        {3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // line_bits[6] holds two pixels: 5 and 6.
        {4, 0, 7, 3, {{4, 0}, {5, 1}, {5, 2}, {6, 2}, {7, 3}}},
    };
    for (const line_case& c : cases) {
        const farptr buf = gfx_create_buffer(2, 8, 5);
        gfx_select_target(buf);
        gfx_clear_clip(0);
        gfx_draw_line(c.x0, c.y0, c.x1, c.y1, 2);
        EXPECT_EQ(pixels_of(buf, 16, 8), c.want) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        // Every plane the buffer has, whatever the colour.
        EXPECT_EQ(gfx_target_pixel(buf, c.x1, c.y1), 5);
        gfx_free_buffer(buf);
    }
}

TEST_F(GfxFill, StraightLinesUseTheFillAndItsColour)
{
    gfx_draw_line(13, 5, 10, 5, 0x0C);
    gfx_draw_line(20, 9, 20, 6, 0x03);
    for (int x = 8; x < 24; ++x)
        EXPECT_EQ(gfx_screen_pixel(x, 5), x >= 10 && x <= 13 ? 0x0C : 0) << x;
    for (int y = 4; y < 11; ++y)
        EXPECT_EQ(gfx_screen_pixel(20, y), y >= 6 && y <= 9 ? 0x03 : 0) << y;
    EXPECT_EQ(gfx_screen_pixel(21, 7), 0);
}

TEST_F(GfxFill, StraightLinesAreCutToTheClip)
{
    // Clip columns 8 to 23 and rows 2 to 4 of a 4-byte buffer.
    const farptr buf = gfx_create_buffer(4, 8, 1);
    gfx_select_target(buf);
    gfx_clear_clip(0);
    gfx_set_clip(buf, 1, 3, 2, 5);
    gfx_draw_line(30, 3, -6, 3, 1);
    gfx_draw_line(13, 0, 13, 7, 1);
    gfx_draw_line(0, 1, 31, 1, 1);  // above the clip
    gfx_draw_line(4, 0, 4, 7, 1);   // left of it
    points want;
    for (int x = 8; x < 24; ++x)
        want.insert({x, 3});
    for (int y = 2; y < 5; ++y)
        want.insert({13, y});
    EXPECT_EQ(pixels_of(buf, 32, 8), want);
}

TEST_F(GfxFill, ClippedLineKeepsItsCourse)
{
    const farptr whole = gfx_create_buffer(4, 8, 1);
    gfx_select_target(whole);
    gfx_draw_line(0, 0, 29, 6, 1);
    const farptr cut = gfx_create_buffer(4, 8, 1);
    gfx_select_target(cut);
    gfx_set_clip(cut, 1, 3, 0, 8);
    gfx_draw_line(0, 0, 29, 6, 1);
    points want;
    for (const auto& p : pixels_of(whole, 32, 8))
        if (p.first >= 8 && p.first < 24)
            want.insert(p);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(pixels_of(cut, 32, 8), want);

    // Entirely right of the clip, and below it.
    gfx_set_clip(cut, 0, 1, 0, 2);
    const points before = pixels_of(cut, 32, 8);
    gfx_draw_line(9, 0, 20, 1, 1);
    gfx_draw_line(0, 3, 5, 7, 1);
    EXPECT_EQ(pixels_of(cut, 32, 8), before);
}

TEST_F(GfxFill, DiagonalOnTheScreenLeavesTheAdapterPlain)
{
    // Points are ORed in: plane 1, set under the line, stays set.
    ega.planes[1][0] = ega.planes[1][40] = 0xFF;
    gfx_draw_line(0, 0, 2, 1, 0x09);
    EXPECT_EQ(gfx_screen_pixel(0, 0), 0x0B);
    EXPECT_EQ(gfx_screen_pixel(2, 1), 0x0B);
    EXPECT_EQ(gfx_screen_pixel(5, 0), 0x02);
    EXPECT_EQ(ega.rotate_function, EGA_REPLACE);
    EXPECT_EQ(ega.mode, 0);
    EXPECT_EQ(ega.bit_mask, 0xFF);
}

}  // namespace
