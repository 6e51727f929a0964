#pragma once
#include "core/threads/Timeout.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Rs485Decoder;

// The aspect model of an intelligent indicator: the EMI94xx, and the integrated indicator of the
// MS3 and MS4 of the Int kind. It shows one aspect of the catalogue's aspect/lantern combinations,
// named by its standard aspect code (SAC), keeps a result per SAC for the Sets and the Tests, and
// must drop RE/END (SAC 3) to OFF (SAC 1) by itself once a hold time has passed.
//
// The model takes no lock: its owner holds the device lock around every call, except the
// count-down timer, which only the status window uses, on the GUI thread. Counting is the owner's:
// the model says what failed and the owner counts it in the statistics of its kind.
//
// The owner's flag that the status is out of date (set by an acknowledged Set or Test, cleared by a
// status reply or test result) is passed in as `expired`; while it is set no comparison fails.
class IntelligentIndicatorModel {
public:
    static constexpr uint8_t heaterAndLanternsSac = 0;
    static constexpr uint8_t offSac = 1;
    static constexpr uint8_t reEndSac = 3;
    static constexpr const char *heaterAndLanternsName = "Heater & Lanterns";
    // How long the indicator may show RE/END before it must have dropped to OFF.
    static constexpr uint32_t holdSeconds = 180;

    // The last status reply.
    struct Status {
        uint8_t sac = offSac;
        bool notSetCorrectly = false;
        bool adapted = false;
        bool faulty = false;
        bool bright = false;
        bool redFailure = false;
        bool amberFailure = false;
        bool flasherSyncFailure = false;
        bool heaterFailure = false;
    };
    struct TestResult {
        uint8_t sac = 0;
        bool passed = false;
    };
    // The counters of the owner's statistics, by what they count.
    struct Counters {
        int setFailure;
        int faulty;
        int redFailure;
        int amberFailure;
        int flasherSyncFailure;
        int heaterFailure;
        int reNotTimedOut;
        int aspectNotAsSet;
        int aspectTestFailures;
    };
    // The recorded result of one aspect's test.
    struct AspectResult {
        uint8_t sac;
        bool passed;
    };

    // Names the catalogue's SACs and sets their results back to "none" when the catalogue knows the
    // intelligent-indicator type; results of other SACs stay.
    void buildTables(const std::string &mnemonic);
    // The Set, status, Test and test result back to their values after construction.
    void resetState();

    // An acknowledged Set or Test of that SAC.
    void acceptSet(uint8_t sac);
    void acceptTest(uint8_t sac);
    // Takes a status reply and records the Set's result against the effective Set SAC; gives the
    // counters of the failures it reports, in the order they are counted.
    std::vector<int> takeStatusReply(const Rs485Decoder &decoder, const Counters &counters, bool expired);
    // Takes the (SAC, result) of a serial test result and records it.
    AspectResult takeTestResult(const Rs485Decoder &decoder, bool expired);
    // Takes the (SAC, result) pairs of an IP test result and records each. A single pair is the
    // answer to the last Test and is compared with it; none or several are recorded as they stand.
    std::vector<AspectResult> takeIpTestResults(const Rs485Decoder &decoder, bool expired);

    // The Set SAC, except OFF once RE/END has been held too long.
    uint8_t getEffectiveSetSac() const;
    uint8_t getAcknowledgedSetSac() const { return m_acknowledgedSetSac; }
    uint8_t getTestSac() const { return m_testSac; }
    const Status &getStatus() const { return m_status; }
    const TestResult &getTestResult() const { return m_testResult; }
    bool isAspectNotAsSet(bool expired) const;
    bool isReNotTimedOut(bool expired) const;
    bool isTestAspectMismatch(bool expired) const;
    // The empty text for a SAC the catalogue does not name.
    std::string getAspectName(int sac) const;
    // "%s (%02d)": the name and the SAC.
    std::string getAspectText(uint8_t sac) const;
    std::string getTestAspect() const;
    int getSetResult(uint8_t sac) const;
    int getTestResultOf(uint8_t sac) const;

    Timeout &countDownTimer() { return m_countDown; }
    bool countDownTimerIsRunning() const { return m_countDown.isRunning(); }
    bool countDownTimerHasExpired() const { return m_countDown.hasExpired(); }

private:
    bool holdExpired() const { return m_hold.hasExpired(); }
    AspectResult recordTest(uint8_t sac, bool passed);

    uint8_t m_setSac = offSac;
    Status m_status;
    uint8_t m_testSac = heaterAndLanternsSac;
    TestResult m_testResult;
    std::map<int, std::string> m_aspectNames;
    std::map<uint8_t, int> m_setResults;
    std::map<uint8_t, int> m_testResults;
    uint8_t m_acknowledgedSetSac = offSac;
    Timeout m_hold;
    Timeout m_countDown;
};
