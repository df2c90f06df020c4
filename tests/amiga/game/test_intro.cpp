// The title sequence on the virtual clock: its timing, the animations, fire
// cutting it short, and the tag lists that resolve its shapes.

#include "agfx.h"
#include "agfx_builder.h"
#include "files.h"
#include "intro.h"
#include "screen_fixture.h"
#include "shape.h"

#include <algorithm>

namespace {

// One observation of the display per tick. dy_a comes from the merged snapshot, so it is what the
// screen shows; dx_a and dx_b come from the ViewPort words in memory, which may be ahead of it.
struct sample {
    uint32_t front;
    int16_t dy_a, dx_a, dx_b;
    bool channel3;
};

// Follows the view's pointer to its ViewPort and reads the word at a byte offset. The cast
// matters: a view scrolled left holds a negative offset, which would otherwise read as a large
// positive one.
int16_t vp_word(uint32_t view, uint32_t field)
{
    return int16_t(amem_rd16(amem_rd32(view + View::ViewPort) + field));
}

// What the display shows of the view: its merged snapshot.
int16_t shown_dy(uint32_t view)
{
    const view_snap* s = display_snap(view);
    return s == nullptr ? 0 : s->vp[0].dy;
}

// Lengths of the runs of equal shown views.
std::vector<int> runs_of_front(const std::vector<sample>& s)
{
    // With one sample per tick a run's length is the number of ticks a view stayed in front:
    // fronts A, A, B give 2, 1. No samples give no runs.
    std::vector<int> runs;
    for (size_t i = 0; i < s.size(); i++) {
        if (i == 0 || s[i].front != s[i - 1].front)
            runs.push_back(1);
        else
            runs.back()++;
    }
    return runs;
}

// Records a sample on each tick for the timing tests to search afterwards. The list grows over
// successive runs, so a test that plays the intro twice has to clear it in between.
class Intro : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        open_game();
        // There is one tick hook: a test that installs its own replaces this sampler, and its
        // samples stay empty.
        each_tick = [this] {
            samples.push_back({var_get(V_front_view), shown_dy(var_addr(V_view_a)),
                               vp_word(var_addr(V_view_a), ViewPort::DxOffset),
                               vp_word(var_addr(V_view_b), ViewPort::DxOffset), sfx_channel_busy(3) != 0});
        };
    }
    std::vector<sample> samples;
};

// run_intro returns 1 when fire cuts it short and -1 when it plays out. Here fire is down before
// the call, so the result has to come within a tick, with the cleared view_a loaded and no memory
// block left over.
TEST_F(Intro, FireHeldAtTheStartShowsOnlyAClearedView)
{
    const int blocks = var_get(V_mem_block_count);
    m.held[FIRE] = true;
    const uint32_t start = tick();
    EXPECT_EQ(run_intro(), 1);
    EXPECT_LE(tick() - start, 1u);
    EXPECT_EQ(loaded_view, var_addr(V_view_a));
    EXPECT_TRUE(view_black(var_addr(V_bitmap_a)));
    EXPECT_EQ(var_get(V_mem_block_count), blocks);
}

TEST_F(Intro, PlayedToItsEndTheFramesKeepTheirTicks)
{
    const int blocks = var_get(V_mem_block_count);
    // Without sound channel 3 must stay idle, which the last check of this test relies on.
    var_set(V_sound_enabled, 0);
    EXPECT_EQ(run_intro(), -1);
    EXPECT_EQ(var_get(V_mem_block_count), blocks) << "every file freed";
    EXPECT_EQ(loaded_view, var_addr(V_view_a));
    EXPECT_TRUE(view_black(var_addr(V_bitmap_a)));
    EXPECT_TRUE(view_black(var_addr(V_bitmap_b)));
    for (uint32_t view : {var_addr(V_view_a), var_addr(V_view_b)}) {
        EXPECT_EQ(vp_word(view, ViewPort::DyOffset), 0);
        EXPECT_EQ(vp_word(view, ViewPort::DxOffset), 0);
    }
    EXPECT_NE(var_get(V_song_fade_target), 0) << "not faded out";

    // The car: 26 window frames of 9 ticks, then wheel frames of 2 ticks
    // until it has driven 320 pixels.
    int wheel_frames = 0;
    // Repeats the car's motion to count its frames: v is a 16.16 speed growing by 15000 a frame,
    // and s sums its whole pixels. The first five steps add 0 and the sixth adds 1, as 75000 >> 16
    // is 1; s reaches 313 after 55 steps and 325 after 56, so wheel_frames is 56.
    for (int32_t s = 0, v = 0; s <= 319; wheel_frames++) s += v >> 16, v += 15000;
    const std::vector<int> runs = runs_of_front(samples);
    // Looks for the first 26 neighbouring runs of exactly 9 ticks; the wheel runs are then counted
    // from the run right after them.
    auto window_start = std::search_n(runs.begin(), runs.end(), 26, 9);
    ASSERT_NE(window_start, runs.end());
    const auto wheels = window_start + 26;
    // The iterator arithmetic below needs this many runs to exist, so the test stops here if there
    // are fewer.
    ASSERT_GE(runs.end() - wheels, wheel_frames);
    EXPECT_EQ(std::count(wheels, wheels + wheel_frames - 1, 2), wheel_frames - 1);
    EXPECT_GT(*(wheels + wheel_frames - 1), 2) << "the last frame stays while the views are cleared";
    int16_t furthest = 0;
    // The frames alternate between the two views, so the smallest offset of either one is the
    // furthest the car has driven.
    for (const sample& s : samples) furthest = std::min({furthest, s.dx_a, s.dx_b});
    EXPECT_LT(furthest, -300);
    EXPECT_GT(furthest, -320 - 60);

    // The logo falls from -35, bounces to 164 and rests at 160 from its
    // 63rd frame.
    auto first = std::find_if(samples.begin(), samples.end(), [](const sample& s) { return s.dy_a == -35; });
    ASSERT_NE(first, samples.end());
    auto settled = std::find_if(first, samples.end(), [](const sample& s) { return s.dy_a == 160; });
    // One frame a tick: the 63rd frame is 62 ticks after the first.
    EXPECT_EQ(settled - first, 62);
    int16_t lowest = 0;
    // A larger offset is lower on the screen, so the maximum before the first 160 shows that the
    // logo went four lines too far before it came to rest.
    for (auto it = first; it != settled; ++it) lowest = std::max(lowest, it->dy_a);
    EXPECT_EQ(lowest, 164);
    EXPECT_FALSE(std::any_of(samples.begin(), samples.end(), [](const sample& s) { return s.channel3; }));
}

// Plays the intro twice, silent and then with sound, and compares the lengths: waiting for a
// sample to finish would make the second run longer.
TEST_F(Intro, WithSoundTheSamplesPlayAndTheTimingStays)
{
    uint32_t length[2];
    bool played[2];
    for (int sound = 0; sound < 2; sound++) {
        samples.clear();
        // The flag is 0 in the first round and -1 in the second.
        var_set(V_sound_enabled, int16_t(-sound));
        const uint32_t start = tick();
        EXPECT_EQ(run_intro(), -1);
        length[sound] = tick() - start;
        played[sound] = std::any_of(samples.begin(), samples.end(), [](const sample& s) { return s.channel3; });
    }
    EXPECT_EQ(length[0], length[1]);
    EXPECT_FALSE(played[0]);
    EXPECT_TRUE(played[1]);
}

TEST_F(Intro, FireEndsATickWaitAtOnceButADissolveOnlyWhenItEnds)
{
    // All three are ticks counted from the start of the intro, and both bounds are inclusive. A
    // press at 10 falls inside the dissolve and takes effect from 108 on.
    struct c {
        uint32_t press, earliest, latest;
    } cases[] = {
        {200, 200, 201},  // waiting for 200 ticks after the jingle
        {10, 108, 130},   // the first dissolve takes 108 ticks, the bull follows
    };
    for (const c& k : cases) {
        var_set(V_sound_enabled, 0);
        const uint32_t start = tick();
        at_tick(start + k.press, FIRE, true);
        EXPECT_EQ(run_intro(), 1) << k.press;
        EXPECT_GE(tick() - start, k.earliest) << k.press;
        EXPECT_LE(tick() - start, k.latest) << k.press;
        EXPECT_EQ(var_get(V_song_fade_target), 0) << "faded out";
        EXPECT_EQ(loaded_view, var_addr(V_view_a));
        EXPECT_TRUE(view_black(var_addr(V_bitmap_a)));
        // Fire left down would end the next case's intro at its start, before its own press.
        m.held[FIRE] = false;
    }
}

TEST_F(Intro, TheBullStopsAtTheFirstStepOfFourPastItsPlace)
{
    const uint32_t shapes = load_file_chip("pics/TitleCar.Shp");
    const uint32_t bull = find_shape(shapes, tag4("bull"));
    ASSERT_NE(bull, 0u);
    show_view(var_addr(V_view_a));
    const uint32_t start = tick();
    intro_tovarine_bull(shapes);
    EXPECT_EQ(tick() - start, 6u) << "a tick after view_a is shown, frames at 0, 4, 8, 12 and 12 again";
    // The same shape drawn at 12 on its own.
    std::vector<built_vp> ref;
    // A fresh view serves as the reference: the shape is drawn there once, at the place where the
    // animation should have left it.
    build_view({vp_def{}}, &ref);
    blit_set_dest(ref[0].bitmap + BitMap::Planes);
    blit_shape(bull, 0, 12, INTRO_BULL_Y);
    // The last place is drawn twice, once into each view's bitmap, so both must hold the same
    // picture.
    for (uint32_t bitmap : {var_addr(V_bitmap_a), var_addr(V_bitmap_b)}) {
        const built_vp v = screen_bitmap(bitmap);
        for (int y = INTRO_BULL_Y; y < INTRO_BULL_Y + 12; y++)
            for (int x = 12; x < 12 + 48; x++) ASSERT_EQ(get_pixel(v, x, y), get_pixel(ref[0], x, y)) << x << "," << y;
        // The bull is 48 pixels wide from x 12, so 60 is the first column to its right and must be
        // empty.
        EXPECT_EQ(get_pixel(v, 60, INTRO_BULL_Y + 3), 0);
    }
}

// The bull goes in steps of 4 to the first step at or past its header's
// x and is drawn there twice: a header x on a step is the last place.
TEST_F(Intro, TheBullsLastPlaceIsItsHeaderXOnAStepOfFour)
{
    const struct {
        // 13 lies between the steps 12 and 16, so the bull goes on to 16. That takes 1 + 16 / 4 +
        // 2 = 7 ticks, against 6 for the header x 12.
        int16_t header_x, last_x;
    } cases[] = {{12, 12}, {13, 16}};
    for (const auto& c : cases) {
        shape_def solid{2, 4, c.header_x, 50, 5, bytes(5 * 4 * 2, 0)};
        // The data is stored plane by plane, so filling the first 4 rows of 2 bytes sets plane 0
        // alone: a solid block of 16 by 4 pixels.
        std::fill(solid.data.begin(), solid.data.begin() + 4 * 2, uint8_t(0xFF));  // colour 1
        const uint32_t shapes = put_in_image(make_shp({{tag4("bull"), solid}}));
        // The case before leaves its bull in both bitmaps, where it would mix with this one's
        // pixels.
        for (uint32_t view : {var_addr(V_view_a), var_addr(V_view_b)}) view_clear(view);
        show_view(var_addr(V_view_a));
        const uint32_t start = tick();
        intro_tovarine_bull(shapes);
        EXPECT_EQ(tick() - start, uint32_t(1 + c.last_x / 4 + 2))
            << "a tick after view_a is shown, frames from 0 to the last, which is shown twice";
        for (uint32_t bitmap : {var_addr(V_bitmap_a), var_addr(V_bitmap_b)}) {
            const built_vp v = screen_bitmap(bitmap);
            // Row 51 is the second of the shape's rows, which start at 50. The eight columns after
            // its 16 must be blank.
            for (int x = c.last_x; x < c.last_x + 16 + 8; x++)
                ASSERT_EQ(get_pixel(v, x, 51), x < c.last_x + 16 ? 1 : 0) << c.header_x << ": x " << x;
        }
    }
}

// However the bounce ends, played out or cut short by the quit request,
// the logo's view is left on line 160, merged there.
TEST_F(Intro, TheLogoIsLeftOnLine160)
{
    int ticks = 0, quit_at = 0;
    each_tick = [&] {
        // ticks is at least 1 when compared, so a quit_at of 0 never matches and that round plays
        // the whole bounce.
        if (++ticks == quit_at) var_set(V_quit_flag, 1);
    };
    for (const int quit_tick : {0, 10}) {
        const uint32_t shapes = load_file_chip("pics/TitleCar.Shp");
        show_view(var_addr(V_view_b));
        const uint32_t logo = load_file("pics/Title3");
        ilbm_to_view(logo, var_addr(V_view_a));
        free_mem(logo);
        ticks = 0, quit_at = quit_tick;
        intro_velkaromba_logo(shapes);
        // Disarms the hook so that later ticks cannot raise the quit flag again; the flag itself
        // is cleared at the end of the round.
        quit_at = 0;
        EXPECT_EQ(vp_word(var_addr(V_view_a), ViewPort::DyOffset), 160) << quit_tick;
        EXPECT_EQ(shown_dy(var_addr(V_view_a)), 160) << quit_tick;
        EXPECT_EQ(vp_word(var_addr(V_view_b), ViewPort::DyOffset), 0) << quit_tick;
        var_set(V_quit_flag, 0);
        free_mem(shapes);
    }
}

// The key help drawn into the back view is dissolved into the view shown,
// so it stays on the screen for the last five seconds: drawing it again
// there changes nothing.
TEST_F(Intro, TheKeyHelpIsDissolvedIntoTheShownLogo)
{
    const uint32_t shapes = load_file_chip("pics/TitleCar.Shp");
    show_view(var_addr(V_view_b));
    const uint32_t logo = load_file("pics/Title3");
    ilbm_to_view(logo, var_addr(V_view_a));
    free_mem(logo);
    intro_velkaromba_logo(shapes);
    EXPECT_EQ(loaded_view, var_addr(V_view_b));
    const uint32_t bitmap = var_addr(V_bitmap_b);
    const uint32_t bytes = uint32_t(amem_rd16(bitmap + BitMap::BytesPerRow)) * amem_rd16(bitmap + BitMap::Rows);
    // Copies the five planes of the shown view before the key help is drawn over them, since that
    // drawing goes into the same memory.
    std::vector<std::vector<uint8_t>> shown;
    for (int plane = 0; plane < 5; plane++) {
        shown.emplace_back(bytes);
        amem_get(shown.back().data(), amem_rd32(bitmap + BitMap::Planes + 4 * plane), bytes);
    }
    const uint32_t keys = find_shape(shapes, 0x4B455953);
    ASSERT_NE(keys, 0u);
    blit_set_dest(bitmap + BitMap::Planes);
    set_clip_full();
    // Drawn at the position in the shape's own header. If the help is already there, the same
    // pixels are written again and no byte differs.
    blit_shape_word(keys, 0, int16_t(amem_rd16(keys + Shape::X)), int16_t(amem_rd16(keys + Shape::Y)));
    int changed = 0;
    for (int plane = 0; plane < 5; plane++) {
        const uint32_t at = amem_rd32(bitmap + BitMap::Planes + 4 * plane);
        for (uint32_t i = 0; i < bytes; i++) changed += amem_rd8(at + i) != shown[size_t(plane)][i];
    }
    EXPECT_EQ(changed, 0) << "the key help is missing from the shown view";
    free_mem(shapes);
}

TEST_F(Intro, TagListsStoreShapesMasksOrNothingByMode)
{
    const uint32_t shapes = load_file_chip("pics/TitleCar.Shp");
    const uint32_t arena = arena_new(4000);
    const uint32_t missing = tag4("zzzz");
    // Small numbers in the list set the mode for the tags after them. Tags 3 and 5 come under
    // modes 2 and 4 and take one slot between them, the mask; mode 1 goes back to storing shapes.
    // Tag 14 would be the sixth entry and is dropped, though the list is still read on to its 0.
    // Tag 7 stands behind the 0 and must not be reached.
    const std::vector<uint32_t> list = {intro_car_tag(0), 2, intro_car_tag(3), 4, intro_car_tag(5), 1, missing,
                                        intro_car_tag(12), intro_car_tag(13), intro_car_tag(14), 0, intro_car_tag(7)};
    bytes b;
    for (uint32_t v : list) put_be32(b, v);
    const uint32_t at = put_in_image(b);
    // Room for six entries although the call allows five: the 0xEE filling in the sixth shows
    // whether the limit is kept.
    const uint32_t table = put_in_image(bytes(24, 0xEE));
    const uint32_t end = res_find_list(shapes, at, table, arena, 5);
    EXPECT_EQ(end, at + 4 * 10) << "the address of the ending 0";
    const uint32_t mask = amem_rd32(table + 4);
    EXPECT_EQ(amem_rd32(table), find_shape(shapes, intro_car_tag(0)));
    // The mask is built in the arena, unlike the shapes, whose addresses point into the loaded
    // file.
    EXPECT_GT(mask, arena);
    EXPECT_EQ(amem_rd16(mask + Shape::Planes), 1) << "a mask";
    EXPECT_EQ(amem_rd32(table + 8), 0u) << "a missing tag stores 0";
    EXPECT_EQ(amem_rd32(table + 12), find_shape(shapes, intro_car_tag(12)));
    EXPECT_EQ(amem_rd32(table + 16), find_shape(shapes, intro_car_tag(13)));
    EXPECT_EQ(amem_rd32(table + 20), 0xEEEEEEEEu) << "the table holds five";
}

}  // namespace
