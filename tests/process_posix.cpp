/*
 * Starts a program with posix_spawnp, its output and error streams on two pipes, and reads both in
 * one poll loop so that neither can fill up and stall it. run_program prepares the arguments,
 * spawns, closes its own copies of the write ends, hands the read ends to collect and takes the
 * exit status last. collect keeps the time limits and sends the interrupt or the kill.
 */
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

// The result points into the strings of texts, which must stay alive and unchanged while it is
// used. The null at the end is how argv and envp arrays are closed: two texts give three entries.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> p;
    for (std::string& t : texts)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// Reads both pipes to their end, killing the program when it overruns the
// time limit. With interrupt_when set, the program gets SIGINT once it
// holds, which SDL turns into the window's quit event, and the time limit
// starts again from then.
void collect(pid_t pid, int out_fd, int err_fd, run_result& r, const std::function<bool()>& interrupt_when,
             int time_limit_ms)
{
    using clock = std::chrono::steady_clock;
    constexpr auto ask_every = std::chrono::milliseconds(5);
    bool waiting = bool(interrupt_when);
    auto deadline = clock::now() + std::chrono::milliseconds(waiting ? PROCESS_COME_UP_LIMIT_MS : time_limit_ms);
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_fds = 2;
    while (open_fds > 0) {
        if (waiting && interrupt_when()) {
            kill(pid, SIGINT);
            r.interrupted = true;
            // Cleared so that the signal is sent once and the condition is not asked again.
            waiting = false;
            deadline = clock::now() + std::chrono::milliseconds(time_limit_ms);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        // A rest below one millisecond is cut to 0 and counts as over. This also keeps a negative
        // wait from poll, which would take it as no limit.
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            if (waiting)
                ADD_FAILURE() << "the program did not come up within " << PROCESS_COME_UP_LIMIT_MS << " ms";
            else
                ADD_FAILURE() << "the program did not end within " << time_limit_ms << " ms"
                              << (r.interrupted ? " of its interrupt" : "");
            // What was read so far stays in r. A program ended by SIGKILL has not exited normally,
            // so its status remains -1.
            break;
        }
        // While waiting, poll sleeps 5 ms at most, so the condition is asked again even when the
        // program prints nothing; afterwards it can sleep for the whole time left.
        const int wait_ms = int(waiting ? std::min(left, ask_every).count() : left.count());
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
                // poll skips a negative descriptor. The real one is closed by run_program, which
                // kept its own copy of the number.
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
        // The "=" makes the whole name count: DISPLAY drops "DISPLAY=:0" but keeps "DISPLAY_X=1".
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return v.rfind(n + "=", 0) == 0; }))
            env.push_back(v);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

run_result run_program(const std::string& program, const std::vector<std::string>& args_in,
                       const std::vector<std::string>& env_in, const std::string& cwd,
                       const std::function<bool()>& interrupt_when, int time_limit_ms)
{
    run_result r;
    int out[2], err[2];
    // The child keeps just the copies made by dup2 as 1 and 2, which lose the close-on-exec flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return r;
    }
    // Copies, since the spawn call wants pointers to writable characters.
    std::vector<std::string> args = args_in, env = env_in;
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // A test program started in the background by a shell without job
    // control ignores SIGINT, and would pass that on: SDL leaves an ignored
    // signal alone, and the interrupt would never reach the program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &interrupt);
    // Without this flag the set of signals above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Closed before reading: while a write end is open here, the pipes would not come to their
    // end.
    close(out[1]);
    close(err[1]);
    if (failed == 0)
        collect(pid, out[0], err[0], r, interrupt_when, time_limit_ms);
    else
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(failed);
    close(out[0]);
    close(err[0]);
    int status = 0;
    if (failed == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}
