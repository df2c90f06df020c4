/*
 * Checks the sprite data that sprites_init builds, reading it back word by word through
 * sprite_word. Each test first stores what the sprites are laid out from, a knob shape and a car
 * with bar or needle gauges, and only then calls sprites_init. From there the tests follow the
 * data through its life: segments packed one after another in a sprite's area, the knob moved or
 * parked by rewriting its control words, and the blocks released by sprites_free.
 */
#include "cockpit_setup.h"
#include "files.h"

namespace {

class Sprites : public CockpitTest {
protected:
    // A knob of rows rows and four planes whose every word is different.
    void knob(int rows)
    {
        // Plane, row and column sit in separate digits, so a misplaced word tells where it came
        // from: p 3, r 2, c 1 gives 0x4000 + 0x20 + 2 = 0x4022. Even 80 rows add at most 0x4F0,
        // which stays below the plane digit.
        var_set(V_knob_shape, put_shape_by(2, rows, 4, 0, 0, [](int p, int r, int c) {
                    return uint16_t(0x1000 * (p + 1) + 0x10 * r + c + 1);
                }));
    }
};

// One call of sprite_set_segment and the two words it must leave. The pos word has the start
// line's low byte above x >> 1. The ctl word has the end line's low byte above the flags: 0x80 for
// attached, 4 and 2 for bit 8 of the start and end lines, 1 for an odd x.
struct ctl_case {
    int x, y, y_end;
    bool attach;
    int16_t base;
    uint16_t pos, ctl;
};

TEST_F(Sprites, ControlWordsCarryTheNinthBitsAndTheOddColumn)
{
    knob(3);
    put_bar_car(car, {});
    sprites_init();
    const ctl_case cases[] = {
        {301, 300, 320, false, 0, 0x2C96, 0x4007},   // y and y_end past 255, odd x
        {200, 100, 356, true, 0, 0x6464, 0x6482},    // only y_end past 255, attached
        {-3, 50, 60, false, 0, 0x31FE, 0x3C01},      // x >> 1 keeps its sign
        {129, 310, 330, false, 20, 0x2240, 0x3607},  // both reduced by the base
        {513, 0, 4, false, 0, 0x0100, 0x0401},       // x >> 1 reaches the line byte
    };
    for (const ctl_case& c : cases) {
        // The base is subtracted before the lines are split into bytes and ninth bits: 310 - 20 =
        // 290 = 0x122 gives the line byte 0x22 and the flag 4.
        var_set(V_sprite_y_base, c.base);
        sprite_set_segment(13, c.x, c.y, c.y_end, c.attach, 3);
        EXPECT_EQ(sprite_word(3, 13), c.pos) << c.x << "," << c.y;
        EXPECT_EQ(sprite_word(3, 14), c.ctl) << c.x << "," << c.y;
    }
}

TEST_F(Sprites, InitLaysOutTheMarkerAndPacksTheKnobHalves)
{
    knob(3);
    put_bar_car(car, {});
    sprites_init();
    const auto marker = control_words(228, 164, 168, false);
    for (int s = 0; s < 8; s++) {
        // An area is 250 bytes, or 125 words, and the eight areas lie back to back in one block,
        // so writing past one would land in the next sprite.
        EXPECT_EQ(var_get(V_sprite_data, s), var_get(V_sprite_data, 0) + 250u * uint32_t(s));
        if (s < 4) {
            EXPECT_EQ(var_get(V_sprite_fill, s), 0) << "no needles with bar gauges";
            continue;
        }
        EXPECT_EQ(sprite_word(s, 0), marker.first);
        EXPECT_EQ(sprite_word(s, 1), marker.second);
        EXPECT_EQ(var_get(V_knob_segment, s - 4), 10);
        // The marker takes 2 control words and 4 rows of 2, hence 10; the knob adds 2 control
        // words and 3 rows of 2, which makes 18. The closing zeros at words 18 and 19 are not
        // counted in the fill.
        EXPECT_EQ(var_get(V_sprite_fill, s), 10 + 3 * 2 + 2);
        const uint16_t dot[4] = {0x6000, 0xF000, 0xF000, 0x6000};
        for (int r = 0; r < 4; r++) {
            EXPECT_EQ(sprite_word(s, 2 + 2 * r), s == 7 ? dot[r] : 0);
            EXPECT_EQ(sprite_word(s, 3 + 2 * r), s == 7 ? dot[r] : 0);
        }
        // sprites 4 and 6 carry planes 0-1, 5 and 7 planes 2-3; 4 and 5
        // the left column, 6 and 7 the right
        const int first_plane = (s & 1) ? 2 : 0, column = s >= 6 ? 1 : 0;
        // Image words start at 12, behind the knob's control words at 10 and 11. For sprite 7, row
        // 2, n 1 the word is 17 and must hold plane 3, column 1: 0x4022.
        for (int r = 0; r < 3; r++)
            for (int n = 0; n < 2; n++)
                EXPECT_EQ(sprite_word(s, 12 + 2 * r + n), 0x1000 * (first_plane + n + 1) + 0x10 * r + column + 1)
                    << "sprite " << s << " row " << r;
        EXPECT_EQ(sprite_word(s, 18), 0) << "the list ends";
        EXPECT_EQ(sprite_word(s, 19), 0);
    }
    EXPECT_EQ(sprite_dma, 1);
    EXPECT_EQ(g_sim_hooks.knob_sprites_show, knob_sprites_place);
    EXPECT_EQ(g_sim_hooks.knob_sprites_hide, knob_sprites_park);
    EXPECT_EQ(var_get(V_needle_image), 0u);
}

TEST_F(Sprites, NeedleGaugesGetTheirSegmentsAndImage)
{
    knob(3);
    NeedleGauges g;
    put_needle_car(car, g);
    sprites_init();
    for (int needle = 0; needle < 2; needle++) {
        const int x = g.origin[size_t(needle)][0] + 128, y = g.origin[size_t(needle)][1] + 44;
        for (int half = 0; half < 2; half++) {
            const int s = 2 * needle + half;
            // A needle is 32 pixels wide, so it takes two sprites 16 pixels apart; 2 control words
            // and 51 rows of 2 words give the fill of 104.
            const auto w = control_words(x + 16 * half, y, y + 51, false);
            EXPECT_EQ(sprite_word(s, 0), w.first) << s;
            EXPECT_EQ(sprite_word(s, 1), w.second) << s;
            EXPECT_EQ(var_get(V_sprite_fill, s), 104);
        }
    }
    // The image has a 16-byte header and then one plane of 51 rows by 4 bytes, 204 in all. The
    // bitmap must point past the header, and the rastport at the bitmap.
    const uint32_t image = var_get(V_needle_image), bitmap = var_get(V_needle_bitmap);
    EXPECT_EQ(amem_rd16(image), 4);
    EXPECT_EQ(amem_rd16(image + 2), 51);
    EXPECT_EQ(amem_rd16(image + 12), 1);
    EXPECT_EQ(amem_rd16(image + 14), 204);
    EXPECT_EQ(amem_rd32(bitmap + BitMap::Planes), image + 16);
    EXPECT_EQ(amem_rd16(bitmap + BitMap::Rows), 51);
    EXPECT_EQ(amem_rd32(var_get(V_needle_rastport) + RastPort::BitMap), bitmap);
    EXPECT_EQ(amem_rd8(var_get(V_needle_rastport) + RastPort::FgPen), 1);
}

TEST_F(Sprites, ATallKnobStaysInsideItsArea)
{
    knob(80);
    put_bar_car(car, {});
    sprites_init();
    const uint32_t block = var_get(V_sprite_data, 0);
    // 125 words an area: 10 for the marker, 2 control words, 55 rows, and
    // the two words that end the list
    EXPECT_EQ(var_get(V_sprite_fill, 4), 10 + 2 + 2 * 55);
    EXPECT_EQ(sprite_word(4, 12 + 2 * 54), 0x1000 + 0x10 * 54 + 1) << "the last row that fits";
    EXPECT_EQ(sprite_word(4, 122), 0);
    EXPECT_EQ(sprite_word(4, 123), 0);
    const auto marker = control_words(228, 164, 168, false);
    for (int s = 5; s < 8; s++) EXPECT_EQ(sprite_word(s, 0), marker.first) << "sprite " << s << " is intact";
    EXPECT_EQ(sprite_word(7, 2), 0x6000);
    EXPECT_EQ(mem_block_bytes(block), 2000u) << "the block's guard behind sprite 7 is intact";
    // Placing has to use the 55 rows that were stored, so the end line is 100 + 55 = 155; with the
    // shape's 80 rows the sprite would run on past its own data.
    knob_sprites_place(240, 100);
    EXPECT_EQ(sprite_word(4, 11), control_words(240, 100, 155, false).second) << "only the rows held are shown";
}

TEST_F(Sprites, ARowTakesTwoPlanesAtMost)
{
    knob(3);
    put_bar_car(car, {});
    sprites_init();
    const uint32_t three = put_shape_by(1, 2, 3, 0, 0, [](int p, int r, int) { return uint16_t(0x100 * (p + 1) + r); });
    // Mask 0x7 asks for three planes but a row has room for two words, so plane 2 is dropped. The
    // result is the new fill: 2 control words and 2 rows of 2.
    EXPECT_EQ(shape_to_sprite_segment(three, 2, 0x7, 0), 2 + 2 * 2);
    EXPECT_EQ(var_get(V_sprite_fill, 2), 6);
    EXPECT_EQ(sprite_word(2, 2), 0x100);
    EXPECT_EQ(sprite_word(2, 3), 0x200);
    EXPECT_EQ(sprite_word(2, 4), 0x101) << "row 1 keeps plane 0, not plane 2";
    EXPECT_EQ(sprite_word(2, 5), 0x201);
    // The second segment starts at the old fill of 6, with control words at 6 and 7 and its first
    // row at 8.
    EXPECT_EQ(shape_to_sprite_segment(three, 2, 0x6, 0), 6 + 6) << "planes 1 and 2, after the first segment";
    EXPECT_EQ(sprite_word(2, 8), 0x200);
    EXPECT_EQ(sprite_word(2, 9), 0x300);
}

TEST_F(Sprites, TheKnobIsPlacedAsTwoAttachedPairsAndParkedOutOfSight)
{
    knob(3);
    put_bar_car(car, {});
    sprites_init();
    g_sim_hooks.knob_sprites_show(301, 120);
    for (int i = 0; i < 4; i++) {
        // The right half starts 16 pixels on, at 317, and the odd sprite of each pair has the
        // attach bit.
        const auto w = control_words(i < 2 ? 301 : 317, 120, 123, i & 1);
        EXPECT_EQ(sprite_word(4 + i, 10), w.first) << i;
        EXPECT_EQ(sprite_word(4 + i, 11), w.second) << i;
    }
    EXPECT_EQ(sprite_word(4, 0), control_words(228, 164, 168, false).first) << "the marker segment stays";
    g_sim_hooks.knob_sprites_hide();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(sprite_word(4 + i, 10), 0x2C00) << i;
        EXPECT_EQ(sprite_word(4 + i, 11), (i & 1 ? 0x80 : 0) | 4) << i;
    }
}

TEST_F(Sprites, FreeingStopsSpriteDmaAndForgetsTheBlocks)
{
    knob(3);
    put_needle_car(car, {});
    sprites_init();
    // The addresses are saved before the call because sprites_free clears the variables that hold
    // them.
    const uint32_t blocks[4] = {var_get(V_sprite_data, 0), var_get(V_needle_image), var_get(V_needle_rastport),
                                var_get(V_needle_bitmap)};
    for (uint32_t b : blocks) ASSERT_NE(mem_block_bytes(b), 0u);
    sprites_free();
    EXPECT_EQ(sprite_dma, 0);
    for (uint32_t b : blocks) EXPECT_EQ(mem_block_bytes(b), 0u) << "freed";
    for (int s = 0; s < 8; s++) EXPECT_EQ(var_get(V_sprite_data, s), 0u);
    EXPECT_EQ(var_get(V_needle_image), 0u);
    EXPECT_EQ(var_get(V_needle_rastport), 0u);
    EXPECT_EQ(var_get(V_needle_bitmap), 0u);
    EXPECT_EQ(g_sim_hooks.knob_sprites_show, nullptr);
    EXPECT_EQ(g_sim_hooks.wheel_marker, nullptr);
}

}  // namespace
