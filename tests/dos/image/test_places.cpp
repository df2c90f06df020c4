/*
 * Checks the table of memory addresses in places.def and the accessors that read and write mem
 * through it. The table is expanded into rows that carry both the EGA and the CGA column, so
 * either build tests both sets of addresses: first against values typed in by hand, then for
 * order, bounds and overlaps. The accessors work on one column, chosen by VK_BUILD; static_assert
 * checks their addresses and types, and the PlaceAccess tests check the bytes they leave in mem.
 * Names alone tie the hand-typed lists to the rows, so renaming a row means changing them too.
 */
#include "place.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every row with both columns, resolved the way the accessors resolve them.
struct row {
    const char* name;
    // Shape and place are both indexed by int(vk_col), so the order in VK_PLACE below must stay
    // EGA first, CGA second.
    vk_shape shape[2];  // by vk_col
    vk_at at[2];
};

// Turns each table entry into one row. The shape is asked for with each column in turn, because
// one role can have a different size in the two builds, such as line_bit_masks with 8 and 4 bytes.
#define VK_PLACE(role, ...)                           \
    {vkp_##role::name,                                \
     {vk_in<vkp_##role::type_t, vk_col::ega>::shape,  \
      vk_in<vkp_##role::type_t, vk_col::cga>::shape}, \
     {vkp_##role::at_ega, vkp_##role::at_cga}},
constexpr row rows[] = {
#include "places.def"
};
#undef VK_PLACE

constexpr vk_col cols[] = {vk_col::ega, vk_col::cga};
const char* col_name(vk_col c) { return c == vk_col::ega ? "EGA" : "CGA"; }

// A plain search by name that gives null when no row matches. The golden tests assert on that,
// while later tests use the result directly and so need their names to exist.
const row* find(const char* name)
{
    for (const row& r : rows)
        if (std::strcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

// Bytes a place is known to take: the stated size, or one element (or one
// byte) when the table leaves the size open.
uint32_t span(vk_shape s)
{
    // A size of 0 means the table leaves it open. The bounds and overlap tests still need at least
    // one byte, so they go on with the element size or 1.
    if (uint32_t n = vk_shape_bytes(s))
        return n;
    return s.el_size ? s.el_size : 1;
}

// ---- golden rows, typed in from the address table ---------------------------

constexpr vk_form D = vk_form::ds, S = vk_form::seg1000, B = vk_form::seg0040, N = vk_form::none;

// For a column whose form is none, the offset and size are placeholders and are not compared.
struct golden {
    const char* name;
    vk_form ega_form;
    uint16_t ega;
    vk_form cga_form;
    uint16_t cga;
    // Compared with vk_shape_bytes and not with span, so an open size must really be reported as
    // 0.
    uint32_t ega_bytes, cga_bytes;  // 0: size not stated
};

// A sample covering all four forms, rows found in one build only, and rows whose size is open or
// differs between the builds.
const golden goldens[] = {
    {"timer_ticks", D, 0x642A, D, 0x63E8, 2, 2},
    {"snd_stream", D, 0x642C, D, 0x63EA, 4, 4},
    {"loop_counters", D, 0x6440, D, 0x63FE, 6, 6},
    {"deadline_length", D, 0x650E, D, 0x64CC, 2, 2},
    {"scan_drive_table", D, 0x63B9, D, 0x6377, 11, 11},
    {"joy_state", D, 0x6A43, D, 0x6905, 1, 1},
    {"cache_table", D, 0x7D38, D, 0xD1A2, 480, 480},
    {"runtime_rand_seed", D, 0x707A, D, 0x6F3C, 4, 4},
    {"lzw_bits", D, 0x7474, N, 0, 2, 2},
    {"unpack_out", D, 0x809C, N, 0, 4, 4},
    {"intro_car_names", D, 0x0148, D, 0x0154, 132, 132},
    {"score", D, 0x8098, D, 0xD4FC, 4, 4},
    {"bios_equipment_word", B, 0x0010, B, 0x0010, 2, 2},
    {"default_palette", D, 0x637C, N, 0, 17, 17},
    {"buffer_pool_top", S, 0x528E, S, 0x4F61, 2, 2},
    {"screen_descriptor", S, 0x5A7C, S, 0x5750, 24, 24},
    {"line_bit_masks", S, 0x85CD, S, 0x6D93, 8, 4},
    {"dissolve_masks", S, 0x7633, S, 0x6344, 8, 8},
    {"grab_plane_index", S, 0x8BCC, N, 0, 16, 16},
    {"scores_demo_text", D, 0x03B2, D, 0x03A8, 0, 0},
    {"showroom_archive_name", D, 0x7F46, D, 0xD3AC, 30, 30},
    {"car_block", D, 0x268F, D, 0x2662, 1238, 1238},
    {"stage_index", D, 0x7B16, D, 0xCF88, 2, 2},
    {"speed", D, 0x0927, D, 0x090F, 2, 2},
    {"pedal", D, 0x0A79, D, 0x0A61, 1, 1},
    {"police_lateral_table", D, 0x0A46, D, 0x0A2E, 49, 49},
    {"persp_thresholds", D, 0x24D4, D, 0x24A7, 94, 94},
    {"main_top_row", D, 0x19CD, D, 0x19A0, 1, 1},
    {"span_phase", D, 0x1463, D, 0x1436, 2, 2},
    {"dash_bits", D, 0x1459, N, 0, 8, 8},
    {"speedo_table", D, 0x2809, D, 0x27DC, 322, 322},
    {"hand_saved_x", D, 0x08F0, D, 0x08D8, 2, 2},
    {"herc_crtc_text", N, 0, D, 0x6628, 12, 12},
    {"bios_video_mode", B, 0x0049, B, 0x0049, 1, 1},
    {"line_left_counts", N, 0, S, 0x6D8B, 4, 4},
    {"glyph_row_expansion", N, 0, D, 0x66E8, 512, 512},
    {"near_data_name", N, 0, D, 0x0063, 0, 0},
    {"herc_flag", N, 0, D, 0x0096, 2, 2},
    {"cga_dash_masks", N, 0, D, 0x1430, 4, 4},
};

TEST(Places, GoldenRowsMatchTheTable)
{
    for (const golden& g : goldens) {
        SCOPED_TRACE(g.name);
        const row* r = find(g.name);
        ASSERT_NE(r, nullptr);
        const vk_form forms[2] = {g.ega_form, g.cga_form};
        const uint16_t offs[2] = {g.ega, g.cga};
        const uint32_t bytes[2] = {g.ega_bytes, g.cga_bytes};
        for (vk_col c : cols) {
            SCOPED_TRACE(col_name(c));
            const int i = int(c);
            EXPECT_EQ(r->at[i].form, forms[i]);
            if (forms[i] == N)
                continue;
            // Only the first offset is compared here; rows with several places have their own test
            // below.
            EXPECT_EQ(r->at[i].off[0], offs[i]);
            EXPECT_EQ(vk_shape_bytes(r->shape[i]), bytes[i]);
        }
    }
}

// One column of a row with the full list of its offsets, because the number of places can differ
// too: scenery_archives has three in EGA and one in CGA.
struct golden_parts {
    const char* name;
    vk_col col;
    std::vector<uint16_t> offs;
};

TEST(Places, GoldenMultiPlaceRows)
{
    // clang-format off
    const golden_parts cases[] = {
        {"name_entry_texts", vk_col::ega, {0x02F4, 0x030E, 0x032C}},
        {"name_entry_texts", vk_col::cga, {0x02EA, 0x0304, 0x0322}},
        {"scenery_archives", vk_col::ega, {0x7B1C, 0x7B20, 0x7B26}},
        {"scenery_archives", vk_col::cga, {0xCF8E}},
        {"sprite_name_lists", vk_col::ega, {0x0B16, 0x0CEB, 0x0DB4, 0x0EFD, 0x0F62}},
        {"sprite_name_lists", vk_col::cga, {0x0AFE, 0x0CCF, 0x0EE0, 0x0F45}},
        {"credits_texts", vk_col::ega, {0x03EA, 0x03F8, 0x0411, 0x0418, 0x042B, 0x0445, 0x0454, 0x0461,
                                        0x046C, 0x047A, 0x0484, 0x0491, 0x049C, 0x04A9, 0x04B7, 0x04C0,
                                        0x04CE}},
        {"cockpit_pictures", vk_col::ega, {0x1383, 0x13DB}},
    };
    // clang-format on
    for (const golden_parts& g : cases) {
        SCOPED_TRACE(std::string(g.name) + " " + col_name(g.col));
        const row* r = find(g.name);
        ASSERT_NE(r, nullptr);
        const vk_at& a = r->at[int(g.col)];
        // Must hold before the loop, which reads as many offsets as the expected list has.
        ASSERT_EQ(a.count, g.offs.size());
        for (size_t k = 0; k < g.offs.size(); ++k)
            EXPECT_EQ(a.off[k], g.offs[k]) << k;
    }
}

// ---- invariants over every row of both columns ---------------------------------

TEST(Places, NamesUniqueAndEveryRowInSomeBuild)
{
    // The address table's 368 rows, and the unconfirmed places added for
    // roles it lacks: sound_engine_loop and car_archive_name.
    EXPECT_EQ(std::size(rows), 368u + 2u);
    for (size_t i = 0; i < std::size(rows); ++i) {
        // A row that is absent from both columns could not be reached by either build.
        EXPECT_TRUE(rows[i].at[0].form != N || rows[i].at[1].form != N) << rows[i].name;
        // Starting at i + 1 compares each pair once and no row with itself.
        for (size_t j = i + 1; j < std::size(rows); ++j)
            EXPECT_STRNE(rows[i].name, rows[j].name);
    }
}

TEST(Places, EveryPlaceFitsItsSegmentAndTheImage)
{
    for (const row& r : rows)
        for (vk_col c : cols) {
            const vk_at& a = r.at[int(c)];
            const uint32_t n = span(r.shape[int(c)]);
            SCOPED_TRACE(std::string(r.name) + " " + col_name(c));
            if (a.form == N) {
                // The loops over places rely on this: a count of 0 is how an absent row drops out
                // of the overlap test.
                EXPECT_EQ(a.count, 0);
                continue;
            }
            ASSERT_GE(a.count, 1);
            for (int k = 0; k < a.count; ++k) {
                if (k > 0) {
                    // Strictly rising offsets also rule out the same place being listed twice.
                    EXPECT_GT(a.off[k], a.off[k - 1]) << "places listed out of order";
                }
                const uint32_t lin = vk_at_lin(a, c, k);
                if (a.form == B) {
                    // The BIOS data area is the 0x100 bytes from 0x400, outside the loaded image,
                    // so the image bounds below do not apply to it.
                    EXPECT_LE(a.off[k] + n, 0x100u) << "outside the BIOS data area";
                    continue;
                }
                // Ending exactly at 0x10000 is allowed, since the last byte is then at 0xFFFF.
                EXPECT_LE(a.off[k] + n, 0x10000u) << "runs past its segment";
                EXPECT_GE(lin, 0x10000u);
                // The upper bound is the end of the 64 KB data segment: 0x1C9A0 + 0x10000 =
                // 0x2C9A0 for EGA. Places in the code segment must lie below it as well.
                EXPECT_LE(lin + n, uint32_t(vk_col_dgroup(c)) * 16 + 0x10000);
            }
        }
}

// Where the table's own widths make two rows overlap, with the reason. Rows
// inside car_block are its fields and are checked against their stated
// offsets below instead.
struct allowed_overlap {
    const char* a;
    // One place can run over several neighbours. gate_moves starts at car_block + 124 and its 256
    // stated bytes reach + 380, past gate_gears at 268, torque_curve at 284, instrument_flag at
    // 364 and speedo_table at 378.
    std::vector<const char*> b;
    const char* why;
};
// clang-format off
const allowed_overlap allowed[] = {
    {"pedal_by_code", {"shift_by_code"}, "16 bytes stated, the next table 9 bytes on"},
    {"shift_by_code", {"drag_table"}, "16 bytes stated, the next table 9 bytes on"},
    {"gate_moves", {"gate_gears", "torque_curve", "instrument_flag", "speedo_table"},
     "16 x 16 stated, only 9 directions before gate_gears"},
    {"torque_curve", {"instrument_flag"}, "entry 80 shares its byte with the flag"},
    {"persp_values", {"persp_thresholds"}, "46 words stated, 45 before the thresholds"},
    {"hand_dx_table", {"hand_dy_table"}, "61 bytes stated, 60 before the y table"},
    {"colour_words", {"buffer_pool_full_text"}, "16 words stated, 4 before the text (CGA)"},
};
// clang-format on

bool overlap_allowed(const char* x, const char* y)
{
    // The order of the two names does not matter, because callers pass them in table order and not
    // in address order.
    for (const allowed_overlap& o : allowed)
        for (const char* b : o.b)
            if ((!std::strcmp(o.a, x) && !std::strcmp(b, y)) || (!std::strcmp(o.a, y) && !std::strcmp(b, x)))
                return true;
    return false;
}

struct extent {
    const char* name;
    // Linear addresses; hi is one past the last byte, so extents that merely touch do not overlap.
    uint32_t lo, hi;
};

// Gives one extent for each place, so a row with several places appears several times under the
// same name.
std::vector<extent> extents(vk_col c)
{
    std::vector<extent> v;
    for (const row& r : rows) {
        const vk_at& a = r.at[int(c)];
        for (int k = 0; k < a.count; ++k) {
            const uint32_t lin = vk_at_lin(a, c, k);
            v.push_back({r.name, lin, lin + span(r.shape[int(c)])});
        }
    }
    return v;
}

bool inside(const extent& e, const extent& box) { return e.lo >= box.lo && e.hi <= box.hi; }

TEST(Places, NoUndocumentedOverlaps)
{
    // Collected over both columns, because an overlap may exist in one build only, as with
    // colour_words in CGA.
    std::vector<std::string> seen;  // allowed pairs that do overlap somewhere
    for (vk_col c : cols) {
        const std::vector<extent> v = extents(c);
        // Found before the pairs are compared, because the rules below ask for every pair whether
        // its members lie inside the car block.
        extent car = {};
        for (const extent& e : v)
            if (!std::strcmp(e.name, "car_block"))
                car = e;
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i + 1; j < v.size(); ++j) {
                const extent &x = v[i], &y = v[j];
                if (x.lo >= y.hi || y.lo >= x.hi)
                    continue;
                EXPECT_STRNE(x.name, y.name) << "two places of one row overlap";
                if (!std::strcmp(x.name, "car_block") || !std::strcmp(y.name, "car_block")) {
                    // The block's fields overlap it by design, but a place that only straddles one
                    // of its edges fails here.
                    EXPECT_TRUE(inside(x, car) && inside(y, car)) << x.name << " " << y.name;
                    continue;
                }
                // Being on the list is not enough: a pair with one member inside the car block and
                // the other outside it is refused.
                const bool ok = overlap_allowed(x.name, y.name) && inside(x, car) == inside(y, car);
                EXPECT_TRUE(ok) << col_name(c) << ": " << x.name << " overlaps " << y.name;
                if (ok)
                    seen.push_back(std::string(x.name) + "/" + y.name);
            }
    }
    // The allow-list must not outlive the overlaps it excuses.
    for (const allowed_overlap& o : allowed)
        for (const char* b : o.b) {
            // The names were stored in table order, so both orders are counted.
            const bool found = std::count(seen.begin(), seen.end(), std::string(o.a) + "/" + b) +
                                   std::count(seen.begin(), seen.end(), std::string(b) + "/" + o.a) >
                               0;
            EXPECT_TRUE(found) << o.a << "/" << b << " no longer overlaps";
        }
}

// The rows that the table describes as "car block +n", at their offsets
// (typed in by hand); nothing else may lie inside the block.
TEST(Places, CarBlockFieldsAtTheirOffsets)
{
    // clang-format off
    const std::pair<const char*, uint16_t> fields[] = {
        {"top_gear", 0},        {"rpm_limit", 4},     {"skid_limit", 8},     {"skid_slide", 10},
        {"wheel_x", 12},        {"wheel_y", 14},      {"gear_ratios", 18},   {"lever_targets", 32},
        {"gate_moves", 124},    {"gate_gears", 268},  {"torque_curve", 284}, {"instrument_flag", 364},
        {"speedo_table", 378},  {"tach_table", 808},
    };
    // clang-format on
    const row* car = find("car_block");
    for (vk_col c : cols) {
        const uint16_t base = car->at[int(c)].off[0];
        // For speedo_table this is 0x268F + 378 = 0x2809 in EGA and 0x2662 + 378 = 0x27DC in CGA,
        // the same offsets as in the golden rows.
        for (const auto& [name, off] : fields)
            EXPECT_EQ(find(name)->at[int(c)].off[0], base + off) << name << " " << col_name(c);
        for (const row& r : rows) {
            const vk_at& a = r.at[int(c)];
            // Passes over the block itself and whatever starts outside its 1238 bytes. Offsets
            // compare only within one segment, hence the test for the data segment form.
            if (a.form != D || &r == car || a.off[0] < base || a.off[0] >= base + 1238)
                continue;
            EXPECT_TRUE(std::any_of(std::begin(fields), std::end(fields),
                                    [&](const auto& f) { return !std::strcmp(f.first, r.name); }))
                << r.name << " lies inside car_block";
        }
    }
}

// Places the table defines as entries of another table.
TEST(Places, EntriesOfOtherTables)
{
    for (vk_col c : cols) {
        SCOPED_TRACE(col_name(c));
        const int i = int(c);
        // The divisors are 16-bit words, so entry 85 lies 170 bytes behind the base. The three
        // divisors checked here are entries of that table and share its memory.
        const uint16_t notes = find("note_divisors")->at[i].off[0];
        EXPECT_EQ(find("engine_divisor")->at[i].off[0], notes + 2 * 85);
        EXPECT_EQ(find("squeal_divisor")->at[i].off[0], notes + 2 * 86);
        EXPECT_EQ(find("note87_divisor")->at[i].off[0], notes + 2 * 87);

        const uint16_t sprites = find("sprite_table")->at[i].off[0];
        // Counted in table entries of 4 bytes. The second cockpit picture comes 22 entries later,
        // which is 88 bytes: 0x1383 + 0x58 = 0x13DB in EGA.
        const int list = c == vk_col::ega ? 249 : 248;  // cockpit list start
        const vk_at& cockpit = find("cockpit_pictures")->at[i];
        EXPECT_EQ(cockpit.off[0], sprites + 4 * list);
        EXPECT_EQ(cockpit.off[1], sprites + 4 * (list + 22));

        const uint16_t speed = find("speed")->at[i].off[0];
        EXPECT_EQ(speed + 1, c == vk_col::ega ? 0x0928 : 0x0910);  // the stated high byte
    }
    // Only the EGA column is compared, because game_over_pictures has no place in CGA.
    const uint16_t sprites = find("sprite_table")->at[0].off[0];
    EXPECT_EQ(find("game_over_pictures")->at[0].off[0], sprites + 4 * 36);
    EXPECT_EQ(find("game_over_pictures")->at[1].form, N);
}

// ---- accessors (this binary is one build) -----------------------------------------

#if VK_BUILD == VK_BUILD_EGA
static_assert(VK_COL == vk_col::ega);
// The data segment base is 0x1C9A * 16 = 0x1C9A0. As static assertions these also prove that the
// accessors can be used in constant expressions.
static_assert(VK_ADDR(timer_ticks) == 0x1C9A0 + 0x642A);
// Code segment places count from 0x1000 * 16 and BIOS places from 0x40 * 16, so 0x528E becomes
// 0x1528E and 0x49 becomes 0x449.
static_assert(img_addr(P_buffer_pool_top) == 0x1528E);
static_assert(img_addr(P_bios_video_mode) == 0x449);
static_assert(img_off(P_car_name_pool) == 0x7F64);
static_assert(img_ptr(P_hand_save) == far_make(0x1C9A, 0x08C0));
static_assert(img_ptr(P_screen_descriptor) == vk_build.screen_target);
static_assert(img_size(P_showroom_archive_name) == 30 && img_size(P_car_block) == 1238);
// An open size shows as 0, so callers cannot use img_size as a length for such rows.
static_assert(img_size(P_credits_texts) == 0 && img_size(P_line_bit_masks) == 8);
static_assert(img_ds(0x0045) == img_addr(P_first_archive_name));
static_assert(img_parts(P_scenery_archives)[2] == 0x1C9A0 + 0x7B26);
// A row with a single place can be walked like one with several.
static_assert(img_parts(P_timer_ticks).size() == 1);
#else
static_assert(VK_COL == vk_col::cga);
// The same checks with the CGA data segment, 0x1A8A. Offsets differ from EGA, while the code
// segment and BIOS bases stay the same.
static_assert(VK_ADDR(timer_ticks) == 0x1A8A0 + 0x63E8);
static_assert(img_addr(P_buffer_pool_top) == 0x14F61);
static_assert(img_addr(P_bios_video_mode) == 0x449);
static_assert(img_off(P_car_name_pool) == 0xD3CA);
static_assert(img_ptr(P_hand_save) == far_make(0x1A8A, 0x08C0));
static_assert(img_ptr(P_screen_descriptor) == vk_build.screen_target);
static_assert(img_size(P_showroom_archive_name) == 30 && img_size(P_car_block) == 1238);
static_assert(img_size(P_credits_texts) == 0 && img_size(P_line_bit_masks) == 4);
static_assert(img_ds(0x0045) == img_addr(P_first_archive_name));
static_assert(img_parts(P_sprite_name_lists)[3] == 0x1A8A0 + 0x0F45);
static_assert(img_parts(P_timer_ticks).size() == 1);
#endif

// The result type fixes width and sign. Changing a row's type would silently change arithmetic on
// its value, so one row of each kind is pinned here.
static_assert(std::is_same_v<decltype(img_get(P_gear)), uint8_t>);
static_assert(std::is_same_v<decltype(img_get(P_pedal)), int8_t>);
static_assert(std::is_same_v<decltype(img_get(P_timer_ticks)), uint16_t>);
static_assert(std::is_same_v<decltype(img_get(P_lateral)), int16_t>);
static_assert(std::is_same_v<decltype(img_get(P_runtime_rand_seed)), uint32_t>);
static_assert(std::is_same_v<decltype(img_get(P_score)), int32_t>);
static_assert(std::is_same_v<decltype(img_get(P_picture_buffer)), farptr>);
static_assert(std::is_same_v<decltype(img_get(P_loop_counters, 0)), int16_t>);
static_assert(std::is_same_v<decltype(img_get(P_police_handlers, 0)), uint16_t>);

// Copies raw bytes from mem by a pair of pointers, so the tests can see byte order and writes that
// go too far without using the accessors.
std::vector<uint8_t> bytes_at(uint32_t lin, size_t n) { return {mem + lin, mem + lin + n}; }

class PlaceAccess : public ::testing::Test {
protected:
    // The fill makes stray writes visible: a byte that should not be touched must still read 0xAA.
    void SetUp() override { std::memset(mem, 0xAA, MEM_SIZE); }
};

TEST_F(PlaceAccess, ScalarsAreLittleEndianWithTheirWidthAndSign)
{
    img_set(P_timer_ticks, 0x1234);
    // Reads one byte more than the place has, to show that a 16-bit store stops after two.
    EXPECT_EQ(bytes_at(VK_ADDR(timer_ticks), 3), (std::vector<uint8_t>{0x34, 0x12, 0xAA}));
    img_set(P_timer_ticks, 0xFFFF);
    img_set(P_timer_ticks, img_get(P_timer_ticks) + 1);  // wraps at 16 bits
    EXPECT_EQ(img_get(P_timer_ticks), 0);

    img_set(P_lateral, -117);
    // -117 is 0xFF8B in 16 bits, stored low byte first.
    EXPECT_EQ(bytes_at(VK_ADDR(lateral), 2), (std::vector<uint8_t>{0x8B, 0xFF}));
    EXPECT_EQ(img_get(P_lateral), -117);

    img_set(P_pedal, -3);
    EXPECT_EQ(bytes_at(VK_ADDR(pedal), 2), (std::vector<uint8_t>{0xFD, 0xAA}));
    EXPECT_EQ(img_get(P_pedal), -3);
    // 300 is 0x12C, and its low byte 0x2C is 44.
    img_set(P_gear, 300);  // an 8-bit place keeps the low byte
    EXPECT_EQ(img_get(P_gear), 44);

    img_set(P_runtime_rand_seed, 0x89ABCDEFu);
    EXPECT_EQ(bytes_at(VK_ADDR(runtime_rand_seed), 5), (std::vector<uint8_t>{0xEF, 0xCD, 0xAB, 0x89, 0xAA}));
    EXPECT_EQ(img_get(P_runtime_rand_seed), 0x89ABCDEFu);
    img_set(P_score, -2);
    EXPECT_EQ(bytes_at(VK_ADDR(score), 4), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(img_get(P_score), -2);
}

TEST_F(PlaceAccess, FarPointersInBothWordOrders)
{
    img_set(P_picture_buffer, far_make(0xA000, 0x1234));
    // Here the offset word comes first and the segment second, the usual order of a far pointer in
    // memory.
    EXPECT_EQ(bytes_at(VK_ADDR(picture_buffer), 4), (std::vector<uint8_t>{0x34, 0x12, 0x00, 0xA0}));
    EXPECT_EQ(img_get(P_picture_buffer), far_make(0xA000, 0x1234));

    img_set(P_snd_stream, far_make(0x2D00, 0x0010));
    // This place holds the segment first. Code that reads it as an ordinary far pointer would swap
    // the two halves.
    EXPECT_EQ(bytes_at(VK_ADDR(snd_stream), 4), (std::vector<uint8_t>{0x00, 0x2D, 0x10, 0x00}));
    EXPECT_EQ(img_get(P_snd_stream), far_make(0x2D00, 0x0010));
}

TEST_F(PlaceAccess, TableElements)
{
    EXPECT_EQ(img_at(P_loop_counters, 2), VK_ADDR(loop_counters) + 4);
    img_set(P_loop_counters, 2, -1);
    img_set(P_loop_counters, 1, 7);
    EXPECT_EQ(img_get(P_loop_counters, 2), -1);
    EXPECT_EQ(img_get(P_loop_counters, 1), 7);
    // Elements are two bytes each, and the untouched element 0 shows that the index was not off by
    // one.
    EXPECT_EQ(bytes_at(VK_ADDR(loop_counters), 6), (std::vector<uint8_t>{0xAA, 0xAA, 0x07, 0x00, 0xFF, 0xFF}));

    img_set(P_steer_by_code, 5, -9);
    EXPECT_EQ(mem[VK_ADDR(steer_by_code) + 5], 0xF7);
    EXPECT_EQ(img_get(P_steer_by_code, 5), 247);  // the stated bytes are unsigned

    // Records are reached by address only.
    EXPECT_EQ(img_at(P_buffer_slots, 3), VK_ADDR(buffer_slots) + 12);
    EXPECT_EQ(img_at(P_finish_texts, 1), VK_ADDR(finish_texts) + 34);
}

TEST_F(PlaceAccess, ElementOffsetsWrapInsideTheSegment)
{
    // As 16-bit code computes them: index -1 is the word below the base, and
    // an index that carries past 64 KB comes back into the same segment.
    EXPECT_EQ(img_at(P_glyph_sprites, -1), VK_ADDR(glyph_sprites) - 2);
    // With 2-byte elements, index 0x8000 adds exactly 0x10000, which vanishes in 16 bits and
    // leaves the base.
    EXPECT_EQ(img_at(P_glyph_sprites, 0x8000), VK_ADDR(glyph_sprites));
#if VK_BUILD == VK_BUILD_EGA
    // The names are counted in bytes, so this index brings the offset to exactly 0x10000. It wraps
    // to 0, the start of the data segment, and not to the segment's end.
    EXPECT_EQ(img_at(P_car_name_pool, 0x10000 - 0x7F64), 0x1C9A0u);
#else
    EXPECT_EQ(img_at(P_car_name_pool, 0x10000 - 0xD3CA), 0x1A8A0u);
#endif
}

TEST_F(PlaceAccess, RowsWithSeveralPlaces)
{
#if VK_BUILD == VK_BUILD_EGA
    const auto texts = img_parts(P_name_entry_texts);
    // Checked first, since the lines below index the parts directly.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], img_ds(0x02F4));
    EXPECT_EQ(texts[1], img_ds(0x030E));
    EXPECT_EQ(texts[2], img_ds(0x032C));
    EXPECT_EQ(img_parts(P_credits_texts).size(), 17u);
#else
    const auto lists = img_parts(P_sprite_name_lists);
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[0], img_ds(0x0AFE));
    EXPECT_EQ(lists[2], img_ds(0x0EE0));
    // The CGA column lists one place for the credits where EGA has 17, so callers must go by the
    // size of the parts and not by a fixed count.
    EXPECT_EQ(img_parts(P_credits_texts).size(), 1u);
#endif
}

}  // namespace
