#pragma once
#include "devices/DynamicSign.h"
#include "devices/IntelligentIndicatorModel.h"
#include "devices/IntelligentIndicatorView.h"
#include "devices/KindedDynamicSign.h"

#include <array>
#include <cstdint>
#include <string>

// The live model of an intelligent indicator (EMI94xx): the aspect model of its type, fed with the
// Set and Test commands the device acknowledges, its status replies and test results (serial, and
// over IP with one or several (SAC, result) pairs), its device modification and its HDLC entries.
// Failures are counted in the EMI94xx statistics.
class DynamicEMI94xx : public DynamicSign,
                       public KindedDynamicSign,
                       public IntelligentIndicatorView<DynamicEMI94xx> {
public:
    DynamicEMI94xx(SignHost *transponder, uint8_t address);
    DynamicEMI94xx(SignHost *transponder, const std::string &name, bool connected);
    ~DynamicEMI94xx() override;

    SignKind getSignKind() const override { return SignKind::EMI94xx; }
    // The state after construction, apart from the acknowledged Set, the kept command, both timers,
    // the link state bytes and the results of SACs outside the catalogue.
    void reset() override;

    void processFaultReport(const FaultReport &report) override;
    // (flags: bit 0 set correctly, 1 adapted, 2 faulty, 3 bright; SAC)
    void setSetResult(uint8_t first, uint8_t second) override;
    // (SAC, failed when not 0)
    void setTestResult(uint8_t first, uint8_t second) override;

    std::string getMnemonic() const { return readLocked(m_mnemonic); }
    // The status and test data are out of date: a Set or Test was acknowledged since.
    bool isStatusExpired() const { return readLocked(m_statusExpired); }

private:
    friend class IntelligentIndicatorView<DynamicEMI94xx>;

    // The fault types of an HDLC fault report that the indicator keeps a flag for, type 1
    // (unobtainable) first.
    static constexpr std::array<uint8_t, 9> faultTypes = {1, 3, 4, 5, 6, 7, 10, 13, 14};
    struct FaultFlags {
        std::array<bool, faultTypes.size()> flags{};
        uint8_t aspectFailedData = 0;
        bool allClear = true;
    };
    struct HdlcDeviceStatus {
        bool setCorrectly = false;
        bool adapted = false;
        bool faulty = true;
        int bright = 0;
        uint8_t sac = 0;
        bool valid = false;
    };
    struct HdlcTestResult {
        bool passed = false;
        uint8_t sac = 0;
        bool valid = false;
    };

    static const IntelligentIndicatorModel::Counters counters;

    const IntelligentIndicatorModel &indicatorModel() const { return m_indicator; }
    IntelligentIndicatorModel &indicatorModel() { return m_indicator; }
    CriticalSection &indicatorLock() const { return m_lock; }
    bool isIndicatorExpired() const { return m_statusExpired; }
    std::string indicatorMnemonic() const { return m_mnemonic; }

    static bool isOwnStatic(const StaticSign *sign);
    void buildAspectTables(const StaticSign *configured);
    bool keepsCommand(int code) const override;
    void acceptCommand(int code, bool ip) override;
    void handleStatusReply(const Rs485Decoder &decoder, bool ip) override;
    void handleTestResult(const Rs485Decoder &decoder, bool ip) override;
    void countTestResult(bool ip, uint8_t address,
                         const IntelligentIndicatorModel::AspectResult &result) const;

    IntelligentIndicatorModel m_indicator;
    FaultFlags m_faultFlags;
    HdlcDeviceStatus m_hdlcDeviceStatus;
    HdlcTestResult m_hdlcTestResult;
    std::string m_mnemonic;
    bool m_statusExpired = false;
};
