// The results at the gas station and the dealership ending: the wording at
// its time and speed boundaries, the scrolling speed, the strip, the whole
// screen on the virtual clock, and the ending.

#include "agfx.h"
#include "agfx_builder.h"
#include "files.h"
#include "results.h"
#include "screen_fixture.h"
#include "shape.h"
#include "sim.h"
#include "sound_builder.h"

#include <string>

namespace {

// Colour (x * 3 + y) % 32 over the whole bitmap: "the last driving picture".
void paint(uint32_t bitmap)
{
    // The colour can be worked out for any pixel, so later checks need no saved copy: (115, 72)
    // has (345 + 72) % 32 = 1.
    const built_vp b = screen_bitmap(bitmap);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) set_pixel(b, x, y, (x * 3 + y) % 32);
}

// Starts each test with the game open, sound off and view_a in front, which makes view_b the back
// view that the results and the ending bring to the front.
class Results : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        open_game();
        var_set(V_sound_enabled, 0);
        show_view(var_addr(V_view_a));
    }
};

TEST_F(Results, TheWordingFollowsTheTimeAndTheSpeed)
{
    // k picks the first comment; first and second are the numbers of the expected texts.
    // Neighbouring speeds sit on either side of a change: 105 and 106 give texts 18 and 16, 65 and
    // 66 give 24 and 23. A time equal to the limit, 60 of 60, is not over it, while 120 of 119 is.
    // 125 seconds are 2 * 60 + 5, with the seconds written in two digits.
    struct c {
        int32_t speed;
        int16_t seconds, limit;
        int k;
        int first, second;
        const char* time;
        bool over;
    } cases[] = {
        {105, 59, 100, 0, 0, 18, "you 59 seconds.", false},
        {106, 61, 100, 1, 1, 16, "you  1 minute and 01 seconds.", false},
        {66, 125, 200, 2, 2, 23, "you  2 minutes and 05 seconds.", false},
        {65, 60, 60, 0, 0, 24, "you  1 minute and 00 seconds.", false},
        {95, 119, 200, 2, 2, 23, "you  1 minute and 59 seconds.", false},
        {96, 120, 119, 1, 13, 28, "you  2 minutes and 00 seconds.", true},
    };
    for (const c& k : cases) {
        char lines[RESULTS_HEAD_LINES][RESULTS_LINE];
        // Starts as the opposite of the expected value, so the check fails unless results_compose
        // writes it.
        bool over = !k.over;
        ASSERT_EQ(results_compose(k.speed, k.seconds, 123457, k.limit, k.k, lines, over), 6);
        EXPECT_EQ(over, k.over) << k.seconds;
        EXPECT_EQ(std::string(lines[0]), results_text(k.first));
        EXPECT_EQ(std::string(lines[1]), results_text(k.second));
        EXPECT_EQ(std::string(lines[2]), "Your average speed was " + std::to_string(k.speed) + " and it took");
        EXPECT_EQ(std::string(lines[3]), k.time);
        EXPECT_EQ(std::string(lines[4]), "That kind of time is worth");
        EXPECT_EQ(std::string(lines[5]), "123457 points.");
    }
}

TEST_F(Results, ACommentEmptyInTheProgramIsLeftOut)
{
    // Points text 1, which the k of 1 below selects, at zero bytes. The line is dropped rather
    // than left blank: the count falls from 6 to 5 and the others move up by one.
    var_set(V_results_texts, 1, put_in_image(bytes(4, 0)));
    char lines[RESULTS_HEAD_LINES][RESULTS_LINE];
    bool over = true;
    ASSERT_EQ(results_compose(80, 30, 9, 40, 1, lines, over), 5);
    EXPECT_EQ(std::string(lines[0]), results_text(22));
    EXPECT_EQ(std::string(lines[1]), "Your average speed was 80 and it took");
}

TEST_F(Results, ALineTakesFortyEightTicksAndStaysFortyUntilFire)
{
    // Scrolling a line in and holding it take 48 + 40 = 88 ticks. Fire cuts this to 8 and sets the
    // delay to 0, and with a delay of 0 a line takes 8 ticks without fire too, so one press also
    // hurries the lines that follow.
    struct c {
        bool fire;
        int16_t delay;
        uint32_t ticks;
        int16_t delay_after;
    } cases[] = {{false, 1, 48 + 40, 1}, {true, 1, 8, 0}, {false, 0, 8, 0}};
    results_bitmap_open();
    for (const c& k : cases) {
        m.held[FIRE] = k.fire;
        // Set anew for each case, because fire in the case before has left it at 0.
        var_set(V_results_delay, k.delay);
        const uint32_t start = tick();
        results_add_line("That kind of time is worth");
        EXPECT_EQ(tick() - start, k.ticks) << k.fire;
        EXPECT_EQ(var_get(V_results_delay), k.delay_after);
    }
    results_bitmap_close();
}

TEST_F(Results, TheStripShowsTheTextInItsPlanesAndTheColourInTheRest)
{
    paint(var_addr(V_bitmap_a));
    const built_vp before = screen_bitmap(var_addr(V_bitmap_a));
    // A built_vp refers to the planes in memory and holds no pixels, so the row above the strip is
    // copied out as values before anything is drawn.
    std::vector<int> row183;
    for (int x = 0; x < 320; x++) row183.push_back(get_pixel(before, x, 183));
    results_bitmap_open();
    var_set(V_results_delay, 0);
    results_add_line("Press the joystick button to continue");
    // Describes the one-plane text bitmap by hand so that get_pixel can read it: 40 bytes make a
    // row of 320 pixels.
    built_vp text{};
    text.bitmap = amem_rd32(var_addr(V_results_rastport) + RastPort::BitMap);
    text.bytes_per_row = 40, text.rows = 24, text.depth = 1;
    text.planes[0] = amem_rd32(text.bitmap + BitMap::Planes);
    const built_vp shown = screen_bitmap(var_addr(V_bitmap_a));
    int lit = 0;
    for (int y = 0; y < STRIP_HEIGHT; y++)
        for (int x = 0; x < STRIP_WIDTH; x++) {
            const int t = get_pixel(text, x, y);
            lit += t;
            // Bit 0 of a strip pixel comes from the text and the four bits above it from
            // STRIP_COLOUR, so letters and background differ in the lowest bit alone.
            ASSERT_EQ(get_pixel(shown, x, 184 + y), (STRIP_COLOUR & 0x1E) | t) << x << "," << y;
        }
    // An empty text bitmap would pass the comparison above, so enough lit pixels are required as
    // well.
    EXPECT_GT(lit, 100) << "the text is in the strip";
    for (int x = 0; x < 320; x++) ASSERT_EQ(get_pixel(shown, x, 183), row183[size_t(x)]) << x;
    results_bitmap_close();
}

TEST_F(Results, AStripReachingOutOfThePictureIsCut)
{
    // The strips run past the right edge (300 + 64 = 364 of 320), start left of and above the
    // picture, have the largest 16-bit size, and have no width at all.
    struct c {
        int16_t x, y, width, height;
    } cases[] = {{300, 10, 64, 16}, {-20, -190, 48, 30}, {0, 0, 32767, 32767}, {5, 0, 0, 16}};
    results_bitmap_open();
    for (const c& k : cases) {
        var_set(V_results_strip_x, k.x);
        var_set(V_results_strip_y, k.y);
        var_set(V_results_strip_width, k.width);
        var_set(V_results_strip_height, k.height);
        results_strip_copy();
        // After each copy the plane pointers of both views must still lead to memory blocks with a
        // size.
        for (uint32_t bm : {var_addr(V_bitmap_a), var_addr(V_bitmap_b)})
            for (int p = 0; p < 5; p++)
                EXPECT_NE(mem_block_bytes(amem_rd32(bm + BitMap::Planes + 4 * uint32_t(p))), 0u) << k.x;
    }
    const built_vp shown = screen_bitmap(var_addr(V_bitmap_a));
    EXPECT_EQ(get_pixel(shown, 310, 195), STRIP_COLOUR & 0x1E) << "the part inside is drawn";
    results_bitmap_close();
}

TEST_F(Results, TheScreenShowsTheGasStationAndGivesTheDrivingPictureBack)
{
    // The order of the cases matters: the third car has no picture to set a split of its own, so
    // it is expected to keep the one set by the second car.
    struct c {
        int car;
        int16_t seconds, limit;
        bool over, picture;
        int split_from;  // the car whose picture last set the split
    } cases[] = {{0, 90, 120, false, true, 0}, {1, 101, 100, true, true, 1}, {2, 70, 120, false, false, 1}};
    // The third car without its gas-station picture.
    remove_file("Karvexgas");
    open_game();
    for (const c& k : cases) {
        g_sim.stage_index = 2;
        paint(var_addr(V_bitmap_a));
        show_view(var_addr(V_view_a));
        var_set(V_game_over, 0);
        var_set(V_cars_left, 3);
        // Two different values show which one is passed on: the first entry, 0x5A, must be both
        // the return value and the new content of the second.
        var_set(V_gate_drawn, 0, 0x5A);
        var_set(V_gate_drawn, 1, 0xA5);
        for (int i = 0; i < 32; i++) var_set(V_drive_palette, i, 0x123);
        int split_wait = -1, shape_pixel = -1, picture_pixel = -1;
        // Looks at the screen once, on the first tick with view_b in front, as the driving picture
        // is back by the time the call returns. split_wait is -1 until then and becomes 0 if the
        // copper list does not begin with a wait, so the look is not repeated.
        each_tick = [&] {
            if (split_wait >= 0 || var_get(V_front_view) != var_addr(V_view_b)) return;
            const view_snap* s = display_snap(var_addr(V_view_b));
            split_wait = s != nullptr && s->vp[0].ncop > 0 && s->vp[0].cop[0].op == COP_WAIT ? s->vp[0].cop[0].a : 0;
            const built_vp b = screen_bitmap(var_addr(V_bitmap_b));
            shape_pixel = get_pixel(b, 112 + 3, 70 + 2);
            picture_pixel = get_pixel(b, 300, 20);
        };
        const uint32_t start = tick();
        // The press comes at tick 700 and the call may not return before it. It is released ten
        // ticks later so that the next case starts without fire.
        at_tick(start + 700, FIRE, true);
        at_tick(start + 710, FIRE, false);
        EXPECT_EQ(stage_results(k.car, 100, k.seconds, 5000, k.limit), 0x5A) << k.car;
        EXPECT_GE(tick() - start, 700u);
        // The wait is for the line before the one where the colours change.
        EXPECT_EQ(split_wait, gas_split_line(k.split_from) - 1) << k.car;
        EXPECT_NE(shape_pixel, 0) << "the stage's shape";
        EXPECT_EQ(picture_pixel != 0, k.picture) << k.car;
        EXPECT_EQ(var_get(V_gate_drawn, 1), 0x5A);
        EXPECT_EQ(var_get(V_cars_left), 5);
        EXPECT_EQ(var_get(V_game_over), k.over ? 1 : 0);
        EXPECT_EQ(var_get(V_drive_palette, 7), k.over ? 0 : 0x123);
        EXPECT_EQ(var_get(V_front_view), var_addr(V_view_b));
        const built_vp b = screen_bitmap(var_addr(V_bitmap_b));
        // The same pixel where the stage's shape was seen during the results.
        EXPECT_EQ(get_pixel(b, 115, 72), (115 * 3 + 72) % 32) << "the driving picture is back";
        EXPECT_EQ(amem_rd32(var_addr(V_results_rastport) + RastPort::BitMap), 0u);
        // The hook refers to local variables of this round, so it must be gone before they are.
        each_tick = nullptr;
    }
}

TEST_F(Results, TheGasStationSongKeepsTheFirstCarsLine)
{
    // Starting the song must leave this entry of the car table as it was, so it is read before and
    // after.
    const uint32_t line = amem_rd32(var_addr(V_car_table) + 32);
    song_play_velkgas();
    EXPECT_EQ(amem_rd32(var_addr(V_car_table) + 32), line);
    char name[64];
    amem_get(name, AV_ADDR(song_name), sizeof name);
    EXPECT_STREQ(name, "VelkGas.Iff.Sng");
}

TEST_F(Results, TheEndingShowsTheDealershipAboveTheCockpit)
{
    paint(var_addr(V_bitmap_a));
    show_view(var_addr(V_view_a));
    // The ending takes its knob from the car's dashboard shapes.
    const shape_def knob{4, 9, 0, 0, 4, bytes(4 * 9 * 4, 0x3C), 0x00070003};
    var_set(V_dash_shapes, place_block(make_shp({{tag4("gnob"), knob}})));
    bytes positions;
    put_be16(positions, 150), put_be16(positions, 120);
    var_set(V_knob_positions, place_block(positions));
    var_set(V_knob_visible, -1);
    var_set(V_gearbox_mode, 1);  // so the input server leaves the knob shown
    const uint32_t start = tick();
    at_tick(start + 400, FIRE, true);
    dealership_ending();
    EXPECT_GE(tick() - start, 400u);
    EXPECT_EQ(var_get(V_drive_arena), 0u);
    EXPECT_EQ(var_get(V_front_view), var_addr(V_view_b));
    const built_vp b = screen_bitmap(var_addr(V_bitmap_b));
    for (int y = 117; y < 200; y += 5)
        for (int x = 0; x < 320; x += 3) ASSERT_EQ(get_pixel(b, x, y), (x * 3 + y) % 32) << x << "," << y;
    const uint32_t shapes = load_file_chip("pics/EndGame.Shp");
    // Draws the note alone into a fresh view and compares its first 20 rows with the ending's
    // picture.
    std::vector<built_vp> ref;
    build_view({vp_def{}}, &ref);
    blit_set_dest(ref[0].bitmap + BitMap::Planes);
    set_clip_full();
    blit_shape_word(find_shape(shapes, tag4("note")), 0, 112, 40);
    for (int y = 40; y < 60; y++)
        for (int x = 112; x < 112 + 96; x++) ASSERT_EQ(get_pixel(b, x, y), get_pixel(ref[0], x, y)) << "the note";
    EXPECT_EQ(var_get(V_knob_x), 150 - 7 + 128);
    EXPECT_EQ(var_get(V_knob_y), 120 - 3 + 44);
    // The knob's segment follows the wheel marker's in the same sprite.
    const uint32_t sprite4 = var_get(V_sprite_data, 4) + 2 * uint32_t(var_get(V_knob_segment, 0));
    // A sprite's position word has the line in its high byte and half the horizontal position in
    // its low byte: 161 and 271 >> 1 = 135 give 0xA187.
    EXPECT_EQ(amem_rd16(sprite4), uint16_t(((120 - 3 + 44) << 8) + ((150 - 7 + 128) >> 1)));
    const view_snap* s = display_snap(var_addr(V_view_b));
    ASSERT_NE(s, nullptr);
    bool split = false;
    for (int i = 0; i < s->vp[0].ncop; i++)
        split = split || (s->vp[0].cop[i].op == COP_WAIT && s->vp[0].cop[i].a == 116);
    EXPECT_TRUE(split) << "the cockpit's colours from line 117";
}

TEST_F(Results, WithoutItsPictureTheEndingIsLeftOut)
{
    remove_file("pics/EndGame");
    // Opened again after the removal, so that the game is set up without the picture.
    open_game();
    const uint32_t start = tick();
    dealership_ending();
    // Not a single tick may pass: the ending returns without waiting for fire, and no arena is
    // left behind.
    EXPECT_EQ(tick() - start, 0u);
    EXPECT_EQ(var_get(V_drive_arena), 0u);
}

}  // namespace
