#pragma once
#include "devices/MatrixIndicatorAspects.h"
#include "devices/MatrixIndicatorRecords.h"
#include "devices/TwoPartSign.h"

#include <cstdint>
#include <map>
#include <string>

// The EMI part of a two-part sign of the Normal kind: a separate matrix indicator ("EMI442" to
// "EMI447") that shows one aspect at a time by a five-bit drive code, dim or bright, with the amber
// and red lanterns its type has. Every acknowledged Set is the indicator's, whichever part it went
// to; status replies, Tests and test results are the indicator's when they carry its address (or
// name) and go back to the EMS part's handling otherwise.
//
// Base is DynamicMS3 or DynamicMS4; Configured the configured description of the kind.
template <class Base, class Configured> class NormalTwoPartSign : public Base {
public:
    NormalTwoPartSign(SignHost *transponder, uint8_t address);
    NormalTwoPartSign(SignHost *transponder, const std::string &name, bool connected);
    ~NormalTwoPartSign() override;

    void reset() override;

    std::string getSetAspect() const;
    std::string getSetAspectText() const;
    std::string getSetDimBrightText() const;
    std::string getSetAmberLanternsText() const;
    std::string getSetRedLanternsText() const;
    bool isSetAmberLanterns() const { return this->readLocked(m_setCommand.amber); }
    bool isSetRedLanterns() const { return this->readLocked(m_setCommand.red); }
    // dimBright 0 (dim) or 1 (bright); 2 for a key not in the table or any other first argument.
    int getAspectSetResult(int dimBright, const std::string &aspectKey) const;

    std::string getStatusAspect() const;
    std::string getStatusAspectText() const;
    std::string getStatusDimBrightText() const;
    std::string getStatusAmberLanternsText() const;
    std::string getStatusRedLanternsText() const;
    bool isStatusAmberLanterns() const { return this->readLocked(m_status.amber); }
    bool isStatusRedLanterns() const { return this->readLocked(m_status.red); }
    bool isAspectNotAsSet() const;
    bool isLanternNotAsSet() const;
    bool isDimBrightInverted() const;
    bool isLampFailure() const { return this->readLocked(m_status.lampFailure); }
    bool isFlasherSyncFailure() const { return this->readLocked(m_status.flasherSyncFailure); }
    bool isHeaterFailure() const;

    int getAspectTestResult(const std::string &aspectKey) const;
    std::string getTestAspect() const;
    bool isTestResultPassed() const { return this->readLocked(m_testPassed); }

private:
    using ResultTable = std::map<std::string, int>;

    const Configured *findOwnConfigured() const;
    void buildAspectTables(const Configured *configured);
    void setKey(const std::string &key);
    void processIndicatorSet(const Rs485Decoder &command, bool ip) override;
    void processIndicatorStatusReply(const Rs485Decoder &reply, bool ip) override;
    void processIndicatorTestCommand(const Rs485Decoder &command, bool ip) override;
    void processIndicatorTestResult(const Rs485Decoder &reply, bool ip) override;

    // The key of an aspect with its lanterns: the lanterns alone for OFF.
    std::string lanternKey(uint8_t driveCode, bool red, bool amber) const;
    std::string setKeyOf(uint8_t driveCode, bool red, bool amber) const;
    ResultTable &setResults(int dimBright);

    MatrixIndicatorSet m_setCommand;
    MatrixIndicatorStatus m_status;
    MatrixIndicatorTest m_testCommand;
    bool m_testPassed = false;
    ResultTable m_dimSetResults;
    ResultTable m_brightSetResults;
    ResultTable m_aspectTestResults;
    MatrixIndicatorAspects m_aspects;
};
