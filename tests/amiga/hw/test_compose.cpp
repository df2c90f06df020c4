#include "agfx.h"
#include "agfx_builder.h"
#include "amem.h"
#include "display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

uint32_t rgb(uint16_t c) { return uint32_t((c >> 8) & 15) * 0x110000 | uint32_t((c >> 4) & 15) * 0x1100 | (c & 15) * 0x11u; }

std::vector<uint16_t> ramp(uint16_t seed)
{
    std::vector<uint16_t> c(32);
    for (int i = 0; i < 32; i++) c[size_t(i)] = uint16_t((seed + i * 0x135) & 0xFFF);
    return c;
}

// Sprite n's pointer set by copper moves of the viewport.
std::vector<cop_def> sprite_moves(int n, uint32_t data)
{
    return {cop_move(uint16_t(0x120 + 4 * n), uint16_t(data >> 16)), cop_move(uint16_t(0x122 + 4 * n), uint16_t(data))};
}

class Compose : public testing::Test {
protected:
    void SetUp() override
    {
        agfx_fresh_image();
        frame_.assign(640 * 256, 0xDEADBEEF);
    }
    void show(uint32_t view)
    {
        gfx_MrgCop(view);
        gfx_LoadView(view);
        display_vbl();
    }
    bool run(const char* name)
    {
        const bool changed = compose(frame_.data());
        ppm_on_request(name, frame_.data());
        return changed;
    }
    uint32_t at(int x, int y) const { return frame_[size_t(y * 640 + x)]; }
    // busy_view (below) shown with sprite DMA on.
    void show_busy(std::vector<built_vp>& v, uint32_t sprite_at[8]);
    std::vector<uint32_t> frame_;
};

TEST_F(Compose, NoViewIsBlackAndAnUnchangedFrameSaysSo)
{
    EXPECT_TRUE(run("black"));
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(639, 199), 0u);
    EXPECT_EQ(frame_[640 * 200], 0xDEADBEEF) << "rows beyond the picture are the host's";
    EXPECT_FALSE(run("black"));
    const uint32_t view = build_view({});  // no viewport at all
    show(view);
    EXPECT_FALSE(run("black"));
}

TEST_F(Compose, LowResolutionDoublesWithOffsetsAndHighResolutionMapsOneToOne)
{
    std::vector<built_vp> v;
    vp_def lo;
    lo.dx = 3, lo.rx = 5, lo.ry = 2, lo.dheight = 100, lo.dwidth = 300, lo.colours = ramp(0x123);
    lo.width = 336, lo.height = 120;
    vp_def hi;
    hi.dy = 100, hi.dheight = 100, hi.modes = HIRES, hi.dwidth = 640, hi.width = 640, hi.height = 100, hi.depth = 2;
    hi.colours = {0x000, 0xF00, 0x0F0, 0x00F};
    hi.colour_count = 4;
    const uint32_t view = build_view({lo, hi}, &v);
    set_pixel(v[0], 5 + 0, 2 + 0, 9);      // shown at column 3, line 0
    set_pixel(v[0], 5 + 10, 2 + 7, 31);    // column 13, line 7
    set_pixel(v[0], 5 + 299, 2 + 99, 17);  // the last displayed column
    set_pixel(v[0], 5 + 300, 2 + 99, 18);  // beyond DWidth
    set_pixel(v[1], 0, 0, 1);
    set_pixel(v[1], 637, 5, 3);
    show(view);
    EXPECT_TRUE(run("res"));
    const std::vector<uint16_t> c = ramp(0x123);
    EXPECT_EQ(at(6, 0), rgb(c[9]));
    EXPECT_EQ(at(7, 0), rgb(c[9]));
    EXPECT_EQ(at(5, 0), rgb(c[0])) << "left of DxOffset";
    EXPECT_EQ(at(8, 0), rgb(c[0]));
    EXPECT_EQ(at(26, 7), rgb(c[31]));
    EXPECT_EQ(at(27, 7), rgb(c[31]));
    EXPECT_EQ(at(2 * 302, 99), rgb(c[17]));
    EXPECT_EQ(at(2 * 303, 99), rgb(c[0]));
    EXPECT_EQ(at(0, 100), 0xFF0000u);
    EXPECT_EQ(at(1, 100), 0u);
    EXPECT_EQ(at(637, 105), 0x0000FFu);
    EXPECT_EQ(at(636, 105), 0u);
}

TEST_F(Compose, ViewportFromLine100ShowsColourZeroAboveWithSpritesOverIt)
{
    std::vector<built_vp> v;
    vp_def d;
    d.dy = 100, d.dheight = 100, d.colours = ramp(0x4A1);
    const uint32_t view = build_view({d}, &v);
    const uint32_t spr = put_in_image(make_sprite({{44 + 50, 44 + 52, 128 + 40, false, {0x8000, 0, 0x8000, 0x8000}}}));
    add_copper(v[0].vp, sprite_moves(0, spr));
    set_pixel(v[0], 0, 0, 6);
    gfx_dmacon(0x8020);
    show(view);
    run("from100");
    const std::vector<uint16_t> c = ramp(0x4A1);
    EXPECT_EQ(at(0, 0), rgb(c[0]));
    EXPECT_EQ(at(639, 99), rgb(c[0]));
    EXPECT_EQ(at(0, 100), rgb(c[6]));
    EXPECT_EQ(at(80, 50), rgb(c[17])) << "sprite 0 colour 1 on a line without viewport";
    EXPECT_EQ(at(81, 51), rgb(c[19]));
    EXPECT_EQ(at(82, 51), rgb(c[0]));
    EXPECT_EQ(at(80, 52), rgb(c[0]));
}

struct split_case {
    int horizontal, first_line;  // the first line with the new colours, DyOffset 3
};

void PrintTo(const split_case& c, std::ostream* os)
{
    *os << "horizontal " << c.horizontal << ", first line " << c.first_line;
}

class CopperSplit : public Compose, public testing::WithParamInterface<split_case> {};

TEST_P(CopperSplit, ColoursChangeAtLineGranularity)
{
    std::vector<built_vp> v;
    vp_def d;
    d.dy = 3, d.dheight = 197, d.colours = ramp(0x211);
    const uint32_t view = build_view({d}, &v);
    std::vector<cop_def> cop = {cop_wait(116, GetParam().horizontal)};
    const std::vector<uint16_t> lower = ramp(0x9C7);
    for (int i = 0; i < 32; i++) cop.push_back(cop_move(uint16_t(0x180 + 2 * i), uint16_t(lower[size_t(i)] | 0xF000)));
    add_copper(v[0].vp, cop);
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 197; y++) set_pixel(v[0], x * 10 + 1, y, x);
    show(view);
    run("split");
    const int first = GetParam().first_line;
    const std::vector<uint16_t> upper = ramp(0x211);
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(at(2 * (10 * i + 1), first - 1), rgb(upper[size_t(i)])) << i;
        EXPECT_EQ(at(2 * (10 * i + 1) + 1, first), rgb(lower[size_t(i)])) << i;
        EXPECT_EQ(at(2 * (10 * i + 1), 199), rgb(lower[size_t(i)])) << i;
    }
    // the next frame starts again from the colour map
    run("split");
    EXPECT_EQ(at(2 * 11, 3), rgb(upper[1]));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Waits, CopperSplit, testing::Values(split_case{100, 120}, split_case{0, 119},
                                                             split_case{64, 119}, split_case{65, 120}));
// clang-format on

TEST_F(Compose, LowerViewportStartsFromItsOwnColourMap)
{
    std::vector<built_vp> v;
    vp_def up, down;
    up.dheight = 88, up.colours = ramp(0x111);
    down.dy = 88, down.dheight = 112, down.colours = ramp(0x777);
    const uint32_t view = build_view({up, down}, &v);
    add_copper(v[0].vp, {cop_wait(40, 0), cop_move(0x182, 0xABC)});
    add_copper(v[1].vp, {cop_wait(10, 0), cop_move(0x182, 0x0DE)});
    set_pixel(v[0], 7, 50, 1);
    set_pixel(v[1], 7, 0, 1);
    set_pixel(v[1], 7, 10, 1);
    show(view);
    run("lower");
    EXPECT_EQ(at(14, 50), rgb(0xABC));
    EXPECT_EQ(at(14, 88), rgb(ramp(0x777)[1])) << "not the upper viewport's moved colour";
    EXPECT_EQ(at(14, 98), rgb(0x0DE));
    run("lower");
    EXPECT_EQ(at(14, 98), rgb(0x0DE));
    set_pixel(v[0], 7, 3, 1);
    run("lower");
    EXPECT_EQ(at(14, 3), rgb(ramp(0x111)[1])) << "no colour of the lower viewport leaks to the top";
}

class Sprites : public Compose {
protected:
    void SetUp() override
    {
        Compose::SetUp();
        vp_def d;
        d.colours = ramp(0x5F3);
        view_ = build_view({d}, &v_);
        gfx_dmacon(0x8020);
    }
    void point(int n, const std::vector<sprite_seg>& segs)
    {
        add_copper(v_[0].vp, sprite_moves(n, put_in_image(make_sprite(segs))));
    }
    uint32_t col(int i) const { return rgb(ramp(0x5F3)[size_t(i)]); }
    std::vector<built_vp> v_;
    uint32_t view_;
};

TEST_F(Sprites, LowerPairsAreInFrontAndAttachedPairsGiveFifteenColours)
{
    // sprite 2 (pair 1) and sprite 7 (pair 3) overlap at columns 20-35
    point(2, {{44 + 10, 44 + 11, 128 + 20, false, {0xFFFF, 0x0000}}});
    point(7, {{44 + 10, 44 + 11, 128 + 28, false, {0xFFFF, 0xFFFF}}});
    // attached pair 4, 5 on line 30
    point(4, {{44 + 30, 44 + 31, 128 + 100, false, {0xC000, 0xA000}}});
    point(5, {{44 + 30, 44 + 31, 128 + 100, true, {0x9000, 0x0000}}});
    set_pixel(v_[0], 25, 10, 4);
    show(view_);
    run("sprites");
    EXPECT_EQ(at(2 * 20, 10), col(21)) << "pair 1 colour 1";
    EXPECT_EQ(at(2 * 25, 10), col(21)) << "in front of the playfield";
    EXPECT_EQ(at(2 * 36, 10), col(31)) << "pair 3 colour 3 where pair 1 ends";
    EXPECT_EQ(at(2 * 43, 10), col(31));
    EXPECT_EQ(at(2 * 44, 10), col(0));
    // attached: v = 4 x odd + even
    EXPECT_EQ(at(2 * 100, 30), col(16 + 4 * 1 + 3));
    EXPECT_EQ(at(2 * 101, 30), col(16 + 1));
    EXPECT_EQ(at(2 * 102, 30), col(16 + 2));
    EXPECT_EQ(at(2 * 103, 30), col(16 + 4));
    EXPECT_EQ(at(2 * 104, 30), col(0));
}

TEST_F(Sprites, OddSpriteShowsThroughAndSegmentsFollowEachOther)
{
    point(0, {{44 + 5, 44 + 6, 128 + 60, false, {0xFF00, 0x0000}},
              {44 + 8, 44 + 10, 128 + 310, false, {0xFFFF, 0xFFFF, 0x0001, 0x0000}}});
    point(1, {{44 + 5, 44 + 6, 128 + 64, false, {0x0000, 0xFFFF}}});
    show(view_);
    run("through");
    EXPECT_EQ(at(2 * 64, 5), col(17)) << "even pixel";
    EXPECT_EQ(at(2 * 68, 5), col(18)) << "odd pixel where the even one is 0";
    EXPECT_EQ(at(2 * 79, 5), col(18));
    EXPECT_EQ(at(2 * 80, 5), col(0));
    EXPECT_EQ(at(2 * 310, 8), col(19));
    EXPECT_EQ(at(639, 8), col(19)) << "the tenth column of a sprite at 310";
    EXPECT_EQ(at(2 * 310, 9), col(0));
    EXPECT_EQ(frame_[640 * 9 + 639], col(0));
}

TEST_F(Sprites, EmptyOrOverlongSegmentEndsTheList)
{
    point(3, {{44 + 5, 44 + 6, 128 + 0, false, {0x8000, 0}},
              {44 + 9, 44 + 9, 128 + 0, false, {}},
              {44 + 12, 44 + 13, 128 + 0, false, {0x8000, 0}}});
    point(6, {{44 + 1, 44 + 1 + 257, 128 + 8, false, std::vector<uint16_t>(2 * 257, 0x8000)}});
    std::vector<uint16_t> tall(2 * 256, 0);
    for (size_t i = 0; i < tall.size(); i += 2) tall[i] = 0x8000;
    point(4, {{44, 44 + 256, 128 + 200, false, tall}});
    show(view_);
    run("ends");
    EXPECT_EQ(at(0, 5), col(17 + 4));
    EXPECT_EQ(at(0, 12), col(0)) << "after the empty segment";
    EXPECT_EQ(at(16, 1), col(0)) << "257 lines are too many";
    EXPECT_EQ(at(400, 199), col(25)) << "256 lines are not";
}

TEST_F(Sprites, NoSpriteDmaOrNoPointerMoveShowsNone)
{
    point(0, {{44, 44 + 1, 128, false, {0x8000, 0}}});
    gfx_dmacon(0x0020);
    show(view_);
    run("nodma");
    EXPECT_EQ(at(0, 0), col(0));
    gfx_dmacon(0x8020);
    run("dma");
    EXPECT_EQ(at(0, 0), col(17));
}

TEST_F(Sprites, AttachedPairAtDifferentColumnsCombinesOnlyWhereBothAre)
{
    // even sprite 2 at columns 40-55, odd sprite 3 at 48-63, attached
    point(2, {{44 + 20, 44 + 21, 128 + 40, false, {0xFFFF, 0x00FF}}});
    point(3, {{44 + 20, 44 + 21, 128 + 48, true, {0x0F0F, 0xF000}}});
    set_pixel(v_[0], 56, 20, 7);
    set_pixel(v_[0], 60, 20, 7);
    show(view_);
    run("attached");
    EXPECT_EQ(at(2 * 40, 20), col(16 + 1)) << "even alone";
    EXPECT_EQ(at(2 * 48, 20), col(16 + 8 + 3)) << "both: 4 x 2 + 3";
    EXPECT_EQ(at(2 * 52, 20), col(16 + 4 + 3));
    EXPECT_EQ(at(2 * 56, 20), col(7)) << "a zero pixel of the odd sprite alone";
    EXPECT_EQ(at(2 * 59, 20), col(0));
    EXPECT_EQ(at(2 * 60, 20), col(16 + 4)) << "the odd sprite alone, in front of colour 7";
}

// A busy screen: a low-resolution viewport of 6 planes over a high-resolution
// one of 3 with a missing plane, both of noise, a copper colour move, and
// eight sprites of noise, sprite 5 attached; sprite_at gets the sprites' data.
constexpr int busy_missing_plane = 1;  // of the high-resolution viewport
constexpr int busy_sprite_lines = 150;
int busy_sprite_top(int n) { return 7 * n; }
// Neighbours overlap by five columns, each odd sprite left of its even
// one; sprite 1 runs off the left edge and sprite 7 off the right.
int busy_sprite_x(int n) { return n == 7 ? 310 : 11 * (n ^ 1) - 8; }

std::vector<vp_def> busy_defs()
{
    vp_def lo;
    lo.dx = 3, lo.rx = 12, lo.ry = 1, lo.dheight = 90, lo.dwidth = 301, lo.depth = 6, lo.colours = ramp(0x2A1);
    lo.width = 352, lo.height = 100;
    vp_def hi;
    hi.dx = -5, hi.dy = 90, hi.dheight = 110, hi.modes = HIRES, hi.dwidth = 637, hi.width = 656, hi.height = 110;
    hi.depth = 3, hi.rx = 7, hi.colours = ramp(0x93C);
    return {lo, hi};
}

uint32_t busy_view(std::vector<built_vp>& v, uint32_t sprite_at[8])
{
    const uint32_t view = build_view(busy_defs(), &v);
    uint32_t seed = 77;
    auto next = [&] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 352; x++) set_pixel(v[0], x, y, int(next() % 64));
    for (int y = 0; y < 110; y++)
        for (int x = 0; x < 656; x++) set_pixel(v[1], x, y, int(next() % 8));
    amem_wr32(v[1].bitmap + BitMap::Planes + 4 * busy_missing_plane, 0);
    std::vector<cop_def> cop = {cop_wait(30, 100), cop_move(0x19E, 0x4B7)};
    for (int n = 0; n < 8; n++) {
        std::vector<uint16_t> data;
        for (int l = 0; l < busy_sprite_lines; l++) data.push_back(uint16_t(next())), data.push_back(uint16_t(next()));
        const int top = 44 + busy_sprite_top(n);
        const sprite_seg seg{top, top + busy_sprite_lines, 128 + busy_sprite_x(n), n == 5, data};
        sprite_at[n] = put_in_image(make_sprite({seg}));
        for (const cop_def& c : sprite_moves(n, sprite_at[n])) cop.push_back(c);
    }
    add_copper(v[0].vp, cop);
    return view;
}

void Compose::show_busy(std::vector<built_vp>& v, uint32_t sprite_at[8])
{
    const uint32_t view = busy_view(v, sprite_at);
    gfx_dmacon(0x8020);
    show(view);
}

// Sprite n's two-bit pixel of the busy screen at a low-resolution column
// and line, 0 where it is not; on, whether it has a line there at all.
int busy_sprite_pixel(const uint32_t sprite_at[8], int n, int col, int y, bool* on = nullptr)
{
    const int line = y - busy_sprite_top(n), bit = col - busy_sprite_x(n);
    if (on != nullptr) *on = line >= 0 && line < busy_sprite_lines;
    if (line < 0 || line >= busy_sprite_lines || bit < 0 || bit >= 16) return 0;
    const uint32_t words = sprite_at[n] + 4 + 4 * uint32_t(line);
    const uint16_t mask = uint16_t(0x8000 >> bit);
    return (amem_rd16(words + 2) & mask ? 2 : 0) | (amem_rd16(words) & mask ? 1 : 0);
}

// The colour index the sprites give a low-resolution column, 0 for none:
// the lowest pair in front, an odd sprite's pixel only where the even
// one's is 0, and the attached pair 4, 5 one sprite of four bits on the
// lines where sprite 5 is.
int busy_sprite_index(const uint32_t sprite_at[8], int col, int y)
{
    for (int pair = 0; pair < 4; pair++) {
        bool odd_on = false;
        const int e = busy_sprite_pixel(sprite_at, 2 * pair, col, y);
        const int o = busy_sprite_pixel(sprite_at, 2 * pair + 1, col, y, &odd_on);
        if (pair == 2 && odd_on) {
            if (4 * o + e != 0) return 16 + 4 * o + e;
        } else if (e != 0 || o != 0) {
            return 16 + 4 * pair + (e != 0 ? e : o);
        }
    }
    return 0;
}

// The busy screen's frame by the pixel rules, pixel by pixel: the
// viewport's bitmap position of each column, its planes' bits, the sprites
// in front, and the colours the line has after the copper's move.
std::vector<uint32_t> busy_model(const std::vector<built_vp>& v, const uint32_t sprite_at[8])
{
    const std::vector<vp_def> defs = busy_defs();
    std::vector<uint32_t> out(640 * 200);
    for (int y = 0; y < 200; y++) {
        const int n = y < defs[1].dy ? 0 : 1;
        const vp_def& d = defs[size_t(n)];
        std::vector<uint16_t> pal = d.colours;
        if (n == 0 && y >= 30 + 1) pal[15] = 0x4B7;  // waited for at horizontal 100: from the next line
        for (int i = 0; i < 640; i++) {
            const int xv = (d.modes & HIRES ? i : i / 2) - d.dx, by = y - d.dy + d.ry, bx = xv + d.rx;
            int index = 0;
            if (xv >= 0 && xv < d.dwidth && bx >= 0 && bx < d.width && by >= 0 && by < d.height) {
                index = get_pixel(v[size_t(n)], bx, by);
                if (n == 1) index &= ~(1 << busy_missing_plane);
            }
            const int sprite = busy_sprite_index(sprite_at, i / 2, y);
            out[size_t(y * 640 + i)] = rgb(pal[size_t((sprite != 0 ? sprite : index) & 31)]);
        }
    }
    return out;
}

TEST_F(Compose, BusyFrameFollowsThePixelRulesEverywhere)
{
    std::vector<built_vp> v;
    uint32_t sprites[8];
    show_busy(v, sprites);

    EXPECT_TRUE(run("busy"));
    std::vector<uint32_t> want = busy_model(v, sprites);
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(frame_[i], want[i]) << i % 640 << "," << i / 640;
    EXPECT_EQ(frame_[640 * 200], 0xDEADBEEF);
    EXPECT_FALSE(run("busy"));
    // a change on a late line alone is still seen
    set_pixel(v[1], 40, 100, get_pixel(v[1], 40, 100) ^ 4);
    EXPECT_TRUE(run("busy"));
    want = busy_model(v, sprites);
    for (size_t i = 0; i < want.size(); i++) ASSERT_EQ(frame_[i], want[i]) << i % 640 << "," << i / 640;
}

// The host's frame, written by nothing else for the whole test program.
uint32_t host_frame[640 * 256];

// Which lines of two frames differ, one flag a line.
std::vector<uint8_t> lines_differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    std::vector<uint8_t> out(200);
    for (size_t y = 0; y < 200; y++)
        out[y] = !std::equal(a.begin() + long(y * 640), a.begin() + long((y + 1) * 640), b.begin() + long(y * 640));
    return out;
}

// The flags a composition gave, each as 0 or 1.
std::vector<uint8_t> flagged(const uint8_t rows[200])
{
    std::vector<uint8_t> out(200);
    for (size_t y = 0; y < 200; y++) out[y] = rows[y] != 0;
    return out;
}

// The frame that keeps its unchanged lines is the frame composed afresh
// after every kind of change, and it reports a change exactly when a pixel
// differs, on exactly the lines where one does: new indices in the same
// colours are no change.
TEST_F(Compose, TheKeptFrameFollowsEveryChangeAndReportsOnlyRealOnes)
{
    std::vector<built_vp> v;
    uint32_t sprites[8];
    show_busy(v, sprites);
    uint8_t rows[200];
    compose_kept(host_frame, rows);
    const uint16_t col3 = amem_rd16(amem_rd32(v[0].colormap + ColorMap::ColorTable) + 2 * 3);
    const struct {
        const char* what;
        std::function<void()> change;
        bool differs;
    } steps[] = {
        {"nothing", [] {}, false},
        {"a low-resolution pixel on line 41", [&] { set_pixel(v[0], 77, 40, get_pixel(v[0], 77, 40) ^ 9); }, true},
        {"a high-resolution pixel on the last line", [&] { set_pixel(v[1], 301, 109, get_pixel(v[1], 301, 109) ^ 5); }, true},
        {"a colour of the upper viewport", [&] { gfx_SetRGB4(v[0].vp, 5, 1, 14, 3); }, true},
        {"a colour set to what it was", [&] { gfx_SetRGB4(v[0].vp, 5, 1, 14, 3); }, false},
        {"colour 9 made colour 3's twin", [&] { gfx_SetRGB4(v[0].vp, 9, col3 >> 8, (col3 >> 4) & 15, col3 & 15); }, true},
        {"a pixel of colour 3 made 9",
         [&] {
             for (int x = 0; x < 352; x++)
                 if (get_pixel(v[0], x, 60) == 3) return set_pixel(v[0], x, 60, 9);
             ADD_FAILURE() << "no pixel of colour 3 on line 60";
         },
         false},
        {"a line of sprite 6", [&] { amem_wr16(sprites[6] + 4 + 4 * 33, uint16_t(amem_rd16(sprites[6] + 4 + 4 * 33) ^ 0x0810)); }, true},
        {"sprite DMA off", [] { gfx_dmacon(0x0020); }, true},
    };
    std::vector<uint32_t> before(host_frame, host_frame + 640 * 256), fresh(640 * 256, 0xDEADBEEF);
    for (const auto& step : steps) {
        step.change();
        std::fill(rows, rows + 200, uint8_t(0x5A));
        EXPECT_EQ(compose_kept(host_frame, rows), step.differs) << step.what;
        compose(fresh.data());
        const std::vector<uint32_t> now(host_frame, host_frame + 640 * 256);
        EXPECT_EQ(now != before, step.differs) << step.what;
        EXPECT_EQ(flagged(rows), lines_differing(before, now)) << step.what;
        for (size_t i = 0; i < 640 * 200; i++) ASSERT_EQ(now[i], fresh[i]) << step.what << " at " << i % 640 << "," << i / 640;
        before = now;
    }

    // Another picture written into it by the plain form, then the first
    // again: nothing kept may be trusted.
    gfx_dmacon(0x8020);
    compose_kept(host_frame, rows);
    set_pixel(v[0], 300, 10, get_pixel(v[0], 300, 10) ^ 1);
    compose(host_frame);
    set_pixel(v[0], 300, 10, get_pixel(v[0], 300, 10) ^ 1);
    const std::vector<uint32_t> other(host_frame, host_frame + 640 * 256);
    EXPECT_TRUE(compose_kept(host_frame, rows));
    compose(fresh.data());
    for (size_t i = 0; i < 640 * 200; i++) ASSERT_EQ(host_frame[i], fresh[i]) << i % 640 << "," << i / 640;
    const std::vector<uint8_t> one_line = lines_differing(other, fresh);
    EXPECT_EQ(std::count(one_line.begin(), one_line.end(), 1), 1);
    EXPECT_EQ(flagged(rows), one_line);

    // With no view shown the frame goes black, changed on the lines that
    // were not black.
    std::fill(host_frame, host_frame + 640 * 200, 0u);
    host_frame[17] = 0x000001u, host_frame[640 * 4 + 639] = 0x001000u, host_frame[640 * 199] = 0x100000u;
    gfx_LoadView(0);
    display_vbl();
    EXPECT_TRUE(compose_kept(host_frame, rows));
    std::vector<uint8_t> were_lit(200, 0);
    were_lit[0] = were_lit[4] = were_lit[199] = 1;
    EXPECT_EQ(flagged(rows), were_lit);
}

}  // namespace
