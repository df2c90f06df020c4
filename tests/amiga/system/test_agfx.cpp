/*
 * Checks the copper-list, view, colour-map, bitmap and blit calls of agfx by their effect on
 * memory addressed through 32-bit numbers. A test builds its structures with exec_AllocMem,
 * build_view or put_in_image, calls gfx_ functions, then reads fields back with the amem_rd calls
 * or looks at a view snapshot. Snapshots, shown_view and sprite_dma outlive a single call, so the
 * tests rely on the fixture to start them from a known state. gfx_MrgCop refreshes what
 * display_snap returns, while display_vbl makes the loaded view the shown one.
 */
#include "agfx.h"
#include "agfx_builder.h"
#include "amem.h"
#include "arast.h"
#include "display.h"
#include "dos/fatal_capture.h"

#include <gtest/gtest.h>

namespace {

class Agfx : public testing::Test {
protected:
    // Tests depend on this reset: one expects the fourth loaded view in slot 3, another expects
    // shown_view to be 0 before the first vertical blank.
    void SetUp() override
    {
        plat_test_reset();
        agfx_fresh_image();
    }
};

// Growing a list moves its block, so read this again after writes instead of keeping the address.
uint32_t block_of(uint32_t ucl) { return amem_rd32(ucl + UCopList::FirstCopList); }

// Instructions start 4 bytes into the block and take 6 bytes each: opcode, first operand, second
// operand, one word apiece. The first 64 fill the initial block exactly, so the 65th must move
// them all to a new one.
TEST_F(Agfx, CopperBlockGrowsByDoublingWithItsInstructionsIntact)
{
    const uint32_t ucl = exec_AllocMem(UCopList::size, MEMF_CLEAR);
    for (int i = 0; i < 64; i++) {
        gfx_CMove(ucl, 0x180 + 2 * uint32_t(i % 32), uint16_t(i * 3 + 1));
        gfx_CBump(ucl);
    }
    const uint32_t first = block_of(ucl);
    EXPECT_EQ(amem_rd16(first + CopBlock::MaxCount), 64);
    gfx_CWait(ucl, 77, 5);
    gfx_CBump(ucl);
    const uint32_t second = block_of(ucl);
    EXPECT_NE(second, first);
    // Both pointers in the UCopList must follow the move; one left behind would still name the old
    // block.
    EXPECT_EQ(amem_rd32(ucl + UCopList::CopList), second);
    EXPECT_EQ(amem_rd16(second + CopBlock::MaxCount), 128);
    EXPECT_EQ(amem_rd16(second + CopBlock::Count), 65);
    for (int i = 0; i < 64; i++) {
        const uint32_t at = second + 4 + 6 * uint32_t(i);
        ASSERT_EQ(amem_rd16(at), COP_MOVE);
        ASSERT_EQ(amem_rd16(at + 2), 0x180 + 2 * (i % 32));
        ASSERT_EQ(amem_rd16(at + 4), i * 3 + 1);
    }
    EXPECT_EQ(amem_rd16(second + 4 + 6 * 64), COP_WAIT);
    EXPECT_EQ(amem_rd16(second + 4 + 6 * 64 + 2), 77);
    // These 64 moves bring the total to 129, one more than 128, which forces the second doubling.
    // The last one has index 128.
    for (int i = 65; i < 129; i++) {
        gfx_CMove(ucl, 0x1A1, 9);  // bit 0 of the register is dropped
        gfx_CBump(ucl);
    }
    EXPECT_EQ(amem_rd16(block_of(ucl) + CopBlock::MaxCount), 256);
    EXPECT_EQ(amem_rd16(block_of(ucl) + 4 + 6 * 128 + 2), 0x1A0);
}

// MaxCount is a 16-bit field, so doubling 32768 would not fit. The test fills the list to 65535
// instructions and checks that one more is refused without harm to the rest.
TEST_F(Agfx, CopperListStopsAtTheLargestCountItsBlockHolds)
{
    std::vector<built_vp> vps;
    build_view({vp_def{}}, &vps);
    // Taken before the UCopList is allocated, so the equality at the end covers the list structure
    // as well as its blocks.
    const uint32_t avail = exec_AvailMem();
    const uint32_t ucl = exec_AllocMem(UCopList::size, MEMF_CLEAR);
    // Linking the list to the viewport is what lets gfx_FreeVPortCopLists find and release it.
    amem_wr32(vps[0].vp + ViewPort::UCopIns, ucl);
    // 7 is odd, so the values differ for all indexes below 65536 even after the cut to 16 bits; an
    // instruction copied to the wrong place shows up.
    auto value = [](uint32_t i) { return uint16_t(i * 7 + 3); };
    auto intact = [&](uint32_t count) {
        const uint32_t block = block_of(ucl);
        for (uint32_t i = 0; i < count; i++)
            if (amem_rd16(block + 4 + 6 * i + 4) != value(i) || amem_rd16(block + 4 + 6 * i + 2) != 0x180 + 2 * (i % 32))
                return false;
        return true;
    };
    // 0x8001 is 32769, the first count that a block of 32768 cannot hold.
    for (uint32_t i = 0; i < 0x8001; i++) {
        gfx_CMove(ucl, 0x180 + 2 * (i % 32), value(i));
        gfx_CBump(ucl);
    }
    EXPECT_EQ(amem_rd16(block_of(ucl) + CopBlock::MaxCount), 0xFFFF) << "past 32768 the capacity stops short of 65536";
    EXPECT_TRUE(intact(0x8001));
    for (uint32_t i = 0x8001; i < 0xFFFF; i++) {
        gfx_CMove(ucl, 0x180 + 2 * (i % 32), value(i));
        gfx_CBump(ucl);
    }
    EXPECT_EQ(amem_rd16(block_of(ucl) + CopBlock::Count), 0xFFFF);
    EXPECT_EQ(fatal_text([&] { gfx_CWait(ucl, 9, 9); }), "Out of memory for a copper list.");
    EXPECT_EQ(amem_rd16(block_of(ucl) + CopBlock::Count), 0xFFFF);
    EXPECT_TRUE(intact(0xFFFF));
    gfx_FreeVPortCopLists(vps[0].vp);
    EXPECT_EQ(exec_AvailMem(), avail) << "no block is left behind";
}

// A write goes to the slot at Count and only gfx_CBump advances Count, so the second move replaces
// the first. Bumping a list that has no block yet allocates none.
TEST_F(Agfx, WritesWithoutABumpOverwriteEachOther)
{
    const uint32_t ucl = exec_AllocMem(UCopList::size, MEMF_CLEAR);
    gfx_CMove(ucl, 0x182, 0x111);
    gfx_CMove(ucl, 0x184, 0x222);
    gfx_CBump(ucl);
    EXPECT_EQ(amem_rd16(block_of(ucl) + CopBlock::Count), 1);
    EXPECT_EQ(amem_rd16(block_of(ucl) + 4 + 2), 0x184);
    const uint32_t empty = exec_AllocMem(UCopList::size, MEMF_CLEAR);
    gfx_CBump(empty);
    EXPECT_EQ(block_of(empty), 0u);
}

TEST_F(Agfx, FreeingTheCopperListsGivesTheirMemoryBack)
{
    std::vector<built_vp> vps;
    build_view({vp_def{}}, &vps);
    const uint32_t avail = exec_AvailMem();
    // 70 instructions exceed the first block's 64, so the free also has to cope with a list that
    // has grown.
    std::vector<cop_def> many(70, cop_move(0x180, 1));
    add_copper(vps[0].vp, many);
    add_copper(vps[0].vp, {cop_wait(3, 0)});
    EXPECT_LT(exec_AvailMem(), avail);
    gfx_FreeVPortCopLists(vps[0].vp);
    EXPECT_EQ(amem_rd32(vps[0].vp + ViewPort::UCopIns), 0u);
    EXPECT_EQ(exec_AvailMem(), avail);
}

// 200 moves and 90 waits make 290 instructions, cut to 256. Index 255 is therefore wait number 55,
// whose second operand is 300 + 55 = 355.
TEST_F(Agfx, SnapshotKeepsFirst256InstructionsAndFourVisibleViewports)
{
    std::vector<built_vp> vps;
    std::vector<vp_def> defs(6);
    for (int i = 0; i < 6; i++) defs[size_t(i)].dy = int16_t(i * 30 + 1), defs[size_t(i)].dheight = 29;
    defs[1].modes = VP_HIDE;
    const uint32_t view = build_view(defs, &vps);
    std::vector<cop_def> a(200), b(90);
    for (int i = 0; i < 200; i++) a[size_t(i)] = cop_move(0x182, uint16_t(i));
    for (int i = 0; i < 90; i++) b[size_t(i)] = cop_wait(i, 300 + i);
    add_copper(vps[0].vp, a);
    add_copper(vps[0].vp, b);
    gfx_MrgCop(view);
    const view_snap* s = display_snap(view);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->nvp, 4);
    EXPECT_EQ(s->vp[0].ncop, 256);
    EXPECT_EQ(s->vp[0].cop[199].b, 199);
    EXPECT_EQ(s->vp[0].cop[200].op, COP_WAIT);
    EXPECT_EQ(s->vp[0].cop[255].op, COP_WAIT);
    EXPECT_EQ(s->vp[0].cop[255].b, 355);
    // the hidden second viewport is skipped: records hold 1, 3, 4, 5
    EXPECT_EQ(s->vp[1].dy, 61);
    // Viewport index 4 has dy 4 * 30 + 1 = 121. Index 5 is visible too, but the four records are
    // already used.
    EXPECT_EQ(s->vp[3].dy, 121);
    EXPECT_EQ(s->vp[2].depth, 5);
    EXPECT_EQ(s->vp[2].planes[4], vps[3].planes[4]);
    EXPECT_EQ(s->vp[2].planes[5], 0u);
}

TEST_F(Agfx, ViewportsWithoutRasInfoOrBitMapAreSkippedAndDepthCapsAtSix)
{
    std::vector<built_vp> vps;
    std::vector<vp_def> defs(3);
    defs[2].depth = 7;
    defs[2].dy = 9;
    const uint32_t view = build_view(defs, &vps);
    amem_wr32(vps[0].vp + ViewPort::RasInfo, 0);
    amem_wr32(vps[1].rasinfo + RasInfo::BitMap, 0);
    gfx_MrgCop(view);
    const view_snap* s = display_snap(view);
    ASSERT_EQ(s->nvp, 1);
    EXPECT_EQ(s->vp[0].dy, 9);
    EXPECT_EQ(s->vp[0].depth, 6);
    EXPECT_EQ(s->vp[0].planes[6], 0u);
}

// Loading an unknown view takes a snapshot, so four loads fill the four slots. The fifth view then
// evicts the first, which display_snap no longer finds.
TEST_F(Agfx, FifthViewReusesSlotZeroAndLoadViewDoesNotRefresh)
{
    uint32_t views[5];
    for (uint32_t& v : views) v = build_view({vp_def{}});
    for (int i = 0; i < 4; i++) gfx_LoadView(views[i]);
    EXPECT_EQ(snaps[3].view, views[3]);
    gfx_MrgCop(views[4]);
    EXPECT_EQ(snaps[0].view, views[4]);
    EXPECT_EQ(display_snap(views[0]), nullptr);
    // a known view keeps its snapshot through gfx_LoadView
    const uint32_t vp = amem_rd32(views[1] + View::ViewPort);
    amem_wr16(vp + ViewPort::DyOffset, 44);
    gfx_LoadView(views[1]);
    EXPECT_EQ(display_snap(views[1])->vp[0].dy, 0);
    gfx_MrgCop(views[1]);
    EXPECT_EQ(display_snap(views[1])->vp[0].dy, 44);
}

// gfx_ActiView reports the new view at once, but shown_view changes only in display_vbl. Loading 0
// blanks the display by the same route.
TEST_F(Agfx, LoadedViewIsShownFromTheNextVerticalBlank)
{
    const uint32_t view = build_view({vp_def{}});
    gfx_LoadView(view);
    EXPECT_EQ(gfx_ActiView(), view);
    EXPECT_EQ(shown_view, 0u);
    display_vbl();
    EXPECT_EQ(shown_view, view);
    gfx_LoadView(0);
    display_vbl();
    EXPECT_EQ(shown_view, 0u);
}

// Bit 15 chooses between setting and clearing the other bits given, and bit 5 is sprite DMA.
// 0x001F clears bits 0 to 4 only, so sprites stay on.
TEST_F(Agfx, DmaconSwitchesOnlySpriteDma)
{
    gfx_dmacon(0x8020);
    EXPECT_EQ(sprite_dma, 1);
    gfx_dmacon(0x001F);
    EXPECT_EQ(sprite_dma, 1);
    gfx_dmacon(0x0020);
    EXPECT_EQ(sprite_dma, 0);
}

TEST_F(Agfx, ColourMapsTakeTheDefaultsAgainFrom32)
{
    const uint32_t cm = gfx_GetColorMap(40);
    EXPECT_EQ(amem_rd16(cm + ColorMap::Count), 40);
    for (int n = 0; n < 40; n++) EXPECT_EQ(gfx_GetRGB4(cm, n), default_colors[n % 32]) << n;
    EXPECT_EQ(gfx_GetRGB4(cm, 40), -1);
    EXPECT_EQ(gfx_GetRGB4(0, 1), -1);
    const uint32_t avail = exec_AvailMem();
    gfx_FreeColorMap(cm);
    EXPECT_GT(exec_AvailMem(), avail);
}

TEST_F(Agfx, SetAndLoadColoursStayInsideTheMap)
{
    std::vector<built_vp> vps;
    vp_def d;
    d.colour_count = 6;
    build_view({d}, &vps);
    // Only the low four bits of each component count: 0x1A, 0x2B and 0x3C give 0xABC.
    gfx_SetRGB4(vps[0].vp, 5, 0x1A, 0x2B, 0x3C);
    EXPECT_EQ(gfx_GetRGB4(vps[0].colormap, 5), 0xABC);
    gfx_SetRGB4(vps[0].vp, 6, 1, 1, 1);  // beyond Count: no effect, no fault
    const uint32_t src = put_in_image({0xF1, 0x23, 0x04, 0x56, 0x07, 0x89, 0xFF, 0xFF, 0x0A, 0xBC, 0x0D, 0xEF,
                                       0x01, 0x11, 0x02, 0x22});
    // Eight words are offered to a map of six, so the last two are dropped. The top four bits go
    // too: 0xF123 is stored as 0x123.
    gfx_LoadRGB4(vps[0].vp, src, 8);
    EXPECT_EQ(gfx_GetRGB4(vps[0].colormap, 0), 0x123);
    EXPECT_EQ(gfx_GetRGB4(vps[0].colormap, 2), 0x789);
    EXPECT_EQ(gfx_GetRGB4(vps[0].colormap, 3), 0xFFF);
    EXPECT_EQ(gfx_GetRGB4(vps[0].colormap, 5), 0xDEF);
    uint16_t pal[32];
    load_palette(vps[0].colormap, pal);
    EXPECT_EQ(pal[1], 0x456);
    // load_palette zeroes the entries past the map's Count, and the whole palette when there is no
    // map.
    EXPECT_EQ(pal[6], 0);
    load_palette(0, pal);
    EXPECT_EQ(pal[1], 0);
    amem_wr32(vps[0].vp + ViewPort::ColorMap, 0);
    gfx_LoadRGB4(vps[0].vp, src, 8);  // no map: nothing
}

TEST_F(Agfx, ColourMapWithoutMemoryIsFatal)
{
    // Large pieces use up memory quickly; the 8-byte loop then takes the gaps they could not fill.
    while (exec_AllocMem(0x10000, 0) != 0) {
    }
    while (exec_AllocMem(8, 0) != 0) {
    }
    EXPECT_EQ(fatal_text([] { gfx_GetColorMap(32); }), "Out of memory for a colour map.");
    EXPECT_EQ(fatal_text([] { gfx_CWait(0x20000, 1, 1); }), "Out of memory for a copper list.");
}

TEST_F(Agfx, InitialisersSetTheLibraryDefaults)
{
    const uint32_t bm = exec_AllocMem(BitMap::size, 0);
    // The filler makes a field that was really set to 0 differ from one never written.
    amem_set(bm, 0xEE, BitMap::size);
    gfx_InitBitMap(bm, 3, 33, 17);
    // Rows are rounded up to whole 16-bit words: 33 pixels need 3 words, which is 6 bytes.
    EXPECT_EQ(amem_rd16(bm + BitMap::BytesPerRow), 6);
    EXPECT_EQ(amem_rd16(bm + BitMap::Rows), 17);
    EXPECT_EQ(amem_rd8(bm + BitMap::Flags), 0);
    EXPECT_EQ(amem_rd8(bm + BitMap::Depth), 3);
    EXPECT_EQ(amem_rd32(bm + BitMap::Planes), 0xEEEEEEEEu);  // planes untouched
    const uint32_t rp = exec_AllocMem(RastPort::size, 0);
    amem_set(rp, 0x55, RastPort::size);
    gfx_InitRastPort(rp);
    EXPECT_EQ(amem_rd8(rp + RastPort::Mask), 0xFF);
    EXPECT_EQ(amem_rd8(rp + RastPort::FgPen), 0xFF);
    EXPECT_EQ(amem_rd8(rp + RastPort::BgPen), 0);
    EXPECT_EQ(amem_rd8(rp + RastPort::DrawMode), JAM2);
    EXPECT_EQ(amem_rd16(rp + RastPort::LinePtrn), 0xFFFF);
    EXPECT_EQ(amem_rd16(rp + RastPort::TxBaseline), 6);
    EXPECT_NE(amem_rd32(rp + RastPort::Font), 0u);
    EXPECT_EQ(amem_rd32(rp + RastPort::BitMap), 0u);
}

TEST_F(Agfx, BltClearCountsRowsTimesBytesWithFlagBitOne)
{
    const uint32_t at = put_in_image(bytes(64, 0xA5));
    // With flag bit 1 the high word is rows and the low word bytes per row: 3 * 5 = 15, so offsets
    // 0 to 14 are cleared. Without it, the number is a plain byte count.
    gfx_BltClear(at, 0x00030005, 2);  // 3 rows of 5 bytes
    EXPECT_EQ(amem_rd8(at + 14), 0);
    EXPECT_EQ(amem_rd8(at + 15), 0xA5);
    gfx_BltClear(at + 20, 7, 0);
    EXPECT_EQ(amem_rd8(at + 26), 0);
    EXPECT_EQ(amem_rd8(at + 27), 0xA5);
}

struct blt_case {
    const char* what;
    uint8_t minterm;
    int sx, dx, width;
    uint8_t mask;
    // expected destination bytes 0-3 of row 1 in plane 0 and of plane 1
    uint8_t p0[4], p1[4];
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// blt_case.
void PrintTo(const blt_case& c, std::ostream* os) { *os << c.what; }

class BltBitMap : public Agfx, public testing::WithParamInterface<blt_case> {};

TEST_P(BltBitMap, CopiesPlaneByPlane)
{
    const blt_case& k = GetParam();
    std::vector<built_vp> v;
    vp_def s, d;
    s.depth = 2, s.width = 32, s.height = 3;
    d.depth = 3, d.width = 48, d.height = 3;
    build_view({s, d}, &v);
    const uint8_t src0[4] = {0xF0, 0x0F, 0x3C, 0x81}, src1[4] = {0x12, 0x34, 0x56, 0x78};
    // Row 1 starts at byte 4 in the 32-pixel source and at byte 6 in the 48-pixel destination. The
    // 0xCC background shows which destination bits a blit kept.
    for (int i = 0; i < 4; i++) {
        amem_wr8(v[0].planes[0] + 4 + uint32_t(i), src0[i]);
        amem_wr8(v[0].planes[1] + 4 + uint32_t(i), src1[i]);
        amem_wr8(v[1].planes[0] + 6 + uint32_t(i), 0xCC);
        amem_wr8(v[1].planes[1] + 6 + uint32_t(i), 0xCC);
    }
    amem_wr8(v[1].planes[2] + 6, 0x99);
    gfx_BltBitMap(v[0].bitmap, int16_t(k.sx), 1, v[1].bitmap, int16_t(k.dx), 1, int16_t(k.width), 1, k.minterm,
                  k.mask);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(amem_rd8(v[1].planes[0] + 6 + uint32_t(i)), k.p0[i]) << k.what << " plane 0 byte " << i;
        EXPECT_EQ(amem_rd8(v[1].planes[1] + 6 + uint32_t(i)), k.p1[i]) << k.what << " plane 1 byte " << i;
    }
    EXPECT_EQ(amem_rd8(v[1].planes[2] + 6), 0x99) << "a third plane the source lacks stays";
    EXPECT_EQ(amem_rd8(v[1].planes[0] + 2), 0) << "row 0 stays";
}

// In the minterm B is the source and C the destination. Mask bit n enables plane n, so 0x02 leaves
// plane 0 alone. In the "bits" case the first 12 source bits, 0xF00, land after the kept nibble
// 0xC and give 0xCF, 0x00.
INSTANTIATE_TEST_SUITE_P(
    Cases, BltBitMap,
    testing::Values(blt_case{"bytes", 0xCC, 8, 0, 16, 0xFF, {0x0F, 0x3C, 0xCC, 0xCC}, {0x34, 0x56, 0xCC, 0xCC}},
                    blt_case{"plane mask", 0xC0, 0, 8, 8, 0x02, {0xCC, 0xCC, 0xCC, 0xCC}, {0xCC, 0x12, 0xCC, 0xCC}},
                    // x = 4: bit by bit, the copy lands half a byte over
                    blt_case{"bits", 0xCC, 0, 4, 12, 0x01, {0xCF, 0x00, 0xCC, 0xCC}, {0xCC, 0xCC, 0xCC, 0xCC}},
                    // source x = 6 with dx and width whole bytes: still bit by bit
                    blt_case{"source bits", 0xCC, 6, 8, 16, 0x03, {0xCC, 0x03, 0xCF, 0xCC}, {0xCC, 0x8D, 0x15, 0xCC}},
                    // 10 pixels from whole bytes: the last two land in a kept byte
                    blt_case{"part byte", 0xCC, 8, 8, 10, 0x01, {0xCC, 0x0F, 0x0C, 0xCC}, {0xCC, 0xCC, 0xCC, 0xCC}},
                    // minterm 0x60: B xor C
                    blt_case{"xor", 0x60, 0, 0, 16, 0x01, {0x3C, 0xC3, 0xCC, 0xCC}, {0xCC, 0xCC, 0xCC, 0xCC}},
                    // minterm 0x80: B and C
                    blt_case{"and", 0x80, 8, 8, 8, 0x03, {0xCC, 0x0C, 0xCC, 0xCC}, {0xCC, 0x04, 0xCC, 0xCC}}),
    [](const auto& info) {
        // googletest rejects spaces in parameterised test names.
        std::string n = info.param.what;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

}  // namespace
