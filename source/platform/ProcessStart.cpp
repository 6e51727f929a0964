#include "platform/ProcessStart.h"

#include "platform/Trace.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char **environ;

namespace platform {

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
    std::vector<char> name(program.begin(), program.end());
    name.push_back('\0');
    char *argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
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
