#pragma once

#include <string>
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

// Runs program (args[0] is the name it is started under) in cwd with the
// given environment ("NAME=value" each), both its output streams read to
// their end; killed when it overruns time_limit_ms (a test failure). With
// interrupt_ms set, the program is interrupted after that long.
run_result run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& cwd, int interrupt_ms = -1,
                       int time_limit_ms = 10000);

// This process's environment, less the variables whose names are listed,
// with those in add put after.
std::vector<std::string> environment_without(const std::vector<std::string>& names,
                                             const std::vector<std::string>& add);
