/*
 * Checks what the gauges, steering wheel, marker dot and clouds leave in memory for a given game
 * state. The tests set the state, call a drawing routine and read back sprite words, plane words
 * or the remembered values. The needles and the dot go into sprites, while digits, bars and wheel
 * poses go into the planes, where poses are XORed. Remembered values suppress repeated drawing, so
 * several tests clear the planes and reset those values between cases.
 */
#include "cockpit_setup.h"
#include "fixed.h"

namespace {

constexpr int ROW0 = 2;  // first data word of a needle segment

class Needles : public CockpitTest {
protected:
    void SetUp() override
    {
        CockpitTest::SetUp();
        var_set(V_knob_shape, marked_shape(0x0F0F, 0, 0));
        put_needle_car(car, g);
        var_set(V_gauge_scale, 8000);
        sprites_init();
    }
    static uint16_t row(int sprite, int r) { return sprite_word(sprite, ROW0 + 2 * r); }
    static bool any_rows(int sprite)
    {
        for (int r = 0; r < 51; r++)
            if (row(sprite, r)) return true;
        return false;
    }
    static void clear_needle_sprites()
    {
        // Skips the two control words (4 bytes) and clears 51 rows of 4 bytes, leaving the
        // sprites' positions alone.
        for (int s = 0; s < 4; s++) amem_set(var_get(V_sprite_data, s) + 4, 0, 204);
    }
    // Needle table entries all off the image (nothing drawn) but entry k,
    // which puts the tip at (10, 20) from the needle's origin.
    void one_entry(uint32_t table, int entries, int k, int needle)
    {
        for (int i = 0; i < entries; i++) {
            amem_wr8(table + 2 * uint32_t(i), 255);
            amem_wr8(table + 2 * uint32_t(i) + 1, 255);
        }
        // The table holds byte pairs with the origin already added, so the tip lands on pixel 10
        // of row 20, read back as 0x8000 >> 10 = 0x0020.
        amem_wr8(table + 2 * uint32_t(k), uint8_t(g.origin[size_t(needle)][0] + 10));
        amem_wr8(table + 2 * uint32_t(k) + 1, uint8_t(g.origin[size_t(needle)][1] + 20));
    }
    NeedleGauges g;
};

// The needle area is 48 pixels wide but the image only 32. Up to tip 24 the image covers pixels 0
// to 31, shown by sprites 0 and 1. From 25 it covers 16 to 47: sprite 1 stays on 16 to 31 and
// takes the image's first column, and sprite 0 moves right by 32 to show the second. So pixel 40
// is pixel 40 - 32 = 8 of sprite 0, 0x0080.
TEST_F(Needles, ColumnTwentyFourUsesTheLeftHalfAndTwentyFiveTheRight)
{
    const int ox = g.origin[0][0], oy = g.origin[0][1];
    draw_needle(24, 30, 0);
    EXPECT_EQ(var_get(V_needle_half, 0), 0);
    EXPECT_EQ(row(1, 30), 0x0080) << "the tip, pixel 24, in the image's second column";
    EXPECT_FALSE(any_rows(0)) << "the line from (18, 43) stays in the second column";
    EXPECT_EQ(sprite_word(0, 0), control_words(ox + 128, oy + 44, oy + 95, false).first);

    draw_needle(25, 30, 0);
    EXPECT_EQ(var_get(V_needle_half, 0), 32);
    EXPECT_EQ(row(1, 30), 0x0040) << "drawn 16 further left: pixel 9 of the first column, into the other sprite";
    EXPECT_EQ(row(1, 43), 0x2000) << "the pivot at 18 - 16";
    EXPECT_FALSE(any_rows(0));
    EXPECT_EQ(sprite_word(0, 0), control_words(ox + 160, oy + 44, oy + 95, false).first) << "moved right by 32";
    EXPECT_EQ(sprite_word(1, 0), control_words(ox + 144, oy + 44, oy + 95, false).first) << "its partner stays";

    draw_needle(40, 30, 0);
    EXPECT_EQ(row(0, 30), 0x0080) << "pixel 40 is pixel 8 of the second column, shown by sprite 0";
    draw_needle(10, 30, 0);
    EXPECT_EQ(var_get(V_needle_half, 0), 0);
    EXPECT_EQ(row(0, 30), 0x0020) << "pixel 10 in sprite 0 again";
    EXPECT_EQ(sprite_word(0, 0), control_words(ox + 128, oy + 44, oy + 95, false).first);
    EXPECT_EQ(var_get(V_needle_half, 1), 0) << "the second needle keeps its own half";
}

TEST_F(Needles, ThePoseOverlayCoversTheNeedleByColumn)
{
    // columns 0 and 2 let everything through, column 1 hides the low byte
    var_set(V_pose_overlay_a_now, put_shape_by(3, 51, 1, 0, 0, [](int, int, int c) {
                return uint16_t(c == 1 ? 0xFF00 : 0xFFFF);
            }));
    // Pixel 24 is pixel 8 of column 1, 0x0080, which 0xFF00 masks out. The mask goes by the
    // pixel's place in the 48-pixel area, not by image column or sprite.
    draw_needle(24, 30, 0);
    EXPECT_EQ(row(1, 30), 0) << "pixel 24 lies under column 1";
    draw_needle(25, 30, 0);
    EXPECT_EQ(row(1, 30), 0) << "pixel 25 lies under column 1 too, though it is the image's first column";
    draw_needle(40, 30, 0);
    EXPECT_EQ(row(0, 30), 0x0080) << "pixel 40 lies under column 2";
    draw_needle(40, 30, 2);
    EXPECT_EQ(row(2, 30), 0x0080) << "the second needle uses its own overlay (none)";
}

TEST_F(Needles, ATipOffTheImageDrawsNothingNew)
{
    // This line must survive the four tips below, each of which passes one limit of the 48 by 51
    // area by a single pixel.
    draw_needle(10, 30, 0);
    const uint16_t drawn = row(0, 30);
    ASSERT_NE(drawn, 0);
    for (auto tip : {std::pair{48, 30}, std::pair{10, 51}, std::pair{-1, 30}, std::pair{10, -1}}) {
        draw_needle(tip.first, tip.second, 0);
        EXPECT_EQ(row(0, 30), drawn) << tip.first << "," << tip.second;
        for (uint32_t i = 0; i < 204; i++) ASSERT_EQ(amem_rd8(var_get(V_needle_image) + 16 + i), 0);
    }
}

struct rpm_case {
    int rpm, scale, entry;
};

TEST_F(Needles, TheRpmNeedleIsLimitedByTheGaugeScaleAndFrom800)
{
    // The entry is the limited rpm / 64: 3000 gives 46, and 9000 held to 7000 gives 109. The
    // scale's limit comes before the minimum of 800, since 700 held to 600 still gives 800 / 64 =
    // 12.
    const rpm_case cases[] = {{3000, 8000, 46}, {500, 8000, 12}, {9000, 7000, 109}, {700, 600, 12}, {4095, 8000, 63}};
    for (const rpm_case& c : cases) {
        one_entry(var_get(V_needle_rpm_table), 126, c.entry, 0);
        // An entry off the image leaves the old line in the sprites, so without this a wrong entry
        // would pass on the last case's needle.
        clear_needle_sprites();
        var_set(V_gauge_scale, c.scale);
        amem_wr16(AV_ADDR(engine_rpm), uint16_t(c.rpm));
        update_gauges();
        EXPECT_EQ(row(0, 20), 0x0020) << c.rpm;
    }
}

TEST_F(Needles, TheSpeedNeedleStartsAtTen)
{
    // The entry is the whole speed less 10, and never below 0, so 37 gives 27. The added 0xFFFF is
    // the largest fraction and must not round the speed up. The last speed is stored without the
    // limit.
    for (auto c : {std::pair{7, 0}, std::pair{10, 0}, std::pair{11, 1}, std::pair{37, 27}}) {
        one_entry(var_get(V_needle_speed_table), 200, c.second, 1);
        clear_needle_sprites();
        var_set(V_car_speed, c.first * FIX_ONE + 0xFFFF);
        update_gauges();
        EXPECT_EQ(row(2, 20), 0x0020) << c.first;
        EXPECT_EQ(var_get(V_gauge_last_speed), c.first);
    }
}

class Bars : public CockpitTest {
protected:
    void SetUp() override
    {
        CockpitTest::SetUp();
        put_bar_car(car, b);
        for (int d = 0; d < 10; d++) {
            // Rpm digits are the speed patterns moved left by 4 bits, so a digit from the wrong
            // table can't be read as a right one.
            var_set(V_speed_digits, d, marked_shape(digit(d), 0, 0));
            var_set(V_rpm_digits, d, marked_shape(uint16_t(digit(d) << 4), 0, 0));
        }
    }
    static uint16_t digit(int d) { return uint16_t(0x0101 * (d + 1)); }
    void show(int v, int rpm)
    {
        var_set(V_car_speed, v * FIX_ONE + 0x1234);
        amem_wr16(AV_ADDR(engine_rpm), uint16_t(rpm));
        update_gauges();
    }
    // The digit drawn at position i (0 hundreds, 1 tens, 2 units) of the
    // speed digits, or -1 for none.
    int speed_digit(int i) const { return read_digit(b.speed_pos[size_t(2 * i)], b.speed_pos[size_t(2 * i + 1)], 0); }
    int rpm_digit(int i) const { return read_digit(b.rpm_pos[size_t(2 * i)], b.rpm_pos[size_t(2 * i + 1)], 4); }
    int read_digit(int x, int y, int shift) const
    {
        const uint16_t w = plane_word(0, x, y);
        for (int d = 0; d < 10; d++)
            if (w == uint16_t(digit(d) << shift)) return d;
        return w == 0 ? -1 : -2;
    }
    BarGauges b;
};

struct digits_case {
    int v, rpm;
    int speed[3], rpm_digits[2];
};

TEST_F(Bars, DigitsShowTheSpeedAndTheRpmInHundreds)
{
    // clang-format off
    const digits_case cases[] = {
        {7, 700, {-1, -1, 7}, {-1, 8}},      {42, 800, {-1, 4, 2}, {-1, 8}},    {135, 4321, {1, 3, 5}, {4, 3}},
        {0, 9999, {-1, -1, 0}, {9, 9}},      {99, 10000, {-1, 9, 9}, {9, 9}}, {100, 801, {1, 0, 0}, {-1, 8}},
        {250, 1049, {2, 5, 0}, {1, 0}},
    };
    // clang-format on
    for (const digits_case& c : cases) {
        clear_planes();
        // The remembered speed of -1 forces a redraw. Rpm is shown in hundreds between 8 and 99,
        // so 700 reads 8 and 10000 reads 99.
        var_set(V_gauge_cache, 0, -1);
        show(c.v, c.rpm);
        for (int i = 0; i < 3; i++) EXPECT_EQ(speed_digit(i), c.speed[i]) << c.v << " digit " << i;
        for (int i = 0; i < 2; i++) EXPECT_EQ(rpm_digit(i), c.rpm_digits[i]) << c.rpm << " digit " << i;
    }
}

TEST_F(Bars, EachViewRemembersWhatItShows)
{
    // The cache holds the speed for views a and b at 0 and 1, and the rpm at 2 and 3, rounded down
    // to a multiple of 32: 3000 and 3003 both give 93 * 32 = 2976.
    show(42, 3000);
    ASSERT_EQ(speed_digit(1), 4);
    EXPECT_EQ(var_get(V_gauge_cache, 0), 42);
    EXPECT_EQ(var_get(V_gauge_cache, 2), 2976);
    show(42, 3003);
    EXPECT_EQ(speed_digit(1), 4) << "the same rpm to 32: nothing drawn again";
    var_set(V_drawing_view_b, 1);
    show(42, 3003);
    // Drawing the digit a second time over the same planes XORs the 4 away, and the third drawing,
    // below, brings it back.
    EXPECT_EQ(speed_digit(1), -1) << "view b had nothing: drawn (here over the same planes)";
    EXPECT_EQ(var_get(V_gauge_cache, 1), 42);
    EXPECT_EQ(var_get(V_gauge_cache, 3), 2976);
    var_set(V_wheel_pose_other, 3);
    show(42, 3003);
    EXPECT_EQ(speed_digit(1), 4) << "a new pose draws again";
    EXPECT_EQ(var_get(V_wheel_pose_seen), 3);
    EXPECT_EQ(var_get(V_gauge_cache, 0), -1) << "and forces view a too";
}

TEST_F(Bars, BarsAreCutToTheirLength)
{
    var_set(V_speed_bar_shape, marked_shape(0xFFFF, 0, 120, 8, 1));
    var_set(V_rpm_bar_shape, marked_shape(0xFFFF, 192, 150, 1, 40));
    // speed: length v / 2 from 16 by the clip's right edge; rpm: length
    // (rpm / 16) x 3 / 16 up from row 190 by the clip's top
    for (auto c : {std::tuple{40, 3000, 36, 155}, std::tuple{0, 500, 16, 181}, std::tuple{63, 12000, 47, 50}}) {
        // Rpm 3000 gives 187 * 3 / 16 = 35 rows, so the top is 190 - 35 = 155. 500 counts as 800:
        // 50 * 3 / 16 = 9, top 181.
        const auto [v, rpm, right, top] = c;
        clear_planes();
        var_set(V_gauge_cache, 0, -1);
        show(v, rpm);
        for (int x = 0; x < 128; x += 16) {
            const int lit = std::clamp(right - x, 0, 16);
            // Speed 40 ends at 16 + 20 = 36, so the word at 32 has 4 pixels lit, and 0xFFFF0000 >>
            // 4 cut to 16 bits is 0xF000.
            EXPECT_EQ(plane_word(0, x, 120), uint16_t(0xFFFF0000u >> lit)) << v << " at " << x;
        }
        const int first = std::max(top, 150);
        EXPECT_EQ(plane_word(0, 192, first - 1), 0) << rpm;
        EXPECT_EQ(plane_word(0, 192, first), 0xFFFF) << rpm;
        EXPECT_EQ(plane_word(0, 192, 189), 0xFFFF) << rpm;
    }
}

TEST_F(Bars, BeforeAnyPoseIsDrawnTheOverlaysStay)
{
    const uint32_t kept = marked_shape(0x00F0, 64, 180);
    var_set(V_pose_overlay_a_now, kept);
    // Differs from the new pose, so update_gauges sees a change. As -500 is no index into the
    // overlay tables, the overlay already chosen must stay.
    var_set(V_wheel_pose_seen, 2);
    var_set(V_wheel_pose_other, -500);
    amem_wr32(var_at(V_pose_overlay_a, -500), 0x1FFFFF00);  // what lies before the table
    show(42, 3000);
    EXPECT_EQ(var_get(V_pose_overlay_a_now), kept);
    EXPECT_EQ(var_get(V_wheel_pose_seen), -500);
    EXPECT_EQ(plane_word(0, 64, 180), 0x00F0) << "and it is drawn";
    var_set(V_pose_overlay_b, 4, marked_shape(0x0C00, 96, 182));
    var_set(V_wheel_pose_other, 4);
    show(42, 3000);
    EXPECT_EQ(plane_word(0, 96, 182), 0x0C00) << "pose 4's second overlay";
}

class Wheel : public CockpitTest {
protected:
    void SetUp() override
    {
        CockpitTest::SetUp();
        put_bar_car(car, {});
        // The table has four shapes for five poses, as straight ahead (2) has none: entries 2 and
        // 3 belong to poses 3 and 4. Each pattern has its own bit in each nibble, so XORed
        // leftovers show.
        for (int i = 0; i < 4; i++) var_set(V_wheel_pose_shapes, i, marked_shape(pattern(i < 2 ? i : i + 1), 160, 100));
    }
    static uint16_t pattern(int pose) { return pose == 2 ? 0 : uint16_t(0x1111 << (pose < 2 ? pose : pose - 1)); }
    uint16_t drawn() const { return plane_word(0, 160, 100); }
    static void angle(double degrees) { var_set(V_drawn_wheel_angle, int32_t(degrees * 65536)); }
};

TEST_F(Wheel, TheAngleGivesThePose)
{
    // clang-format off
    const std::pair<double, int> cases[] = {{0, 2},  {3.9, 2},  {4, 3},   {11, 3},  {12, 4},   {19, 4},  {20, 4},
                                            {300, 4}, {-3, 2}, {-4, 1}, {-11, 1}, {-12, 0}, {-25, 0}, {-0.5, 2}};
    // clang-format on
    for (const auto& c : cases) {
        // Resetting puts the remembered poses at -500, so there is no old pose to take off. The
        // planes must be clear too, since poses are XORed in.
        reset_wheel_state(0);
        clear_planes();
        angle(c.first);
        draw_cockpit_overlays();
        EXPECT_EQ(var_get(V_wheel_pose_other), c.second) << c.first;
        EXPECT_EQ(var_get(V_wheel_pose), -500) << "the other picture's pose comes next";
        EXPECT_EQ(drawn(), pattern(c.second)) << c.first;
    }
}

TEST_F(Wheel, EachPictureXorsItsOwnPoseOffAndTheNewOneOn)
{
    std::vector<built_vp> b;
    build_view({vp_def{}}, &b);
    const uint32_t dest[2] = {vps[0].bitmap + BitMap::Planes, b[0].bitmap + BitMap::Planes};
    auto picture = [&](int view, double degrees) {
        blit_set_dest(dest[view]);
        angle(degrees);
        draw_cockpit_overlays();
        return amem_rd16((view ? b[0] : vps[0]).planes[0] + 100 * 40 + 20);
    };
    // The two remembered poses swap places at each drawing, so the calls must alternate between
    // views 0 and 1. Otherwise one picture would XOR off the other's pose.
    reset_wheel_state(0);
    EXPECT_EQ(picture(0, 5), pattern(3));
    EXPECT_EQ(picture(1, 5), pattern(3));
    EXPECT_EQ(picture(0, -15), pattern(0)) << "3 off, 0 on";
    EXPECT_EQ(picture(1, -15), pattern(0));
    EXPECT_EQ(picture(0, -15), pattern(0)) << "unchanged: nothing XORed";
    EXPECT_EQ(picture(1, 1), 0) << "back to straight";
    EXPECT_EQ(picture(0, 1), 0);
    reset_wheel_state(1);
    EXPECT_EQ(var_get(V_wheel_pose), var_get(V_wheel_pose_other));
    EXPECT_EQ(var_get(V_marker_cache), int32_t(0x87654321u));
}

TEST_F(Wheel, TheOverlaysAreDrawnFromTheirPairs)
{
    const uint32_t pairs[4][2] = {{9588, 9592}, {9864, 9868}, {9728, 9732}, {9664, 9668}};
    // Here x is 3 past a word boundary, yet the pattern must land unshifted at the word itself.
    for (int i = 0; i < 4; i++) amem_wr32(0x17C10 + pairs[i][0], marked_shape(uint16_t(0x0303 << i), int16_t(16 * i + 3), 77));
    var_set(V_drawn_wheel_angle, 0);
    draw_cockpit_overlays();
    for (int i = 0; i < 4; i++) EXPECT_EQ(plane_word(0, 16 * i, 77), uint16_t(0x0303 << i)) << "word-aligned pair " << i;
}

class Marker : public CockpitTest {
protected:
    void SetUp() override
    {
        CockpitTest::SetUp();
        var_set(V_knob_shape, marked_shape(1, 0, 0));
        put_bar_car(car, {});
        sprites_init();
        reset_wheel_state(0);
    }
};

TEST_F(Marker, TheDotFollowsTheWheelUpTo35Degrees)
{
    // (wheel angle, clamped marker degrees, sine of the marker angle)
    const uint16_t half = uint16_t(sine_entry(20) + ((sine_entry(21) - sine_entry(20)) >> 1));
    // The marker turns twice as far as the wheel: 10.25 gives 20.5, whose sine is halfway between
    // entries 20 and 21. For -10.25 the whole part is -21, rounded down, but the sine is still
    // that of 20.5. A wheel angle of 20 gives 40, held to 35.
    const std::tuple<double, int, uint16_t> cases[] = {
        {0, 0, 0}, {10.25, 20, half}, {-10.25, -21, half}, {20, 35, sine_entry(35)}, {-30.5, -35, sine_entry(35)}};
    for (const auto& [wheel, whole, sine] : cases) {
        var_set(V_wheel_angle, int32_t(wheel * 65536));
        wheel_marker();
        const int r = car.marker_r;
        const int y = car.marker_y - ((sine_entry(90 - std::abs(whole)) * r) >> 16);
        const int dx = (r * sine) >> 16;
        const int x = car.marker_x + (whole < 0 ? -dx : dx) + 128;
        const auto w = control_words(x, y + 44, y + 48, false);
        EXPECT_EQ(sprite_word(7, 0), w.first) << wheel;
        EXPECT_EQ(sprite_word(7, 1), w.second) << wheel;
        EXPECT_EQ(fix_int(var_get(V_marker_angle)), whole) << wheel;
    }
    EXPECT_EQ(var_get(V_marker_angle), -35 * FIX_ONE) << "the bound replaces the whole part only (-61.0 has no fraction)";
}

TEST_F(Marker, TheSameAngleIsNotDrawnAgainUntilReset)
{
    var_set(V_wheel_angle, 7 * FIX_ONE);
    // Called through the hook, which the base setup emptied, so the later setup must have
    // installed it.
    g_sim_hooks.wheel_marker();
    EXPECT_EQ(var_get(V_marker_cache), 14 * FIX_ONE);
    amem_wr16(var_get(V_sprite_data, 7), 0xDEAD);
    wheel_marker();
    EXPECT_EQ(sprite_word(7, 0), 0xDEAD);
    reset_wheel_state(1);
    wheel_marker();
    EXPECT_NE(sprite_word(7, 0), 0xDEAD);
}

TEST(Sines, InterpolateWithinADegreeAndMirrorTheSecondQuadrant)
{
    agfx_fresh_image();
    put_sine_table();
    EXPECT_EQ(sin_deg(30 * FIX_ONE), sine_entry(30));
    EXPECT_EQ(sin_deg(30 * FIX_ONE + 0x4000), sine_entry(30) + ((sine_entry(31) - sine_entry(30)) >> 2));
    EXPECT_EQ(sin_deg(100 * FIX_ONE), sine_entry(80));
    EXPECT_EQ(sin_deg(90 * FIX_ONE), cos_deg(0));
    // cos_deg takes whole degrees where sin_deg takes 16.16 fixed point. Here -60 becomes the sine
    // of 90 - 60 = 30.
    EXPECT_EQ(cos_deg(-60), sine_entry(30));
    EXPECT_EQ(cos_deg(25), sine_entry(65));
}

TEST_F(CockpitTest, CloudsStartAtTheirPlacesKeepingTheirFractions)
{
    var_set(V_cloud_heading, 77);
    // Each value has a whole part to be replaced and a fraction of its own to be kept: 0x7F001234
    // becomes 0x001E1234 for a place of 30.
    for (int i = 0; i < 4; i++) var_set(V_cloud_x, i, int32_t(0x7F001234 + i));
    for (int i = 0; i < 3; i++) var_set(V_cloud_y, i, int32_t(0x7F00ABC0 + i));
    init_clouds();
    EXPECT_EQ(var_get(V_cloud_heading), 0);
    const int16_t x[4] = {30, 120, 50, 350}, y[3] = {120, 350, -200};
    for (int i = 0; i < 4; i++) EXPECT_EQ(var_get(V_cloud_x, i), fix_with_int(0x1234 + i, x[i]));
    for (int i = 0; i < 3; i++) EXPECT_EQ(var_get(V_cloud_y, i), fix_with_int(0xABC0 + i, y[i]));
}

}  // namespace
