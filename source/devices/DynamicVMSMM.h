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
    static constexpr int16_t initialCrc = 4078;

    DynamicVMSMM(SignHost *transponder, uint8_t address);
    DynamicVMSMM(SignHost *transponder, const std::string &name, bool connected);
    ~DynamicVMSMM() override;

    // Back to the initial state; the fault block, the kept frames and the last control code stay.
    void reset();

    bool isLanternFailure() const { return readLocked(m_lanternFailure) != 0; }
    bool isLampLedFailure() const { return readLocked(m_lampLedFailure) != 0; }
    bool isMessageFailure() const { return readLocked(m_messageFailure) != 0; }
    bool isPowerFailure() const { return readLocked(m_powerFailure) != 0; }
    bool isCrcFailure() const;
    std::string getStatusCrcText() const;
    bool isMultiMessageComplete() const { return readLocked(m_multiMessage.m_complete); }
    std::string getMultiMessageCrcText() const;
    bool getMultiMessageLanterns() const { return readLocked(m_multiMessage.m_lanterns) != 0; }
    std::string getMultiMessageLanternsText() const;
    uint8_t getMultiMessageFace() const { return readLocked(m_multiMessage.m_face); }
    bool isSetPending() const { return readLocked(m_pending) != 0; }

private:
    // The parts of a multi-message are kept until the sign acknowledges them.
    bool keepsCommand(int code) const override;
    void handleAcknowledgement(const Rs485Decoder &decoder, bool ip) override;
    void handleIpAcknowledgement(const Rs485Decoder &decoder);
    // The acknowledged end of a multi-message: its lanterns and CRC, and the face's result awaited.
    void completeMessage(bool lanterns, uint16_t crc, bool ip, uint8_t address);
    void handleStatusReply(const Rs485Decoder &decoder, bool ip) override;

    MultiMessage m_multiMessage;
    uint8_t m_lanternFailure = 0;
    uint8_t m_lampLedFailure = 0;
    uint8_t m_messageFailure = 0;
    uint8_t m_powerFailure = 0;
    int16_t m_statusCrc = initialCrc;
    uint8_t m_pending = 0;
};
