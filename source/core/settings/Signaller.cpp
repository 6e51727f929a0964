#include "core/settings/Signaller.h"

#include "core/settings/Messages.h"
#include "core/settings/Validation.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/CurrentWorker.h"
#include "core/threads/Lock.h"

#include <mutex>

namespace {

// Guards the few posts that the mode managers and devices expect
// to be serialised.
CriticalSection &signallerLock()
{
    static CriticalSection section;
    return section;
}

struct Channel {
    std::mutex mutex;
    std::shared_ptr<NotificationSink> sink;
    std::function<void()> pump;
};

Channel &channel()
{
    static Channel c;
    return c;
}

std::shared_ptr<NotificationSink> currentSink()
{
    Channel &c = channel();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.sink;
}

void post(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0)
{
    if (auto sink = currentSink())
        sink->post(message, wParam, lParam);
}

void send(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0)
{
    // A worker that is being stopped does not start waiting for the GUI; the sink's own wait wakes
    // on the stop request as well.
    if (CurrentWorker::isStopRequested())
        return;
    if (auto sink = currentSink())
        sink->send(message, wParam, lParam);
}

void postLocked(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0)
{
    Lock lock(signallerLock());
    post(message, wParam, lParam);
}

// An event id fills the whole parameter: the window reads it back as the store's 64-bit id, so an
// id above 32 bits (and the store's invalid id) is never mistaken for another event.
intptr_t eventParameter(uint64_t id)
{
    static_assert(sizeof(intptr_t) == sizeof(uint64_t), "event ids travel in a 64-bit parameter");
    return static_cast<intptr_t>(id);
}

void postStation(uint32_t message, const std::string &station)
{
    uint32_t address = 0;
    uint16_t port = 0;
    if (parseIpAddressAndPort(station, address, port))
        post(message, static_cast<intptr_t>(address), static_cast<intptr_t>(port));
}

} // namespace

void Signaller::setSink(std::shared_ptr<NotificationSink> sink)
{
    Channel &c = channel();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.sink = std::move(sink);
}

std::shared_ptr<NotificationSink> Signaller::getSink()
{
    return currentSink();
}

std::function<void()> Signaller::setMessagePump(std::function<void()> pump)
{
    Channel &c = channel();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::swap(c.pump, pump);
    return pump;
}

void Signaller::signalSequenceComplete()
{
    postLocked(WM_SEQUENCE_ENDED);
}
void Signaller::signalSequenceAborted()
{
    postLocked(WM_SEQUENCE_ENDED);
}
void Signaller::requestManualAdvance()
{
    postLocked(WM_MANUAL_ADVANCE);
}
void Signaller::signalReplayFinished()
{
    postLocked(WM_REPLAY_FINISHED);
}
void Signaller::signalSeekFound(uint8_t address)
{
    post(WM_SEEK_FOUND, address);
}
void Signaller::signalSeekFailed()
{
    post(WM_SEEK_FAILED);
}
void Signaller::signalSeekAborted()
{
    post(WM_SEEK_ABORTED);
}
void Signaller::signalDeviceUpdate(uint8_t address, int controlCode)
{
    postLocked(WM_DEVICE_UPDATE, address, controlCode);
}
void Signaller::signalTransponderUpdate(uint8_t address, int code)
{
    postLocked(WM_DEVICE_UPDATE, address, code);
}
void Signaller::signalPacketSent()
{
    post(WM_PACKET_SENT);
}
void Signaller::signalPacketReceived()
{
    post(WM_PACKET_RECEIVED);
}
void Signaller::signalSerialPortState(int port, SerialPortNotice notice, int error)
{
    post(WM_SERIAL_PORT_STATE, port, packSerialPortNotice(notice, error));
}

void Signaller::signalScriptEnded(int line)
{
    post(WM_SCRIPT_ENDED, line);
}
void Signaller::signalScriptStepped(int line)
{
    post(WM_SCRIPT_STEPPED, line);
}
void Signaller::signalScriptSyntaxError(int errorIndex, int scriptIndex)
{
    post(WM_SCRIPT_SYNTAX_ERROR, errorIndex, scriptIndex);
}
void Signaller::signalScriptRuntimeError(int errorIndex, int scriptIndex)
{
    post(WM_SCRIPT_RUNTIME_ERROR, errorIndex, scriptIndex);
}
void Signaller::signalScriptMessage(int messageIndex, int scriptIndex)
{
    post(WM_SCRIPT_MESSAGE, messageIndex, scriptIndex);
}
void Signaller::signalScriptBreakpoint(int scriptIndex, int line)
{
    post(WM_SCRIPT_BREAKPOINT, scriptIndex, line);
}
void Signaller::requestInput()
{
    send(WM_REQUEST_INPUT);
}
void Signaller::requestPrompt()
{
    send(WM_REQUEST_PROMPT);
}
void Signaller::requestProgress(int percent)
{
    send(WM_REQUEST_PROGRESS, percent);
}
void Signaller::requestNotice()
{
    post(WM_REQUEST_NOTICE);
}
void Signaller::requestQuestion()
{
    post(WM_REQUEST_QUESTION);
}
void Signaller::requestConfirm()
{
    send(WM_REQUEST_CONFIRM);
}
void Signaller::requestInputField()
{
    send(WM_REQUEST_INPUT_FIELD);
}
void Signaller::requestSetDevice()
{
    send(WM_REQUEST_SET_DEVICE);
}
void Signaller::requestSetIpDevice(const std::string &station)
{
    postStation(WM_REQUEST_SET_DEVICE, station);
}
void Signaller::signalNoStep(uint8_t flag)
{
    post(WM_NO_STEP, flag);
}
void Signaller::requestChangeAddress(uint8_t address)
{
    send(WM_REQUEST_CHANGE_ADDRESS, address);
}
void Signaller::requestShowLog()
{
    post(WM_REQUEST_SHOW_LOG);
}
void Signaller::requestPrintLog()
{
    send(WM_REQUEST_PRINT_LOG);
}
void Signaller::requestClearTerminal()
{
    post(WM_REQUEST_CLEAR_TERMINAL);
}
void Signaller::requestCloseTerminal()
{
    post(WM_REQUEST_CLOSE_TERMINAL);
}

void Signaller::signalEventAdded(uint64_t eventId)
{
    post(WM_EVENT_ADDED, eventParameter(eventId));
}
void Signaller::signalEventUpdated(uint64_t eventId)
{
    post(WM_EVENT_UPDATED, eventParameter(eventId));
}
void Signaller::signalSubEventAdded(uint64_t eventId, int subEventIndex)
{
    post(WM_SUBEVENT_ADDED, eventParameter(eventId), subEventIndex);
}
void Signaller::signalSubEventUpdated(uint64_t eventId, int subEventIndex)
{
    post(WM_SUBEVENT_UPDATED, eventParameter(eventId), subEventIndex);
}
void Signaller::signalEventRemoved(uint64_t eventId)
{
    post(WM_EVENT_REMOVED, eventParameter(eventId));
}
void Signaller::signalSubEventRemoved(uint64_t eventId, int subEventIndex)
{
    post(WM_SUBEVENT_REMOVED, eventParameter(eventId), subEventIndex);
}

void Signaller::signalScriptLineLoaded(int scriptIndex, int line)
{
    send(WM_SCRIPT_LINE_LOADED, scriptIndex, line);
}
void Signaller::signalScriptReset()
{
    post(WM_SCRIPT_RESET);
}
void Signaller::signalTerminalActivated()
{
    post(WM_TERMINAL_ACTIVATED);
}
void Signaller::signalTerminalDeactivated()
{
    post(WM_TERMINAL_DEACTIVATED);
}
void Signaller::signalTerminalClosed()
{
    post(WM_TERMINAL_CLOSED);
}
void Signaller::signalVmsProgressElapsed()
{
    post(WM_VMS_PROGRESS_ELAPSED);
}
void Signaller::requestOpenScript()
{
    post(WM_REQUEST_OPEN_SCRIPT);
}
void Signaller::requestCloseScript()
{
    post(WM_REQUEST_CLOSE_SCRIPT);
}
void Signaller::requestNewScript()
{
    post(WM_REQUEST_NEW_SCRIPT);
}
void Signaller::requestRunScript()
{
    post(WM_REQUEST_RUN_SCRIPT);
}
void Signaller::requestPauseScript()
{
    post(WM_REQUEST_PAUSE_SCRIPT);
}
void Signaller::requestStepScript()
{
    post(WM_REQUEST_STEP_SCRIPT);
}
void Signaller::requestHaltScript()
{
    post(WM_REQUEST_HALT_SCRIPT);
}
void Signaller::requestHaltScriptNow()
{
    send(WM_REQUEST_HALT_SCRIPT);
}
void Signaller::requestResetScript()
{
    post(WM_REQUEST_RESET_SCRIPT);
}
void Signaller::signalScriptWindowClosed()
{
    post(WM_SCRIPT_WINDOW_CLOSED);
}

void Signaller::pumpMessages()
{
    std::function<void()> pump;
    {
        Channel &c = channel();
        std::lock_guard<std::mutex> lock(c.mutex);
        pump = c.pump;
    }
    if (pump)
        pump();
}

void Signaller::signalCobsLoadProgress(int percent)
{
    post(WM_COBS_LOAD_PROGRESS, percent);
    pumpMessages();
}

void Signaller::requestCobsLoadAbort()
{
    post(WM_COBS_LOAD_ABORT);
}

void Signaller::signalIpConnected(const std::string &station)
{
    postStation(WM_IP_CONNECTED, station);
}
void Signaller::signalIpDisconnected(const std::string &station)
{
    postStation(WM_IP_DISCONNECTED, station);
}
void Signaller::signalIpConnecting(const std::string &station)
{
    postStation(WM_IP_CONNECTING, station);
}

void Signaller::signalIpDeviceUpdate(const std::string &station, int controlCode)
{
    uint32_t address = 0;
    uint16_t port = 0;
    const uint32_t message = parseIpAddressAndPort(station, address, port)
                                 ? ipDeviceUpdateMessage(controlCode)
                                 : WM_IP_DEVICE_OTHER;
    postLocked(message, static_cast<intptr_t>(address), static_cast<intptr_t>(port));
}
