/*
 * Runs the drive view's copper list, the palette fades and the radar lamp on the test machine's
 * host, and checks the merged copper instructions as well as pixels of the composed frame. The
 * base fixture gives both views and the road palettes that can't be mistaken for each other. The
 * fade tests add a vertical blank server that records what the front view shows, and the lamp
 * tests step the tick counter by hand. Setting up the first drive view saves its colours and loads
 * the road's in their place, so the order of setup and colour changes matters.
 */
#include "ahost_fixture.h"
#include "cockpit_setup.h"
#include "dos/fatal_capture.h"
#include "files.h"
#include "paula.h"
#include "sfx.h"
#include "video.h"

#include <vector>

namespace {

// The game's two views on the host of the test machine, with the sound
// driver running for the radar beep.
class Copper : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        agfx_fresh_image();
        g_original_bugs = 0;
        g_sim_hooks = {};
        paula_init();
        ahost_set_audio_source(paula_render);
        sfx_init();
        display_init();
        var_set(V_knob_shape, put_shape_by(1, 2, 4, 0, 0, [](int, int, int) { return uint16_t(0); }));
        put_bar_car(car, {});
        var_set(V_split_hpos, 100);
        // The three palettes lie in separate ranges: the road's from 0xB80 to 0xF09, view a's from
        // 0x123 to 0x78B and view b's from 0xA9D to 0xABC. A colour read back therefore tells
        // which palette it came from.
        for (int i = 0; i < 32; i++) {
            var_set(V_road_palette, i, uint16_t(0x0F00 - 0x70 * (i % 9) + i % 13));
            set_colour(view_a(), i, uint16_t(0x0123 + 0x0111 * (i % 7) + i % 3));
            set_colour(view_b(), i, uint16_t(0x0ABC - i));
        }
    }
    void TearDown() override
    {
        sfx_shutdown();
        AhostTest::TearDown();
    }
    static uint32_t view_a() { return AV_ADDR(view_a); }
    static uint32_t view_b() { return AV_ADDR(view_b); }
    static uint32_t table(uint32_t view)
    {
        const uint32_t vp = amem_rd32(view + View::ViewPort);
        return amem_rd32(amem_rd32(vp + ViewPort::ColorMap) + ColorMap::ColorTable);
    }
    static uint16_t colour(uint32_t view, int i) { return amem_rd16(table(view) + 2 * uint32_t(i)); }
    static void set_colour(uint32_t view, int i, uint16_t c) { amem_wr16(table(view) + 2 * uint32_t(i), c); }
    static uint32_t rgb(uint16_t c)
    {
        return uint32_t((c >> 8) & 15) * 17 << 16 | uint32_t((c >> 4) & 15) * 17 << 8 | uint32_t(c & 15) * 17;
    }
    static built_vp screen(uint32_t bitmap)
    {
        built_vp b{};
        b.bitmap = bitmap, b.bytes_per_row = 40, b.rows = 200, b.depth = 5;
        for (int p = 0; p < 5; p++) b.planes[p] = amem_rd32(bitmap + BitMap::Planes + 4 * uint32_t(p));
        return b;
    }
    AmigaCar car;
};

TEST_F(Copper, TheDriveViewShowsTheRoadColoursAboveTheCockpitsAndTheSprites)
{
    uint16_t dash[32];
    for (int i = 0; i < 32; i++) dash[i] = colour(view_a(), i);
    sprites_init();
    setup_drive_copper(view_a());
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(var_get(V_drive_palette, i), dash[i]) << i;
        EXPECT_EQ(colour(view_a(), i), var_get(V_road_palette, i)) << i;
    }
    EXPECT_NE(var_get(V_drive_copper_ready), 0);
    EXPECT_EQ(amem_rd32(AV_ADDR(viewport_a) + ViewPort::UCopIns), 0u) << "freed once merged";
    const view_snap* s = display_snap(view_a());
    ASSERT_NE(s, nullptr);
    const vp_snap& v = s->vp[0];
    // A wait, four moves for each of the eight sprites, the split's wait, 32 colours and the end
    // make 67 instructions. The indexes 33, 34 and 66 below follow from this count.
    ASSERT_EQ(v.ncop, 1 + 32 + 1 + 32 + 1);
    EXPECT_EQ(v.cop[0].op, COP_WAIT);
    EXPECT_EQ(int16_t(v.cop[0].a), -10);
    for (int n = 0; n < 8; n++) {
        const uint32_t data = var_get(V_sprite_data, n);
        const cop_ins* c = &v.cop[1 + 4 * n];
        EXPECT_EQ(c[0].a, 0x140 + 8 * n);
        EXPECT_EQ(c[0].b, 0x2840);
        EXPECT_EQ(c[1].a, 0x142 + 8 * n);
        EXPECT_EQ(c[1].b, 0x2800);
        EXPECT_EQ(c[2].a, 0x120 + 4 * n);
        EXPECT_EQ(c[2].b, data >> 16);
        EXPECT_EQ(c[3].a, 0x122 + 4 * n);
        EXPECT_EQ(c[3].b, data & 0xFFFF);
    }
    EXPECT_EQ(v.cop[33].op, COP_WAIT);
    EXPECT_EQ(v.cop[33].a, 116);
    EXPECT_EQ(v.cop[33].b, 100);
    for (int i = 0; i < 32; i++) EXPECT_EQ(v.cop[34 + i].b, dash[i]);
    EXPECT_EQ(v.cop[66].a, 10000);
    EXPECT_EQ(v.cop[66].b, 255);

    const built_vp b = screen(AV_ADDR(bitmap_a));
    set_pixel(b, 7, 116, 3);
    set_pixel(b, 7, 117, 3);
    show_view(view_a());
    display_vbl();
    std::vector<uint32_t> frame(FRAME_W * FRAME_H);
    compose(frame.data());
    ppm_on_request("drive_copper", frame.data());
    EXPECT_EQ(frame[116 * FRAME_W + 14], rgb(var_get(V_road_palette, 3))) << "the road window";
    EXPECT_EQ(frame[117 * FRAME_W + 14], rgb(dash[3])) << "the cockpit from line 117";
    // the marker dot of sprite 7 at sprite position (228, 164): columns 101
    // and 102 of line 120, both planes
    EXPECT_EQ(frame[120 * FRAME_W + 2 * 101], rgb(dash[31]));
    EXPECT_EQ(frame[120 * FRAME_W + 2 * 100], rgb(dash[0])) << "beside the dot";

    // View b's own pen 0 is 0xABC, but the saved palette must keep view a's 0x123, and view b's
    // list must carry that saved set.
    show_view(view_b());
    setup_drive_copper(view_b());
    for (int i = 0; i < 32; i++) EXPECT_EQ(var_get(V_drive_palette, i), dash[i]) << "saved once a game";
    EXPECT_EQ(display_snap(view_b())->vp[0].cop[34 + 5].b, dash[5]);
    EXPECT_EQ(display_snap(view_a())->vp[0].ncop, 67) << "the first view keeps its merged list";
}

TEST_F(Copper, ANeedleTipShowsWhereItPointsOnEitherHalf)
{
    NeedleGauges g;
    put_needle_car(car, g);
    sprites_init();
    show_view(view_a());
    setup_drive_copper(view_a());
    display_vbl();
    std::vector<uint32_t> frame(FRAME_W * FRAME_H);
    const int ox = g.origin[0][0], oy = g.origin[0][1];
    const uint32_t lit = rgb(var_get(V_drive_palette, 17)), dark = rgb(var_get(V_drive_palette, 0));
    // The pivot is at (18, 43), 13 rows below the tips, and no tip is more than 13 columns to its
    // side. Tips 24 and 25 stand on the two sides of the change of half.
    for (int x : {24, 25, 31, 10, 5}) {  // steep lines: one pixel a row
        draw_needle(x, 30, 0);
        compose(frame.data());
        const uint32_t* line = &frame[size_t(oy + 30) * FRAME_W];
        EXPECT_EQ(line[2 * (ox + x)], lit) << "tip " << x;
        EXPECT_EQ(line[2 * (ox + x - 1)], dark) << "tip " << x;
        EXPECT_EQ(line[2 * (ox + x + 1)], dark) << "tip " << x;
        EXPECT_EQ(frame[size_t(oy + 43) * FRAME_W + 2 * (ox + 18)], lit) << "the pivot, tip " << x;
    }
}

TEST_F(Copper, WithoutMemoryForACopperListTheGameEnds)
{
    show_view(view_a());
    // Large blocks use up most of the memory quickly, and the 8-byte ones then take the remnants,
    // so that even a tiny request fails.
    while (exec_AllocMem(0x10000, 0) != 0) {
    }
    while (exec_AllocMem(8, 0) != 0) {
    }
    EXPECT_EQ(fatal_text([] { setup_drive_copper(view_a()); }), "out of memory (drive copper list)");
    EXPECT_EQ(fatal_text([] { fade_out_palette(1, AV_ADDR(split_colours), 100); }), "out of memory (fade copper list)");
}

std::vector<uint16_t> seen_top, seen_split;
std::vector<int> seen_wait;

// Follows the front view to pen 1 of its colour map and to the value after its copper list's first
// wait. Each is stored only when it differs from the last one, so a step held for several ticks
// counts once. The wait itself is stored on every tick that has such a list.
void note_front()
{
    const uint32_t front = var_get(V_front_view);
    const uint32_t vp = amem_rd32(front + View::ViewPort);
    const uint16_t top = amem_rd16(amem_rd32(amem_rd32(vp + ViewPort::ColorMap) + ColorMap::ColorTable) + 2);
    if (seen_top.empty() || seen_top.back() != top) seen_top.push_back(top);
    const view_snap* s = display_snap(front);
    if (s == nullptr || s->vp[0].ncop < 2) return;
    if (seen_split.empty() || seen_split.back() != s->vp[0].cop[1].b) seen_split.push_back(s->vp[0].cop[1].b);
    seen_wait.push_back(s->vp[0].cop[0].a << 16 | s->vp[0].cop[0].b);
}

class Fade : public Copper {
protected:
    void SetUp() override
    {
        Copper::SetUp();
        seen_top.clear(), seen_split.clear(), seen_wait.clear();
        ahost_add_vbl_server(0, note_front);
    }
    void TearDown() override
    {
        // The server goes first, so that it can't read the views while the base fixture takes them
        // down.
        ahost_remove_vbl_server(note_front);
        Copper::TearDown();
    }
    // Each 4-bit component limited to 15, 14, ... 0 in turn.
    static std::vector<uint16_t> steps(uint16_t c)
    {
        std::vector<uint16_t> out;
        for (int k = 15; k >= 0; k--) {
            // 0x3C7 stays whole for limits 15 to 12, which count as one entry, then goes 0x3B7,
            // 0x3A7 and so on through 0x377 and 0x366 to 0: 13 entries.
            const uint16_t v = uint16_t(std::min(c >> 8 & 15, k) << 8 | std::min(c >> 4 & 15, k) << 4 | std::min(c & 15, k));
            if (out.empty() || out.back() != v) out.push_back(v);
        }
        return out;
    }
};

TEST_F(Fade, BothHalvesDarkenOneStepATick)
{
    show_view(view_a());
    // Both colours have a component of 15, so all 16 limits give a new value and the fade must
    // last 16 ticks of 20 ms.
    set_colour(view_a(), 1, 0xF95);
    var_set(V_split_colours, 0, 0x4AF);
    const uint64_t start = m.now_ns;
    fade_out_palette(1, AV_ADDR(split_colours), 150);
    EXPECT_EQ(seen_top, steps(0xF95));
    EXPECT_EQ(seen_split, steps(0x4AF));
    // The wait stands one line above the split line passed in.
    for (int w : seen_wait) ASSERT_EQ(w, 149 << 16 | 100);
    for (int i = 0; i < 32; i++) EXPECT_EQ(colour(view_a(), i), 0) << i;
    EXPECT_EQ(display_snap(view_a())->vp[0].cop[5].b, 0) << "the last split is black";
    EXPECT_EQ(amem_rd32(AV_ADDR(viewport_a) + ViewPort::UCopIns), 0u);
    EXPECT_GE(m.now_ns - start, 16 * 20000000ull);
}

TEST_F(Fade, WithoutASplitOnlyTheColourMapFades)
{
    sprites_init();
    setup_drive_copper(view_a());
    show_view(view_a());
    // Set after setup_drive_copper, which loads the road palette into this colour map and would
    // overwrite it.
    set_colour(view_a(), 1, 0x3C7);
    fade_out_palette(2, 0, 150);
    EXPECT_EQ(seen_top, steps(0x3C7));
    EXPECT_EQ(display_snap(view_a())->vp[0].ncop, 67) << "the merged drive list stays";
    EXPECT_EQ(display_snap(view_a())->vp[0].cop[35].b, var_get(V_drive_palette, 1));
}

TEST_F(Fade, TheDriveFadeEndsWithoutUserCopperLists)
{
    sprites_init();
    setup_drive_copper(view_a());
    show_view(view_a());
    setup_drive_copper(view_b());
    // Changed after both setups, because the first one saves the cockpit's colours here. The fade
    // takes its split colours from this palette, so the recorded steps start from 0x6E2.
    var_set(V_drive_palette, 0, 0x6E2);
    fade_out_drive();
    EXPECT_EQ(seen_split, steps(0x6E2));
    ASSERT_FALSE(seen_wait.empty());
    EXPECT_EQ(seen_wait.back(), 116 << 16 | 100);
    EXPECT_EQ(display_snap(view_a())->vp[0].ncop, 0);
    EXPECT_EQ(display_snap(view_b())->vp[0].ncop, 0);
    for (int i = 0; i < 32; i++) EXPECT_EQ(colour(view_a(), i), 0) << i;
}

class Lamp : public Copper {
protected:
    void SetUp() override
    {
        Copper::SetUp();
        var_set(V_radar_sample, put_sample_block(300));
        var_set(V_sound_enabled, 1);
        b = screen(AV_ADDR(bitmap_a));
        blit_set_dest(AV_ADDR(bitmap_a) + BitMap::Planes);
        set_clip_full();
        // Six different patterns (0x111, 0x223, 0x446, 0x114, 0x226, 0x449) tell from the drawn
        // word alone which shape was picked.
        for (int i = 0; i < 6; i++) var_set(V_radar_lamp_shapes, i, marked(uint16_t(0x0111 << (i % 3)) + i));
        var_set(V_radar_flash, 50);
        var_set(V_lamp_time, 1000);
        var_set(V_lamp_off, 0);
    }
    static uint32_t marked(uint16_t pattern)
    {
        return put_shape_by(1, 1, 5, 32, 10, [pattern](int p, int, int) { return p == 0 ? pattern : uint16_t(0); });
    }
    // One picture at tick t: the lamp shape drawn (or 0) and whether the
    // beep started.
    std::pair<uint16_t, bool> picture(int32_t t)
    {
        var_set(V_vbl_count, t);
        // The word at byte 4 of row 10 is where the shapes at (32, 10) land. Clearing it first,
        // and stopping channel 0 afterwards, makes each result belong to this tick alone.
        amem_wr16(b.planes[0] + 10 * 40 + 4, 0);
        radar_lamp();
        const bool beep = sfx_channel_busy(0) != 0;
        sfx_stop_channel(0);
        return {amem_rd16(b.planes[0] + 10 * 40 + 4), beep};
    }
    built_vp b{};
};

TEST_F(Lamp, OnForTheFlashTimeOffForEightTicksWithABeepWhileAZoneIsActive)
{
    var_set(V_radar_level, 3 * FIX_ONE + 0x8000);
    const uint16_t shape3 = amem_rd16(var_get(V_radar_lamp_shapes, 3) + 16);
    std::vector<int> beeps;
    for (int t = 1000; t <= 1120; t++) {
        const auto [drawn, beep] = picture(t);
        // The flash of 50 ticks from 1000 ends with 1050, eight dark ticks follow, and the beep
        // comes on the last of them, 1058. Counting 50 again from there gives 1108, then eight
        // dark ticks to 1116.
        const bool lit = t <= 1050 || (t >= 1059 && t <= 1108) || t >= 1117;
        EXPECT_EQ(drawn, lit ? shape3 : 0) << "tick " << t;
        if (beep) beeps.push_back(t);
    }
    EXPECT_EQ(beeps, (std::vector<int>{1058, 1116}));
}

TEST_F(Lamp, NoZoneNoBeepAndHighLevelsShareTheLastShape)
{
    // The whole part is 0, so no beep is due. With a flash of 5 the beeps would fall on ticks 1013
    // and 1026, both inside the loop.
    var_set(V_radar_level, 0x8000);
    var_set(V_radar_flash, 5);
    int beeps = 0;
    for (int t = 1000; t <= 1030; t++) beeps += picture(t).second;
    EXPECT_EQ(beeps, 0);
    var_set(V_lamp_off, 0);
    var_set(V_lamp_time, 1031);
    EXPECT_EQ(picture(1031).first, amem_rd16(var_get(V_radar_lamp_shapes, 0) + 16));
    var_set(V_radar_level, 9 * FIX_ONE);
    EXPECT_EQ(picture(1032).first, amem_rd16(var_get(V_radar_lamp_shapes, 5) + 16));
    var_set(V_radar_level, -2 * FIX_ONE);
    EXPECT_EQ(picture(1033).first, amem_rd16(var_get(V_radar_lamp_shapes, 0) + 16)) << "nothing before the table";
}

}  // namespace
