#pragma once
#include "comms/manager/BasicModeSequence.h"

#include <cstdint>

// Single requests and fast poll: a Set with its automatic status request, a Test or a test stage
// with its automatic result request, the broadcasts, a request to a two-part sign's both parts,
// and the fast poll of status or device modification that runs until abort.
class SingleRequestSequence : public BasicModeSequence {
public:
    explicit SingleRequestSequence(BasicModeSequencer &sequencer);

    void sendStatusRequestPair(uint8_t address, uint8_t companion);
    void sendRequestTestResultPair(uint8_t address, uint8_t companion);
    void sendSet(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode, bool autoStatus);
    void sendSetData(uint8_t address, uint8_t data, bool autoStatus, int countdown);
    void sendTest(uint8_t address, bool red, bool amber, uint8_t driveCode, bool autoResult);
    void sendTestCode(uint8_t address, uint8_t code, bool autoResult);
    void sendTestStage(uint8_t address, uint8_t stage, bool autoResult);
    void sendFlasherSynchronisation(bool bright);
    void sendLuminance(bool bright, uint8_t level);
    void startFastPollDeviceModification(uint8_t address);
    void startFastPollStatus(uint8_t address);

private:
    // With auto status or auto result the run goes on from this state at this address.
    void follow(bool autoFollow, uint8_t address, uint32_t state);
    // The status or result after a Set or Test. The walks end with such a Set or Test too, so the
    // pair flags of a two-part sign's run end here.
    void endAutoRequest();
    void waitFastPoll();
};
