// The driving view's shapes, found by tag in the car's dashboard shape file
// and in the road shape file, with their masks made in the stage's arena.
// Tables are filled at the program's own places: a run of longs, each the
// address find_shape gave (0 for a missing tag).

#include "cockpit.h"
#include "frame.h"
#include "shape.h"
#include "var.h"

#include <initializer_list>

namespace {

// Looks up shapes by four-letter tag in two shape files and stores their addresses as longs in
// tables that the drawing code indexes. Masks come second: mask_run reads a table of shape
// addresses back from memory and writes a parallel table of mask addresses, so a table must be
// filled before it is masked. load_road_shapes runs load_cockpit_shapes first and then works
// through the road file, so one call does both. V_dash_shapes, V_road_shapes and V_drive_arena
// must hold their values beforehand.
constexpr uint32_t SHAPE_BASE = COCKPIT_SHAPE_BASE;
// In bytes: five longs take 5 x 4 = 20, so a set with its masks spans 40, which is also the
// spacing of the addresses in car_dst.
constexpr int SET_MASKS = 20;  // a set's masks follow its five shapes
constexpr int CENTRE_POSE = 2;

// The traffic car sets: the first tag of each and where the set lies, from
// SHAPE_BASE.
constexpr const char* car_names[12] = {"rig0", "trk0", "sed0", "sdr0", "rx70", "x7r0",
                                       "vnf0", "vnr0", "sed0", "sdr0", "sed0", "sdr0"};
// Entry c belongs to car_names[c]. The sets are not in address order, and sed0 and sdr0 come three
// times, each time with a place and masks of their own.
constexpr uint32_t car_dst[12] = {11234, 11274, 11314, 11354, 11634, 11674,
                                  11394, 11434, 11474, 11514, 11554, 11594};

constexpr const char* sign_names[6] = {"ntr0", "ntl0", "twt0", "sp30", "sp50", "sp60"};

// Packs the first character into the top byte, so adding 1 to a tag steps its last character:
// "rig0" + 1 is "rig1". find_run depends on this.
constexpr uint32_t tag(const char* t)
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

// mask_run takes offsets and adds SHAPE_BASE back. The arithmetic is unsigned, so an address below
// SHAPE_BASE wraps here and comes out right after that addition.
uint32_t offset(uint32_t address) { return address - SHAPE_BASE; }

// count shapes under the tags first, first + 1, ... into the longs at at.
void find_run(uint32_t file, uint32_t first, int count, uint32_t at)
{
    for (int i = 0; i < count; ++i) amem_wr32(at + 4 * uint32_t(i), find_shape(file, first + uint32_t(i)));
}

// For tags that do not count up by one, such as tcmC between tcm1 and tcm2; the order of the list
// is the order of the table.
void find_list(uint32_t file, std::initializer_list<const char*> tags, uint32_t at)
{
    for (const char* t : tags) {
        amem_wr32(at, find_shape(file, tag(t)));
        at += 4;
    }
}

void find_one(uint32_t file, const char* t, uint32_t shape_at, uint32_t mask_at)
{
    const uint32_t shape = find_shape(file, tag(t));
    amem_wr32(shape_at, shape);
    amem_wr32(mask_at, make_mask(var_get(V_drive_arena), shape));
}

// A set of five shapes with its masks behind it.
void find_set(uint32_t file, uint32_t first, uint32_t at)
{
    find_run(file, first, 5, at);
    mask_run(5, offset(at) + SET_MASKS, offset(at));
}

// Four shapes, the fifth repeating the fourth.
void find_four(uint32_t file, const char* first, uint32_t at)
{
    // The size classes in road_queue.cpp reach byte offset 16, so the fifth long must hold
    // something to draw even where the file supplies four shapes.
    find_run(file, tag(first), 4, at);
    amem_wr32(at + 16, amem_rd32(at + 12));
}

// Digits "xyz0" to "xyz9" under the first three letters of a tag.
void find_digits(uint32_t file, uint32_t name, uint32_t at)
{
    // The last character of name is replaced by '0', so whatever it was has no effect; digit d
    // then lies at at + 4 * d.
    find_run(file, (name & 0xFFFFFF00u) | '0', 10, at);
}

// Gives a pose without a shape the centre pose's shape together with its mask, so the two stay a
// matching pair. If the centre itself is missing, the empty poses stay 0.
void pose_fallbacks(uint32_t shapes, uint32_t masks)
{
    const uint32_t centre = amem_rd32(shapes + 4 * CENTRE_POSE), centre_mask = amem_rd32(masks + 4 * CENTRE_POSE);
    for (uint32_t p = 0; p < 5; ++p) {
        if (amem_rd32(shapes + 4 * p) != 0) continue;
        amem_wr32(shapes + 4 * p, centre);
        amem_wr32(masks + 4 * p, centre_mask);
    }
}

}  // namespace

// dst and src are byte offsets from SHAPE_BASE, not addresses. The shape longs at src must already
// be written.
void mask_run(int count, uint32_t dst, uint32_t src)
{
    const uint32_t arena = var_get(V_drive_arena);
    for (int i = 0; i < count; ++i) {
        const uint32_t k = 4 * uint32_t(i);
        amem_wr32(SHAPE_BASE + dst + k, make_mask(arena, amem_rd32(SHAPE_BASE + src + k)));
    }
}

void load_cockpit_shapes()
{
    const uint32_t file = var_get(V_dash_shapes);
    int i = 0;
    for (const char* t : {"hood", "roof", "post", "mirr"}) {
        // The counter i has to keep step with the tags, as row i of cockpit_overlays gives the
        // shape's place and then the mask's.
        find_one(file, t, SHAPE_BASE + cockpit_overlays[i][0], SHAPE_BASE + cockpit_overlays[i][1]);
        ++i;
    }
    find_list(file, {"tcm0", "tcm1", "tcmC", "tcm2", "tcm3"}, var_addr(V_pose_overlay_a));
    find_list(file, {"spm0", "spm1", "spmC", "spm2", "spm3"}, var_addr(V_pose_overlay_b));
    if (var_get(V_gauge_kind) == 0) {
        find_digits(file, var_get(V_rpm_digit_tag), var_addr(V_rpm_digits));
        find_digits(file, var_get(V_speed_digit_tag), var_addr(V_speed_digits));
        var_set(V_gauge_back_shape, find_shape(file, tag("inst")));
        var_set(V_speed_bar_shape, find_shape(file, tag("sped")));
        var_set(V_rpm_bar_shape, find_shape(file, tag("tach")));
        // These masks are made for gauge kind 0, from the two pose lists filled above.
        mask_run(5, offset(var_addr(V_pose_overlay_a_masks)), offset(var_addr(V_pose_overlay_a)));
        mask_run(5, offset(var_addr(V_pose_overlay_b_masks)), offset(var_addr(V_pose_overlay_b)));
    }
    var_set(V_knob_shape, find_shape(file, tag("gnob")));
    var_set(V_gate_shape, find_shape(file, tag("gbox")));
    find_run(file, tag("whl0"), 4, var_addr(V_wheel_pose_shapes));
    find_run(file, tag("rad0"), 6, var_addr(V_radar_lamp_shapes));
    mask_run(6, offset(var_addr(V_radar_lamp_masks)), offset(var_addr(V_radar_lamp_shapes)));

    var_set(V_pose_overlay_a_now, var_get(V_pose_overlay_a, CENTRE_POSE));
    var_set(V_pose_overlay_b_now, var_get(V_pose_overlay_b, CENTRE_POSE));
    // Must come after the mask runs, because the centre mask they made is what gets copied.
    pose_fallbacks(var_addr(V_pose_overlay_a), var_addr(V_pose_overlay_a_masks));
    pose_fallbacks(var_addr(V_pose_overlay_b), var_addr(V_pose_overlay_b_masks));
}

void load_road_shapes()
{
    load_cockpit_shapes();
    const uint32_t file = var_get(V_road_shapes);
    find_list(file, {"cldA", "cldB", "cld0", "cld1"}, var_addr(V_cloud_shapes));
    mask_run(4, offset(var_addr(V_cloud_masks)), offset(var_addr(V_cloud_shapes)));
    find_run(file, tag("pst1"), 4, var_addr(V_post_shapes));
    mask_run(4, offset(var_addr(V_post_masks)), offset(var_addr(V_post_shapes)));
    find_run(file, tag("rckA"), 8, var_addr(V_scenery_b_shapes));
    mask_run(7, offset(var_addr(V_scenery_b_masks)), offset(var_addr(V_scenery_b_shapes)));

    int set = 0;
    for (const char* t : {"oil0", "pot0", "gra0"}) find_set(file, tag(t), var_at(V_patch_shape_sets, set++));
    set = 0;
    for (const char* t : sign_names) find_set(file, tag(t), var_at(V_sign_shape_sets, set++));
    // Sets 6 to 10, after the six of sign_names, repeat one sign; each has its own masks. The next
    // loop goes on with sets 11 and 12.
    for (int k = 0; k < 5; ++k) find_set(file, tag("gas0"), var_at(V_sign_shape_sets, set++));
    for (const char* t : {"pas0", "mrg0"}) find_set(file, tag(t), var_at(V_sign_shape_sets, set++));
    find_run(file, tag("gsr0"), 2, var_addr(V_sign_back_shapes));
    mask_run(2, offset(var_addr(V_sign_back_masks)), offset(var_addr(V_sign_back_shapes)));
    find_list(file, {"pol0", "pol1", "pol2", "pol3", "pol4", "rpl0", "rpl1"}, var_addr(V_sign_post_shapes));
    mask_run(7, offset(var_addr(V_sign_post_masks)), offset(var_addr(V_sign_post_shapes)));

    for (int c = 0; c < 12; ++c) find_set(file, tag(car_names[c]), SHAPE_BASE + car_dst[c]);
    const uint32_t police = var_at(V_police_shape_sets, 0);
    find_four(file, "cop0", police);
    // find_four makes no masks, so they are made here, once the repeated fifth shape is in place.
    mask_run(5, offset(police) + SET_MASKS, offset(police));
    // The light and brake tables get no masks, since draw_car puts them on screen with an
    // exclusive-or that needs none.
    find_four(file, "cpl0", var_addr(V_police_light_shapes_mirror));
    find_set(file, tag("cpr0"), var_at(V_police_shape_sets, 1));
    find_run(file, tag("clr0"), 5, var_addr(V_police_light_shapes));
    // Entries 3 and 4 serve the two largest size classes, at byte offsets 12 and 16; the smaller
    // classes are not filled here.
    var_set(V_police_brake_shapes, 4, find_shape(file, tag("cpb4")));
    var_set(V_police_brake_shapes, 3, find_shape(file, tag("cpb3")));

    find_one(file, "clf0", var_addr(V_cliff_shape), var_addr(V_cliff_mask));
    find_run(file, tag("wed0"), 4, var_addr(V_scenery_a_shapes));
    mask_run(4, offset(var_addr(V_scenery_a_masks)), offset(var_addr(V_scenery_a_shapes)));
    find_run(file, tag("linA"), 4, var_addr(V_scenery_c_shapes));
    mask_run(4, offset(var_addr(V_scenery_c_masks)), offset(var_addr(V_scenery_c_shapes)));
    find_one(file, "bug1", var_addr(V_insect_shape), var_addr(V_insect_mask));
    // The same tag again, for a second pair of variables with a mask from its own make_mask call.
    find_one(file, "bug1", var_addr(V_insect_shape_b), var_addr(V_insect_mask_b));
    find_run(file, tag("bugA"), 4, var_addr(V_insect_splat_shapes));
    mask_run(4, offset(var_addr(V_insect_splat_masks)), offset(var_addr(V_insect_splat_shapes)));
    find_one(file, "tick", var_addr(V_ticket_shape), var_addr(V_ticket_mask));
    find_one(file, "game", var_addr(V_game_over_shape), var_addr(V_game_over_mask));
}
