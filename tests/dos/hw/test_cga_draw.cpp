// The 2-bit drawing operations: buffers, pattern fills and clears with
// their row parities, lines, text, the dissolve and the screen grabs,
// against a naive pixel model where one helps.
#include "cga_test.h"

#include "font_builder.h"

#include <random>

namespace {

// Tests draw through the gfx_ calls and compare raw bytes, either in a fresh buffer or, once
// screen is selected, in vid.video_memory. A byte packs four pixels, the leftmost in its top two
// bits, so 24 bytes make rows of 96 pixels. Drawing calls take x in pixels, while clip edges count
// bytes across and rows down. Some tests first load uneven tables, so that a result can only come
// from the table in the image and not from computed masks.
constexpr uint16_t BUF_W = 24, BUF_H = 30;

class CgaDraw : public CgaBufferTest<BUF_W, BUF_H> {
protected:
    // The seed is fixed, so a failing round can be repeated with the same background.
    void scramble(uint32_t seed)
    {
        std::mt19937 rng(seed);
        for (int i = 0; i < BUF_W * BUF_H; ++i)
            buffer_bytes()[i] = uint8_t(rng());
    }
};

TEST_F(CgaDraw, BufferHasItsHeaderDescriptorAndRows)
{
    const farptr pic = gfx_buffer_picture(buffer);
    EXPECT_EQ(far_off(buffer), CGA_POOL_START);
    // The pool gives up 24 bytes of descriptor plus one word for each row, 84 bytes for 30 rows;
    // the pixels are not taken from it.
    EXPECT_EQ(img_get(P_buffer_pool_top), CGA_POOL_START + 24 + 2 * BUF_H);
    EXPECT_EQ(mem_rd16(far_linear(pic)), BUF_W);
    EXPECT_EQ(mem_rd16(far_linear(pic) + 2), BUF_H);
    EXPECT_EQ(mem_rd16(far_linear(buffer) + 2 * 10), BUF_W);  // pitch
    EXPECT_EQ(mem_rd16(far_linear(buffer) + 2 * 7), BUF_W);   // clip x1
    EXPECT_EQ(mem_rd16(far_linear(buffer) + 2 * 9), BUF_H);   // clip y1
    // Row table entries count from the picture's start and so include its 16-byte header: row 7 is
    // at 16 + 7 * 24 = 184.
    EXPECT_EQ(mem_rd16(0x10000 + CGA_POOL_START + 24 + 2 * 7), 16 + 7 * BUF_W);
}

TEST_F(CgaDraw, FillsMatchThePixelModelWithTheRowParityOfThePattern)
{
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        scramble(uint32_t(round));
        // The ranges keep the rectangle inside the buffer yet let it touch the right and bottom
        // edges, since x + w can reach 96 and y + rows 30.
        const int x = int(rng() % 80), w = 1 + int(rng() % (4 * BUF_W - x));
        const int y = int(rng() % 28), rows = 1 + int(rng() % (BUF_H - y));
        const uint16_t pattern = uint16_t(rng());
        std::vector<int> want = pixels();
        // The pattern's high byte belongs to even rows and its low byte to odd ones, by the row in
        // the buffer and not by the distance from y.
        for (int yy = y; yy < y + rows; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                want[size_t(yy * 4 * BUF_W + xx)] = cga_pixel_of(uint8_t(yy & 1 ? pattern : pattern >> 8), xx);
        gfx_fill_rect_pat(int16_t(x), int16_t(y), int16_t(w), int16_t(rows), pattern);
        ASSERT_EQ(pixels(), want) << "x " << x << " w " << w << " y " << y << " rows " << rows;
    }
}

TEST_F(CgaDraw, FillEdgesWithinAndAcrossBytes)
{
    // Pixels 1 to 3 end exactly at the byte's edge, so the next byte must stay untouched.
    gfx_fill_rect(1, 0, 3, 1, 0xFF);
    EXPECT_EQ(buffer_bytes()[0], 0x3F);
    EXPECT_EQ(buffer_bytes()[1], 0x00);
    // Pixels 2 to 4 straddle two bytes: two pixels of colour 2 give 0x0A, the third gives 0x80.
    gfx_fill_rect(2, 2, 3, 1, 0xAA);
    EXPECT_EQ(buffer_bytes()[2 * BUF_W], 0x0A);
    EXPECT_EQ(buffer_bytes()[2 * BUF_W + 1], 0x80);
    gfx_fill_rect_pat(0, 4, 8, 2, 0x55AA);
    EXPECT_EQ(buffer_bytes()[4 * BUF_W], 0x55);
    EXPECT_EQ(buffer_bytes()[5 * BUF_W + 1], 0xAA);
}

TEST_F(CgaDraw, FillReadsTheEdgeMasksOfTheImage)
{
    // Exact masks would be 0x0F and 0xC0; the uneven ones show through because colour 0xFF on zero
    // leaves the mask itself.
    cga_put_tables(cga_uneven_tables());
    gfx_fill_rect(2, 0, 2, 1, 0xFF);  // left edge at 2: mask 0x0D
    gfx_fill_rect(4, 1, 1, 1, 0xFF);  // right edge at 1: mask 0x80
    EXPECT_EQ(buffer_bytes()[0], 0x0D);
    EXPECT_EQ(buffer_bytes()[BUF_W + 1], 0x80);
}

TEST_F(CgaDraw, ClearClipTakesTheLowByteOnEvenRows)
{
    // Bytes 2 to 4 of rows 3 and 4, as both end edges are exclusive. The parity is the reverse of
    // the pattern fill's.
    gfx_set_clip(buffer, 2, 5, 3, 5);
    gfx_clear_clip_pat(0x55AA);
    EXPECT_EQ(buffer_bytes()[4 * BUF_W + 2], 0xAA);  // row 4: even
    EXPECT_EQ(buffer_bytes()[3 * BUF_W + 4], 0x55);
    EXPECT_EQ(buffer_bytes()[3 * BUF_W + 5], 0x00);
    EXPECT_EQ(buffer_bytes()[5 * BUF_W + 2], 0x00);
    // A clip without rows still clears its first row; one without width
    // nothing.
    gfx_set_clip(buffer, 0, 1, 9, 9);
    gfx_clear_clip(0xFF);
    EXPECT_EQ(buffer_bytes()[9 * BUF_W], 0xFF);
    gfx_set_clip(buffer, 3, 3, 10, 12);
    gfx_clear_clip(0xFF);
    EXPECT_EQ(buffer_bytes()[10 * BUF_W + 3], 0x00);
}

TEST_F(CgaDraw, ClearScreenLeavesTheBanksTails)
{
    gfx_select_target(screen);
    // A bank is 8192 bytes but its 100 rows of 80 use 8000, so these markers sit in the unused
    // tails.
    vid.video_memory[8000] = 0x11;
    vid.video_memory[0x3F40] = 0x22;
    vid.video_memory[0x3FFF] = 0x33;
    vid.dirty = 0;
    gfx_clear_screen(0xAA);
    EXPECT_EQ(vid.video_memory[0], 0xAA);
    EXPECT_EQ(vid.video_memory[7999], 0xAA);
    EXPECT_EQ(vid.video_memory[0x2000 + 7999], 0xAA);
    EXPECT_EQ(vid.video_memory[8000], 0x11);
    EXPECT_EQ(vid.video_memory[0x3F40], 0x22);
    EXPECT_EQ(vid.video_memory[0x3FFF], 0x33);
    EXPECT_EQ(vid.dirty, 1);
    // Here the pattern alternates by byte along the row: low byte at even addresses, high byte at
    // odd ones.
    gfx_clear_screen_pat(0x55AA);
    EXPECT_EQ(vid.video_memory[0x2000 + 10], 0xAA);
    EXPECT_EQ(vid.video_memory[0x2000 + 11], 0x55);
}

TEST_F(CgaDraw, ScreenFillsGoThroughTheRowInterleave)
{
    gfx_select_target(screen);
    // Pixel 8 is byte 2. Row 1 opens the odd bank at 0x2000, and row 2 is the second row of the
    // even bank, at 80.
    gfx_fill_rect(8, 1, 4, 2, 0x55);
    EXPECT_EQ(vid.video_memory[0x2000 + 2], 0x55);  // row 1
    EXPECT_EQ(vid.video_memory[80 + 2], 0x55);      // row 2
    EXPECT_EQ(vid.video_memory[2], 0x00);
}

TEST_F(CgaDraw, LinesOrTheirPixelsIn)
{
    buffer_bytes()[0] = 0x01;
    gfx_draw_line(0, 0, 3, 3, 0x00);  // diagonal: the colour is not used
    // Pixel 0 adds 0xC0 to the 0x01 already there, so a plain store would lose pixel 3.
    EXPECT_EQ(buffer_bytes()[0], 0xC1);
    EXPECT_EQ(buffer_bytes()[BUF_W], 0x30);
    EXPECT_EQ(buffer_bytes()[3 * BUF_W], 0x03);
    // Horizontal: 6 pixels from 3 in colour 2, over three bytes.
    gfx_draw_line(3, 5, 8, 5, 0xAA);
    // Both ends are drawn: pixel 3, then 4 to 7, then 8.
    EXPECT_EQ(buffer_bytes()[5 * BUF_W], 0x02);
    EXPECT_EQ(buffer_bytes()[5 * BUF_W + 1], 0xAA);
    EXPECT_EQ(buffer_bytes()[5 * BUF_W + 2], 0x80);
    // Within one byte.
    gfx_draw_line(5, 6, 6, 6, 0xFF);
    EXPECT_EQ(buffer_bytes()[6 * BUF_W + 1], 0x3C);
    // Vertical, cut to the clip rows.
    gfx_set_clip(buffer, 0, BUF_W, 8, 10);
    gfx_draw_line(2, 0, 2, 20, 0xFF);
    EXPECT_EQ(buffer_bytes()[7 * BUF_W], 0x00);
    EXPECT_EQ(buffer_bytes()[8 * BUF_W], 0x0C);
    EXPECT_EQ(buffer_bytes()[9 * BUF_W], 0x0C);
    EXPECT_EQ(buffer_bytes()[10 * BUF_W], 0x00);
}

TEST_F(CgaDraw, LineSpansReadTheirTables)
{
    cga_put_tables(cga_uneven_tables());
    // From pixel 1 the left count is 2 here: a 2-pixel span is not inside
    // its byte, so it takes the whole left mask and one byte more.
    gfx_draw_line(1, 0, 2, 0, 0xFF);
    EXPECT_EQ(buffer_bytes()[0], 0x3F);
    // The vertical line's pixel mask is a table entry too; an exact one for pixel 1 would be 0x30.
    gfx_draw_line(5, 2, 5, 20, 0xFF);
    EXPECT_EQ(buffer_bytes()[2 * BUF_W + 1], 0x3C);
}

TEST_F(CgaDraw, TextStartsAtTheCursorRoundedToFourPixels)
{
    gfx_font font;
    font.height = 2;
    gfx_put_font(font);
    gfx_put_glyph(font, 'A', 0xE800, {0x81, 0xF0});
    cga_put_tables(cga_uneven_tables());
    gfx_set_text_colours(2, 1);
    gfx_draw_text("A", 6, 3);
    // Row 0: 0x81 expands (uneven) to 0xC00F: fg 0xA5AA there, bg 0x5555
    // elsewhere.
    const uint16_t e0 = 0xC00F, fg = 0xA5AA, bg = 0x5555;
    // Set bits choose foreground: 0x800A from 0xA5AA and 0x1550 from 0x5555 make 0x955A, high byte
    // on the left.
    const uint16_t v0 = uint16_t((fg & e0) | (bg & ~e0));
    EXPECT_EQ(buffer_bytes()[3 * BUF_W + 1], uint8_t(v0 >> 8));
    EXPECT_EQ(buffer_bytes()[3 * BUF_W + 2], uint8_t(v0));
    const uint16_t e1 = 0xFF00;
    const uint16_t v1 = uint16_t((fg & e1) | (bg & ~e1));
    EXPECT_EQ(buffer_bytes()[4 * BUF_W + 1], uint8_t(v1 >> 8));
    EXPECT_EQ(buffer_bytes()[4 * BUF_W + 2], uint8_t(v1));
    EXPECT_EQ(buffer_bytes()[3 * BUF_W], 0);
    // Only the drawing position is rounded; the cursor advances from the 6 it was given.
    EXPECT_EQ(img_get(P_text_x), 6 + font.advance);
}

TEST_F(CgaDraw, DissolveStartsEachRowWithTheNextMask)
{
    cga_picture p = cga_uneven_picture(3, 14, 5);
    p.own_x = 2;
    p.own_y = 1;
    const farptr pic = cga_put_picture(far_make(0x6000, 0), p);
    scramble(9);
    // Bits outside the mask must keep the old target, so the check needs a copy from before the
    // call.
    std::vector<uint8_t> before(buffer_bytes(), buffer_bytes() + BUF_W * BUF_H);
    gfx_dissolve(pic, 7);
    // Rows in the order of the row groups, last group first; the counter
    // starts at the step.
    int counter = 7;
    // Groups step by 12 rows, so with 14 rows a group starting at 0 also covers row 12.
    for (int g = 11; g >= 0; --g)
        for (int r = tables.dissolve_rows[size_t(g)]; r < p.h; r += 12) {
            // The counter runs on across groups and wraps at 8: masks 7, 0, 1 and so on.
            uint8_t mask = tables.dissolve_masks[size_t(counter++ & 7)];
            for (int c = 0; c < p.w; ++c) {
                const size_t at = size_t(1 + r) * BUF_W + 2 + c;
                const uint8_t src = p.data[size_t(r) * p.w + c];
                EXPECT_EQ(buffer_bytes()[at], uint8_t((src & mask) | (before[at] & ~mask))) << r << "," << c;
                // The mask rotates right one bit for each byte, 0x81 becoming 0xC0.
                mask = uint8_t((mask >> 1) | (mask << 7));
            }
        }
    // Column 5 is the first byte right of the picture, which covers columns 2 to 4.
    EXPECT_EQ(buffer_bytes()[1 * BUF_W + 5], before[1 * BUF_W + 5]);
}

TEST_F(CgaDraw, GrabsReadTheScreenThroughItsRule)
{
    gfx_select_target(screen);
    gfx_fill_rect(8, 3, 8, 2, 0x55);
    // A screen row table entry pointing past the card's memory.
    mem_wr16(0x10000 + CGA_SCREEN_ROWS_AT + 2 * 199, 0x9000);
    gfx_select_target(buffer);
    // Copies two bytes by two rows from pixel (8, 3) of the screen to pixel (4, 1) of the buffer.
    gfx_grab_screen(8, 3, 4, 1, 2, 2);
    EXPECT_EQ(buffer_bytes()[BUF_W + 1], 0x55);
    EXPECT_EQ(buffer_bytes()[2 * BUF_W + 2], 0x55);
    EXPECT_EQ(buffer_bytes()[BUF_W + 3], 0x00);
    gfx_grab_screen(0, 199, 0, 10, 1, 1);
    // A read that no memory answers gives 0xFF, and the grab stores it like any other byte.
    EXPECT_EQ(buffer_bytes()[10 * BUF_W], 0xFF);

    cga_picture p = cga_uneven_picture(2, 2, 3);
    const farptr pic = cga_put_picture(far_make(0x6000, 0), p);
    gfx_select_target(screen);
    // Pixel 9 rounds down to byte 2; a shifted grab would pull in empty pixel 16 and spoil the
    // last byte.
    grab_into_sprite_raw(pic, 9, 3);
    EXPECT_EQ(mem[far_linear(pic) + 16], 0x55);
    EXPECT_EQ(mem[far_linear(pic) + 19], 0x55);
}

}  // namespace
