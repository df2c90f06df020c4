/*
 * Drives the emulated blitter, first through its registers and then through the shape drawing code
 * above it. The register tests fill blit_regs, start blit_run with rows << 6 | words, and read
 * back both the words written and the pointers left behind. The drawing tests build a view and a
 * shape in emulated memory, set the clip and the destination, draw, and compare with pixels worked
 * out on the host. Others check the values prepared for a shifted draw, the search of a shape
 * file, and the arena and mask code. State lives in emulated memory and blit_regs, so each test
 * sets up what it uses.
 */
#include "agfx.h"
#include "agfx_builder.h"
#include "amem.h"
#include "blit.h"
#include "shape.h"
#include "var.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace {

class Blit : public testing::Test {
protected:
    void SetUp() override
    {
        // The buffer goes in after the image is renewed, so that buf_ is an address in the new
        // image.
        agfx_fresh_image();
        buf_ = put_in_image(bytes(0x2000, 0));
    }
    // An address in emulated memory, not a host pointer: go through amem_rd and amem_wr. The
    // 0x2000 bytes start as zero, which tests rely on when they check that a skipped word is still
    // 0.
    uint32_t buf_;
};

TEST_F(Blit, EveryMintermOnConstantChannels)
{
    // In each byte of these three constants, bit i sees A, B and C spell the number i: bit 5 has A
    // = 1, B = 0, C = 1. Output bit i is then bit i of the minterm, and D is the minterm in both
    // bytes, so 0xCA gives 0xCACA.
    const uint32_t a = buf_, b = buf_ + 2, c = buf_ + 4, d = buf_ + 6;
    amem_wr16(a, 0xF0F0);
    amem_wr16(b, 0xCCCC);
    amem_wr16(c, 0xAAAA);
    for (int m = 0; m < 256; m++) {
        blit_regs = {};
        blit_regs.bltcon0 = uint16_t(USEA | USEB | USEC | USED | m);
        blit_regs.bltafwm = blit_regs.bltalwm = 0xFFFF;
        blit_regs.bltapt = a, blit_regs.bltbpt = b, blit_regs.bltcpt = c, blit_regs.bltdpt = d;
        // One row of one word: the row count sits from bit 6 up, the word count in the low six
        // bits.
        blit_run(1 << 6 | 1);
        ASSERT_EQ(amem_rd16(d), m * 0x0101) << "minterm " << m;
        // the same from the data registers with A, B and C off
        blit_regs.bltcon0 = uint16_t(USED | m);
        blit_regs.bltadat = 0xF0F0, blit_regs.bltbdat = 0xCCCC, blit_regs.bltcdat = 0xAAAA;
        // D moves on a word because d already holds the value expected here, and a blit that wrote
        // nothing would pass. It has to be set anew in any case, as the run before advanced it.
        blit_regs.bltdpt = d + 2;
        blit_run(1 << 6 | 1);
        ASSERT_EQ(amem_rd16(d + 2), m * 0x0101) << "minterm " << m << " from data registers";
    }
}

TEST_F(Blit, AreaWithoutSourcesMasksItsEdgeWordsOnEveryRow)
{
    blit_regs = {};
    blit_regs.bltcon0 = uint16_t(USED | 0xF0);  // D = A, from the data register
    blit_regs.bltadat = 0x5AC3;
    blit_regs.bltafwm = 0x0FF0, blit_regs.bltalwm = 0xF00F;
    blit_regs.bltdpt = buf_, blit_regs.bltdmod = 4;
    blit_run(2 << 6 | 3);
    // The first word of a row is 0x5AC3 & 0x0FF0 = 0x0AC0, the last 0x5AC3 & 0xF00F = 0x5003, and
    // the middle one is unmasked. The two zeros after each row are the 4 bytes of modulo, left as
    // they were.
    const uint16_t want[10] = {0x0AC0, 0x5AC3, 0x5003, 0, 0, 0x0AC0, 0x5AC3, 0x5003, 0, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(amem_rd16(buf_ + 2 * uint32_t(i)), want[i]) << i;
    // Two rows of 6 bytes plus 4 of modulo make 20: the modulo is added after the last row too.
    EXPECT_EQ(blit_regs.bltdpt, buf_ + 20);
}

TEST_F(Blit, ShiftsCarryAcrossWordsAndRows)
{
    // two rows of two words on A and on B, A shifted by 4, B by 8
    const uint16_t src[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF1};
    for (int i = 0; i < 4; i++) amem_wr16(buf_ + 2 * uint32_t(i), src[i]);
    blit_regs = {};
    // The shift of A is the top nibble of BLTCON0. The nibble pushed out of one word enters the
    // top of the next, so 0x1234, 0x5678 becomes 0x0123, 0x4567.
    blit_regs.bltcon0 = uint16_t(4 << 12 | USEA | USED | 0xF0);
    blit_regs.bltafwm = blit_regs.bltalwm = 0xFFFF;
    blit_regs.bltapt = buf_;
    blit_regs.bltdpt = buf_ + 0x100;
    blit_run(2 << 6 | 2);
    EXPECT_EQ(amem_rd16(buf_ + 0x100), 0x0123);
    EXPECT_EQ(amem_rd16(buf_ + 0x102), 0x4567);
    EXPECT_EQ(amem_rd16(buf_ + 0x104), 0x89AB) << "the last word of row 0 carries into row 1";
    EXPECT_EQ(amem_rd16(buf_ + 0x106), 0xCDEF);
    // The data register keeps the word as fetched, before the shift.
    EXPECT_EQ(blit_regs.bltadat, 0xDEF1);
    // Minterm 0xCC copies B whatever A holds, so the registers left from the first blit need no
    // clearing. B takes its shift from the top nibble of BLTCON1.
    blit_regs.bltcon0 = uint16_t(USEB | USED | 0xCC);
    blit_regs.bltcon1 = 8 << 12;
    blit_regs.bltbpt = buf_;
    blit_regs.bltdpt = buf_ + 0x200;
    blit_run(2 << 6 | 2);
    EXPECT_EQ(amem_rd16(buf_ + 0x200), 0x0012);
    // The low byte 0xBC of the third word, followed by the high byte 0xDE of the fourth.
    EXPECT_EQ(amem_rd16(buf_ + 0x206), 0xBCDE);
    EXPECT_EQ(blit_regs.bltbdat, 0xDEF1) << "BLTBDAT keeps the last word unshifted";
    EXPECT_EQ(blit_regs.bltbpt, buf_ + 8);
}

TEST_F(Blit, WordMasksAndModulos)
{
    for (int i = 0; i < 8; i++) amem_wr16(buf_ + 2 * uint32_t(i), 0xFFFF);
    blit_regs = {};
    blit_regs.bltcon0 = USEA | USED | 0xF0;
    blit_regs.bltafwm = 0x0FF0;
    blit_regs.bltalwm = 0x3C3C;
    blit_regs.bltapt = buf_;
    blit_regs.bltamod = 2;
    blit_regs.bltdpt = buf_ + 0x100;
    blit_regs.bltdmod = 4;
    blit_run(2 << 6 | 1);  // one-word rows take both masks
    // Both masks apply to the same word: 0x0FF0 & 0x3C3C = 0x0C30.
    EXPECT_EQ(amem_rd16(buf_ + 0x100), 0x0C30);
    EXPECT_EQ(amem_rd16(buf_ + 0x106), 0x0C30) << "the D modulo skips 4 bytes after each row";
    // A advances 2 + 2 bytes a row and D 2 + 4, so after two rows they stand 8 and 12 bytes on.
    EXPECT_EQ(blit_regs.bltapt, buf_ + 8);
    EXPECT_EQ(blit_regs.bltdpt, buf_ + 0x10C);
}

TEST_F(Blit, SizeZeroIs1024RowsOf64Words)
{
    blit_regs = {};
    blit_regs.bltcon0 = USED | 0xFF;
    // A fixed address well away from buf_, because this blit writes 1024 * 128 = 131072 bytes and
    // the buffer has 0x2000. Minterm 0xFF gives ones without a source.
    blit_regs.bltdpt = 0x100000;
    blit_run(0);
    EXPECT_EQ(blit_regs.bltdpt, 0x100000u + 1024 * 128);
    EXPECT_EQ(amem_rd16(0x100000 + 1024 * 128 - 2), 0xFFFF);
}

TEST_F(Blit, ClearAndFillRectangles)
{
    std::vector<built_vp> v;
    build_view({vp_def{}}, &v);
    const uint32_t plane = v[0].planes[0];
    // x is in pixels but the width is in bytes: 40 bytes by 200 lines are the whole plane of 8000.
    // Filling first gives the clear something to remove.
    blit_fill_rect(plane, 0, 0, 40, 200);
    EXPECT_EQ(amem_rd8(plane + 7999), 0xFF);
    blit_clear_rect(plane, 0, 0, 40, 200);
    for (uint32_t i = 0; i < 8000; i++) ASSERT_EQ(amem_rd8(plane + i), 0) << i;
    blit_fill_rect(plane, 37, 3, 4, 2);  // x taken down to 32
    EXPECT_EQ(amem_rd8(plane + 3 * 40 + 3), 0);
    EXPECT_EQ(amem_rd32(plane + 3 * 40 + 4), 0xFFFFFFFFu);
    EXPECT_EQ(amem_rd32(plane + 4 * 40 + 4), 0xFFFFFFFFu);
    EXPECT_EQ(amem_rd8(plane + 4 * 40 + 8), 0);
    EXPECT_EQ(amem_rd8(plane + 5 * 40 + 4), 0);
}

// ---- shapes against a pixel model ----------------------------------------

constexpr int SH = 14;

// sw pixels a row, sw a multiple of 16.
std::vector<uint8_t> shape_pixels(int sw)
{
    std::vector<uint8_t> px(size_t(sw * SH));
    // Colours stay below 32 to fit five planes. At least about a third are 0, the colour a mask
    // leaves transparent, so masked and plain draws give different pictures.
    for (int i = 0; i < sw * SH; i++) px[size_t(i)] = uint8_t((i * 7 + i / 5) % 3 == 0 ? 0 : (i * 13 + 5) % 32);
    return px;
}

shape_def shape_of(const std::vector<uint8_t>& px, int sw)
{
    const int bpr = sw / 8;
    shape_def s{uint16_t(bpr), SH, 11, 22, 5, bytes(size_t(5 * bpr * SH), 0)};
    // Planes follow one another, each bpr * SH bytes, with the leftmost pixel in bit 7. For a
    // 32-pixel shape, plane 1 of pixel 9 in row 2 is byte 56 + 8 + 1 = 65, bit 0x40.
    for (int y = 0; y < SH; y++)
        for (int x = 0; x < sw; x++)
            for (int p = 0; p < 5; p++)
                if ((px[size_t(y * sw + x)] >> p) & 1)
                    s.data[size_t(p * bpr * SH + y * bpr + x / 8)] |= uint8_t(0x80 >> (x & 7));
    return s;
}

// The word kinds must stay after the others: the test tells them apart by k >= word_masked.
enum kind {
    masked,
    plain,
    xored,
    word_masked,
    word_plain,
    word_xored
};

struct shape_case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* what;
    kind k;
    // The place asked for, which may lie outside the clip or be negative. The word kinds take x
    // down to a multiple of 16.
    int x, y;
    int16_t top, bottom, left, right;  // written to clip_rect as they are
    // Where the mask is copied before drawing (0: it stays in its arena). A
    // plain or word-plain case given a place draws with that mask all the
    // same: it tells where a mask stops counting as one.
    uint32_t mask_at = 0;
    int width = 32;  // of the shape, in pixels
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const shape_case& c, std::ostream* os) { *os << c.what; }

class ShapeBlit : public Blit, public testing::WithParamInterface<shape_case> {};

// Draws once through the blitter and once pixel by pixel into a host array, then compares the
// whole screen, so stray writes away from the shape are caught as well as wrong pixels inside it.
TEST_P(ShapeBlit, MatchesThePixelModel)
{
    const shape_case& c = GetParam();
    // The first-word mask keeps pixels n to 15 and the last-word mask pixels 0 to n: for n = 4
    // they are 0x0FFF and 0xF800.
    for (int n = 0; n < 16; n++) {
        var_set(V_first_word_masks, n, 0xFFFF >> n);
        var_set(V_last_word_masks, n, uint16_t(0xFFFF << (15 - n)));
    }
    std::vector<built_vp> v;
    build_view({vp_def{}}, &v);
    std::vector<uint8_t> screen(320 * 200);
    // An uneven background makes a transparent pixel, a wrong shift or a plane left out show up as
    // a wrong colour.
    for (int i = 0; i < 320 * 200; i++) screen[size_t(i)] = uint8_t((i * 5 + i / 320) % 32);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) set_pixel(v[0], x, y, screen[size_t(y * 320 + x)]);
    const int sw = c.width;
    const std::vector<uint8_t> px = shape_pixels(sw);
    const uint32_t shape = put_in_image(make_shape(shape_of(px, sw)));
    const uint32_t arena = arena_new(4096);
    uint32_t mask = make_mask(arena, shape);
    if (c.mask_at != 0) {
        // The header is copied along with the bits, since the mask is addressed from the start of
        // its header.
        for (uint32_t i = 0; i < mask_size(shape); i++) amem_wr8(c.mask_at + i, amem_rd8(mask + i));
        mask = c.mask_at;
    }
    blit_set_dest(v[0].bitmap + BitMap::Planes);
    const int16_t clip[4] = {c.top, c.bottom, c.left, c.right};
    // Stored directly because set_clip may alter the values: it takes a left of 50 down to 48. The
    // order is top, bottom, left, right.
    for (int i = 0; i < 4; i++) var_set(V_clip_rect, i, clip[i]);
    const int16_t x = int16_t(c.x), y = int16_t(c.y);
    switch (c.k) {
    case masked: blit_shape(shape, mask, x, y); break;
    // With mask_at 0 this draws without a mask. With 1983 it passes an address too low to count as
    // a mask, and the model still expects colour 0 to be written.
    case plain: blit_shape(shape, c.mask_at, x, y); break;
    case xored: blit_shape_xor(shape, x, y); break;
    case word_masked: blit_shape_word(shape, mask, x, y); break;
    case word_plain: blit_shape_word(shape, c.mask_at, x, y); break;
    case word_xored: blit_shape_xor_word(shape, x, y); break;
    }
    EXPECT_EQ(var_get(V_clip_rect, 3), c.right) << "the clip comes back";
    const bool word = c.k >= word_masked;
    // A word draw at x = 45 lands at 32.
    const int x0 = word ? (c.x & ~15) : c.x;
    for (int sy = 0; sy < SH; sy++)
        for (int sx = 0; sx < sw; sx++) {
            const int dx = x0 + sx, dy = c.y + sy;
            // Right and bottom are exclusive: a clip with right 112 still shows column 111.
            if (dx < c.left || dx >= c.right || dy < c.top || dy >= c.bottom) continue;
            uint8_t& d = screen[size_t(dy * 320 + dx)];
            const uint8_t s = px[size_t(sy * sw + sx)];
            // XOR flips the planes' bits, a masked draw skips colour 0, and a plain draw writes
            // colour 0 too.
            if (c.k == xored || c.k == word_xored)
                d ^= s;
            else if ((c.k != masked && c.k != word_masked) || s != 0)
                d = s;
        }
    // Counts all wrong pixels but reports the first five, so that a badly misplaced shape does not
    // flood the log.
    int wrong = 0;
    for (int yy = 0; yy < 200; yy++)
        for (int xx = 0; xx < 320; xx++)
            if (get_pixel(v[0], xx, yy) != screen[size_t(yy * 320 + xx)] && wrong++ < 5)
                ADD_FAILURE() << c.what << ": pixel " << xx << "," << yy << " is " << get_pixel(v[0], xx, yy)
                              << ", model " << int(screen[size_t(yy * 320 + xx)]);
    EXPECT_EQ(wrong, 0) << c.what;
}

// The "left_minus" names give the distance from the shape's x to the clip's left edge: x 28 with
// left 48 is minus 20. Distances around 16 matter because whole source words are skipped there. In
// the last two cases nothing is visible, and the screen must stay as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeBlit,
    testing::Values(shape_case{"masked_x5", masked, 5, 3, 0, 200, 0, 320},
                    shape_case{"masked_left_minus_20", masked, 28, 40, 0, 200, 48, 320},
                    shape_case{"masked_left_minus_7", masked, 41, 40, 0, 200, 48, 320},
                    shape_case{"masked_left_minus_15", masked, 33, 40, 0, 200, 48, 320},
                    shape_case{"masked_left_minus_16", masked, 32, 40, 0, 200, 48, 320},
                    shape_case{"masked_left_minus_17", masked, 31, 40, 0, 200, 48, 320},
                    shape_case{"xor_left_minus_16", xored, 16, 40, 0, 200, 32, 320},
                    // Wide shapes starting more than two words left of the clip.
                    shape_case{"wide_masked_left_minus_40", masked, 8, 40, 0, 200, 48, 320, 0, 96},
                    shape_case{"wide_xor_left_minus_33", xored, 15, 60, 0, 200, 48, 320, 0, 64},
                    shape_case{"mask_at_1984", masked, 45, 50, 0, 200, 0, 320, 1984},
                    shape_case{"mask_at_1983", plain, 45, 50, 0, 200, 0, 320, 1983},
                    shape_case{"word_mask_at_1984", word_masked, 45, 50, 0, 200, 0, 320, 1984},
                    shape_case{"word_mask_at_1983", word_plain, 45, 50, 0, 200, 0, 320, 1983},
                    shape_case{"masked_top_10_above", masked, 70, 20, 30, 200, 0, 320},
                    shape_case{"masked_right_cut", masked, 100, 60, 0, 200, 0, 112},
                    shape_case{"masked_aligned_right_cut", masked, 96, 60, 0, 200, 0, 112},
                    shape_case{"plain_bottom_cut", plain, 37, 190, 0, 200, 0, 320},
                    shape_case{"plain_left_and_right", plain, 13, 77, 0, 200, 16, 32},
                    shape_case{"xor_x61", xored, 61, 101, 0, 200, 0, 320},
                    shape_case{"xor_left", xored, -9, 0, 0, 200, 0, 320},
                    shape_case{"word_masked_x23", word_masked, 23, 150, 0, 200, 0, 320},
                    shape_case{"word_plain_left", word_plain, 8, 9, 0, 200, 16, 320},
                    shape_case{"word_plain_right", word_plain, 290, 9, 0, 200, 0, 304},
                    shape_case{"word_xor_uneven_right", word_xored, 80, 33, 0, 200, 0, 100},
                    shape_case{"word_xor_inside", word_xored, 200, 33, 0, 200, 0, 320},
                    shape_case{"starts_at_bottom", masked, 50, 120, 0, 120, 0, 320},
                    shape_case{"wholly_left", masked, 10, 10, 0, 200, 64, 320}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Blit, ShiftedPreparationOfTheTellingCases)
{
    // Marker values rather than real masks, so that a result shows which table entry was picked.
    for (int n = 0; n < 16; n++) {
        var_set(V_first_word_masks, n, 0x1100 + n);
        var_set(V_last_word_masks, n, 0x2200 + n);
    }
    const uint32_t shape = put_in_image(make_shape({4, 12, 0, 0, 5, bytes(5 * 48, 0)}));
    // Only an address to calculate with; no mask is stored there.
    const uint32_t mask = 0x40000;
    set_clip_full();
    ASSERT_TRUE(blit_prep_shift(shape, mask, 5, 7));
    // Five pixels of shift plus 32 of shape reach into a third word. That word brings in only what
    // was shifted out of the second, so the last mask is 0 to keep the source word fetched for it
    // out of the picture. Three words are 6 bytes, which leaves 40 - 6 = 34 as the destination
    // modulo.
    EXPECT_EQ(var_get(V_blit_size), 12 << 6 | 3) << "three words for a 32-pixel shape at x = 5";
    EXPECT_EQ(var_get(V_blit_shift), 5);
    EXPECT_EQ(var_get(V_blit_last_mask), 0);
    EXPECT_EQ(var_get(V_blit_dst_offset), 7 * 40);
    EXPECT_EQ(var_get(V_blit_dst_mod), 34);
    EXPECT_EQ(var_get(V_blit_mask_src), mask + 16);
    set_clip(0, 200, 50, 320);  // left becomes 48
    // The shape starts 20 pixels left of the clip: one whole word is skipped, and the other 4
    // pixels select first mask 4. The destination starts at pixel 28 + 16 = 44, in the word at
    // pixel 32, byte 4.
    ASSERT_TRUE(blit_prep_shift(shape, 100, 28, 7));
    EXPECT_EQ(var_get(V_blit_src), shape + 16 + 2) << "the first source word is skipped";
    EXPECT_EQ(var_get(V_blit_src_mod), 0);
    EXPECT_EQ(uint16_t(var_get(V_blit_first_mask)), 0x1104);
    EXPECT_EQ(var_get(V_blit_dst_offset), 7 * 40 + 4) << "first destination word at left - 16";
    EXPECT_EQ(var_get(V_blit_mask_src), 0u) << "a mask below 1984 is no mask";
    set_clip(20, 200, 0, 320);
    // Rows 10 to 19 lie above the clip, so 10 of the 12 rows are skipped and 2 are left.
    ASSERT_TRUE(blit_prep_shift(shape, mask, 0, 10));
    EXPECT_EQ(var_get(V_blit_src), shape + 16 + 10 * 4) << "starts with the eleventh row";
    EXPECT_EQ(var_get(V_blit_size) >> 6, 2);
    set_clip(0, 200, 0, 64);
    ASSERT_TRUE(blit_prep_shift(shape, mask, 38, 0));
    // From x = 38 to the edge at 64 there are 26 pixels, a full word and 10 more, so the last one
    // kept is pixel 9 of its word: entry 15 - 6.
    EXPECT_EQ(uint16_t(var_get(V_blit_last_mask)), 0x2200 + 15 - 6);
    EXPECT_FALSE(blit_prep_shift(40, mask, 0, 0)) << "a shape address of 50 or less";
}

TEST_F(Blit, FindShapeComparesTagsAsSignedNumbers)
{
    const shape_def one{2, 1, 0, 0, 1, {0x81, 0x42}};
    const uint32_t neg = 0xC1424344, low = tag4("ABCD"), mid = tag4("Car1"), high = tag4("zzzz");
    // Entries are in ascending signed order, so 0xC1424344, a negative number, comes before
    // "ABCD". The differing X values, 1 and 3, tell which shape was found.
    const bytes f = make_shp({{neg, {2, 1, 1, 0, 1, {1, 1}}}, {low, one}, {mid, {2, 1, 3, 0, 1, {3, 3}}}, {high, one}});
    const uint32_t file = put_in_image(f);
    EXPECT_EQ(amem_rd16(find_shape(file, neg) + Shape::X), 1);
    EXPECT_EQ(amem_rd16(find_shape(file, mid) + Shape::X), 3);
    // 6 bytes before the table, four entries of 8 bytes, then three shapes of 16 header and 2 data
    // bytes.
    EXPECT_EQ(find_shape(file, high), file + 6 + 32 + 3 * 18);
    EXPECT_EQ(find_shape(file, tag4("Car0")), 0u);
    EXPECT_EQ(find_shape(file, 0x7FFFFFFF), 0u) << "above every tag";
    EXPECT_EQ(find_shape(file, 0x80000000), 0u) << "below every tag";
    // The count is the word at offset 4; 0xFFFF reads as -1.
    amem_wr16(file + 4, 0xFFFF);
    EXPECT_EQ(find_shape(file, low), 0u) << "a negative count holds no shape";
}

TEST_F(Blit, ArenaAndMasks)
{
    const uint32_t arena = arena_new(100);
    ASSERT_NE(arena, 0u);
    // The long at offset 4 is the offset of the next free byte, which starts after the 8-byte
    // header.
    EXPECT_EQ(amem_rd32(arena + 4), 8u);
    EXPECT_EQ(arena_alloc(arena, 30), arena + 8);
    // The size includes the header: after 8 + 30 bytes, 62 of the 100 are left. A request for 63
    // fails and takes nothing, so 62 still fits exactly.
    EXPECT_EQ(arena_alloc(arena, 63), 0u);
    EXPECT_EQ(arena_alloc(arena, 62), arena + 38);
    EXPECT_EQ(arena_alloc(0, 1), 0u);
    // five planes: any set bit makes the pixel opaque
    shape_def s{2, 2, 7, -3, 5, bytes(20, 0)};
    // A plane is 4 bytes here, so plane 2 starts at byte 8 and plane 4 at byte 16. Row 0 combines
    // 0x80 from plane 0 with 0x10 in the second byte of plane 2 to give 0x8010.
    s.data[0] = 0x80;       // plane 0, row 0
    s.data[4 * 4 + 3] = 1;  // plane 4, row 1, last pixel
    s.data[2 * 4 + 1] = 0x10;
    const uint32_t shape = put_in_image(make_shape(s));
    const uint32_t big = arena_new(200);
    // A 16-byte header and one plane of 4 bytes, however many planes the shape has.
    EXPECT_EQ(mask_size(shape), 20u);
    const uint32_t m = make_mask(big, shape);
    EXPECT_EQ(m, big + 8);
    EXPECT_EQ(amem_rd16(m + Shape::Planes), 1);
    EXPECT_EQ(amem_rd32(m + Shape::Extra), 0x12345678u);
    EXPECT_EQ(int16_t(amem_rd16(m + Shape::Y)), -3);
    EXPECT_EQ(amem_rd16(m + Shape::data), 0x8010);
    EXPECT_EQ(amem_rd16(m + Shape::data + 2), 0x0001);
    EXPECT_EQ(make_mask(big, 0), 0u);
    EXPECT_EQ(make_mask(0, shape), 0u);
}

TEST_F(Blit, MaskStaysInsideItsAllocationWhateverThePlaneSize)
{
    shape_def s{2, 1, 0, 0, 2, {0xF0, 0x0F, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
    bytes file = make_shape(s);
    // The low byte of a big-endian word. The shape has 8 data bytes, so that reading its second
    // plane at offset 4 still finds known values.
    file[Shape::PlaneSize + 1] = 4;  // claims 4 bytes a plane for a 2-byte plane
    const uint32_t shape = put_in_image(file);
    const uint32_t arena = arena_new(64);
    // An allocation of 0 bytes gives the next free address without using it up, which tells where
    // the mask will be before it is made.
    const uint32_t next = arena_alloc(arena, 0);
    amem_wr16(next + 18, 0xBEEF);  // just past the mask's 18 bytes
    const uint32_t m = make_mask(arena, shape);
    ASSERT_EQ(m, next);
    EXPECT_EQ(amem_rd16(m + Shape::data), 0xF00F | 0x3344) << "words OR over planes 4 bytes apart";
    EXPECT_EQ(amem_rd16(m + 18), 0xBEEF) << "nothing written past the mask";
}

TEST_F(Blit, DrawShapeOnViewUsesTheHeaderPositionAndTheWholeScreen)
{
    std::vector<built_vp> v;
    const uint32_t view = build_view({vp_def{}}, &v);
    // The shape's rows 5 and 6 lie outside this clip, so they appear only if the call replaces it
    // with the whole screen.
    set_clip(50, 60, 64, 80);
    shape_def s{2, 2, 37, 5, 5, bytes(20, 0)};
    s.data[0] = 0xA5;          // plane 0
    s.data[3 * 4 + 2] = 0x0F;  // plane 3, row 1
    blit_shape_word(0, 0, 0, 0);
    // No destination is set here by blit_set_dest: the call has to take the planes from the view
    // itself.
    draw_shape_on_view(put_in_image(make_shape(s)), view);
    EXPECT_EQ(var_get(V_clip_rect, 1), 200);
    EXPECT_EQ(var_get(V_dest_planes, 4), v[0].planes[4]);
    EXPECT_EQ(amem_rd8(v[0].planes[0] + 5 * 40 + 4), 0xA5) << "x 37 taken down to 32";
    EXPECT_EQ(amem_rd8(v[0].planes[3] + 6 * 40 + 4), 0x0F);
}

TEST(BlitMinterm, EachPositionTakesTheMintermBitItsABAndCBitsSpell)
{
    // The high bytes run through all eight combinations in order, and the low bytes mix them, so a
    // result that merely repeats one byte fails.
    const uint16_t a = 0xF0E1, b = 0xCC3A, c = 0xAA57;
    for (int minterm = 0; minterm < 256; minterm++) {
        const uint16_t d = blit_minterm(uint8_t(minterm), a, b, c);
        for (int i = 0; i < 16; i++) {
            // Bit 0 has A = 1, B = 0, C = 1, so n is 5 and the result must be bit 5 of the
            // minterm.
            const int n = (a >> i & 1) << 2 | (b >> i & 1) << 1 | (c >> i & 1);
            ASSERT_EQ(d >> i & 1, minterm >> n & 1) << "minterm " << minterm << " bit " << i;
        }
    }
}

// The chip reads a size of 0 rows or 0 words as 1024 rows of 64 words: a
// damaged shape with no rows, or of one byte a row drawn at a word place,
// draws nothing rather than such a blit of whatever follows it.
TEST_F(Blit, ShapesWithNothingToDrawWriteNothing)
{
    std::vector<built_vp> v;
    const uint32_t view = build_view({vp_def{}}, &v);
    struct nothing_case {
        shape_def shape;
        // Numbers of the switch below. The one-byte shape leaves out 0 and 2, the draws that are
        // not at a word place.
        std::vector<int> ways;
    };
    const std::vector<nothing_case> cases = {
        {shape_def{4, 0, 32, 40, 5, bytes{}}, {0, 1, 2, 3, 4, 5}},
        {shape_def{1, 3, 32, 199, 5, bytes(15, 0x5A)}, {1, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        // What follows the shape and its mask would be drawn.
        bytes file = make_shape(c.shape);
        for (int i = 0; i < 0x4000; i++) file.push_back(uint8_t(i * 13 + 7));
        const uint32_t shape = put_in_image(file);
        const uint32_t arena = arena_new(0x4000);
        const uint32_t mask = make_mask(arena, shape);
        // Starts at the mask's own data, so the one-byte shape's mask is overwritten as well.
        for (uint32_t a = mask + Shape::data; a < arena + 0x4000; a++) amem_wr8(a, uint8_t(a * 5));
        const int16_t x = c.shape.x, y = c.shape.y;
        for (int way : c.ways) {
            // Set again for each way because draw_shape_on_view changes both the clip and the
            // destination.
            set_clip_full();
            blit_set_dest(v[0].bitmap + BitMap::Planes);
            // Taken after the setup and just before the draw, so that a difference can come only
            // from the draw.
            const std::vector<uint8_t> before(amem + amem_image_end(), amem + AMEM_SIZE);
            switch (way) {
            case 0: blit_shape(shape, mask, x, y); break;
            case 1: blit_shape_word(shape, mask, x, y); break;
            case 2: blit_shape_xor(shape, x, y); break;
            case 3: blit_shape_xor_word(shape, x, y); break;
            case 4: blit_shape_word(shape, 0, x, y); break;
            default: draw_shape_on_view(shape, view); break;
            }
            EXPECT_TRUE(std::equal(before.begin(), before.end(), amem + amem_image_end()))
                << c.shape.bytes_per_row << " bytes, " << c.shape.rows << " rows, way " << way;
        }
    }
}

}  // namespace
