#pragma once
#include "devices/IntelligentIndicatorModel.h"
#include "devices/IntelligentIndicatorView.h"
#include "devices/TwoPartSign.h"

#include <cstdint>
#include <string>

// The EMI part of a two-part sign of the Int kind: an integrated intelligent indicator ("EMI94xx")
// with the aspect model of the EMI94xx. Every acknowledged Set is the indicator's, whichever part it
// went to; status replies, Tests and test results are the indicator's when they carry its address
// (or name) and go back to the EMS part's handling otherwise. The base's flag that a Set awaits its
// status reply serves as the indicator's "status expired".
//
// Base is DynamicMS3 or DynamicMS4; Configured the configured description of the kind; Leaf the
// class itself, whose accessors the view gives.
template <class Base, class Configured, class Leaf>
class IntegratedTwoPartSign : public Base, public IntelligentIndicatorView<Leaf> {
public:
    IntegratedTwoPartSign(SignHost *transponder, uint8_t address);
    IntegratedTwoPartSign(SignHost *transponder, const std::string &name, bool connected);
    ~IntegratedTwoPartSign() override;

    // The indicator's Set, status, Test and test result back to their values after construction;
    // both timers and the results of SACs outside the catalogue stay.
    void reset() override;

protected:
    void processSetCommand(const DataPacket *packet, int linkType, DateTimestamp timestamp) override;
    void processStatusReply(const DataPacket *packet, int linkType, DateTimestamp timestamp) override;
    void processTestCommand(const DataPacket *packet, int linkType, DateTimestamp timestamp) override;
    void processTestResult(const DataPacket *packet, int linkType, DateTimestamp timestamp) override;
    void processIpSetCommand(const std::string &name, const DataPacket *packet, int linkType,
                             DateTimestamp timestamp) override;
    void processIpStatusReply(const std::string &name, const DataPacket *packet, int linkType,
                              DateTimestamp timestamp) override;
    void processIpTestCommand(const std::string &name, const DataPacket *packet, int linkType,
                              DateTimestamp timestamp) override;
    void processIpTestResult(const std::string &name, const DataPacket *packet, int linkType,
                             DateTimestamp timestamp) override;

private:
    friend class IntelligentIndicatorView<Leaf>;

    static const IntelligentIndicatorModel::Counters counters;

    const IntelligentIndicatorModel &indicatorModel() const { return m_indicator; }
    IntelligentIndicatorModel &indicatorModel() { return m_indicator; }
    CriticalSection &indicatorLock() const { return this->m_lock; }
    bool isIndicatorExpired() const { return this->m_setPending; }
    std::string indicatorMnemonic() const { return this->m_emiType; }

    const Configured *findOwnConfigured() const;
    void buildAspectTables(const Configured *configured);
    void indicatorSet(const DataPacket *packet, bool ip);
    void indicatorStatusReply(const Rs485Decoder &decoder, bool ip);
    void indicatorTestCommand(const Rs485Decoder &decoder);
    void indicatorTestResult(const Rs485Decoder &decoder, bool ip);
    void countTestResult(bool ip, uint8_t address,
                         const IntelligentIndicatorModel::AspectResult &result) const;

    IntelligentIndicatorModel m_indicator;
};
