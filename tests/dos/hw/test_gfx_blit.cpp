#include "gfx_test.h"

#include <vector>

namespace {

class GfxBlit : public GfxTest {
protected:
    // Every plane of the screen's page and of a 4-plane 12 x 16 buffer set
    // to the same uneven bytes; planes 2 and 3 alike (see the cross-check).
    void background()
    {
        buf = gfx_create_buffer(12, 16, 15);
        for (int p = 0; p < 4; ++p)
            for (int y = 0; y < 16; ++y)
                for (int c = 0; c < 12; ++c) {
                    const uint8_t v = uint8_t((y * 37 + c * 11 + (p < 3 ? p : 2) * 71) ^ 0x5C);
                    ega.planes[p][y * 40 + c] = v;
                    mem[uint32_t(mem_rd16(far_linear(buf) + 2 + 2 * p)) * 16 + 16 + y * 12 + c] = v;
                }
    }
    void expect_same_pixels()
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 96; ++x)
                ASSERT_EQ(gfx_screen_pixel(x, y), gfx_target_pixel(buf, x, y)) << x << "," << y;
    }
    farptr buf = 0;
    const farptr at = far_make(0x3000, 0x0010);
};

using blit_fn = void (*)(farptr, int16_t, int16_t);
struct kind_row {
    const char* name;
    blit_fn unclipped, clipped;
    uint8_t before;  // background of the hand case
    uint8_t want[3];
};
// A 2-byte row B3 5A at x = 11 (byte 1, shift 3): 16 6B 40 with the
// picture's pixels in masks 1F FF E0.
const kind_row kinds[] = {
    {"copy", blit_copy_raw, blit_copy_clip_raw, 0xFF, {0xF6, 0x6B, 0x5F}},
    {"or", blit_or_raw, blit_or_clip_raw, 0x0F, {0x1F, 0x6F, 0x4F}},
    {"and", blit_and_raw, blit_and_clip_raw, 0xFF, {0xF6, 0x6B, 0x5F}},
    {"xor", blit_xor_raw, blit_xor_clip_raw, 0xFF, {0xE9, 0x94, 0xBF}},
};

TEST_F(GfxBlit, ShiftedRowWritesThreeBytesAndKeepsTheOutsidePixels)
{
    gfx_picture pic = gfx_uneven_picture(2, 1, {1, 0, 0, 0});
    pic.data = {0xB3, 0x5A};
    gfx_put_picture(at, pic);
    const farptr b = gfx_create_buffer(5, 1, 1);
    for (const kind_row& k : kinds) {
        SCOPED_TRACE(k.name);
        for (int o = 0; o < 5; ++o) {
            ega.planes[0][o] = k.before;
            mem[uint32_t(mem_rd16(far_linear(b) + 2)) * 16 + 16 + o] = k.before;
        }
        gfx_select_target(screen);
        k.unclipped(at, 11, 0);
        gfx_select_target(b);
        k.unclipped(at, 11, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(plane(0, 1 + i), k.want[i]) << i;
            EXPECT_EQ(mem[uint32_t(mem_rd16(far_linear(b) + 2)) * 16 + 17 + i], k.want[i]) << i;
        }
        EXPECT_EQ(plane(0, 0), k.before);
        EXPECT_EQ(plane(0, 4), k.before);
        EXPECT_EQ(plane(1, 1), 0);
    }
    EXPECT_EQ(ega.rotate_function, EGA_REPLACE);
}

TEST_F(GfxBlit, ScreenAndBufferGiveTheSamePixels)
{
    const std::array<uint8_t, 4> layouts[] = {
        {1, 2, 4, 8},
        {0x03, 0x0C, 0, 0},  // unclipped screen: mask 3 in two passes, 12 in one
        {0x21, 0x84, 0, 0},  // constant-0 plane 1, constant-1 plane 3
    };
    for (const auto& layout : layouts)
        for (const kind_row& k : kinds)
            for (int clipped = 0; clipped < 2; ++clipped)
                for (int16_t x : {13, 16, 2}) {
                    SCOPED_TRACE(testing::Message() << k.name << " layout " << int(layout[0]) << " clip "
                                                    << clipped << " x " << x);
                    gfx_put_picture(at, gfx_uneven_picture(3, 5, layout, uint32_t(x)));
                    background();
                    gfx_select_target(screen);
                    (clipped ? k.clipped : k.unclipped)(at, x, 3);
                    gfx_select_target(buf);
                    (clipped ? k.clipped : k.unclipped)(at, x, 3);
                    expect_same_pixels();
                    gfx_free_buffer(buf);
                }
}

TEST_F(GfxBlit, MultiPlanePassTakesTheReadPlanesOutsidePixels)
{
    // Mask 12 is one pass reading plane 2: copy's edge bytes carry plane 2's
    // outside pixels into plane 3, as on the adapter.
    gfx_picture pic = gfx_uneven_picture(1, 1, {0x0C, 0, 0, 0});
    pic.data = {0xFF};
    gfx_put_picture(at, pic);
    ega.planes[2][0] = 0x81;
    ega.planes[3][0] = 0x00;
    blit_copy_raw(at, 4, 0);
    EXPECT_EQ(plane(2, 0), 0x8F);
    EXPECT_EQ(plane(3, 0), 0x8F);
}

TEST_F(GfxBlit, ClippedBufferPassesFollowTheRemovalTable)
{
    // The clipped table's removal mask of plane 1 takes plane 2 out as well.
    auto t = tables;
    t.blit_clip[32 + 1] = uint8_t(~0x06);
    gfx_put_tables(t);
    gfx_put_picture(at, gfx_uneven_picture(1, 1, {0x06, 0, 0, 0}));
    const farptr b = gfx_create_buffer(1, 1, 15);
    gfx_select_target(b);
    gfx_clear_clip(0);
    blit_copy_clip_raw(at, 0, 0);
    EXPECT_EQ(gfx_target_pixel(b, 0, 0), 0x02);  // 0xB3: leftmost pixel set
}

TEST_F(GfxBlit, ClipCases)
{
    gfx_picture pic = gfx_uneven_picture(2, 3, {1, 0, 0, 0});
    pic.data = {0xB3, 0x5A, 0x11, 0x22, 0x33, 0x44};
    gfx_put_picture(at, pic);
    for (auto& p : ega.planes)
        std::memset(p, 0xFF, 4000);

    // Right edge at u + 2: no spill byte.
    gfx_set_clip(screen, 0, 3, 0, 200);
    blit_copy_clip_raw(at, 11, 10);
    EXPECT_EQ(plane(0, 10 * 40 + 1), 0xF6);
    EXPECT_EQ(plane(0, 10 * 40 + 2), 0x6B);
    EXPECT_EQ(plane(0, 10 * 40 + 3), 0xFF);

    // x = -5 against x0 = 0: source byte 1 with the carry of byte 0, then
    // the spill byte.
    gfx_set_clip(screen, 0, 40, 0, 200);
    blit_copy_clip_raw(at, -5, 20);
    EXPECT_EQ(plane(0, 20 * 40 + 0), 0x6B);
    EXPECT_EQ(plane(0, 20 * 40 + 1), 0x5F);
    EXPECT_EQ(plane(0, 20 * 40 + 2), 0xFF);
    blit_and_clip_raw(at, -5, 30);
    EXPECT_EQ(plane(0, 30 * 40 + 0), 0x6B);
    EXPECT_EQ(plane(0, 30 * 40 + 1), 0x5F);
    blit_xor_clip_raw(at, -5, 40);
    EXPECT_EQ(plane(0, 40 * 40 + 0), 0x94);
    EXPECT_EQ(plane(0, 40 * 40 + 1), 0xBF);
    EXPECT_EQ(plane(0, 40 * 40 + 2), 0xFF);

    // Top rows skipped: row 2 alone at y = 0; clipped at the bottom too.
    gfx_set_clip(screen, 0, 40, 0, 1);
    blit_copy_clip_raw(at, 0, -2);
    EXPECT_EQ(plane(0, 0), 0x33);
    blit_copy_clip_raw(at, 8, -1);
    EXPECT_EQ(plane(0, 1), 0x11);
    EXPECT_EQ(plane(0, 40 + 1), 0xFF);

    // Wholly outside: nothing.
    const std::vector<uint8_t> before(ega.planes[0], ega.planes[0] + 8000);
    gfx_set_clip(screen, 5, 10, 50, 60);
    blit_copy_clip_raw(at, 24, 55);
    blit_copy_clip_raw(at, 80, 55);
    blit_copy_clip_raw(at, 48, 47);
    blit_copy_clip_raw(at, 48, 60);
    EXPECT_EQ(0, std::memcmp(before.data(), ega.planes[0], before.size()));
}

TEST_F(GfxBlit, TopClipSkipsRowsByTheLowBytes)
{
    // 257 bytes a row: the skip is (rows mod 256) x (257 mod 256) bytes.
    gfx_picture pic = gfx_uneven_picture(257, 2, {1, 0, 0, 0});
    gfx_put_picture(at, pic);
    gfx_set_clip(screen, 0, 40, 10, 11);
    blit_copy_clip_raw(at, 0, 9);  // one row skipped: 1 byte
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(plane(0, 10 * 40 + i), pic.data[size_t(1 + i)]) << i;
    EXPECT_EQ(plane(0, 11 * 40), 0);

    // 257 rows skipped of a 3-byte picture: 1 x 3 bytes, one row.
    const gfx_picture tall = gfx_uneven_picture(3, 260, {1, 0, 0, 0}, 7);
    gfx_put_picture(at, tall);
    blit_copy_clip_raw(at, 0, 10 - 257);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plane(0, 10 * 40 + i), tall.data[size_t(3 + i)]) << i;
    EXPECT_EQ(plane(0, 10 * 40 + 3), pic.data[4]);
}

TEST_F(GfxBlit, LeftClippedPictureRunsPastTheRightEdge)
{
    gfx_put_picture(at, gfx_uneven_picture(4, 1, {1, 0, 0, 0}));
    gfx_set_clip(screen, 1, 2, 0, 200);
    blit_copy_clip_raw(at, 0, 0);  // u = 0 < x0: three bytes from byte 1
    EXPECT_EQ(plane(0, 0), 0);
    EXPECT_NE(plane(0, 3), 0);
    EXPECT_EQ(plane(0, 4), 0);
}

TEST_F(GfxBlit, PlacementsHotAndOwn)
{
    gfx_picture pic = gfx_uneven_picture(2, 2);
    pic.hot_x = 3;
    pic.hot_y = -2;
    pic.own_x = 7;
    pic.own_y = 9;
    gfx_put_picture(at, pic);
    const farptr b = gfx_create_buffer(12, 16, 15);
    gfx_select_target(b);
    gfx_clear_clip(0);
    blit_copy_raw(at, 4, 9);
    blit_or_raw(at, 19, 3);
    gfx_select_target(screen);
    blit_copy_own(at);  // own x 7 rounds down to 4
    blit_or_clip_hot(at, 22, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 96; ++x)
            ASSERT_EQ(gfx_screen_pixel(x, y), gfx_target_pixel(b, x, y)) << x << "," << y;
}

TEST_F(GfxBlit, XorTwiceRestoresTheTarget)
{
    gfx_put_picture(at, gfx_uneven_picture(3, 4, {0x13, 0x8C, 0, 0}));
    for (int clipped = 0; clipped < 2; ++clipped) {
        background();
        std::vector<uint8_t> before(&ega.planes[0][0], &ega.planes[0][0] + 4 * 65536);
        const std::vector<uint8_t> buf_before(&mem[far_linear(buf)], &mem[far_linear(buf)] + 0x1000);
        for (farptr target : {screen, buf}) {
            gfx_select_target(target);
            (clipped ? blit_xor_clip_raw : blit_xor_raw)(at, 21, 2);
            (clipped ? blit_xor_clip_raw : blit_xor_raw)(at, 21, 2);
        }
        EXPECT_EQ(0, std::memcmp(before.data(), ega.planes, before.size()));
        EXPECT_EQ(0, std::memcmp(buf_before.data(), &mem[far_linear(buf)], buf_before.size()));
        gfx_free_buffer(buf);
    }
}

TEST_F(GfxBlit, ConstantPlanesOnlyWhenNoPlaneIsStored)
{
    // Constant-1 planes 0 and 2 at shift 5: edge mask entry 5 is F9, so the
    // first byte gets 06 and the spill byte F9.
    gfx_put_picture(at, gfx_uneven_picture(2, 1, {0x00, 0x50, 0, 0}));
    blit_copy_raw(at, 5, 0);
    EXPECT_EQ(plane(0, 0), 0x06);
    EXPECT_EQ(plane(0, 1), 0xFF);
    EXPECT_EQ(plane(0, 2), 0xF9);
    EXPECT_EQ(plane(2, 1), 0xFF);
    EXPECT_EQ(plane(1, 1), 0x00);
    EXPECT_EQ(plane(0, 3), 0x00);
}

}  // namespace

namespace {

// A header claiming 65535 x 65535: its first row alone runs over the whole
// segment, source and destination offsets wrapping, and is all that is
// drawn of each plane.
TEST_F(GfxBlit, HugeHeaderDrawsItsFirstRowOnceAroundTheSegment)
{
    const uint16_t seg = 0x3000;
    const farptr huge = gfx_put_huge_picture(seg);
    for (auto& p : ega.planes)
        std::memset(p, 0xA7, 65536);
    blit_copy_raw(huge, 0, 0);
    for (uint32_t i = 0; i < 0xFFFF; ++i)
        ASSERT_EQ(plane(0, int(i)), gfx_wrapped_source(seg, i)) << i;
    EXPECT_EQ(plane(0, 0xFFFF), 0xA7);
    EXPECT_EQ(plane(1, 0x1234), 0xA7);

    // Shifted by 3 onto a buffer, XOR: the row starts at offset 16 and its
    // spill byte lands on offset 15, just before it.
    const farptr b = gfx_create_buffer(40, 5, 1);
    const uint32_t base = uint32_t(mem_rd16(far_linear(b) + 2)) * 16;
    std::memset(&mem[base], 0x5C, 65536);
    gfx_select_target(b);
    blit_xor_raw(huge, 3, 0);
    auto src = [&](uint32_t i) { return gfx_wrapped_source(seg, i); };
    EXPECT_EQ(mem[base + 16], uint8_t(0x5C ^ (src(0) >> 3)));
    for (uint32_t i = 1; i < 0xFFFF; ++i)
        ASSERT_EQ(mem[base + ((16 + i) & 0xFFFF)], uint8_t(0x5C ^ ((src(i) >> 3) | (src(i - 1) << 5)))) << i;
    EXPECT_EQ(mem[base + 15], uint8_t(0x5C ^ uint8_t(src(0xFFFE) << 5)));
}

}  // namespace

namespace {

// Constant planes by hand: constant-0 plane 1 over 0x96 and constant-1
// plane 3 over 0x69, a 2-byte picture at x = 11 (shift 3). The edge masks
// of shift 3 differ between screen (E1) and buffer (E4): the first byte's
// area is the mask's complement, the spill byte's the mask itself.
struct constant_case {
    const char* name;
    blit_fn unclipped, clipped;
    uint8_t screen[2][3], buffer[2][3];  // planes 1 and 3, bytes 1-3
};
// clang-format off
const constant_case constant_cases[] = {
    {"copy", blit_copy_raw, blit_copy_clip_raw,
     {{0x80, 0x00, 0x16}, {0x7F, 0xFF, 0xE9}}, {{0x84, 0x00, 0x12}, {0x7B, 0xFF, 0xED}}},
    {"and", blit_and_raw, blit_and_clip_raw,
     {{0x80, 0x00, 0x16}, {0x69, 0x69, 0x69}}, {{0x84, 0x00, 0x12}, {0x69, 0x69, 0x69}}},
    {"or", blit_or_raw, blit_or_clip_raw,
     {{0x96, 0x96, 0x96}, {0x7F, 0xFF, 0xE9}}, {{0x96, 0x96, 0x96}, {0x7B, 0xFF, 0xED}}},
    {"xor", blit_xor_raw, blit_xor_clip_raw,
     {{0x96, 0x96, 0x96}, {0x77, 0x96, 0x88}}, {{0x96, 0x96, 0x96}, {0x72, 0x96, 0x8D}}},
};
// clang-format on

TEST_F(GfxBlit, ConstantPlanesByKind)
{
    auto t = tables;
    t.edge_screen[3] = 0xE1;
    t.edge_buffer[3] = 0xE4;
    gfx_put_tables(t);
    gfx_put_picture(at, gfx_uneven_picture(2, 2, {0x21, 0x84, 0, 0}));
    const farptr b = gfx_create_buffer(5, 4, 15);
    auto buffer_byte = [&](int p, int row, int col) -> uint8_t& {
        return mem[uint32_t(mem_rd16(far_linear(b) + 2 + 2 * p)) * 16 + 16 + row * 5 + col];
    };
    for (const constant_case& c : constant_cases)
        // Clipped at the right edge of the picture's own bytes: constant
        // planes still take the spill byte.
        for (int clipped = 0; clipped < 2; ++clipped) {
            SCOPED_TRACE(testing::Message() << c.name << (clipped ? " clipped" : ""));
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 5; ++col) {
                    ega.planes[1][row * 40 + col] = buffer_byte(1, row, col) = 0x96;
                    ega.planes[3][row * 40 + col] = buffer_byte(3, row, col) = 0x69;
                }
            gfx_set_clip(screen, 0, 3, 0, 200);
            gfx_set_clip(b, 0, 3, 0, 4);
            gfx_select_target(screen);
            (clipped ? c.clipped : c.unclipped)(at, 11, 1);
            gfx_select_target(b);
            (clipped ? c.clipped : c.unclipped)(at, 11, 1);
            for (int row = 1; row < 3; ++row) {
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(ega.planes[1][row * 40 + 1 + i], c.screen[0][i]) << row << " " << i;
                    EXPECT_EQ(ega.planes[3][row * 40 + 1 + i], c.screen[1][i]) << row << " " << i;
                    EXPECT_EQ(buffer_byte(1, row, 1 + i), c.buffer[0][i]) << row << " " << i;
                    EXPECT_EQ(buffer_byte(3, row, 1 + i), c.buffer[1][i]) << row << " " << i;
                }
                EXPECT_EQ(ega.planes[1][row * 40], 0x96);
                EXPECT_EQ(ega.planes[3][row * 40 + 4], 0x69);
                EXPECT_EQ(buffer_byte(1, row, 0), 0x96);
                EXPECT_EQ(buffer_byte(3, row, 4), 0x69);
            }
            EXPECT_EQ(ega.planes[1][3 * 40 + 2], 0x96) << "two rows only";
            EXPECT_EQ(buffer_byte(3, 3, 2), 0x69) << "two rows only";
        }
}

// Which stored plane wins where passes meet, on a background of 0x5A: the
// screen writes its passes in list order, a buffer applies its recorded
// passes last first, records none for a plane it lacks and no more after
// the fourth.
struct order_case {
    const char* name;
    std::array<uint8_t, 4> plane_bytes;
    uint8_t buffer_planes;
    uint8_t screen[4], buffer[4];  // the buffer's absent planes are not read
};
// clang-format off
const order_case order_cases[] = {
    {"two_stored_planes_on_plane_0", {0x01, 0x01, 0, 0}, 15, {0x4E, 0x5A, 0x5A, 0x5A}, {0xB3, 0x5A, 0x5A, 0x5A}},
    // Unclipped screen mask 3 is two passes, mask 5 one.
    {"fourth_pass_ends_the_buffer_scan", {0x03, 0x05, 0x08, 0}, 15, {0x4E, 0xB3, 0x4E, 0x27},
     {0xB3, 0xB3, 0x4E, 0x5A}},
    {"absent_plane_takes_no_pass", {0x07, 0x01, 0x08, 0}, 13, {0x4E, 0xB3, 0xB3, 0x27}, {0xB3, 0, 0xB3, 0x27}},
    {"stored_after_constant", {0x11, 0, 0, 0}, 15, {0xB3, 0x5A, 0x5A, 0x5A}, {0xB3, 0x5A, 0x5A, 0x5A}},
};
// clang-format on

TEST_F(GfxBlit, PassOrder)
{
    for (const order_case& c : order_cases) {
        SCOPED_TRACE(c.name);
        gfx_picture pic = gfx_uneven_picture(1, 1, c.plane_bytes);
        const uint8_t stored[] = {0xB3, 0x4E, 0x27};
        pic.data.assign(stored, stored + pic.data.size());
        gfx_put_picture(at, pic);
        const farptr b = gfx_create_buffer(1, 1, c.buffer_planes);
        auto buffer_byte = [&](int p) -> uint8_t* {
            const uint16_t seg = mem_rd16(far_linear(b) + 2 + 2 * p);
            return seg == 0 ? nullptr : &mem[uint32_t(seg) * 16 + 16];
        };
        for (int p = 0; p < 4; ++p) {
            ega.planes[p][0] = 0x5A;
            if (uint8_t* cell = buffer_byte(p))
                *cell = 0x5A;
        }
        gfx_select_target(screen);
        blit_copy_raw(at, 0, 0);
        gfx_select_target(b);
        blit_copy_raw(at, 0, 0);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(ega.planes[p][0], c.screen[p]) << p;
            if (const uint8_t* cell = buffer_byte(p)) {
                EXPECT_EQ(*cell, c.buffer[p]) << p;
            }
        }
        gfx_free_buffer(b);
    }
}

}  // namespace

namespace {

TEST_F(GfxBlit, ScreenRowsAreFortyBytesApartWhateverItsPitchWord)
{
    img_set(P_screen_descriptor, 10, 13);
    gfx_select_target(screen);
    gfx_picture pic = gfx_uneven_picture(1, 2, {1, 0, 0, 0});
    gfx_put_picture(at, pic);
    blit_copy_raw(at, 8, 2);
    EXPECT_EQ(plane(0, 2 * 40 + 1), pic.data[0]);
    EXPECT_EQ(plane(0, 3 * 40 + 1), pic.data[1]);
    EXPECT_EQ(plane(0, 2 * 40 + 1 + 13), 0);
}

}  // namespace
