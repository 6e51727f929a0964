#pragma once
#include "comms/manager/BasicModeSequence.h"

#include <cstdint>
#include <string>

// Multi-messages: a text, a recall of a stored message or a test picture, sent two data bytes a
// part and closed by the Complete with the CRC; with auto status the sign's status follows. The
// message may carry an aspect or a SAC for a two-part sign's companion. When the link answers a lost
// part with its restart frame, the message starts again from its first part.
class MultiMessageSequence : public BasicModeSequence {
public:
    explicit MultiMessageSequence(BasicModeSequencer &sequencer);

    // The data of a stored-message recall and of a test picture.
    static std::string recallData(uint8_t messageNumber);
    static std::string testPictureData(int pictureNumber);

    void sendMultiMessage(uint8_t address, const std::string &signType, const std::string &data,
                          bool lanterns, bool autoStatus);
    void sendMultiMessageWithAspect(uint8_t address, uint8_t companion, const std::string &signType,
                                    const std::string &companionType, const std::string &data, bool lanterns,
                                    bool red, bool amber, int bright, uint8_t driveCode, bool autoStatus);
    void sendMultiMessageWithSac(uint8_t address, uint8_t companion, const std::string &signType,
                                 const std::string &companionType, const std::string &data, bool lanterns,
                                 uint8_t sac, bool autoStatus);
    void sendRecallMessage(uint8_t address, const std::string &signType, uint8_t messageNumber, bool lanterns,
                           bool autoStatus);
    void sendRecallMessageWithAspect(uint8_t address, uint8_t companion, const std::string &signType,
                                     const std::string &companionType, uint8_t messageNumber, bool red,
                                     bool amber, int bright, uint8_t driveCode, bool autoStatus);
    void sendRecallMessageWithSac(uint8_t address, uint8_t companion, const std::string &signType,
                                  const std::string &companionType, uint8_t messageNumber, uint8_t sac,
                                  bool autoStatus);
    void sendTestPicture(uint8_t address, const std::string &signType, int pictureNumber, bool autoStatus);

    // Sends the first part; the others follow on their acknowledgements.
    void beginMultiMessage(uint8_t address, const std::string &signType, const std::string &data,
                           bool lanterns, bool autoStatus);
    // The lanterns of the last message, which some messages keep.
    bool lanterns() const { return m_lanterns; }

private:
    void takeCompanion(uint8_t companion, const std::string &companionType);
    void takeAspect(bool red, bool amber, int bright, uint8_t driveCode);
    void sendNextMultiMessagePart(bool followUp);
    // The state whose reply follows the message's last frame.
    void enterCompleteState(bool followUp);
    void restartMultiMessageIfAsked();
    void completeFollowUp();

    std::string m_messageData;
    int m_messagePos = 0;
    bool m_lanterns = false;
};
