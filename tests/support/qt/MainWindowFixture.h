#pragma once
#include "support/GatedSerialLine.h"
#include "support/LinkSite.h"
#include "support/OutstationSimulator.h"
#include "support/Patience.h"
#include "support/SerialOutstation.h"
#include "support/TempProgramFolder.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include "app/QtNotificationSink.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "forms/common/FileChooser.h"
#include "forms/common/LinkChooser.h"
#include "forms/common/TransponderChooser.h"
#include "forms/main/TFormMain.h"
#include "forms/main/TFormWarning.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

// Answers the "Select Link" question from a queue (Cancelled when empty) and keeps the offers; or,
// given a dialog, lets the dialog ask.
class ScriptedLinkChooser : public LinkChooser {
public:
    int chooseLink(const Offer &offer) override
    {
        offers.push_back(offer);
        if (dialog)
            return dialog->chooseLink(offer);
        if (answers.empty())
            return Cancelled;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    std::vector<Offer> offers;
    LinkChooser *dialog = nullptr;
};

// Answers the package and script questions with a file (NoneFound when none is given).
class ScriptedFileChooser : public FileChooser {
public:
    Result chooseFile(const std::string &caption, const std::string &, const std::string &,
                      std::string &file) override
    {
        captions.push_back(caption);
        file = answer;
        return result;
    }
    Result result = NoneFound;
    std::string answer;
    std::vector<std::string> captions;
};

// Answers the transponder question of LCC mode (Cancelled when no choice is set); or, given a
// dialog, lets the dialog ask.
class ScriptedTransponderChooser : public TransponderChooser {
public:
    bool chooseTransponders(int lcc, Choice &choice) override
    {
        ++asked;
        if (dialog)
            return dialog->chooseTransponders(lcc, choice);
        if (onAsked)
            onAsked();
        if (!answer)
            return false;
        choice = *answer;
        return true;
    }
    void setCobsDataLoaded(bool loaded) override { cobsDataLoaded = loaded; }
    std::optional<Choice> answer;
    // Runs while the question is open (the adapter of LCC mode is open, nothing polled yet).
    std::function<void()> onAsked;
    int asked = 0;
    bool cobsDataLoaded = false;
    TransponderChooser *dialog = nullptr;
};

// Answers the safety reminder that LCC mode holds the engineer on, as the engineer does: a click
// on it once it has opened modally. A test that answers it itself turns this off.
class ReminderAnswerer : public QObject {
public:
    bool enabled = true;
    int answered = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!enabled || event->type() != QEvent::Show)
            return false;
        auto *reminder = dynamic_cast<TFormWarning *>(watched);
        if (reminder && reminder->isModal())
            QTimer::singleShot(0, reminder, [this, reminder] {
                ++answered;
                QTest::mouseClick(reminder, Qt::LeftButton);
            });
        return false;
    }
};

// The real main window in a temporary program folder whose settings point serial port 7 at the
// outstation simulator's pty, with the Qt notification sink and scripted operator answers.
class MainWindowFixture {
public:
    static constexpr int port = 7;
    // The time-outs of the links, whose devices answer: far beyond how long a loaded machine holds
    // a thread, so that a late reply is never taken for a lost one (and the request sent again),
    // nor a frame cut while its bytes are on their way. They cost nothing while the answers come;
    // a test about a time-out sets its own.
    static constexpr int replyTimeoutMs = 10000;
    static constexpr int interCharacterTimeoutMs = 1000;
    static constexpr int hdlcTimeoutMs = 5000;

    explicit MainWindowFixture(bool installCatalogue = true, const std::string &extraIni = {})
    {
        qtTestApp();
        linksite::destroySingletons();
        if (installCatalogue)
            folder.install(std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv", "quarnel.csv");
        outstation = std::make_unique<SerialOutstation>(devices, folder.path());
        std::ofstream ini(folder.path() / Configuration::fileName, std::ios::binary);
        ini << "[Serial]\nPort=" << port << "\nCommsMode=RS485\nBaudRate=115200\nParity=EVEN\nStopBits=1\n"
            << "[Timing]\nSerialRetries=2\nSerialReplyTimeout=" << replyTimeoutMs
            << "\nInterCharacterTimeout=" << interCharacterTimeoutMs
            << "\nInterPacketDelay=2\nHDLCRxTimeout=" << hdlcTimeoutMs << "\nHDLCTxTimeout=" << hdlcTimeoutMs
            << "\n"
            << "[Broadcasts]\nFlasherSyncBroadcast=off\nLuminanceBroadcast=off\n"
            << extraIni << "[Ports]\nCOM" << port << "=" << outstation->linkPath() << "\n";
        ini.close();

        sink = std::make_shared<QtNotificationSink>(
            [this](uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch) -> intptr_t {
                return window ? window->Dispatch(message, wParam, lParam, epoch) : 0;
            });
        Signaller::setSink(sink);
        // The reminder is watched wherever it is made: with the window or in the splash's pause.
        QCoreApplication::instance()->installEventFilter(&reminder);
        openWindow();
    }

    ~MainWindowFixture()
    {
        closeWindow();
        QCoreApplication::instance()->removeEventFilter(&reminder);
        Signaller::setSink(nullptr);
        sink->detach();
        outstation.reset();
        linksite::destroySingletons();
    }

    void openWindow()
    {
        TFormMain::Services services;
        services.boxes = &boxes;
        services.links = &links;
        services.files = &files;
        services.transponders = &transponders;
        services.sink = sink;
        services.nextEpoch = [s = sink] { return s->nextEpoch(); };
        services.sleepMs = sleepMs;
        services.splashFirst = splashFirst;
        services.serialLine = [gate = serialGate] {
            return std::make_unique<GatedSerialLine>(platform::createPosixSerialLine(), gate);
        };
        services.windowsInReadyPause = windowsInReadyPause;
        services.makeInReadyPause = makeInReadyPause;
        window = new TFormMain(services);
        window->resize(900, 640);
    }

    // The window's workers stop before it goes; then nothing more reaches it.
    void closeWindow()
    {
        if (!window)
            return;
        window->FormDestroy();
        delete window.data();
    }

    template <typename Condition> bool pumpUntil(Condition done, int limitMs = patientWaitMs)
    {
        return pumpEventsUntil(done, limitMs);
    }

    TempProgramFolder folder;
    OutstationSimulator devices;
    std::unique_ptr<SerialOutstation> outstation;
    ScriptedMessageBox boxes;
    ScriptedLinkChooser links;
    ScriptedFileChooser files;
    ScriptedTransponderChooser transponders;
    ReminderAnswerer reminder;
    std::shared_ptr<QtNotificationSink> sink;
    // The pauses of the start-up sequence for the next window opened (none when empty).
    std::function<void(int)> sleepMs;
    // The window puts its splash up as it begins to be made, as the program asks it to.
    bool splashFirst = false;
    // The serial modes' port opens through this gate: held, it stops the driver thread in its
    // settings pass (the operating system's port otherwise).
    std::shared_ptr<SerialLineGate> serialGate = std::make_shared<SerialLineGate>();
    // The window makes its other windows in the splash's last pause, as the program asks it to.
    bool windowsInReadyPause = false;
    // The program's own windows, made in that pause.
    std::function<void(TFormMain::Services &)> makeInReadyPause;
    QPointer<TFormMain> window;
};

// The entry of the main window's menu bar with this caption in the menu with this caption.
inline QAction *menuEntry(TFormMain &w, const char *menu, const char *caption)
{
    for (QAction *m : w.menuBar()->actions())
        if (m->text() == QString::fromLatin1(menu))
            for (QAction *entry : m->menu()->actions())
                if (entry->text() == QString::fromLatin1(caption))
                    return entry;
    return nullptr;
}
