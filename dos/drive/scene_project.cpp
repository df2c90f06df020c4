#include "scene_project.h"

#include <algorithm>

// The view's places are data-segment offsets; an element's offset wraps
// inside the segment the way the game's 16-bit arithmetic does.
static uint16_t ds_rd16(uint16_t off, int i = 0) { return mem_rd16(img_ds(uint16_t(off + i))); }
static uint8_t ds_rd8(uint16_t off, int i = 0) { return mem_rd8(img_ds(uint16_t(off + i))); }
static void ds_wr16(uint16_t off, int i, uint16_t v) { mem_wr16(img_ds(uint16_t(off + i)), v); }
static void ds_wr8(uint16_t off, int i, uint8_t v) { mem_wr8(img_ds(uint16_t(off + i)), v); }
static int16_t ds_rd16s(uint16_t off, int i = 0) { return int16_t(ds_rd16(off, i)); }

// |v| of a 16-bit value; -32768 gives 32768.
static uint32_t abs16(int16_t v) { return v < 0 ? uint32_t(-int32_t(v)) : uint32_t(v); }

// The walk starts at these rows and the row fill writes only rows above
// them, which keeps it inside the per-row arrays (111 rows forward, 18 in
// the mirror).
static constexpr uint8_t START_ROW_MAIN = 111, START_ROW_MIRROR = 17;
static constexpr int HEADING_LIMIT = 19200;  // 75 degrees
static constexpr uint16_t NO_EDGE = 321;     // right of every screen column

int16_t proj_sin(int16_t angle)
{
    int d = angle >> 8;  // whole degrees, -128..127
    if (d >= 0)
        return int16_t(img_get(P_sine_words, d <= 90 ? d : 180 - d));
    return int16_t(-img_get(P_sine_words, d >= -89 ? -d : d + 180));
}

// The perspective factor of a depth-to-offset ratio (or its inverse).
static uint32_t persp_factor(uint32_t ratio)
{
    if (ratio > 65535)
        return img_get(P_persp_values, 23);
    int t = int16_t(uint16_t(ratio)) > 634 ? 46 : 24;
    // A threshold table whose first entry is above the ratio would send the
    // search on through whatever lies below it; entry 0 ends it.
    while (t > 0 && img_get(P_persp_thresholds, t) > ratio)
        --t;
    return img_get(P_persp_values, t - 1);
}

int proj_y_core(int16_t lateral, int16_t depth, int16_t height, bool& below)
{
    below = height < 0;
    const uint32_t h = abs16(height);
    if (depth <= 0)
        return 69;
    const uint32_t a = abs16(lateral);
    const uint32_t d = uint32_t(depth);
    uint32_t big, factor;
    if (d < a) {
        big = a;
        factor = persp_factor(a * 256 / d);
    } else {
        big = d;
        factor = lateral == 0 ? img_get(P_persp_values, 23) : persp_factor(d * 256 / a);
    }
    const uint32_t q = factor * h / big;
    if (q > 65535)
        return 69;
    return int(std::min<uint32_t>(q, 17919) >> 8);
}

void interp_edge_span(uint16_t row_array, int16_t x0, int16_t x1, int b, int n, int row)
{
    if (n <= 0)
        return;
    const bool grow = x1 >= x0;
    const int limit = grow ? int16_t(img_get(P_proj_x_max)) : int16_t(img_get(P_proj_x_min));
    const int dir = grow ? 1 : -1;
    const int dist = grow ? x1 - x0 : x0 - x1;
    int written = 0;
    auto put = [&](int x) {
        ds_wr16(row_array, 2 * (row + written), uint16_t(x));
        ++written;
    };
    auto rest_at_limit = [&] {
        while (written < n)
            put(limit);
    };
    // The error term is a byte, compared signed against half a step.
    int x = x0;
    int8_t err = 0;
    if (dist > b) {
        const int8_t half = int8_t((dist & 0xFF) >> 1);
        if (grow ? x0 + 1 > limit : x0 - 1 < limit)
            return rest_at_limit();
        for (;;) {
            err = int8_t(err + b);
            if (err > half) {
                put(x);
                if (written == n)
                    return;
                err = int8_t(err - dist);
            }
            if (grow ? x + 2 > limit : x - 2 < limit)
                return rest_at_limit();
            x += dir;
        }
    }
    const int8_t half = int8_t((b & 0xFF) >> 1);
    put(x);
    while (written < n) {
        err = int8_t(err + dist);
        if (err > half) {
            if (grow ? x + 1 >= limit : x - 1 < limit)
                return rest_at_limit();
            x += dir;
            err = int8_t(err - b);
        }
        put(x);
    }
}

namespace {

// What the bookkeeping of a step looks at: its row and outer edges.
struct step_shape {
    uint8_t row;
    int16_t left, right;
};

}  // namespace

// Road code of the step, its segment record, and the accumulated height
// and heading. Returns true when the step's height or offset changed.
static bool walk_segment(const proj_view& v, int i)
{
    const bool mirror = v.mirror != 0;
    const uint16_t pos = img_get(P_proj_position);
    uint8_t code = mem_rd8(img_ds(pos));
    if (img_get(P_game_state) != 0 && pos >= img_get(P_finish_position))
        code = 0;
    const uint32_t rec = img_at(P_segment_table, code);
    const int8_t curve = int8_t(mem_rd8(rec));
    const int8_t slope = int8_t(mem_rd8(rec + 1));
    img_set(P_proj_curve, curve);
    ds_wr8(v.step_events, i, mem_rd8(rec + 2));
    img_set(P_proj_position, uint16_t(mirror ? pos - 1 : pos + 1));

    const int16_t slope_angle = int16_t(img_get(P_proj_slope) + 4 * slope);
    img_set(P_proj_slope, slope_angle);
    const uint16_t height = uint16_t(ds_rd16(v.heights, i - 2) + proj_sin(slope_angle));

    int heading = int16_t(uint16_t(64 * curve + img_get(P_proj_heading)));
    heading = std::clamp(heading, -HEADING_LIMIT, HEADING_LIMIT);
    img_set(P_proj_heading, heading);
    const uint16_t offset = uint16_t(ds_rd16(v.x_offsets, i - 2) + 2 * proj_sin(int16_t(heading)));

    const bool changed = ds_rd16(v.heights, i) != height || ds_rd16(v.x_offsets, i) != offset;
    ds_wr16(v.heights, i, height);
    ds_wr16(v.x_offsets, i, offset);
    return changed;
}

// Row and edges of a step from its offset, height and the view's tables.
// Returns false when the step lies on the previous step's row and took its
// edges.
static bool project_step(const proj_view& v, int i, step_shape& out)
{
    const bool mirror = v.mirror != 0;
    const int16_t lateral = ds_rd16s(v.x_offsets, i);
    const int16_t depth = int16_t(img_get(P_depth_table, i / 2 + 1));
    bool below = false;
    const int y = proj_y_core(lateral, depth, ds_rd16s(v.heights, i), below);
    uint8_t row;
    if (mirror)
        row = uint8_t(img_get(P_horizon_mirror) + (below ? y >> 2 : 0));
    else
        row = uint8_t(img_get(P_horizon_main) + (below ? y : -y));
    ds_wr8(v.step_rows, i, row);
    if (row < ds_rd8(v.top_row)) {
        ds_wr8(v.top_row, 0, row);
        ds_wr16(v.top_step, 0, uint16_t(i));
    }

    const uint16_t edges[5] = {v.step_centres, v.step_left_outer, v.step_left_inner, v.step_right_inner,
                               v.step_right_outer};
    if (row == ds_rd8(v.step_rows, i - 2)) {
        for (uint16_t e : edges)
            ds_wr16(e, i, ds_rd16(e, i - 2));
        return false;
    }

    const uint32_t scale = mirror ? 150 : 600, most = mirror ? 800 : 3200;
    const uint32_t x = depth <= 0 ? most : std::min(abs16(lateral) * scale / uint32_t(depth), most);
    const uint16_t centre = mirror ? img_get(P_view_centre_mirror) : img_get(P_view_centre_main);
    const uint16_t cx = uint16_t((lateral < 0 ? -int32_t(x) : int32_t(x)) + centre);
    uint16_t w = img_get(P_half_width_table, i / 2 + 1);
    if (mirror)
        w >>= 1;
    const uint16_t outer = uint16_t(w + (w >> 2) + ((w >> 1) & 1));
    auto quarter = [](int v16) { return int16_t(int16_t(uint16_t(v16)) >> 2); };
    const int16_t at[5] = {quarter(cx), quarter(cx - outer), quarter(cx - w), quarter(cx + w),
                           quarter(cx + outer)};
    for (int k = 0; k < 5; k++)
        ds_wr16(edges[k], i, uint16_t(at[k]));
    out = {row, at[1], at[4]};
    return true;
}

// Where the road's left edge falls away, where its right edge comes back
// leftwards (the road is cut off behind a bend), and the cut itself.
static void record_edges(const proj_view& v, int i, const step_shape& s)
{
    const bool mirror = v.mirror != 0;
    if (i > 2 && s.left < ds_rd16s(v.step_left_outer, i - 2) && s.left < ds_rd16s(v.min_left) &&
        s.row < ds_rd16(v.min_left_row)) {
        ds_wr16(v.min_left, 0, uint16_t(s.left));
        ds_wr16(v.min_left_row, 0, s.row);
    }
    if (ds_rd16s(v.min_right) < s.left)
        ds_wr16(v.step_end, 0, uint16_t(i));
    if (s.right >= ds_rd16s(v.min_right))
        return;
    const bool take = ds_rd16(v.min_left_row) >= s.row;
    if (take) {
        ds_wr16(v.min_right, 0, uint16_t(s.right));
        ds_wr16(v.min_right_row, 0, s.row);
        ds_wr16(v.min_right_step, 0, uint16_t(i));
        ds_wr8(v.min_right_top, 0, ds_rd8(v.top_row));
    }
    if (mirror ? s.right <= 240 : s.right <= 0) {
        if (take)
            ds_wr16(v.min_right, 0, uint16_t(mirror ? 230 : -33));
        ds_wr16(v.step_end, 0, uint16_t(i));
    }
}

// One step of the walk: a step whose height and offset are what they were
// last frame, inside last frame's walk and before any change, keeps its
// row and edges.
static void walk_step(const proj_view& v, int i)
{
    const bool changed = walk_segment(v, i);
    uint16_t first = img_get(P_proj_first_changed);
    if (changed && first == 0)
        img_set(P_proj_first_changed, first = uint16_t(i));
    step_shape s;
    if (first == 0 && i < img_get(P_proj_prev_end)) {
        s = {ds_rd8(v.step_rows, i), ds_rd16s(v.step_left_outer, i), ds_rd16s(v.step_right_outer, i)};
        if (s.row < ds_rd8(v.top_row)) {
            ds_wr8(v.top_row, 0, s.row);
            ds_wr16(v.top_step, 0, uint16_t(i));
            img_set(P_proj_reuse_top, s.row);
            ds_wr16(v.fill_from_step, 0, uint16_t(i));
        }
    } else {
        if (first == 0)
            img_set(P_proj_first_changed, i);
        if (!project_step(v, i, s))
            return;
    }
    record_edges(v, i, s);
}

static int16_t clamp_x(int16_t x)
{
    const int16_t lo = int16_t(img_get(P_proj_x_min)), hi = int16_t(img_get(P_proj_x_max));
    return x < lo ? lo : std::min(x, hi);
}

// The per-row edges between the projected steps, from the first changed
// step up to the top row; rows below the reused steps keep last frame's.
static void fill_rows(const proj_view& v)
{
    const uint16_t first = img_get(P_proj_first_changed);
    const uint8_t top = ds_rd8(v.top_row);
    if (first == 0 || img_get(P_proj_reuse_top) == top)
        return;
    img_set(P_proj_fill_row, img_get(P_proj_reuse_top));
    const uint16_t steps[4] = {v.step_left_outer, v.step_left_inner, v.step_right_inner, v.step_right_outer};
    const uint16_t rows[4] = {v.row_left_outer, v.row_left_inner, v.row_right_inner, v.row_right_outer};
    int s = ds_rd16(v.fill_from_step);
    const int end = ds_rd16(v.step_end);
    for (int k = first; k < end; k += 2) {
        const uint8_t e = ds_rd8(v.step_rows, k);
        const uint8_t fill_row = img_get(P_proj_fill_row);
        if (e >= fill_row || e == ds_rd8(v.step_rows, s))
            continue;
        const uint8_t n = uint8_t(fill_row - e);
        if (ds_rd16(v.min_right_step) <= k)
            img_set(P_proj_x_max, uint16_t(ds_rd16(v.min_right) + 6));
        img_set(P_proj_fill_row, e);
        for (int edge = 0; edge < 4; edge++) {
            const int16_t x = ds_rd16s(steps[edge], k);
            if (n == 1)
                ds_wr16(rows[edge], 2 * e, uint16_t(clamp_x(x)));
            else
                interp_edge_span(rows[edge], x, ds_rd16s(steps[edge], s), uint8_t(ds_rd8(v.step_rows, s) - e), n,
                                 e);
        }
        if (e == top)
            break;
        s = k;
    }
}

void project_road(const proj_view& v)
{
    const bool mirror = v.mirror != 0;
    img_set(P_proj_prev_end, ds_rd16(v.step_end));
    img_set(P_proj_slope, 0);
    if (!mirror)
        img_set(P_proj_x_min, 0);
    ds_wr16(v.step_end, 0, 0);
    img_set(P_proj_first_changed, 0);
    ds_wr16(v.min_right_step, 0, 0);
    ds_wr16(v.x_offsets, 0, uint16_t(img_get(P_lateral) >> 3));
    ds_wr16(v.heights, 0, uint16_t(-12));
    const int16_t turn = img_get(P_view_turn);
    img_set(P_proj_heading, mirror ? -turn : turn);
    if (mirror)
        img_set(P_proj_position, uint16_t(img_get(P_road_position) - 2));
    ds_wr16(v.min_right, 0, NO_EDGE);
    ds_wr16(v.min_left, 0, NO_EDGE);
    img_set(P_proj_x_max, NO_EDGE);
    const uint8_t start = mirror ? START_ROW_MIRROR : START_ROW_MAIN;
    if (mirror)
        img_set(P_proj_x_min, 240);
    ds_wr8(v.top_row, 0, start);
    img_set(P_proj_reuse_top, start);
    ds_wr16(v.min_right_row, 0, start);
    ds_wr16(v.min_left_row, 0, mirror ? 30 : 140);
    ds_wr16(v.fill_from_step, 0, 2);

    // 39 steps forward, 24 in the mirror; a cut road stops once past the
    // first few steps.
    const int last = mirror ? 50 : 80;
    for (int i = 2;; i += 2) {
        walk_step(v, i);
        const int j = i + 2;
        if (ds_rd16(v.step_end) == 0 ? j == last : j > 8) {
            ds_wr16(v.step_end, 0, uint16_t(j));
            break;
        }
    }
    fill_rows(v);
}

void project_road_main() { project_road(PROJ_MAIN); }

void project_road_mirror() { project_road(PROJ_MIRROR); }
