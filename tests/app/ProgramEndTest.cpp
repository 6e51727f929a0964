#include "app/SingleInstance.h"
#include "support/FileText.h"
#include "support/Patience.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"
#include "support/TtyAccess.h"
#include "support/qt/PrivateDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int port = 7;
// A whole program starts and ends here, its splash, catalogue and pictures included, and threads
// stop at its end: a loaded machine running the sanitizers may take far longer than for one event.
constexpr int programWaitMs = 4 * patientWaitMs;

// The program folder as the build lays it out, without the build's programs.
void layOutProgramFolder(const fs::path &folder)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(QUARNEL_BIN_DIR, ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "quarnel" || name == "FIFO" || name == "quarnel.ini")
            continue;
        fs::copy(entry.path(), folder / name, fs::copy_options::recursive, ec);
    }
}

// Settings of the test's own: serial port 7 on the pty given, no broadcasts.
void writeSettings(const fs::path &folder, const std::string &portPath)
{
    std::ofstream(folder / "quarnel.ini", std::ios::binary)
        << "[Serial]\nPort=" << port << "\nCommsMode=RS485\nBaudRate=115200\nParity=EVEN\nStopBits=1\n"
        << "[Broadcasts]\nFlasherSyncBroadcast=off\nLuminanceBroadcast=off\n"
        << "[Ports]\nCOM" << port << "=" << portPath << "\n";
}

std::set<int> signalSet(const std::string &hexMask)
{
    const unsigned long long mask = std::stoull(hexMask, nullptr, 16);
    std::set<int> numbers;
    for (int number = 1; number <= 64; ++number)
        if (mask & (1ULL << (number - 1)))
            numbers.insert(number);
    return numbers;
}

// How the program is started: by default with the ending signals at their default action, none
// blocked, and the standard descriptors open, whatever the test itself was started with (nohup, a
// script's background job).
struct Start {
    Start(std::vector<std::string> programArguments) : arguments(std::move(programArguments)) {}

    std::vector<std::string> arguments;
    // Standard descriptors closed at the start.
    std::vector<int> closed;
    // Signals ignored at the start, as nohup or a background job leaves them.
    std::vector<int> ignored;
    // Signals blocked at the start.
    std::vector<int> blocked;
    // Standard input is a pipe that the test closes (closeInput), not /dev/null.
    bool input = false;
};

// The program started in a process of its own, as a user starts it, on Qt's offscreen platform,
// with a home folder of the test's own: its lines on descriptor 3 are read as they come, what it
// writes on standard error is kept.
class EndingProgram {
public:
    explicit EndingProgram(const fs::path &folder) : m_folder(folder), m_errors(folder / "stderr.txt") {}
    ~EndingProgram()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_lines, m_input})
            if (fd >= 0)
                ::close(fd);
    }
    EndingProgram(const EndingProgram &) = delete;
    EndingProgram &operator=(const EndingProgram &) = delete;

    bool start(const Start &how)
    {
        int lines[2] = {-1, -1};
        int input[2] = {-1, -1};
        if (::pipe2(lines, O_CLOEXEC) != 0 || (how.input && ::pipe2(input, O_CLOEXEC) != 0))
            return false;
        const fs::path home = m_folder / "home";
        fs::create_directories(home);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, lines[1], 3);
        if (how.input)
            posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        else
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (const int fd : how.closed)
            posix_spawn_file_actions_addclose(&actions, fd);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            if (std::find(how.ignored.begin(), how.ignored.end(), number) == how.ignored.end())
                sigaddset(&defaults, number);
        sigset_t mask;
        sigemptyset(&mask);
        for (const int number : how.blocked)
            sigaddset(&mask, number);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &mask);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        // A signal is ignored at the start as nohup ignores it: by a program that then runs this one.
        std::vector<std::string> strings;
        if (!how.ignored.empty()) {
            std::string ignore = "trap '' ";
            for (const int number : how.ignored)
                ignore += std::to_string(number) + " ";
            strings = {"/bin/sh", "-c", ignore + "; exec \"$0\" \"$@\""};
        }
        strings.push_back(PROGRAM_FOR_END_TESTS);
        strings.insert(strings.end(), how.arguments.begin(), how.arguments.end());
        std::vector<char *> argv;
        for (std::string &text : strings)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "HOME=" + home.string()};
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("HOME=", 0) != 0)
                environment.push_back(entry);
        }
        std::vector<char *> envp;
        for (std::string &text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(lines[1]);
        m_lines = lines[0];
        if (how.input) {
            ::close(input[0]);
            m_input = input[1];
        }
        if (spawned != 0)
            m_pid = 0;
        return spawned == 0;
    }

    // Waits (bounded) until the program has written the line; false when it did not, or ended.
    bool waitForLine(const std::string &line)
    {
        return waitUntil([&] { return wrote(line) || !alive(); }, programWaitMs) && wrote(line);
    }
    // Whether the program has written the line by now.
    bool wrote(const std::string &line) { return lines().find(line + "\n") != std::string::npos; }
    // Every line the program has written by now.
    const std::string &lines()
    {
        pollfd ready{m_lines, POLLIN, 0};
        while (::poll(&ready, 1, 0) == 1) {
            char bytes[256];
            const ssize_t count = ::read(m_lines, bytes, sizeof bytes);
            if (count <= 0)
                break;
            m_seen.append(bytes, static_cast<size_t>(count));
        }
        return m_seen;
    }

    // The signals of a "Sig...:" or "ShdPnd:" line of the process's status; empty once it has ended.
    std::set<int> signalsOf(const std::string &field) const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(field + ":", 0) == 0)
                return signalSet(line.substr(field.size() + 1));
        return {};
    }
    // Whether the handlers of the signals are in place.
    bool catches(std::initializer_list<int> numbers) const
    {
        const std::set<int> caught = signalsOf("SigCgt");
        return std::all_of(numbers.begin(), numbers.end(), [&](int n) { return caught.count(n) > 0; });
    }
    // Whether the program's main thread waits in poll, as it does in an event loop, such as a box's.
    bool waitsForEvents() const
    {
        std::ifstream call("/proc/" + std::to_string(m_pid) + "/syscall");
        long number = -1;
        call >> number;
#ifdef SYS_poll
        if (number == SYS_poll)
            return true;
#endif
        return number == SYS_ppoll;
    }
    // Sends the signal and waits (bounded) until the process has taken it, or has ended.
    bool deliver(int number)
    {
        send(number);
        return waitUntil([&] { return !alive() || signalsOf("ShdPnd").count(number) == 0; }, programWaitMs);
    }
    void send(int number) const
    {
        ::kill(m_pid, number);
    }
    // A byte on the program's standard input (a pipe: Start::input).
    bool writeInput() const
    {
        const char byte = 1;
        return ::write(m_input, &byte, 1) == 1;
    }
    void closeInput()
    {
        ::close(m_input);
        m_input = -1;
    }
    // Where the standard descriptor leads ("/dev/null", "pipe:[...]"); empty once it has ended.
    std::string descriptor(int fd) const
    {
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(m_pid) + "/fd/" + std::to_string(fd), ec).string();
    }

    // The wait status once the program has ended (bounded); -1 when it has not.
    int waitForEnd()
    {
        waitUntil([&] { return !alive(); }, programWaitMs);
        return m_status;
    }
    bool alive()
    {
        if (m_pid <= 0)
            return false;
        if (::waitpid(m_pid, &m_status, WNOHANG) != m_pid) {
            m_status = -1;
            return true;
        }
        m_pid = 0;
        return false;
    }

    std::string errors() const
    {
        return readFile(m_errors);
    }

private:
    fs::path m_folder;
    fs::path m_errors;
    pid_t m_pid = 0;
    int m_lines = -1;
    int m_input = -1;
    // The wait status once the process has ended; -1 before.
    int m_status = -1;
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

bool endedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string signalLine(int number)
{
    const char *name = number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP";
    return std::string("quarnel: ") + name + ": leaving the mode and ending";
}

// A program folder and a runtime folder (where the event viewer's private copies go) of the test's
// own, and a pty for each case: a case that fails and leaves its pty held spoils no other.
class ProgramEnd : public testing::Test {
protected:
    void SetUp() override
    {
        layOutProgramFolder(folder.path());
        newPort();
        ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
        fs::create_directory(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
    }

    // A new pty as serial port 7.
    void newPort()
    {
        pty = std::make_unique<PtyPair>(true);
        ASSERT_FALSE(pty->path().empty());
        ::fcntl(pty->near(), F_SETFD, FD_CLOEXEC);
        ASSERT_EQ(::chmod(pty->path().c_str(), 0666), 0);
        writeSettings(folder.path(), pty->path());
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
    std::unique_ptr<PtyPair> pty;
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
        newPort();
        desktop.clear();
        NotingProgram viewer(folder.path() / "viewer");
        desktop.install("quarnel-end-viewer.desktop",
                        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + viewer.path().string() +
                            " %u\nMimeType=text/plain;\n");
        desktop.registerAs("[Default Applications]\ntext/plain=quarnel-end-viewer.desktop\n");

        EndingProgram program(folder.path());
        ASSERT_TRUE(
            program.start({{"--lock", lock(), "--mode", "tpr", "--changed", "--link", document.string()}}));
        ASSERT_TRUE(program.waitForLine("running")) << program.errors();
        ASSERT_TRUE(waitUntil([&] { return viewer.started(); }, programWaitMs)) << program.errors();
        const std::string copy = viewer.argument().substr(std::string("file://").size());
        EXPECT_TRUE(fs::exists(copy)) << copy;
        EXPECT_TRUE(waitUntil([&] { return ttyaccess::exclusive(pty->near()) == 1; }))
            << "the mode holds the port";
        EXPECT_EQ(SingleInstance::at(lock()).acquire(), SingleInstance::Outcome::HeldElsewhere);

        program.send(number);
        const int status = program.waitForEnd();
        EXPECT_TRUE(endedWithZero(status)) << describe(status) << "\n" << program.errors();
        EXPECT_EQ(ttyaccess::exclusive(pty->near()), 0);
        EXPECT_EQ(ttyaccess::openAsOrdinaryUser(pty->path()), 0);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_EQ(SingleInstance::at(lock()).acquire(), SingleInstance::Outcome::Acquired);
        EXPECT_EQ(savedConfigurations(), configurations);
        EXPECT_NE(program.errors().find(signalLine(number)), std::string::npos) << program.errors();
        viewer.letGo();
    }
}

// In IP mode, with Configure > Serial open and waiting for its answer, SIGTERM ends the program
// with 0; the dialog is taken down before the end goes on, not left standing unanswerable.
TEST_F(ProgramEnd, SigtermInIpModeWithADialogOpenEndsIt)
{
    EndingProgram program(folder.path());
    ASSERT_TRUE(program.start({{"--lock", lock(), "--mode", "ip", "--dialog"}}));
    ASSERT_TRUE(program.waitForLine("running")) << program.errors();
    program.send(SIGTERM);
    const int status = program.waitForEnd();
    EXPECT_TRUE(endedWithZero(status)) << describe(status) << "\n" << program.errors();
    EXPECT_TRUE(program.wrote("ending on a signal"));
    EXPECT_EQ(program.lines().find("standing: "), std::string::npos) << program.lines();
}

// How often the text occurs in what the program wrote on standard error.
std::size_t occurrences(const std::string &text, const std::string &in)
{
    std::size_t count = 0;
    for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + text.size()))
        ++count;
    return count;
}

// A signal at any moment of the start ends the program with 0, and says so on standard error: with
// the handlers just in place, while the application object is made (the settings file unreadable,
// so that its box is to come), while the settings box stands, with the main window made but its
// start-up not begun, in a pause of the splash, and with the start-up done but the main loop not
// begun. A box that the start comes to once the signal has come is not shown: what it would say is
// on standard error; so is what the settings box says when the signal came while it stood. The
// splash's pause is made ten minutes long here: the end comes long before it would have ended.
TEST_F(ProgramEnd, ASignalWhileItStartsEndsItAndSaysSo)
{
    struct Case {
        // The --hold-at moment; "": the handlers just in place; "box": the settings box stands.
        const char *moment;
        bool unreadableSettings;
        // The catalogue is missing: its box comes right after the splash's pause held.
        bool noCatalogue;
        int number;
    };
    const Case cases[] = {
        {"", false, false, SIGINT},          {"application", true, false, SIGTERM},
        {"box", true, false, SIGINT},        {"starting", false, false, SIGHUP},
        {"pausing", false, true, SIGINT},    {"started", false, false, SIGTERM},
    };
    const fs::path catalogue = folder.path() / "quarnel.csv";
    const fs::path catalogueAway = folder.path() / "quarnel.csv.away";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.moment) + (c.unreadableSettings ? " unreadable settings " : " ") +
                     (c.noCatalogue ? "no catalogue " : "") + ::strsignal(c.number));
        fs::remove_all(folder.path() / "quarnel.ini");
        if (c.unreadableSettings)
            fs::create_directory(folder.path() / "quarnel.ini");
        else
            writeSettings(folder.path(), pty->path());
        if (c.noCatalogue)
            fs::rename(catalogue, catalogueAway);
        EndingProgram program(folder.path());
        std::vector<std::string> arguments{"--lock", lock()};
        const std::string moment = c.moment;
        if (moment == "box") {
            ASSERT_TRUE(program.start({arguments}));
            ASSERT_TRUE(waitUntil(
                [&] { return program.lines().find("box shown: The settings file cannot be read") != std::string::npos; },
                programWaitMs))
                << program.lines() << program.errors();
            ASSERT_TRUE(waitUntil([&] { return program.waitsForEvents(); })) << program.errors();
        } else if (!moment.empty()) {
            arguments.insert(arguments.end(), {"--hold-at", moment});
            ASSERT_TRUE(program.start({arguments}));
            ASSERT_TRUE(program.waitForLine(moment)) << program.errors();
        } else {
            ASSERT_TRUE(program.start({arguments}));
            ASSERT_TRUE(waitUntil([&] {
                return program.catches({SIGTERM, SIGINT, SIGHUP});
            })) << program.errors();
        }
        program.send(c.number);
        const int status = program.waitForEnd();
        if (c.noCatalogue)
            fs::rename(catalogueAway, catalogue);
        EXPECT_TRUE(endedWithZero(status)) << describe(status) << "\n" << program.errors();
        EXPECT_NE(program.errors().find(signalLine(c.number)), std::string::npos) << program.errors();
        if (c.unreadableSettings) {
            EXPECT_NE(program.errors().find("quarnel: The settings file cannot be read: "), std::string::npos)
                << program.errors();
        }
        if (c.noCatalogue) {
            EXPECT_NE(program.errors().find("quarnel: Tester CSV file not found or failed to load."),
                      std::string::npos)
                << program.errors();
        }
        if (moment != "box") {
            EXPECT_EQ(program.lines().find("box shown"), std::string::npos) << program.lines();
        }
    }
    writeSettings(folder.path(), pty->path());
}

// While the end goes on, a SIGHUP (a terminal closing) changes nothing, and a second SIGTERM ends
// the program at once, as SIGTERM does without a handler, however long the end would take.
TEST_F(ProgramEnd, DuringTheEndASighupChangesNothingAndASecondSigtermEndsItAtOnce)
{
    EndingProgram program(folder.path());
    Start how{{"--lock", lock(), "--mode", "tpr", "--hang-on-end"}};
    how.input = true;
    ASSERT_TRUE(program.start(how));
    ASSERT_TRUE(program.waitForLine("running")) << program.errors();
    program.send(SIGTERM);
    ASSERT_TRUE(program.waitForLine("ending on a signal")) << program.errors();
    ASSERT_TRUE(program.deliver(SIGHUP));
    // The end handles the window's events once more, the SIGHUP's among them: nothing is said again.
    ASSERT_TRUE(program.writeInput());
    ASSERT_TRUE(program.waitForLine("events handled")) << program.errors();
    ASSERT_TRUE(program.alive()) << program.errors();
    EXPECT_EQ(occurrences(signalLine(SIGTERM), program.errors()), 1u) << program.errors();
    EXPECT_EQ(occurrences(signalLine(SIGHUP), program.errors()), 0u) << program.errors();
    program.send(SIGTERM);
    const int status = program.waitForEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << describe(status) << "\n"
                                                                    << program.errors();
}

// The handlers stay until the process ends: a SIGHUP once the end is done, as a closing terminal
// sends more than one, changes nothing, and the status stays 0.
TEST_F(ProgramEnd, ASighupAfterTheEndChangesNothing)
{
    EndingProgram program(folder.path());
    Start how{{"--lock", lock(), "--linger"}};
    how.input = true;
    ASSERT_TRUE(program.start(how));
    ASSERT_TRUE(program.waitForLine("running")) << program.errors();
    program.send(SIGTERM);
    ASSERT_TRUE(program.waitForLine("ended")) << program.errors();
    ASSERT_TRUE(program.deliver(SIGHUP));
    program.closeInput();
    const int status = program.waitForEnd();
    EXPECT_TRUE(endedWithZero(status)) << describe(status) << "\n" << program.errors();
}

// A signal that whoever started the program ignored (nohup ignores SIGHUP) stays ignored; one they
// left blocked is let through and ends the program as it would have.
TEST_F(ProgramEnd, AnIgnoredSignalStaysIgnoredAndABlockedOneIsLetThrough)
{
    {
        SCOPED_TRACE("SIGHUP ignored");
        EndingProgram program(folder.path());
        Start how{{"--lock", lock()}};
        how.ignored = {SIGHUP};
        ASSERT_TRUE(program.start(how));
        ASSERT_TRUE(program.waitForLine("running")) << program.errors();
        ASSERT_TRUE(program.deliver(SIGHUP));
        ASSERT_TRUE(program.alive()) << program.errors();
        program.send(SIGTERM);
        const int status = program.waitForEnd();
        EXPECT_TRUE(endedWithZero(status)) << describe(status) << "\n" << program.errors();
        EXPECT_NE(program.errors().find(signalLine(SIGTERM)), std::string::npos) << program.errors();
        EXPECT_EQ(program.errors().find(signalLine(SIGHUP)), std::string::npos) << program.errors();
    }
    {
        SCOPED_TRACE("SIGTERM blocked");
        EndingProgram program(folder.path());
        Start how{{"--lock", lock()}};
        how.blocked = {SIGTERM};
        ASSERT_TRUE(program.start(how));
        ASSERT_TRUE(program.waitForLine("running")) << program.errors();
        program.send(SIGTERM);
        const int status = program.waitForEnd();
        EXPECT_TRUE(endedWithZero(status)) << describe(status) << "\n" << program.errors();
        EXPECT_NE(program.errors().find(signalLine(SIGTERM)), std::string::npos) << program.errors();
    }
}

// Started with standard input and error closed, or all three, as some launchers start programs: they
// are /dev/null, so a line on standard error (entering TPR mode writes one when priorities cannot be
// raised) reaches no pipe or file of the program's, and the program runs on until a signal ends it.
TEST_F(ProgramEnd, ClosedStandardDescriptorsAreDevNull)
{
    const std::vector<int> closings[] = {{0, 2}, {0, 1, 2}};
    for (const std::vector<int> &closed : closings) {
        SCOPED_TRACE(closed.size() == 2 ? "input and error closed" : "all three closed");
        newPort();
        EndingProgram program(folder.path());
        Start how{{"--lock", lock(), "--mode", "tpr", "--changed", "--standard-error"}};
        how.closed = closed;
        ASSERT_TRUE(program.start(how));
        ASSERT_TRUE(program.waitForLine("running")) << program.errors();
        for (const int fd : closed)
            EXPECT_EQ(program.descriptor(fd), "/dev/null") << "descriptor " << fd;
        ASSERT_TRUE(program.alive());
        program.send(SIGTERM);
        const int status = program.waitForEnd();
        EXPECT_TRUE(endedWithZero(status)) << describe(status);
        EXPECT_TRUE(program.wrote("ending on a signal"));
    }
}

} // namespace
