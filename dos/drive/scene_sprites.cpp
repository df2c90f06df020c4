// The sprites of the road, step by step from near to far: centre-line
// dashes, posts and right-side markers, signs, roadside objects, traffic,
// the police car with its light and the road's cut, then the far traffic.
// Markers and objects are drawn at once; the rest goes onto the view's
// frame stack and is drawn when the walk is done, farthest first.

#include "scene_road.h"

#include "scene_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Sprite entries.
// clang-format off
enum : int {
    E_CUT_MASK = 0, E_CUT = 1, E_POST_MASK = 2, E_POST = 6, E_MARKER = 10, E_MIRROR_CUT_MASK = 34,
    E_MIRROR_CUT = 35, E_SIGN = 41, E_SIGN_MASK = 42, E_SIGN_POLE = 97, E_OBJECT = 101,
    E_CAR_FRONT = 117, E_CAR_REAR = 167, E_MIRROR_SAME_DIR = 67, E_POLICE_FRONT = 217,
    E_POLICE_REAR = 227, E_POLICE_LIGHT = 237, E_POLICE_NEAR = 247,
};
// clang-format on

// Traffic records in draw_lists: five oncoming, then the cars going the
// player's way (of which the first five are drawn), then the radar.
enum : int {
    REC_POS = 0,
    REC_SUB = 2,
    REC_KIND = 6,
    REC_BYTES = 8,
    ONCOMING_AT = 0,
    SAME_DIR_AT = 40
};
constexpr int DRAWN_RECORDS = 5;

enum : uint8_t {
    POLICE_NONE = 0,
    POLICE_ALONGSIDE = 3,
    POLICE_FLAGGED = 7
};

constexpr int MIRROR_ROWS = 27;       // buffer row of the mirror's row 0
constexpr int MIRROR_FIRST_X = 239;   // dashes and posts only right of this
constexpr int LAST_MARKER_STEP = 30;  // right markers on steps 1..15
constexpr int FAR_STEP = 78;          // step 39
constexpr int16_t NEAR_CAR_Y = 118;
constexpr uint8_t NEAR_CAR_ROW = 111;
constexpr int16_t FULL_SCALE = 32;
// The sprite limits count the buffer's bytes.
constexpr int ROAD_BYTES = vk_build.road_clip.x1;
constexpr int BYTE_SHIFT = vk_build.pixels_per_byte == 8 ? 3 : 2;

uint16_t list_word(int at, int field) { return mem_rd16(img_at(P_draw_lists, at + field)); }

// What the walk of one view keeps from step to step.
struct walk {
    const proj_view& v;
    bool mirror;
    frame_stack& stack;
    int16_t clip_x0, clip_x1, clip_y0;
    uint16_t dp;   // draw_position
    int16_t dsub;  // draw_sub_segment
    int16_t limit() const { return int16_t(img_get(P_sprite_x_limit)); }
    uint16_t clip_bytes() const { return img_get(P_sprite_clip_bytes); }
    uint8_t fill_row() const { return img_get(P_proj_fill_row); }
    // Road positions ahead of the car forward, behind it in the mirror.
    uint16_t away(uint16_t p) const { return mirror ? uint16_t(dp - p) : uint16_t(p - dp); }
};

// Whether a thing at road position p belongs to step i: the step of its
// own segment when `here` holds for its sub-position, else the next one.
bool at_step(const walk& w, int i, uint16_t p, bool here)
{
    const uint16_t d = uint16_t(2 * w.away(p));
    return uint16_t(i) == (here ? d : uint16_t(d + 2));
}

int size_class(const walk& w, int i)
{
    const uint16_t word = w.mirror ? scene_ds16(img_off(P_half_width_table), i + 6) >> 5
                                   : scene_ds16(img_off(P_half_width_table), i + 2) >> 4;
    return std::min<int>(word, 31);
}

uint8_t scale_at(const walk& w, int i)
{
    return img_get(P_scale_offsets, (w.mirror ? 41 : 0) + i / 2);
}

void set_clip_bottom(const walk& w, int bottom)
{
    gfx_set_clip(scene_road_buffer(), w.clip_x0, w.clip_x1, w.clip_y0, int16_t(bottom));
}

void push(const walk& w, int16_t x, int16_t y, int picture, uint8_t row)
{
    fs_push_frame(w.stack, x, y, picture, picture + 1, w.clip_bytes(), row);
}

// Pushes a mask that differs from picture + 1.
void push_masked(const walk& w, int16_t x, int16_t y, int picture, int mask)
{
    fs_push_frame(w.stack, x, y, picture, mask, w.clip_bytes(), w.fill_row());
}

void set_limits_at_cut(const walk& w)
{
    const int add = w.mirror ? 16 : 32;
    const int c = std::clamp((int16_t(scene_ds16(w.v.min_right)) + add) >> BYTE_SHIFT, 0, ROAD_BYTES);
    img_set(P_sprite_clip_bytes, uint16_t(c));
    img_set(P_sprite_x_limit, uint16_t(vk_build.pixels_per_byte * c));
}

void dash_and_row_limit(const walk& w, const scene_step& s)
{
    if (s.row >= w.fill_row())
        return;
    img_set(P_proj_fill_row, s.row);
    const int add = w.mirror ? MIRROR_ROWS : 0;
    set_clip_bottom(w, s.row + add);
    if ((img_get(P_marker_counter) & 4) == 0 && s.centre < w.limit() &&
        (!w.mirror || s.centre > MIRROR_FIRST_X))
        plot_dash(uint16_t(2 * (s.row + add)), s.centre);
}

void left_post(const walk& w, const scene_step& s, int m, int size)
{
    if ((img_get(P_marker_counter) & 15) != 0 || s.left_outer >= w.limit())
        return;
    if (w.mirror && s.left_outer <= MIRROR_FIRST_X)
        return;
    const int add = w.mirror ? MIRROR_ROWS : 0;
    push_masked(w, s.left_outer, int16_t(uint8_t(s.row + add - m)), E_POST + size, E_POST_MASK + size);
}

void right_marker(const scene_step& s, int m, int size)
{
    const uint16_t pattern = img_get(P_marker_pattern, img_get(P_marker_counter) & 15);
    const int marker = pattern & 0xFF, height = pattern >> 8;
    if (marker > 5 || s.right_outer > 319)
        return;
    const farptr picture = scene_sprite(E_MARKER + 4 * marker + size);
    const int16_t y = int16_t(s.row - (m >> 1) * height);
    // The 2-bit games OR the markers on.
    if (VK_BUILD == VK_BUILD_EGA)
        blit_xor_clip_hot(picture, s.right_outer, y);
    else
        blit_or_clip_hot(picture, s.right_outer, y);
}

void sign(const walk& w, const scene_step& s, int m, int size)
{
    const int g = (s.event & 63) - 2;
    if (g < 0 || g > 6)
        return;
    const int16_t x = (s.event & 0x80) ? s.left_inner : s.right_inner;
    if (x >= w.limit())
        return;
    if (w.mirror) {
        // The mirror shows the sign's post.
        push_masked(w, x, int16_t(s.row - m + MIRROR_ROWS), E_SIGN_POLE + size, E_SIGN_MASK + 2 * size);
        return;
    }
    const int16_t y = int16_t(s.row - m);
    fs_push_picture(w.stack, x, y, E_SIGN_POLE + size);
    push_masked(w, x, y, E_SIGN + 8 * g + 2 * size, E_SIGN_MASK + 8 * g + 2 * size);
}

// Where a car of this step stands and the row limit it is drawn under.
void car_place(const walk& w, const scene_step& s, int16_t& y, uint8_t& row)
{
    row = w.fill_row();
    y = int16_t(s.row);
    if (w.mirror)
        y = int16_t(y + MIRROR_ROWS);
    else if (s.i == 2) {
        y = NEAR_CAR_Y;
        row = NEAR_CAR_ROW;
    }
}

void traffic(const walk& w, const scene_step& s)
{
    const uint16_t scale = scale_at(w, s.i);
    for (int list = 0; list < 2; ++list) {
        const bool oncoming = list == 0;
        const int16_t edge = oncoming ? s.left_inner : s.right_inner;
        const int first = w.mirror ? (oncoming ? E_CAR_REAR : E_MIRROR_SAME_DIR) : E_CAR_FRONT;
        for (int k = 0; k < DRAWN_RECORDS; ++k) {
            const int at = (oncoming ? ONCOMING_AT : SAME_DIR_AT) + REC_BYTES * k;
            const int16_t sub = int16_t(list_word(at, REC_SUB));
            const bool here = w.mirror ? w.dsub >= sub : sub >= w.dsub;
            if (!at_step(w, s.i, list_word(at, REC_POS), here))
                continue;
            const int16_t x = int16_t(int16_t(s.centre + edge) >> 1);
            if (x >= w.limit())
                continue;
            int16_t y;
            uint8_t row;
            car_place(w, s, y, row);
            push(w, x, y, first + uint16_t(scale + list_word(at, REC_KIND)) / 4, row);
        }
    }
}

void police(const walk& w, const scene_step& s)
{
    const uint8_t state = img_get(P_draw_police_state);
    if (state == POLICE_NONE || state == POLICE_FLAGGED)
        return;
    const int16_t sub = int16_t(img_get(P_draw_police, 2));
    const bool here = w.mirror ? sub >= w.dsub : sub <= w.dsub;
    if (!at_step(w, s.i, img_get(P_draw_police, 0), here))
        return;
    const uint16_t lateral = img_get(P_draw_police, 1);
    const uint16_t half = uint16_t(uint16_t(s.centre + s.right_inner) / 2);
    const uint16_t shift = uint16_t(uint16_t(uint16_t(s.right_inner - s.centre) * lateral) >> 4);
    const uint16_t x = uint16_t(half - shift);
    if (x > uint16_t(w.limit()))
        return;
    int step = img_get(P_police_light_timer);
    if (state == POLICE_ALONGSIDE || std::abs(step - s.i) > 2) {
        img_set(P_police_light_timer, uint16_t(s.i));
        step = s.i;
    }
    const int h = scale_at(w, step) / 4;
    int16_t y;
    uint8_t row;
    car_place(w, s, y, row);
    if (!w.mirror && scale_at(w, step) == FULL_SCALE)
        push(w, int16_t(x), y, E_POLICE_NEAR, row);
    if ((img_get(P_stage_clock) & 8) == 0)
        push(w, int16_t(x), y, E_POLICE_LIGHT + h, row);
    push(w, int16_t(x), y, (w.mirror ? E_POLICE_FRONT : E_POLICE_REAR) + h, row);
}

void roadside_object(const walk& w, const scene_step& s, int size)
{
    const uint32_t obj = img_addr(P_draw_object);
    if (uint16_t(s.i) != uint16_t(2 * w.away(mem_rd16(obj))))
        return;
    const uint16_t kind = mem_rd16(obj + 6);
    const int n = (kind & 0xFF) / 16, v = kind >> 8;
    const uint16_t span = uint16_t(s.right_inner - s.centre);
    const uint16_t x = uint16_t(s.centre + span / 8 + (v > 0 ? v * (span / 4) : 0));
    if (int16_t(x) < w.limit())
        blit_or_clip_hot(scene_sprite(E_OBJECT + 4 * n + size), int16_t(x), s.row);
}

void road_cut(const walk& w)
{
    const int16_t min_right = int16_t(scene_ds16(w.v.min_right));
    const uint16_t row = scene_ds16(w.v.min_right_row);
    // The 2-bit games put the cut on an odd pixel and row.
    const int16_t odd = VK_BUILD == VK_BUILD_EGA ? 0 : 1;
    if (w.mirror) {
        if (uint16_t(min_right - 240) > 79)
            return;
        const int16_t y = row >= 15 ? int16_t(42 | odd) : int16_t((row + MIRROR_ROWS) | odd);
        push_masked(w, int16_t(min_right | odd), y, E_MIRROR_CUT, E_MIRROR_CUT_MASK);
        return;
    }
    if (min_right <= 319) {
        const int16_t y = row >= 117 ? int16_t(117) : int16_t(row | odd);
        push_masked(w, int16_t(min_right | odd), y, E_CUT, E_CUT_MASK);
    }
}

// The farthest car of each list more than 38 segments ahead, drawn small at
// the last step when the walk went all the way.
void far_traffic(const walk& w)
{
    const scene_step top = scene_step_at(w.v, scene_ds16(w.v.top_step));
    const int16_t y = scene_ds8(w.v.step_rows, FAR_STEP);
    for (int list = 0; list < 2; ++list) {
        const bool oncoming = list == 0;
        const int16_t x = int16_t(int16_t(top.centre + (oncoming ? top.left_inner : top.right_inner)) >> 1);
        for (int k = DRAWN_RECORDS - 1; k >= 0; --k) {
            const int at = (oncoming ? ONCOMING_AT : SAME_DIR_AT) + REC_BYTES * k;
            if (int16_t(w.away(list_word(at, REC_POS))) <= 38)
                continue;
            if (x < w.limit())
                push(w, x, y, E_CAR_FRONT + list_word(at, REC_KIND) / 4, w.fill_row());
            break;
        }
    }
}

void start_walk(walk& w, uint8_t counter, uint8_t fill_row, const vk_clip& clip)
{
    img_set(P_marker_counter, counter);
    img_set(P_proj_fill_row, fill_row);
    w.clip_x0 = int16_t(clip.x0);
    w.clip_x1 = int16_t(clip.x1);
    w.clip_y0 = int16_t(clip.y0);
    gfx_set_clip(scene_road_buffer(), int16_t(clip.x0), int16_t(clip.x1), int16_t(clip.y0), int16_t(clip.y1));
    img_set(P_sprite_x_limit, 320);
    img_set(P_sprite_clip_bytes, ROAD_BYTES);
    fs_push_word(w.stack, FRAME_BOTTOM);
}

// The steps of a view; returns the step index the walk stopped at.
int walk_steps(walk& w)
{
    const uint16_t end = scene_ds16(w.v.step_end);
    const uint16_t cut_step = scene_ds16(w.v.min_right_step);
    int i = 2;
    for (; i + 2 < end; i += 2) {
        const scene_step s = scene_step_at(w.v, i);
        const int m = size_class(w, i), size = m >> 3;
        img_set(P_size_class, uint16_t(m));
        if (i == cut_step)
            set_limits_at_cut(w);
        dash_and_row_limit(w, s);
        left_post(w, s, m, size);
        if (!w.mirror && i <= LAST_MARKER_STEP && i <= cut_step)
            right_marker(s, m, size);
        sign(w, s, m, size);
        traffic(w, s);
        police(w, s);
        if (!w.mirror)
            roadside_object(w, s, size);
        if (i == cut_step)
            road_cut(w);
        const int step = w.mirror ? -1 : 1;
        img_set(P_marker_counter, uint8_t(img_get(P_marker_counter) + step));
    }
    return i;
}

walk make_walk(const proj_view& v, bool mirror, frame_stack& stack)
{
    return {v, mirror, stack, 0, 0, 0, img_get(P_draw_position), int16_t(img_get(P_draw_sub_segment))};
}

}  // namespace

void scene_sprites_main()
{
    walk w = make_walk(PROJ_MAIN, false, fs_main_stack());
    start_walk(w, img_get(P_segments_passed), 111, vk_build.road_clip);
    if (walk_steps(w) == FAR_STEP)
        far_traffic(w);
    fs_unwind(w.stack, 0);
}

void scene_sprites_mirror()
{
    walk w = make_walk(PROJ_MIRROR, true, fs_mirror_stack());
    start_walk(w, uint8_t(img_get(P_segments_passed) - 2), 17, vk_build.mirror_clip);
    walk_steps(w);
    fs_unwind(w.stack, MIRROR_ROWS);
}
