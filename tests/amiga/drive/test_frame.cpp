/*
 * Runs the road drawer and its parts on an emulated Amiga memory and checks the variables and the
 * pixels they leave. FrameTest sets up a drive scene with two views; a step draws into the back
 * view, waits for one frame tick and makes that view the front one, so tests note the back view's
 * address before they step. Some tests call a single drawing part instead and set the variables,
 * destination and clip it reads by hand. Random numbers come from a script where a test needs a
 * certain outcome.
 */
#include "ahost_fixture.h"
#include "agfx.h"
#include "display.h"
#include "agfx_builder.h"
#include "amiga_road.h"
#include "amiga_sim.h"
#include "cockpit.h"
#include "cockpit_data.h"
#include "dos/fatal_capture.h"
#include "files.h"
#include "frame.h"
#include "road.h"
#include "shape.h"
#include "sim.h"
#include "var.h"
#include "video.h"

#include <deque>
#include <vector>

namespace {

// Values are handed out front to back, so a script must list them in the order the code asks for
// them.
std::deque<uint16_t> rand_script;
uint16_t scripted_rand16()
{
    // An empty script gives 0xFFFF, whose low ten bits are not 0, so a frame without a scripted
    // value never brings a new insect.
    if (rand_script.empty()) return 0xFFFF;
    const uint16_t v = rand_script.front();
    rand_script.pop_front();
    return v;
}

// The game's two views on the test machine's host, a car with bar gauges
// on a stage-0 road just started, and the road tables; shapes only where a
// test loads them.
class FrameTest : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        put_drive_scene(40 * FIX_ONE + 0x2000);
        rand_script.clear();
        var_set(V_drawer_hold, 0);
        ticks = 0;
        // The frame wait only counts, so no test blocks on a display and
        // DrawerShowsThePictureItDrew can see exactly one wait a step.
        display_host.wait_tof = [] { ticks++; };
    }
    void TearDown() override
    {
        // The hook is replaced before the base class tears down, so later waits no longer change
        // ticks.
        display_host.wait_tof = [] {};
        AhostTest::TearDown();
    }
    static inline int ticks = 0;
    static uint32_t view_bitmap(uint32_t view)
    {
        // Follows the view to its viewport, the raster info and the bitmap, so a pixel is read
        // from what that view really shows.
        return amem_rd32(amem_rd32(amem_rd32(view + View::ViewPort) + ViewPort::RasInfo) + RasInfo::BitMap);
    }
    static int pixel(uint32_t view, int x, int y)
    {
        const uint32_t bm = view_bitmap(view);
        int c = 0;
        for (int p = 0; p < 5; ++p) {
            // Collects one bit from each of the five planes, plane 0 being bit 0. A row is 40
            // bytes: x 10, y 1 reads byte 41 with mask 0x20. Coordinates are not checked, so x
            // must stay in 0 to 319.
            const uint32_t plane = amem_rd32(bm + BitMap::Planes + 4 * uint32_t(p));
            if (amem_rd8(plane + uint32_t(y * 40 + x / 8)) & (0x80 >> (x & 7))) c |= 1 << p;
        }
        return c;
    }
    // Copies the whole emulated memory, so restore can return the game to the same state; host
    // variables such as ticks are not part of it.
    static std::vector<uint8_t> image()
    {
        std::vector<uint8_t> b(AMEM_SIZE);
        amem_get(b.data(), 0, AMEM_SIZE);
        return b;
    }
    static void restore(const std::vector<uint8_t>& b) { amem_put(0, b.data(), b.size()); }
};

TEST_F(FrameTest, HeldDrawerOnlyRaisesItsFlag)
{
    road_drawer_start();
    EXPECT_EQ(frame_drawer_flags, 0);
    EXPECT_EQ(var_get(V_drawer_hold), 1);
    const uint32_t front = var_get(V_front_view);
    road_drawer_step();
    EXPECT_EQ(frame_drawer_flags, 1);
    EXPECT_EQ(var_get(V_frames_drawn), 0);
    EXPECT_EQ(var_get(V_front_view), front);
    // The hold is cleared by hand so that the last check proves road_drawer_stop sets it again.
    // The raised flag must survive the stop.
    var_set(V_drawer_hold, 0);
    road_drawer_stop();
    EXPECT_EQ(frame_drawer_flags, 1);
    EXPECT_EQ(var_get(V_drawer_hold), 1);
}

TEST_F(FrameTest, DrawerShowsThePictureItDrew)
{
    load_drive_shapes();
    // The step swaps the views, so the back view is noted first; it must come out as the front
    // one.
    const uint32_t back = var_get(V_back_view);
    const int tofs = ticks;
    road_drawer_step();
    EXPECT_EQ(ticks, tofs + 1);
    EXPECT_EQ(frame_drawer_flags, 0);
    EXPECT_EQ(var_get(V_frames_drawn), 1);
    EXPECT_EQ(var_get(V_front_view), back);
    EXPECT_EQ(var_get(V_drawn_position), 40 * FIX_ONE + 0x2000);
    EXPECT_EQ(var_get(V_drawn_lateral), 20 * FIX_ONE);
    EXPECT_EQ(var_get(V_drawing_view_b), back == AV_ADDR(view_b) ? 1 : 0);
    EXPECT_EQ(var_get(V_queue_count), 0);
    int road = 0, mirror_road = 0;
    for (int y = 60; y < 117; ++y)
        for (int x = 0; x < 320; ++x) road += (pixel(back, x, y) & 9) == 9;
    for (int y = 26; y < 43; ++y)
        for (int x = 240; x < 320; ++x) mirror_road += (pixel(back, x, y) & 9) == 9;
    EXPECT_GT(road, 2000);
    EXPECT_GT(mirror_road, 20);
    road_drawer_step();
    EXPECT_EQ(var_get(V_front_view), var_get(V_back_view) == AV_ADDR(view_a) ? AV_ADDR(view_b) : AV_ADDR(view_a));
    EXPECT_EQ(var_get(V_frames_drawn), 2);
}

TEST_F(FrameTest, StageEndInSightWritesTheGasStationOrDealershipLine)
{
    const std::vector<uint8_t> start = image();
    auto picture = [&](int near_end, int stage) {
        // Each picture starts from the same memory, so differences between two pictures come only
        // from near_end and the stage. The back view is read after the restore and before the step
        // swaps it.
        restore(start);
        var_set(V_near_end, int16_t(near_end));
        g_sim.stage_value = int16_t(stage + 4);
        const uint32_t view = var_get(V_back_view);
        road_drawer_step();
        std::vector<int> p(320 * 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) p[size_t(y * 320 + x)] = pixel(view, x, y);
        return p;
    };
    const std::vector<int> plain = picture(0, 0), gas = picture(1, 0), gas4 = picture(1, 3), dealer = picture(1, 4);
    EXPECT_EQ(gas, gas4);
    int changed = 0, dealer_changed = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const size_t i = size_t(y * 320 + x);
            if (gas[i] != plain[i]) {
                changed++;
                // The text box is 31 characters of 8 pixels from x 48, so it ends before 296. The
                // two lines share their first 17 characters, so they can differ only from x 184
                // on.
                EXPECT_TRUE(x >= 48 && x < 48 + 31 * 8 && y >= 70 && y < 95) << x << ", " << y;
            }
            if (dealer[i] != gas[i]) {
                dealer_changed++;
                EXPECT_GE(x, 48 + 17 * 8) << y;  // "Pulling into the " is common to both
            }
        }
    }
    EXPECT_GT(changed, 100);
    EXPECT_GT(dealer_changed, 20);
}

TEST_F(FrameTest, WindscreenStartsFromTheFractionOfThePosition)
{
    var_set(V_drawn_position, 31 * FIX_ONE + 0x4000);
    var_set(V_drawn_lateral, -7 * FIX_ONE + 0x1234);
    var_set(V_shake_y, -4);
    blit_set_dest(view_bitmap(var_get(V_back_view)) + BitMap::Planes);
    frame_windscreen_setup();
    // The rest of the segment is 0x10000 - 0x4000 = 0xC000, and half of it is 0x6000. The scale
    // loses (0xC000 * 5899) >> 16 = 4424 and becomes 61111, which then multiplies the whole part
    // of the lateral position, -7, in V_row_x.
    EXPECT_EQ(var_get(V_row_part), 0x6000);
    EXPECT_EQ(var_get(V_row_scale), 65535 - ((0xC000 * 5899) >> 16));
    EXPECT_EQ(var_get(V_row_x), 160 * FIX_ONE + 7 * 61111);
    EXPECT_EQ(var_get(V_row_y), 156 * FIX_ONE);
    var_set(V_drawn_position, 31 * FIX_ONE + 0xFFFF);
    frame_windscreen_setup();
    EXPECT_EQ(var_get(V_row_part), 1);  // 1 >> 1 is 0, which would be a whole segment
    frame_mirror_setup();
    EXPECT_EQ(var_get(V_row_x), (280 + 3) * FIX_ONE);  // -35 >> 4 is -3 rounded down
    EXPECT_EQ(var_get(V_mirror_view), -1);
}

TEST_F(FrameTest, ShakeComesFromTheOtherViewWithinTenLines)
{
    // The offset is written to the front view while the back view is drawn, which shows that the
    // shake is taken from the view not being drawn. Ten lines either way are kept; 11 gives 0, not
    // a clamped 10.
    const uint32_t vp = amem_rd32(var_get(V_front_view) + View::ViewPort);
    for (auto [dy, want] : std::vector<std::pair<int16_t, int16_t>>{{7, 7}, {-10, -10}, {11, 0}, {-300, 0}}) {
        amem_wr16(vp + ViewPort::DyOffset, uint16_t(dy));
        render_frame(var_get(V_back_view));
        EXPECT_EQ(var_get(V_shake_y), want) << dy;
    }
}

TEST_F(FrameTest, CloudsFollowTheHeadingDriftAndWrap)
{
    var_set(V_row_y, 50 * FIX_ONE);
    var_set(V_horizon, 50);
    const int32_t start[4] = {30 * FIX_ONE, 120 * FIX_ONE, 398 * FIX_ONE, -401 * FIX_ONE};
    for (int j = 0; j < 4; ++j) var_set(V_cloud_x, j, start[j]);
    // From 350 to 10 the turn must come out as 20, not -340. The first two clouds move 5 pixels a
    // degree and the last two 6, so 100 and 120, and each adds its own drift of 4000 to 7000.
    // Cloud 3 reaches -521 and wraps by 800 to 279.
    var_set(V_cloud_heading, 350);
    var_set(V_heading, 10 * FIX_ONE + 0x8000);  // 20 degrees to the right, across north
    frame_clouds();
    EXPECT_EQ(var_get(V_cloud_heading), 10);
    EXPECT_EQ(var_get(V_cloud_x, 0), (30 - 100) * FIX_ONE + 4000);
    EXPECT_EQ(var_get(V_cloud_x, 1), (120 - 100) * FIX_ONE + 5000);
    EXPECT_EQ(var_get(V_cloud_x, 2), (398 - 120) * FIX_ONE + 6000);
    EXPECT_EQ(var_get(V_cloud_x, 3), (-401 - 120 + 800) * FIX_ONE + 7000);
    // The heading has not changed since the last call, so only the drift of 6000 is added: 0xF000
    // + 6000 carries the whole part to 401 before the wrap by 800.
    var_set(V_cloud_x, 2, 400 * FIX_ONE + 0xF000);
    frame_clouds();
    EXPECT_EQ(var_get(V_cloud_x, 2), (400 - 800) * FIX_ONE + 0xF000 + 6000);
}

TEST_F(FrameTest, InsectsComeAtSpeedAndSplat)
{
    uint32_t shapes[6];
    // All six shapes have the same picture; the tests tell them apart by address alone.
    for (uint32_t& s : shapes) s = put_shape_by(1, 2, 5, 0, 0, [](int, int, int) { return uint16_t(0x8001); });
    const uint32_t shape_a = shapes[0];
    var_set(V_insect_shape, shape_a);
    var_set(V_insect_shape_b, shapes[1]);
    for (int k = 0; k < 4; ++k) var_set(V_insect_splat_shapes, k, shapes[2 + k]);
    g_sim_hooks.rand16 = scripted_rand16;
    blit_set_dest(view_bitmap(var_get(V_back_view)) + BitMap::Planes);
    set_clip(0, 117, 0, 320);
    var_set(V_car_speed, 0x54FFFF);  // 84.99...: none yet
    // The low ten bits are 0, which would bring an insect, so only the speed can hold it back.
    rand_script = {0x0400};
    frame_insects();
    EXPECT_EQ(var_get(V_insect_count), 0);
    var_set(V_car_speed, 0x550000);
    rand_script = {0xFC01};  // low ten bits not 0: none
    frame_insects();
    EXPECT_EQ(var_get(V_insect_count), 0);
    // The first value brings the insect, the second gives x as 32 plus its low byte, and the third
    // gives y as its low seven bits: 0xD7 becomes 0x57.
    rand_script = {0xFC00, 0x1234, 0x00D7};
    frame_insects();
    ASSERT_EQ(var_get(V_insect_count), 1);
    const uint32_t at = var_addr(V_insects);
    EXPECT_EQ(amem_rd16(at), 32 + 0x34);
    EXPECT_EQ(amem_rd16(at + 2), 0x57 - 2);  // drawn, then moved up
    EXPECT_EQ(amem_rd16(at + 12), 4);
    for (int i = 0; i < 2; ++i) frame_insects();
    EXPECT_EQ(amem_rd32(at + 4), shape_a);
    frame_insects();  // the timer was 2
    EXPECT_EQ(amem_rd32(at + 4), shapes[1]);
    // The first value brings no new insect; the second picks the splat by its low two bits, 6 & 3
    // = 2, which is shapes[2 + 2]. Five frames at 2 lines each have moved the insect up by 10.
    rand_script = {0xFFFF, 0x0006};
    frame_insects();  // the timer was 1: a splat, then it stays
    EXPECT_EQ(amem_rd32(at + 4), shapes[4]);
    EXPECT_EQ(amem_rd16(at + 12), 0);
    EXPECT_EQ(amem_rd16(at + 2), 0x57 - 10);
    frame_insects();
    EXPECT_EQ(amem_rd16(at + 2), 0x57 - 10);
    // With 30 insects in the table, a value that would bring another must leave the count alone.
    var_set(V_insect_count, 30);
    rand_script = {0xFC00};
    frame_insects();
    EXPECT_EQ(var_get(V_insect_count), 30);
}

TEST_F(FrameTest, GroundLeftOfABendFillsFromTheNarrowestShoulder)
{
    const uint32_t back = var_get(V_back_view);
    blit_set_dest(view_bitmap(back) + BitMap::Planes);
    set_clip(0, 117, 0, 320);
    var_set(V_cliff_bottom, 117);
    var_set(V_prev_row_y, 50);
    var_set(V_shoulder_max_row, 100);
    var_set(V_shoulder_max, 200);
    // The edge narrows to 40 at index 70 and widens again to 87 at index 117. The fill starts just
    // below the narrowest row, and each scanline is filled from x 40 up to its own edge, which is
    // left out: 41 at scanline 70 fills pixel 40 only, 87 at scanline 116 fills 40 to 86.
    for (int i = 0; i <= 117; ++i) var_set(V_shoulder_left, i, int16_t(i <= 70 ? 110 - i : i - 30));
    var_set(V_shoulder_left, 60, 40);  // as small as the minimum at 70: the first found wins
    frame_ground_left_of_bend();
    EXPECT_FALSE(pixel(back, 40, 69) & 2);
    EXPECT_TRUE(pixel(back, 40, 70) & 2);  // index 71 is scanline 70
    EXPECT_FALSE(pixel(back, 41, 70) & 2);
    EXPECT_TRUE(pixel(back, 40, 116) & 2);
    EXPECT_TRUE(pixel(back, 86, 116) & 2);
    EXPECT_FALSE(pixel(back, 87, 116) & 2);
    EXPECT_FALSE(pixel(back, 39, 116) & 2);
}

TEST_F(FrameTest, GearGateAndTicketFollowTheirFlags)
{
    load_drive_shapes();
    const uint32_t view = var_get(V_back_view);
    // Each view has its own gate flag, since the gate drawn in one is not in the other.
    const int i = view == AV_ADDR(view_a) ? 0 : 1;
    var_set(V_knob_visible, -1);
    var_set(V_gate_drawn, i, 0);
    render_frame(view);
    EXPECT_EQ(var_get(V_gate_drawn, i), 0xFF);
    render_frame(view);
    EXPECT_EQ(var_get(V_gate_drawn, i), 0xFF);
    var_set(V_knob_visible, 0);
    render_frame(view);
    EXPECT_EQ(var_get(V_gate_drawn, i), 0);

    const uint32_t ticket = var_get(V_ticket_shape);
    const int16_t tx = int16_t(amem_rd16(ticket + Shape::X)), ty = int16_t(amem_rd16(ticket + Shape::Y));
    const uint32_t plane = amem_rd16(ticket + Shape::PlaneSize);
    int colour = 0;
    // Bit 6 of a plane's first byte is the second pixel of the shape's top row, which is why the
    // screen is read at tx + 1.
    for (int p = 0; p < 5; ++p) colour |= (amem_rd8(ticket + Shape::data + uint32_t(p) * plane) >> 6 & 1) << p;
    var_set(V_pulled_over, 29);
    render_frame(view);
    EXPECT_NE(pixel(view, tx + 1, ty), colour);
    var_set(V_pulled_over, 30);
    render_frame(view);
    EXPECT_EQ(pixel(view, tx + 1, ty), colour);
}

TEST_F(FrameTest, CrashCracksTheWindscreenInSevenPictures)
{
    const uint32_t data = put_in_image(bytes(200, 0));
    const int16_t star[4][2] = {{50, 60}, {80, 60}, {50, 90}, {20, 60}};
    for (int i = 0; i < 4; ++i) {
        amem_wr16(data + 4 * uint32_t(i), uint16_t(star[i][0]));
        amem_wr16(data + 4 * uint32_t(i) + 2, uint16_t(star[i][1]));
    }
    var_set(V_crack_star_points, data);
    var_set(V_crack_star_count, 3);
    for (int k = 0; k < 6; ++k) {
        // The six one-line tables start at byte 40, clear of the 16 bytes of star points. Table k
        // is an upright line at x 10 + 5 * k, seen at 20 + 10 * k; pixel 25 lies between two of
        // them and must stay 0.
        const uint32_t seg = data + 40 + 8 * uint32_t(k);
        const uint16_t x = uint16_t(10 + 5 * k);
        amem_wr16(seg, x), amem_wr16(seg + 2, 100), amem_wr16(seg + 4, x), amem_wr16(seg + 6, 110);
        var_set(V_crack_tables, k, seg);
        var_set(V_crack_counts, k, 1);
    }
    const uint32_t back = var_get(V_back_view), front = var_get(V_front_view);
    // Only the front view's flag is set beforehand, so finding 0xFF in both shows that the flag
    // spreads to the other view along with the picture.
    var_set(V_gate_drawn, front == AV_ADDR(view_a) ? 0 : 1, 0xFF);
    const uint64_t before = m.now_ns;
    crash_sequence();
    EXPECT_EQ(var_get(V_front_view), back);
    // The star and the six tables make seven pictures, each held for at least 40 ms.
    EXPECT_GE(m.now_ns - before, 7 * 40000000ull);
    EXPECT_EQ(var_get(V_gate_drawn, 0), 0xFF);
    EXPECT_EQ(var_get(V_gate_drawn, 1), 0xFF);
    EXPECT_EQ(uint32_t(var_get(V_marker_cache)), 0x87654321u);
    for (uint32_t view : {back, front}) {
        EXPECT_EQ(pixel(view, 130, 60), 28);
        EXPECT_EQ(pixel(view, 100, 75), 28);
        EXPECT_EQ(pixel(view, 70, 60), 28);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(pixel(view, 20 + 10 * k, 105), 28) << k;
        EXPECT_EQ(pixel(view, 25, 105), 0);
    }
}

}  // namespace

namespace {

TEST_F(FrameTest, CrashWithoutMemoryForItsRastPortEndsWithAClearText)
{
    // Blocks of falling size are taken until each size fails, so the small gaps the large ones
    // leave are used up too and not even 0x20 bytes can be had.
    for (uint32_t size : {0x10000u, 0x400u, 0x20u})
        while (alloc_public(size) != 0) {
        }
    EXPECT_EQ(fatal_text([] { crash_sequence(); }), "out of memory (crash)");
}

}  // namespace
