#pragma once
#include "core/base/Singleton.h"
#include "core/settings/NotificationSink.h"
#include "core/settings/SerialPortNotice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The process-wide channel from worker threads to the main window: one operation per notification,
// each posting (the caller goes on) or sending (the caller waits until the main window has handled
// it) one message of core/Messages.h with two integer parameters through the installed sink. With
// no sink installed (no main window yet, or no more) notifications are dropped.
//
// The operations use nothing of the object itself; callers still reach it through getInstance where
// they use it, as with every program-wide object.
class Signaller : public Singleton<Signaller> {
public:
    // The main window's end of the channel; null drops every notification. A sink stays alive
    // while a notification that already reached it is being delivered. Its post must return at
    // once (some posts are made under locks); its send waits for the GUI thread's answer but gives
    // up when CurrentWorker::isStopRequested() (PendingSend does both), and a send made on the GUI
    // thread itself calls the handler directly.
    static void setSink(std::shared_ptr<NotificationSink> sink);
    static std::shared_ptr<NotificationSink> getSink();
    // Lets the GUI handle its pending messages; called after a site data load progress post and
    // as a script is read in, because those loads run on the GUI thread. pumpMessages runs the
    // installed pump, if any. setMessagePump gives back the pump it replaces, for a load that runs
    // inside another's pump to put it back.
    static std::function<void()> setMessagePump(std::function<void()> pump);
    static void pumpMessages();

    virtual ~Signaller() = default;

    void signalSequenceComplete();
    void signalSequenceAborted();
    void requestManualAdvance();
    void signalReplayFinished();
    void signalSeekFound(uint8_t address);
    void signalSeekFailed();
    void signalSeekAborted();
    void signalDeviceUpdate(uint8_t address, int controlCode);
    void signalTransponderUpdate(uint8_t address, int code);
    void signalPacketSent();
    void signalPacketReceived();
    // What became of the serial port of the settings (cannot be opened, gone, not open for a
    // command, open again); error is the errno of the failure, or 0.
    void signalSerialPortState(int port, SerialPortNotice notice, int error);

    void signalScriptEnded(int line);
    void signalScriptStepped(int line);
    void signalScriptSyntaxError(int errorIndex, int scriptIndex);
    void signalScriptRuntimeError(int errorIndex, int scriptIndex);
    void signalScriptMessage(int messageIndex, int scriptIndex);
    void signalScriptBreakpoint(int scriptIndex, int line);
    void requestInput();
    void requestPrompt();
    void requestProgress(int percent);
    void requestNotice();
    void requestQuestion();
    void requestConfirm();
    void requestInputField();
    void requestSetDevice();
    void requestSetIpDevice(const std::string &station);
    void signalNoStep(uint8_t flag);
    void requestChangeAddress(uint8_t address);
    void requestShowLog();
    void requestPrintLog();
    void requestClearTerminal();
    void requestCloseTerminal();

    // Event ids travel whole in the first parameter; the window reads it back as uint64_t.
    void signalEventAdded(uint64_t eventId);
    void signalEventUpdated(uint64_t eventId);
    void signalSubEventAdded(uint64_t eventId, int subEventIndex);
    void signalSubEventUpdated(uint64_t eventId, int subEventIndex);
    void signalEventRemoved(uint64_t eventId);
    void signalSubEventRemoved(uint64_t eventId, int subEventIndex);

    // The script's lines up to and including this one were read (sent): a load announces its lines
    // in runs, not one notification a line.
    void signalScriptLineLoaded(int scriptIndex, int line);
    void signalScriptReset();
    void signalTerminalActivated();
    void signalTerminalDeactivated();
    void signalTerminalClosed();
    void signalVmsProgressElapsed();
    void requestOpenScript();
    void requestCloseScript();
    void requestNewScript();
    void requestRunScript();
    void requestPauseScript();
    void requestStepScript();
    void requestHaltScript();
    void requestHaltScriptNow();
    void requestResetScript();
    void signalScriptWindowClosed();
    void signalCobsLoadProgress(int percent);
    void requestCobsLoadAbort();

    // The station is an "a.b.c.d:port" text; nothing is posted when it does not parse.
    void signalIpConnected(const std::string &station);
    void signalIpDisconnected(const std::string &station);
    void signalIpConnecting(const std::string &station);
    // Posts the message of the control code with the station's address and port (0 and 0 with the
    // message of "any other code" when the text does not parse).
    void signalIpDeviceUpdate(const std::string &station, int controlCode);

private:
    friend class Singleton<Signaller>;
    Signaller() = default;
};
