/*
 * Compares the road walk with a second, plain implementation of it, and checks traffic placement
 * and the scenery tables. walk_model repeats the fixed-point steps of a walk and collects the rows
 * and queue entries it expects; windscreen_model and mirror_model give it the two starting states.
 * The curved road test runs the model and walk_road_rows on the same variables, then compares the
 * queues entry by entry and tests pixels near the row edges. The traffic tests place one car at a
 * time and work out its expected lane and x by hand. Rounding matters throughout, since values are
 * compared exactly.
 */
#include "fixed.h"
#include "road_setup.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The high word of a product with an unsigned 16-bit scale, computed in 64 bits so that it cannot
// overflow. The shift rounds down, so negative values move away from 0.
int16_t hi(int32_t v, uint16_t s)
{
    return int16_t((int64_t(v) * s) >> 16);
}

// The whole part of a 16.16 number, rounded down: -0x8000 gives -1, not 0.
int16_t int_of(int32_t v)
{
    return int16_t(v >> 16);
}

struct queued {
    int16_t x, y, kind;
    uint16_t scale;
};

// One step of the walk, kept so that the filled pixels can be checked afterwards: segment, middle,
// screen row, both road edges and scale.
struct row {
    int16_t s, x, y, left, right;
    uint16_t scale;
};

// The walk as a player's eye follows it: each segment one row up the
// screen, shrinking, turned by the curves and lifted by the hills, with
// what stands on it. Only signs, posts, patches and scenery (no cars).
struct walk_model {
    bool mirror = false;
    int32_t y = 0, x = 0, angle = 0;
    uint16_t scale = 0;
    // part is how much of the first segment is left, with 0 for a whole one. horizon is the
    // highest row reached so far, and the walk ends once it is at or above top.
    int16_t part = 0, slope = 0, horizon = 0, top = 0, lateral = 0;
    bool clamped = false;
    row_width_pair widths{};
    std::vector<queued> queue;
    std::vector<row> rows;

    // walk lowers the horizon only after a row's objects are put, so an object is held to the
    // horizon of the rows in front of it.
    void put(int16_t qx, int16_t qy, int16_t kind) { queue.push_back({qx, std::min(qy, horizon), kind, scale}); }

    void scenery(int16_t s, int16_t right, int16_t ry)
    {
        // The limit is on the row itself, before any lift by the scenery's height.
        if (ry > 121) return;
        const int i = s & 63;
        if (const int v = scenery_wed[i]) {
            // The table byte is a height: it lifts the object by h and also moves it h / 8 further
            // from the road's right edge.
            const int16_t h = hi(2 * v, scale);
            put(int16_t(right + hi(110, scale) + (h >> 3)), int16_t(ry - h), KIND_SCENERY_A);
        }
        if (scenery_rck[i]) put(int16_t(right + ((int32_t(scale) * 5) >> 13)), ry, KIND_SCENERY_B);
        if (const int v = scenery_lin[i]) {
            const int16_t h = hi(8 * v, scale);
            put(int16_t(right + hi(180, scale) + (h >> 3)), int16_t(ry - h), KIND_SCENERY_C);
        }
    }

    void walk(int16_t s)
    {
        for (int index = 0; index < (mirror ? 30 : 40); ++index, s = int16_t(mirror ? s - 1 : s + 1)) {
            const uint32_t rec = road_record_at(s);
            const uint8_t w = amem_rd8(rec), e = amem_rd8(rec + 3);
            const int8_t curve = int8_t(amem_rd8(rec + 1)), hill = int8_t(amem_rd8(rec + 2));
            const int16_t rx = int_of(x), ry = int_of(y);
            // Signs and posts are left out on the first seven rows; patches and scenery are not.
            // The order of the puts below is the order of the queue, which expect_queue compares.
            const bool far = index > 6;
            // The offset comes from the record byte itself: 0x22 is 34, which at scale 32768 puts
            // the patch 2 * 17 = 34 pixels right of the middle.
            if ((e & 0x20) && (e & 0x3F) <= 35) put(int16_t(rx + 2 * hi(e, scale)), ry, int16_t(e & 0x3F));
            if (w != 0xFF) widths = {int16_t(320 + 64 * (w >> 4)), int16_t(320 + 64 * (w & 15))};
            const int16_t left = int16_t(rx - hi(widths.left, scale)), right = int16_t(rx + hi(widths.right, scale));
            if (far && e >= 130 && e <= 143) put(left, ry, int16_t(e & 0x7F));
            if (far && (s & 15) == 0) put(left, ry, KIND_POST);
            if (far && e >= 2 && e <= 15) put(right, ry, e);
            scenery(s, right, ry);
            rows.push_back({s, rx, ry, left, right, scale});
            horizon = std::min(horizon, ry);

            // A whole segment is 8 times the scale. A partial one takes its share: scale 65535
            // with part 24576, three quarters, gives 2047 * 24576 >> 7 = 393024, against 524280
            // for the whole.
            const int32_t step = part ? int32_t(((scale >> 5) * uint32_t(part)) >> 7) : int32_t(scale) * 8;
            y -= step + ((int32_t(mirror ? -slope : slope) * scale) >> 2);
            // While the next row is still below 124 the middle does not move sideways, and the
            // angle starts again from the slide. The first row above that limit does the same once
            // more, and only then do the curves add up.
            if (!mirror && int_of(y) > 124) {
                clamped = true;
                angle = var_get(V_slide);
            } else if (!mirror && clamped) {
                clamped = false;
                angle = var_get(V_slide);
            } else {
                // The sine is taken of the absolute angle and the sign put back afterwards, so
                // left and right bends round alike.
                const int32_t d = int32_t(((uint32_t(sin_deg(std::abs(angle))) * (mirror ? 40 : 80) >> 8) * scale) >> 8);
                x += angle < 0 ? -d : d;
                const int32_t p = int32_t(lateral) * scale;
                // Ahead the middle shifts by 3/16 of p per row, in the mirror by 1/8. Negating
                // twice makes the mirror round up: p = 9 gives 2, where a plain shift would give
                // 1.
                x += mirror ? -((-p) >> 3) : (p >> 2) - (p >> 4);
            }
            // A curve of 9 turns the road by 9/8 of a degree per whole segment, and by the
            // matching share on a partial one.
            angle += (part ? curve * part * 2 : curve * FIX_ONE) >> 3;
            // Only the whole degrees are held at 90; the fraction is kept.
            if (int_of(angle) > 90) angle = 90 * FIX_ONE + (angle & 0xFFFF);
            if (int_of(angle) < -90) angle = -90 * FIX_ONE + (angle & 0xFFFF);
            const int32_t k = part ? int32_t((uint32_t(part) * scale * 2) >> 16) : scale;
            // Hills act more strongly with distance: ahead, h is 2048 at scale 65535 and nears
            // 18432 as the scale nears 0. A hill of 25 then adds 0 at the near end and up to 7 far
            // away.
            const int32_t h = (0x48000 - (mirror ? 8 : 4) * k) >> 4;
            // The limit wraps as a byte: row 23 allows 251, but row 24 only 258 - 256 = 2.
            const int16_t limit = uint8_t(90 + 7 * index);  // the fixture's slope limits, bytes
            // The slope changes after y has moved, so a segment's hill first shows in the step
            // after the next row.
            slope = std::clamp<int16_t>(int16_t(slope + ((h * hill) >> 16)), int16_t(-limit), limit);
            scale = uint16_t((uint32_t(scale) * 59637) >> 16);
            // Only the first row can be partial.
            part = 0;
            if (top >= horizon) return;
        }
    }
};

walk_model windscreen_model(int32_t position, int16_t lateral, int16_t shake)
{
    // The fraction still to go to the next segment. For a position ending in 0x4000 it is 0xC000,
    // which gives scale 65535 - 4424 = 61111 and part 24576. 5899 is 65536 - 59637, so the scale
    // runs smoothly into the factor walk applies per row.
    const uint16_t x = uint16_t(-position);
    const uint16_t scale = uint16_t(65535 - ((uint32_t(x) * 5899) >> 16));
    walk_model m;
    m.y = (160 + shake) * FIX_ONE;
    m.x = 160 * FIX_ONE - lateral * scale;
    m.scale = scale;
    // On an exact boundary x is 0, and a part of 0 would be taken for a whole segment.
    m.part = int16_t(std::max(1, x >> 1));
    m.horizon = 117;
    m.top = 0;
    m.lateral = lateral;
    // These count when the first record is 0xFF. They must be read before the real walk, whose
    // first row may replace them.
    m.widths = {var_get(V_road_left_width), var_get(V_road_right_width)};
    return m;
}

walk_model mirror_model(int16_t lateral, row_width_pair widths)
{
    walk_model m;
    m.mirror = true;
    // The mirror starts at a fixed scale with part left at 0, so it moves by whole segments
    // whatever the position's fraction.
    m.y = 62 * FIX_ONE;
    m.x = (280 - ((lateral * 5) >> 4)) * FIX_ONE;
    m.scale = 20480;
    m.horizon = 43;
    m.top = 26;
    m.lateral = lateral;
    m.widths = widths;
    return m;
}

std::vector<queued> walked_queue()
{
    std::vector<queued> q;
    for (int i = 0; i < var_get(V_queue_count); ++i)
        q.push_back({var_get(V_queue_x, i), var_get(V_queue_y, i), var_get(V_queue_kind, i), var_get(V_queue_scale, i)});
    return q;
}

void expect_queue(const std::vector<queued>& want, const std::string& what)
{
    const std::vector<queued> got = walked_queue();
    // A size mismatch ends this function before the loop could index past the shorter queue.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << what << " entry " << i;
        EXPECT_EQ(got[i].x, want[i].x) << what << " entry " << i << " kind " << want[i].kind;
        EXPECT_EQ(got[i].y, want[i].y) << what << " entry " << i << " kind " << want[i].kind;
        EXPECT_EQ(got[i].scale, want[i].scale) << what << " entry " << i;
    }
}

class RoadWalkTest : public RoadTest {
protected:
    // Curves both ways, climbs and dips, a width byte that keeps the widths,
    // and on the segments in turn a patch, a left sign, a right sign and a
    // second patch.
    void SetUp() override
    {
        RoadTest::SetUp();
        put_road_record(10, 0x31, 9, 25, 0x20);
        put_road_record(11, 0x42, 7, 60, 131);
        put_road_record(12, 0x31, -4, -10, 5);
        put_road_record(13, 0xFF, 12, 40, 0x22);
        std::vector<uint8_t> stream(200);
        // Segment s gets record 10 + s % 4, so a walk starting at 31 begins with record 13, whose
        // 0xFF has to fall back on the car's widths.
        for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t(10 + i % 4);
        put_road_stream(0, stream);
        stage_road_select(0);
        // 3.5 degrees, a start angle with a fraction, so that the slide is visible in every walk
        // ahead.
        var_set(V_slide, 0x38000);
    }
};

TEST_F(RoadWalkTest, CurvedHillyRoadRowsWithTheCarOffCentre)
{
    const int32_t positions[] = {31 * FIX_ONE + 0x4000, 32 * FIX_ONE + 0xE123, 33 * FIX_ONE};
    const int16_t laterals[] = {37, -58};
    for (int32_t position : positions)
        for (int16_t lateral : laterals)
            for (int16_t shake = 0; shake < 8; ++shake) {
                const std::string what = std::to_string(position) + " lateral " + std::to_string(lateral) +
                                         " shake " + std::to_string(shake);
                put_road_planes();
                var_set(V_queue_count, 0);
                var_set(V_road_position, position);
                // The fraction must have no effect: the model works with the whole lateral only.
                var_set(V_lateral, lateral * FIX_ONE + 0x9876);
                var_set(V_shake_y, shake);
                frame_snapshot();
                // Built before the setup and walk below, because they change the widths it reads.
                walk_model m = windscreen_model(position, lateral, shake);
                m.walk(int_of(position));
                frame_windscreen_setup();
                walk_road_rows(int_of(position));
                expect_queue(m.queue, what);
                // each row's first scanline is filled between the last row's edges
                int16_t hz = 117;
                for (size_t k = 1; k < m.rows.size(); ++k) {
                    const row& prev = m.rows[k - 1];
                    hz = std::min(hz, prev.y);
                    // A row that does not rise above the horizon fills nothing and has no edges to
                    // check.
                    if (m.rows[k].y >= hz) continue;
                    const int line = hz - 1;
                    // The pixels just outside and just inside each edge, so an edge that is off by
                    // one fails.
                    for (int px : {prev.left - 1, int(prev.left), int(prev.right), prev.right + 1}) {
                        if (px < 0 || px > 318 || line < 0) continue;
                        EXPECT_EQ(bit(0, px, line), px >= prev.left && px <= prev.right)
                            << what << " row " << k - 1 << " x " << px << " line " << line;
                    }
                    // the shoulders either side, and the ground right of them
                    const int sh = hi(110, m.rows[k].scale), l = prev.left - sh, r = prev.right + sh;
                    for (int px : {l - 1, l, r, r + 1}) {
                        if (px < 0 || px > 318 || line < 0) continue;
                        EXPECT_EQ(bit(3, px, line), px >= l && px <= r) << what << " row " << k - 1 << " x " << px;
                        EXPECT_EQ(bit(1, px, line), px > r) << what << " row " << k - 1 << " x " << px;
                    }
                }
                // the centre line is broken off on the segments without bit 2
                hz = 117;
                for (const row& r : m.rows) {
                    const bool drawn = r.y < hz && r.y >= 10 && r.x >= 0 && r.x < 319;
                    hz = std::min(hz, r.y);
                    if (!drawn) continue;
                    // The line is two pixels wide and is cut out of plane 3, so a set bit means a
                    // gap.
                    for (int px : {int(r.x), r.x + 1})
                        EXPECT_EQ(bit(3, px, r.y), (r.s & 4) == 0) << what << " segment " << r.s << " x " << px;
                }
                // and the mirror after it walks back from the same segment
                const row_width_pair widths = {var_get(V_road_left_width), var_get(V_road_right_width)};
                // Without this the mirror's entries would follow those of the walk ahead.
                var_set(V_queue_count, 0);
                walk_model mm = mirror_model(lateral, widths);
                mm.walk(int_of(position));
                frame_mirror_setup();
                walk_road_rows(int_of(position));
                expect_queue(mm.queue, what + " mirror");
            }
}

TEST_F(RoadWalkTest, SceneryStandsOnlyOnRowsDownTo121)
{
    // segment 17 has all three kinds of scenery; the window's bottom rows
    // are below it
    road(0x22);
    for (int16_t y : {int16_t(121), int16_t(122)}) {
        var_set(V_queue_count, 0);
        frame_windscreen_setup();
        // The largest fraction shows that only the whole row number counts against 121.
        var_set(V_row_y, y * FIX_ONE + 0xFFFF);
        var_set(V_row_part, 0);
        var_set(V_row_scale, 30000);
        var_set(V_row_x, 100 * FIX_ONE);
        walk_road_rows(17);
        int first_row = 0;
        // The scale shrinks on every row, so 30000 picks out the first row's entries.
        for (const queued& q : walked_queue())
            if (q.scale == 30000) {
                ++first_row;
                // Width nibble 2 is 448, and 448 at scale 30000 is 205, so the edge is at x 305.
                const int16_t right = int16_t(100 + hi(448, 30000));
                if (q.kind == KIND_SCENERY_B) {
                    EXPECT_EQ(q.x, right + ((30000 * 5) >> 13));
                    // Row 121 is below the window, so the entry is held at the horizon of 117.
                    EXPECT_EQ(q.y, 117);
                }
                if (q.kind == KIND_SCENERY_A) {
                    EXPECT_EQ(q.x, right + hi(110, 30000) + (hi(2 * 0x82, 30000) >> 3));
                }
            }
        EXPECT_EQ(first_row, y <= 121 ? 3 : 0) << y;
    }
}

// The queued entry of a kind, or none.
const queued* entry_of(const std::vector<queued>& q, int16_t kind)
{
    // The result points into q, so callers keep the vector in a local for as long as they use it.
    for (const queued& e : q)
        if (e.kind == kind) return &e;
    return nullptr;
}

// Halves the scale before multiplying and doubles after, so the result is even and can differ from
// hi: 224 at 37216 gives 126 here and 127 there.
int16_t scaled(int16_t v, uint16_t g)
{
    return int16_t(2 * ((int32_t(g >> 1) * v) >> 16));
}

// The first three are set before the walk; want_v is the lane offset and want_shift the shift
// after it.
struct police_case {
    int16_t siren, timer, shift;
    int16_t want_v, want_shift;
};

// At siren state 9 a negative shift eases by 56 per walk, -100 to -44, and is held at -224 or
// above: -300 gives -224 and offset 0. At 10 and 15 the timer rules: from 60 to 30 the offset
// falls by 16 a step from 224 to -256, then climbs back, so 29 gives -240 and 1 gives 208.
TEST_F(RoadTest, PoliceCarsOffsetFollowsTheChaseAndTheStop)
{
    // clang-format off
    const police_case cases[] = {
        {9, 0, 5, 224, 5},     {9, 0, 0, 224, 0},     {9, 0, -100, 180, -44}, {9, 0, -300, 0, -224}, {10, 61, 0, 224, 0},
        {10, 60, 0, 224, 0},   {10, 30, 0, -256, 0},   {15, 29, 0, -240, 0},  {10, 1, 0, 208, 0},
    };
    // clang-format on
    for (int row : {2, 4, 9})
        for (const police_case& c : cases) {
            // The fixture is reset by hand, because one walk changes lane, shift and queue for the
            // next case.
            SetUp();
            var_set(V_siren_state, c.siren);
            var_set(V_police_stop_timer, c.timer);
            var_set(V_traffic_a_shift, 5, c.shift);
            var_set(V_drawn_traffic_a, 5, (31 + row) * FIX_ONE + 0x5555);
            frame_windscreen_setup();
            walk_road_rows(31);
            // Lane and shift are updated on row 2 as well, although the car is not queued there.
            EXPECT_EQ(var_get(V_traffic_a_lane, 5), c.want_v) << row << " " << c.siren << " " << c.timer;
            EXPECT_EQ(var_get(V_traffic_a_shift, 5), c.want_shift) << row << " " << c.shift;
            const std::vector<queued> q = walked_queue();
            const queued* e = entry_of(q, KIND_POLICE);
            ASSERT_EQ(e != nullptr, row >= 3) << row;
            if (!e) continue;
            if (row <= 6) {
                EXPECT_EQ(e->scale, 37216);
            }
            EXPECT_EQ(e->x, 160 + scaled(c.want_v, e->scale)) << row << " " << c.siren << " " << c.timer;
        }
}

struct same_way_case {
    int car;
    int16_t shift, want_shift, want_lane;
};

// The mirror image of the police car's easing: a positive shift loses 56 and is held at 224 or
// below, so 100 gives 44 and 300 gives 224, while -5 stays. Car 1 keeps to 224 + shift from the
// middle, the others to 512 - 224 + shift.
TEST_F(RoadTest, CarsAheadEaseBackIntoTheirLane)
{
    // clang-format off
    const same_way_case cases[] = {
        {3, 100, 44, 512 - 180}, {3, 300, 224, 512}, {3, -5, -5, 512 - 224}, {3, 57, 1, 512 - 223},
        {1, 60, 4, 228},         {1, 0, 0, 224},     {0, 56, 0, 512 - 224},
    };
    // clang-format on
    for (const same_way_case& c : cases) {
        SetUp();
        var_set(V_traffic_a_shift, c.car, c.shift);
        var_set(V_drawn_traffic_a, c.car, 40 * FIX_ONE);  // row 9
        frame_windscreen_setup();
        walk_road_rows(31);
        EXPECT_EQ(var_get(V_traffic_a_shift, c.car), c.want_shift) << c.car << " " << c.shift;
        EXPECT_EQ(var_get(V_traffic_a_lane, c.car), c.want_lane) << c.car << " " << c.shift;
        const std::vector<queued> q = walked_queue();
        const queued* e = entry_of(q, int16_t(KIND_SAME_WAY + c.car));
        ASSERT_NE(e, nullptr);
        const int16_t from = c.car == 1 ? 160 : int16_t(160 + hi(512, e->scale));
        EXPECT_EQ(e->x, from + scaled(int16_t(c.want_lane - (c.car == 1 ? 0 : 512)), e->scale)) << c.car << " " << c.shift;
    }
}

TEST_F(RoadTest, OncomingCarsAreTakenFromTheThirdRow)
{
    for (int row : {2, 3, 8}) {
        SetUp();
        // 999 is a marker: it survives on row 2, where an oncoming car is not handled at all.
        var_set(V_traffic_b_lane, 4, 999);
        var_set(V_drawn_traffic_b, 4, (31 + row) * FIX_ONE + 0x0100);
        frame_windscreen_setup();
        walk_road_rows(31);
        EXPECT_EQ(var_get(V_traffic_b_lane, 4), row >= 3 ? -224 : 999) << row;
        const std::vector<queued> q = walked_queue();
        const queued* e = entry_of(q, int16_t(KIND_ONCOMING + 4));
        ASSERT_EQ(e != nullptr, row >= 3) << row;
        if (e) {
            EXPECT_EQ(e->x, 160 - hi(224, e->scale)) << row;
            // Beyond row 6 the scale is compared with itself, so only near rows are held to 37216.
            EXPECT_EQ(e->scale, row <= 6 ? 37216 : e->scale) << row;
        }
    }
}

struct scenery_at {
    int index;
    uint8_t value;
};

// The list is spread over 64 zeros first, so a stray value at an unlisted index fails too.
void expect_scenery(const uint8_t* table, const std::vector<scenery_at>& want, const char* what)
{
    std::vector<uint8_t> full(64, 0);
    for (const scenery_at& w : want) full[size_t(w.index)] = w.value;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(table[i], full[size_t(i)]) << what << " " << i;
}

// Where the scenery stands along every road (segment & 63), from the
// game's data; every other segment has none.
TEST(RoadScenery, StandsWhereTheGameDataPutsIt)
{
    // clang-format off
    expect_scenery(scenery_wed,
                   {{0, 0xB4}, {7, 0x6E}, {13, 0xD9}, {17, 0x82}, {26, 0x64}, {29, 0x3C}, {35, 0xC8}, {38, 0x32},
                    {42, 0x8C}, {48, 0xB4}, {52, 0x50}, {57, 0xFF}, {60, 0x8F}},
                   "wed");
    // clang-format on
    expect_scenery(scenery_rck, {{0, 0x02}, {17, 0x01}, {26, 0x01}, {38, 0x01}, {47, 0x02}, {48, 0x01}, {60, 0x01}},
                   "rck");
    // clang-format off
    expect_scenery(scenery_lin,
                   {{0, 0x81},  {2, 0x11},  {4, 0xA0},  {5, 0x21},  {7, 0xC3},  {10, 0x12}, {12, 0x80}, {13, 0xF2},
                    {17, 0x33}, {20, 0x73}, {22, 0x12}, {24, 0xF1}, {26, 0x80}, {28, 0x13}, {29, 0xC1}, {31, 0xA1},
                    {33, 0xD0}, {35, 0x43}, {37, 0xE1}, {38, 0x80}, {42, 0x41}, {44, 0xA2}, {46, 0x20}, {48, 0x83},
                    {50, 0x22}, {52, 0xC1}, {54, 0x40}, {56, 0x71}, {57, 0xB3}, {60, 0x33}, {62, 0xF2}},
                   "lin");
    // clang-format on
}

}  // namespace
