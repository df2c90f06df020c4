// The walk over the road rows: each segment becomes one screen row with a
// shrinking scale, following the curves and hills; the scanlines between
// two rows are filled, the lane lines plotted, and the cars, signs,
// patches and scenery on the row are queued.

#include "fixed.h"
#include "options.h"
#include "road.h"
#include "sim.h"
#include "var.h"

#include <algorithm>

namespace {

// Turns a run of road segments into screen rows, nearest first, carrying position, angle, slope
// and scale from row to row in the V_row_ variables. For each segment walk_road_rows queues the
// objects, fills the scanlines between the previous row and this one, plots the lane lines and
// then advances the state. V_horizon tracks the highest row reached and decides what a crest
// hides. The walk resets the row index and slope itself; the starting position, scale, previous
// row and cliff values must be set by its caller. The queue it leaves is in the order
// draw_object_queue expects.
enum {
    CLIP_TOP,
    CLIP_BOTTOM,
    CLIP_LEFT,
    CLIP_RIGHT
};

constexpr uint16_t NEAR_SCALE = 37216, NEAR_SCALE_MIRROR = 11630;
// A fraction of 65536, about 0.91 per row: a scale of 50000 becomes 45499 on the next.
constexpr uint16_t ROW_SHRINK = 59637;
constexpr int16_t LANE_OFFSET = 224;
constexpr int PLANE_ROAD = 0, PLANE_GROUND = 1, PLANE_SHOULDER = 3;
// Byte offsets into the table of plane addresses, not plane numbers: plane 3 is 3 x 4 = 12.
constexpr int16_t PLOT_PLANE_0 = 0, PLOT_PLANE_3 = 12, PLOT_PLANE_4 = 16;
constexpr int SHOULDER_ROWS = 201;  // shoulder_left is indexed by scanline + 1

bool in_mirror() { return var_get(V_mirror_view) != 0; }
uint16_t scale() { return var_get(V_row_scale); }
int16_t row_x_int() { return fix_int(var_get(V_row_x)); }
int16_t row_index() { return var_get(V_row_index); }

// (v x s) >> 16 as the game's signed word product.
int16_t mul_hi(int32_t v, uint16_t s)
{
    return int16_t((int64_t(v) * s) >> 16);
}

// A lane offset at the row's scale.
int16_t scaled(int16_t v)
{
    // Halving the scale first keeps the product within a signed 32-bit value, and doubling
    // afterwards makes the result even. At scale 37216 an offset of 224 gives 2 x 63 = 126, where
    // mul_hi would give 127.
    return int16_t(2 * ((int32_t(scale() >> 1) * v) >> 16));
}

void queue_car(int16_t x, int16_t kind)
{
    // The three nearest rows queue no cars.
    if (row_index() >= 3) queue_object(x, fix_int(var_get(V_row_y)), kind);
}

// Rows 3 to 6 place their cars at one fixed scale, which the queued cars
// carry as well.
template <class F>
void with_car_scale(F place)
{
    const uint16_t saved = scale();
    // queue_object reads the scale from V_row_scale, so the variable itself is swapped while place
    // runs and put back before the road is filled.
    if (row_index() >= 3 && row_index() <= 6) var_set(V_row_scale, in_mirror() ? NEAR_SCALE_MIRROR : NEAR_SCALE);
    place();
    var_set(V_row_scale, saved);
}

bool on_segment(int32_t position, int16_t s) { return fix_int(position) == s; }

void place_police(int16_t s)
{
    if (!on_segment(var_get(V_drawn_traffic_a, 5), s)) return;
    int16_t v;
    if (var_get(V_siren_state) <= 9) {
        int16_t shift = var_get(V_traffic_a_shift, 5);
        if (shift >= 0) {
            v = LANE_OFFSET;
        } else {
            // A negative shift moves up by 56 each time the car is placed, so it slides in
            // sideways: a shift of -112 becomes -56 and v is 168. The lower bound of -224 starts
            // the visible slide at the centre, v = 0.
            shift = std::max<int16_t>(int16_t(shift + 56), -LANE_OFFSET);
            var_set(V_traffic_a_shift, 5, shift);
            v = int16_t(shift + LANE_OFFSET);
        }
    } else {
        const int16_t t = var_get(V_police_stop_timer);
        // The lane swings across the road and back with the timer: 224 at 60, 16 x 30 - 736 = -256
        // at 30, and 224 again at 0.
        v = t > 60 ? LANE_OFFSET : (t < 30 ? int16_t(LANE_OFFSET - 16 * t) : int16_t(16 * t - 736));
    }
    var_set(V_traffic_a_lane, 5, v);
    queue_car(int16_t(row_x_int() + scaled(v)), KIND_POLICE);
}

// Same-direction car k, placed from traffic_edge at offset (+224 for car
// 1, which sits on the centre line, -224 for the others).
void place_same_way(int k, int16_t s, int16_t offset)
{
    if (!on_segment(var_get(V_drawn_traffic_a, k), s)) return;
    int16_t shift = var_get(V_traffic_a_shift, k), v = offset;
    if (shift > 0) {
        // The mirror image of the slide in place_police: a shift of 400 becomes 344, is capped at
        // 224, and with an offset of -224 puts the car at the edge itself; later calls bring it
        // down to its offset.
        shift = std::min<int16_t>(int16_t(shift - 56), LANE_OFFSET);
        var_set(V_traffic_a_shift, k, shift);
        v = int16_t(shift + offset);
    }
    // The offset counts from V_traffic_edge, so adding V_traffic_width turns it into a lane
    // position measured from the road's centre.
    var_set(V_traffic_a_lane, k, int16_t(var_get(V_traffic_width) + v));
    queue_car(int16_t(var_get(V_traffic_edge) + scaled(v)), int16_t(KIND_SAME_WAY + k));
}

void place_oncoming(int j, int16_t s)
{
    // The row test comes before the lane is stored, so the nearest rows leave V_traffic_b_lane as
    // it was.
    if (row_index() < 3 || !on_segment(var_get(V_drawn_traffic_b, j), s)) return;
    var_set(V_traffic_b_lane, j, int16_t(var_get(V_traffic_width) - LANE_OFFSET));
    queue_car(int16_t(row_x_int() - mul_hi(LANE_OFFSET, scale())), int16_t(KIND_ONCOMING + j));
}

void place_scenery(int16_t s, int16_t right, int16_t y)
{
    if (y > 121) return;
    // The scenery tables repeat every 64 segments, and the mask keeps the index in range for a
    // negative segment too.
    const int i = s & 63;
    const uint16_t sc = scale();
    const int16_t sh = mul_hi(110, sc);
    if (const uint8_t v = scenery_wed[i]) {
        // The table byte is a height: 180 at scale 32768 lifts the object 180 rows and moves it a
        // further 180 / 8 = 22 pixels right.
        const int16_t h = mul_hi(2 * v, sc);
        queue_object(int16_t(right + sh + (h >> 3)), int16_t(y - h), KIND_SCENERY_A);
    }
    // A non-zero byte merely switches this object on. The offset, 5 / 8192 of the scale, is 40
    // units from the road's edge.
    if (scenery_rck[i]) queue_object(int16_t(right + ((int32_t(sc) * 5) >> 13)), y, KIND_SCENERY_B);
    if (const uint8_t v = scenery_lin[i]) {
        const int16_t h = mul_hi(8 * v, sc);
        queue_object(int16_t(right + mul_hi(180, sc) + (h >> 3)), int16_t(y - h), KIND_SCENERY_C);
    }
}

void track_cliff(int16_t right, int16_t y)
{
    const int16_t edge = int16_t(right + mul_hi(110, scale()));
    if (y < var_get(V_cliff_min_y)) var_set(V_cliff_min_y, y);
    // The cliff stands at the leftmost shoulder edge met so far. That row's scale gives its place
    // in the depth order, and its y is the highest row reached up to then.
    if (edge < var_get(V_cliff_x)) {
        var_set(V_cliff_x, edge);
        var_set(V_cliff_scale, scale());
        var_set(V_cliff_y, var_get(V_cliff_min_y));
    }
}

// Rounds toward zero: from 100 to 93 over 3 lines is -2 per line. n must not be 0; fill_rows calls
// this with n above 1.
int16_t edge_step(int16_t from, int16_t to, int16_t n)
{
    const int16_t d = int16_t(to - from);
    const uint16_t q = uint16_t(uint16_t(abs_w(d)) / uint16_t(n));
    return d < 0 ? int16_t(-q) : int16_t(q);
}

uint32_t plane(int p) { return var_get(V_dest_planes, p); }

// One scanline of road, shoulders and the ground right of the road. Lines
// above the planes (a crest lifts a row far up) draw nothing; the shoulder
// is kept for every line the table has room for.
void fill_scanline(int16_t line, int16_t l, int16_t r, int16_t sh)
{
    // Line -1 maps to entry 0, so the line just above the picture still records its shoulder
    // although nothing is drawn for it.
    const int index = line + 1;
    if (index < 0 || index >= SHOULDER_ROWS) return;
    const int16_t shoulder = int16_t(l - sh);
    var_set(V_shoulder_left, index, shoulder);
    if (shoulder > var_get(V_shoulder_max)) {
        var_set(V_shoulder_max, shoulder);
        var_set(V_shoulder_max_row, int16_t(index));
    }
    if (line < 0) return;
    const uint32_t row = uint32_t(line) * 40;
    fill_row_span(plane(PLANE_ROAD), row, l, r);
    // This span runs under the road as well, so road pixels have both planes set. The lane lines
    // work by changing single pixels of that.
    fill_row_span(plane(PLANE_SHOULDER), row, shoulder, int16_t(r + sh));
    fill_row_span(plane(PLANE_GROUND), row, int16_t(r + sh + 1), var_get(V_clip_rect, CLIP_RIGHT));
}

void fill_rows(int16_t y)
{
    const int16_t horizon = var_get(V_horizon);
    // A row at or below the horizon is hidden by nearer road and fills nothing, yet it is still
    // remembered as the previous row.
    if (y < horizon) {
        const int16_t right = var_get(V_clip_rect, CLIP_RIGHT);
        // fill_row_span treats the right clip as inclusive, so it is lowered by one for the fill
        // and restored below.
        var_set(V_clip_rect, CLIP_RIGHT, int16_t(right - 1));
        // Starting no lower than the horizon keeps lines already filled by nearer rows untouched.
        const int16_t start = std::min(var_get(V_prev_row_y), horizon);
        const int16_t n = int16_t(start - y);
        const int16_t pl = var_get(V_prev_row_left), pr = var_get(V_prev_row_right);
        // For a single line the step has no effect, as the line uses the previous row's edges.
        // With n = 2 and g_original_bugs set, the steps of an earlier row stay in use.
        if (n > 1 && !(n == 2 && g_original_bugs)) {
            var_set(V_left_step, edge_step(pl, var_get(V_row_left), n));
            var_set(V_right_step, edge_step(pr, var_get(V_row_right), n));
        }
        const int16_t sh = mul_hi(110, scale());
        int16_t l = pl, r = pr;
        for (int16_t line = int16_t(start - 1); line >= y; --line) {
            fill_scanline(line, l, r, sh);
            l = int16_t(l + var_get(V_left_step));
            r = int16_t(r + var_get(V_right_step));
        }
        var_set(V_clip_rect, CLIP_RIGHT, right);
    }
    var_set(V_prev_row_y, y);
    var_set(V_prev_row_left, var_get(V_row_left));
    var_set(V_prev_row_right, var_get(V_row_right));
}

void plot_in(int16_t plot_plane, bool set, int16_t x, int16_t y)
{
    var_set(V_plot_plane, plot_plane);
    if (set)
        road_plot_pixel_set(x, y);
    else
        plot_pixel_clear(x, y);
}

// Must follow fill_rows, whose spans would overwrite the pixels. A segment is marked for four out
// of every eight. On a wide road the centre line is unbroken and a dashed line is added at 448
// units, twice the lane offset; otherwise the centre line is dashed.
void lane_lines(int16_t s, int16_t right_width, int16_t y)
{
    const bool wide = right_width > 548, marked = (s & 4) != 0;
    if (wide && marked) {
        const int16_t x = int16_t(var_get(V_row_centre) + mul_hi(448, scale()));
        plot_in(PLOT_PLANE_4, true, x, y);
        plot_in(PLOT_PLANE_0, false, x, y);
    }
    if (wide || marked) {
        plot_in(PLOT_PLANE_3, false, row_x_int(), y);
        plot_in(PLOT_PLANE_3, false, int16_t(row_x_int() + 1), y);
    }
}

void next_y()
{
    const uint16_t sc = scale();
    const int16_t part = var_get(V_row_part);
    // A part of 0 stands for a whole segment, otherwise it counts in 32768ths. At scale 32000 a
    // part of 16384 gives 128000, half of 32000 x 8.
    const int32_t step = part == 0 ? int32_t(sc) * 8 : int32_t(((uint32_t(sc) >> 5) * uint32_t(uint16_t(part))) >> 7);
    int16_t p = var_get(V_row_slope);
    // The mirror's walk goes backwards along the road, so a climb becomes a descent.
    if (in_mirror()) p = int16_t(-p);
    var_set(V_row_y, var_get(V_row_y) - (step + ((int32_t(p) * sc) >> 2)));
}

void next_x()
{
    const bool mirror = in_mirror();
    if (!mirror) {
        // While the new y lies below row 124, x stays put and the angle is reset to V_slide, so
        // the curves of those rows do not add up. The first row above that limit is treated the
        // same once more, through V_y_clamp_flag.
        if (fix_int(var_get(V_row_y)) > 124) {
            var_set(V_y_clamp_flag, 1);
            var_set(V_row_angle, var_get(V_slide));
            return;
        }
        if (var_get(V_y_clamp_flag)) {
            var_set(V_y_clamp_flag, 0);
            var_set(V_row_angle, var_get(V_slide));
            return;
        }
    }
    const int32_t angle = var_get(V_row_angle);
    const uint32_t sine = sin_deg(angle < 0 ? int32_t(0u - uint32_t(angle)) : angle);
    const int32_t d = int32_t((((sine * (mirror ? 40u : 80u)) >> 8) * scale()) >> 8);
    int32_t x = var_get(V_row_x) + (angle < 0 ? -d : d);
    const int32_t p = int32_t(fix_int(var_get(V_drawn_lateral))) * scale();
    // The sideways shift is p / 4 - p / 16, or 3 / 16 of p, in the front view and about p / 8 in
    // the mirror.
    x = mirror ? x - ((-p) >> 3) : x + (p >> 2) - (p >> 4);
    var_set(V_row_x, x);
}

int32_t clamp_int(int32_t v, int16_t bound)
{
    const int16_t i = fix_int(v);
    // The whole part alone is compared, so an angle of 90 and a fraction passes unchanged.
    if (i > bound) return fix_with_int(v, bound);
    if (i < -bound) return fix_with_int(v, int16_t(-bound));
    return v;
}

void curve(uint32_t record)
{
    // The byte is signed and an eighth of it is added per whole segment: -24 turns the road by -3.
    const int32_t c = int8_t(amem_rd8(record + 1));
    const int16_t part = var_get(V_row_part);
    const int32_t add = part != 0 ? c * part * 2 : c * FIX_ONE;
    var_set(V_row_angle, clamp_int(var_get(V_row_angle) + (add >> 3), 90));
}

void hill(uint32_t record)
{
    const uint16_t sc = scale();
    const uint16_t part = uint16_t(var_get(V_row_part));
    const int32_t k = part != 0 ? int32_t((uint32_t(part) * sc * 2) >> 16) : int32_t(sc);
    // The weight of a hill grows as the scale falls. In the front view a byte of 16 adds 2 to the
    // slope at scale 40000 and 4 near scale 0.
    const int32_t h = (0x48000 - (in_mirror() ? 8 : 4) * k) >> 4;
    int16_t slope = int16_t(var_get(V_row_slope) + ((h * int8_t(amem_rd8(record + 2))) >> 16));
    const int16_t limit = var_get(V_slope_limits, row_index());
    slope = std::clamp<int16_t>(slope, int16_t(-limit), limit);
    var_set(V_row_slope, slope);
}

}  // namespace

void walk_road_rows(int16_t segment)
{
    const bool mirror = in_mirror();
    const int16_t rows = mirror ? 30 : 40;
    var_set(V_row_index, 0);
    var_set(V_row_slope, 0);
    for (int16_t s = segment;;) {
        const uint32_t record = road_record_at(s);
        const uint8_t e = amem_rd8(record + 3);
        const int16_t x = row_x_int(), y = fix_int(var_get(V_row_y));
        const bool far = row_index() > 6;
        var_set(V_row_centre, x);
        // The oncoming cars, car 1 and the police car are placed from the centre, so edge and
        // width start at the centre line and move to the right edge further down.
        var_set(V_traffic_edge, x);
        var_set(V_traffic_width, 0);
        with_car_scale([s] {
            place_police(s);
            place_same_way(1, s, LANE_OFFSET);
            for (int j = 0; j < 5; ++j) place_oncoming(j, s);
        });
        // The low six bits choose a patch kind from 32 to 35, while the whole byte sets the
        // distance from the centre: 97 means kind 33, placed 2 x 97 units to the right.
        if ((e & 0x20) && (e & 0x3F) <= 35) queue_object(int16_t(x + 2 * mul_hi(e, scale())), y, int16_t(e & 0x3F));

        const row_width_pair w = row_widths(record);
        const int16_t left = int16_t(x - mul_hi(w.left, scale()));
        var_set(V_row_left, left);
        // Signs on the left carry the top bit: 130 to 143 become kinds 2 to 15. The same kinds
        // without it stand on the right, below.
        if (far && e >= 130 && e <= 143) queue_object(left, y, int16_t(e & 0x7F));
        if (far && (s & 15) == 0) queue_object(left, y, KIND_POST);

        var_set(V_traffic_width, w.right);
        const int16_t right = int16_t(x + mul_hi(w.right, scale()));
        var_set(V_row_right, right);
        int16_t edge = right;
        if (!far) {
            // Near rows measure the edge at the fixed scale that with_car_scale gives their cars,
            // so car and edge agree.
            const int32_t product = int32_t(w.right) * (mirror ? NEAR_SCALE_MIRROR : NEAR_SCALE);
            edge = int16_t(x + (g_original_bugs ? product : product >> 16));
        }
        var_set(V_traffic_edge, edge);
        if (far && e >= 2 && e <= 15) queue_object(right, y, int16_t(e));
        place_scenery(s, right, y);
        with_car_scale([s] {
            for (int k : {0, 2, 3, 4}) place_same_way(k, s, -LANE_OFFSET);
        });

        track_cliff(right, y);
        fill_rows(y);
        lane_lines(s, w.right, y);
        // Raised after the filling and the lane lines, since both compare y with the horizon of
        // the nearer rows.
        if (y < var_get(V_horizon)) var_set(V_horizon, y);

        // The order matters: next_x tests the y just computed, and the curve and hill of this
        // segment bend the rows after it. All four use this row's scale, so the shrinking comes
        // last.
        next_y();
        next_x();
        curve(record);
        hill(record);
        var_set(V_row_scale, uint16_t((uint32_t(scale()) * ROW_SHRINK) >> 16));
        var_set(V_row_scale_b, uint16_t((uint32_t(var_get(V_row_scale_b)) * ROW_SHRINK) >> 16));
        // A partial segment can only be the first one; the rest count as whole.
        var_set(V_row_part, 0);
        // Once the horizon has reached the top of the clip, farther rows could not show.
        if (var_get(V_clip_rect, CLIP_TOP) >= var_get(V_horizon)) return;
        var_set(V_row_index, int16_t(row_index() + 1));
        s = int16_t(mirror ? s - 1 : s + 1);
        if (row_index() >= rows) return;
    }
}
