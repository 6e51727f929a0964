#pragma once
// A program of the build run as the user runs it, in its own process, from a temporary copy of the
// program folder (QUARNEL_HOME) with a private runtime folder (its single-instance lock), on the X
// display of the benchmark: started from exec, its CPU time read from the kernel's count of every
// thread, and ended when the figure is taken.
#include "support/TempProgramFolder.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

class ProgramRun {
public:
    using Clock = std::chrono::steady_clock;

    // A copy of the built program folder (every file but the build's other programs).
    static void copyProgramFolder(const std::filesystem::path &from, const std::filesystem::path &to)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    }

    ProgramRun() = default;
    ~ProgramRun() { stop(); }
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // Starts the program with the extra environment ("NAME=value"); started is the moment of the
    // exec call.
    bool start(const std::string &program, const std::vector<std::string> &environment = {})
    {
        std::vector<std::string> strings;
        for (char **e = environ; *e; ++e)
            strings.emplace_back(*e);
        for (const std::string &extra : environment)
            strings.push_back(extra);
        std::vector<char *> env;
        for (std::string &s : strings)
            env.push_back(s.data());
        env.push_back(nullptr);
        std::string path = program;
        char *argv[] = {path.data(), nullptr};
        started = Clock::now();
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, env.data()) != 0) {
            pid = 0;
            return false;
        }
        return true;
    }

    bool running() const
    {
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
    }

    // CPU time of every thread of the process so far, in nanoseconds (the scheduler's own count).
    double cpuNs() const
    {
        double total = 0;
        std::error_code error;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream schedstat(task.path() / "schedstat");
            double ns = 0;
            if (schedstat >> ns)
                total += ns;
        }
        return total;
    }

    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = 0;
    }

    pid_t pid = 0;
    Clock::time_point started;
};

// A private runtime folder for the single-instance lock, so that a developer's own copy of the
// program is neither disturbed nor in the way.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel-run-XXXXXX").string();
        if (char *made = ::mkdtemp(pattern.data()))
            m_path = made;
    }
    ~RuntimeFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    RuntimeFolder(const RuntimeFolder &) = delete;
    RuntimeFolder &operator=(const RuntimeFolder &) = delete;
    std::string environment() const { return "XDG_RUNTIME_DIR=" + m_path; }

private:
    std::string m_path;
};
