#pragma once
#include "comms/DataPacket.h"
#include "core/CriticalSection.h"
#include "core/DateTimestamp.h"
#include "core/LinkType.h"

#include <atomic>
#include <cstdint>
#include <string>

class ConfigurationManager;
class FaultReport;
class Signaller;
class StaticSign;
class Transponder;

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
    static constexpr int NO_CONTROL_CODE = 255;
    static constexpr const char *UNKNOWN_NAME = "UNKNOWN";

    // Serial configuration: known by RS485 address; the name is "UNKNOWN".
    DynamicSign(Transponder *transponder, uint8_t address, bool connected, bool responding);
    // IP configuration: known by its IP address and port text; the RS485 address is 0.
    DynamicSign(Transponder *transponder, const std::string &name, bool connected, bool responding);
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
    virtual void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp) = 0;
    // A message of the device over IP, without address and check byte (acts for ltIP only).
    virtual void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                                  DateTimestamp timestamp) = 0;
    // One entry of an HDLC fault report addressed to this device.
    virtual void processFaultReport(const FaultReport &report) = 0;
    // The two bytes after the device address in the device's entry of an HDLC device modification,
    // set result or test result message, in message order.
    virtual void setDeviceModification(uint8_t first, uint8_t second) = 0;
    virtual void setSetResult(uint8_t first, uint8_t second) = 0;
    virtual void setTestResult(uint8_t first, uint8_t second) = 0;

    uint8_t getAddress() const { return m_address; }
    std::string getName() const { return m_name; }
    Transponder *getTransponder() const { return m_transponder; }
    // The HDLC address of the owning transponder; 0 without one.
    uint8_t getTransponderAddress() const;

    // Given by the transponder on registration by address, the same as the static description's.
    uint8_t getOrdinal() const { return m_ordinal.load(std::memory_order_relaxed); }
    void setOrdinal(uint8_t ordinal) { m_ordinal.store(ordinal, std::memory_order_relaxed); }

    void setConnected(bool connected);
    bool isConnected() const;
    void setResponding(bool responding);
    bool isResponding() const;

protected:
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

    // The device-changed notification: by address for a serial frame, by this device's name for IP.
    void notify(bool ip, uint8_t address, int controlCode) const;

    // An acknowledgement applies to a command when each of its data bytes is the 8-bit complement
    // of the command's.
    static bool isComplementOf(uint8_t ack1, uint8_t ack2, uint8_t command1, uint8_t command2)
    {
        return static_cast<uint8_t>(~ack1) == command1 && static_cast<uint8_t>(~ack2) == command2;
    }
    // The same byte by byte over an IP acknowledgement's payload; a position past the command's
    // payload does not match, and an empty acknowledgement payload matches.
    static bool isComplementOf(const std::string &ackPayload, const std::string &commandPayload);

    // "Software Modification: " and "Stores Type Number: " followed by each value as two hexadecimal
    // digits and "H" (state 0), or both by "Unknown" (state 2) when no modification is known.
    static int deviceModificationText(bool valid, uint8_t softwareModification, uint8_t storesType,
                                      std::string &softwareText, std::string &storesText);

    mutable CriticalSection m_lock;
    const uint8_t m_address;
    const std::string m_name;
    Transponder *const m_transponder;
    ConfigurationManager *const m_catalogue;
    Signaller *const m_signaller;

private:
    std::atomic<uint8_t> m_ordinal{0};
    uint8_t m_connected;
    uint8_t m_responding;
};
