#pragma once
#include "devices/DynamicSign.h"

#include <atomic>
#include <map>
#include <string>

class EMSStatistics;
class Rs485Decoder;

// The live model of a message sign: it shows a text set by a multi-message (serial 0x2B parts
// closed by a 0x2C, or one IP 0x2C carrying the whole text), checks the shown message by a 12-bit
// CRC and runs test 1 and the stages of test 2. It applies Test and multi-message commands when the
// device acknowledges them, decodes status replies, test results and device modification replies,
// applies the HDLC entries and counts failures in the EMS statistics.
class DynamicEMS : public DynamicSign {
public:
    // The multi-message the device has accepted.
    class MultiMessage {
    public:
        // Empties the text and the raw bytes and clears lanterns and complete; the CRC and the number
        // of lines stay.
        void reset();
        // Two more characters of a serial multi-message; the first part after a completed message
        // begins a new one.
        void appendPart(uint8_t first, uint8_t second);

        std::string m_text;
        std::string m_data; // raw text bytes of an IP multi-message
        bool m_lanterns = false;
        uint16_t m_crc = 0;
        bool m_complete = false;
        int m_lines = 0;
    };

    // Test kinds: the second data byte of an EMS Test.
    static constexpr uint8_t test1 = 0;
    static constexpr uint8_t endTest2 = 1;
    static constexpr uint8_t startTest2 = 2;
    static constexpr uint8_t incrementTest2 = 3;

    // The names of the test stages and the failure texts of the stage table; the message-sign part of
    // an MS3 or MS4 keeps the same table.
    static constexpr const char *test1Name = " TEST 1";
    static constexpr const char *test2StageName = " TEST 2 STAGE ";
    static constexpr const char *endTest2Name = " END TEST 2";
    static constexpr const char *noFailures = " NONE";
    // The failure text of a stage whose test was acknowledged and whose result is awaited.
    static constexpr const char *failuresAwaited = " ..............";
    // A catalogue type never has more stages of test 2 than this; a larger count in the file is taken
    // as this many, so that a corrupt catalogue cannot make the stage table grow without end.
    static constexpr int maxTest2Stages = 255;

    // The eight flags of a test result and, from the HDLC link, its verdict.
    struct TestResultRecord {
        bool lantern = false;
        bool luminance = false;
        bool temperatureAlarm = false;
        bool watchdogReset = false;
        bool fibreOpticMatrix = false;
        bool power = false;
        bool communication = false;
        bool heater = false;
        bool hdlcPassed = false;
        bool hdlcValid = false;
    };

    // A flag of a test result: its bit in the HDLC entry, its name in the failure list and the counter
    // of its failure.
    struct TestFlag {
        bool TestResultRecord::*flag;
        uint8_t bit;
        const char *failureName;
        int counter;
    };
    static constexpr int testFlagCount = 8;
    static const TestFlag testFlags[testFlagCount];
    // The failure list of a test result: the names of its failed flags, or " NONE".
    static std::string failureText(const TestResultRecord &record);

    DynamicEMS(SignHost *transponder, uint8_t address);
    DynamicEMS(SignHost *transponder, const std::string &name, bool connected);
    ~DynamicEMS() override;

    // (flags: bits 7 to 4 lantern, pixel, message, power failure, bits 3 to 0 CRC bits 11 to 8; CRC bits 7 to
    // 0)
    void setSetResult(uint8_t first, uint8_t second) override;
    // (flags: the eight test result flags, bit 7 first; failed when not 0)
    void setTestResult(uint8_t first, uint8_t second) override;

    // Back to the state after creation; the test 2 stage, the test parameter and the stage results
    // already held stay, and so do the link state bytes.
    void reset();

    // The 12-bit CRC of a blank message on a sign of that many lines; 0 for any count it does not know.
    static uint16_t blankCrc(int lines);

    std::string getMnemonic() const { return readLocked(m_mnemonic); }
    bool isSetPending() const { return readLocked(m_setPending); }

    bool isLanternFailure() const { return readLocked(m_status.lanternFailure); }
    bool isPixelFailure() const { return readLocked(m_status.pixelFailure); }
    bool isMessageFailure() const { return readLocked(m_status.messageFailure); }
    bool isPowerFailure() const { return readLocked(m_status.powerFailure); }
    bool isCrcFailure() const;
    std::string getStatusCrcText() const;

    bool isMultiMessageComplete() const { return readLocked(m_multiMessage.m_complete); }
    std::string getMultiMessageText() const { return readLocked(m_multiMessage.m_text); }
    bool getMultiMessageLanterns() const { return readLocked(m_multiMessage.m_lanterns); }
    uint16_t getMultiMessageCrc() const { return readLocked(m_multiMessage.m_crc); }
    std::string getMultiMessageCrcText() const;
    uint16_t getCalculatedCrc() const;
    std::string getCalculatedCrcText() const;
    bool hasMultiMessageCrcError() const;

    int getTest2Stage() const { return readLocked(m_test2Stage); }
    std::string getTestStageName() const;
    int getTestResult(const std::string &stageName) const;
    std::string getTestResultFailures(const std::string &stageName) const;
    std::string getTestFailuresText() const;

    // The choice the test dialog offers first for this device (same numbers as the test kinds).
    void setTestParameter(uint8_t parameter) { m_testParameter.store(parameter, std::memory_order_relaxed); }
    uint8_t getTestParameter() const { return m_testParameter.load(std::memory_order_relaxed); }

    // The CRC the next status reply must show: the tester sets it when it sends the sign a message
    // another way (an LCC DEVICE DATA).
    void setExpectedCrc(uint16_t crc);
    uint16_t getExpectedCrc() const { return readLocked(m_expectedCrc); }

    // Status texts: each fills its text and returns the item state 0 good, 1 bad, 2 not available.
    int getLanternFailureText(std::string &text) const;
    int getPixelFailureText(std::string &text) const;
    int getMessageFailureText(std::string &text) const;
    int getPowerFailureText(std::string &text) const;
    int getCrcText(std::string &text) const;
    int getTestPassText(std::string &text) const;
    int getTestLanternText(std::string &text) const;
    int getTestLuminanceText(std::string &text) const;
    int getTestTemperatureAlarmText(std::string &text) const;
    int getTestWatchdogText(std::string &text) const;
    int getTestFibreOpticMatrixText(std::string &text) const;
    int getTestPowerText(std::string &text) const;
    int getTestCommunicationText(std::string &text) const;
    int getTestHeaterText(std::string &text) const;

private:
    struct StatusRecord {
        bool lanternFailure = false;
        bool pixelFailure = false;
        bool messageFailure = false;
        bool powerFailure = false;
        uint16_t crc = 0;
        bool hdlcValid = false;
    };

    // Looks up the static description without the device lock: its mnemonic and line count.
    struct TypeInfo {
        bool found = false;
        std::string mnemonic;
        int lines = 0;
        int stages = 1;
    };
    TypeInfo lookUpType() const;
    // The table building and the CRCs, under m_lock.
    void buildTables(const TypeInfo &type);
    void setBlankCrcs(const TypeInfo &type);

    // Set, Test and the parts of a multi-message are kept until the device acknowledges them.
    bool keepsCommand(int code) const override;
    void handleAcknowledgement(const Rs485Decoder &decoder, bool ip) override;
    void handleIpAcknowledgement(const Rs485Decoder &decoder);
    void acceptCommand(int code, bool ip) override;
    void acceptPart();
    void acceptComplete(bool ip);
    void acceptTest(bool ip);
    void handleStatusReply(const Rs485Decoder &decoder, bool ip) override;
    void handleTestResult(const Rs485Decoder &decoder, bool ip) override;
    void addStage(const std::string &stageName);
    std::string stageName() const;
    int statusFlagText(const char *label, bool failed, std::string &text) const;
    int testFlagText(const char *label, bool bad, const char *badText, const char *goodText,
                     std::string &text) const;

    StatusRecord m_status;
    MultiMessage m_multiMessage;
    uint8_t m_testKind = test1;
    TestResultRecord m_testResult;
    uint16_t m_expectedCrc = 0;
    int m_test2Stage = 1;
    std::atomic<uint8_t> m_testParameter{0};
    std::string m_mnemonic;
    bool m_setPending = false;
    std::map<std::string, int> m_testResults;
    std::map<std::string, std::string> m_testFailures;
};
