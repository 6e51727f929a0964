#include "platform/ProcessStart.h"

#include "platform/Trace.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

extern char **environ;

namespace platform {

namespace {

// What this program set up for itself is not the started program's: SIGPIPE, which we ignore for
// our sockets' sake, is at its default again (a program writing to a closed pipe ends as it would
// from a shell), and no signal is blocked, whichever thread starts it. Other dispositions are left
// as inherited: a SIGHUP that nohup ignored for us stays ignored for it.
bool setDefaultSignals(posix_spawnattr_t &attributes)
{
    sigset_t defaults;
    sigset_t mask;
    return sigemptyset(&defaults) == 0 && sigaddset(&defaults, SIGPIPE) == 0 && sigemptyset(&mask) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
           posix_spawnattr_setsigmask(&attributes, &mask) == 0 &&
           posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

} // namespace

bool startProgram(const std::string &program, const std::string &workingFolder)
{
    struct stat info {};
    // posix_spawn reports a missing program only after the fork on some libcs: check first.
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0)
        return false;
    if (!workingFolder.empty() && (::stat(workingFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        return false;

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (!workingFolder.empty() &&
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    if (!setDefaultSignals(attributes)) {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    std::vector<char> name(program.begin(), program.end());
    name.push_back('\0');
    char *argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        trace("startProgram: " + program + ": " + std::strerror(result));
        return false;
    }
    // Nobody waits for the program; this thread only keeps it from staying a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace platform
