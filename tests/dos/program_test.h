#pragma once

#include "flow_test.h"

#include "game_folder.h"
#include "main.h"
#include "plat_driver.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    static void hold(int scancode, bool down) { plat_test().held[scancode] = down; }
    static void let_go()
    {
        for (bool& h : plat_test().held)
            h = false;
    }
    // Types the key at most once a period.
    void type_every(uint64_t period, int scancode)
    {
        if (now() < next_key)
            return;
        plat_test_key(scancode, 0);
        next_key = now() + period;
    }

    uint64_t next_key = 0;
    // In game time; a whole game takes about four minutes of it.
    uint64_t give_up_at = 1800ull * 1000 * MS;
    bool given_up = false;

private:
    std::optional<plat_driver> machine;
    TempDir dir;
};
