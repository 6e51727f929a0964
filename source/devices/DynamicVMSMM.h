#pragma once
#include "devices/DynamicVMS.h"

#include <string>

class Rs485Decoder;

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

    DynamicVMSMM(SignHost *transponder, uint8_t address);
    DynamicVMSMM(SignHost *transponder, const std::string &name, bool connected);
    ~DynamicVMSMM() override;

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

private:
    void handleMessage(int code, const Rs485Decoder &decoder, const DataPacket &packet, bool ip,
                       DateTimestamp timestamp) override;
    void handleAcknowledgement(const Rs485Decoder &decoder);
    void handleIpAcknowledgement(const Rs485Decoder &decoder);
    void handleStatusReply(const Rs485Decoder &decoder, bool ip);

    MultiMessage m_multiMessage;
    uint8_t m_lanternFailure = 0;
    uint8_t m_lampLedFailure = 0;
    uint8_t m_messageFailure = 0;
    uint8_t m_powerFailure = 0;
    int16_t m_statusCrc = INITIAL_CRC;
    uint8_t m_pending = 0;
};
