#include "app/Program.h"

#include "app/QtNotificationSink.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "forms/common/QtMessageBox.h"
#include "forms/main/TFormMain.h"
#include "forms/script/TFormFileInfoViewer.h"
#include "forms/signs/TFormAddress.h"
#include "forms/signs/TFormSignTypeConfirm.h"
#include "forms/tools/TFormSelMode.h"
#include "platform/StandardDescriptors.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

const char *signalName(int number)
{
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// Hides every window that waits for an answer (a modal dialog, a message box): hidden, a dialog
// leaves its loop as when it is cancelled. Left to the loops' end alone, it would stand on the screen,
// unanswerable, until the end is over.
void takeDownDialogs()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal())
            window->hide();
}

} // namespace

int runProgram(int argc, char *argv[], const ProgramHooks &hooks)
{
    // Before anything opens a descriptor: what is meant for standard error never reaches a file or
    // pipe of ours.
    platform::openClosedStandardDescriptors();
    // What a signal's end reaches: made before the handlers, so that they outlive every use.
    QtMessageBox boxes;
    bool ending = false;
    // Then: a signal from now on ends the program in order, not half-way through its start.
    TerminationSignals endSignals;
    auto fontConfiguration = std::make_unique<fonts::ConfigurationReadAhead>();
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Quarnel"));
    fontConfiguration.reset();
    // The windows are laid out for Tahoma's metrics; another face cuts their captions.
    fonts::useDesignFace();
    if (!fonts::hasDesignFace())
        std::fprintf(stderr, "quarnel: the Tahoma-metric face (Debian package fonts-wine) is not installed; "
                             "window captions may be cut\n");

    // A signal ends the program as File > Exit does once its question is answered Yes. No one may be
    // there to answer anything: what a box would say goes to standard error, every dialog that waits
    // for an answer is taken down with its loop (a question is answered No, a dialog cancelled),
    // every other local loop returns, and the main loop ends; the end itself runs once it has
    // (below).
    endSignals.watch([&](int number) {
        if (ending)
            return;
        ending = true;
        std::fprintf(stderr,
                     "quarnel: %s: leaving the mode and ending; a second SIGTERM or SIGINT ends at once\n",
                     signalName(number));
        boxes.setUnattended();
        takeDownDialogs();
        QCoreApplication::exit(0);
    });
    // Takes the first steps of a signal that has come, now, outside any loop: whether one has come.
    const auto actOnSignal = [&endSignals] {
        if (!TerminationSignals::received())
            return false;
        endSignals.dispatchPending();
        return true;
    };

    SingleInstance instance = hooks.lockPath.empty() ? SingleInstance() : SingleInstance::at(hooks.lockPath);
    switch (instance.acquire()) {
    case SingleInstance::Outcome::Acquired:
        if (!instance.fallbackNotice().empty())
            std::fprintf(stderr, "quarnel: %s\n", instance.fallbackNotice().c_str());
        break;
    case SingleInstance::Outcome::HeldElsewhere:
        std::fprintf(stderr, "quarnel: another copy is running as this user (it holds %s)\n",
                     instance.path().c_str());
        if (!actOnSignal())
            QMessageBox::information(nullptr, QStringLiteral("Quarnel"),
                                     QStringLiteral("Quarnel is already running!"));
        return 0;
    case SingleInstance::Outcome::Failed: {
        // Without the lock (neither the user's home nor HOME can hold it) the program still starts.
        const std::string notice = instance.startsWithoutLockText();
        std::fprintf(stderr, "quarnel: %s\n", notice.c_str());
        if (!actOnSignal())
            QMessageBox::warning(nullptr, QStringLiteral("Quarnel"),
                                 QString::fromLocal8Bit(("Quarnel " + notice).c_str()));
        break;
    }
    }
    // A signal that came meanwhile is acted on first: the box below then only writes its text.
    actOnSignal();
    // A settings file that is there but cannot be read leaves every setting at its default.
    if (const std::string why = Configuration::getInstance()->getLoadError(); !why.empty())
        boxes.show("The settings file cannot be read: " + why + "\n\nThe default settings are used.",
                   MessageBox::Icon::Warning);
    // Ended before anything of the window was made: there is nothing to end but the lock.
    if (actOnSignal())
        return 0;
    // A peer that goes away mid-send must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    QPointer<TFormMain> window;
    auto sink = std::make_shared<QtNotificationSink>(
        [&window](uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch) -> intptr_t {
            return window ? window->Dispatch(message, wParam, lParam, epoch) : 0;
        });
    Signaller::setSink(sink);

    TFormMain::Services services;
    services.boxes = &boxes;
    OperatorPrompt::setInstance(std::shared_ptr<OperatorPrompt>(&boxes, [](OperatorPrompt *) {}));
    // The windows only the user's actions reach are made while the splash stands on "Ready", as
    // dialogs of the main window.
    std::unique_ptr<TFormSelMode> linkDialog;
    std::unique_ptr<TFormFileInfoViewer> files;
    std::unique_ptr<TFormAddress> transponders;
    std::unique_ptr<TFormSignTypeConfirm> signTypes;
    services.makeInReadyPause = [&](TFormMain::Services &made) {
        linkDialog = std::make_unique<TFormSelMode>();
        files = std::make_unique<TFormFileInfoViewer>();
        transponders = std::make_unique<TFormAddress>();
        signTypes = std::make_unique<TFormSignTypeConfirm>();
        for (QWidget *dialog : std::initializer_list<QWidget *>{linkDialog.get(), files.get(),
                                                                transponders.get(), signTypes.get()})
            dialog->setParent(window, dialog->windowFlags());
        made.links = linkDialog.get();
        made.files = files.get();
        made.transponders = transponders.get();
        // The site loaders ask the operator through it; the program owns it, so the shared pointer
        // deletes nothing.
        SignTypeChooser::setInstance(
            std::shared_ptr<SignTypeChooser>(signTypes.get(), [](SignTypeChooser *) {}));
    };
    services.sink = sink;
    services.nextEpoch = [sink] { return sink->nextEpoch(); };
    services.splashFirst = true;
    services.windowsInReadyPause = true;
    // A pause of the splash: the display's events are handled within it, and it ends at its time
    // however long they took. A signal ends it, and once one has come, the splash does not hold up
    // the end.
    services.sleepMs = [&](int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        QCoreApplication::processEvents();
        if (hooks.whenPausing)
            end = hooks.whenPausing(end);
        if (TerminationSignals::waitUntil(end))
            actOnSignal();
    };
    int result = 0;
    {
        TFormMain main(services);
        window = &main;
        if (hooks.whenStarting)
            hooks.whenStarting();
        main.FormCreate();
        main.show();
        if (hooks.whenRunning)
            QTimer::singleShot(0, &main, [&main, &hooks] { hooks.whenRunning(main); });
        if (hooks.whenStarted)
            hooks.whenStarted();
        // A signal that came during the start has ended every loop there was; this one is not begun.
        if (!actOnSignal())
            result = application.exec();
        if (TerminationSignals::received()) {
            if (hooks.whenEndingOnSignal)
                hooks.whenEndingOnSignal();
            main.endUnattended();
            result = 0;
        }
        // The workers stop before the window's objects go; nothing reaches the window after this.
        main.FormDestroy();
        for (QWidget *dialog : std::initializer_list<QWidget *>{linkDialog.get(), files.get(),
                                                                transponders.get(), signTypes.get()})
            if (dialog)
                dialog->setParent(nullptr);
    }
    SignTypeChooser::setInstance(nullptr);
    OperatorPrompt::setInstance(nullptr);
    Signaller::setSink(nullptr);
    sink->detach();
    instance.release();
    return result;
}
