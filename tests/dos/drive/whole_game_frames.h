#pragma once

// What the DOS whole-game test reads from a stage as it is driven: where
// the road walk of the last picture drew its steps, and so whether it drew
// a car of the traffic, the roadside object or the police car; the screen's
// colour numbers at a moment; and the checks that need no reference, made
// on every picture presented while driving.

#include "flow_test.h"
#include "place.h"
#include "shown_picture.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr int SCREEN_W = 320, SCREEN_H = 200;
// The road buffer's clear colour, which the road is drawn in.
inline constexpr uint8_t ROAD_COLOUR = VK_BUILD == VK_BUILD_EGA ? 8 : 0;
// Where across the road the car starts, in its lane.
inline constexpr int LANE = -117;

// Where the road walk of the forward view or of the mirror leaves its
// steps: where it ended, the road's cut, and each step's row, centre and
// inner edges.
struct walk_places {
    uint16_t end, cut, rows, centres, left_inner, right_inner;
};
inline walk_places walk_of(bool mirror)
{
    if (mirror)
        return {img_off(P_mirror_step_end), img_off(P_mirror_min_right_step), img_off(P_mirror_step_rows),
                img_off(P_mirror_step_centres), img_off(P_mirror_step_left_inner), img_off(P_mirror_step_right_inner)};
    return {img_off(P_main_step_end), img_off(P_main_min_right_step), img_off(P_main_step_rows),
            img_off(P_main_step_centres), img_off(P_main_step_left_inner), img_off(P_main_step_right_inner)};
}

inline int16_t ds16(uint16_t off, int i = 0) { return int16_t(mem_rd16(img_ds(uint16_t(off + i)))); }

inline int mirror_x0() { return vk_build.mirror_clip.x0 * vk_build.pixels_per_byte; }
inline int mirror_x1() { return vk_build.mirror_clip.x1 * vk_build.pixels_per_byte; }

// The road walk's step i (two a segment) as the last picture drew it: its
// row, centre and inner edges; nothing where the walk drew nothing: at or
// past the road's end, past the road's cut at a bend, or below a nearer
// step's row (behind a crest).
struct walk_step {
    int row, centre, left_inner, right_inner;
};
inline std::optional<walk_step> step_at(bool mirror, int i)
{
    const walk_places w = walk_of(mirror);
    const auto row = [&](int k) { return int(mem_rd8(img_ds(uint16_t(w.rows + k)))); };
    const int end = ds16(w.end), cut = ds16(w.cut);
    if (i < 2 || i + 2 >= end || (cut != 0 && i >= cut))
        return std::nullopt;
    for (int j = 2; j < i; j += 2)
        if (row(j) < row(i))
            return std::nullopt;
    return walk_step{row(i), ds16(w.centres, i), ds16(w.left_inner, i), ds16(w.right_inner, i)};
}

// Whether a place on a row of the forward view lies in its top right
// corner, which the mirror covers.
inline bool under_the_mirror(bool mirror, int x, int row)
{
    return !mirror && x >= mirror_x0() - 16 && row < vk_build.mirror_clip.y1 + 16;
}

// Where the last picture's road walk drew its step i between the road's
// centre and the inner edge of the given side, or -1 when the walk drew
// nothing there or the mirror covers it.
inline int step_x(bool mirror, int i, bool right_side)
{
    const std::optional<walk_step> s = step_at(mirror, i);
    if (!s)
        return -1;
    const int x = (s->centre + (right_side ? s->right_inner : s->left_inner)) >> 1;
    return under_the_mirror(mirror, x, s->row) ? -1 : x;
}

// Whether a place of the forward view or the mirror is clear of its sides.
inline bool clear_of_the_sides(bool mirror, int x)
{
    return mirror ? x >= mirror_x0() + 8 && x < mirror_x1() - 8 : x >= 24 && x < SCREEN_W - 24;
}

// The step of the road walk that a thing at road position pos and
// sub-position sub is drawn at; `here` says whether the sub-position puts
// it on its own segment's step rather than the next one.
inline int step_of(bool mirror, uint16_t pos, bool here)
{
    const uint16_t dp = img_get(P_draw_position);
    return 2 * int16_t(mirror ? uint16_t(dp - pos) : uint16_t(pos - dp)) + (here ? 0 : 2);
}

// Whether the last picture drew a car of the traffic in the forward view
// or in the mirror, from `nearest` to `farthest` steps of the road walk,
// on its step as the walk places it, clear of the view's sides.
inline bool car_drawn(bool mirror, int nearest, int farthest)
{
    const int16_t dsub = int16_t(img_get(P_draw_sub_segment));
    // five oncoming records, then the cars going the player's way
    for (int list = 0; list < 2; list++)
        for (int k = 0; k < 5; k++) {
            const uint32_t rec = img_at(P_draw_lists, 40 * list + 8 * k);
            const uint16_t pos = mem_rd16(rec);
            const int16_t sub = int16_t(mem_rd16(rec + 2));
            const int i = step_of(mirror, pos, mirror ? dsub >= sub : sub >= dsub);
            if (pos != 0 && i >= nearest && i <= farthest && clear_of_the_sides(mirror, step_x(mirror, i, list != 0)))
                return true;
        }
    return false;
}

// Whether the last picture drew the police car (chasing, pulling
// alongside, leading or leaving; not once the radar has only caught the
// car) in the forward view or in the mirror, from `nearest` to `farthest`
// steps of the road walk, clear of the view's sides: half way between the
// road's centre and its right inner edge, moved toward the centre and
// beyond by its sideways place, in sixteenths of that half road.
inline bool police_drawn(bool mirror, int nearest, int farthest)
{
    const uint8_t state = img_get(P_draw_police_state);
    const int16_t sub = int16_t(img_get(P_draw_police, 2)), dsub = int16_t(img_get(P_draw_sub_segment));
    const int i = step_of(mirror, img_get(P_draw_police, 0), mirror ? sub >= dsub : sub <= dsub);
    const std::optional<walk_step> s = step_at(mirror, i);
    if (state == 0 || state == 7 || i < nearest || i > farthest || !s)
        return false;
    const uint16_t half = uint16_t(uint16_t(s->centre + s->right_inner) / 2);
    const uint16_t shift = uint16_t(uint16_t(uint16_t(s->right_inner - s->centre) * img_get(P_draw_police, 1)) >> 4);
    const int x = int16_t(uint16_t(half - shift));
    return !under_the_mirror(mirror, x, s->row) && clear_of_the_sides(mirror, x);
}

// Whether the last picture drew the roadside object (a tree, a bush, a
// house, a rock) in the forward view, from `nearest` to `farthest` steps
// of the road walk.
inline bool object_drawn(int nearest, int farthest)
{
    const uint16_t pos = mem_rd16(img_addr(P_draw_object));
    const int i = step_of(false, pos, true);
    return pos != 0 && i >= nearest && i <= farthest && step_x(false, i, true) >= 0;
}

// The screen's colour numbers at a moment, beside the picture made of them.
struct screen_shot {
    std::vector<uint8_t> px;
    int panel_x0 = 0, panel_x1 = 0, panel_y0 = 0, panel_y1 = 0;  // the instruments' panel
    int mirror_top = 0;                                          // the mirror's horizon, from its top

    uint8_t at(int x, int y) const { return px[size_t(y) * SCREEN_W + size_t(x)]; }
};

inline screen_shot screen_now()
{
    screen_shot s;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            s.px.push_back(gfx_screen_pixel(x, y));
    const auto dash = [](int k) { return int16_t(img_get(P_dash_geometry, k)); };
    s.panel_x0 = dash(0);
    s.panel_y0 = dash(1);
    s.panel_x1 = dash(0) + dash(3) * vk_build.pixels_per_byte;
    s.panel_y1 = dash(1) + dash(2);
    s.mirror_top = img_get(P_mirror_top_row);
    return s;
}

// Whether the mirror shows road below its horizon: a run of 12 pixels or
// more in the asphalt that lies right in front of the car, and something
// else beside it (its edges, the land beside it). Without its road the
// mirror shows only its background there: the asphalt's colour alone in
// the EGA game, the land's patterns in the 2-bit games.
inline bool mirror_shows_road(const screen_shot& s)
{
    const vk_clip m = vk_build.mirror_clip;
    // inside the mirror's frame
    const int x0 = mirror_x0(), x1 = mirror_x1() - 14;
    const uint8_t asphalt = s.at(SCREEN_W / 2, 108);
    int longest = 0, other = 0;
    for (int y = m.y0 + s.mirror_top; y < m.y1; y++) {
        int run = 0;
        for (int x = x0; x < x1; x++) {
            run = s.at(x, y) == asphalt ? run + 1 : 0;
            longest = std::max(longest, run);
            other += s.at(x, y) != asphalt;
        }
    }
    return longest >= 12 && other >= 8;
}

// The shown colours of a block of the picture last presented, one pixel in
// nine: every third of every third row, each row starting one further on,
// so that no pattern of two, four or eight pixels or rows hides one of its
// colours. How many of each.
class shown_block {
public:
    // Rows y0..y1 - 1 and columns x0..x1 - 1, less those that `left_out`
    // says to leave.
    template <class Skip>
    shown_block(int x0, int x1, int y0, int y1, Skip left_out)
    {
        for (int y = y0, k = 0; y < y1; y += 3, k++)
            for (int x = x0 + k % 3; x < x1; x += 3)
                if (!left_out(x, y))
                    add(shown_colour(x, y));
    }
    shown_block(int x0, int x1, int y0, int y1) : shown_block(x0, x1, y0, y1, [](int, int) { return false; }) {}

    double share(uint32_t colour) const
    {
        for (const auto& [c, n] : count_)
            if (c == colour)
                return double(n) / std::max(total_, 1);
        return 0;
    }
    double commonest() const
    {
        int most = 0;
        for (const auto& [c, n] : count_)
            most = std::max(most, n);
        return double(most) / std::max(total_, 1);
    }
    size_t colours() const { return count_.size(); }

private:
    void add(uint32_t colour)
    {
        total_++;
        for (auto& [c, n] : count_)
            if (c == colour) {
                n++;
                return;
            }
        count_.push_back({colour, 1});
    }
    std::vector<std::pair<uint32_t, int>> count_;
    int total_ = 0;
};

// Whether the mirror shows a run of 12 pixels or more in the asphalt below
// its horizon.
inline bool mirror_shows_asphalt(uint32_t asphalt)
{
    const vk_clip m = vk_build.mirror_clip;
    for (int y = m.y0 + img_get(P_mirror_top_row); y < m.y1; y++)
        for (int x = mirror_x0(), run = 0; x < mirror_x1() - 14; x++) {
            run = shown_colour(x, y) == asphalt ? run + 1 : 0;
            if (run >= 12)
                return true;
        }
    return false;
}

// What is wrong with the picture last presented as a picture of driving,
// or nothing: the checks that need no reference. The road view is not of
// one colour; the road lies where the road walk drew it, in the asphalt
// of its nearest step, with its edges beside it in front of the car;
// above the road's horizon lies the land, where the asphalt shows far
// less than in front of the car; the mirror shows asphalt below its own
// horizon; the cockpit is there in several colours, with its instruments'
// panel. The picture's variables are those of the frame it shows: the
// window is given a picture of the frame drawn last, and the next is drawn
// after.
inline std::string driving_frame_fault()
{
    const auto dash = [](int k) { return int16_t(img_get(P_dash_geometry, k)); };
    const shown_block cockpit(0, SCREEN_W, 112, SCREEN_H);
    if (cockpit.colours() < 3 || cockpit.commonest() >= 0.8)
        return "no cockpit";
    const shown_block panel(dash(0), dash(0) + dash(3) * vk_build.pixels_per_byte, dash(1), dash(1) + dash(2));
    if (panel.colours() < 2 || panel.commonest() >= 0.97)
        return "no instruments";
    // Once the car has left its lane far behind (as when it leaves the
    // road) the view may show nothing but the land.
    if (std::abs(int16_t(img_get(P_lateral)) - LANE) >= 400)
        return "";
    const vk_clip m = vk_build.mirror_clip;
    const auto in_mirror = [&](int x, int y) { return x >= mirror_x0() - 16 && y <= m.y1 + 2; };
    if (shown_block(0, SCREEN_W, 19, 112, in_mirror).commonest() >= 0.9)
        return "the road view in one colour";
    // The asphalt: the road buffer's clear colour, where the bottom rows
    // show it.
    uint32_t asphalt = 0;
    bool found = false;
    for (int y = 104; y < 111 && !found; y++)
        for (int x = 0; x < SCREEN_W && !found; x++)
            if (gfx_screen_pixel(x, y) == ROAD_COLOUR) {
                asphalt = shown_colour(x, y);
                found = true;
            }
    const int horizon = std::clamp<int>(img_get(P_main_top_row), 22, 96);
    const shown_block road(0, SCREEN_W, horizon, 111, in_mirror);
    if (!found || road.share(asphalt) < 0.1)
        return "no road in front of the car";
    if (road.share(asphalt) > 0.97)
        return "no edges beside the road";
    // The three rows below the roof are the first the land may show in,
    // where no scenery of the EGA game is drawn in the road's colour; the
    // land's patterns of the 2-bit games share their black with it.
    if (horizon >= 26 &&
        shown_block(0, SCREEN_W, 22, horizon, in_mirror).share(asphalt) > (VK_BUILD == VK_BUILD_EGA ? 0.15 : 0.9))
        return "no land above the road's horizon";
    if (!mirror_shows_asphalt(asphalt))
        return "no road in the mirror";
    return "";
}
