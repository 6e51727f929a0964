#pragma once
#include "devices/DynamicSign.h"
#include "devices/HdlcIndicatorEntries.h"
#include "devices/MatrixIndicatorAspects.h"
#include "devices/MatrixIndicatorRecords.h"

#include <map>
#include <string>
#include <vector>

class EMIStatistics;
class Rs485Decoder;

// The live model of a matrix indicator: it shows one aspect at a time, chosen by a five-bit drive
// code, dim or bright, with amber and red lanterns where its type has them. It watches the Set and
// Test commands the tester sends, applies them when the device acknowledges them, decodes status
// replies, test results and device modification replies, applies the HDLC entries, counts failures
// in the EMI statistics and offers its state through locked accessors and status texts.
class DynamicEMI : public DynamicSign {
public:
    DynamicEMI(SignHost *transponder, uint8_t address);
    DynamicEMI(SignHost *transponder, const std::string &name, bool connected);
    // A device of the site data files: keeps the signal data file's default SAC.
    DynamicEMI(SignHost *transponder, uint8_t address, int defaultSac);
    ~DynamicEMI() override;

    // Every fault type the EMI keeps a flag for counts towards the link state.
    void processFaultReport(const FaultReport &report) override;
    // (flags: bit 0 set correctly, 1 aspect adapted, 2 device faulty, 3 bright; SAC)
    void setSetResult(uint8_t first, uint8_t second) override;
    // (SAC, failed when not 0)
    void setTestResult(uint8_t first, uint8_t second) override;

    // Back to the state after creation, except that the status counts as reported; the result
    // tables keep their values and the link state bytes stay.
    void reset();

    std::string getMnemonic() const { return readLocked(m_mnemonic); }
    int getDefaultSac() const { return readLocked(m_defaultSac); }

    std::string getSetAspect() const;
    std::string getSetAspectText() const;
    std::string getSetDimBrightText() const;
    std::string getSetAmberLanternsText() const;
    std::string getSetRedLanternsText() const;
    bool isSetAmberLanterns() const { return readLocked(m_set.amber); }
    bool isSetRedLanterns() const { return readLocked(m_set.red); }
    bool isSetPending() const { return readLocked(m_setPending); }

    std::string getStatusAspect() const;
    std::string getStatusAspectText() const;
    std::string getStatusDimBrightText() const;
    std::string getStatusAmberLanternsText() const;
    std::string getStatusRedLanternsText() const;
    bool isStatusAmberLanterns() const { return readLocked(m_status.amber); }
    bool isStatusRedLanterns() const { return readLocked(m_status.red); }

    bool isAspectNotAsSet() const;
    bool isLanternNotAsSet() const;
    bool isDimBrightInverted() const;
    bool isLampFailure() const { return readLocked(m_status.lampFailure); }
    bool isFlasherSyncFailure() const { return readLocked(m_status.flasherSyncFailure); }
    bool isHeaterFailure() const;

    std::string getTestAspect() const;
    // dimBright 0 (dim) or 1 (bright); 2 for a name not in the table or any other first argument.
    int getAspectSetResult(int dimBright, const std::string &aspectName) const;
    int getAspectTestResult(const std::string &aspectName) const;

    // Status texts: each fills its text and returns the item state 0 good, 1 bad, 2 not available.
    int getAspectFaultText(std::string &text) const;
    int getDimmerFaultText(std::string &text) const;
    int getAmberFlasherFaultText(std::string &text) const;
    int getFlasherSyncFaultText(std::string &text) const;
    int getAspectDefinedText(std::string &text) const;
    int getRedFlasherFaultText(std::string &text) const;
    int getLampFaultText(std::string &text) const;
    int getHeaterFaultText(std::string &text) const;
    int getSetCorrectlyText(std::string &text) const;
    int getAspectAdaptedText(std::string &text) const;
    int getDeviceFaultyText(std::string &text) const;
    int getSetResultDimBrightText(std::string &text) const;
    int getSetResultSacText(std::string &text) const;
    int getTestSacText(std::string &text) const;
    int getTestPassText(std::string &text) const;

private:
    // The fault types that an EMI keeps a flag for besides type 1 (unobtainable).
    struct FaultFlags {
        bool type3 = false;
        bool type4 = false;
        bool type5 = false;
        bool type6 = false;
        bool type7 = false;
        bool type10 = false;
        bool type13 = false;
        bool type14 = false;
        uint8_t type3Data = 0;
        bool noFault = true;
    };
    using ResultTable = std::map<std::string, int>;

    static bool isOwnStatic(const StaticSign *sign);
    // The table building: under m_lock, with the static description looked up beforehand.
    void buildTables(const StaticSign *sign);
    // Set and Test are kept until the device acknowledges them.
    bool keepsCommand(int code) const override;
    void acceptCommand(int code, bool ip) override;
    void acceptSet(bool ip);
    void acceptTest(bool ip);
    void handleStatusReply(const Rs485Decoder &decoder, bool ip) override;
    void handleTestResult(const Rs485Decoder &decoder, bool ip) override;
    void countAspect(bool ip, uint8_t address, int aspect);

    static int sacText(bool known, uint8_t sac, std::string &text);
    std::string setResultName(const MatrixIndicatorSet &record) const;
    std::vector<std::string> testResultNames(const MatrixIndicatorTest &record) const;
    static void addName(ResultTable &table, const std::string &name);

    MatrixIndicatorSet m_set;
    MatrixIndicatorStatus m_status;
    MatrixIndicatorTest m_test;
    FaultFlags m_faults;
    HdlcIndicatorStatus m_hdlcSetResult;
    HdlcIndicatorTest m_hdlcTestResult;
    ResultTable m_dimSetResults;
    ResultTable m_brightSetResults;
    ResultTable m_testResults;
    MatrixIndicatorAspects m_aspects;
    std::string m_mnemonic;
    bool m_setPending = false;
    int m_defaultSac = 0;
};
