#pragma once
#include "devices/DynamicVMS.h"

#include <string>

class Rs485Decoder;
class VMSStatistics;

// The live model of a variable message sign of the multi-message kind. It follows the
// multi-messages sent to the sign (which face was recalled, with which lanterns and CRC), the
// sign's acknowledgements and status replies, its device modification and its fault state, and
// keeps a result per face.
class DynamicVMSMM : public DynamicVMS {
public:
    // The multi-message the sign has accepted.
    class MultiMessage {
    public:
        // Empties the texts and clears face, lanterns and complete; the CRC stays.
        void clear();

        std::string m_text;
        std::string m_data; // the data bytes of the last IP multi-message
        uint8_t m_face = 0;
        uint8_t m_lanterns = 0;
        int16_t m_crc = 0;
        bool m_complete = false;
    };

    // The CRC that the record and the status start with.
    static constexpr int16_t INITIAL_CRC = 4078;

    DynamicVMSMM(Transponder *transponder, uint8_t address);
    DynamicVMSMM(Transponder *transponder, const std::string &name, bool connected);
    ~DynamicVMSMM() override;

    void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp) override;
    void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                          DateTimestamp timestamp) override;
    void processFaultReport(const FaultReport &report) override;
    // (software modification, stores type code)
    void setDeviceModification(uint8_t first, uint8_t second) override;
    void setSetResult(uint8_t first, uint8_t second) override;
    void setTestResult(uint8_t first, uint8_t second) override;
    int getFaceResult(const std::string &faceText) override;

    // Back to the initial state; the fault block, the kept frames and the last control code stay.
    void reset();

    bool isLanternFailure() const;
    bool isLampLedFailure() const;
    bool isMessageFailure() const;
    bool isPowerFailure() const;
    bool isCrcFailure() const;
    std::string getStatusCrcText() const;
    bool isMultiMessageComplete() const;
    std::string getMultiMessageCrcText() const;
    bool getMultiMessageLanterns() const;
    std::string getMultiMessageLanternsText() const;
    uint8_t getMultiMessageFace() const;
    bool isSetPending() const;
    uint8_t getStoresTypeCode() const;
    uint8_t getSoftwareModification() const;
    bool isDeviceModificationValid() const;
    int getDeviceModificationText(std::string &softwareText, std::string &storesText) const;

private:
    void initialise();
    void handleAcknowledgement(const Rs485Decoder &decoder);
    void handleIpAcknowledgement(const Rs485Decoder &decoder);
    void handleStatusReply(const Rs485Decoder &decoder, bool ip);
    void handleDeviceModificationReply(const Rs485Decoder &decoder, bool ip);
    void count(bool ip, uint8_t address, int counter);

    MultiMessage m_multiMessage;
    uint8_t m_lanternFailure = 0;
    uint8_t m_lampLedFailure = 0;
    uint8_t m_messageFailure = 0;
    uint8_t m_powerFailure = 0;
    int16_t m_statusCrc = INITIAL_CRC;
    DeviceModification m_deviceModification;
    uint8_t m_faultType1Set = 0;
    uint8_t m_allClear = 1;
    VMSStatistics *m_statistics;
    uint8_t m_lastPartByte1 = 0;
    uint8_t m_lastPartByte2 = 0;
    DataPacket m_lastPart;
    std::string m_lastIpData;
    DateTimestamp m_lastPartTime;
    uint32_t m_lastCode = NO_CONTROL_CODE;
    FaceResults m_faceResults;
    uint8_t m_pending = 0;
};
