/*
 * Checks the road drawing from single span fills up to whole frames, by pixels, queue entries and
 * variables. Most tests put a small road or a few shapes in memory, run frame_windscreen_setup or
 * frame_mirror_setup, and then walk_road_rows from a segment, usually 31. The walk fills the
 * planes and queues objects at the current V_row_scale; draw_object_queue then paints them and
 * empties the queue. All of this goes through shared V_ variables, so each test sets what it
 * depends on before the call that reads it. Cases that loop over g_original_bugs pin down both
 * behaviours of the same routine.
 */
#include "road_setup.h"

#include <vector>

namespace {

// Both x1 and x2 belong to the span: 3..9 is seven pixels, bits 12 down to 6 of word 0, hence
// 0x1FC0. The left clip edge is inclusive, so -20..17 clipped at 16 leaves pixels 16 and 17,
// 0xC000 in word 1.
struct span_case {
    int16_t x1, x2, left, right;
    std::vector<std::pair<int, uint16_t>> words;  // every other word of the row stays 0
};

TEST_F(RoadTest, SpansSetWordMaskedPixelsInsideTheClipAndTheRow)
{
    const std::vector<span_case> cases = {
        {3, 9, 0, 320, {{0, 0x1FC0}}},
        {5, 40, 0, 320, {{0, 0x07FF}, {1, 0xFFFF}, {2, 0xFF80}}},
        {-20, 17, 16, 320, {{1, 0xC000}}},
        {300, 400, 0, 319, {{18, 0x000F}, {19, 0xFFFF}}},
        {300, 400, 0, 320, {{18, 0x000F}, {19, 0xFFFF}}},  // pixel 320 would be the next row's first
        {321, 400, 0, 320, {}},
        {0, 15, 16, 320, {}},
        {10, 4, 0, 320, {}},
    };
    for (const span_case& c : cases) {
        // Planes are put afresh for each case, because the loop below expects 0 in every word the
        // case does not list.
        put_road_planes();
        var_set(V_clip_rect, CLIP_LEFT, c.left);
        var_set(V_clip_rect, CLIP_RIGHT, c.right);
        // A row is 40 bytes, 20 words of 16 pixels, so this is the offset of row 5.
        fill_row_span(road_plane(0), 5 * 40, c.x1, c.x2);
        for (int w = 0; w < 20; ++w) {
            uint16_t want = 0;
            for (auto [i, v] : c.words)
                if (i == w) want = v;
            EXPECT_EQ(word(0, 5, w), want) << c.x1 << ".." << c.x2 << " word " << w;
        }
        // A span that ran on past pixel 319 would set the top bit of this word.
        EXPECT_EQ(word(0, 6, 0), 0) << c.x1 << ".." << c.x2;
    }
}

TEST_F(RoadTest, SpanEdgeWordsKeepTheirOtherPixelsUnlessOriginalBugs)
{
    set_clip(0, 117, 0, 320);
    for (int bugs : {0, 1}) {
        g_original_bugs = uint8_t(bugs);
        // The 0xAAAA background shows whether an edge word is merged or overwritten. Pixels 0 to 4
        // of word 0 lie outside the span and hold 10101, so merging gives 0xAFFF and overwriting
        // gives 0x07FF.
        for (int w = 0; w < 4; ++w) amem_wr16(road_plane(0) + 2 * uint32_t(w), 0xAAAA);
        fill_row_span(road_plane(0), 0, 5, 40);
        EXPECT_EQ(word(0, 0, 0), bugs ? 0x07FF : 0xAFFF);
        EXPECT_EQ(word(0, 0, 1), 0xFFFF);
        EXPECT_EQ(word(0, 0, 2), bugs ? 0xFF80 : 0xFFAA);
        // The span ends in word 2, so word 3 must keep its background in both modes.
        EXPECT_EQ(word(0, 0, 3), 0xAAAA);
    }
}

TEST_F(RoadTest, WidthBytesGiveWidthsAndFFKeepsThem)
{
    // Each nibble n stands for a width of 320 + 64n, left in the high one: 0x5A gives 640 and 960.
    // Records are four bytes long, so rec + 20, + 24 and + 28 below are records 5, 6 and 7.
    put_road_record(5, 0x5A, 0, 0, 0);
    put_road_record(6, 0xFF, 0, 0, 0);
    put_road_record(7, 0x31, 0, 0, 0);
    const uint32_t rec = var_addr(V_road_record_table);
    var_set(V_row_index, 0);
    row_width_pair w = row_widths(rec + 24);
    EXPECT_EQ(w.left, 700);  // the car's widths on a first row
    EXPECT_EQ(w.right, 511);
    w = row_widths(rec + 20);
    EXPECT_EQ(w.left, 640);
    EXPECT_EQ(w.right, 960);
    EXPECT_EQ(var_get(V_road_left_width), 640);
    EXPECT_EQ(var_get(V_road_right_width), 960);
    var_set(V_row_index, 1);
    w = row_widths(rec + 28);
    EXPECT_EQ(w.left, 512);
    EXPECT_EQ(w.right, 384);
    EXPECT_EQ(var_get(V_road_right_width), 960);  // only a first row sets the car's widths
    // On a later row 0xFF repeats the widths of the row before, 512 and 384, and not the car's 640
    // and 960.
    w = row_widths(rec + 24);
    EXPECT_EQ(w.left, 512);
    EXPECT_EQ(w.right, 384);
}

TEST_F(RoadTest, FlatStraightRoadIsSymmetricAboutTheCentre)
{
    frame_windscreen_setup();
    // The part is never 0 at the start of a windscreen walk, even with nothing left of the
    // segment, because 0 stands for a whole segment.
    EXPECT_EQ(var_get(V_row_part), 1);  // exactly on a segment boundary
    EXPECT_EQ(var_get(V_row_scale), 65535);
    walk_road_rows(31);
    int road_rows = 0;
    for (int y = 0; y < 117; ++y) {
        if (bit(0, 160, y)) road_rows++;
        // k starts at 2 because the centre line covers pixels 160 and 161, so columns 159 and 161
        // do not mirror each other.
        for (int k = 2; k < 160; ++k) {
            ASSERT_EQ(bit(0, 160 - k, y), bit(0, 160 + k, y)) << "road, row " << y << " x " << 160 - k;
            ASSERT_EQ(bit(3, 160 - k, y), bit(3, 160 + k, y)) << "shoulder, row " << y << " x " << 160 - k;
        }
    }
    EXPECT_GT(road_rows, 30);
    EXPECT_EQ(road_pixel(319, 0), 4);  // the sky above the road's end
    EXPECT_TRUE(road_guards_intact());
}

TEST_F(RoadTest, ObjectsBehindACrestAreClippedToTheHorizon)
{
    // flat for ten rows, then falling away, with a left sign behind the crest
    put_road_record(4, 0x33, 0, -127, 0);
    put_road_record(3, 0x33, 0, -127, 131);
    // The stream holds one record number per segment. The walk starts at 31, so segments 31 to 40
    // are the ten flat rows and record 4 bends the road down from 41 on. Segment 50 alone gets
    // record 3, which carries the sign.
    for (uint32_t s = 41; s < 90; ++s) amem_wr8(ROAD_STREAMS[0] + s, 4);
    amem_wr8(ROAD_STREAMS[0] + 50, 3);
    frame_windscreen_setup();
    walk_road_rows(31);
    const int16_t horizon = var_get(V_horizon);
    EXPECT_LT(horizon, 117);
    int signs = 0;
    for (int i = 0; i < var_get(V_queue_count); ++i) {
        // The record's sign byte 131 is queued as kind 3, its low seven bits.
        if (var_get(V_queue_kind, i) != 3) continue;
        signs++;
        // The sign's own row lies below the crest on the screen, so its queued y is held at the
        // horizon.
        EXPECT_EQ(var_get(V_queue_y, i), horizon);
    }
    EXPECT_EQ(signs, 1);
    // and its entry draws nothing below that row
    const road_shape post = put_road_shape(2, 40, 0, 20, 7);
    for (int k = 0; k < 7; ++k) var_set(V_sign_post_shapes, k, post.shape);
    draw_object_queue();
    for (int y = horizon; y < 117; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_NE(road_pixel(x, y), 7) << x << ", " << y;
}

TEST_F(RoadTest, QueueTakesAtMost199Objects)
{
    var_set(V_horizon, 117);
    var_set(V_row_scale, 777);
    // Of 250 calls the first 199 land in entries 0 to 198. The rest are dropped without touching
    // entry 199, which is still 0 below.
    for (int i = 0; i < 250; ++i) queue_object(int16_t(i), 60, 65);
    EXPECT_EQ(var_get(V_queue_count), 199);
    EXPECT_EQ(var_get(V_queue_x, 198), 198);
    EXPECT_EQ(var_get(V_queue_scale, 198), 777);
    EXPECT_EQ(var_get(V_queue_x, 199), 0);
    var_set(V_queue_count, 5000);  // not a count the queue makes
    set_clip(0, 117, 0, 320);
    // Drawing has to cope with the impossible count and still leave the queue empty for the next
    // frame.
    draw_object_queue();
    EXPECT_EQ(var_get(V_queue_count), 0);
    queue_object(3, 200, 48);
    // The y of 200 is below the horizon of 117 and is held there.
    EXPECT_EQ(var_get(V_queue_y, 0), 117);
}

TEST_F(RoadTest, NearRowTrafficEdgeAddsTheProductsHighWordUnlessOriginalBugs)
{
    var_set(V_traffic_a_pos, 2, 34 * FIX_ONE + 0x4000);  // row 3
    var_set(V_traffic_a_pos, 1, 34 * FIX_ONE);
    // The snapshot has to follow the position writes, since the walk places cars from the frame's
    // drawn positions.
    frame_snapshot();
    for (int bugs : {0, 1}) {
        g_original_bugs = uint8_t(bugs);
        put_road_planes();
        frame_windscreen_setup();
        walk_road_rows(31);
        int found = 0;
        for (int i = 0; i < var_get(V_queue_count); ++i) {
            const int16_t kind = var_get(V_queue_kind, i), x = var_get(V_queue_x, i);
            if (kind == 26) {
                // 512 x 37216 is 0x122C000: high word 290, low word -16384
                EXPECT_EQ(x, (bugs ? 160 - 16384 : 160 + 290) - 128);
                EXPECT_EQ(var_get(V_queue_scale, i), 37216);
                found++;
            }
            if (kind == 25) {
                // Half the scale times 224 has the high word 63, doubled 126. For kind 26 the
                // offset is -224, where the shift rounds down to -64, and so gives -128.
                EXPECT_EQ(x, 160 + 126);
                found++;
            }
        }
        EXPECT_EQ(found, 2);
        EXPECT_EQ(var_get(V_traffic_a_lane, 2), 512 - 224);
        EXPECT_EQ(var_get(V_traffic_a_lane, 1), 224);
    }
}

TEST_F(RoadTest, TwoScanlineFillComputesItsStepsUnlessOriginalBugs)
{
    for (int bugs : {0, 1}) {
        g_original_bugs = uint8_t(bugs);
        put_road_planes();
        frame_windscreen_setup();
        // Row 100 follows a previous row at 102, so exactly two scanlines, 101 and 100, are filled
        // between them.
        var_set(V_row_y, 100 * FIX_ONE);
        var_set(V_prev_row_y, 102);
        var_set(V_prev_row_left, 100);
        var_set(V_prev_row_right, 220);
        // These stale steps show which path ran. With g_original_bugs set they are used as they
        // stand, and scanline 100 runs from 100 + 77 = 177 to 220 + 5 = 225, so 176 is clear and
        // 200 is set. Otherwise the computed steps carry both edges off the screen and all four
        // pixels are set.
        var_set(V_left_step, 77);
        var_set(V_right_step, 5);
        walk_road_rows(31);
        // The first scanline uses the previous row's edges unchanged, whichever steps are in
        // force.
        EXPECT_TRUE(bit(0, 100, 101));
        EXPECT_FALSE(bit(0, 99, 101));
        // the edges of row 100 are -351 and 671: steps of -225 and 225
        EXPECT_EQ(bit(0, 50, 100), !bugs);
        EXPECT_EQ(bit(0, 300, 100), !bugs);
        EXPECT_TRUE(bit(0, 200, 100));
        EXPECT_EQ(bit(0, 176, 100), !bugs);
    }
}

TEST_F(RoadTest, ScanlinesAboveThePlanesAreNotFilled)
{
    frame_windscreen_setup();
    // From 30 up to -20 there are 50 scanlines, of which only 29 down to 0 lie on the planes. The
    // edges still have to be stepped for all 50.
    var_set(V_row_y, -20 * FIX_ONE);
    var_set(V_prev_row_y, 30);
    var_set(V_prev_row_left, 150);
    var_set(V_prev_row_right, 200);
    walk_road_rows(31);
    EXPECT_TRUE(road_guards_intact());
    EXPECT_TRUE(bit(0, 160, 0));
    EXPECT_TRUE(bit(0, 160, 29));
    // (671 - 200) / 50 scanlines; scanline -2 would have landed on it
    EXPECT_EQ(var_get(V_right_step), 9);
    // The left step is (-351 - 150) / 50 = -10, so neighbouring entries differ by 10.
    EXPECT_EQ(var_get(V_shoulder_left, 0), var_get(V_shoulder_left, 1) - 10);  // scanline -1 kept
}

TEST_F(RoadTest, WideRoadHasASecondLineRightOfTheCentre)
{
    // The right width alone makes the difference: nibble 0xA is 960 and nibble 3 is 512, while the
    // left stays at 512.
    for (uint8_t widths : {0x3A, 0x33}) {
        road(widths);
        put_road_planes();
        frame_windscreen_setup();
        walk_road_rows(31);
        int second = 0, centre_gaps = 0;
        for (int y = 10; y < 117; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (!bit(4, x, y)) continue;
                second++;
                EXPECT_GT(x, 160);
                // Pixels of the second line are cleared from plane 0, so the road colour does not
                // mix into it.
                EXPECT_FALSE(bit(0, x, y));
            }
            // Plane 3 is set from shoulder to shoulder, so a clear bit over road at the middle is
            // a piece of the centre line.
            if (bit(0, 160, y) && !bit(3, 160, y)) centre_gaps++;
        }
        EXPECT_EQ(second > 0, widths == 0x3A) << int(widths);
        EXPECT_GT(centre_gaps, 0) << int(widths);
    }
}

TEST_F(RoadTest, WalksPastEitherEndOfTheRoadReadRecordZero)
{
    road(0x33, 0, 0, 46);  // the road is one segment long
    put_road_record(0, 0x11, 0, 0, 0);
    frame_windscreen_setup();
    walk_road_rows(0);
    frame_mirror_setup();
    // The mirror walks backwards: 30 rows from segment 3 reach segment -26, so most of them lie
    // before the start of the road.
    walk_road_rows(3);
    EXPECT_EQ(var_get(V_row_index), 30);
    EXPECT_TRUE(road_guards_intact());
}

TEST_F(RoadTest, SceneryIsDrawnSixPixelsRightOfItsHotSpot)
{
    const road_shape s = put_road_shape(2, 4, 3, 4, 5);
    for (int k = 0; k < 4; ++k) {
        var_set(V_scenery_a_shapes, k, s.shape);
        var_set(V_scenery_a_masks, k, s.mask);
    }
    windscreen();
    var_set(V_row_scale, 0);
    queue_object(100, 60, KIND_SCENERY_A);
    draw_object_queue();
    // The hot spot is (3, 4), so the left edge is 100 + 6 - 3 = 103 and the top is 60 - 4 = 56.
    // The pixels just outside show that the picture is 16 wide and ends at row 59.
    expect_pixels({{103, 56, 5}, {102, 56, 0}, {118, 59, 5}, {119, 59, 0}, {103, 60, 0}});
    EXPECT_EQ(var_get(V_clip_rect, CLIP_BOTTOM), 117);
}

TEST_F(RoadTest, PostsAndSignsPickTheirSizeClass)
{
    // Each size class has its own colour, so one pixel tells which shape was picked.
    for (int k = 0; k < 4; ++k) var_set(V_post_shapes, k, put_road_shape(2, 2, 0, 1, 9 + k).shape);
    for (int k = 0; k < 5; ++k) var_set(V_sign_post_shapes, k, put_road_shape(2, 2, 0, 1, 17 + k).shape);
    windscreen();
    const uint16_t scales[4] = {0, 10000, 20000, 30000};
    for (int k = 0; k < 4; ++k) {
        var_set(V_row_scale, scales[k]);
        queue_object(int16_t(16 + 32 * k), 100, KIND_POST);
        queue_object(int16_t(16 + 32 * k), 60, 7);
    }
    draw_object_queue();
    // The result is a byte offset into a table of longwords, so 0, 8, 12 and 16 are entries 0, 2,
    // 3 and 4. The last m is capped: 30000 + 4096 would exceed 32767.
    const int signs[4] = {17, 19, 20, 21};  // (5m >> 13) & 28 for m = 4096, 14096, 24096, 32767
    for (int k = 0; k < 4; ++k) {
        // Both kinds are lifted off their row in proportion to the scale: at 30000 a post rises 16
        // pixels and a sign 41.
        const int16_t post_rise = int16_t((int32_t(scales[k]) * 35) >> 16);
        const int16_t sign_rise = int16_t((int32_t(scales[k]) * 90) >> 16);
        EXPECT_EQ(road_pixel(16 + 32 * k, 100 - post_rise - 1), 9 + k) << k;
        EXPECT_EQ(road_pixel(16 + 32 * k, 60 - sign_rise - 1), signs[k]) << k;
    }
}

TEST_F(RoadTest, MirrorSignsShowASmallPostAndTheirBack)
{
    for (int k = 0; k < 7; ++k) var_set(V_sign_post_shapes, k, put_road_shape(2, 2, 0, 1, 1 + k).shape);
    for (int k = 0; k < 2; ++k) var_set(V_sign_back_shapes, k, put_road_shape(2, 1, 0, 4, 12 + k).shape);
    const uint32_t faces = 0x130000;
    // Post, back and face end on different rows above the base, 1, 4 and 6, so each can be checked
    // by itself.
    for (int t = 0; t < 5; ++t) amem_wr32(faces + 4 * uint32_t(t), put_road_shape(2, 1, 0, 6, 20 + t).shape);
    var_set(V_sign_face_sets, 3, faces);  // kind 5
    windscreen();
    var_set(V_mirror_view, -1);
    const uint16_t scales[3] = {0, 10000, 30000};  // classes o 0, 4, 12
    for (int k = 0; k < 3; ++k) {
        var_set(V_row_scale, scales[k]);
        queue_object(int16_t(16 + 32 * k), 100, 5);
    }
    draw_object_queue();
    for (int k = 0; k < 3; ++k) {
        const int y = 100 - int((int32_t(scales[k]) * 90) >> 16), x = 16 + 32 * k;
        // From the second class on the mirror stays with post 1 and back 1. Row y - 6 is where a
        // face would be, and it stays empty.
        expect_pixels({{x, y - 1, k == 0 ? 1 : 2}, {x, y - 4, k == 0 ? 12 : 13}, {x, y - 6, 0}});
    }
    // ahead the post and the face by five classes
    put_road_planes();
    var_set(V_mirror_view, 0);
    var_set(V_row_scale, 30000);
    queue_object(16, 100, 5);
    draw_object_queue();
    expect_pixels({{16, 100 - 41 - 1, 5}, {16, 100 - 41 - 6, 24}});
}

TEST_F(RoadTest, PatchesTakeTheirKindsSetByFiveClasses)
{
    const uint32_t set = 0x130000;
    for (int t = 0; t < 5; ++t) amem_wr32(set + 4 * uint32_t(t), put_road_shape(2, 1, 0, 1, 7 + t).shape);
    var_set(V_patch_sets, 2, set);  // kind 34
    windscreen();
    var_set(V_row_scale, 20000);
    queue_object(40, 90, 34);
    queue_object(80, 90, 35);  // no set: nothing
    draw_object_queue();
    // Scale 20000 gives class 3, colour 7 + 3 = 10. A patch lies on its row without any rise.
    expect_pixels({{40, 89, 10}, {80, 89, 0}});
}

TEST_F(RoadTest, CarSizeClassDoesNotFlickerAtABorder)
{
    // scale, class kept afterwards; 2458 is the first scale whose own class is 4
    // clang-format off
    const std::vector<std::pair<uint16_t, int16_t>> steps = {
        {2457, 0}, {2458, 0}, {2457, 0}, {3000, 4}, {2457, 4}, {2458, 4}, {1900, 0}, {60000, 16}, {20000, 16},
    };
    // clang-format on
    windscreen();
    // The order of the steps matters, because each starts from the class the last one left. 2458
    // keeps class 0 when coming from below and 2457 keeps class 4 when coming from above; only a
    // clear distance from the border, as at 3000 or 1900, changes it.
    for (auto [g, want] : steps) {
        var_set(V_row_scale, g);
        queue_object(100, 80, 24);
        draw_object_queue();
        EXPECT_EQ(var_get(V_car_size_class, 8), want) << g;
    }
}

TEST_F(RoadTest, PoliceLightsBlinkAndBrakeLightsShowWhileBraking)
{
    const uint32_t set = 0x130000, mirror_set = 0x130100;
    for (int t = 0; t < 5; ++t) {
        const road_shape car_ahead = put_road_shape(2, 4, 0, 4, 3), car_behind = put_road_shape(2, 4, 0, 4, 5);
        amem_wr32(set + 4 * uint32_t(t), car_ahead.shape);
        // Five longwords take 20 bytes, so the mask table starts right behind the shape table.
        amem_wr32(set + 20 + 4 * uint32_t(t), car_ahead.mask);
        amem_wr32(mirror_set + 4 * uint32_t(t), car_behind.shape);
        var_set(V_police_light_shapes, t, put_road_shape(2, 1, 0, 4, 16).shape);
        var_set(V_police_light_shapes_mirror, t, put_road_shape(2, 1, 0, 3, 16).shape);
        var_set(V_police_brake_shapes, t, put_road_shape(2, 1, 0, 1, 8).shape);
    }
    var_set(V_car_shape_sets, 13, set);
    var_set(V_car_mask_sets, 13, set + 20);
    var_set(V_car_shape_sets_mirror, 13, mirror_set);
    // Each draw advances the counter first, so the first picture is drawn at 2. The light shows
    // while bit 1 is set: at 2, 3 and 6, not at 4 and 5.
    var_set(V_police_blink, 1);
    windscreen();
    var_set(V_row_scale, 0);
    // blink 2 and 3 light up, 4 and 5 do not; braking from the third draw
    const std::vector<std::vector<px>> pictures = {
        {{100, 76, 19}, {100, 79, 3}},
        {{100, 76, 19}, {100, 79, 3}},
        {{100, 76, 3}, {100, 79, 11}},
        {{100, 76, 3}, {100, 79, 11}},
    };
    for (size_t i = 0; i < pictures.size(); ++i) {
        put_road_planes();
        var_set(V_siren_state, i >= 2 ? 15 : 10);
        queue_object(100, 80, KIND_POLICE);
        draw_object_queue();
        // The lights add planes to the car's colour 3: 16 for the police light makes 19, and 8 for
        // the brake light makes 11.
        expect_pixels(pictures[i]);
    }
    EXPECT_EQ(var_get(V_police_blink), 5);
    put_road_planes();
    var_set(V_mirror_view, -1);
    queue_object(100, 80, KIND_POLICE);
    draw_object_queue();  // blink 6: the mirror's light, a row lower
    expect_pixels({{100, 77, 5 ^ 16}, {100, 76, 5}, {100, 79, 5 ^ 8}});
}

TEST_F(RoadTest, CliffIsDrawnBeforeTheFirstNearerObject)
{
    const road_shape cliff = put_road_shape(2, 4, 0, 4, 30);
    var_set(V_cliff_shape, cliff.shape);
    var_set(V_cliff_mask, cliff.mask);
    const road_shape thing = put_road_shape(4, 8, 0, 8, 3);
    for (int k = 0; k < 4; ++k) var_set(V_post_shapes, k, thing.shape);
    windscreen();
    var_set(V_cliff_x, 100);
    var_set(V_cliff_y, 40);
    var_set(V_cliff_scale, 20000);
    var_set(V_row_scale, 40000);
    // The queue is drawn from its last entry back to its first, so far objects come first. The
    // cliff goes in before the first entry whose scale exceeds its own 20000.
    queue_object(128, 28, KIND_POST);  // near: drawn over the cliff
    var_set(V_row_scale, 1000);
    queue_object(150, 38, KIND_POST);  // far: the cliff covers it
    draw_object_queue();
    // the cliff's rectangle, and its shape clipped at its row
    expect_pixels({{170, 0, 6}, {128, 10, 6}, {127, 10, 0}, {319, 39, 6}, {319, 40, 0}, {100, 36, 30}, {100, 40, 0}});
    const int16_t near_rise = int16_t((40000 * 35) >> 16);
    EXPECT_EQ(road_pixel(130, 28 - near_rise - 1), 3);
    // At scale 1000 the rise is 0, so the far post covers rows 30 to 37 and would show colour 3
    // here without the cliff.
    EXPECT_EQ(road_pixel(152, 36), 6);
    // Drawing the cliff uses it up: the scale goes back to 0xFFFF.
    EXPECT_EQ(var_get(V_cliff_scale), 0xFFFF);
}

TEST_F(RoadTest, CliffCoversEveryPlaneBeneathIt)
{
    windscreen();
    // With all five planes set the ground is colour 31. The cliff's colour 6 needs planes 0, 3 and
    // 4 cleared as well as 1 and 2 set.
    for (int p = 0; p < 5; ++p)
        for (uint32_t i = 0; i < 40 * 117; i += 2) amem_wr16(road_plane(p) + i, 0xFFFF);
    var_set(V_cliff_x, 100);
    var_set(V_cliff_y, 40);
    draw_horizon_cliff();
    expect_pixels({{128, 0, 6}, {319, 39, 6}, {127, 10, 31}, {128, 40, 31}});
}

TEST_F(RoadTest, WindowClearsToColourFour)
{
    set_clip(26, 43, 240, 320);
    var_set(V_horizon, 43);
    clear_window();
    EXPECT_EQ(road_pixel(240, 26), 4);
    EXPECT_EQ(road_pixel(319, 42), 4);
    EXPECT_EQ(road_pixel(239, 30), 0);
    EXPECT_EQ(road_pixel(300, 25), 0);
    EXPECT_EQ(road_pixel(300, 43), 0);
    // With the horizon at the window's top row there is nothing above it to clear.
    var_set(V_horizon, 26);
    put_road_planes();
    clear_window();
    EXPECT_EQ(road_pixel(300, 26), 0);
}

TEST_F(RoadTest, PlotsStayInsideTheWindowAboveTheHorizon)
{
    set_clip(0, 43, 0, 320);
    var_set(V_horizon, 43);
    clear_window();
    // The variable is four times the plane number, so this selects plane 2, the one that makes up
    // colour 4.
    var_set(V_plot_plane, 2 * 4 + 0x20);  // bits above 0x1C do not count
    // Row 9 is refused and row 10 is the first that takes a plot.
    plot_pixel_clear(250, 9);
    plot_pixel_clear(250, 10);
    plot_pixel_clear(320, 11);
    plot_pixel_clear(-1, 11);
    plot_pixel_clear(251, 43);
    EXPECT_EQ(road_pixel(250, 9), 4);
    EXPECT_EQ(road_pixel(250, 10), 0);
    // Pixel 320 of row 11 would be pixel 0 of row 12, and pixel -1 would be pixel 319 of row 10.
    // Both must still be sky.
    EXPECT_EQ(road_pixel(0, 12), 4);
    EXPECT_EQ(road_pixel(319, 10), 4);
    var_set(V_plot_plane, 16);
    road_plot_pixel_set(251, 42);
    road_plot_pixel_set(252, 43);
    // Plane 4 adds 16 to the sky's 4.
    EXPECT_EQ(road_pixel(251, 42), 20);
    EXPECT_TRUE(road_guards_intact());
}

}  // namespace
