#pragma once
// A program of the build run as the user runs it, in its own process, from a temporary copy of the
// program folder (QUARNEL_HOME) with a private runtime folder (its single-instance lock), on the X
// display of the benchmark: started from exec, its CPU time read from the process's CPU clock and
// its wake-ups from the kernel's count of each thread, and ended when the figure is taken.
#include "support/TempProgramFolder.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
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

    // CPU time of the whole process so far, in nanoseconds: the process's own CPU clock, which keeps
    // the time of threads that have ended (a sum over the threads alive at each reading would lose
    // it). Without that clock, the kernel's tick count of the process (10 ms steps).
    double cpuNs() const
    {
        clockid_t clock{};
        timespec now{};
        if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0)
            return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields 14 and 15 (user and system ticks) follow the command name's closing parenthesis.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14)
                ticks += std::stod(field);
        return ticks * 1e9 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    // Voluntary context switches of each thread alive now, by thread id: each is a sleep that
    // ended in a wake-up.
    std::map<int, uint64_t> threadWakeups() const
    {
        std::map<int, uint64_t> result;
        std::error_code error;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream status(task.path() / "status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                    result[std::stoi(task.path().filename().string())] =
                        std::stoull(line.substr(line.find(':') + 1));
                    break;
                }
        }
        return result;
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

// A private runtime and home folder for the single-instance lock, so that a developer's own copy of
// the program is neither disturbed nor in the way.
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
    // The runtime folder and the home folder (where the program keeps its single-instance lock) of
    // the run; a program that another benchmark runs beside it keeps its own.
    std::vector<std::string> environment() const { return {"XDG_RUNTIME_DIR=" + m_path, "HOME=" + m_path}; }

private:
    std::string m_path;
};
