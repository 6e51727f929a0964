#pragma once
#include "comms/codec/Rs485Decoder.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicSign.h"
#include "devices/TwoPartDynamicSign.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

// What the test-stage table of a two-part sign takes from its sign type.
struct TwoPartSignType {
    // Stages of test 2 beyond the first.
    int test2Stages = 1;
    // The 12-bit CRC of the blank message, which the sign reports before any multi-message.
    uint16_t blankCrc = 0;
};

// The live device of a sign made of a message-sign part (the EMS part, at the sign's own address or
// name) and an indicator part (the EMI part, at an address or name of its own): the MS3 and MS4.
// The transponder registers one object under both parts and hands it every frame of either.
//
// This base keeps the last command sent to the sign and matches acknowledgements to it, assembles
// the multi-message of the EMS part and checks its CRC, decodes the EMS part's status replies, tests
// and test results, keeps the device modification and applies the HDLC entries. Everything of the
// EMI part is the leaves' (the Normal kinds with a matrix indicator, the Int kinds with an
// intelligent one): they get every acknowledged Set and Test and every status reply and test result
// and hand the EMS part's back to the helpers here.
//
// Traits names the kind: its statistics, its configured description, how its sign type is read
// from the catalogue, and the few texts and rules in which the MS3 and MS4 differ.
template <class Traits> class TwoPartSign : public DynamicSign, public TwoPartDynamicSign {
public:
    using Statistics = typename Traits::Statistics;
    using Static = typename Traits::Static;

    ~TwoPartSign() override;

    SignKind getSignKind() const override { return Traits::kind; }

    // The parts are looked up in the configured description before the device lock is taken.
    void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp) override;
    void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                          DateTimestamp timestamp) override;
    void processFaultReport(const FaultReport &report) override;
    // Both entries only mark the device as connected and responding.
    void setSetResult(uint8_t first, uint8_t second) override;
    void setTestResult(uint8_t first, uint8_t second) override;

    // The state after construction, apart from the fault state, the stage of test 2, the kept
    // command and the link state bytes. The leaves reset their own state first and then call this.
    void reset() override = 0;

    // Looked up in the configured description through the transponder, without the device lock.
    int getEmiAddress() const;
    int getEmsAddress() const;
    std::string getEmiMnemonic() const;
    std::string getEmiMnemonicByName() const;
    std::string getEmiName() const override;

    std::string getSignType() const { return readLocked(m_signType); }
    bool isSetPending() const { return readLocked(m_setPending); }
    uint8_t getLastCommandData2() const { return readLocked(m_lastData2); }
    // Which parts the last SET showed (1 text and EMI, 2 text only, 3 EMI only, 0 none), as the
    // main window records it after a SET; read by the set dialogs. GUI thread only.
    int getDisplayState() const { return m_displayState.load(std::memory_order_relaxed); }
    void setDisplayState(int state) { m_displayState.store(state, std::memory_order_relaxed); }
    // The test parameter the TEST of the text part offers first (0 at start). GUI thread only.
    uint8_t getTestParameter() const { return m_testParameter.load(std::memory_order_relaxed); }
    void setTestParameter(uint8_t parameter) { m_testParameter.store(parameter, std::memory_order_relaxed); }

    bool isMultiMessageComplete() const { return readLocked(m_multiMessage.m_complete); }
    std::string getMultiMessageText() const { return readLocked(m_multiMessage.m_text); }
    bool getMultiMessageLanterns() const { return readLocked(m_multiMessage.m_lanterns); }
    uint16_t getMultiMessageCrc() const { return readLocked(m_multiMessage.m_crc); }
    uint16_t getCalculatedCrc() const;
    bool hasMultiMessageCrcError() const;
    std::string getMultiMessageCrcText() const;
    std::string getCalculatedCrcText() const;

    bool isLanternFailure() const { return readLocked(m_status.lanternFailure); }
    bool isPixelFailure() const { return readLocked(m_status.pixelFailure); }
    bool isMessageFailure() const { return readLocked(m_status.messageFailure); }
    bool isPowerFailure() const { return readLocked(m_status.powerFailure); }
    // The CRC the sign reports differs from the multi-message's, once the status is up to date.
    bool isCrcFailure() const;
    std::string getStatusCrcText() const;

    int getTestResult(const std::string &stageName) const;
    std::string getTestResultFailures(const std::string &stageName) const;
    std::string getCurrentTestStage() const;
    std::string getTestFailureList() const;

protected:
    TwoPartSign(SignHost *transponder, uint8_t address);
    TwoPartSign(SignHost *transponder, const std::string &name, bool connected);

    // The messages of the sign's parts, under m_lock, each for its own link type only. The command
    // operations get the kept command once the sign has acknowledged it: a Set is always the EMI
    // part's, whichever part it went to. The reply operations get every status reply and test result
    // of either part; they, and the Tests, go to the EMI part's handling when they carry its address
    // (or name) and to the EMS part's otherwise, and are then notified with their own address.
    virtual void processSetCommand(const DataPacket *packet, int linkType, DateTimestamp timestamp);
    virtual void processStatusReply(const DataPacket *packet, int linkType, DateTimestamp timestamp);
    virtual void processTestCommand(const DataPacket *packet, int linkType, DateTimestamp timestamp);
    virtual void processTestResult(const DataPacket *packet, int linkType, DateTimestamp timestamp);
    virtual void processIpSetCommand(const std::string &name, const DataPacket *packet, int linkType,
                                     DateTimestamp timestamp);
    virtual void processIpStatusReply(const std::string &name, const DataPacket *packet, int linkType,
                                      DateTimestamp timestamp);
    virtual void processIpTestCommand(const std::string &name, const DataPacket *packet, int linkType,
                                      DateTimestamp timestamp);
    virtual void processIpTestResult(const std::string &name, const DataPacket *packet, int linkType,
                                     DateTimestamp timestamp);

    // The EMI part's handling, which the leaves give: an acknowledged Set (notified afterwards here),
    // a status reply, an acknowledged Test and a test result of the EMI part.
    virtual void processIndicatorSet(const Rs485Decoder &command, bool ip) = 0;
    virtual void processIndicatorStatusReply(const Rs485Decoder &reply, bool ip) = 0;
    virtual void processIndicatorTestCommand(const Rs485Decoder &command, bool ip) = 0;
    virtual void processIndicatorTestResult(const Rs485Decoder &reply, bool ip) = 0;

    Rs485Decoder decode(const DataPacket *packet, bool ip) const;

    // What the base's reset reads from the configured description and the catalogue, looked up
    // before the device lock is taken; the leaves' resets take it too and then reset the base under
    // their own hold of the lock.
    struct ResetLookup {
        const Static *configured = nullptr;
        TwoPartSignType type;
    };
    ResetLookup lookUpForReset() const;
    void resetBase(const ResetLookup &lookup);

    // Clears the flag that the last multi-message asked for a test picture.
    void clearTestPicture() { m_multiMessageTestPicture = false; }
    bool isTestPicture() const { return readLocked(m_multiMessageTestPicture); }

    // The name of the IP message being handled: the EMS part's or the EMI part's.
    std::string messageName() const override { return m_messageName; }

    // The configured description of the sign, looked up at its address and then under its name;
    // takes the transponder's lock, never the device's.
    const Static *findConfigured() const;
    const Static *findConfiguredAt() const;
    const Static *findConfiguredByName() const;

    // The EMI part's mnemonic; the leaves fill it when they build their tables.
    std::string m_emiType;
    // A set command or multi-message was acknowledged and no status reply has come since.
    bool m_setPending = false;

private:
    // The two parts as the configured description gave them when a message arrived: the addresses
    // for a serial frame, the EMI part's name for an IP message.
    struct Parts {
        int emiAddress = 0;
        int emsAddress = 0;
        std::string emiName = DynamicSign::unknownName;
    };
    struct StatusRecord {
        bool lanternFailure = false;
        bool pixelFailure = false;
        bool messageFailure = false;
        bool powerFailure = false;
    };

    Parts lookUpParts(bool ip) const;
    // The stage table and the blank-message CRCs; the sign type is looked up beforehand.
    void buildTestStages(const ResetLookup &lookup);
    void setStage(const std::string &stageName);
    void clearMultiMessage();
    // Which part a message concerns: by its address on the serial line (as the parts stood when the
    // message arrived), by its name over IP.
    bool isEmiPart(const Rs485Decoder &decoder, bool ip) const;
    bool isEmsPart(const Rs485Decoder &decoder, bool ip) const;

    bool keepsCommand(int code) const override;
    void handleMessage(int code, const Rs485Decoder &decoder, const DataPacket &packet, bool ip,
                       DateTimestamp timestamp) override;
    void handleAcknowledgement(const Rs485Decoder &decoder, bool ip) override;
    void acceptCommand(int code, bool ip) override;
    void appendMultiMessagePart();
    void completeMultiMessage(bool ip);
    void acceptIndicatorSet(const DataPacket *packet, bool ip);
    void routeToPart(const DataPacket *packet, int code, bool ip);
    void processEmsStatusReply(const Rs485Decoder &reply, bool ip);
    void processEmsTestCommand(const Rs485Decoder &command, bool ip);
    void processEmsTestResult(const Rs485Decoder &reply, bool ip);
    std::string stageName() const;

    Parts m_parts;
    std::string m_messageName;
    DynamicEMS::MultiMessage m_multiMessage;
    bool m_multiMessageTestPicture = false;
    StatusRecord m_status;
    uint16_t m_statusCrc = 0;
    uint8_t m_testType = DynamicEMS::test1;
    DynamicEMS::TestResultRecord m_testFailures;
    bool m_faultConnected = true;
    std::map<std::string, int> m_testResults;
    std::map<std::string, std::string> m_testFailureTexts;
    std::string m_signType;
    int m_test2Stage = 1;
    std::atomic<int> m_displayState{0};
    std::atomic<uint8_t> m_testParameter{0};
};
