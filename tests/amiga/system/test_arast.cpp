/*
 * Checks the raster drawing calls by running them on a small bitmap in the emulated memory and
 * reading pixels back. The fixture builds a 48 by 30 view of three planes and a raster port
 * pointing at it; a test sets pens, mode or pattern in the port, draws, and compares the result
 * through px() or lit(). Some tests read or write the port's fields directly in memory, as the
 * calls share their state through that structure. The scrolling test swaps in a larger bitmap, and
 * the last test reads the font's rows without any port.
 */
#include "agfx.h"
#include "agfx_builder.h"
#include "amem.h"
#include "arast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class Raster : public testing::Test {
protected:
    void SetUp() override
    {
        // The image has to come first: the view and the raster port are placed in it, and v_ and
        // rp_ keep addresses into it.
        agfx_fresh_image();
        vp_def d;
        d.depth = 3, d.width = 48, d.height = 30;
        build_view({d}, &v_);
        rp_ = put_in_image(bytes(RastPort::size, 0));
        gfx_InitRastPort(rp_);
        // Drawing finds its target through this field, so a test can redirect the port, or leave
        // it without a bitmap, by writing another value here.
        amem_wr32(rp_ + RastPort::BitMap, v_[0].bitmap);
    }
    int px(int x, int y) const { return get_pixel(v_[0], x, y); }
    // Collects the positions whose pen is not 0. The pens themselves are not recorded, so a test
    // that cares about the colour also asks px().
    std::set<std::pair<int, int>> lit() const
    {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 48; x++)
                if (px(x, y)) s.insert({x, y});
        return s;
    }
    std::vector<built_vp> v_;
    uint32_t rp_;
};

using points = std::set<std::pair<int, int>>;

TEST_F(Raster, LinesPlotTheirStepsAndEndWhereTheyAsk)
{
    gfx_SetAPen(rp_, 5);
    gfx_Move(rp_, 0, 0);
    gfx_Draw(rp_, 5, 2);
    // The minor axis is rounded to the nearest step: y = 2x/5 gives 0, 0.4, 0.8, 1.2, 1.6, 2,
    // which become 0, 0, 1, 1, 2, 2. Both end points are drawn.
    EXPECT_EQ(lit(), (points{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    EXPECT_EQ(px(2, 1), 5);
    EXPECT_EQ(int16_t(amem_rd16(rp_ + RastPort::cp_x)), 5);
    EXPECT_EQ(int16_t(amem_rd16(rp_ + RastPort::cp_y)), 2);
    // 48 pixels are 6 bytes a row, times 30 rows, times 3 planes. One call clears the whole bitmap
    // because the planes lie one after another from planes[0].
    amem_set(v_[0].planes[0], 0, 6 * 30 * 3);
    gfx_Move(rp_, 10, 10);
    gfx_Draw(rp_, 10, 10);
    EXPECT_EQ(lit(), (points{{10, 10}}));
    gfx_Move(rp_, 20, 3);
    gfx_Draw(rp_, 18, 8);  // steep and leftwards
    EXPECT_EQ(lit(), (points{{10, 10}, {20, 3}, {20, 4}, {19, 5}, {19, 6}, {18, 7}, {18, 8}}));
}

TEST_F(Raster, LinePatternRestartsWithEveryDraw)
{
    gfx_SetAPen(rp_, 1);
    gfx_SetDrMd(rp_, JAM1);
    // The pattern is used from its top bit: four pixels on, four off, and so on. Along x from 0 to
    // 9 that lights 0 to 3, 8 and 9.
    amem_wr16(rp_ + RastPort::LinePtrn, 0xF0F0);
    gfx_Move(rp_, 0, 4);
    gfx_Draw(rp_, 9, 4);
    gfx_Draw(rp_, 9, 13);
    points want;
    for (int x : {0, 1, 2, 3, 8, 9}) want.insert({x, 4});
    // The second line starts the pattern again at (9, 4), so y 4 to 7 are lit, 8 to 11 are not,
    // and 12 and 13 are. Had it carried on from the tenth bit, other rows would be lit. The shared
    // point (9, 4) is already in the set from the first line.
    for (int y : {5, 6, 7, 12, 13}) want.insert({9, y});
    EXPECT_EQ(lit(), want);
}

// One row of the drawing mode table: source is the pattern bit under the pixel, before the pen
// already there, and after the pen expected once the line is drawn.
struct mode_case {
    const char* what;
    uint8_t mode;
    bool source;
    int before, after;  // FgPen 6, BgPen 3, mask 0xFF
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const mode_case& c, std::ostream* os) { *os << c.what; }

class DrawModes : public Raster, public testing::WithParamInterface<mode_case> {};

TEST_P(DrawModes, OnePixel)
{
    const mode_case& k = GetParam();
    set_pixel(v_[0], 0, 0, k.before);
    gfx_SetAPen(rp_, 6);
    gfx_SetBPen(rp_, 3);
    gfx_SetDrMd(rp_, k.mode);
    // The pattern is all ones or all zeros, so the result does not depend on which of its bits the
    // single pixel takes.
    amem_wr16(rp_ + RastPort::LinePtrn, k.source ? 0xFFFF : 0x0000);
    gfx_Move(rp_, 0, 0);
    // A line to its own starting point still draws one pixel. INVERSVID flips the pattern bit
    // first: with JAM2 a set bit then gives BgPen 3. COMPLEMENT ignores the pens and inverts the
    // planes, so 5 becomes 5 ^ 7 = 2.
    gfx_Draw(rp_, 0, 0);
    EXPECT_EQ(px(0, 0), k.after) << k.what;
}

// The last argument turns what into the test's name, so those strings must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DrawModes,
                         testing::Values(mode_case{"jam1_set", JAM1, true, 1, 6}, mode_case{"jam1_clear", JAM1, false, 1, 1},
                                         mode_case{"jam2_set", JAM2, true, 1, 6}, mode_case{"jam2_clear", JAM2, false, 1, 3},
                                         mode_case{"inv_jam1_set", JAM1 | INVERSVID, true, 1, 1},
                                         mode_case{"inv_jam1_clear", JAM1 | INVERSVID, false, 1, 6},
                                         mode_case{"inv_jam2_set", JAM2 | INVERSVID, true, 1, 3},
                                         mode_case{"comp_set", COMPLEMENT, true, 5, 2},
                                         mode_case{"comp_clear", COMPLEMENT | JAM2, false, 5, 5},
                                         mode_case{"comp_inv_clear", COMPLEMENT | INVERSVID, false, 5, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Raster, RectFillComplementTwiceRestoresAndMaskLimitsPlanes)
{
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 48; x++) set_pixel(v_[0], x, y, (x * 3 + y) % 8);
    const points before = lit();
    gfx_SetDrMd(rp_, COMPLEMENT);
    gfx_RectFill(rp_, 3, 2, 40, 27);
    // The pixel held (3 * 3 + 2) % 8 = 3, and inverting three planes gives 4. Its neighbour at x =
    // 2 lies just outside the fill and keeps 0.
    EXPECT_EQ(px(3, 2), (11 % 8) ^ 7);
    EXPECT_EQ(px(2, 2), 8 % 8);
    gfx_RectFill(rp_, 3, 2, 40, 27);
    EXPECT_EQ(lit(), before);
    gfx_SetDrMd(rp_, JAM1 | INVERSVID);
    gfx_RectFill(rp_, 0, 0, 47, 29);
    EXPECT_EQ(lit(), before) << "JAM1 with INVERSVID draws nothing";
    gfx_SetDrMd(rp_, JAM2);
    gfx_SetAPen(rp_, 6);
    amem_wr8(rp_ + RastPort::Mask, 0x01);
    gfx_RectFill(rp_, 4, 5, 4, 5);
    // The pixel was (12 + 5) % 8 = 1. Pen 6 has bit 0 clear, so writing plane 0 alone turns 1 into
    // 0, while planes 1 and 2 are left as they were.
    EXPECT_EQ(px(4, 5), 0) << "only plane 0 written, with bit 0 of pen 6";
    gfx_RectFill(rp_, 9, 9, 8, 9);  // xmax < xmin: nothing
    EXPECT_EQ(px(8, 9), (24 + 9) % 8);
    gfx_RectFill(rp_, -5, 28, 100, 40);  // clipped to the bitmap
    EXPECT_EQ(px(47, 29) & 1, 0);
}

TEST_F(Raster, TextSitsOnTheBaselineAndAdvances)
{
    gfx_SetAPen(rp_, 7);
    gfx_SetDrMd(rp_, JAM1);
    gfx_Move(rp_, 2, 6);
    // Character 1 has no glyph of its own and is drawn as the box.
    const char text[] = "A\x01";
    gfx_Text(rp_, text, 2);
    EXPECT_EQ(int16_t(amem_rd16(rp_ + RastPort::cp_x)), 18);
    const uint8_t a[8] = {0x18, 0x3C, 0x3C, 0x66, 0x7E, 0xC3, 0xC3, 0x00};
    const uint8_t box[8] = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};
    for (int r = 0; r < 8; r++)
        for (int b = 0; b < 8; b++) {
            // The baseline is row 6 of the cell, so a pen at y = 6 puts row 0 of the glyph at y =
            // 0. Bit 7 is the leftmost pixel.
            EXPECT_EQ(px(2 + b, r) != 0, ((a[r] >> (7 - b)) & 1) != 0) << "A row " << r << " bit " << b;
            EXPECT_EQ(px(10 + b, r) != 0, ((box[r] >> (7 - b)) & 1) != 0) << "box row " << r << " bit " << b;
        }
    EXPECT_EQ(px(4, 1), 7);
    amem_set(v_[0].planes[0], 0, 6 * 30 * 3);
    gfx_Move(rp_, 0, 0);
    gfx_Text(rp_, "g", 1);  // rows 0-5 above the bitmap
    // With the baseline at y = 0, rows 6 and 7 of the glyph remain: 0xC6 lights x 0, 1, 5 and 6,
    // and 0x7C lights x 1 to 5.
    EXPECT_EQ(lit(), (points{{0, 0}, {1, 0}, {5, 0}, {6, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    gfx_Text(rp_, "g", 0);
    EXPECT_EQ(int16_t(amem_rd16(rp_ + RastPort::cp_x)), 8);
    EXPECT_EQ(gfx_TextLength(rp_, "abc", 3), 24);
    amem_wr32(rp_ + RastPort::BitMap, 0);
    gfx_Text(rp_, "xyz", 3);
    // The pen stood at 8 after the single 'g', and three characters of 8 pixels bring it to 32.
    EXPECT_EQ(int16_t(amem_rd16(rp_ + RastPort::cp_x)), 32) << "without a bitmap the pen still moves";
}

// Text, fills and lines that reach below the bitmap draw its last row and
// nothing past it: neither into the next plane nor into whatever follows
// the last one.
TEST_F(Raster, NothingIsDrawnBelowTheLastRow)
{
    points glyph;  // 'g' on the baseline 29: its rows 2 to 6, row 7 below
    for (int r = 2; r < 7; r++)
        for (int b = 0; b < 8; b++)
            if ((font8_row('g', r) >> (7 - b)) & 1) glyph.insert({3 + b, 23 + r});
    // clang-format off
    const struct {
        const char* what;
        void (*draw)(uint32_t rp);
        points want;
    } cases[] = {
        {"text",
         [](uint32_t rp) {
             gfx_Move(rp, 3, 29);
             gfx_Text(rp, "g", 1);
         },
         glyph},
        {"fill", [](uint32_t rp) { gfx_RectFill(rp, 40, 29, 44, 31); },
         {{40, 29}, {41, 29}, {42, 29}, {43, 29}, {44, 29}}},
        {"line",
         [](uint32_t rp) {
             gfx_Move(rp, 20, 27);
             gfx_Draw(rp, 20, 31);
         },
         {{20, 27}, {20, 28}, {20, 29}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        amem_set(v_[0].planes[0], 0, 6 * 30 * 3);
        gfx_SetAPen(rp_, 7);
        gfx_SetDrMd(rp_, JAM1);
        // Taken after the pen and mode are set, so those writes to the port do not count as
        // differences.
        const std::vector<uint8_t> before(amem, amem + AMEM_SIZE);
        c.draw(rp_);
        // This must run before the planes are put back below, which wipes out what was drawn.
        EXPECT_EQ(lit(), c.want) << c.what;
        // Every byte but the bitmap's and the pen's position, which moves,
        // is as it was.
        amem_put(rp_ + RastPort::cp_x, before.data() + rp_ + RastPort::cp_x, 4);
        for (int p = 0; p < 3; p++) amem_put(v_[0].planes[p], before.data() + v_[0].planes[p], 6 * 30);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), amem)) << c.what;
    }
}

TEST_F(Raster, ScrollRasterMovesInsideTheRectangleAndFillsWithTheBackground)
{
    vp_def d;
    d.depth = 2;
    std::vector<built_vp> big;
    build_view({d}, &big);
    amem_wr32(rp_ + RastPort::BitMap, big[0].bitmap);
    gfx_SetBPen(rp_, 2);
    for (int y = 0; y < 200; y++)
        for (int x = y % 7; x < 320; x += 7) set_pixel(big[0], x, y, 1 + y % 3);
    auto colour_at = [&](int x, int y) { return get_pixel(big[0], x, y); };
    auto orig = [](int x, int y) { return (x - y % 7) % 7 == 0 && x >= y % 7 ? 1 + y % 3 : 0; };
    // A positive distance moves the contents up: row y takes row y + 1, and row 23, which has
    // nothing left to take, is filled with BgPen 2.
    gfx_ScrollRaster(rp_, 0, 1, 0, 0, 319, 23);
    for (int y = 0; y < 23; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(colour_at(x, y), orig(x, y + 1)) << x << "," << y;
    for (int x = 0; x < 320; x++) ASSERT_EQ(colour_at(x, 23), 2);
    EXPECT_EQ(colour_at(24 % 7, 24), orig(24 % 7, 24)) << "outside the rectangle";
    // Every pixel is written again, zeros included, because the first scroll left its own rows
    // behind.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) set_pixel(big[0], x, y, orig(x, y));
    // A negative distance moves the contents down: rows 0 to 39 land on 160 to 199, and the 160
    // rows above become background.
    gfx_ScrollRaster(rp_, 0, -160, 0, 0, 319, 199);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(colour_at(x, y), y < 160 ? 2 : orig(x, y - 160)) << x << "," << y;
    gfx_ScrollRaster(rp_, 3, 0, 10, 10, 5, 20);  // xmin > xmax: nothing
    EXPECT_EQ(colour_at(10, 170), orig(10, 10));
}

TEST_F(Raster, FontIsOpenedCountedAndSet)
{
    const uint32_t f = amem_rd32(rp_ + RastPort::Font);
    EXPECT_EQ(amem_rd16(f + TextFont::Accessors), 1);
    EXPECT_EQ(gfx_OpenFont(0x1234), f);
    EXPECT_EQ(amem_rd16(f + TextFont::YSize), 8);
    EXPECT_EQ(amem_rd8(f + TextFont::Flags), 0x41);
    EXPECT_EQ(amem_rd8(f + TextFont::HiChar), 255);
    EXPECT_EQ(amem_rd16(f + TextFont::Accessors), 2);
    gfx_CloseFont(f + 2);
    gfx_CloseFont(f);
    gfx_CloseFont(f);
    // By this third close of f the count is already 0 and must stay there; an unsigned word taken
    // below zero would read 65535.
    gfx_CloseFont(f);
    EXPECT_EQ(amem_rd16(f + TextFont::Accessors), 0);
    // The 3 is a marker: setting font 0 must leave it alone, while setting the real font replaces
    // it with 8.
    amem_wr16(rp_ + RastPort::TxHeight, 3);
    gfx_SetFont(rp_, 0);
    EXPECT_EQ(amem_rd16(rp_ + RastPort::TxHeight), 3);
    gfx_SetFont(rp_, f);
    EXPECT_EQ(amem_rd16(rp_ + RastPort::TxHeight), 8);
    EXPECT_EQ(amem_rd16(rp_ + RastPort::TxWidth), 8);
}

TEST(Font8, TheGivenGlyphsAndTheCell)
{
    const struct {
        char c;
        uint8_t rows[8];
    } given[] = {{'!', {0x18, 0x3C, 0x3C, 0x18, 0x18, 0x00, 0x18, 0x00}},
                 {'A', {0x18, 0x3C, 0x3C, 0x66, 0x7E, 0xC3, 0xC3, 0x00}},
                 {'g', {0x00, 0x00, 0x3B, 0x66, 0x66, 0x3C, 0xC6, 0x7C}},
                 {'~', {0x72, 0x9C, 0, 0, 0, 0, 0, 0}}};
    for (const auto& g : given)
        for (int r = 0; r < 8; r++) EXPECT_EQ(font8_row(g.c, r), g.rows[r]) << g.c << " row " << r;
    // Rows past the cell of eight read as empty.
    EXPECT_EQ(font8_row('A', 8), 0);
    EXPECT_EQ(font8_row(127, 1), 0x7E);
    EXPECT_EQ(font8_row(31, 2), 0x42);
    // every printable glyph but the space draws something, and capitals
    // leave the descender row empty
    for (int c = 33; c < 127; c++) {
        int bits = 0;
        for (int r = 0; r < 8; r++) bits |= font8_row(c, r);
        EXPECT_NE(bits, 0) << char(c);
    }
    for (int c = 'A'; c <= 'Z'; c++) EXPECT_EQ(font8_row(c, 7), 0) << char(c);
}

}  // namespace
