#pragma once

#include "adisk.h"
#include "ahost.h"
#include "amain.h"
#include "amem.h"
#include "amiga_flow.h"
#include "amiga_game.h"
#include "arast.h"
#include "blit.h"
#include "display.h"
#include "flow.h"
#include "frame.h"
#include "open_game.h"
#include "keybind.h"
#include "plat_test.h"
#include "sim.h"
#include "var.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// The synthetic game opened from a folder, its program loaded and the
// host started on the test machine; start() runs the game's own start-up.
class FlowGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        kb_init(2);
        plat_test_reset();
        g_original_bugs = 0;
        g_sim = {};
        g_flow = FLOW_START;
    }
    void TearDown() override
    {
        if (started_) flow_teardown();
        if (host_) ahost_shutdown();
        adisk_close();
        kb_set_active(false);
        g_original_bugs = 0;
    }
    // Opens the game with its files changed by edit, and starts the host.
    void open(const std::function<void(amiga_files&)>& edit = nullptr)
    {
        amiga_files files = amiga_game_files();
        if (edit) edit(files);
        write_amiga_folder(dir_.path(), files);
        ASSERT_NO_FATAL_FAILURE(open_game_folder(dir_.path()));
        display_reset();
        blit_reset();
        font8_reset();
        ASSERT_TRUE(ahost_init(3));
        host_ = true;
        amain_connect_display();
    }
    void start()
    {
        flow_start();
        started_ = true;
    }
    static void set_file(amiga_files& files, const std::string& path, const std::string& text)
    {
        for (auto& [p, data] : files)
            if (p == path) {
                data = bytes(text.begin(), text.end());
                return;
            }
        files.push_back({path, bytes(text.begin(), text.end())});
    }
    std::string folder_file(const std::string& name) const
    {
        const bytes b = read_file(dir_.path() + "/" + name);
        return std::string(b.begin(), b.end());
    }
    uint64_t ticks() const { return ahost_vbl_count(); }
    // A stage 3 road long enough that no demo reaches its end.
    static void long_road()
    {
        const uint32_t at = ROAD_STREAMS[3];
        amem_set(at, 1, 2400);
        amem_wr8(at + 2400, 0xFF);
    }
    plat_test_machine& m = plat_test();
    TempDir dir_;
    bool host_ = false, started_ = false;
};

// Something to do on every tick while the game runs: hold keys, count.
class FlowScripted : public FlowGame {
protected:
    void SetUp() override
    {
        FlowGame::SetUp();
        tick_no = 0;
        on_tick = nullptr;
    }
    void TearDown() override
    {
        if (host_) ahost_remove_vbl_server(run_script);
        FlowGame::TearDown();
    }
    void start()
    {
        FlowGame::start();
        ahost_add_vbl_server(0, run_script);
    }
    // Holds the key from tick from (counted from start) for ticks ticks.
    static std::function<void()> hold_at(int scancode, uint64_t from, uint64_t ticks)
    {
        return [=] { plat_test().held[scancode] = tick_no >= from && tick_no < from + ticks; };
    }
    // A player who holds the stick up and, with shift set, shifts up with
    // fire whenever the engine passes 6000 (without, the car stays in
    // neutral and blows its engine); fire is pressed in turns while the
    // game waits for it after a stage or a crash.
    static void drive_player(uint64_t tick, bool shift)
    {
        plat_test_machine& m = plat_test();
        const bool waiting = g_sim.crash_state != 0 || (var_get(V_near_end) != 0 && g_drawer_flags != 0);
        m.held[SDL_SCANCODE_KP_8] = !waiting;
        if (waiting)
            m.held[SDL_SCANCODE_RCTRL] = tick % 20 < 5;
        else
            m.held[SDL_SCANCODE_RCTRL] =
                shift && var_get(V_gear) < var_get(V_max_gear) && var_get(V_engine_rpm) > 6000 && tick % 10 < 3;
    }
    static inline uint64_t tick_no;
    static inline std::function<void()> on_tick;
    static void run_script()
    {
        tick_no++;
        if (on_tick) on_tick();
    }
};
