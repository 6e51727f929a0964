#pragma once
// A program of the build run as the user runs it, in its own process, from a temporary copy of the
// program folder (QUARNEL_HOME), with a runtime and a home folder of its own (RuntimeFolder), on
// the X display of the benchmark: started from exec, its CPU time read from the process's CPU clock
// and its wake-ups from the kernel's count of each thread, and ended when the figure is taken. What
// it writes on standard error goes to a file, for the benchmark's error when the run goes wrong.
#include "BenchFolder.h"
#include "support/TempProgramFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

class ProgramRun {
public:
    using Clock = std::chrono::steady_clock;

    // A copy of the built program folder (every file but the build's other programs); empty when
    // it was made, else why not.
    static std::string copyProgramFolder(const std::filesystem::path &from, const std::filesystem::path &to)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        if (to.empty())
            return "no temporary program folder";
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        return error ? "cannot copy " + from.string() + " to " + to.string() + ": " + error.message()
                     : std::string();
    }

    ProgramRun() = default;
    ~ProgramRun() { stop(); }
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // Starts the program with the extra environment ("NAME=value"), its standard error into
    // errorFile when one is named; started is the moment of the exec call. False, with startError
    // saying why, when it could not be started.
    bool start(const std::string &program, const std::vector<std::string> &environment = {},
               const std::string &errorFile = {})
    {
        // An extra entry takes the place of the inherited one of its name: with both, getenv would
        // find the inherited one first (HOME above all, which the run's own folder is to replace).
        const auto replaced = [&](const char *entry) {
            const char *equals = std::strchr(entry, '=');
            const std::string name(entry, equals ? static_cast<std::size_t>(equals - entry + 1) : 0);
            return !name.empty() &&
                   std::any_of(environment.begin(), environment.end(),
                               [&](const std::string &extra) { return extra.rfind(name, 0) == 0; });
        };
        std::vector<std::string> strings;
        for (char **e = environ; *e; ++e)
            if (!replaced(*e))
                strings.emplace_back(*e);
        for (const std::string &extra : environment)
            strings.push_back(extra);
        std::vector<char *> env;
        for (std::string &s : strings)
            env.push_back(s.data());
        env.push_back(nullptr);
        std::string path = program;
        char *argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        m_errorFile = errorFile;
        if (!errorFile.empty())
            ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0600);
        started = Clock::now();
        const int failure = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data());
        ::posix_spawn_file_actions_destroy(&actions);
        if (failure != 0) {
            pid = 0;
            startError = "cannot start " + program + ": " + std::strerror(failure);
            return false;
        }
        m_ended = false;
        return true;
    }

    // Whether the program still runs; once it has ended (it is then reaped), ending() says how.
    bool running()
    {
        if (pid <= 0 || m_ended)
            return false;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid)
            return true;
        m_ended = true;
        m_status = status;
        return false;
    }

    // How the program ended ("ended with status 1", "was ended by signal 6 (Aborted)"); empty while
    // it runs.
    std::string ending()
    {
        if (running() || !m_ended)
            return {};
        if (WIFSIGNALED(m_status))
            return "was ended by signal " + std::to_string(WTERMSIG(m_status)) + " (" +
                   ::strsignal(WTERMSIG(m_status)) + ")";
        return "ended with status " + std::to_string(WEXITSTATUS(m_status));
    }

    // The last lines the program wrote on standard error, joined by " | "; empty when it wrote none.
    std::string said(std::size_t lines = 3) const
    {
        std::ifstream file(m_errorFile);
        std::deque<std::string> last;
        for (std::string line; std::getline(file, line);)
            if (!line.empty()) {
                last.push_back(line);
                if (last.size() > lines)
                    last.pop_front();
            }
        std::string text;
        for (const std::string &line : last)
            text += (text.empty() ? "" : " | ") + line;
        return text;
    }

    // What the benchmark's error adds about the program: how it ended, if it has, and what it said.
    std::string account()
    {
        std::string text;
        if (const std::string how = ending(); !how.empty())
            text += "; the program " + how;
        if (const std::string words = said(); !words.empty())
            text += "; the program said: " + words;
        return text;
    }

    // CPU time of the whole process so far, in nanoseconds: the process's own CPU clock, which keeps
    // the time of threads that have ended (a sum over the threads alive at each reading would lose
    // it). Without that clock, the kernel's tick count of the process (10 ms steps).
    // -1 when neither can be read (the process is gone).
    double cpuNs() const
    {
        clockid_t clock{};
        timespec now{};
        if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &now) == 0)
            return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        if (text.rfind(')') == std::string::npos)
            return -1;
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
        if (!m_ended) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        pid = 0;
    }

    pid_t pid = 0;
    Clock::time_point started;
    std::string startError;

private:
    std::string m_errorFile;
    bool m_ended = false;
    int m_status = 0;
};

// A runtime and a home folder of the run's own (mode 0700), so that what the program and the
// libraries it loads keep there stays out of the user's own.
// - XDG_RUNTIME_DIR is Qt's runtime folder: the program copies there a document that an event
//   links to before it opens it, and Qt warns when the folder is not private.
// - HOME is where Qt and its libraries keep what they keep per user (fontconfig's cache among
//   them), and where the X library looks for its authority file when XAUTHORITY names none: the
//   run's XAUTHORITY then names the benchmark's own (~/.Xauthority), so that the program reaches
//   the display the benchmark watches.
// - The single-instance lock lies in neither: it is the user's own, in the home the password
//   database gives (~/.cache/quarnel), whatever HOME says. Run as root, that is root's own lock in
//   /root/.cache/quarnel, and as an ordinary user without a namespace, that user's: a copy of the
//   program that the same user runs beside the benchmark holds it, the program started here then
//   says that it is already running in a box in place of its splash, and the benchmark reports an
//   error, not a figure. Only where that home cannot hold the lock is it made under HOME, here the
//   run's own: so it is under scripts/bench as an ordinary user, whose user namespace makes the
//   user root, whose home the user may not write.
class RuntimeFolder {
public:
    bool made() const { return m_folder.made(); }
    std::string path() const { return m_folder.path().string(); }
    // Why none was made, naming the temporary folder; empty when one was.
    std::string problem() const
    {
        return m_folder.made() ? std::string() : "no runtime folder for the program: " + m_folder.problem();
    }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> result = {"XDG_RUNTIME_DIR=" + path(), "HOME=" + path()};
        const char *authority = std::getenv("XAUTHORITY");
        const char *home = std::getenv("HOME");
        if ((!authority || !*authority) && home && *home)
            result.push_back(std::string("XAUTHORITY=") + home + "/.Xauthority");
        return result;
    }

private:
    BenchFolder m_folder{"quarnel-run"};
};
