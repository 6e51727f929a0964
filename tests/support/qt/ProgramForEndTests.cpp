// The program as a user runs it, for the tests of its end: once its main loop runs it does what it
// is told here, then writes "running" on standard output, and the test ends it from outside.
//   --lock <file>      the single-instance lock in place of the user's own
//   --mode tpr|ip      the mode entered (serial basic control on the configured port, or IP)
//   --changed          the configuration counts as changed since its last save
//   --link <document>  the event viewer's link to the document is followed (its question answered
//                      Yes), so that a private copy is open in the desktop's program
//   --dialog           Configure > Serial stays open, waiting for its answer
//   --hang-on-end      the end that a signal asks for never gets on by itself
//   --while-starting   writes "starting" once the main window is made, and its start-up waits
//                      until a signal has come
#include "app/Program.h"
#include "app/TerminationSignals.h"
#include "forms/main/TFormMain.h"
#include "forms/tools/TFormEvent.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

void sayRunning()
{
    std::fputs("running\n", stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    ProgramHooks hooks;
    std::string mode;
    std::string link;
    bool changed = false;
    bool dialog = false;
    bool hang = false;
    bool starting = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--lock" && hasValue)
            hooks.lockPath = argv[++i];
        else if (arg == "--mode" && hasValue)
            mode = argv[++i];
        else if (arg == "--link" && hasValue)
            link = argv[++i];
        else if (arg == "--changed")
            changed = true;
        else if (arg == "--dialog")
            dialog = true;
        else if (arg == "--hang-on-end")
            hang = true;
        else if (arg == "--while-starting")
            starting = true;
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
        if (dialog) {
            QTimer::singleShot(0, sayRunning);
            window.ActionSerialSettingsExecute();
            return;
        }
        sayRunning();
    };
    if (starting)
        hooks.whenStarting = [] {
            std::fputs("starting\n", stdout);
            std::fflush(stdout);
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!TerminationSignals::received() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    if (hang)
        hooks.whenEndingOnSignal = [] {
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        };
    return runProgram(argc, argv, hooks);
}
