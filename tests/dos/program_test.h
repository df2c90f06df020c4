#pragma once

#include "flow_test.h"

#include "game_folder.h"
#include "main.h"
#include "plat_driver.h"
#include "stage_data.h"
#include "stage_player.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Whether the bottom row of the results shows the footer: its glyphs in
// the text's colour, nothing right of them.
inline bool results_footer_shown()
{
    const int end = 8 * int(fixture_stage_data().footer.size());
    bool ink = false;
    for (int y = 192; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const uint8_t c = gfx_screen_pixel(x, y);
            if (x >= end && c != 0)
                return false;
            ink = ink || c == FLOW_TEXT.bright;
        }
    return ink;
}

// The program itself, started through main_run on the test machine over a
// fresh copy of the synthetic game in "<dir>/Game", as the player's folder
// holds it. drive() is called whenever the host looks for events or waits
// and plays through the machine's held and typed keys from what the game
// shows.
class ProgramTest : public ::testing::Test {
protected:
    static constexpr uint64_t MS = 1000000;

    void SetUp() override
    {
        std::memset(mem, 0, sizeof mem);
        write_game_folder(game_dir());
        plat_test_reset().fail_audio = true;
        machine.emplace();
        // A game that never reaches its end (a screen the player never
        // recognises) closes its window after a bounded game time, so the
        // test fails on what it saw instead of running for ever.
        machine->fn = [this] {
            if (now() < give_up_at)
                drive();
            else if (!given_up) {
                given_up = true;
                plat_test_event(PLAT_EV_QUIT);
            }
        };
    }
    void TearDown() override
    {
        machine.reset();
        kb_set_active(false);
        host_set_held_keys(true);
        for (const kb_action& a : kb_actions)
            kb_parse((std::string(a.name) + "=" + std::to_string(a.default_code)).c_str());
        host_set_frame_rate(8);
    }

    virtual void drive() = 0;

    std::string game_dir() const { return dir.path() + "/Game"; }

    int run(std::vector<std::string> options = {})
    {
        options.insert(options.begin(), {"vkport", "--game-dir", game_dir()});
        std::vector<char*> argv;
        for (std::string& o : options)
            argv.push_back(o.data());
        testing::internal::CaptureStderr();
        const int status = main_run(int(argv.size()), argv.data());
        testing::internal::GetCapturedStderr();
        return status;
    }

    static uint64_t now() { return plat_test().now_ns; }
    static void hold(int scancode, bool down) { player_hold(scancode, down); }
    static void let_go() { player_let_go(); }
    // Types the key at most once a period.
    void type_every(uint64_t period, int scancode)
    {
        if (now() < next_key)
            return;
        plat_test_key(scancode, 0);
        next_key = now() + period;
    }
    // A player's phases: when it last moved on (letting go of every key),
    // and whether ms have passed since.
    void moved_on()
    {
        since = now();
        let_go();
    }
    bool waited(uint64_t ms) const { return now() - since > ms * MS; }
    uint64_t since = 0;
    // Enter on the intro's last screen, into the showroom: true once typed.
    static bool left_the_intro()
    {
        if (!intro_help_shown())
            return false;
        plat_test_key(SDL_SCANCODE_RETURN, 0);
        return true;
    }
    // Esc at every screen until the quit prompt asks, then Y: true once
    // answered.
    bool quit_at_the_prompt()
    {
        if (!quit_prompt_shown()) {
            type_every(300 * MS, SDL_SCANCODE_ESCAPE);
            return false;
        }
        plat_test_key(SDL_SCANCODE_Y, 0);
        return true;
    }
    // What a player checked on the way, by name, each failed check marked.
    void check(const std::string& what, bool good) { checked.push_back(what + (good ? "" : " WRONG")); }
    std::vector<std::string> checked;

    uint64_t next_key = 0;
    // In game time; a whole game takes about four minutes of it.
    uint64_t give_up_at = 1800ull * 1000 * MS;
    bool given_up = false;

private:
    std::optional<plat_driver> machine;
    TempDir dir;
};
