#pragma once
#include "devices/DynamicVMS.h"

#include <string>

class Rs485Decoder;

// The live model of a variable message sign of the SET kind: a SET chooses one of the faces stored
// in the sign by number and switches its lanterns; the status reply reports the face on show, the
// lanterns and eight fault and mode flags. It keeps a result per face: did the sign show the face
// that was set, with the lanterns that were set.
class DynamicVMSSET : public DynamicVMS {
public:
    struct VmsSetCommand {
        bool lanterns = false;
        bool bit6 = false; // kept, never read
        int bright = 1;    // kept, never read
        uint8_t face = 0;  // 0 to 31
    };
    struct VmsSetStatus {
        bool flasherSyncFailure = false;
        bool lanternFailure = false;
        bool messageFailure = false;
        bool lightingFailure = false;
        bool dataFailure = false;
        bool heaterFailure = false;
        bool maintenanceMode = false;
        bool dimmerFault = false;
        bool lanterns = false;
        uint8_t face = 0; // 0 to 15
    };
    DynamicVMSSET(SignHost *transponder, uint8_t address);
    DynamicVMSSET(SignHost *transponder, const std::string &name, bool connected);
    ~DynamicVMSSET() override;

    // Back to the state after construction; the fault state, the kept SET frame, the last control
    // code, the link state bytes and the results of faces above 15 stay.
    void reset();

    uint8_t getSetFace() const { return readLocked(m_setCommand.face); }
    std::string getSetFaceText() const;
    bool getSetLanterns() const { return readLocked(m_setCommand.lanterns); }
    std::string getSetLanternsText() const;
    uint8_t getStatusFace() const { return readLocked(m_status.face); }
    bool getStatusLanterns() const { return readLocked(m_status.lanterns); }
    bool isFlasherSyncFailure() const { return readLocked(m_status.flasherSyncFailure); }
    bool isLanternFailure() const { return readLocked(m_status.lanternFailure); }
    bool isMessageFailure() const { return readLocked(m_status.messageFailure); }
    bool isLightingFailure() const { return readLocked(m_status.lightingFailure); }
    bool isDataFailure() const { return readLocked(m_status.dataFailure); }
    bool isHeaterFailure() const { return readLocked(m_status.heaterFailure); }
    bool isDimmerFault() const { return readLocked(m_status.dimmerFault); }
    bool isMaintenanceMode() const { return readLocked(m_status.maintenanceMode); }
    // A SET was acknowledged and no status reply has come since ("STATUS DATA EXPIRED").
    bool isStatusExpired() const { return readLocked(m_statusExpired); }

private:
    // The SET is kept until the sign acknowledges it.
    bool keepsCommand(int code) const override;
    void acceptCommand(int code, bool ip) override;
    void processSetCommand(bool ip);
    void handleStatusReply(const Rs485Decoder &decoder, bool ip) override;

    VmsSetCommand m_setCommand;
    VmsSetStatus m_status;
    bool m_statusExpired = false;
};
