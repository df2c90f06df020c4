#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

// Helpers for tests that run another program through the shell, such as
// the ones that need a virtual X server.

inline bool on_path(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct command_result {
    bool exited = false;  // ended normally, not by a signal
    int status = -1;      // its exit status when it did
    std::string output;   // what it printed (the command decides which streams)
};

inline command_result run_command(const std::string& command)
{
    command_result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr)
        r.output += buf;
    const int status = pclose(pipe);
    r.exited = WIFEXITED(status);
    if (r.exited)
        r.status = WEXITSTATUS(status);
    return r;
}
