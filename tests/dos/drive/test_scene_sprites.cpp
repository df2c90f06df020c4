#include "scene_test.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr uint16_t DP = 0x3000;  // draw_position
enum { SAME_DIR = 40 };

// A record as pushed: entries of its picture and mask (-1: none), place,
// clip bytes and row.
struct pushed {
    int picture, mask, x, y, clip_bytes = -1, clip_row = -1;
    bool operator==(const pushed&) const = default;
};
std::ostream& operator<<(std::ostream& o, const pushed& p)
{
    return o << "{" << p.picture << "," << p.mask << " at " << p.x << "," << p.y << " clip " << p.clip_bytes
             << "," << p.clip_row << "}";
}

// What the view pushed since its bottom mark (the unwind leaves the words).
std::vector<pushed> records(const frame_stack& s)
{
    std::vector<pushed> out;
    EXPECT_EQ(s.words[0], FRAME_BOTTOM);
    const auto entry = [&](size_t k) { return scene_sprite_entry(far_make(s.words[k], s.words[k + 1])); };
    size_t k = 1;
    while (k + 5 <= s.words.size() && s.words[k + 2] != 0) {
        const int x = int16_t(s.words[k + 1]), y = int16_t(s.words[k]);
        if (s.words[k + 4] == FRAME_NO_MASK) {
            out.push_back({entry(k + 2), -1, x, y});
            k += 5;
            continue;
        }
        out.push_back({entry(k + 2), entry(k + 6), x, y, s.words[k + 8], s.words[k + 9]});
        k += 10;
    }
    return out;
}

void put_car(int at, int slot, uint16_t pos, int16_t sub, uint16_t kind)
{
    const uint32_t rec = img_at(P_draw_lists, at + 8 * slot);
    mem_wr16(rec, pos);
    mem_wr16(rec + 2, uint16_t(sub));
    mem_wr16(rec + 6, kind);
}

class SceneSprites : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        fs_main_stack() = frame_stack{};
        fs_mirror_stack() = frame_stack{};
        // Pictures stand on the row above their y; masks cut.
        scene_put_code_sprites(0, 299, 1);
        for (int e : cut_masks)
            scene_put_sprite(e, scene_cut_mask(1));
        img_set(P_draw_position, DP);
        img_set(P_draw_sub_segment, 40);
        img_set(P_segments_passed, 16);
    }
    static constexpr int cut_masks[] = {0, 5, 68, 134, 146, 194, 236, 246, 248};

    // A walk that reaches step 39 (row 22), its top step 76 on row 24.
    static void far_scene()
    {
        for (int i = 2; i <= 78; i += 2)
            put_step(PROJ_MAIN, {i, 100 - i, 160, 100, 120, 200, 220});
        put16(PROJ_MAIN.step_end, 0, 80);
        put16(PROJ_MAIN.top_step, 0, 76);
        put_step(PROJ_MAIN, {76, 24, 160, 100, 120, 200, 220});
        put8(PROJ_MAIN.step_rows, 78, 22);
        img_set(P_segments_passed, 1);
    }

    // Five forward steps, two of them on one row; size classes 25, 17, 17,
    // 9, 4; the road's cut at the last.
    static void forward_scene()
    {
        for (auto [w, v] : {std::pair{2, 400}, {3, 272}, {4, 280}, {5, 150}, {6, 70}})
            img_set(P_half_width_table, w, v);
        put_step(PROJ_MAIN, {2, 100, 160, 40, 64, 256, 280});
        put_step(PROJ_MAIN, {4, 90, 160, 72, 96, 224, 248});
        put_step(PROJ_MAIN, {6, 90, 160, 72, 96, 224, 248});
        put_step(PROJ_MAIN, {8, 70, 160, 112, 128, 192, 208, 0x85});
        put_step(PROJ_MAIN, {10, 60, 160, 128, 144, 176, 192});
        put16(PROJ_MAIN.step_end, 0, 14);  // the walk stops before the last step projected
        put16(PROJ_MAIN.min_right, 0, 192);
        put16(PROJ_MAIN.min_right_row, 0, 60);
        put16(PROJ_MAIN.min_right_step, 0, 10);
        put_car(0, 0, DP + 2, 50, 80);          // step 2
        put_car(0, 1, DP + 2, 30, 40);          // step 3, behind it on the same row
        put_car(SAME_DIR, 0, DP + 4, 40, 280);  // step 4
        put_car(SAME_DIR, 1, DP + 1, 45, 200);  // step 1
        put_car(SAME_DIR, 5, DP + 4, 40, 320);  // the sixth is never drawn
        img_set(P_draw_police_state, 1);
        img_set(P_draw_police, 0, DP + 3);
        img_set(P_draw_police, 2, 40);
        img_set(P_police_light_timer, 5);
        mem_wr16(img_addr(P_draw_object), DP + 2);
        mem_wr16(img_addr(P_draw_object) + 6, 0x0120);
    }
};

TEST_F(SceneSprites, ForwardWalkPushesNearToFar)
{
    forward_scene();
    // The sign's pole stands two rows above its y.
    scene_put_sprite(98, scene_code_picture(98, 2));
    draw_road_main();
    const std::vector<pushed> want = {
        {9, 5, 40, 75, 40, 100},        // post: marker_counter 16
        {175, 176, 208, 118, 40, 111},  // same direction at step 1
        {145, 146, 128, 90, 40, 90},    // oncoming at step 2: scale 32, kind 2
        {133, 134, 128, 90, 40, 90},    // oncoming at step 3: scale 24, kind 1
        {247, 248, 192, 90, 40, 90},    // police: its size from step 5 / 2 (scale 32)
        {245, 246, 192, 90, 40, 90},    // its light
        {235, 236, 192, 90, 40, 90},    // the car
        {98, -1, 128, 61},              // sign pole: size 1
        {67, 68, 128, 61, 40, 70},      // sign 3 left of the road
        {193, 194, 176, 70, 40, 70},    // same direction at step 4: scale 24, kind 7
        {1, 0, 192, 60, 28, 60},        // the road's cut, clip from (192 + 32) >> 3
    };
    EXPECT_EQ(records(fs_main_stack()), want);
    EXPECT_EQ(fs_main_stack().count, 0);
    EXPECT_EQ(img_get(P_marker_counter), 21);
    EXPECT_EQ(img_get(P_size_class), 4);
    EXPECT_EQ(img_get(P_sprite_clip_bytes), 28);
    EXPECT_EQ(img_get(P_sprite_x_limit), 224);
    EXPECT_EQ(img_get(P_police_light_timer), 5);

    // Codes of what was drawn last at each byte; the near car's mask cut the
    // far one. Markers and the object are drawn at once.
    // clang-format off
    const std::map<std::pair<int, int>, int> codes = {
        {{16, 89}, 145}, {{24, 89}, 247}, {{23, 89}, 111}, {{22, 69}, 193}, {{16, 60}, 67},
        {{16, 59}, 98},  {{5, 74}, 9},    {{24, 59}, 1},   {{35, 87}, 21},  {{31, 65}, 12},
        {{24, 57}, 30},
    };
    // clang-format on
    const std::set<int> dash_rows = {100, 90, 70};
    for (int y = 0; y < 112; ++y)
        for (int col = 0; col < 40; ++col) {
            SCOPED_TRACE(testing::Message() << col << "," << y);
            const auto c = codes.find({col, y});
            if (c != codes.end()) {
                EXPECT_EQ(scene_code_at(road, col, y), c->second);
                continue;
            }
            const uint8_t want_byte = col == 20 && dash_rows.count(y) ? 0x80 : 0;
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(scene_plane_byte(road, p, col, y), want_byte);
        }
}

TEST_F(SceneSprites, PoliceLightFollowsBitThreeOfTheClock)
{
    forward_scene();
    struct light_case {
        uint16_t clock;
        uint8_t state;
        uint16_t timer;
        std::vector<int> entries;  // police pictures in push order
        uint16_t timer_after;
    };
    const light_case cases[] = {
        {0, 1, 5, {247, 245, 235}, 5},
        {7, 1, 5, {247, 245, 235}, 5},
        {8, 1, 5, {247, 235}, 5},
        {15, 1, 5, {247, 235}, 5},
        {23, 1, 5, {247, 245, 235}, 5},
        {0, 1, 8, {243, 233}, 8},  // step 8 / 2 has scale 24: no near picture
        {24, 1, 8, {233}, 8},
        {0, 1, 9, {241, 231}, 6},  // too far from step 6: its own size (16)
        {0, 3, 8, {241, 231}, 6},  // pulling alongside: always its own step
        {0, 7, 5, {}, 5},          // flagged by the radar: not drawn
        {0, 0, 5, {}, 5},
    };
    for (const light_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clock << " " << int(c.state) << " " << c.timer);
        fs_main_stack() = frame_stack{};
        img_set(P_stage_clock, c.clock);
        img_set(P_draw_police_state, c.state);
        img_set(P_police_light_timer, c.timer);
        img_set(P_scale_offsets, 3, 16);  // step 6's own size
        draw_road_main();
        std::vector<int> got;
        for (const pushed& p : records(fs_main_stack()))
            if (p.x == 192 && p.y == 90)
                got.push_back(p.picture);
        EXPECT_EQ(got, c.entries);
        EXPECT_EQ(img_get(P_police_light_timer), c.timer_after);
    }
}

// Fifteen steps with the counter from 3 to 17: a left post only where the
// counter is a multiple of 16, dashes where its bit 2 is clear, and the
// right marker of the pattern's entry (counter mod 16).
TEST_F(SceneSprites, PostsMarkersAndDashesFollowTheCounter)
{
    for (int k = 0; k < 15; ++k)
        put_step(PROJ_MAIN, {2 + 2 * k, 100 - 4 * k, 160, 40 + k, 60, 260, 280});
    put16(PROJ_MAIN.step_end, 0, 34);
    put16(PROJ_MAIN.min_right, 0, 400);
    put16(PROJ_MAIN.min_right_step, 0, 30);
    img_set(P_segments_passed, 3);
    draw_road_main();
    EXPECT_EQ(records(fs_main_stack()), (std::vector<pushed>{{6, 2, 53, 48, 40, 48}}));
    EXPECT_EQ(img_get(P_marker_counter), 18);
    // The fixture's pattern from entry 3 round to entry 1 (-1: none).
    const int markers[15] = {-1, 5, 1, -1, 3, 4, -1, 2, 0, -1, 5, 1, -1, 2, -1};
    for (int k = 0; k < 15; ++k) {
        const int counter = 3 + k, row = 100 - 4 * k;
        SCOPED_TRACE(counter);
        EXPECT_EQ(scene_plane_byte(road, 0, 20, row), (counter & 4) == 0 ? 0x80 : 0);
        EXPECT_EQ(scene_code_at(road, 35, row - 1), markers[k] < 0 ? -1 : 10 + 4 * markers[k]);
    }
}

TEST_F(SceneSprites, NothingDrawnBeyondTheRoadCut)
{
    for (int w = 2; w <= 5; ++w)
        img_set(P_half_width_table, w, 100);
    put_step(PROJ_MAIN, {2, 100, 160, 40, 64, 256, 280});
    put_step(PROJ_MAIN, {4, 80, 136, 96, 104, 168, 176});
    put_step(PROJ_MAIN, {6, 70, 136, 96, 104, 216, 224});
    put_step(PROJ_MAIN, {8, 60, 160, 112, 128, 192, 208});
    put16(PROJ_MAIN.step_end, 0, 12);
    put16(PROJ_MAIN.min_right, 0, 104);  // limits: byte (104 + 32) >> 3 = 17, x 136
    put16(PROJ_MAIN.min_right_row, 0, 80);
    put16(PROJ_MAIN.min_right_step, 0, 4);
    img_set(P_segments_passed, 1);          // no posts
    put_car(0, 0, DP + 3, 40, 0);           // step 3 at x 120
    put_car(SAME_DIR, 0, DP + 4, 40, 200);  // step 4 at x 176: right of the limit
    // The oncoming car is three bytes wide: its last byte lies right of the cut.
    const int car = 117 + (img_get(P_scale_offsets, 3) + 0) / 4;
    scene_put_sprite(car, scene_code_picture(car, 1, 3));
    gfx_picture cut3 = scene_cut_mask(1);
    cut3.w = 3;
    cut3.data.assign(9, 0);
    scene_put_sprite(car + 1, cut3);
    draw_road_main();
    const std::vector<pushed> got = records(fs_main_stack());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (pushed{1, 0, 104, 80, 17, 80}));
    EXPECT_EQ(got[1], (pushed{car, car + 1, 120, 70, 17, 70}));
    EXPECT_EQ(scene_code_at(road, 15, 69), car);
    EXPECT_EQ(scene_code_at(road, 16, 69), car);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(scene_plane_byte(road, p, 17, 69), 0);
}

TEST_F(SceneSprites, FarTrafficAtTheLastStep)
{
    far_scene();
    put_car(0, 4, DP + 10, 40, 0);    // near: drawn at its own step
    put_car(0, 3, DP + 50, 40, 120);  // the last one more than 38 ahead
    put_car(0, 1, DP + 60, 40, 160);
    put_car(SAME_DIR, 4, DP + 45, 40, 240);
    put_car(SAME_DIR, 2, DP + 39, 40, 280);
    struct far_case {
        int min_right, cut_step;
        std::vector<pushed> last;
    };
    const far_case cases[] = {
        {321, 0, {{147, 148, 140, 22, 40, 24}, {177, 178, 180, 22, 40, 24}}},
        // A limit between them: the oncoming car is drawn, the search for the
        // other ends at the first car it finds.
        {144, 40, {{147, 148, 140, 22, 22, 24}}},
    };
    for (const far_case& c : cases) {
        SCOPED_TRACE(c.min_right);
        fs_main_stack() = frame_stack{};
        put16(PROJ_MAIN.min_right, 0, c.min_right);
        put16(PROJ_MAIN.min_right_step, 0, c.cut_step);
        draw_road_main();
        std::vector<pushed> got = records(fs_main_stack());
        got.erase(got.begin(), got.end() - std::ptrdiff_t(std::min(got.size(), c.last.size())));
        EXPECT_EQ(got, c.last);
    }
}

// The far search takes a car more than 38 segments ahead, in either list,
// and not one at 38 (which its own step, 76, draws).
TEST_F(SceneSprites, FarTrafficBeginsPast38Segments)
{
    far_scene();
    put16(PROJ_MAIN.min_right, 0, 321);
    put16(PROJ_MAIN.min_right_step, 0, 0);
    struct far_case {
        int list;
        uint16_t ahead;
        int far_pushes;
    };
    const far_case cases[] = {{0, 38, 0}, {0, 39, 1}, {SAME_DIR, 38, 0}, {SAME_DIR, 39, 1}};
    for (const far_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.list << " " << c.ahead);
        fs_main_stack() = frame_stack{};
        for (int at : {0, int(SAME_DIR)})
            for (int slot = 0; slot < 5; ++slot)
                put_car(at, slot, 0, 0, 0);
        put_car(c.list, 4, uint16_t(DP + c.ahead), 40, 0);
        draw_road_main();
        const std::vector<pushed> got = records(fs_main_stack());
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const pushed& p) { return p.y == 22; }), c.far_pushes);
        EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const pushed& p) { return p.y == 24; }), 1 - c.far_pushes);
    }
}

TEST_F(SceneSprites, MirrorWalk)
{
    for (auto [w, v] : {std::pair{4, 800}, {5, 400}, {6, 100}})
        img_set(P_half_width_table, w, v);
    put8(PROJ_MIRROR.top_row, 0, 17);
    put_step(PROJ_MIRROR, {2, 15, 280, 248, 256, 304, 312});
    put_step(PROJ_MIRROR, {4, 10, 280, 264, 264, 288, 296, 0x03});
    put_step(PROJ_MIRROR, {6, 6, 280, 232, 276, 284, 290});
    put16(PROJ_MIRROR.step_end, 0, 10);
    put16(PROJ_MIRROR.min_right, 0, 260);
    put16(PROJ_MIRROR.min_right_row, 0, 16);
    put16(PROJ_MIRROR.min_right_step, 0, 6);
    img_set(P_segments_passed, 18);         // counts down from 16
    put_car(0, 0, DP - 2, 30, 40);          // behind: step 2
    put_car(SAME_DIR, 0, DP - 1, 50, 200);  // behind one segment, sub-position past it: step 2
    img_set(P_draw_police_state, 2);
    img_set(P_draw_police, 0, DP - 1);
    img_set(P_draw_police, 2, 45);
    img_set(P_police_light_timer, 2);
    draw_road_mirror();
    const std::vector<pushed> want = {
        {9, 5, 248, 17, 40, 15},      // post at 27 - 25 + 15
        {245, 246, 292, 42, 40, 15},  // police light: scale 32
        {225, 226, 292, 42, 40, 15},  // its front view, no near picture
        {98, 44, 288, 25, 40, 10},    // sign post: size 1
        {181, 182, 272, 37, 40, 10},  // oncoming rear view: scale 16, kind 1
        {121, 122, 284, 37, 40, 10},  // same direction front view: kind 5
        {35, 34, 260, 42, 34, 6},     // the road's cut, from row 15 at 42
    };
    EXPECT_EQ(records(fs_mirror_stack()), want);
    EXPECT_EQ(img_get(P_marker_counter), 13);
    // The unwind's row limit is the record's plus 27.
    EXPECT_EQ(scene_code_at(road, 34, 36), 181);
    EXPECT_EQ(buffer_row(42)[0][35], 0x80);  // the dash at 280
}

// A masked record's clip cuts both its mask and its picture at the row
// limit (the mirror's 27 rows further down) and at its right byte, over
// whatever the buffer held.
TEST_F(SceneSprites, TheUnwindClipsAMaskedPictureAtItsLimits)
{
    scene_put_sprite(50, solid(3, 6, 5, 0, 0));
    scene_put_sprite(51, solid(3, 6, 0, 0, 0));
    for (auto [row_add, clip_row] : {std::pair{0, 43}, {27, 16}}) {
        SCOPED_TRACE(row_add);
        fill_buffer(0x3C);
        frame_stack& s = fs_main_stack();
        s = frame_stack{};
        fs_push_word(s, FRAME_BOTTOM);
        fs_push_frame(s, 80, 40, 50, 51, 12, uint16_t(clip_row));
        fs_unwind(s, row_add);
        for (int y = 36; y < 50; ++y)
            for (int col = 8; col < 14; ++col) {
                const bool in = y >= 40 && y < 43 && col >= 10 && col < 12;
                for (int p = 0; p < 3; ++p)
                    EXPECT_EQ(scene_plane_byte(road, p, col, y), in ? (p == 1 ? 0 : 0xFF) : 0x3C)
                        << col << "," << y << " plane " << p;
            }
    }
}

TEST_F(SceneSprites, FullStackDropsWords)
{
    frame_stack& s = fs_main_stack();
    s.count = FRAME_STACK_WORDS - 4;
    fs_push_frame(s, 33, 44, 7, 8, 40, 99);
    EXPECT_EQ(s.count, FRAME_STACK_WORDS);
    const farptr pic = img_get(P_sprite_table, 7);
    EXPECT_EQ(s.words[FRAME_STACK_WORDS - 4], 44);
    EXPECT_EQ(s.words[FRAME_STACK_WORDS - 3], 33);
    EXPECT_EQ(s.words[FRAME_STACK_WORDS - 2], far_seg(pic));
    EXPECT_EQ(s.words[FRAME_STACK_WORDS - 1], far_off(pic));
    fs_push_picture(s, 1, 2, 3);
    fs_push_word(s, 0x1234);
    EXPECT_EQ(s.count, FRAME_STACK_WORDS);
    EXPECT_EQ(s.words[FRAME_STACK_WORDS - 1], far_off(pic));
    // The unwind takes what is there and stops at the bottom.
    s.words[0] = FRAME_BOTTOM;
    fs_unwind(s, 0);
    EXPECT_EQ(s.count, 0);
}

}  // namespace
