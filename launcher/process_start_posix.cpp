#include "process_start.h"

#include <spawn.h>
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>

#include "native_path.h"

extern char** environ;

namespace {

// The attributes and actions of one posix_spawn call, released on return.
class SpawnSetup {
public:
    explicit SpawnSetup(const std::string& workDir)
    {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        // The child starts with no blocked signals and default handlers,
        // whatever the GUI library did to the launcher's own.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawn_file_actions_addchdir_np(&actions_, workDir.c_str());
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* attr() const { return &attr_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

// The C library's posix_spawn waits until the child has executed the
// program, so a missing or unusable program comes back here as an error
// rather than as a child that dies at once.
bool StartProcess(const std::vector<wxString>& args, const wxString& workDir, wxString* message)
{
    std::vector<std::string> bytes;
    bytes.reserve(args.size());
    for (const wxString& arg : args)
        bytes.push_back(ToNativePath(arg).string());
    std::vector<char*> argv;
    for (std::string& arg : bytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    SpawnSetup setup(ToNativePath(workDir).string());
    pid_t pid = 0;
    int err = posix_spawn(&pid, argv[0], setup.actions(), setup.attr(), argv.data(), environ);
    if (err == 0 && pid <= 0)
        err = ECHILD;
    if (err == 0)
        return true;
    *message = FromNativePath(std::generic_category().message(err));
    return false;
}
