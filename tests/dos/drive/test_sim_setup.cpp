/*
 * Checks how a stage is made ready: the road pointer and the car's reset, the copy of the
 * simulation's state that the drawing reads, the buffers, sprite table and timer ticks set up on
 * entry, and a car's file loaded into its block. The tests work on the game's memory image: they
 * plant values there, call one routine and read the outcome back from the same image. The stage
 * tests build on the SimTest fixture, the car file tests on cleared memory and a temporary folder.
 */
#include "buf.h"
#include "res.h"
#include "sim_test.h"
#include "timer.h"

#include <algorithm>
#include <string>

namespace {

using SimSetup = SimTest;

TEST_F(SimSetup, RoadStartAndCarReset)
{
    // Stage 3 gets a start of its own, and the road pointer has to land 45 past it, at 0x3456 + 45
    // = 0x3483. The words set after the stage index are leftovers that the call must replace.
    sim_put_stage_start(3, 0x3456);
    img_set(P_stage_index, 3);
    img_set(P_sub_segment, 40);
    img_set(P_stage_clock, 99);
    img_set(P_zone_index, 4);
    img_set(P_finish_position, 0x3333);  // the last stage's
    stage_init_road_ptr();
    EXPECT_EQ(road(), 0x3456 + 45);
    EXPECT_EQ(img_get(P_sub_segment), 0);
    EXPECT_EQ(img_get(P_stage_clock), 0);
    EXPECT_EQ(img_get(P_zone_index), 0);
    EXPECT_EQ(img_get(P_wheel_state), 1);
    EXPECT_EQ(img_get(P_finish_position), 0);  // no finish seen yet

    // These words are first set away from their reset values, so one that the reset skips would
    // show.
    img_set(P_same_dir_count, 3);
    // With a count of 3, slot 5 lies past the counted cars: the reset has to clear the list itself
    // and not just the slots in use.
    mem_wr16(img_at(P_same_dir_list, 5), 0x3500);
    img_set(P_gear, 4);
    img_set(P_lateral, 300);
    img_set(P_main_step_end, 20);
    img_set(P_segment_curve, 128);            // kept
    img_set(P_finish_position, 0x3456 + 90);  // kept through a crash
    reset_car_state();
    EXPECT_EQ(img_get(P_same_dir_count), 0);
    EXPECT_EQ(mem_rd16(img_at(P_same_dir_list, 5)), 0);
    EXPECT_EQ(img_get(P_gear), 0);
    EXPECT_EQ(img_get(P_lateral), -117);
    EXPECT_EQ(img_get(P_rpm), 800);
    EXPECT_EQ(img_get(P_engine_divisor), tables.engine_divisors[12]);
    EXPECT_EQ(img_get(P_squeal_divisor), 0xFFFF);
    EXPECT_EQ(img_get(P_note87_divisor), 900);
    EXPECT_EQ(img_get(P_lever_x), car.lever_targets[0].first);
    EXPECT_EQ(img_get(P_lever_y), car.lever_targets[0].second);
    EXPECT_EQ(img_get(P_gearbox_timer), 13);
    EXPECT_EQ(img_get(P_gate_position), 1);
    EXPECT_EQ(img_get(P_main_step_end), 0);
    EXPECT_EQ(img_get(P_segment_curve), 128);
    EXPECT_EQ(img_get(P_finish_position), 0x3456 + 90);
}

TEST_F(SimSetup, SnapshotCopiesWhatTheDrawingReads)
{
    img_set(P_sub_segment, 33);
    img_set(P_oncoming_count, 2);
    img_set(P_same_dir_count, 4);
    // Since 7 is odd, i * 7 + 1 gives 96 different bytes (the last, 666, is stored as 154), so a
    // copy shifted by even one byte fails.
    for (int i = 0; i < 96; i++)
        mem_wr8(img_at(P_oncoming_list, 0) + i, uint8_t(i * 7 + 1));
    img_set(P_object_position, 0x3210);
    img_set(P_object_kind, 0x0230);
    img_set(P_police_position, 0x3111);
    img_set(P_police_lateral, 44);
    img_set(P_police_sub, 55);
    img_set(P_police_state, 5);
    snapshot_sim_state();
    EXPECT_EQ(img_get(P_proj_position), road());
    EXPECT_EQ(img_get(P_draw_position), road());
    EXPECT_EQ(img_get(P_draw_sub_segment), 33);
    // Both counts are read as one word: the 2 oncoming cars in the low byte and the 4 going the
    // player's way in the high byte.
    EXPECT_EQ(img_get(P_draw_counts), 0x0402);
    for (int i = 0; i < 96; i++)
        EXPECT_EQ(img_get(P_draw_lists, i), uint8_t(i * 7 + 1));
    // The copy keeps the layout of a car's record, with the position at offset 0 and the kind at
    // offset 6.
    EXPECT_EQ(mem_rd16(img_addr(P_draw_object)), 0x3210);
    EXPECT_EQ(mem_rd16(img_addr(P_draw_object) + 6), 0x0230);
    EXPECT_EQ(img_get(P_draw_police, 0), 0x3111);
    EXPECT_EQ(img_get(P_draw_police, 1), 44);
    EXPECT_EQ(img_get(P_draw_police, 2), 55);
    EXPECT_EQ(img_get(P_draw_police_state), 5);
}

TEST_F(SimSetup, StageEntryMakesTheBuffersAndStartsTheTicks)
{
    const SimSprites sprites;
    // Each pass begins with a new stage, so what the first one left in the sprite table and the
    // buffer slots cannot satisfy the second.
    for (uint16_t flag : {uint16_t(1), uint16_t(0)}) {
        new_stage();
        gfx_put_screen();
        img_set(P_instrument_flag, flag);
        sim_put_sprites(sprites);
        stage_enter_install_isr();

        // Each list's names, looked up in its own archive, fill the sprite
        // table from the list's start; the car's second list only with
        // digital instruments.
        const int starts[] = {0, 117, 167, 249, 274};
        for (size_t k = 0; k < sprites.lists.size(); k++) {
            // Lists 0 to 3 are filled with either flag. With flag 1 the fifth list is not looked
            // up, and its entries must read 0.
            const bool looked_up = k < 4 || flag != 1;
            const auto& names = sprites.lists[k];
            for (size_t i = 0; i < names.size(); i++)
                EXPECT_EQ(img_get(P_sprite_table, starts[k] + int(i)),
                          looked_up ? sprites.entry(std::min<size_t>(k, SimSprites::CAR), names[i]) : 0u)
                    << "list " << k << " name " << i;
            EXPECT_EQ(img_get(P_sprite_table, starts[k] + int(names.size())), 0u) << "past list " << k;
        }

        // Three buffers taken from the top of memory one below the other,
        // each in a slot of its own and big enough for its planes, with
        // their descriptors from the pool.
        struct {
            farptr desc;
            uint16_t width, rows;
            int planes;
        } want[3] = {
            {img_get(P_road_buffer), 40, 112, 3},
            {img_get(P_panel_buffer), 17, 35, 4},
            {img_get(P_gearbox_buffer), 6, 41, 4},
        };
        // Both values follow the allocation: top falls to each buffer's segment, while pool rises
        // by each descriptor's size, 24 bytes and a word per row. For the road buffer that is 24 +
        // 2 * 112 = 248.
        uint16_t top = BUF_TOP, pool = GFX_POOL_START;
        uint16_t seg[3] = {};
        for (int b = 0; b < 3; b++) {
            const auto& w = want[b];
            const uint32_t slot = img_at(P_buffer_slots, b);
            seg[b] = mem_rd16(slot);
            const uint16_t paragraphs = mem_rd16(slot + 2);
            EXPECT_EQ(seg[b] + paragraphs, top) << b;
            // A block holds a 16-byte head and the planes. The road buffer needs 16 + 3 * 40 * 112
            // = 13456 bytes, exactly 841 paragraphs; the gearbox's 1000 bytes must round up to 63.
            EXPECT_GE(16 * paragraphs, 16 + w.planes * w.width * w.rows) << b;
            top = seg[b];
            EXPECT_EQ(w.desc, far_make(0x1000, pool)) << b;
            pool = uint16_t(pool + 24 + 2 * w.rows);
            // The buffer's own picture heads its block and lists its planes.
            const uint32_t pic = uint32_t(seg[b]) * 16;
            EXPECT_EQ(mem_rd16(far_linear(w.desc) + 2), seg[b]) << b;
            EXPECT_EQ(mem_rd16(pic), w.width) << b;
            EXPECT_EQ(mem_rd16(pic + 2), w.rows) << b;
            // The low four bits of each entry are the plane's mask, so the road's three planes
            // read 1, 2, 4 and then 0.
            for (int p = 0; p < 4; p++)
                EXPECT_EQ(mem_rd8(pic + 12 + p) & 15, p < w.planes ? 1 << p : 0) << b << " plane " << p;
        }
        EXPECT_EQ(img_get(P_buf_bottom), top);
        EXPECT_EQ(mem_rd16(img_at(P_buffer_slots, 3)), 0);
        EXPECT_EQ(mem_rd32(img_addr(P_road_buffer) + 4), far_make(seg[0], 0));
        EXPECT_EQ(mem_rd16(img_addr(P_road_buffer) + 8), far_off(want[0].desc) + 24);
        EXPECT_EQ(mem_rd32(img_addr(P_panel_buffer) + 4), far_make(seg[1], 0));
        EXPECT_EQ(mem_rd32(img_addr(P_gearbox_buffer) + 4), far_make(seg[2], 0));
        EXPECT_EQ(mem_rd16(img_addr(P_gearbox_buffer) + 8), 250);
        EXPECT_EQ(mem_rd16(img_addr(P_gearbox_buffer) + 10), 150);
        // Panel x, y, height, width; pivots relative to the panel, 16-bit.
        const int16_t geometry[8] = {88, 160, 35, 17, int16_t(car.pivots[0] - 88), int16_t(car.pivots[1] - 160),
                                     int16_t(car.pivots[2] - 88), int16_t(car.pivots[3] - 160)};
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(img_get(P_dash_geometry, k), geometry[k]) << k;

        // The engine drone loops, and the timer's ticks now run the steps.
        EXPECT_EQ(img_get(P_snd_loop_stream), img_ptr(P_sound_engine_loop));
        // The test never calls a step itself here. The quit key turning the game state to 1 shows
        // that the host's ticks reach the simulation.
        press(DRIVE_QUIT);
        for (int i = 0; i < 8; i++)
            timer_host_tick();
        EXPECT_EQ(img_get(P_game_state), 1);
        // The handler comes off in each pass, so no tick can run the steps while the next pass
        // builds its stage.
        timer_set_driving_isr(nullptr);
        timer_restore();
    }
}

// Starts the host on a temporary folder and then clears the whole memory, so that what a test
// finds in the car block comes from the file it wrote.
class SimCarFile : public HostTest {
protected:
    void SetUp() override
    {
        // The host's game folder is the temporary folder.
        kb_init(1);
        plat_test_reset();
        // A fatal failure in SetUp makes Google Test skip the test's body, so no test runs on a
        // host that did not start.
        ASSERT_TRUE(host_init(dir.path().c_str(), 3));
        std::memset(mem, 0, sizeof mem);
    }
    TempDir dir;
};

TEST_F(SimCarFile, TheCarsFileFillsTheBlock)
{
    SimCar car;
    car.rpm_limit = 6543;
    // The file's name differs in case from the name asked for, which also lacks the extension; the
    // lookup has to bridge both.
    dir.write("Fast.BIN", sim_car_file(car));
    EXPECT_EQ(img_ds(car_data_ptr()), img_addr(P_car_block));
    EXPECT_TRUE(sim_load_car_block("fast"));
    EXPECT_EQ(img_get(P_rpm_limit), 6543);
    EXPECT_EQ(img_get(P_top_gear), car.top_gear);
    EXPECT_EQ(img_get(P_torque_curve, 79), car.torque_curve[79]);  // 80 is instrument_flag
}

TEST_F(SimCarFile, AShortFileFillsWhatItHoldsAndAMissingOneNothing)
{
    const uint32_t block = img_addr(P_car_block);
    // The block is 1238 bytes long; the extra byte is a guard that shows a write past its end.
    std::memset(mem + block, 0xAA, 1238 + 1);
    dir.write("short.bin", bytes(10, 0x11));
    EXPECT_TRUE(sim_load_car_block("short"));
    EXPECT_EQ(mem[block + 9], 0x11);
    EXPECT_EQ(mem[block + 10], 0xAA);
    // Of the 2000 bytes the first 1238 are taken, and the load still counts as a success.
    dir.write("long.bin", bytes(2000, 0x22));
    EXPECT_TRUE(sim_load_car_block("long"));
    EXPECT_EQ(mem[block + 1237], 0x22);
    EXPECT_EQ(mem[block + 1238], 0xAA);  // never past the block
    EXPECT_FALSE(sim_load_car_block("none"));
    EXPECT_FALSE(sim_load_car_block("../long"));
    dir.write("folder.bin/inner", bytes(10, 0x33));
    EXPECT_FALSE(sim_load_car_block("folder"));  // a folder is no car's file
    // The three failed loads above must leave the block as the long file filled it.
    EXPECT_EQ(mem[block], 0x22);
}

}  // namespace
