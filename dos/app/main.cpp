/*
 * Turns the command line into settings, loads the game's executable into the emulated memory,
 * starts the host and runs the game, mapping each outcome to an exit status. Options are handled
 * left to right, some taking effect at once, and the first bad one ends the run with 2 before the
 * executable is looked for. A failed load or host start gives 1. With --check the run ends after
 * the load, without starting the host. Otherwise the status of game_main is returned once the host
 * is shut down.
 */
#include "main.h"

#include "build.h"
#include "file_find.h"
#include "flow.h"
#include "host.h"
#include "keybind.h"
#include "mem.h"
#include "plat_path.h"
#include "plat_print.h"
#if VK_BUILD == VK_BUILD_HERC
#include "cga.h"
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The leading decimal integer of a text, as atoi reads it, but saturating
// instead of overflowing; 0 when there is none.
static int leading_int(const char* text)
{
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    // Where long is wider than int these tests do the clamping; where it is not, strtol has
    // already clamped. Either way 99999999999 gives 2147483647.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

static int usage(const char* program)
{
    plat_printf(stderr,
                "usage: %s [--game-dir DIR] [--scale N] [--frame-rate FPS] [--bios-keys] "
                "[--keys NAME=CODE,...]\n          [--check]%s\n",
                program, vk_build.usage_suffix);
    return 2;
}

// The executable under its exact name; a copy unpacked on a case-sensitive
// file system may hold it in another case, which is taken when the exact
// one is absent. The path is never cut short: a shortened path could name
// another file.
static std::string exe_path(const std::string& game_dir)
{
    const std::string path = plat_join(game_dir, vk_build.exe_name);
    FILE* f = plat_fopen(path, "rb");
    if (f != nullptr) {
        std::fclose(f);
        return path;
    }
    std::string found = plat_find_file(game_dir, vk_build.exe_name);
    // With no match the exact path is still returned, so the load in main_run fails and reports
    // the error.
    return found.empty() ? path : found;
}

int main_run(int argc, char** argv)
{
    kb_init(1);
    const char* program = argc > 0 ? argv[0] : "vkport";
    std::string game_dir = "Game";
    int scale = 3;
    bool check = false;

    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // Steps i onto the option's value, so the loop's own i++ then passes over it. A last
        // option without a value gives null. Whatever follows is taken as the value: "--game-dir
        // --check" names a directory "--check" and does not turn the check on.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (std::strcmp(arg, "--check") == 0) {
            check = true;
        } else if (std::strcmp(arg, "--bios-keys") == 0) {
            host_set_held_keys(false);
        } else if (std::strcmp(arg, "--game-dir") == 0) {
            const char* v = value();
            if (v == nullptr) return usage(program);
            game_dir = v;
        } else if (std::strcmp(arg, "--scale") == 0) {
            const char* v = value();
            if (v == nullptr) return usage(program);
            scale = leading_int(v);
        } else if (std::strcmp(arg, "--frame-rate") == 0) {
            const char* v = value();
            if (v == nullptr) return usage(program);
            host_set_frame_rate(leading_int(v));
        } else if (std::strcmp(arg, "--keys") == 0) {
            const char* v = value();
            if (v == nullptr) return usage(program);
            if (!kb_parse(v)) {
                plat_printf(stderr, "bad --keys list: %s\n", v);
                return 2;
            }
#if VK_BUILD == VK_BUILD_HERC
        } else if (std::strcmp(arg, "--monitor") == 0) {
            const char* v = value();
            if (v == nullptr || !gfx_set_monitor(v))
                return usage(program);
#endif
        } else {
            return usage(program);
        }
    }

    std::string path = exe_path(game_dir);
    char message[256];
    if (!mem_load_exe(path.c_str(), message, sizeof message)) {
        plat_printf(stderr, "%s\n", message);
        // The host has not been started at this point, so the message box is called without
        // host_init before it.
        host_error_box(message);
        return 1;
    }
    if (check) {
        plat_printf(stdout, "%s ok (%s): image %u bytes at %04X:0000, DGROUP %04X\n", vk_build.exe_name,
                    vk_build.check_label, static_cast<unsigned>(mem_image_size), VK_LOAD_SEG, vk_build.dgroup);
        return 0;
    }
    if (!host_init(game_dir.c_str(), scale))
        return 1;
    int status = game_main();
    host_shutdown();
    return status;
}
