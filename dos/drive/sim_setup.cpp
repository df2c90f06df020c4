// Stage set-up around the simulation: the car block, the road start, the
// car's state at a start or after a crash, the copies the drawing reads,
// and the stage entry that makes the stage buffers and starts the ticks.

#include "sim.h"

#include "host_files.h"
#include "res.h"
#include "gfx_draw.h"
#include "sim_internal.h"
#include "timer.h"

#include <cstdio>
#include <iterator>
#include <cstring>

namespace {

constexpr size_t CAR_BLOCK_BYTES = 1238;
constexpr size_t CAR_NAME_MAX = 30;  // as the archive names are cut

// Bytes of the car block that place the instruments on the screen.
constexpr int CAR_SPEEDO_PIVOT = 366, CAR_TACH_PIVOT = 368;

// Sprite-table entries and where each name list's pictures start.
constexpr int SPRITE_PANEL = 262, SPRITE_GEARBOX = 253;

// Picture header words.
enum {
    PIC_WIDTH = 0,
    PIC_ROWS = 2,
    PIC_OWN_X = 8,
    PIC_OWN_Y = 10
};
// Target descriptor words.
enum { DESC_ROW_TABLE = 10 };

// The stage buffers' companions, which follow their rows in the image. The
// 2-bit game keeps the road buffer's row-table offset where its plane
// pointer's segment word lies, so that pointer is not a picture's address
// there: nothing of that build reads it (present_road_buffer takes the
// picture from the buffer itself).
constexpr uint32_t ROAD_PLANE_AT = img_addr(P_road_buffer) + 4;
constexpr uint32_t ROAD_ROWS_AT = img_addr(P_road_buffer) + (VK_COL == vk_col::ega ? 8 : 6);
// EGA three planes of 40 bytes; the 2-bit games one of 80.
constexpr uint16_t ROAD_ROWS = 112;
constexpr uint8_t ROAD_PLANES = VK_BUILD == VK_BUILD_EGA ? 7 : 0;
constexpr uint32_t PANEL_PICTURE_AT = img_addr(P_panel_buffer) + 4;
constexpr uint32_t GEARBOX_PICTURE_AT = img_addr(P_gearbox_buffer) + 4;
constexpr uint32_t GEARBOX_X_AT = img_addr(P_gearbox_buffer) + 8;
constexpr uint32_t GEARBOX_Y_AT = img_addr(P_gearbox_buffer) + 10;

uint16_t desc_word(farptr desc, int at) { return mem_rd16(far_linear(desc) + at); }

// The buffer's own picture: its header at the first plane.

uint16_t pic_word(farptr pic, int at) { return mem_rd16(far_linear(pic) + at); }
farptr sprite(int entry) { return img_get(P_sprite_table, vk_sprite_entry(entry)); }

// The archive name list k is looked up in: EGA one list in each of the
// three scenery archives; the 2-bit games first the near data's, then their
// one scenery archive's; then the car archive's lists.
farptr list_archive(size_t k)
{
    const auto scenery = img_parts(P_scenery_archives);
#if VK_BUILD == VK_BUILD_EGA
    constexpr size_t first_scenery = 0;
#else
    constexpr size_t first_scenery = 1;
    if (k == 0)
        return img_get(P_near_data_ptr);
#endif
    return k - first_scenery < scenery.size() ? mem_rd32(scenery[k - first_scenery]) : img_get(P_car_archive);
}

// The car archive's last list only for digital instruments.
void fill_sprite_table()
{
    const auto lists = img_parts(P_sprite_name_lists);
    const size_t count = img_get(P_instrument_flag) == 1 ? lists.size() - 1 : lists.size();
    for (size_t k = 0; k < count && k < std::size(vk_sprite_list_starts); k++) {
        const farptr archive = list_archive(k);
        const uint16_t to = uint16_t(img_at(P_sprite_table, vk_sprite_list_starts[k]) - img_ds(0));
        res_find_list(archive, lists[k], vk_build.dgroup, to);
    }
}

void record_dash_geometry()
{
    const farptr panel = sprite(SPRITE_PANEL);
    const uint16_t x = pic_word(panel, PIC_OWN_X), y = pic_word(panel, PIC_OWN_Y);
    const uint16_t geometry[8] = {
        x,
        y,
        pic_word(panel, PIC_ROWS),
        pic_word(panel, PIC_WIDTH),
        uint16_t(img_get(P_car_block, CAR_SPEEDO_PIVOT) - x),
        uint16_t(img_get(P_car_block, CAR_SPEEDO_PIVOT + 1) - y),
        uint16_t(img_get(P_car_block, CAR_TACH_PIVOT) - x),
        uint16_t(img_get(P_car_block, CAR_TACH_PIVOT + 1) - y),
    };
    for (int k = 0; k < 8; k++)
        img_set(P_dash_geometry, k, geometry[k]);
}

// A four-plane buffer of a picture's size.
farptr buffer_like(farptr pic) { return gfx_create_buffer(pic_word(pic, PIC_WIDTH), pic_word(pic, PIC_ROWS), 15); }

}  // namespace

uint16_t car_data_ptr()
{
    return img_off(P_car_block);
}

bool sim_load_car_block(const char* car_name)
{
    char name[CAR_NAME_MAX + 8];
    std::snprintf(name, sizeof name, "%.*s.bin", int(CAR_NAME_MAX), car_name);
    const host_file f = host_game_open(name, "rb", false);
    if (!f)
        return false;
    // A short file fills what it holds; the rest of the block stays.
    uint8_t block[CAR_BLOCK_BYTES];
    const size_t got = std::fread(block, 1, sizeof block, f.get());
    std::memcpy(mem + img_ds(car_data_ptr()), block, got);
    return true;
}

void stage_init_road_ptr()
{
    img_set(P_road_position, uint16_t(img_get(P_stage_starts, img_get(P_stage_index)) + 45));
    img_set(P_sub_segment, 0);
    img_set(P_stage_clock, 0);
    img_set(P_zone_index, 0);
    img_set(P_wheel_state, 1);
    img_set(P_finish_position, 0);
}

void reset_car_state()
{
    img_set(P_speed, 0);
    img_set(P_lateral_step, 0);
    img_set(P_view_turn, 0);
    img_set(P_lateral, -117);
    img_set(P_steering, 0);
    img_set(P_rpm, 800);
    img_set(P_rpm_shown, 800);
    img_set(P_engine_divisor, img_get(P_engine_divisors, 12));
    img_set(P_squeal_divisor, 0xFFFF);
    img_set(P_note87_divisor, 900);
    img_set(P_game_state, GAME_DRIVING);
    img_set(P_gear, 0);
    img_set(P_skid_flag, 0);
    img_set(P_clock_running, 0);
    img_set(P_police_state, 0);
    img_set(P_squeal_steps, 0);
    img_set(P_oncoming_count, 0);
    img_set(P_same_dir_count, 0);
    for (int i = 0; i < 5; i++)
        rec_set(img_at(P_oncoming_list, i), REC_POS, 0);
    for (int i = 0; i < 6; i++)
        rec_set(img_at(P_same_dir_list, i), REC_POS, 0);
    img_set(P_radar_position, 0);
    img_set(P_object_position, 0);
    const uint32_t neutral = img_at(P_lever_targets, 0);
    img_set(P_lever_x, mem_rd16(neutral));
    img_set(P_lever_y, mem_rd16(neutral + 2));
    img_set(P_lever_dirty, 1);
    img_set(P_rpm_dirty, 1);
    img_set(P_gearbox_timer, 13);
    img_set(P_gate_position, 1);
    img_set(P_main_step_end, 0);
    img_set(P_mirror_step_end, 0);
}

void snapshot_sim_state()
{
    const uint16_t road = img_get(P_road_position);
    img_set(P_proj_position, road);
    img_set(P_draw_position, road);
    img_set(P_draw_sub_segment, uint16_t(img_get(P_sub_segment)));
    img_set(P_draw_counts, mem_rd16(img_addr(P_oncoming_count)));
    std::memcpy(mem + img_addr(P_draw_lists), mem + img_addr(P_oncoming_list), img_size(P_draw_lists));
    std::memcpy(mem + img_addr(P_draw_object), mem + img_addr(P_object_position), img_size(P_draw_object));
    img_set(P_draw_police, 0, img_get(P_police_position));
    img_set(P_draw_police, 1, img_get(P_police_lateral));
    img_set(P_draw_police, 2, img_get(P_police_sub));
    img_set(P_draw_police_state, img_get(P_police_state));
}

void stage_enter_install_isr()
{
    const farptr road = gfx_create_buffer(vk_build.road_clip.x1, ROAD_ROWS, ROAD_PLANES);
    img_set(P_road_buffer, road);
    mem_wr32(ROAD_PLANE_AT, gfx_buffer_picture(road));
    mem_wr16(ROAD_ROWS_AT, desc_word(road, DESC_ROW_TABLE));

    fill_sprite_table();
    record_dash_geometry();

    const farptr panel = buffer_like(sprite(SPRITE_PANEL));
    img_set(P_panel_buffer, panel);
    mem_wr32(PANEL_PICTURE_AT, gfx_buffer_picture(panel));
    const farptr box_pic = sprite(SPRITE_GEARBOX);
    const farptr box = buffer_like(box_pic);
    img_set(P_gearbox_buffer, box);
    mem_wr32(GEARBOX_PICTURE_AT, gfx_buffer_picture(box));
    mem_wr16(GEARBOX_X_AT, pic_word(box_pic, PIC_OWN_X));
    mem_wr16(GEARBOX_Y_AT, pic_word(box_pic, PIC_OWN_Y));

    timer_install_drive();
    snd_set_loop(img_ptr(P_sound_engine_loop));
    timer_set_driving_isr(sim_timer_isr);
}
