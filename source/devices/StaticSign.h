#pragma once
#include "devices/ElectronicAddress.h"

#include <atomic>
#include <cstdint>
#include <string>

class SignHost;

// The configured description of one device: what the tester was told about it. It does not
// change after creation, apart from the ordinal its transponder gives it on registration, so its
// accessors take no lock.
class StaticSign {
public:
    // Serial configuration: the device is known by its RS485 address; the name is empty.
    StaticSign(SignHost *transponder, uint8_t address, const std::string &geographicAddress, int signFamily,
               const std::string &mnemonic, const std::string &serialNumber);
    // IP configuration: the device is known by its IP address and port text; the RS485 address is 0.
    StaticSign(SignHost *transponder, const std::string &geographicAddress, int signFamily,
               const std::string &mnemonic, const std::string &serialNumber, const std::string &name);
    virtual ~StaticSign() = default;

    StaticSign(const StaticSign &) = delete;
    StaticSign &operator=(const StaticSign &) = delete;

    std::string getGeographicAddress() const { return m_geographicAddress; }
    std::string getName() const { return m_name; }
    std::string getMnemonic() const { return m_mnemonic; }
    uint8_t getAddress() const { return m_address; }
    int getSignFamily() const { return m_signFamily; }
    std::string getSerialNumber() const { return m_serialNumber; }
    SignHost *getTransponder() const { return m_transponder; }
    const ElectronicAddress &getElectronicAddress() const { return m_electronicAddress; }

    // Written by the owning transponder when it registers the device by address.
    uint8_t getOrdinal() const { return m_ordinal.load(std::memory_order_relaxed); }
    void setOrdinal(uint8_t ordinal) { m_ordinal.store(ordinal, std::memory_order_relaxed); }

private:
    ElectronicAddress m_electronicAddress;
    std::string m_geographicAddress;
    std::string m_name;
    int m_signFamily;
    std::string m_mnemonic;
    std::string m_serialNumber;
    uint8_t m_address;
    std::atomic<uint8_t> m_ordinal{0};
    SignHost *m_transponder;
};
