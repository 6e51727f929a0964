#pragma once
#include "core/base/DataPacket.h"
#include "core/threads/Active.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Timeout.h"

#include <cstdint>
#include <string>

class CommsManager;
class NotificationSink;
class SettingsEvent;

// The base of the link driver threads. Every driver answers the same commands (send, broadcast,
// retries, reply time-out, settings, last messages, replay, multi-message restart); the defaults
// here do nothing. It holds the listening manager, owns the one-shot timer managers use for pauses
// between steps, and turns the driver's events into calls on the listener.
//
// Lock order: a manager may hold its own lock while it calls a driver operation; a driver never
// calls its listener while it holds one of the locks those operations take (withdrawRequests,
// which waits for a notice under way, is called with no manager lock held).
class CommsDriver : public Active {
public:
    // mainEvent: signalled once settings asked for with applySettingsAndSignal are in force (not
    // owned, may be null). mainWindow: the main window's end of the notifications (not owned).
    CommsDriver(SettingsEvent *mainEvent, NotificationSink *mainWindow);
    ~CommsDriver() override;

    virtual void sendBroadcast(const DataPacket &packet, bool silent);
    virtual void sendBroadcastTo(const DataPacket &packet, const std::string &addressText);
    virtual void send(const DataPacket &packet, bool expectReply, const std::string &addressText);
    virtual void setRetries(int retries);
    virtual void setReplyTimeout(uint32_t ms);
    // The generation to wait for on the main event; 0 when this driver does not signal.
    virtual uint64_t applySettingsAndSignal();
    virtual void applySettings();
    virtual void getLastReceived(DataPacket &packet);
    virtual void getLastSent(DataPacket &packet);
    virtual bool hadLineError();
    virtual void pauseReplay();
    virtual void startReplay(const std::string &logFileName);
    virtual void setReplaySpeed(double factor);
    virtual void stopReplay();
    virtual void resumeReplay();
    virtual void stepReplay();
    virtual bool isMultiMessageRestart();
    virtual void clearMultiMessageRestart();
    // Forgets every request and broadcast handed over so far that has not gone out, and the reply
    // awaited: none of them reaches the line or the listener afterwards. A frame already on its
    // way is finished, and its listener told, before this returns, so the caller must hold no lock
    // that a listener callback takes. The default has nothing to forget.
    virtual void withdrawRequests();
    // Hands the message to the listener (when there is one).
    virtual void onUnsolicitedMessage(const DataPacket &packet);

    void setListener(CommsManager *listener);
    CommsManager *getListener();

    // The manager timer: a running timer is restarted.
    void startTimer(uint32_t ms);
    void stopTimer();
    // Called by the driver thread once per pass: an expired timer is stopped and the listener told.
    void checkTimer();

    void notifyBroadcastSent();
    void notifyReplyFailed();
    void notifyReplyReceived(const DataPacket &packet);
    void notifyPacketSent();

protected:
    // Called after the manager timer was started, on the caller's thread: a driver that sleeps
    // until its next deadline wakes to take the new one into account.
    virtual void onTimerStarted() {}

    SettingsEvent *getMainEvent() const { return m_mainEvent; }
    // The manager timer is running; how long until it expires (0 when expired or stopped).
    bool isTimerRunning();
    uint32_t getTimerRemaining();
    NotificationSink *getMainWindow() const { return m_mainWindow; }

    // For subclasses that signal: marks a signal pending and returns its generation (0 without
    // an event).
    uint64_t requestSignal();
    // On the driver thread, before the settings are read: takes the pending signal.
    // True with its generation when one was pending.
    bool takePendingSignal(uint64_t &generation);
    // On the driver thread, once the settings are in force.
    void completeSignal(uint64_t generation);
    // When the thread ends with a signal still pending: its waiters give up.
    void abandonPendingSignal();

private:
    CriticalSection m_listenerLock;
    CommsManager *m_listener = nullptr;
    Timeout m_managerTimer;
    bool m_signalPending = false;
    uint64_t m_signalGeneration = 0;
    SettingsEvent *m_mainEvent;
    NotificationSink *m_mainWindow;
};
