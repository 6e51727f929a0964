// The program as a user runs it, for the tests of its end: once its main loop runs it does what it
// is told here, then writes "running", and the test ends it from outside; as the end that a signal
// asks for begins, it writes "ending on a signal". Its lines go to descriptor 3, which the test
// reads: the standard descriptors may be closed.
//   --lock <file>      the single-instance lock in place of the user's own
//   --mode tpr|ip      the mode entered (serial basic control on the configured port, or IP)
//   --changed          the configuration counts as changed since its last save
//   --link <document>  the event viewer's link to the document is followed (its question answered
//                      Yes), so that a private copy is open in the desktop's program
//   --dialog           Configure > Serial stays open, waiting for its answer
//   --hang-on-end      the end that a signal asks for never gets on by itself
//   --hold-at <moment> writes the moment's name and holds the start there until a signal has come:
//                      starting (the main window made, its start-up not begun), pausing (the
//                      splash's first pause) or started (the start-up done, the main loop not begun)
//   --standard-error   writes a line on standard error once the main loop runs, before "running"
//   --linger           once the program has ended, writes "ended" and waits until standard input
//                      is closed before the process exits
#include "app/Program.h"
#include "app/TerminationSignals.h"
#include "forms/main/TFormMain.h"
#include "forms/tools/TFormEvent.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int linesTo = 3;

void say(const std::string &line)
{
    const std::string text = line + "\n";
    (void)!::write(linesTo, text.data(), text.size());
}

// Holds the start until a signal has come (for a minute at most), having said where.
std::function<void()> holdUntilSignal(const std::string &moment)
{
    return [moment, held = false]() mutable {
        if (held)
            return;
        held = true;
        say(moment);
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!TerminationSignals::received() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
}

} // namespace

int main(int argc, char *argv[])
{
    ::fcntl(linesTo, F_SETFD, FD_CLOEXEC);
    ProgramHooks hooks;
    std::string mode;
    std::string link;
    std::string holdAt;
    bool changed = false;
    bool dialog = false;
    bool hang = false;
    bool standardError = false;
    bool linger = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--lock" && hasValue)
            hooks.lockPath = argv[++i];
        else if (arg == "--mode" && hasValue)
            mode = argv[++i];
        else if (arg == "--link" && hasValue)
            link = argv[++i];
        else if (arg == "--hold-at" && hasValue)
            holdAt = argv[++i];
        else if (arg == "--changed")
            changed = true;
        else if (arg == "--dialog")
            dialog = true;
        else if (arg == "--hang-on-end")
            hang = true;
        else if (arg == "--standard-error")
            standardError = true;
        else if (arg == "--linger")
            linger = true;
    }
    hooks.whenRunning = [&](TFormMain &window) {
        if (mode == "tpr")
            window.EnterBasicMode();
        else if (mode == "ip")
            window.EnterIpMode();
        if (changed)
            window.m_configChanged = true;
        if (!link.empty()) {
            // The question before a link is opened, answered Yes.
            QTimer::singleShot(0, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes)->click();
            });
            window.FormEvent->GridLinkClick(link);
        }
        if (standardError) {
            // As a mode's notice would; whatever reads it, the window's events are handled after it.
            std::fputs("quarnel for end tests: a line on standard error\n", stderr);
            std::fflush(stderr);
            QCoreApplication::processEvents();
        }
        if (dialog) {
            QTimer::singleShot(0, [] { say("running"); });
            window.ActionSerialSettingsExecute();
            return;
        }
        say("running");
    };
    if (holdAt == "starting")
        hooks.whenStarting = holdUntilSignal(holdAt);
    else if (holdAt == "pausing")
        hooks.whenPausing = holdUntilSignal(holdAt);
    else if (holdAt == "started")
        hooks.whenStarted = holdUntilSignal(holdAt);
    hooks.whenEndingOnSignal = [hang] {
        say("ending on a signal");
        while (hang)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    };
    const int status = runProgram(argc, argv, hooks);
    if (linger) {
        say("ended");
        char byte = 0;
        for (ssize_t got = 1; got > 0 || (got < 0 && errno == EINTR);)
            got = ::read(STDIN_FILENO, &byte, 1);
    }
    return status;
}
