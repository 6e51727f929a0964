#pragma once
#include "comms/manager/BasicModeSequence.h"

#include <cstdint>
#include <optional>
#include <string>

// Two-part signs, MS3 and MS4: the message part, then its indicator part (the companion). A
// message with an aspect or a SAC sets the companion after its Complete, with auto status asking
// both parts; SET ALL aspectKind sends the message, asks its status and then runs the companion's SET
// ALL; GET ALL STATUS and the staged TEST run the companion's TEST ALL after the message part's.
// The MS3 and MS4 runs go alike, each through states of its own.
class TwoPartSignSequence : public BasicModeSequence {
public:
    explicit TwoPartSignSequence(BasicModeSequencer &sequencer);

    void setMs3PairRecall(uint8_t address, uint8_t companion, const std::string &signType,
                          uint8_t messageNumber, const std::string &companionType);
    // The message's lanterns are those given (the serial manager keeps the last message's).
    void setMs3PairText(uint8_t address, uint8_t companion, const std::string &signType,
                        const std::string &data, bool lanterns, const std::string &companionType);
    void setMs4PairTestPicture(uint8_t address, uint8_t companion, const std::string &signType,
                               int pictureNumber, const std::string &companionType);
    void setMs4PairText(uint8_t address, uint8_t companion, const std::string &signType,
                        const std::string &data, bool lanterns, const std::string &companionType);
    void startGetAllStatusPair(uint8_t address, uint8_t companion, const std::string &signType,
                               const std::string &companionType);
    void startTestSequencePair(uint8_t address, uint8_t companion, const std::string &signType,
                               int stageCount, const std::string &companionType);

    // The state that takes a two-part sign's Complete when the message asks its status; none for
    // another sign.
    std::optional<uint32_t> completeState() const;
    // What follows a message run, and a test or status run of a message sign: the VMS progress
    // box, the companion's part, or the end. After the run's own message the sign answers with its
    // Status Reply of its own accord, which the companion's part waits for.
    void messageRunEnd(bool afterMessage = false);
    void textRunEnd();

private:
    void takeCompanion(uint8_t companion, const std::string &companionType);
    // A GET ALL STATUS or staged TEST of both parts.
    void takeBothParts(uint8_t companion, const std::string &companionType);
    // A SET ALL aspectKind of both parts: the message part first.
    void setPair(bool BasicModeRun::*pairFlag, uint8_t address, uint8_t companion,
                 const std::string &signType, const std::string &data, bool lanterns,
                 const std::string &companionType);
    void setCompanion();
    void startCompanionSetAll();
    void startCompanionTestAll();
};
