// The CGA adapter and the Hercules card: the screen memory rule, the mode
// sets, the CGA palettes with the row interleave, the Hercules picture as
// its CRTC registers give it, and the monitor colours.
#include "cga_test.h"

#include <array>
#include <cstring>

namespace {

using CgaVideo = CgaTest;

struct palette_case {
    uint8_t colour_select;
    std::array<uint32_t, 4> colours;
};

// The row interleave: row y of the picture from bank y & 1, 80 bytes a row.
uint16_t row_at(int y) { return uint16_t((y & 1) * 0x2000 + (y >> 1) * 80); }

TEST_F(CgaVideo, PalettesShowTheirFourColoursFromBothBanks)
{
    if (VK_BUILD != VK_BUILD_CGA)
        GTEST_SKIP() << "the Hercules picture has no palette";
    const palette_case cases[] = {
        {0x30, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
        {0x20, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
        {0x00, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}},
        {0x1B, {0x55FFFF, 0x55FF55, 0xFF5555, 0xFFFF55}},  // background 11, intensity
    };
    // Row 3 (odd bank) holds the four values at pixels 4-7, row 198 (even
    // bank) at pixels 316-319.
    vid_write(uint16_t(row_at(3) + 1), 0x1B);
    vid_write(uint16_t(row_at(198) + 79), 0x1B);
    for (const palette_case& c : cases) {
        vid.colour_select = c.colour_select;
        vid.dirty = 1;
        const std::vector<uint32_t> f = compose();
        const int order[4] = {0, 1, 2, 3};  // 0x1B = 00 01 10 11
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f[3 * 320 + 4 + k], c.colours[size_t(order[k])]) << int(c.colour_select) << " pixel " << k;
            EXPECT_EQ(f[198 * 320 + 316 + k], c.colours[size_t(order[k])]) << int(c.colour_select);
        }
        EXPECT_EQ(f[2 * 320 + 4], c.colours[0]) << "row 2 is the other bank";
    }
}

TEST_F(CgaVideo, TextModeShowsBlackAndAnUnchangedFrameIsLeftAlone)
{
    if (VK_BUILD != VK_BUILD_CGA)
        GTEST_SKIP() << "CGA modes";
    vid_write(0, 0xFF);
    gfx_shutdown();
    std::vector<uint32_t> f = compose();
    EXPECT_EQ(f[0], 0x000000u);
    f.assign(f.size(), 0x123456);
    EXPECT_FALSE(gfx_compose(f.data()));
    EXPECT_EQ(f[0], 0x123456u);
    // Modes 5 and 6 show as mode 4 does.
    gfx_init_ega();
    vid.bios_mode = 6;
    vid_write(0, 0xC0);
    EXPECT_EQ(compose()[0], cga_rgbi[7]);
}

TEST_F(CgaVideo, TheCgaSixteenKilobytesAnswerTwiceAndNothingAnswersAbove)
{
    if (VK_BUILD != VK_BUILD_CGA)
        GTEST_SKIP() << "the CGA memory rule";
    vid.dirty = 0;
    EXPECT_TRUE(vid_write(0x4001, 0x5A));
    EXPECT_EQ(vid.video_memory[0x0001], 0x5A);
    EXPECT_EQ(vid.dirty, 1);
    EXPECT_EQ(vid_read(0x0001), 0x5A);
    EXPECT_EQ(vid_read(0x4001), 0x5A);
    vid.dirty = 0;
    EXPECT_FALSE(vid_write(0x8000, 0x77));
    EXPECT_FALSE(vid_write(0xC001, 0x77));
    EXPECT_EQ(vid.dirty, 0);
    EXPECT_EQ(vid.video_memory[0x0001], 0x5A);
    EXPECT_EQ(vid.video_memory[0x4000 - 1 + 2], 0);
    EXPECT_EQ(vid_read(0x8000), 0xFF);
    // Row 0, pixels 4-7.
    vid.dirty = 1;
    const std::vector<uint32_t> f = compose();
    EXPECT_EQ(f[4], cga_rgbi[3]);  // 01 in palette 1 without intensity
    EXPECT_EQ(f[5], cga_rgbi[3]);
    EXPECT_EQ(f[6], cga_rgbi[5]);  // 10
    EXPECT_EQ(f[3], cga_rgbi[0]);
}

TEST_F(CgaVideo, ModeSetsWriteTheBiosBytes)
{
    img_set(P_bios_equipment_word, 0xFFFF);
    gfx_init_ega();
    EXPECT_EQ(img_get(P_bios_video_mode), 4);
    EXPECT_EQ(img_get(P_bios_equipment_word), 0xFFDF);
    EXPECT_EQ(img_get(P_bios_cga_palette), 0x20);
    EXPECT_EQ(vid.colour_select, 0x20);
    EXPECT_EQ(vid.bios_mode, 4);
    gfx_shutdown();
    EXPECT_EQ(img_get(P_bios_video_mode), 3);
    EXPECT_EQ(vid.bios_mode, 3);
    gfx_herc_init();
    EXPECT_EQ(img_get(P_bios_equipment_word), 0xFFEF);
    EXPECT_EQ(img_get(P_bios_cga_palette), 0x30);
    EXPECT_EQ(vid.crtc[1], cga_herc_graphics_crtc()[1]);
    EXPECT_EQ(vid.mode_control, 0x8A);
    EXPECT_EQ(vid.herc_config, 3);
    gfx_herc_shutdown();
    EXPECT_EQ(img_get(P_bios_video_mode), 7);
    EXPECT_EQ(vid.crtc[9], cga_herc_text_crtc()[9]);
    EXPECT_EQ(vid.mode_control, 0x29);
}

// ---- Hercules --------------------------------------------------------------------

class HercVideo : public CgaTest {
protected:
    void SetUp() override
    {
        if (VK_BUILD != VK_BUILD_HERC)
            GTEST_SKIP() << "the Hercules card";
        CgaTest::SetUp();
    }
    uint32_t lit() const { return herc_phosphor; }
};

TEST_F(HercVideo, ScreenWritesAreDroppedUntilTheGraphicsPageIsOn)
{
    gfx_init();
    vid.dirty = 0;
    EXPECT_FALSE(vid_write(0x0010, 0xFF));
    EXPECT_EQ(vid.dirty, 0);
    EXPECT_EQ(vid_read(0x0010), 0xFF);
    EXPECT_EQ(vid.video_memory[0x0010], 0);
    gfx_herc_init();
    EXPECT_TRUE(vid_write(0x4010, 0xFF));
    EXPECT_EQ(vid.video_memory[0x4010], 0xFF);
    EXPECT_EQ(vid.video_memory[0x0010], 0);
    EXPECT_FALSE(vid_write(0x8000, 0xFF));
}

// Bit 1 of the configuration switch alone opens screen memory: to a
// write, to the screen's clear and to the BIOS mode set's clear.
TEST_F(HercVideo, TheSecondPageBitAloneOpensScreenMemory)
{
    for (const uint8_t config : {0x00, 0x01, 0x02, 0x03, 0xFD, 0x82}) {
        SCOPED_TRACE(int(config));
        const bool open = (config & 2) != 0;
        std::memset(vid.video_memory, 0x5A, sizeof vid.video_memory);
        vid.herc_config = config;
        vid.dirty = 0;
        EXPECT_EQ(vid_write(0x1235, 0xC3), open);
        EXPECT_EQ(vid.dirty, open ? 1 : 0);
        EXPECT_EQ(vid_read(0x1235), open ? 0xC3 : 0xFF);
        EXPECT_EQ(vid.video_memory[0x1235], open ? 0xC3 : 0x5A);
        gfx_clear_screen_pat(0x8142);
        EXPECT_EQ(vid.video_memory[0x2010], open ? 0x42 : 0x5A);
        EXPECT_EQ(vid.video_memory[0x0011], open ? 0x81 : 0x5A);
        std::memset(vid.video_memory, 0x5A, sizeof vid.video_memory);
        vid.herc_config = config;
        gfx_shutdown();
        EXPECT_EQ(vid.video_memory[0x7FFF], open ? 0 : 0x5A);
    }
}

TEST_F(HercVideo, CrtcGivesWidthLinesAndBanks)
{
    // R1 45: 720 pixels, cut to 640; R9 3: four lines a character row, line
    // s of row c at c x 90 + s x 0x2000.
    vid.video_memory[0] = 0x80;                 // row 0, pixel 0
    vid.video_memory[0x2000 + 1] = 0x01;        // row 1, pixel 15
    vid.video_memory[0x6000 + 90 + 79] = 0x01;  // row 7 (c 1, s 3), pixel 639
    vid.video_memory[0x6000 + 90 + 80] = 0xFF;  // beyond 640: not shown
    vid.dirty = 1;
    const std::vector<uint32_t> f = compose();
    EXPECT_EQ(f[0], lit());
    EXPECT_EQ(f[1], 0u);
    EXPECT_EQ(f[640 + 15], lit());
    EXPECT_EQ(f[7 * 640 + 639], lit());
    EXPECT_EQ(f[7 * 640 + 638], 0u);
    EXPECT_EQ(f[8 * 640], 0u);
}

TEST_F(HercVideo, LinesPastTheCardsMemoryAreDarkAndTheFrameStopsAt300)
{
    std::memset(vid.video_memory, 0xFF, sizeof vid.video_memory);
    vid.dirty = 1;
    // The card's own set-up: 87 rows of 4 lines, 348 lines cut to 300.
    const std::vector<uint32_t> f = compose();
    EXPECT_EQ(f[299 * 640 + 639], lit());
    // R1 204: 408 bytes a character row (the first 80 shown). Row 20, line
    // 3 starts at 20 x 408 + 0x6000 = 0x7FE0: 32 bytes before the end.
    vid.crtc[1] = 204;
    vid.dirty = 1;
    const std::vector<uint32_t> g = compose();
    EXPECT_EQ(g[83 * 640 + 8 * 32 - 1], lit());
    EXPECT_EQ(g[83 * 640 + 8 * 32], 0u);
    EXPECT_EQ(g[84 * 640], lit());  // row 21, line 0
    EXPECT_EQ(g[87 * 640], 0u);     // row 21, line 3: all past the end
}

TEST_F(HercVideo, PictureNeedsModeControlConfigurationAndRows)
{
    vid.video_memory[0] = 0xFF;
    const struct {
        uint8_t mode_control, config, r6;
        bool shown;
    } cases[] = {{0x8A, 3, 87, true}, {0x0A, 3, 87, false}, {0x8A, 1, 87, false}, {0x8A, 3, 0, false}, {0xFF, 3, 1, true}};
    for (const auto& c : cases) {
        vid.mode_control = c.mode_control;
        vid.herc_config = c.config;
        vid.crtc[6] = c.r6;
        vid.dirty = 1;
        EXPECT_EQ(compose()[0], c.shown ? lit() : 0u) << int(c.mode_control) << "/" << int(c.config) << "/" << int(c.r6);
    }
}

TEST_F(HercVideo, MonitorNamesMatchInAnyCaseAndSurviveTheAdaptersStart)
{
    // clang-format off
    const struct {
        const char* name;
        bool ok;
        uint32_t colour;
    } cases[] = {{"AMBER", true, 0xFFB000}, {"White", true, 0xFFFFFF}, {"green", true, 0x33FF33},
                 {"amb", false, 0}, {"amberx", false, 0}, {"", false, 0}, {"blue", false, 0}};
    // clang-format on
    for (const auto& c : cases) {
        herc_phosphor = 0x010203;
        EXPECT_EQ(gfx_set_monitor(c.name), c.ok) << c.name;
        EXPECT_EQ(herc_phosphor, c.ok ? c.colour : 0x010203u) << c.name;
    }
    ASSERT_TRUE(gfx_set_monitor("amber"));
    gfx_init();
    gfx_herc_init();
    vid_write(0, 0x80);
    EXPECT_EQ(compose()[0], 0xFFB000u);
    gfx_set_monitor("green");
}

}  // namespace
