#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif

// Helpers for tests that run another program through the shell, such as
// the ones that need a virtual X server. Built for Windows the shell is
// cmd.exe, which none of these commands are written for: the tests that
// use them start with VK_SKIP_WITHOUT_POSIX_SHELL().

#ifdef _WIN32
#define VK_SKIP_WITHOUT_POSIX_SHELL() GTEST_SKIP() << "the command is a POSIX shell's; Windows has cmd.exe"
#else
#define VK_SKIP_WITHOUT_POSIX_SHELL() static_cast<void>(0)
#endif

inline bool on_path(const char* program)
{
#ifdef _WIN32
    static_cast<void>(program);
    return false;
#else
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
#endif
}

struct command_result {
    bool exited = false;  // ended normally, not by a signal
    int status = -1;      // its exit status when it did
    std::string output;   // what it printed (the command decides which streams)
};

inline command_result run_command(const std::string& command)
{
    command_result r;
#ifdef _WIN32
    FILE* pipe = _popen(command.c_str(), "r");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    if (pipe == nullptr)
        return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr)
        r.output += buf;
#ifdef _WIN32
    r.status = _pclose(pipe);
    r.exited = r.status != -1;
#else
    const int status = pclose(pipe);
    r.exited = WIFEXITED(status);
    if (r.exited)
        r.status = WEXITSTATUS(status);
#endif
    return r;
}
