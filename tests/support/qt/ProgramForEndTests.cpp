// The program as a user runs it, for the tests of its end: once its main loop runs it does what it
// is told here, then writes "running", and the test ends it from outside; as the end that a signal
// asks for begins, it writes "ending on a signal", and "standing: <title>" when the dialog that
// --dialog opened still stands. Whenever a message box is shown it writes "box shown:
// <first line of its text>". Its lines go to descriptor 3, which the test reads: the standard
// descriptors may be closed.
//   --lock <file>      the single-instance lock in place of the user's own
//   --mode tpr|ip      the mode entered (serial basic control on the configured port, or IP)
//   --changed          the configuration counts as changed since its last save
//   --link <document>  the event viewer's link to the document is followed (its question answered
//                      Yes), so that a private copy is open in the desktop's program
//   --dialog           Configure > Serial stays open, waiting for its answer
//   --hang-on-end      the end that a signal asks for never gets on by itself; it handles the
//                      window's events meanwhile, and once more whenever a byte comes on standard
//                      input, after which it writes "events handled"
//   --hold-at <moment> writes the moment's name and holds the start there until a signal has come:
//                      application (the application object being made, the handlers in place),
//                      starting (the main window made, its start-up not begun), pausing (the
//                      splash's pause at the end of the meter's first advance, right before the
//                      catalogue is read: the pause itself waits ten minutes) or started (the
//                      start-up done, the main loop not begun)
//   --standard-error   writes a line on standard error once the main loop runs, before "running"
//   --linger           once the program has ended, writes "ended" and waits until standard input
//                      is closed before the process exits
#include "app/Program.h"
#include "app/TerminationSignals.h"
#include "forms/main/TFormMain.h"
#include "forms/main/TSplashDialog.h"
#include "forms/tools/TFormEvent.h"
#include "widgets/Meter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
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

// The hold at the application: set before main, taken as the application object is made.
std::string s_holdAt;
// The dialog that waited for an answer when the program said "running" (--dialog).
QPointer<QWidget> s_waiting;

// Says when a message box is shown, and holds the start at the application when told to.
class BoxWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (const auto *box = qobject_cast<QMessageBox *>(watched))
                say("box shown: " + box->text().section(QLatin1Char('\n'), 0, 0).trimmed().toStdString());
        return false;
    }
};

void watchTheApplication()
{
    QCoreApplication::instance()->installEventFilter(new BoxWatch(QCoreApplication::instance()));
    if (s_holdAt == "application")
        holdUntilSignal(s_holdAt)();
}
Q_COREAPP_STARTUP_FUNCTION(watchTheApplication)

// The splash's meter, while the splash stands.
const Meter *splashMeter()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (const auto *splash = dynamic_cast<TSplashDialog *>(window); splash && splash->isVisible())
            return splash->OvcMeterPercent;
    return nullptr;
}

// Whether a byte has come on standard input (read), without waiting.
bool inputCame()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    char byte = 0;
    return ::poll(&input, 1, 0) == 1 && (input.revents & POLLIN) && ::read(STDIN_FILENO, &byte, 1) == 1;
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
            QTimer::singleShot(0, [] {
                s_waiting = QApplication::activeModalWidget();
                say("running");
            });
            window.ActionSerialSettingsExecute();
            return;
        }
        say("running");
    };
    s_holdAt = holdAt;
    if (holdAt == "starting")
        hooks.whenStarting = holdUntilSignal(holdAt);
    else if (holdAt == "pausing")
        hooks.whenPausing = [held = false](ProgramHooks::Moment end) mutable {
            const Meter *meter = splashMeter();
            if (held || !meter || meter->position() < 20)
                return end;
            held = true;
            say("pausing");
            return std::chrono::steady_clock::now() + std::chrono::minutes(10);
        };
    else if (holdAt == "started")
        hooks.whenStarted = holdUntilSignal(holdAt);
    hooks.whenEndingOnSignal = [hang] {
        say("ending on a signal");
        if (s_waiting && s_waiting->isVisible())
            say("standing: " + s_waiting->windowTitle().toStdString());
        while (hang) {
            QCoreApplication::processEvents();
            if (inputCame()) {
                QCoreApplication::processEvents();
                say("events handled");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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
