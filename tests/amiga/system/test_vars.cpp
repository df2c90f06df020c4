#include "amem.h"
#include "var.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct row {
    const char* name;
    uint32_t addr;
    av_shape shape;
};

#define AV_VAR(role, type, address) {#role, var_addr(V_##role), decltype(V_##role)::type_t::shape},
const row rows[] = {
#include "vars.def"
};
#undef AV_VAR

// Rows that share bytes, each pair in name order. The sprite data areas
// are the first 32 bytes of the car table's area. The song name is given
// 64 bytes, but the car table starts 30 bytes into it: a song name of 30
// characters or more reaches into the sprite data pointers.
const std::set<std::pair<std::string, std::string>> shared = {{"car_table", "sprite_data"},
                                                              {"song_name", "sprite_data"}};

TEST(Vars, EveryRowLiesInsideTheImageAboveTheProgramStart)
{
    for (const row& r : rows) {
        EXPECT_GE(r.addr, AMEM_LOAD) << r.name;
        EXPECT_LE(uint64_t(r.addr) + av_shape_span(r.shape), AMEM_SIZE) << r.name;
    }
}

TEST(Vars, NamesAreUnique)
{
    std::set<std::string> seen;
    for (const row& r : rows)
        EXPECT_TRUE(seen.insert(r.name).second) << r.name;
}

TEST(Vars, NoRowsOverlapOutsideTheListedPairs)
{
    // Every byte a row states, with the row that claims it.
    std::map<uint32_t, const char*> owner;
    for (const row& r : rows) {
        const int count = r.shape.table ? r.shape.count : 1;
        if (r.shape.el_size == 0 || count == 0)
            continue;  // size not stated: owned by its module
        for (int i = 0; i < count; i++) {
            for (uint32_t b = 0; b < r.shape.el_size; b++) {
                const uint32_t at = r.addr + uint32_t(i) * r.shape.stride + b;
                auto [it, fresh] = owner.emplace(at, r.name);
                if (fresh) continue;
                std::pair<std::string, std::string> p{it->second, r.name};
                if (p.first > p.second) std::swap(p.first, p.second);
                EXPECT_TRUE(shared.count(p)) << r.name << " overlaps " << it->second << " at " << std::hex << at;
            }
        }
    }
}

TEST(Vars, WordsAndLongsSitOnEvenAddresses)
{
    for (const row& r : rows) {
        if (r.shape.el_size == 2 || r.shape.el_size == 4) {
            EXPECT_EQ(r.addr % 2, 0u) << r.name;
        }
    }
}

// Rows typed in by hand from the map, so a slip in vars.def shows.
TEST(Vars, GoldenRows)
{
    EXPECT_EQ(AV_ADDR(last_file_len), 0x1A420u);
    EXPECT_EQ(var_size(V_last_file_len), 4u);
    EXPECT_EQ(AV_ADDR(mem_block_head), 0x197ECu);
    EXPECT_EQ(AV_ADDR(mem_block_count), 0x197F0u);
    EXPECT_EQ(var_size(V_mem_block_count), 2u);
    EXPECT_EQ(AV_ADDR(last_file_addr), 0x1A0CCu);
    EXPECT_EQ(AV_ADDR(sound_enabled), 0x17F54u);
    EXPECT_EQ(var_size(V_sfx_channels), 120u);
    EXPECT_EQ(AV_ADDR(song_name), 0x1AA38u);
    EXPECT_EQ(var_size(V_song_name), 64u);
    EXPECT_EQ(AV_ADDR(sine_table), 0x1216Cu);
    EXPECT_EQ(AV_ADDR(vbl_count), 0x17FE8u);
    EXPECT_EQ(AV_ADDR(viewport_b), 0x1AAC6u);
    EXPECT_EQ(var_size(V_rastport_a), 100u);
    EXPECT_EQ(AV_ADDR(queue_scale), 0x19042u);
    EXPECT_EQ(var_size(V_queue_scale), 400u);
    EXPECT_EQ(AV_ADDR(insect_count), 0x1E89Au);
    EXPECT_EQ(var_size(V_insects), 420u);
    EXPECT_EQ(AV_ADDR(road_position), 0x1A4BEu);
    EXPECT_EQ(AV_ADDR(joy_horizontal), 0x24984u);
    EXPECT_EQ(AV_ADDR(surface_grip), 0x24AA0u);
    EXPECT_EQ(var_size(V_surface_grip), 8u);
    EXPECT_EQ(AV_ADDR(lower_rastport_b), 0x1AE4Eu);
}

// Places the map states twice: once as a row, once inside another row.
TEST(Vars, StatedRelations)
{
    EXPECT_EQ(var_at(V_traffic_a_pos, 5), 0x18892u);
    EXPECT_EQ(var_at(V_traffic_a_speed, 5), 0x188B6u);
    EXPECT_EQ(var_at(V_traffic_a_shift, 5), 0x188CEu);
    EXPECT_EQ(var_at(V_traffic_a_lane, 5), 0x188E6u);
    EXPECT_EQ(var_at(V_traffic_a_passed, 5), 0x188E8u);
    EXPECT_EQ(var_at(V_drawn_traffic_a, 5), 0x18964u);
    EXPECT_EQ(var_at(V_traffic_b_lane, 1), AV_ADDR(traffic_b_lane) + 4);
    EXPECT_EQ(var_at(V_car_size_class, 13), AV_ADDR(car_size_class) + 52);
    for (int kind = 2; kind <= 15; kind++) {
        EXPECT_EQ(var_at(V_sign_face_sets, kind - 2), 0x1963Eu + 4 * uint32_t(kind));
        EXPECT_EQ(var_at(V_sign_face_mask_sets, kind - 2), 0x1967Eu + 4 * uint32_t(kind));
    }
    EXPECT_EQ(var_at(V_intro_car_shapes, 5), 0x19B20u);
    EXPECT_EQ(var_at(V_intro_car_shapes, 10), 0x19B34u);
    EXPECT_EQ(AV_ADDR(results_rastport) + 4, 0x1AD8Au);
    EXPECT_EQ(AV_ADDR(sprite_data), AV_ADDR(car_table));
    EXPECT_EQ(AV_ADDR(road_record_table), 0x20F08u);
    EXPECT_EQ(AV_ADDR(view_a) + var_size(V_view_a), AV_ADDR(view_b));
}

TEST(Vars, AccessorsKeepWidthSignAndByteOrder)
{
    var_set(V_mem_block_count, -2);
    EXPECT_EQ(amem[0x197F0], 0xFF);
    EXPECT_EQ(amem[0x197F1], 0xFE);
    EXPECT_EQ(var_get(V_mem_block_count), -2);
    EXPECT_EQ(amem_rd8(0x197F2), 0);  // the next byte is not touched
    var_set(V_last_file_len, 0x89ABCDEFu);
    EXPECT_EQ(amem_rd32(0x1A420), 0x89ABCDEFu);
    EXPECT_EQ(var_get(V_last_file_len), 0x89ABCDEFu);
    var_set(V_traffic_a_lane, 3, 0x1234);
    EXPECT_EQ(amem_rd16(0x188D2 + 12), 0x1234);
    EXPECT_EQ(var_get(V_traffic_a_passed, 2), 0);
    amem_wr8(0x20D5E + 3, 0xFF);
    EXPECT_EQ(var_get(V_joy_vertical, 3), -1);
    var_set(V_row_scale, 0xE8F5);
    EXPECT_EQ(var_get(V_row_scale), 0xE8F5);
}

}  // namespace
