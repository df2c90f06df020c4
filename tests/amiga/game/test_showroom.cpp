// Car selection on the virtual clock: the transitions, wrapping, the demo
// cycle and the time-out, the drive-away script, and the panel pictures.

#include "agfx.h"
#include "agfx_builder.h"
#include "dos/fatal_capture.h"
#include "files.h"
#include "screen_fixture.h"
#include "shape.h"
#include "sound_builder.h"
#include "showroom.h"

#include <algorithm>

namespace {

// Drives the car selection screen on a simulated clock and checks it through the emulated display,
// its memory and the tick count. Calls such as car_select run the clock themselves until they
// finish, so input is queued beforehand with at_tick or set in m.held, while the each_tick hook
// samples state as the call runs. Elapsed time is the difference between two readings of tick().
// Tests that work on the views directly bracket their work with showroom_display_init and
// showroom_display_free; those that call car_select leave that to it.
struct shown {
    int16_t dy, ry;
    uint16_t dheight;
};

// Reads the snapshot taken for display, not the live view structure, so a caller sees what was
// shown at that tick. A view without a snapshot gives {-1, -1, 0}, which matches no expected
// position and so fails the comparison.
shown snap_of(uint32_t view)
{
    const view_snap* s = display_snap(view);
    if (s == nullptr) return {-1, -1, 0};
    return {s->vp[0].dy, s->vp[0].ry, s->vp[0].dheight};
}

// Follows the view's ViewPort pointer to the first viewport in its list, the one that carries the
// car's picture; the panel hangs from that viewport's Next.
uint32_t upper(uint32_t view) { return amem_rd32(view + View::ViewPort); }

class Showroom : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        open_game();
        // Sound starts off in each test; the drive-away test turns it on itself once its display
        // is set up.
        var_set(V_sound_enabled, 0);
    }
    // The tick at which each car's ".ST" picture was first cached.
    void watch_loads()
    {
        each_tick = [this] {
            // Zero means "not seen yet", so a slot keeps the first tick at which its picture
            // pointer was non-zero, even if the picture is freed later.
            for (int i = 0; i < 3; i++)
                if (loaded_at[i] == 0 && var_get(V_car_st_pics, i) != 0) loaded_at[i] = tick();
        };
    }
    // Indexed by car, in ticks of the virtual clock; filled only after watch_loads has installed
    // its hook.
    uint32_t loaded_at[3] = {};
};

// Samples the view once a tick during each scroll and compares the first and last samples. The
// sample count must equal the elapsed ticks, so a step that took two ticks or shared one would
// show.
TEST_F(Showroom, TransitionsTakeOneStepATick)
{
    struct c {
        void (*run)(uint32_t);
        uint32_t steps;
        // The downward exit and its reverse keep dy + dheight at 88: 0 + 88 at one end, 87 + 1 at
        // the other, giving 88 positions. The other two move ry from 0 to 88 inclusive, which is
        // 89 positions, with the height unchanged.
        shown first, last;
    } cases[] = {
        {scroll_out_down, 88, {0, 0, 88}, {87, 0, 1}},
        {scroll_in_up, 88, {87, 0, 1}, {0, 0, 88}},
        {scroll_out_up, 89, {0, 0, 88}, {0, 88, 88}},
        {scroll_in_down, 89, {0, 88, 88}, {0, 0, 88}},
    };
    showroom_display_init();
    const uint32_t view = var_addr(V_view_a);
    for (const c& k : cases) {
        std::vector<shown> seen;
        each_tick = [&] { seen.push_back(snap_of(view)); };
        const uint32_t start = tick();
        k.run(view);
        EXPECT_EQ(tick() - start, k.steps);
        ASSERT_EQ(seen.size(), k.steps);
        EXPECT_EQ(seen.front().dy, k.first.dy);
        EXPECT_EQ(seen.front().ry, k.first.ry);
        EXPECT_EQ(seen.front().dheight, k.first.dheight);
        EXPECT_EQ(seen.back().dy, k.last.dy);
        EXPECT_EQ(seen.back().ry, k.last.ry);
        EXPECT_EQ(seen.back().dheight, k.last.dheight);
        // Whichever way the picture went, even out of sight, the live viewport must be back at its
        // resting offsets and full height; the next case starts from that state.
        EXPECT_EQ(amem_rd16(upper(view) + ViewPort::DyOffset), 0);
        EXPECT_EQ(amem_rd16(upper(view) + ViewPort::DHeight), 88);
        EXPECT_EQ(amem_rd16(amem_rd32(upper(view) + ViewPort::RasInfo) + RasInfo::RyOffset), 0);
        // The hook holds a reference to seen, which dies at the end of this pass, so it must be
        // cleared before another tick can run.
        each_tick = nullptr;
    }
    showroom_display_free();
}

// Starts each selection on car 0 and counts presses from there, modulo three: one UP gives 2,
// three DOWN give 0, two UP give 1.
TEST_F(Showroom, TheChoiceWrapsAtBothEnds)
{
    struct c {
        int key, presses, car;
    } cases[] = {{UP, 1, 2}, {DOWN, 3, 0}, {DOWN, 1, 1}, {UP, 2, 1}};
    for (const c& k : cases) {
        const uint32_t base = tick();
        for (int j = 0; j < k.presses; j++) {
            // Presses come 300 ticks apart, longer than a scroll out and a scroll in together (88
            // + 89 = 177), so each one arrives after the previous change is over. Three presses
            // fall at 30, 330 and 630, and FIRE at 930.
            at_tick(base + 30 + 300 * uint32_t(j), k.key, true);
            at_tick(base + 42 + 300 * uint32_t(j), k.key, false);
        }
        at_tick(base + 30 + 300 * uint32_t(k.presses), FIRE, true);
        at_tick(base + 42 + 300 * uint32_t(k.presses), FIRE, false);
        EXPECT_EQ(car_select(), k.car) << k.presses;
        EXPECT_EQ(var_get(V_car_st_pics, k.car), 0u) << "pictures freed";
        EXPECT_EQ(loaded_view, var_addr(V_view_a));
        EXPECT_EQ(amem_rd32(upper(var_addr(V_view_a)) + ViewPort::Next), 0u) << "panels removed";
    }
}

TEST_F(Showroom, WithoutCarsTheChoiceStaysOnTheFirst)
{
    var_set(V_car_count, 0);
    const uint32_t base = tick();
    at_tick(base + 30, DOWN, true);
    at_tick(base + 42, DOWN, false);
    at_tick(base + 330, UP, true);
    at_tick(base + 342, UP, false);
    at_tick(base + 630, FIRE, true);
    EXPECT_EQ(car_select(), 0);
}

// Uses the first index past the cache. Storing a picture pointer there would overwrite the
// variable behind the array, so 400 bytes from the array's start are compared before and after the
// call.
TEST_F(Showroom, ACarPastTheCacheHasNoPicture)
{
    showroom_display_init();
    bytes before(400), after(400);
    amem_get(before.data(), var_addr(V_car_st_pics), before.size());
    show_car(CAR_PIC_SLOTS, var_addr(V_view_b), 0);
    amem_get(after.data(), var_addr(V_car_st_pics), after.size());
    EXPECT_EQ(before, after) << "the cache and what follows it";
    EXPECT_TRUE(view_black(var_addr(V_bitmap_b)));
    showroom_display_free();
}

// The button is already down when selection starts and is let go at 30. Only the new press at 60
// may choose the car, hence the lower bound on the time taken.
TEST_F(Showroom, FireHeldAtTheStartCountsOnlyAfterItsRelease)
{
    m.held[FIRE] = true;
    const uint32_t start = tick();
    at_tick(start + 30, FIRE, false);
    at_tick(start + 60, FIRE, true);
    EXPECT_EQ(car_select(), 0);
    EXPECT_GE(tick() - start, 60u);
}

// Nine seconds are 540 ticks, at 60 a second. Each following car is loaded between the old one's
// scroll out (88) and its own scroll in (89). The first car has no scroll in, so the second loads
// 628 to 635 ticks after it; the third follows after 717 to 724.
TEST_F(Showroom, TheDemoShowsEveryCarForNineSecondsThenGivesUp)
{
    watch_loads();
    var_set(V_demo_mode, 1);
    const uint32_t start = tick();
    EXPECT_EQ(car_select(), -1);
    const uint32_t end = tick();
    EXPECT_LE(loaded_at[0] - start, 3u);
    EXPECT_GE(loaded_at[1] - loaded_at[0], 540u + 88u);
    EXPECT_LE(loaded_at[1] - loaded_at[0], 540u + 88u + 7u);
    EXPECT_GE(loaded_at[2] - loaded_at[1], 89u + 540u + 88u);
    EXPECT_LE(loaded_at[2] - loaded_at[1], 89u + 540u + 88u + 7u);
    // After the last car the demo ends without a scroll out, so only its scroll in and its display
    // time remain: 629 to 636 ticks.
    EXPECT_GE(end - loaded_at[2], 89u + 540u);
    EXPECT_LE(end - loaded_at[2], 89u + 540u + 7u);
    EXPECT_EQ(var_get(V_demo_mode), 1);
}

// A hundred seconds are 6000 ticks, counted from the last input: LEFT held until 2000 moves the
// end to 8000, and held until 100 moves it to 6100. In the last case the held key also clears the
// demo flag, so the long time-out applies in place of the nine-second cycle.
TEST_F(Showroom, WithoutInputItGivesUpAfterAHundredSeconds)
{
    struct c {
        bool demo;
        uint32_t held_until, earliest, latest;
        int16_t demo_after;
    } cases[] = {
        {false, 0, 6000, 6010, 0},
        {false, 2000, 8000, 8015, 0},  // the time-out restarts while a direction is held
        {true, 100, 6100, 6115, 0},    // any input ends the demo cycle
    };
    for (const c& k : cases) {
        var_set(V_demo_mode, k.demo ? 1 : 0);
        const uint32_t start = tick();
        if (k.held_until != 0) {
            m.held[LEFT] = true;
            at_tick(start + k.held_until, LEFT, false);
        }
        EXPECT_EQ(car_select(), -1);
        EXPECT_GE(tick() - start, k.earliest) << k.held_until;
        EXPECT_LE(tick() - start, k.latest) << k.held_until;
        EXPECT_EQ(var_get(V_demo_mode), k.demo_after);
    }
}

TEST_F(Showroom, TheDriveAwayLastsAsItsScriptSays)
{
    uint32_t length[2];
    bool played = false;
    // Latches: the effect may be over before the drive-away returns, so one busy tick on channel 3
    // is enough to count as played.
    each_tick = [&] { played = played || sfx_channel_busy(3) != 0; };
    for (int car = 0; car < 2; car++) {
        showroom_display_init();
        show_car(car, var_get(V_back_view), 0);
        // Black plates fade in one pass, whatever the car.
        const uint32_t cm = amem_rd32(upper(var_get(V_front_view)) + ViewPort::ColorMap);
        // Colour registers 29 to 31 are the plate colours. With them at zero the fade takes its
        // minimum of one pass for both cars, so the two lengths differ only by their scripts.
        for (int n = 29; n < 32; n++) amem_wr16(amem_rd32(cm + ColorMap::ColorTable) + 2 * uint32_t(n), 0);
        var_set(V_sound_enabled, -1);
        played = false;
        const int blocks = var_get(V_mem_block_count);
        const uint32_t start = tick();
        showroom_drive_away(car);
        length[car] = tick() - start;
        EXPECT_TRUE(played);
        EXPECT_EQ(sfx_channel_busy(3), 0);
        // The drive-away must release whatever memory blocks it allocates, so the count is taken
        // after the car's pictures are loaded and compared before they are freed.
        EXPECT_EQ(var_get(V_mem_block_count), blocks);
        for (uint32_t view : {var_addr(V_view_a), var_addr(V_view_b)})
            EXPECT_EQ(amem_rd16(upper(view) + ViewPort::DxOffset), 0);
        car_pics_free_all();
        showroom_display_free();
    }
    // A script frame lasts nine ticks, so two more waiting frames make 18 ticks.
    EXPECT_EQ(length[0] - length[1], 2u * 9u) << "two frames before it moves";
}

TEST_F(Showroom, TheCarWaitsOnlyForTheShapesThatAreKept)
{
    // The ticks of the third car's drive-away with n shapes and m frames
    // claimed before it moves.
    const auto length = [this](int m, int n = 60) {
        remove_file("Karvex.SS");
        // Replaces the third car's script in the file list; the game is then reopened so that the
        // drive-away reads the new one.
        files_.push_back({"Karvex.SS", drive_script({n, m, 10})});
        open_game();
        showroom_display_init();
        const uint32_t start = tick();
        showroom_drive_away(2);
        const uint32_t ticks = tick() - start;
        showroom_display_free();
        return ticks;
    };
    // Each waiting frame costs nine ticks up to the fiftieth; larger counts, 51 or 32767, add
    // nothing. 685676 keeps only its low 16 bits, 685676 - 10 * 65536 = 30316, which is still
    // above fifty and so gives the same length.
    const uint32_t at49 = length(49), at50 = length(50);
    EXPECT_EQ(at50 - at49, 9u) << "the last kept shape still has its frame";
    EXPECT_EQ(length(51), at50);
    EXPECT_EQ(length(32767), at50);
    EXPECT_EQ(length(685676, 6), at50) << "a count past 16 bits wraps to 30316";
}

// The counts n and m come back as the script states them, even when fewer tags follow. The slots
// are bounded separately, by the tags really present and by DRIVE_SHAPES.
TEST_F(Showroom, AScriptThatClaimsMoreTagsThanItHoldsEnds)
{
    const uint32_t shapes_file = put_in_image(drive_shapes(12));
    // The first script claims 60 tags but holds 10. The second loses its last two bytes, which
    // spoils its third tag and leaves 2. The third holds 55, more than the array has room for.
    struct c {
        drive_script_def def;
        int cut;  // bytes left off the end
        int found;
    } cases[] = {{{60, 7, 10}, 0, 10}, {{3, 6, 3}, 2, 2}, {{70, 9, 55}, 0, DRIVE_SHAPES}};
    for (const c& k : cases) {
        bytes text = drive_script(k.def);
        text.resize(text.size() - size_t(k.cut));
        const uint32_t at = put_in_image(text);
        // Left uninitialised on purpose: the loop below expects zero in each slot without a shape,
        // so the reader has to clear those itself.
        uint32_t shapes[DRIVE_SHAPES];
        int16_t n = 0, mm = 0;
        showroom_ss_read_script(at, uint32_t(text.size()), shapes_file, shapes, n, mm);
        EXPECT_EQ(n, k.def.n);
        EXPECT_EQ(mm, k.def.m);
        for (int i = 0; i < DRIVE_SHAPES; i++) {
            // The shapes file holds only 12 shapes, so a valid tag from the thirteenth on also
            // resolves to 0.
            const uint32_t want = i < k.found && i < 12 ? find_shape(shapes_file, drive_tag(i)) : 0;
            EXPECT_EQ(shapes[i], want) << i;
        }
    }
}

TEST_F(Showroom, PanelPicturesFillThePanelFromRow89)
{
    showroom_display_init();
    const int w = 640, h = 200;
    std::vector<uint8_t> pixels(size_t(w * h));
    // The pattern changes from one row to the next and every 8 pixels, so a picture placed one row
    // or one byte off is caught. Panel row 0 at x = 0 must show picture row 89: 89 * 3 % 4 = 3.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) pixels[size_t(y * w + x)] = uint8_t((x / 8 + y * 3) % 4);
    const bytes pic = iff_form({{"BMHD", bmhd(w, h, 2)},
                                {"CMAP", cmap({0x102030, 0x405060, 0x708090, 0xA0B0C0})},
                                {"BODY", ilbm_body(pixels, w, h, 2)}});
    sb_parse_ilbm(put_in_image(pic), var_addr(V_view_a));
    built_vp panel{};
    panel.bitmap = var_addr(V_lower_bitmap_a);
    panel.bytes_per_row = 80, panel.rows = 111, panel.depth = 2;
    for (int p = 0; p < 2; p++) panel.planes[p] = amem_rd32(panel.bitmap + BitMap::Planes + 4 * uint32_t(p));
    // The 111 panel rows are picture rows 89 to 199. A step of 7 shares no factor with 8, so the
    // samples reach all eight bit positions of a byte.
    for (int y = 0; y < 111; y++)
        for (int x = 0; x < w; x += 7) ASSERT_EQ(get_pixel(panel, x, y), pixels[size_t((y + 89) * w + x)]) << x << "," << y;
    const uint32_t cm = var_get(V_lower_colormap_a);
    // Palette entries keep the high four bits of each component: 0x405060 becomes 0x456.
    EXPECT_EQ(gfx_GetRGB4(cm, 1), 0x456);
    EXPECT_EQ(gfx_GetRGB4(cm, 3), 0xABC);
    showroom_display_free();
}

// The first car as the player sees it: the car's picture on lines 0-87 in
// its own colours, the panel's rows on lines 88-198 in the panel's, and the
// panel's background on the last line.
TEST_F(Showroom, TheCarIsOnTheUpperLinesAndThePanelOnTheLowerOnes)
{
    showroom_display_init();
    const uint32_t view = var_addr(V_view_b);
    show_car(0, view, 0);
    gfx_WaitTOF();
    ASSERT_EQ(shown_view, view);
    std::vector<uint32_t> frame(size_t(FRAME_W) * FRAME_H);
    compose(frame.data());
    ppm_on_request("showroom_first_car", frame.data());

    const built_vp car = screen_bitmap(amem_rd32(amem_rd32(upper(view) + ViewPort::RasInfo) + RasInfo::BitMap));
    built_vp panel{};
    panel.bitmap = var_addr(V_lower_bitmap_b);
    panel.bytes_per_row = 80, panel.rows = 111, panel.depth = 2;
    for (int p = 0; p < 2; p++) panel.planes[p] = amem_rd32(panel.bitmap + BitMap::Planes + 4 * uint32_t(p));
    uint16_t car_colours[32], panel_colours[32];
    load_palette(amem_rd32(upper(view) + ViewPort::ColorMap), car_colours);
    load_palette(var_get(V_lower_colormap_b), panel_colours);
    int panel_ink_below_111 = 0;
    for (int y = 0; y < FRAME_H; y++)
        for (int x = 0; x < FRAME_W; x++) {
            const uint32_t seen = frame[size_t(y * FRAME_W + x)];
            const int ink = y < 88 ? get_pixel(car, x / 2, y) : (y < 199 ? get_pixel(panel, x, y - 88) : 0);
            ASSERT_EQ(seen, screen_rgb(y < 88 ? car_colours[ink] : panel_colours[ink])) << x << "," << y;
            panel_ink_below_111 += y >= 111 && y < 199 && seen != screen_rgb(panel_colours[0]);
        }
    EXPECT_GT(panel_ink_below_111, 640 * 8) << "the panel's lower rows show something";
    showroom_display_free();
}

// Each picture is larger than the 640 by 111 panel and has three planes where the panel has two.
// After each parse the panel's planes must still be known memory blocks, in both views.
TEST_F(Showroom, PanelPicturesTooLargeOrCutShortStayInsideThePanel)
{
    showroom_display_init();
    const int w = 2000, h = 400;
    std::vector<uint8_t> pixels(size_t(w * h));
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i * 7 % 8);
    bytes body = ilbm_body(pixels, w, h, 3);
    struct c {
        const char* what;
        bytes pic;
    } cases[] = {
        {"too wide and too tall", iff_form({{"BMHD", bmhd(w, h, 3)}, {"BODY", body}})},
        {"form and body longer than the file",
         [&] {
             bytes p = iff_form({{"BMHD", bmhd(w, h, 3)}, {"BODY", bytes(body.begin(), body.begin() + 5000)}});
             set_be32(p, 4, 0x7FFFFFF0);
             // The BODY data are the last 5000 bytes, so the chunk's size field is the four bytes
             // just before them.
             set_be32(p, p.size() - 5000 - 4, 0x7FFFFFF0);
             return p;
         }()},
        {"a chunk reaching far", iff_form({{"BMHD", bmhd(w, h, 3)}, {"JUNK", bytes(9, 1)}, {"BODY", body}})},
    };
    // Offset 44 is JUNK's size field: 12 bytes of FORM header, 8 + 20 of BMHD, then JUNK's
    // four-byte name. Added to a 32-bit address, 0xFFFFFFF0 wraps round to 16 bytes back, so a
    // walk that trusted it would not move forward.
    set_be32(cases[2].pic, 12 + 8 + 20 + 4, 0xFFFFFFF0);
    for (const c& k : cases) {
        sb_parse_ilbm(place_block(k.pic), var_addr(V_view_a));
        for (uint32_t bm : {var_addr(V_lower_bitmap_a), var_addr(V_lower_bitmap_b)})
            for (int p = 0; p < 2; p++)
                EXPECT_NE(mem_block_bytes(amem_rd32(bm + BitMap::Planes + 4 * uint32_t(p))), 0u) << k.what;
    }
    showroom_display_free();
    EXPECT_EQ(free_mem(0xFFFFFFFFu), 0) << "every guard in place";
}

// A panel picture in a block at the very top of memory, whose FORM claims
// far more than the block holds and whose last chunk header the block's
// end cuts: the walk stops at the block instead of reading that header
// past the image.
TEST_F(Showroom, APanelPictureAtTheTopOfMemoryIsReadOnlyAsFarAsItsBlock)
{
    showroom_display_init();
    bytes pic = iff_form({{"BMHD", bmhd(640, 100, 2)}, {"BODY", {0xFF, 0xA5}}});
    // Two bytes of a chunk header that needs eight. The FORM size set next makes the walk believe
    // that more follows.
    pic.insert(pic.end(), {'C', 'M'});
    set_be32(pic, 4, 0x8000);
    const uint32_t at = place_block_at_top(pic);
    EXPECT_EQ(fatal_text([&] { sb_parse_ilbm(at, var_addr(V_view_a)); }), "(no fatal)");
    showroom_display_free();
}

TEST_F(Showroom, LoadingRetriesAfterEmptyingTheCache)
{
    showroom_display_init();
    show_car(0, var_addr(V_view_b), 0);
    ASSERT_NE(var_get(V_car_st_pics, 0), 0u);
    // With room the first load is kept and so is the cache.
    const uint32_t first = load_file_retry("Sorelli.ST");
    EXPECT_EQ(amem_rd32(first), iff_id("FORM"));
    EXPECT_NE(var_get(V_car_st_pics, 0), 0u);
    free_mem(first);

    // Every byte of exec memory taken: only the cache's pictures can make room.
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    // Takes blocks from 1 MB down to 8 bytes, each size until it fails, so that even a small
    // request finds no room.
    for (uint32_t size = 0x100000; size >= 8; size /= 2)
        for (uint32_t at; (at = exec_AllocMem(size, 0)) != 0;) taken.push_back({at, size});
    // The plain load must fail here; otherwise the retry below would succeed without having to
    // empty the cache.
    EXPECT_EQ(load_file("Vantora.ST"), 0u);
    const uint32_t pic = load_file_retry("Vantora.ST");
    EXPECT_EQ(amem_rd32(pic), iff_id("FORM"));
    EXPECT_EQ(var_get(V_car_st_pics, 0), 0u);
    EXPECT_EQ(var_get(V_car_sb_pics, 0), 0u);
    free_mem(pic);
    // A file that does not exist still gives 0 after the retry, not an endless loop.
    EXPECT_EQ(load_file_retry("Nothing.ST"), 0u);
    for (const auto& [at, size] : taken) exec_FreeMem(at, size);
    showroom_display_free();
}

// The good picture has 90 rows, so only its row 89 reaches the panel, as row 0. The rejected ones
// go first, while panel and colours are still zero, so anything they decoded would show.
TEST_F(Showroom, OnlyAnIlbmPanelPictureIsDecoded)
{
    showroom_display_init();
    const bytes good = iff_form({{"BMHD", bmhd(640, 90, 2)},
                                 {"CMAP", cmap({0, 0xF0E0D0, 0x808080, 0x405060})},
                                 {"BODY", ilbm_body(std::vector<uint8_t>(640 * 90, 3), 640, 90, 2)}});
    built_vp panel{};
    panel.bitmap = var_addr(V_lower_bitmap_a);
    panel.bytes_per_row = 80, panel.rows = 111, panel.depth = 2;
    for (int p = 0; p < 2; p++) panel.planes[p] = amem_rd32(panel.bitmap + BitMap::Planes + 4 * uint32_t(p));
    const uint32_t cm = var_get(V_lower_colormap_a);
    bytes not_form = good, not_ilbm = good;
    // Byte 3 ends the "FORM" name and byte 11 the "ILBM" type, so each copy spoils one of the two
    // identifiers. The list adds a null picture, as a failed load returns.
    not_form[3] = 'X';
    not_ilbm[11] = 'N';
    for (uint32_t pic : {put_in_image(not_form), put_in_image(not_ilbm), 0u}) {
        sb_load_ilbm(pic, var_addr(V_view_a));
        EXPECT_EQ(get_pixel(panel, 5, 0), 0);
        EXPECT_EQ(gfx_GetRGB4(cm, 3), 0);
    }
    sb_load_ilbm(put_in_image(good), var_addr(V_view_a));
    EXPECT_EQ(get_pixel(panel, 5, 0), 3);
    EXPECT_EQ(get_pixel(panel, 639, 0), 3);
    EXPECT_EQ(get_pixel(panel, 5, 1), 0) << "rows 0-88 are dropped";
    EXPECT_EQ(gfx_GetRGB4(cm, 3), 0x456);
    showroom_display_free();
}

// Zero and negative counts must return at once, without using up a tick.
TEST_F(Showroom, WaitingFramesWaitsWholeTicks)
{
    for (int n : {0, 1, 7, -3}) {
        const uint32_t start = tick();
        wait_frames(n);
        EXPECT_EQ(tick() - start, uint32_t(std::max(n, 0))) << n;
    }
}

// The number of passes is the largest blue component plus one: blues 3, 5 and 1 take 6 passes, or
// 72 ticks, and blue 15 takes 16, or 192. Red and green do not lengthen the fade, yet they too end
// at zero, as 0xF83 shows.
TEST_F(Showroom, PlateColoursFadeByBlueAPassEveryTwelveTicks)
{
    struct c {
        uint16_t c29, c30, c31;
        uint32_t passes;
    } cases[] = {{0xF83, 0x125, 0x9A1, 6}, {0x000, 0x000, 0x000, 1}, {0x00F, 0x001, 0x000, 16}};
    show_view(var_addr(V_view_a));
    for (const c& k : cases) {
        const uint32_t cm = amem_rd32(upper(var_get(V_front_view)) + ViewPort::ColorMap);
        const uint32_t table = amem_rd32(cm + ColorMap::ColorTable);
        // The register just below the plate colours gets a marker value, to prove that the fade
        // leaves it alone.
        amem_wr16(table + 2 * 28, 0x777);
        amem_wr16(table + 2 * 29, k.c29);
        amem_wr16(table + 2 * 30, k.c30);
        amem_wr16(table + 2 * 31, k.c31);
        const uint32_t start = tick();
        fade_plate_colours();
        EXPECT_EQ(tick() - start, 12 * k.passes);
        for (int n = 29; n < 32; n++) EXPECT_EQ(amem_rd16(table + 2 * uint32_t(n)), 0) << n;
        EXPECT_EQ(amem_rd16(table + 2 * 28), 0x777);
    }
}

}  // namespace
