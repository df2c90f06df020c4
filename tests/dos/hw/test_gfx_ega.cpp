/*
 * Checks the emulated EGA adapter from both ends: bytes going through its registers into four bit
 * planes, and the 320 x 200 picture composed from those planes through the palette. The tests set
 * fields of the shared global ega directly, make a write, read, composition or mode set, then look
 * at planes, latches and registers. Writes and palette changes call for a new picture while reads
 * do not, and gfx_compose returns false and leaves the frame alone when nothing has changed.
 * Expected values are worked out by hand or by a second, bit-by-bit pixel rule.
 */
#include "gfx.h"

#include "gfx_builder.h"
#include "host_fixture.h"
#include "place.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class EgaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_test_reset();
        std::memset(mem, 0, MEM_SIZE);
        // The palette has to go in after the memset, which would wipe it, and before gfx_init,
        // which loads it into the registers.
        gfx_put_default_palette(gfx_uneven_palette());
        gfx_init();
    }
    // The filler has a nonzero top byte, unlike the sixteen colours, so pixels that were not
    // composed can be told apart.
    std::vector<uint32_t> frame = std::vector<uint32_t>(320 * 200, 0xDEADBEEF);
};

TEST(EgaColour, RegisterValuesGiveTheSixteenColours)
{
    const uint32_t want[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // Index bit 3 moves to register bit 4, the intensity: i = 9 becomes 0x11 and must give
    // 0x5555FF.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ega_colour(uint8_t((i & 7) | (i & 8 ? 0x10 : 0))), want[i]) << i;
    EXPECT_EQ(ega_colour(0x06), 0xAA5500u);
    // Brown is an exception for 0x06 alone: with the intensity bit set, green is no longer lowered
    // and the colour is yellow.
    EXPECT_EQ(ega_colour(0x16), 0xFFFF55u);
    EXPECT_EQ(ega_colour(0x3F), 0xFFFFFFu);
    EXPECT_EQ(ega_colour(0x08), 0x000000u);
    EXPECT_EQ(ega_colour(0xCE), 0xAA5500u);  // bits 3, 6, 7 ignored: still brown
}

// old is put at the written address, latch at another address that is read first. Rows with latch
// {} therefore load zeros, and their results show that the write combines with the byte at its own
// address: plane 0 of the AND row is 0xB3 & 0x5C = 0x10 in the high four bits and the old 0x0C in
// the low four, giving 0x1C.
struct write_case {
    const char* name;
    uint8_t mode, function, map_mask, set_reset, enable_set_reset, bit_mask;
    uint8_t old[4], latch[4];
    uint8_t value;
    uint8_t want[4];
};

// Each row worked out by hand from the register rules.
// clang-format off
const write_case write_cases[] = {
    {"mode 0 replace", 0, EGA_REPLACE, 0x0F, 0, 0, 0xFF, {0x11, 0x22, 0x33, 0x44}, {}, 0xB3,
     {0xB3, 0xB3, 0xB3, 0xB3}},
    {"mode 0 AND, two planes, bit mask", 0, EGA_AND, 0x05, 0, 0, 0xF0, {0x5C, 0x5C, 0xE7, 0x5C},
     {}, 0xB3, {0x1C, 0x5C, 0xA7, 0x5C}},
    {"mode 0 OR with set/reset on planes 0-1", 0, EGA_OR, 0x0F, 0x02, 0x03, 0x3C,
     {0x81, 0x81, 0x81, 0x81}, {}, 0xB3, {0x81, 0xBD, 0xB1, 0xB1}},
    {"mode 2 XOR ignores set/reset and high bits", 2, EGA_XOR, 0x0F, 0x0A, 0x0F, 0x0F,
     {0xB3, 0xB3, 0xB3, 0xB3}, {}, 0xF5, {0xBC, 0xB3, 0xBC, 0xB3}},
    {"mode 2 one pixel of colour 15", 2, EGA_REPLACE, 0x0F, 0, 0, 0x80, {0x00, 0x41, 0x00, 0x7F},
     {}, 0x0F, {0x80, 0xC1, 0x80, 0xFF}},
    {"mode 1 copies latches whatever mask and function", 1, EGA_XOR, 0x0B, 0x0F, 0x0F, 0x00,
     {0x99, 0x99, 0x99, 0x99}, {0x01, 0x02, 0x03, 0x04}, 0xFF, {0x01, 0x02, 0x99, 0x04}},
    {"mode 3 behaves as mode 0", 3, EGA_AND, 0x0F, 0x05, 0x0C, 0xFF, {0xF0, 0xF0, 0xF0, 0xF0}, {},
     0x3C, {0x30, 0x30, 0xF0, 0x00}},
    {"map mask 0 changes nothing", 0, EGA_REPLACE, 0x00, 0, 0, 0xFF, {0x12, 0x34, 0x56, 0x78},
     {}, 0xB3, {0x12, 0x34, 0x56, 0x78}},
};
// clang-format on

TEST_F(EgaTest, WriteModesGiveTheHandComputedBytes)
{
    const uint16_t at = 0x1F3A, latch_at = 0x0123;
    for (const write_case& c : write_cases) {
        SCOPED_TRACE(c.name);
        for (int p = 0; p < 4; ++p) {
            ega.planes[p][at] = c.old[p];
            ega.planes[p][latch_at] = c.latch[p];
        }
        ega.read_map = 2;
        // The read must come before ega_write, as it fills all four latches that the mode 1 row
        // copies. With read_map 2 it returns plane 2's byte.
        EXPECT_EQ(ega_read(latch_at), c.latch[2]);
        ega.mode = c.mode;
        ega.rotate_function = uint8_t(c.function | 0x05);  // the rotate count is ignored
        ega.map_mask = c.map_mask;
        ega.set_reset = c.set_reset;
        ega.enable_set_reset = c.enable_set_reset;
        ega.bit_mask = c.bit_mask;
        ega.dirty = 0;
        ega_write(at, c.value);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(ega.planes[p][at], c.want[p]) << "plane " << p;
        // The write itself sets the mark, even in the map mask 0 row where no plane changes.
        EXPECT_EQ(ega.dirty, 1);
    }
}

TEST_F(EgaTest, ReadLoadsEveryLatchAndReturnsTheSelectedPlane)
{
    for (int p = 0; p < 4; ++p)
        ega.planes[p][0xFFFF] = uint8_t(0xB3 + 17 * p);
    ega.dirty = 0;
    ega.read_map = 0x07;  // only bits 0-1 count
    EXPECT_EQ(ega_read(0xFFFF), 0xB3 + 17 * 3);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(ega.latch[p], 0xB3 + 17 * p);
    EXPECT_EQ(ega.dirty, 0);
}

// The pixel rule written out bit by bit.
uint32_t pixel(int x, int y)
{
    // Eight pixels share a byte, the leftmost in bit 7, and plane p supplies bit p of the index: x
    // = 10, y = 1 reads bit 5 of byte 41.
    const int o = y * 40 + x / 8, k = 7 - x % 8;
    int index = 0;
    for (int p = 0; p < 4; ++p)
        index |= ((ega.planes[p][o] >> k) & 1) << p;
    return ega_colour(ega.palette[index]);
}

TEST_F(EgaTest, ComposeTransposesPlanesThroughThePalette)
{
    // A fixed seed gives the same uneven planes on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int p = 0; p < 4; ++p)
        for (int o = 0; o < 8000; ++o) {
            seed = seed * 1103515245 + 12345;
            ega.planes[p][o] = uint8_t(seed >> 16);
        }
    // Bit 7 is set in planes 0 and 3, giving index 1 + 8 = 9; bit 6 is set in plane 2 alone,
    // giving index 4.
    const uint8_t first[4] = {0xB3, 0x0F, 0x55, 0x80};
    for (int p = 0; p < 4; ++p)
        ega.planes[p][0] = first[p];
    ASSERT_TRUE(gfx_compose(frame.data()));
    // Leftmost pixel: index 9, register 0x34; the next: index 4, register 0x01.
    EXPECT_EQ(frame[0], 0xFF5555u);
    EXPECT_EQ(frame[1], 0x0000AAu);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(frame[y * 320 + x], pixel(x, y)) << x << "," << y;
}

TEST_F(EgaTest, UnchangedFrameIsSkippedAndUntouched)
{
    // gfx_init leaves the adapter dirty, so this first call draws and uses up the mark; without it
    // the next call would not return false.
    ASSERT_TRUE(gfx_compose(frame.data()));
    std::fill(frame.begin(), frame.end(), 0xDEADBEEF);
    EXPECT_FALSE(gfx_compose(frame.data()));
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xDEADBEEF), 320 * 200);

    ega.read_map = 1;
    ega_read(100);
    EXPECT_FALSE(gfx_compose(frame.data()));

    // With no plane enabled the byte changes nothing, yet the write still causes one more
    // composition.
    ega.map_mask = 0;
    ega_write(100, 0xFF);
    EXPECT_TRUE(gfx_compose(frame.data()));
    EXPECT_FALSE(gfx_compose(frame.data()));
}

TEST_F(EgaTest, PaletteAloneMakesANewPicture)
{
    ASSERT_TRUE(gfx_compose(frame.data()));
    palette17 pal = gfx_uneven_palette();
    pal[0] = 0x3C;  // light red with ignored bits
    gfx_put_palette(0xE100, pal);
    gfx_set_palette(0xE100);
    // Only entry 0 was altered, so the overscan value is the same as after gfx_init.
    EXPECT_EQ(ega.overscan, 0x3A);
    ASSERT_TRUE(gfx_compose(frame.data()));
    EXPECT_EQ(frame[12345], 0xFF5555u);
}

TEST_F(EgaTest, BytesPastTheVisiblePageNeverShow)
{
    // Mode 2 takes the value as a colour, so 0x0F fills the byte with 0xFF in all four planes.
    // This relies on the full bit mask and map mask left by gfx_init. The loop starts at 8000 =
    // 200 rows x 40 bytes.
    ega.mode = 2;
    for (int o = 8000; o < 65536; ++o)
        ega_write(uint16_t(o), 0x0F);
    EXPECT_EQ(ega.planes[3][8000], 0xFF);
    EXPECT_EQ(ega.planes[0][0xFFFF], 0xFF);
    ASSERT_TRUE(gfx_compose(frame.data()));
    const uint32_t background = ega_colour(gfx_uneven_palette()[0]);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), background), 320 * 200);
}

// Every register away from the value that start-up and the mode sets give it.
void scramble_registers()
{
    ega.mode = 3;
    ega.bit_mask = 0x10;
    ega.read_map = 2;
    ega.map_mask = 0x03;
    ega.set_reset = 0x05;
    ega.enable_set_reset = 0x06;
    ega.rotate_function = EGA_OR;
}

void expect_plain_registers()
{
    EXPECT_EQ(ega.mode, 0);
    EXPECT_EQ(ega.bit_mask, 0xFF);
    EXPECT_EQ(ega.map_mask, 15);
    EXPECT_EQ(ega.read_map, 0);
    EXPECT_EQ(ega.set_reset, 0);
    EXPECT_EQ(ega.enable_set_reset, 0);
    EXPECT_EQ(ega.rotate_function, EGA_REPLACE);
}

TEST_F(EgaTest, InitResetsRegistersAndLoadsTheDefaultPalette)
{
    ega.planes[2][7] = 0x55;
    ega.latch[1] = 9;
    scramble_registers();
    gfx_init();
    EXPECT_EQ(ega.planes[2][7], 0);
    EXPECT_EQ(ega.latch[1], 0);
    expect_plain_registers();
    EXPECT_EQ(std::memcmp(ega.palette, gfx_uneven_palette().data(), 16), 0);
    EXPECT_EQ(ega.overscan, 0x3A);
    EXPECT_EQ(ega.dirty, 1);
}

TEST_F(EgaTest, ModeSetsClearVideoMemoryAndMarkTheDisplay)
{
    // Bits 4-5 must end up as 01 and the other bits stay as they were. Here those others are all
    // set, 0xFFEF to 0xFFDF; further down they are all clear, 0x0020 to 0x0010.
    img_set(P_bios_equipment_word, 0xFFEF);
    gfx_put_palette(0xE100, palette17{1, 2, 3});
    gfx_set_palette(0xE100);
    // Byte 60000 lies far past the 8000 visible ones, so a clear of the visible page alone would
    // fail.
    ega.planes[1][60000] = 0xB3;
    scramble_registers();
    ega.dirty = 0;
    gfx_shutdown();
    EXPECT_EQ(img_get(P_bios_equipment_word), 0xFFDF);
    EXPECT_EQ(ega.planes[1][60000], 0);
    EXPECT_EQ(ega.palette[2], 3);  // the way out keeps the palette
    expect_plain_registers();
    EXPECT_EQ(ega.dirty, 1);

    ega.planes[0][5] = 1;
    img_set(P_bios_equipment_word, 0x0020);
    scramble_registers();
    ega.dirty = 0;
    gfx_init_ega();
    EXPECT_EQ(ega.planes[0][5], 0);
    // Unlike gfx_shutdown, gfx_init_ega puts the default palette back over the 1, 2, 3 loaded
    // above.
    EXPECT_EQ(ega.palette[2], gfx_uneven_palette()[2]);
    EXPECT_EQ(img_get(P_bios_equipment_word), 0x0010);
    expect_plain_registers();
    EXPECT_EQ(ega.dirty, 1);
}

class EgaHostTest : public HostTest {};

TEST_F(EgaHostTest, InitRegistersTheCompositionWithTheHost)
{
    // This fixture does not derive from EgaTest, so memory and palette are prepared here in the
    // same order.
    std::memset(mem, 0, MEM_SIZE);
    gfx_put_default_palette(gfx_uneven_palette());
    gfx_init();
    EXPECT_EQ(m.frame_w, 320);
    EXPECT_EQ(m.frame_h, 200);
    ega.mode = 2;
    // One mode 2 write colours pixels 0 to 7 with index 12; pixel 8 belongs to the next byte and
    // stays background.
    ega_write(0, 0x0C);
    host_present_now();
    ASSERT_EQ(m.presents, 1);
    EXPECT_EQ(m.picture[0], ega_colour(gfx_uneven_palette()[12]));
    EXPECT_EQ(m.picture[8], ega_colour(gfx_uneven_palette()[0]));
    // Nothing was written since the last present, so the count stays at 1.
    host_present_now();
    EXPECT_EQ(m.presents, 1);
}

}  // namespace
