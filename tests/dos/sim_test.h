#pragma once

#include "host_fixture.h"
#include "input.h"
#include "input_tables.h"
#include "place.h"
#include "res.h"
#include "sim.h"
#include "sim_world.h"

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

// A stage on a straight road with the fixture's car and tables, set up the
// way the stage loop starts it, on the test machine: the player's keys and
// stick are scripted there and reach the simulation through the game's own
// input code.
class SimTest : public HostTest {
protected:
    static constexpr uint16_t ROAD = 0x3000;
    static constexpr int ROAD_LEN = 600;
    static constexpr uint8_t STRAIGHT = 1;

    void SetUp() override
    {
        HostTest::SetUp();
        new_stage();
    }
    // A fresh image and stage, with nothing held or typed.
    void new_stage()
    {
        hold(0);
        host_kbd_flush();
        std::memset(mem, 0, sizeof mem);
        mem_init();
        put_input_tables(compass_input_tables());
        img_set(P_rand_index, 0x2C5);  // the generator may stand anywhere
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

    // Holds what gives drive code `code` at every step until the next hold:
    // the arrow keys for a direction, the shift-up and shift-down keys for
    // 17 and 21, and for any other code with fire the stick (the joystick
    // must be on) with its button; 0 lets go of everything.
    void hold(uint16_t code)
    {
        std::fill(std::begin(m.held), std::end(m.held), false);
        m.pad = {};
        if (code == DRIVE_SHIFT_UP) {
            m.held[SDL_SCANCODE_A] = true;
        } else if (code == DRIVE_SHIFT_DOWN) {
            m.held[SDL_SCANCODE_Z] = true;
        } else if (code & DRIVE_FIRE) {
            hold_stick(code);
        } else {
            ASSERT_LE(code, 8) << "not a direction";
            static const std::vector<int> arrows[9] = {
                {},
                {SDL_SCANCODE_UP},
                {SDL_SCANCODE_UP, SDL_SCANCODE_RIGHT},
                {SDL_SCANCODE_RIGHT},
                {SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT},
                {SDL_SCANCODE_DOWN},
                {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT},
                {SDL_SCANCODE_LEFT},
                {SDL_SCANCODE_UP, SDL_SCANCODE_LEFT},
            };
            for (int sc : arrows[code])
                m.held[sc] = true;
        }
    }
    // Types the key of a command code (0xFF00 + a letter) or of quit once;
    // the next step reads it.
    static void press(uint16_t code)
    {
        if (code == DRIVE_QUIT) {
            plat_test_key(SDL_SCANCODE_ESCAPE, 0);
            return;
        }
        const char c = char(code & 0xFF);
        const char upper = char(c >= 'a' ? c - 'a' + 'A' : c);
        ASSERT_EQ(code & 0xFF00, DRIVE_COMMAND);
        ASSERT_TRUE(upper >= 'B' && upper <= 'Y' && upper != 'P') << "not a command letter: " << c;
        plat_test_key(SDL_SCANCODE_A + (upper - 'A'), c == upper ? SDL_KMOD_LSHIFT : 0);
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

private:
    // The stick position whose drive code is the code's direction, with
    // button 1 for fire.
    void hold_stick(uint16_t code)
    {
        ASSERT_NE(img_get(P_joystick_on), 0) << "a drive code with fire comes from the stick";
        if (m.gamepad_id == 0)
            plat_test_event(PLAT_EV_GAMEPAD_ADDED, 7);  // opened at the next poll
        for (uint8_t bits = 0; bits < 16; bits++)
            if (img_get(P_joy_drive_table, bits) == (code & ~DRIVE_FIRE)) {
                m.pad.up = bits & JOY_UP;
                m.pad.down = bits & JOY_DOWN;
                m.pad.right = bits & JOY_RIGHT;
                m.pad.left = bits & JOY_LEFT;
                m.pad.south = true;
                return;
            }
        FAIL() << "no stick position gives " << code;
    }
};
