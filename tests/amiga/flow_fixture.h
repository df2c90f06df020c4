#pragma once

#include "adisk.h"
#include "agfx.h"
#include "ahost.h"
#include "amain.h"
#include "options.h"
#include "amem.h"
#include "amiga_flow.h"
#include "amiga_game.h"
#include "arast.h"
#include "blit.h"
#include "display.h"
#include "drive_art.h"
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
#include <map>
#include <string>
#include <vector>

// A composed frame: FRAME_W x FRAME_H, a lores pixel two of its pixels.
using picture = std::vector<uint32_t>;

// The picture the window shows now.
inline picture shown_now()
{
    picture p(size_t(FRAME_W) * FRAME_H);
    compose(p.data());
    return p;
}

// A lores pixel of a picture as the player sees it.
inline uint32_t lores_at(const picture& p, int x, int y) { return p[size_t(y) * FRAME_W + 2 * size_t(x)]; }

// Shares of the frame's pixels in a block of picture rows and columns
// (a lores pixel is two of the frame's), by colour of the driving palette;
// -1 for the pixels in none of them.
inline std::map<int, double> drive_inks(const picture& frame, int x0, int x1, int y0, int y1)
{
    std::map<uint32_t, int> ink;
    for (int k = 31; k >= 1; k--) ink[drive_rgb(k)] = k;
    std::map<int, double> share;
    const double n = double(x1 - x0) * (y1 - y0);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const auto at = ink.find(lores_at(frame, x, y));
            share[at == ink.end() ? -1 : at->second] += 1 / n;
        }
    return share;
}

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
        amain_connect_host();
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
    // fire whenever the engine passes 6000 (held until the engine falls
    // back, so that a step sees it however the steps fall) (without, the car
    // stays in neutral and blows its engine); who brakes when the police car
    // that pulls him over lights its brake lights ahead of him, and once it
    // has gone shifts down to first, pressing fire in turns, before he drives
    // on; fire is pressed in turns while the game waits for it after a stage
    // or a crash.
    static void drive_player(uint64_t tick, bool shift)
    {
        plat_test_machine& m = plat_test();
        const bool waiting = g_sim.crash_state != 0 || (var_get(V_near_end) != 0 && frame_drawer_flags != 0);
        const bool stopping = var_get(V_siren_state) == 15;
        const bool shift_down = shift && !stopping && var_get(V_gear) > 1 && var_get(V_engine_rpm) < 2500;
        m.held[SDL_SCANCODE_KP_8] = !waiting && !stopping && !shift_down;
        m.held[SDL_SCANCODE_KP_2] = !waiting && (stopping || shift_down);
        if (waiting || shift_down)
            m.held[SDL_SCANCODE_RCTRL] = tick % 20 < 5;
        else
            m.held[SDL_SCANCODE_RCTRL] =
                shift && !stopping && var_get(V_gear) < var_get(V_max_gear) && var_get(V_engine_rpm) > 6000;
    }
    // Runs the game, its files changed by edit, until the script closes
    // the window; the exit status.
    int run_until_closed(const std::function<void(amiga_files&)>& edit = nullptr)
    {
        open(edit);
        host_ = true;
        ahost_add_vbl_server(0, run_script);
        try {
            vk_main();
        } catch (const plat_test_exit& e) {
            host_ = false;
            return e.status;
        }
        return -1;
    }
    // The view shown has the given first n colours.
    static bool shown_in(const uint16_t* wanted, int n)
    {
        const uint32_t front = var_get(V_front_view);
        if (front == 0) return false;
        uint16_t colours[32];
        load_palette(amem_rd32(amem_rd32(front + View::ViewPort) + ViewPort::ColorMap), colours);
        for (int k = 0; k < n; k++)
            if (colours[k] != wanted[k]) return false;
        return true;
    }
    static bool menu_shown() { return shown_in(FLOW_MENU_COLOURS, 4); }
    // The table or the credits: the program's score colours.
    static bool score_screen_shown()
    {
        uint16_t colours[32];
        for (int k = 0; k < 32; k++) colours[k] = flow_score_colour(k);
        return shown_in(colours, 32);
    }
    static inline uint64_t tick_no;
    static inline std::function<void()> on_tick;
    static void run_script()
    {
        tick_no++;
        if (on_tick) on_tick();
    }
};
