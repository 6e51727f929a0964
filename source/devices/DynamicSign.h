#pragma once
#include "core/base/DataPacket.h"
#include "core/log/LinkType.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"
#include "core/threads/Lock.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

class ConfigurationManager;
class FaultReport;
class Rs485Decoder;
class Signaller;
class StaticSign;
class SignHost;

// The live half of a configured device: what the tester has seen of it on the link. The site model
// hands each device every frame that concerns it (sent by the tester, received, replayed, over IP,
// and its HDLC entries); the kind turns them into its live state under the device's own lock and
// tells the main window through the Signaller which message changed it.
//
// Lock order: the transponder's lock before the device's; the statistics and Signaller locks are
// leaves below both. Nothing that holds a device lock waits for another thread's transponder lock,
// so static descriptions are looked up before the device lock is taken.
class DynamicSign {
public:
    // The last control code before any message, and that of a frame that failed its checks.
    static constexpr int noControlCode = 255;
    static constexpr const char *unknownName = "UNKNOWN";

    // Serial configuration: known by RS485 address; the name is "UNKNOWN".
    DynamicSign(SignHost *transponder, uint8_t address, bool connected, bool responding);
    // IP configuration: known by its IP address and port text; the RS485 address is 0.
    DynamicSign(SignHost *transponder, const std::string &name, bool connected, bool responding);
    virtual ~DynamicSign();

    DynamicSign(const DynamicSign &) = delete;
    DynamicSign &operator=(const DynamicSign &) = delete;

    // The last device modification reply or HDLC device modification of a device.
    struct DeviceModification {
        uint8_t storesType = 0;
        uint8_t softwareModification = 0;
        bool valid = false;
    };

    // A five-byte frame of the device on the RS485 link, sent or received (acts for ltRS485 only).
    virtual void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp);
    // A message of the device over IP, without address and check byte (acts for ltIP only).
    virtual void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                  DateTimestamp timestamp);
    // One entry of an HDLC fault report addressed to this device. By default any fault report sets
    // both link state bytes from its fault bit, and type 1 (unobtainable) is kept.
    virtual void processFaultReport(const FaultReport &report);
    // The two bytes after the device address in the device's entry of an HDLC device modification,
    // set result or test result message, in message order. The device modification is (software
    // modification, stores type code); the kinds read the two result entries each their own way.
    virtual void setDeviceModification(uint8_t first, uint8_t second);
    virtual void setSetResult(uint8_t first, uint8_t second) = 0;
    virtual void setTestResult(uint8_t first, uint8_t second) = 0;

    uint8_t getAddress() const { return m_address; }
    std::string getName() const { return m_name; }
    SignHost *getTransponder() const { return m_transponder; }
    // The HDLC address of the owning transponder; 0 without one.
    uint8_t getTransponderAddress() const;

    // Given by the transponder on registration by address, the same as the static description's.
    uint8_t getOrdinal() const { return m_ordinal.load(std::memory_order_relaxed); }
    void setOrdinal(uint8_t ordinal) { m_ordinal.store(ordinal, std::memory_order_relaxed); }

    void setConnected(bool connected);
    bool isConnected() const { return readLocked(m_connected) != 0; }
    void setResponding(bool responding);
    bool isResponding() const { return readLocked(m_responding) != 0; }

    uint8_t getStoresTypeCode() const { return readLocked(m_deviceModification.storesType); }
    uint8_t getSoftwareModification() const { return readLocked(m_deviceModification.softwareModification); }
    bool isDeviceModificationValid() const { return readLocked(m_deviceModification.valid); }
    // "Software Modification: " and "Stores Type Number: " followed by each value as two hexadecimal
    // digits and "H" (state 0), or both by "Unknown" (state 2) when no modification is known.
    int getDeviceModificationText(std::string &softwareText, std::string &storesText) const;

protected:
    // One frame of the device, decoded, under m_lock: acknowledgements, status replies, test results
    // and device modification replies go to their handlers, and a command the kind keeps is kept
    // (over IP a 0x2C by its payload, and a 0x2B not at all); the code is then kept as the last one.
    virtual void handleMessage(int code, const Rs485Decoder &decoder, const DataPacket &packet, bool ip,
                               DateTimestamp timestamp);
    // Whether the kind keeps a command of that control code until the device acknowledges it; none by
    // default.
    virtual bool keepsCommand(int code) const;
    // An acknowledgement, under m_lock. By default one that answers the kept command is accepted by
    // the kind as the last control code's command and notified; any other changes nothing.
    virtual void handleAcknowledgement(const Rs485Decoder &decoder, bool ip);
    // The kept command of that control code, acknowledged, under m_lock; the default ignores it.
    virtual void acceptCommand(int code, bool ip);
    // A status reply and a test result, under m_lock; the defaults ignore them.
    virtual void handleStatusReply(const Rs485Decoder &decoder, bool ip);
    virtual void handleTestResult(const Rs485Decoder &decoder, bool ip);

    // One member of the live state, read under m_lock.
    template <class T> T readLocked(const T &member) const
    {
        Lock lock(m_lock);
        return member;
    }

    // The static description registered at this device's address, or else under its name, that the
    // kind accepts; none otherwise. Takes the transponder's lock: never call it holding m_lock
    // unless the transponder's lock is already held by this thread.
    const StaticSign *findStaticSign(bool (*accept)(const StaticSign *)) const;

    // Sets both link state bytes; the caller holds m_lock.
    void setLinkState(bool connected, bool responding)
    {
        m_connected = connected ? 1 : 0;
        m_responding = responding ? 1 : 0;
    }

    // The device-changed notification: by address for a serial frame, by messageName() for IP.
    void notify(bool ip, uint8_t address, int controlCode) const;
    // The name an IP message is notified and counted under: this device's own name, except for a
    // device that stands under more than one name.
    virtual std::string messageName() const { return m_name; }

    // Keeps a command until the device acknowledges it: the frame, its time and its data bytes.
    void keepCommand(const Rs485Decoder &decoder, const DataPacket &packet, DateTimestamp timestamp);
    // The same for an IP command whose acknowledgement answers its whole payload: the frame, its
    // time and the payload; the data bytes stay.
    void keepIpCommand(const Rs485Decoder &decoder, const DataPacket &packet, DateTimestamp timestamp);
    // The kept command decoded as the link it came over reads it.
    Rs485Decoder decodeLastCommand(bool ip) const;
    // An acknowledgement applies to the kept command when each of its data bytes is the 8-bit
    // complement of the command's.
    bool acknowledgesLastCommand(const Rs485Decoder &decoder) const;
    // The same byte by byte over an IP acknowledgement's payload and the kept payload; a position
    // past the kept payload does not match, and an empty acknowledgement payload matches.
    bool acknowledgesLastPayload(const Rs485Decoder &decoder) const;

    // A device modification reply: kept as valid and notified.
    void handleDeviceModificationReply(const Rs485Decoder &decoder, bool ip);

    // Whether an HDLC result entry is taken: not while the device is unobtainable; otherwise the
    // device shows as connected and responding. The caller holds m_lock.
    bool acceptHdlcEntry();
    // Takes an HDLC result entry under m_lock: apply() fills the kept result, which is then valid; an
    // entry that is not taken leaves the kept result invalid.
    template <class Apply> void applyHdlcEntry(bool &valid, Apply apply)
    {
        Lock lock(m_lock);
        if (!acceptHdlcEntry()) {
            valid = false;
            return;
        }
        apply();
        valid = true;
    }

    // Counts a failure: by address for a serial frame, by messageName() for IP.
    template <class Statistics>
    void count(Statistics *statistics, bool ip, uint8_t address, int counter) const
    {
        if (ip)
            statistics->incrementByName(messageName(), counter);
        else
            statistics->increment(address, counter);
    }
    // Counts a failed aspect in the per-aspect counters, which check the aspect's bounds.
    template <class Statistics>
    void countAspect(Statistics *statistics, bool ip, uint8_t address, int aspect) const
    {
        if (ip)
            statistics->incrementAspectByName(messageName(), aspect);
        else
            statistics->incrementAspect(address, aspect);
    }
    // A failure that a reply may report, and the counter of the kind's statistics that counts it.
    struct CountedFailure {
        bool failed;
        int counter;
    };
    // Counts each failure that is reported, in order.
    template <class Statistics>
    void countFailures(bool ip, uint8_t address, std::span<const CountedFailure> failures) const
    {
        for (const auto &[failed, counter] : failures)
            if (failed)
                count(Statistics::getInstance(), ip, address, counter);
    }

    // Status texts: the label followed by the bad or the good text, returning the item state 1 bad
    // or 0 good; or followed by "Unknown", returning 2 not available, for an item that nothing was
    // received for.
    static int flagText(const char *label, bool bad, const char *badText, const char *goodText,
                        std::string &text);
    static int unknownText(const char *label, std::string &text);
    static int knownFlagText(bool known, const char *label, bool bad, const char *badText,
                             const char *goodText, std::string &text);

    mutable CriticalSection m_lock;
    const uint8_t m_address;
    const std::string m_name;
    SignHost *const m_transponder;

    // The state below is under m_lock.
    DeviceModification m_deviceModification;
    // Set and cleared by HDLC fault reports of type 1.
    bool m_unobtainable = false;
    DataPacket m_lastCommand;
    DateTimestamp m_lastCommandTime;
    uint8_t m_lastData1 = 0;
    uint8_t m_lastData2 = 0;
    std::string m_lastPayload;
    int m_lastControlCode = noControlCode;

private:
    std::atomic<uint8_t> m_ordinal{0};
    uint8_t m_connected;
    uint8_t m_responding;
};
