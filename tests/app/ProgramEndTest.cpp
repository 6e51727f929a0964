#include "app/SingleInstance.h"
#include "support/FileText.h"
#include "support/Patience.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"
#include "support/TtyAccess.h"
#include "support/qt/PrivateDesktop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int port = 7;
// A whole program starts and ends here, its splash, catalogue and pictures included, and threads
// stop at its end: a loaded machine running the sanitizers may take far longer than for one event.
constexpr int programWaitMs = 4 * patientWaitMs;

// The program folder as the build lays it out, without the build's programs, and settings of the
// test's own: serial port 7 on the pty given, no broadcasts.
void layOutProgramFolder(const fs::path &folder, const std::string &portPath)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(QUARNEL_BIN_DIR, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "quarnel" || name == "FIFO" || name == "quarnel.ini")
            continue;
        fs::copy(entry.path(), folder / name, fs::copy_options::recursive, ec);
    }
    std::ofstream(folder / "quarnel.ini", std::ios::binary)
        << "[Serial]\nPort=" << port << "\nCommsMode=RS485\nBaudRate=115200\nParity=EVEN\nStopBits=1\n"
        << "[Broadcasts]\nFlasherSyncBroadcast=off\nLuminanceBroadcast=off\n"
        << "[Ports]\nCOM" << port << "=" << portPath << "\n";
}

// The program started in a process of its own, as a user starts it, on Qt's offscreen platform:
// what it writes on standard output is read as it comes, what it writes on standard error is kept.
class EndingProgram {
public:
    explicit EndingProgram(const fs::path &folder) : m_errors(folder / "stderr.txt") {}
    ~EndingProgram()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }
    EndingProgram(const EndingProgram &) = delete;
    EndingProgram &operator=(const EndingProgram &) = delete;

    bool start(const std::vector<std::string> &arguments)
    {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> strings{PROGRAM_FOR_END_TESTS};
        strings.insert(strings.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &s : strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
        for (char **e = environ; *e; ++e)
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0)
                environment.emplace_back(*e);
        std::vector<char *> envp;
        for (std::string &s : environment)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        m_output = ends[0];
        if (spawned != 0)
            m_pid = 0;
        return spawned == 0;
    }

    // Waits (bounded) until the program has written the line; false when it did not, or ended.
    bool waitForLine(const std::string &line)
    {
        return waitUntil(
                   [&] {
                       pollfd ready{m_output, POLLIN, 0};
                       if (::poll(&ready, 1, 0) == 1) {
                           char bytes[256];
                           const ssize_t count = ::read(m_output, bytes, sizeof bytes);
                           if (count > 0)
                               m_seen.append(bytes, static_cast<size_t>(count));
                       }
                       return m_seen.find(line + "\n") != std::string::npos || !alive();
                   },
                   programWaitMs) &&
               m_seen.find(line + "\n") != std::string::npos;
    }

    // Whether the handlers of the ending signals are in place (the process's caught signals).
    bool catches(std::initializer_list<int> numbers) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0) {
                const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                for (const int number : numbers)
                    if ((caught & (1ULL << (number - 1))) == 0)
                        return false;
                return true;
            }
        return false;
    }

    void send(int number) const { ::kill(m_pid, number); }

    // The wait status once the program has ended (bounded); -1 when it has not.
    int waitForEnd()
    {
        int status = -1;
        const bool ended = waitUntil([&] { return !alive(&status); }, programWaitMs);
        return ended ? status : -1;
    }

    std::string errors() const { return readFile(m_errors); }

private:
    bool alive(int *status = nullptr)
    {
        if (m_pid <= 0)
            return false;
        int result = 0;
        if (::waitpid(m_pid, &result, WNOHANG) != m_pid)
            return true;
        m_pid = 0;
        m_status = result;
        if (status)
            *status = result;
        return false;
    }

    fs::path m_errors;
    pid_t m_pid = 0;
    int m_output = -1;
    int m_status = 0;
    std::string m_seen;
};

std::string describe(int status)
{
    if (status == -1)
        return "still running";
    if (WIFEXITED(status))
        return "status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by ") + ::strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

// A program folder, a runtime folder (where the event viewer's private copies go) and a pty of the
// test's own for each case.
class ProgramEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.path().empty());
        ::fcntl(pty.near(), F_SETFD, FD_CLOEXEC);
        ASSERT_EQ(::chmod(pty.path().c_str(), 0666), 0);
        layOutProgramFolder(folder.path(), pty.path());
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        fs::create_directory(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
    }

    fs::path runtime() const { return folder.path() / "runtime"; }
    std::string lock() const { return (folder.path() / "quarnel.lock").string(); }

    std::vector<std::string> savedConfigurations() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(folder.path() / "Data" / "Conf", ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempProgramFolder folder;
    PtyPair pty{true};
};

// SIGTERM (a session that ends), SIGINT (Ctrl+C) and SIGHUP (the terminal closed) each end the
// program as File > Exit does once answered Yes: the serial mode is left and its port given back (a
// second program opens it at once), the private copy the event viewer gave the desktop's program is
// removed, the lock goes, and the status is 0; no question is asked, and the changed configuration
// is not saved.
TEST_F(ProgramEnd, EachEndingSignalEndsItAsExitDoes)
{
    const PrivateDesktop &desktop = PrivateDesktop::instance();
    const fs::path document = folder.path() / "result.txt";
    std::ofstream(document, std::ios::binary) << "checked";
    const std::vector<std::string> configurations = savedConfigurations();

    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(number));
        desktop.clear();
        NotingProgram viewer(folder.path() / "viewer");
        desktop.install("quarnel-end-viewer.desktop",
                        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + viewer.path().string() +
                            " %u\nMimeType=text/plain;\n");
        desktop.registerAs("[Default Applications]\ntext/plain=quarnel-end-viewer.desktop\n");

        EndingProgram program(folder.path());
        ASSERT_TRUE(
            program.start({"--lock", lock(), "--mode", "tpr", "--changed", "--link", document.string()}));
        ASSERT_TRUE(program.waitForLine("running")) << program.errors();
        ASSERT_TRUE(waitUntil([&] { return viewer.started(); }, programWaitMs)) << program.errors();
        const std::string copy = viewer.argument().substr(std::string("file://").size());
        EXPECT_TRUE(fs::exists(copy)) << copy;
        EXPECT_TRUE(waitUntil([&] { return ttyaccess::exclusive(pty.near()) == 1; }))
            << "the mode holds the port";
        EXPECT_EQ(SingleInstance::at(lock()).acquire(), SingleInstance::Outcome::HeldElsewhere);

        program.send(number);
        const int status = program.waitForEnd();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n"
                                                                   << program.errors();
        EXPECT_EQ(ttyaccess::exclusive(pty.near()), 0);
        EXPECT_EQ(ttyaccess::openAsOrdinaryUser(pty.path()), 0);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_EQ(SingleInstance::at(lock()).acquire(), SingleInstance::Outcome::Acquired);
        EXPECT_EQ(savedConfigurations(), configurations);
        EXPECT_NE(program.errors().find(std::string(number == SIGTERM  ? "SIGTERM"
                                                    : number == SIGINT ? "SIGINT"
                                                                       : "SIGHUP") +
                                        ": leaving the mode and ending"),
                  std::string::npos)
            << program.errors();
        viewer.letGo();
    }
}

// In IP mode, with a dialog open that waits for its answer, SIGTERM cancels the dialog and ends the
// program; the mode's log was begun and stays.
TEST_F(ProgramEnd, SigtermInIpModeCancelsAnOpenDialogAndEnds)
{
    EndingProgram program(folder.path());
    ASSERT_TRUE(program.start({"--lock", lock(), "--mode", "ip", "--dialog"}));
    ASSERT_TRUE(program.waitForLine("running")) << program.errors();
    program.send(SIGTERM);
    const int status = program.waitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n"
                                                               << program.errors();
}

// A signal that comes while the program starts ends it as well: before anything of the window is
// made (the handlers just in place), and while the window's start-up runs, its splash up.
TEST_F(ProgramEnd, SigintAndSighupWhileItStartsEndIt)
{
    for (const bool windowMade : {false, true})
        for (const int number : {SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(::strsignal(number)) + (windowMade ? ", splash up" : ", no window yet"));
            EndingProgram program(folder.path());
            ASSERT_TRUE(program.start({"--lock", lock(), "--while-starting"}));
            if (windowMade)
                ASSERT_TRUE(program.waitForLine("starting")) << program.errors();
            else
                ASSERT_TRUE(waitUntil([&] {
                    return program.catches({SIGTERM, SIGINT, SIGHUP});
                })) << program.errors();
            program.send(number);
            const int status = program.waitForEnd();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n"
                                                                       << program.errors();
        }
}

// While the end goes on, a second SIGTERM ends the program at once, as SIGTERM does without a
// handler, however long the end would take; a SIGHUP then (a terminal closing) does not.
TEST_F(ProgramEnd, ASecondSigtermDuringTheEndEndsItAtOnce)
{
    EndingProgram program(folder.path());
    ASSERT_TRUE(program.start({"--lock", lock(), "--mode", "tpr", "--hang-on-end"}));
    ASSERT_TRUE(program.waitForLine("running")) << program.errors();
    program.send(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return program.errors().find("leaving the mode") != std::string::npos; },
                          programWaitMs));
    program.send(SIGHUP);
    program.send(SIGTERM);
    const int status = program.waitForEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << describe(status) << "\n"
                                                                    << program.errors();
}

} // namespace
