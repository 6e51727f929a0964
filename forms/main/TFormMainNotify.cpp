#include "forms/main/TFormMain.h"

#include "comms/link/CommsManager.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "core/settings/Messages.h"
#include "core/settings/SerialPortNotice.h"
#include "forms/common/MessageBox.h"
#include "forms/script/TFormManualAdvance.h"
#include "modes/ModeMachine.h"
#include "platform/SerialLine.h"
#include "script/Processor.h"
#include "widgets/Lamp.h"

#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>

// One row per message number that the window handles; every other number is ignored. A mode-bound
// message comes from the drivers and managers of one mode: when it arrives after that mode was
// left it belongs to nobody and is dropped.
const std::map<uint32_t, TFormMain::Route> &TFormMain::routes()
{
    static const std::map<uint32_t, Route> table = {
        {WM_SEQUENCE_ENDED, {&TFormMain::OnManagerDone, true}},
        {WM_MANUAL_ADVANCE, {&TFormMain::OnManualAdvance, true}},
        {WM_PACKET_SENT, {&TFormMain::OnTxLed, false}},
        {WM_PACKET_RECEIVED, {&TFormMain::OnRxLed, false}},
        {WM_TERMINAL_ACTIVATED, {&TFormMain::OnTerminalActivated, false}},
        {WM_TERMINAL_DEACTIVATED, {&TFormMain::OnTerminalDeactivated, false}},
        {WM_TERMINAL_CLOSED, {&TFormMain::OnTerminalClosed, false}},
        {WM_IP_CONNECTED, {&TFormMain::OnIpConnected, true}},
        {WM_IP_DISCONNECTED, {&TFormMain::OnIpDisconnected, true}},
        {WM_SERIAL_PORT_STATE, {&TFormMain::OnSerialPortState, true}},
        {WM_LOG_WRITE_FAILED, {&TFormMain::OnLogWriteFailed, false}},
        // The device changes that the status window shows.
        {WM_DEVICE_UPDATE, {&TFormMain::OnDeviceUpdate, false}},
        {WM_IP_DEVICE_SET, {&TFormMain::OnIpDevice<WM_IP_DEVICE_SET>, false}},
        {WM_IP_DEVICE_STATUS_REPLY, {&TFormMain::OnIpDevice<WM_IP_DEVICE_STATUS_REPLY>, false}},
        {WM_IP_DEVICE_FLASHER_SYNC, {&TFormMain::OnIpDevice<WM_IP_DEVICE_FLASHER_SYNC>, false}},
        {WM_IP_DEVICE_LUMINANCE, {&TFormMain::OnIpDevice<WM_IP_DEVICE_LUMINANCE>, false}},
        {WM_IP_DEVICE_MULTI_MESSAGE_COMPLETE,
         {&TFormMain::OnIpDevice<WM_IP_DEVICE_MULTI_MESSAGE_COMPLETE>, false}},
        {WM_IP_DEVICE_MODIFICATION_REPLY, {&TFormMain::OnIpDevice<WM_IP_DEVICE_MODIFICATION_REPLY>, false}},
        // The event viewer.
        {WM_EVENT_ADDED, {&TFormMain::OnEventAdded, false}},
        {WM_EVENT_UPDATED, {&TFormMain::OnEventUpdated, false}},
        {WM_EVENT_REMOVED, {&TFormMain::OnEventRemoved, false}},
        {WM_SUBEVENT_ADDED, {&TFormMain::OnSubEventAdded, false}},
        {WM_SUBEVENT_UPDATED, {&TFormMain::OnSubEventUpdated, false}},
        {WM_SUBEVENT_REMOVED, {&TFormMain::OnSubEventRemoved, false}},

        // The commands and their runs.
        {WM_REQUEST_VMS_PROGRESS_SHOW, {&TFormMain::OnVmsProgressShow, true}},
        {WM_REQUEST_VMS_PROGRESS_CLOSE, {&TFormMain::OnVmsProgressClose, false}},

        // The log list, recording and replay.
        {WM_LOG_ENTRIES_WAITING, {&TFormMain::OnLogEntriesWaiting, false}},
        {WM_LOG_AUTO_SCROLL, {&TFormMain::OnLogAutoScroll, false}},
        // Only releases the buttons: safe from any replayer.
        {WM_REPLAY_FINISHED, {&TFormMain::OnReplayFinished, false}},
        {WM_REQUEST_REPLAY_CORRUPT, {&TFormMain::OnReplayCorrupt, true}},

        // The address seek and the site data.
        {WM_SEEK_FOUND, {&TFormMain::OnSeekFound, true}},
        {WM_SEEK_FAILED, {&TFormMain::OnSeekFailed, true}},
        {WM_SEEK_ABORTED, {&TFormMain::OnSeekAborted, true}},
        {WM_COBS_LOAD_PROGRESS, {&TFormMain::OnCobsLoadProgress, false}},
        {WM_COBS_LOAD_ABORT, {&TFormMain::OnCobsLoadAbort, false}},

        // Script runs.
        {WM_SCRIPT_ENDED, {&TFormMain::OnScriptFinished, false}},
        {WM_SCRIPT_STEPPED, {&TFormMain::OnScriptStepped, false}},
        {WM_SCRIPT_SYNTAX_ERROR, {&TFormMain::OnScriptSyntaxError, false}},
        {WM_SCRIPT_RUNTIME_ERROR, {&TFormMain::OnScriptRuntimeError, false}},
        {WM_SCRIPT_MESSAGE, {&TFormMain::OnScriptDisplay, false}},
        {WM_SCRIPT_BREAKPOINT, {&TFormMain::OnScriptBreakpoint, false}},
        {WM_REQUEST_INPUT, {&TFormMain::OnScriptInput, false}},
        {WM_REQUEST_PROMPT, {&TFormMain::OnScriptPrompt, false}},
        {WM_REQUEST_PROGRESS, {&TFormMain::OnScriptProgress, false}},
        {WM_REQUEST_NOTICE, {&TFormMain::OnScriptNotice, false}},
        {WM_REQUEST_QUESTION, {&TFormMain::OnScriptQuestion, false}},
        {WM_REQUEST_CONFIRM, {&TFormMain::OnScriptConfirm, false}},
        {WM_REQUEST_INPUT_FIELD, {&TFormMain::OnScriptInputField, false}},
        {WM_NO_STEP, {&TFormMain::OnScriptNoStep, false}},
        {WM_REQUEST_SHOW_LOG, {&TFormMain::OnScriptShowLog, false}},
        {WM_REQUEST_PRINT_LOG, {&TFormMain::OnScriptPrintLog, false}},
        {WM_REQUEST_CLEAR_TERMINAL, {&TFormMain::OnScriptClear, false}},
        {WM_REQUEST_CLOSE_TERMINAL, {&TFormMain::OnScriptExit, false}},
        {WM_SCRIPT_LINE_LOADED, {&TFormMain::OnScriptLineLoaded, false}},
        {WM_REQUEST_OPEN_SCRIPT, {&TFormMain::OnScriptOpenRequest, false}},
        {WM_REQUEST_CLOSE_SCRIPT, {&TFormMain::OnScriptCloseRequest, false}},
        {WM_REQUEST_NEW_SCRIPT, {&TFormMain::OnScriptNewRequest, false}},
        {WM_REQUEST_RUN_SCRIPT, {&TFormMain::OnScriptRunRequest, false}},
        {WM_REQUEST_PAUSE_SCRIPT, {&TFormMain::OnScriptPauseRequest, false}},
        {WM_REQUEST_STEP_SCRIPT, {&TFormMain::OnScriptStepRequest, false}},
        {WM_REQUEST_HALT_SCRIPT, {&TFormMain::OnScriptHaltRequest, false}},
        {WM_REQUEST_RESET_SCRIPT, {&TFormMain::OnScriptResetRequest, false}},
        {WM_SCRIPT_WINDOW_CLOSED, {&TFormMain::OnScriptViewerClosed, false}},
        {WM_REQUEST_SET_DEVICE, {&TFormMain::OnScriptDeviceDefined, false}},
        {WM_REQUEST_CHANGE_ADDRESS, {&TFormMain::OnScriptChangeAddress, false}},

        // Settings, lamps and the log file.
        {WM_LOG_FILE_CHANGED, {&TFormMain::OnLogFileChanged, false}},
        {WM_VMS_PROGRESS_ELAPSED, {&TFormMain::OnVmsProgressDone, true}},

    };
    return table;
}

std::vector<uint32_t> TFormMain::handledMessages()
{
    std::vector<uint32_t> numbers;
    for (const auto &[message, route] : routes())
        numbers.push_back(message);
    return numbers;
}

intptr_t TFormMain::Dispatch(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch)
{
    if (m_destroyed)
        return 0;
    // While a script is read in only its own lines are taken (sent from this thread as it reads);
    // everything else waits, and keeps its order behind what already waits.
    if (message != WM_SCRIPT_LINE_LOADED && (m_readingScript || !m_heldNotifications.empty())) {
        m_heldNotifications.push_back({message, wParam, lParam, epoch});
        queueHeldRelease();
        return 0;
    }
    return route(message, wParam, lParam, epoch);
}

void TFormMain::queueHeldRelease()
{
    if (m_readingScript || m_releaseQueued || m_heldNotifications.empty())
        return;
    m_releaseQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { releaseHeldNotification(); }, Qt::QueuedConnection);
}

// One at a time, each on its own turn of the event loop, as the channel delivers them: a handler
// that opens a modal box lets the next one be handled meanwhile.
void TFormMain::releaseHeldNotification()
{
    m_releaseQueued = false;
    if (m_readingScript || m_destroyed || m_heldNotifications.empty())
        return;
    const HeldNotification held = m_heldNotifications.front();
    m_heldNotifications.pop_front();
    queueHeldRelease();
    route(held.message, held.wParam, held.lParam, held.epoch);
}

intptr_t TFormMain::route(uint32_t message, intptr_t wParam, intptr_t lParam, uint64_t epoch)
{
    // A notification before the splash's last pause finds the windows made first.
    BuildWindow();
    const auto found = routes().find(message);
    if (found == routes().end())
        return 0;
    if (found->second.modeBound && epoch != m_epoch)
        return 0;
    (this->*found->second.handler)(wParam, lParam);
    return 0;
}

void TFormMain::OnManagerDone(intptr_t, intptr_t)
{
    m_busy = false;
    UpdateControls();
}

// Between the steps of a run in single-step mode: Step goes on, Auto goes on by itself, Abort ends
// the run.
void TFormMain::OnManualAdvance(intptr_t, intptr_t)
{
    CommsManager *manager = m_modes->manager();
    if (!manager)
        return;
    const uint64_t epoch = m_epoch;
    const int answer = FormManualAdvance->exec();
    // The mode may have been left while the window was open: its manager is not asked any more.
    if (epoch != m_epoch || m_modes->manager() != manager)
        return;
    switch (answer) {
    case TFormManualAdvance::StepResult:
        manager->advance();
        break;
    case TFormManualAdvance::AutoResult:
        ActionPExecute();
        manager->advance();
        break;
    default:
        manager->abort();
        break;
    }
}

void TFormMain::OnTxLed(intptr_t, intptr_t)
{
    m_txLamp->setLit(true);
    TimerTxLed.start();
}

void TFormMain::OnRxLed(intptr_t, intptr_t)
{
    m_rxLamp->setLit(true);
    TimerRxLed.start();
}

void TFormMain::OnTerminalActivated(intptr_t, intptr_t)
{
    EnableLetterShortCuts(false);
}

void TFormMain::OnTerminalDeactivated(intptr_t, intptr_t)
{
    EnableLetterShortCuts(true);
}

void TFormMain::OnTerminalClosed(intptr_t, intptr_t)
{
    EnableLetterShortCuts(true);
    if (mode() == modeTerminal)
        LeaveMode();
}

void TFormMain::OnIpConnected(intptr_t address, intptr_t port)
{
    onIpConnection(address, port, true);
}

void TFormMain::OnIpDisconnected(intptr_t address, intptr_t port)
{
    onIpConnection(address, port, false);
}

void TFormMain::onIpConnection(intptr_t address, intptr_t port, bool connected)
{
    uint32_t shownAddress = 0;
    uint16_t shownPort = 0;
    if (!ParseIpAddress(m_ipStation, shownAddress, shownPort)) {
        PanelIP->hide();
    } else if (static_cast<uint32_t>(address) == shownAddress && static_cast<uint16_t>(port) == shownPort) {
        // Only the station on display changes the connectivity text.
        stConnectivity->setText(connected ? QStringLiteral("CONNECTED") : QStringLiteral("NOT CONNECTED"));
        stConnectivity->setStyleSheet(connected ? QStringLiteral("color: green")
                                                : QStringLiteral("color: red"));
    }
    UpdateControls();
}

// The driver tells a failure once until the port has been open again, and a command while the port
// is not open each time. The status bar keeps the latest until the port opens or the mode is left;
// the first port that cannot be opened in a mode is also worth a box, with the reason and the way out.
void TFormMain::OnSerialPortState(intptr_t port, intptr_t state)
{
    const SerialPortNotice notice = serialPortNoticeKind(state);
    const int error = serialPortNoticeError(state);
    const std::string path = Configuration::getInstance()->getPortPath(static_cast<int>(port));
    const QString text =
        QString::fromLocal8Bit(serialPortNoticeText(static_cast<int>(port), path, notice, error).c_str());
    if (notice == SerialPortNotice::open) {
        m_portNotice.clear();
        statusBar()->showMessage(text, portOpenNoticeMs);
        return;
    }
    m_portNotice = text;
    m_logNoticeLast = false;
    statusBar()->showMessage(text);
    if (notice != SerialPortNotice::cannotOpen || m_portBoxShown)
        return;
    m_portBoxShown = true;
    const platform::SerialOpenFailure failure = platform::describeSerialOpenFailure(path, error);
    showBox("Serial port COM" + std::to_string(port) + " cannot be opened.\r\n\r\nDevice: " + path +
                "\r\nReason: " + failure.reason +
                (failure.advice.empty() ? "" : "\r\n\r\n" + failure.advice) +
                "\r\n\r\nChoose the port, or give its number a device path, in Configure > Serial.\r\n"
                "The port is tried again while the mode runs.",
            static_cast<int>(MessageBox::Icon::Error));
}

// The port's and the log files' notices stand until what they tell is over; the status bar shows
// the one said last, and the other when that one ends.
QString TFormMain::standingNotice() const
{
    return !m_logNotice.isEmpty() && (m_logNoticeLast || m_portNotice.isEmpty()) ? m_logNotice : m_portNotice;
}

// A menu's status tip, a passing notice or the end of one takes the bar; the notice that still
// stands comes back after it.
void TFormMain::reshowNotice(const QString &shown)
{
    if (shown.isEmpty() && !standingNotice().isEmpty())
        statusBar()->showMessage(standingNotice());
}

// Leaving the mode ends what its port had to say.
void TFormMain::clearSerialPortNotice()
{
    if (!m_portNotice.isEmpty()) {
        m_portNotice.clear();
        statusBar()->clearMessage();
    }
    m_portBoxShown = false;
}

// A log file that cannot be written is told until every file that failed has taken what waited
// for it. A file written names itself in the status bar once it is there.
void TFormMain::OnLogWriteFailed(intptr_t kind, intptr_t state)
{
    const unsigned file = 1u << (static_cast<unsigned>(kind) & 7u);
    if (state == Logger::writeWorks) {
        UpdateStatusBar();
        m_logFilesFailing &= ~file;
        if (m_logFilesFailing != 0 || m_logNotice.isEmpty())
            return;
        const bool shown = statusBar()->currentMessage() == m_logNotice;
        m_logNotice.clear();
        if (shown)
            statusBar()->clearMessage();
        return;
    }
    m_logFilesFailing |= file;
    // The loggers keep which file failed and why; the script log keeps its own.
    const std::string reason = kind == Logger::scriptLogFileKind ? m_processor->getLogWriteErrorText()
                                                                 : m_logger->getWriteErrorText();
    m_logNotice =
        QStringLiteral("The log file cannot be written") +
        (reason.empty() ? QString() : QStringLiteral(": ") + QString::fromLocal8Bit(reason.c_str()));
    m_logNoticeLast = true;
    statusBar()->showMessage(m_logNotice);
}
