#pragma once
#include "comms/manager/BasicModeSequence.h"

#include <cstdint>
#include <memory>
#include <string>

class AspectDriveCode;

// The walks: SET ALL aspectKind and TEST ALL aspectKind & LANTERNS of a matrix indicator (its drive
// codes, then its lanterns, dim and then bright), the same by standard aspect code for an
// intelligent indicator, GET ALL STATUS & TEST RESULTS of either, and of a message sign GET ALL
// STATUS and the staged TEST.
class DriveCodeWalkSequence : public BasicModeSequence {
public:
    explicit DriveCodeWalkSequence(BasicModeSequencer &sequencer);

    void startSetAllAspects(uint8_t address, const std::string &signType);
    void startTestAllAspects(uint8_t address, const std::string &signType);
    void startGetAllStatus(uint8_t address, const std::string &signType);
    void startSetAllSacs(uint8_t address, const std::string &signType);
    void startTestAllSacs(uint8_t address, const std::string &signType);
    void startGetAllStatusSac(uint8_t address, const std::string &signType);
    void startGetAllStatusText(uint8_t address, const std::string &signType);
    void startTestSequence(uint8_t address, const std::string &signType, int stageCount);

private:
    // Takes up a walk of a matrix indicator's drive codes from before the first.
    void beginAspectWalk(uint8_t address, const std::string &signType);
    // Sets up a SET ALL or TEST ALL walk at its first drive code; ends the run aborted when the
    // type has none.
    bool beginDriveCodeWalk(uint8_t address, const std::string &signType, uint32_t state);
    void beginSacWalk(uint8_t address, const std::string &signType);
    std::shared_ptr<AspectDriveCode> findNextDriveCode();
    void takeTypeLanterns();
    // The OFF drive code with these lanterns.
    void takeLanterns(bool amber, bool red);
    // The first lantern step after the drive codes, as far as the type has lanterns: amber, else
    // red. False when it has neither.
    bool enterLanternStep(uint32_t amberState, uint32_t redState);
    bool isIntelligentIndicator() const;
    bool isKnownMatrixIndicator() const;

    void setAspect();
    void lanternsSet();
    void lanternsStatus();
    void prepareSetAllAspectsStep();
    void testAspect();
    void lanternsTested();
    void prepareTestAllAspectsStep();
    void nextTestStep();
    bool nextTestSac();
    bool nextSetSac();
    void pauseForResult();
    void nextStage();

    bool m_typeHasRed = false;
    bool m_typeHasAmber = false;
    // A catalogue id may exceed a byte in a large catalogue.
    int m_indicatorId = 0;
    int m_driveCodeCursor = 0;
    int m_stage = 0;
    int m_lastStage = 0;
};
