#include "gfx_test.h"

namespace {

class GfxText : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        gfx_put_font(font);
        gfx_put_glyph(font, 'A', 0xE300, glyph);
        gfx_put_glyph(font, 'B', 0xE310, {0x0F, 0xF0, 0x3C});
    }
    gfx_font font;
    std::vector<uint8_t> glyph = {0xB3, 0x5A, 0x81};
};

// The 8 x 3 cell of glyph A at byte column col, first row top: fg where the
// glyph has a 1 bit, bg elsewhere.
void expect_cell(farptr desc, int col, int top, const std::vector<uint8_t>& glyph, int fg, int bg)
{
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 8; ++i) {
            const int want = (glyph[r] >> (7 - i)) & 1 ? fg : bg;
            ASSERT_EQ(gfx_target_pixel(desc, col * 8 + i, top + r), want) << "row " << r << " pixel " << i;
        }
}

TEST_F(GfxText, CursorRoundsToABytePositionAndLineBreaksGoToTheMargin)
{
    gfx_set_text_colours(0x0E, 0x03);
    gfx_set_text_cursor(13, 2);
    gfx_draw_text_at_cursor("A\rA\nZ");
    expect_cell(screen, 1, 2, glyph, 0x0E, 0x03);
    expect_cell(screen, 0, 7, glyph, 0x0E, 0x03);  // margin 4: byte column 0
    // The line feed goes back to the margin too; Z has no glyph: skipped.
    EXPECT_EQ(img_get(P_text_x), 4);
    EXPECT_EQ(img_get(P_text_y), 2 + 5 + 5);
    // The last values written: enable_set_reset NOT (fg XOR bg) = F2 with
    // the background's planes for the map mask, set_reset fg AND bg.
    EXPECT_EQ(ega.enable_set_reset, 0);
    EXPECT_EQ(ega.map_mask, 0xF3);
    EXPECT_EQ(ega.set_reset, 0x02);
}

// With the map mask the screen's last glyph write leaves: enable_set_reset
// NOT (fg XOR bg), OR bg when the background has planes the foreground
// lacks (a second pass), else OR fg.
struct colour_pair {
    uint16_t fg, bg;
    uint8_t map_mask;
};
// clang-format off
const colour_pair pairs[] = {{0x0E, 0x01, 0xF1}, {0x0F, 0x03, 0xFF}, {0x05, 0x05, 0xFF},
                             {0x00, 0x0A, 0xFF}, {0x0C, 0x00, 0xFF}, {0x1B, 0x24, 0xE4}};
// clang-format on

TEST_F(GfxText, ForegroundAndBackgroundPairsOnScreenAndBuffer)
{
    const farptr buf = gfx_create_buffer(4, 6, 15);
    for (const colour_pair& c : pairs) {
        SCOPED_TRACE(c.fg);
        for (auto& p : ega.planes)
            std::memset(p, 0xB3, 400);
        gfx_select_target(screen);
        gfx_set_text_colours(c.fg, c.bg);
        gfx_draw_text("A", 16, 1);
        expect_cell(screen, 2, 1, glyph, c.fg & 15, c.bg & 15);
        EXPECT_EQ(ega.map_mask, c.map_mask);

        gfx_select_target(buf);
        gfx_clear_clip(0x06);
        gfx_draw_text("A", 9, 2);
        expect_cell(buf, 1, 2, glyph, c.fg & 15, c.bg & 15);
        EXPECT_EQ(gfx_target_pixel(buf, 0, 2), 0x06);
        EXPECT_EQ(gfx_target_pixel(buf, 16, 2), 0x06);
    }
}

TEST_F(GfxText, CarriageReturnWithAGlyphIsDrawn)
{
    gfx_put_glyph(font, 13, 0xE320, {0xFF, 0x00, 0xFF});
    gfx_set_text_colours(0x07, 0x00);
    gfx_draw_text("\rA", 0, 0);
    expect_cell(screen, 0, 0, {0xFF, 0x00, 0xFF}, 7, 0);
    expect_cell(screen, 1, 0, glyph, 7, 0);  // advance 9: byte column 1
    EXPECT_EQ(img_get(P_text_y), 0);
}

TEST_F(GfxText, NothingWithoutTheFont)
{
    img_set(P_font_kind, 2);
    gfx_set_text_colours(0x0F, 0x01);
    gfx_draw_text("AB", 24, 3);
    for (int o = 0; o < 8000; ++o)
        ASSERT_EQ(plane(0, o), 0);
    EXPECT_EQ(img_get(P_text_x), 24);
    EXPECT_EQ(ega.enable_set_reset, 0);
}

TEST_F(GfxText, CentredText)
{
    gfx_set_text_colours(0x0F, 0x00);
    draw_text_centered("AB", 10);
    expect_cell(screen, 19, 10, glyph, 15, 0);
    EXPECT_EQ(img_get(P_text_x), 152 + 18);
}

TEST_F(GfxText, GlyphPicturesAreXorDrawnAtTheirHotSpot)
{
    gfx_picture cursor = gfx_uneven_picture(1, 2, {0x05, 0, 0, 0});
    cursor.hot_x = 2;
    cursor.hot_y = 1;
    img_set(P_glyph_sprites, 2, 0x3000);
    gfx_put_picture(far_make(0x1000, 0x3000), cursor);
    ega.planes[0][4 * 40 + 1] = 0x0F;
    draw_glyph(10, 5, 2);
    EXPECT_EQ(plane(0, 4 * 40 + 1), 0x0F ^ 0xB3);
    EXPECT_EQ(plane(2, 4 * 40 + 1), 0xB3);
    EXPECT_EQ(plane(2, 5 * 40 + 1), cursor.data[1]);
    draw_glyph(10, 5, 2);
    EXPECT_EQ(plane(0, 4 * 40 + 1), 0x0F);
    EXPECT_EQ(plane(2, 5 * 40 + 1), 0);
}

}  // namespace
