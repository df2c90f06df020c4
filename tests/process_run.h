#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

// Runs another program with its output streams caught, one source per
// system (process_posix.cpp, process_win32.cpp): the process tests of the
// real programs go through here.

struct run_result {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out, err;
    bool interrupted = false;  // was still running when the interrupt came
};

// Whether run_program can interrupt a program as a player closing its
// window does: POSIX systems send SIGINT, which SDL turns into the
// window's quit event. Windows has no such signal for a program without a
// console, and under the dummy video driver there is no window to close.
bool process_can_interrupt();

// How long a program may take to come up before a test gives up on it.
inline constexpr int PROCESS_COME_UP_LIMIT_MS = 120000;

// Runs program (args[0] is the name it is started under) in cwd with the
// given environment ("NAME=value" each), both its output streams read to
// their end; killed when it overruns time_limit_ms (a test failure). With
// interrupt_when set, it is asked every few milliseconds while the program
// runs; once it holds, the program is interrupted and the time limit
// counts from then on: a program slow to come up on a loaded machine is
// no failure, one that does not end once told to is. It must hold within
// PROCESS_COME_UP_LIMIT_MS (a test failure too).
run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& cwd,
                       const std::function<bool()>& interrupt_when = nullptr, int time_limit_ms = 10000);

// This process's environment, less the variables whose names are listed,
// with those in add put after.
std::vector<std::string> environment_without(const std::vector<std::string>& names,
                                             const std::vector<std::string>& add);

// Under SDL's dummy video driver, with this in its environment, a program
// saves every picture it presents in its working folder, as
// "SDL_window<window>-<number>.bmp".
inline constexpr char SAVE_PICTURES[] = "SDL_VIDEO_DUMMY_SAVE_FRAMES=1";
// This process's environment without any display, so that no message box
// can open, and with SDL's dummy drivers; with pictures set, with
// SAVE_PICTURES too.
inline std::vector<std::string> headless_environment(bool pictures = false)
{
    std::vector<std::string> add = {"SDL_VIDEO_DRIVER=dummy", "SDL_AUDIO_DRIVER=dummy"};
    if (pictures)
        add.push_back(SAVE_PICTURES);
    return environment_without(
        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEO_DRIVER", "SDL_AUDIO_DRIVER", "SDL_VIDEO_DUMMY_SAVE_FRAMES"}, add);
}

// Whether a program run with SAVE_PICTURES in folder has presented a
// picture.
inline bool picture_saved_in(const std::string& folder)
{
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("SDL_window", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
            return true;
    }
    return false;
}

// Runs a game program headless in cwd; with close_at_first_picture set,
// interrupted as a player closing its window once it has presented its
// first picture, however long it took to come up.
inline run_result run_headless(const std::string& program, const std::vector<std::string>& args,
                               const std::string& cwd, bool close_at_first_picture = false)
{
    if (!close_at_first_picture)
        return run_program(program, args, headless_environment(), cwd);
    return run_program(program, args, headless_environment(true), cwd, [cwd] { return picture_saved_in(cwd); });
}
