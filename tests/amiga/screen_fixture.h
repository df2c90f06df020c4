#pragma once

#include "adisk.h"
#include "agfx.h"
#include "agfx_builder.h"
#include "ahost_fixture.h"
#include "amain.h"
#include "amem.h"
#include "amiga_input.h"
#include "amiga_screens.h"
#include "display.h"
#include "drive_art.h"
#include "input.h"
#include "options.h"
#include "paula.h"
#include "sfx.h"
#include "song.h"
#include "var.h"
#include "video.h"

#include <SDL3/SDL_scancode.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// One of the views' 320 x 200, 5-plane bitmaps, for get_pixel.
inline built_vp screen_bitmap(uint32_t bitmap)
{
    built_vp b{};
    b.bitmap = bitmap;
    b.bytes_per_row = 40, b.rows = 200, b.depth = 5;
    for (int p = 0; p < 5; p++) b.planes[p] = amem_rd32(bitmap + BitMap::Planes + 4 * uint32_t(p));
    return b;
}

inline bool view_black(uint32_t bitmap)
{
    const built_vp b = screen_bitmap(bitmap);
    for (int p = 0; p < 5; p++)
        for (uint32_t i = 0; i < 8000; i++)
            if (amem_rd8(b.planes[p] + i) != 0) return false;
    return true;
}

// The game's screens on the test machine: the synthetic program and game
// files, the display, input, sound and song servers running on the
// virtual clock, and a server of the lowest priority that runs a test's
// script and records every tick after the game's own servers.
class ScreenTest : public AhostTest {
protected:
    void SetUp() override
    {
        AhostTest::SetUp();
        m.queued_override = 0;
        screens_fresh_image();
        put_input_tables_amiga();
        // The game's codes: 1 up (accelerate), 5 down (brake), 3 left, 7 right.
        const struct {
            int index, code;
        } codes[] = {{4, 1}, {1, 5}, {12, 3}, {2, 7}};
        for (int i = 0; i < 16; i++) var_set(V_joy_code_table, i, 0);
        for (const auto& c : codes) var_set(V_joy_code_table, c.index, c.code);
        g_original_bugs = 0;
        saved_host_ = display_host;
        amain_connect_host();
        current_ = this;
        ahost_add_vbl_server(-128, script_server);
        paula_init();
        gfx_display_init();
        display_init();
        vbl_install();
        input_init(0);
        sfx_init();
        song_init();
        var_set(V_music_enabled, 1);
        files_ = amiga_game_files();
    }
    void TearDown() override
    {
        each_tick = nullptr;
        input_shutdown();
        sfx_shutdown();
        song_shutdown();
        adisk_close();
        display_host = saved_host_;
        current_ = nullptr;
        AhostTest::TearDown();
    }
    // The game files as a folder, after a test changed them; the cars of
    // Cars.Txt in car_table.
    void open_game()
    {
        const std::string folder = dir_.path() + "/game" + std::to_string(++folders_);
        write_amiga_folder(folder, files_);
        char message[512];
        ASSERT_TRUE(adisk_open(folder.c_str(), message, sizeof message)) << message;
        const std::vector<std::string> stems = {"Vantora", "Sorelli", "Karvex"};
        for (size_t i = 0; i < stems.size(); i++) {
            bytes line(stems[i].begin(), stems[i].end());
            line.push_back(0);
            const uint32_t at = exec_AllocMem(uint32_t(line.size()), MEMF_PUBLIC | MEMF_CLEAR);
            amem_put(at, line.data(), line.size());
            amem_wr32(var_addr(V_car_table) + 32 + 4 * uint32_t(i), at);
        }
        var_set(V_car_count, int16_t(stems.size()));
    }
    void remove_file(const std::string& path) { remove_game_file(files_, path); }
    uint32_t tick() const { return uint32_t(var_get(V_vbl_count)); }
    // Keys held from the given tick of vbl_count on (down) or let go.
    void at_tick(uint32_t t, int scancode, bool down) { script_.insert({t, {scancode, down}}); }
    // Called after every tick's servers.
    std::function<void()> each_tick;

    static constexpr int FIRE = SDL_SCANCODE_RCTRL, UP = SDL_SCANCODE_KP_8, DOWN = SDL_SCANCODE_KP_2,
                         LEFT = SDL_SCANCODE_KP_4;
    amiga_files files_;

private:
    static void script_server()
    {
        ScreenTest* t = current_;
        if (t == nullptr) return;
        const uint32_t now = t->tick();
        while (!t->script_.empty() && t->script_.begin()->first <= now) {
            t->m.held[t->script_.begin()->second.first] = t->script_.begin()->second.second;
            t->script_.erase(t->script_.begin());
        }
        if (t->each_tick) t->each_tick();
    }
    static inline ScreenTest* current_ = nullptr;
    std::multimap<uint32_t, std::pair<int, bool>> script_;
    display_host_ops saved_host_{};
    TempDir dir_;
    int folders_ = 0;
};
