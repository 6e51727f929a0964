#include "app/QtNotificationSink.h"
#include "app/SingleInstance.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "forms/common/QtMessageBox.h"
#include "forms/main/TFormMain.h"
#include "forms/script/TFormFileInfoViewer.h"
#include "forms/signs/TFormAddress.h"
#include "forms/signs/TFormSignTypeConfirm.h"
#include "forms/tools/TFormSelMode.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

int main(int argc, char *argv[])
{
    auto fontConfiguration = std::make_unique<fonts::ConfigurationReadAhead>();
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Quarnel"));
    fontConfiguration.reset();
    // The windows are laid out for Tahoma's metrics; another face cuts their captions.
    fonts::useDesignFace();
    if (!fonts::hasDesignFace())
        std::fprintf(stderr, "quarnel: the Tahoma-metric face (Debian package fonts-wine) is not installed; "
                             "window captions may be cut\n");

    SingleInstance instance;
    switch (instance.acquire()) {
    case SingleInstance::Outcome::Acquired:
        break;
    case SingleInstance::Outcome::HeldElsewhere:
        std::fprintf(stderr, "quarnel: another copy is running as this user (it holds %s)\n",
                     instance.path().c_str());
        QMessageBox::information(nullptr, QStringLiteral("Quarnel"),
                                 QStringLiteral("Quarnel is already running!"));
        return 0;
    case SingleInstance::Outcome::Failed: {
        // Without the lock (neither the user's home nor HOME can hold it) the program still starts.
        const std::string notice = instance.startsWithoutLockText();
        std::fprintf(stderr, "quarnel: %s\n", notice.c_str());
        QMessageBox::warning(nullptr, QStringLiteral("Quarnel"), QString::fromLocal8Bit(notice.c_str()));
        break;
    }
    }
    // A settings file that is there but cannot be read leaves every setting at its default.
    if (const std::string why = Configuration::getInstance()->getLoadError(); !why.empty())
        QMessageBox::warning(
            nullptr, QStringLiteral("Quarnel"),
            QStringLiteral("The settings file cannot be read: %1\n\nThe default settings are used.")
                .arg(QString::fromLatin1(why.c_str())));
    // A peer that goes away mid-send must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    QPointer<TFormMain> window;
    auto sink = std::make_shared<QtNotificationSink>(
        [&window](uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch) -> intptr_t {
            return window ? window->Dispatch(message, wParam, lParam, epoch) : 0;
        });
    Signaller::setSink(sink);

    QtMessageBox boxes;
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
    // A pause of the splash: the display's events are handled within it.
    services.sleepMs = [](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        QCoreApplication::processEvents();
        std::this_thread::sleep_until(end);
    };
    int result = 0;
    {
        TFormMain main(services);
        window = &main;
        main.FormCreate();
        main.show();
        result = application.exec();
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
