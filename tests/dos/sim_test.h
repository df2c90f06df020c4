#pragma once

#include "place.h"
#include "sim.h"
#include "sim_standins.h"
#include "sim_world.h"

#include <gtest/gtest.h>

#include <cstring>

// A stage on a straight road with the fixture's car and tables, set up the
// way the stage loop starts it.
class SimTest : public ::testing::Test {
protected:
    static constexpr uint16_t ROAD = 0x3000;
    static constexpr int ROAD_LEN = 600;
    static constexpr uint8_t STRAIGHT = 1;

    void SetUp() override
    {
        std::memset(mem, 0, sizeof mem);
        standin_reset();
        sim_put_tables(tables);
        sim_put_car(car);
        sim_put_segment(0, 0, 0, 0);
        sim_put_segment(STRAIGHT, 0, 0, 0);
        sim_put_road(ROAD, std::vector<uint8_t>(ROAD_LEN, STRAIGHT));
        sim_put_stage_start(0, ROAD);
        img_set(P_stage_index, 0);
        stage_init_road_ptr();
        reset_car_state();
    }
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            sim_timer_isr();
    }
    // One simulation step: eight ticks from a step boundary.
    static void steps(int n = 1) { ticks(8 * n); }
    static uint16_t road() { return img_get(P_road_position); }
    // Puts road code `code` on the segment `ahead` segments beyond the car.
    static void put_code(int ahead, uint8_t code) { mem_wr8(img_ds(uint16_t(road() + ahead)), code); }
    // Engages a gear at rest, as the lever would on arriving.
    void in_gear(uint8_t g)
    {
        img_set(P_gear, g);
        img_set(P_gear_ratio, car.gear_ratios[g]);
    }

    SimCar car;
    SimTables tables;
};
