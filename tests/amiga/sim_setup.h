#pragma once

#include "amiga_sim.h"
#include "options.h"
#include "sim.h"
#include "var.h"

#include <gtest/gtest.h>

// A clean image with the tables, a car and a stage just started on a road
// wide enough that the edges never crash.
class SimTest : public ::testing::Test {
protected:
    static constexpr uint32_t CAR_AT = 0x50000;
    AmigaCar car;
    void SetUp() override
    {
        amem_set(0, 0, AMEM_SIZE);
        g_original_bugs = 0;
        g_sim_hooks = {};
        g_sim = {};
        put_sim_tables();
        put_amiga_car(car, CAR_AT);
        sim_stage_start();
        var_set(V_road_left_width, 700);
        var_set(V_road_right_width, 511);
    }
    void TearDown() override { g_original_bugs = 0; }
};
