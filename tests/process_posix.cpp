#include "process_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

extern char** environ;

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> p;
    for (std::string& t : texts)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// Reads both pipes to their end, killing the program when it overruns the
// time limit. With interrupt_ms set, the program gets SIGINT after that
// long, which SDL turns into the window's quit event.
void collect(pid_t pid, int out_fd, int err_fd, run_result& r, int interrupt_ms, int time_limit_ms)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(time_limit_ms);
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_fds = 2;
    while (open_fds > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            ADD_FAILURE() << "the program did not end within " << time_limit_ms << " ms";
            break;
        }
        int wait_ms = int(left.count());
        if (interrupt_ms >= 0) {
            auto to_interrupt = std::chrono::duration_cast<std::chrono::milliseconds>(
                start + std::chrono::milliseconds(interrupt_ms) - std::chrono::steady_clock::now());
            if (to_interrupt.count() <= 0) {
                kill(pid, SIGINT);
                r.interrupted = true;
                interrupt_ms = -1;
                continue;
            }
            wait_ms = std::min(wait_ms, int(to_interrupt.count()));
        }
        if (poll(fds, 2, wait_ms) < 0)
            break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, size_t(n));
            } else {
                fds[i].fd = -1;
                open_fds--;
            }
        }
    }
}

}  // namespace

bool process_can_interrupt() { return true; }

std::vector<std::string> environment_without(const std::vector<std::string>& names,
                                             const std::vector<std::string>& add)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        const std::string v = *e;
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return v.rfind(n + "=", 0) == 0; }))
            env.push_back(v);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

run_result run_program(const std::string& program, const std::vector<std::string>& args_in,
                       const std::vector<std::string>& env_in, const std::string& cwd, int interrupt_ms,
                       int time_limit_ms)
{
    run_result r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return r;
    }
    std::vector<std::string> args = args_in, env = env_in;
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (failed == 0)
        collect(pid, out[0], err[0], r, interrupt_ms, time_limit_ms);
    else
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(failed);
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}
