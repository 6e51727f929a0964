#include "forms/main/TFormMain.h"

#include "comms/hdlc/SDLCLogger.h"
#include "comms/link/CommsDriver.h"
#include "comms/link/IPPacketLogger.h"
#include "comms/link/Replayer.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "core/base/CsvParser.h"
#include "core/log/LogFolder.h"
#include "core/log/Logger.h"
#include "forms/common/MessageBox.h"
#include "forms/status/TFormStatistics.h"
#include "modes/ModeMachine.h"
#include "modes/ReplayControls.h"
#include "platform/DataFile.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

// Recording of the traffic and the replay of a recorded serial log in the OFF mode.

namespace {

using CM = ControlMatrix;

constexpr const char *recordOnHint = "Stop recording|Record to Log file";
constexpr const char *recordOffHint = "Start recording|Record to Log file";
constexpr const char *missingLogText =
    "Log file not found or cannot be opened.\r\n\r\nFile: %s\r\nError Code: (401)";
constexpr int stepDelayMs = 200;
constexpr int stepRepeatMs = 1;
constexpr int realTimeTag = 4;

// A hint's first part is the tool tip, its second the status bar text.
void setHint(QAction *action, const char *hint)
{
    const QString text = QString::fromLatin1(hint);
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? text : text.left(bar));
    action->setStatusTip(bar < 0 ? text : text.mid(bar + 1));
}

} // namespace

void TFormMain::SetUpReplayControls()
{
    m_replayControls = std::make_shared<ReplayControls>();

    // Play and Record are actions of the window's table; the other four are made here.
    ActionReplayPlay = m_actions[CM::actReplayControls];
    ActionReplayRecord = m_actions[CM::actReplayRecord];
    ActionFileOpenLog = m_actions[CM::actOpenLog];
    ActionFileCloseLog = m_actions[CM::actCloseLog];
    // They move from the Replay menu to the Mode menu, after the mode entries.
    for (QAction *a : menuBar()->actions())
        if (a->text() == QStringLiteral("&Replay") && a->menu()) {
            a->menu()->removeAction(ActionReplayPlay);
            a->menu()->removeAction(ActionReplayRecord);
            if (a->menu()->isEmpty())
                menuBar()->removeAction(a);
        }
    const auto make = [this](QAction *existing, const char *caption, const char *hint) {
        QAction *action = existing ? existing : new QAction(this);
        action->setText(QString::fromLatin1(caption));
        setHint(action, hint);
        if (!existing)
            addAction(action);
        return action;
    };
    make(ActionReplayPlay, "&Play", "Start replaying Log file.");
    ActionReplayPause = make(nullptr, "Pa&use", "Pause replaying Log file");
    ActionReplayStep = make(nullptr, "S&tep", "Step through replay Log file");
    ActionReplayStop = make(nullptr, "St&op", "Stop replaying Log file");
    ActionReplaySpeed = make(nullptr, "Spee&d", "Set speed of Log file replay");
    make(ActionReplayRecord, "&Record", "Record to Log file.");
    make(ActionFileOpenLog, "Open Log...", "Open a Log file for replay");
    make(ActionFileCloseLog, "Close Log", "Close Log file");
    const std::pair<QAction *, void (TFormMain::*)()> handlers[] = {
        {ActionReplayPlay, &TFormMain::ActionReplayPlayExecute},
        {ActionReplayPause, &TFormMain::ActionReplayPauseExecute},
        {ActionReplayStep, &TFormMain::ActionReplayStepExecute},
        {ActionReplayStop, &TFormMain::ActionReplayStopExecute},
        {ActionReplaySpeed, &TFormMain::ActionReplaySpeedExecute},
        {ActionReplayRecord, &TFormMain::ActionReplayRecordExecute},
        {ActionFileOpenLog, &TFormMain::ActionFileOpenLogExecute},
        {ActionFileCloseLog, &TFormMain::ActionFileCloseLogExecute},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });

    QMenu *mode = MenuNamed("&Mode");
    mode->addSeparator();
    mode->addAction(ActionReplayPlay);
    mode->addAction(ActionReplayPause);
    mode->addAction(ActionReplayStep);
    mode->addAction(ActionReplayStop);
    mode->addAction(ActionReplaySpeed);
    Rec1 = mode->addAction(QStringLiteral("&Record"));
    Rec1->setCheckable(true);
    connect(Rec1, &QAction::triggered, this, [this] { ActionReplayRecord->trigger(); });
    connect(ActionReplayRecord, &QAction::changed, Rec1,
            [this] { Rec1->setEnabled(ActionReplayRecord->isEnabled()); });

    ReplaySpeedMenu = new QMenu(this);
    auto *speeds = new QActionGroup(ReplaySpeedMenu);
    for (int tag = 0; tag < ReplayControls::speedCount; ++tag) {
        QAction *item = ReplaySpeedMenu->addAction(QString::fromLatin1(ReplayControls::speedCaption(tag)));
        item->setCheckable(true);
        item->setChecked(tag == realTimeTag);
        speeds->addAction(item);
        connect(item, &QAction::triggered, this, [this, tag] { SpeedClick(tag); });
        m_speedItems[static_cast<size_t>(tag)] = item;
    }

    // The bottom tool bar: the held buttons keep the state the handlers give them.
    ReplayToolBar = new QToolBar(QStringLiteral("Replay"), this);
    ReplayToolBar->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, ReplayToolBar);
    const auto button = [this](QAction *action, const char *caption, bool held) {
        auto *b = new QToolButton(ReplayToolBar);
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(action->toolTip());
        b->setCheckable(held);
        b->setMinimumWidth(64);
        b->setEnabled(action->isEnabled());
        // The button shows its action's enable and hint as they change (RECORD's hint follows recording).
        connect(action, &QAction::changed, b, [b, action] {
            b->setEnabled(action->isEnabled());
            b->setToolTip(action->toolTip());
        });
        ReplayToolBar->addWidget(b);
        return b;
    };
    BitBtnPlay = button(ActionReplayPlay, "&PLAY", true);
    BitBtnPause = button(ActionReplayPause, "PA&USE", true);
    BitBtnStep = button(ActionReplayStep, "S&TEP", false);
    BitBtnStop = button(ActionReplayStop, "ST&OP", false);
    BitBtnSpeed = button(ActionReplaySpeed, "SPEE&D", false);
    BitBtnRec = button(ActionReplayRecord, "&RECORD", true);
    for (auto [b, action] : {std::pair{BitBtnPlay, ActionReplayPlay},
                             {BitBtnPause, ActionReplayPause},
                             {BitBtnStop, ActionReplayStop},
                             {BitBtnSpeed, ActionReplaySpeed},
                             {BitBtnRec, ActionReplayRecord}})
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
    // STEP repeats while held; its click steps once more when it is let go.
    connect(BitBtnStep, &QToolButton::pressed, this, [this] { BitBtnStepMouseDown(); });
    connect(BitBtnStep, &QToolButton::released, this, [this] { BitBtnStepMouseUp(); });
    connect(BitBtnStep, &QToolButton::clicked, ActionReplayStep, &QAction::trigger);

    TimerReplayStep.setInterval(stepDelayMs);
    connect(&TimerReplayStep, &QTimer::timeout, this, [this] { TimerReplayStepTimer(); });

    OpenLogDialog = [this](const std::string &startFolder) {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open Log File"),
                                                          QString::fromLocal8Bit(startFolder.c_str()),
                                                          QStringLiteral("Log Files (*.log *.LOG)"));
        return file.toLocal8Bit().toStdString();
    };
}

void TFormMain::UpdateReplayControls()
{
    if (!ActionReplayPlay)
        return;
    const bool replay = m_controls.enabled[CM::actReplayControls];
    for (QAction *a : {ActionReplayPause, ActionReplayStep, ActionReplayStop, ActionReplaySpeed})
        a->setEnabled(replay);
    const std::pair<QAction *, CM::ShortCut> letters[] = {{ActionReplayPause, CM::scReplayPause},
                                                          {ActionReplayStep, CM::scReplayStep},
                                                          {ActionReplayStop, CM::scReplayStop},
                                                          {ActionReplaySpeed, CM::scReplaySpeed}};
    for (const auto &[action, shortCut] : letters) {
        const char letter = m_controls.shortCuts[shortCut];
        action->setShortcut(letter ? QKeySequence(QString(QChar(letter))) : QKeySequence());
    }
    Rec1->setEnabled(ActionReplayRecord->isEnabled());
}

// Switches the raw-traffic recording of all three loggers together; the logger of the link in use
// says whether it is on and names the file.
void TFormMain::ActionReplayRecordExecute()
{
    enum class Link { Serial, Ip, Hdlc };
    const Link link = hdlcLink() ? Link::Hdlc : ipLink() ? Link::Ip : Link::Serial;
    bool on = false;
    switch (link) {
    case Link::Hdlc:
        on = !m_sdlcLogger->isEnabled();
        m_logFileName = m_sdlcLogger->setEnabled(on);
        break;
    case Link::Ip:
        on = !m_ipPacketLogger->isEnabled();
        m_logFileName = m_ipPacketLogger->setEnabled(on);
        break;
    case Link::Serial:
        on = !m_logger->isRecording();
        m_logFileName = m_logger->setRecording(on);
        break;
    }
    // The other two follow; the one switched above is not begun again.
    if (link != Link::Serial)
        m_logger->setRecording(on);
    if (link != Link::Hdlc)
        m_sdlcLogger->setEnabled(on);
    if (link != Link::Ip)
        m_ipPacketLogger->setEnabled(on);
    Rec1->setChecked(on);
    BitBtnRec->setChecked(on);
    setHint(ActionReplayRecord, on ? recordOnHint : recordOffHint);
    m_replayLogOpen = false;
    UpdateControls();
}

void TFormMain::ActionFileOpenLogExecute()
{
    const std::string logFolder = LogFolder::path();
    std::error_code error;
    const std::string start = std::filesystem::is_directory(logFolder, error) ? logFolder : std::string();
    const std::string chosen = OpenLogDialog ? OpenLogDialog(start) : std::string();
    if (!chosen.empty()) {
        // The loggers keep their state; the next Record reads it.
        BitBtnRec->setChecked(false);
        Rec1->setChecked(false);
        setHint(ActionReplayRecord, recordOffHint);
        m_logFileName = chosen;
        m_replayLogOpen = ReplayControls::isReplayLog(chosen);
        if (m_replayLogOpen)
            m_modes->clearLinks();
        // The replay of the file being recorded would append every line it plays to that file
        // and never reach its end: that recording stops, as the released RECORD shows.
        const std::filesystem::path file(chosen);
        if (m_logger->isRecording() && file.filename() == m_logger->getRecordFileName() &&
            std::filesystem::equivalent(file.parent_path(), LogFolder::path(), error))
            m_logger->setRecording(false);
    }
    UpdateControls();
}

void TFormMain::ActionFileCloseLogExecute()
{
    m_logFileName = noLogText;
    m_replayLogOpen = false;
    UpdateControls();
}

namespace {

// The replay commands on the OFF mode's driver; the other drivers ignore them.
void tell(CommsDriver *driver, ReplayControls::Command command, const std::string &file)
{
    if (!driver)
        return;
    switch (command) {
    case ReplayControls::Command::Start:
        driver->startReplay(file);
        break;
    case ReplayControls::Command::Pause:
        driver->pauseReplay();
        break;
    case ReplayControls::Command::Resume:
        driver->resumeReplay();
        break;
    case ReplayControls::Command::Step:
        driver->stepReplay();
        break;
    case ReplayControls::Command::Stop:
        driver->stopReplay();
        break;
    default:
        break;
    }
}

std::vector<int> commandNumbers(const std::vector<ReplayControls::Command> &commands)
{
    std::vector<int> numbers;
    for (ReplayControls::Command c : commands)
        numbers.push_back(static_cast<int>(c));
    return numbers;
}

// Opened the way the replayer opens it: never waiting on a FIFO, refusing what is no record file.
bool readable(const std::string &file)
{
    int fd = -1;
    long long size = 0;
    std::string error;
    if (platform::DataFile::open(file, fd, size, error, CsvParser::maxFileBytes) !=
        platform::DataFile::Status::Opened)
        return false;
    ::close(fd);
    return true;
}

} // namespace

// Carries out what a press answered, unless it would start a log that cannot be read: then the
// engineer is told and the buttons stay as they were (the replayer would otherwise wait on a file
// it never opened, with PLAY held and nothing to end it).
void TFormMain::ReplayPress(std::vector<int> (*press)(ReplayControls &))
{
    const ReplayControls before = *m_replayControls;
    const std::vector<int> commands = press(*m_replayControls);
    const bool starts = std::find(commands.begin(), commands.end(),
                                  static_cast<int>(ReplayControls::Command::Start)) != commands.end();
    if (starts && !readable(m_logFileName)) {
        *m_replayControls = before;
        // A held STEP would ask again on every tick while the box is up.
        TimerReplayStep.stop();
        TimerReplayStep.setInterval(stepDelayMs);
        // The click has already pressed the button down: it goes back to the state.
        showReplayState();
        std::string text = missingLogText;
        text.replace(text.find("%s"), 2, std::filesystem::path(m_logFileName).filename().string());
        showBox(text, static_cast<int>(MessageBox::Icon::Error));
        UpdateControls();
        return;
    }
    CommsDriver *driver = m_modes->driver();
    for (int command : commands) {
        if (command == static_cast<int>(ReplayControls::Command::ResetStatistics)) {
            // A replay counts from nothing, on a site whose live state starts afresh.
            FormStatistics->ResetStatistics();
            COBS *cobs = COBS::getInstance();
            if (!cobs->getLCC(0))
                cobs->addLCC(0, "UNKNOWN");
            if (std::shared_ptr<LCC> lcc = cobs->getLCC(0); lcc && !lcc->getTransponder(0))
                lcc->addTransponder(0, "UNKNOWN");
            cobs->reset();
        } else {
            // The replayer may be new since the speed was chosen (a mode left, a seek ended).
            if (driver && command == static_cast<int>(ReplayControls::Command::Start))
                driver->setReplaySpeed(m_replaySpeed);
            tell(driver, static_cast<ReplayControls::Command>(command), m_logFileName);
        }
    }
    showReplayState();
}

void TFormMain::showReplayState()
{
    BitBtnPlay->setChecked(m_replayControls->playDown());
    BitBtnPause->setChecked(m_replayControls->pauseDown());
    m_replaying = m_replayControls->replaying();
}

void TFormMain::ActionReplayPlayExecute()
{
    ReplayPress([](ReplayControls &c) { return commandNumbers(c.play()); });
    UpdateControls();
}

void TFormMain::ActionReplayPauseExecute()
{
    ReplayPress([](ReplayControls &c) { return commandNumbers(c.pause()); });
    UpdateControls();
}

void TFormMain::ActionReplayStepExecute()
{
    ReplayPress([](ReplayControls &c) { return commandNumbers(c.step()); });
    UpdateControls();
}

void TFormMain::ActionReplayStopExecute()
{
    ReplayPress([](ReplayControls &c) { return commandNumbers(c.stop()); });
    UpdateControls();
}

void TFormMain::OnReplayFinished(intptr_t, intptr_t)
{
    m_replayControls->finished();
    showReplayState();
    UpdateControls();
}

// The replayer met a corrupt record; it has closed the log and tells the end separately.
void TFormMain::OnReplayCorrupt(intptr_t, intptr_t)
{
    if (auto *replayer = dynamic_cast<Replayer *>(m_modes->driver()))
        showBox(replayer->getCorruptFileText(), static_cast<int>(MessageBox::Icon::Error));
}

void TFormMain::ActionReplaySpeedExecute()
{
    const QPoint at(geometry().left() + BitBtnStop->mapTo(this, QPoint(0, 0)).x(),
                    geometry().top() + ReplayToolBar->geometry().top());
    ReplaySpeedMenu->popup(at);
}

void TFormMain::SpeedClick(int tag)
{
    if (tag < 0 || tag >= ReplayControls::speedCount)
        return;
    m_speedItems[static_cast<size_t>(tag)]->setChecked(true);
    m_replaySpeed = ReplayControls::speedFactor(tag);
    if (CommsDriver *driver = m_modes->driver())
        driver->setReplaySpeed(m_replaySpeed);
}

void TFormMain::BitBtnStepMouseDown()
{
    TimerReplayStep.start(stepDelayMs);
}

void TFormMain::BitBtnStepMouseUp()
{
    TimerReplayStep.stop();
    TimerReplayStep.setInterval(stepDelayMs);
}

void TFormMain::TimerReplayStepTimer()
{
    TimerReplayStep.setInterval(stepRepeatMs);
    ActionReplayStep->trigger();
}
