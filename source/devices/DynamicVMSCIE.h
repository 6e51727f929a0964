#pragma once
#include "devices/DynamicVMS.h"

#include <string>

class Rs485Decoder;

// The live model of a variable message sign of the CIE kind: it shows one of up to sixteen faces
// chosen by a Set, with or without lanterns, bright or dim. It keeps the last Set the sign
// accepted, the last status reply read in the device's CIE mode, its device modification and
// fault state, and a result per face.
class DynamicVMSCIE : public DynamicVMS {
public:
    // How status replies are read.
    static constexpr int cieModeDecode = 0;
    static constexpr int cieModeNmcs1 = 1;
    static constexpr int cieModeTrans = 2;

    DynamicVMSCIE(SignHost *transponder, uint8_t address);
    DynamicVMSCIE(SignHost *transponder, const std::string &name, bool connected);
    ~DynamicVMSCIE() override;

    // Back to the state after creation; the fault block, the last command, the last control code
    // and the CIE mode stay, and so do the results of texts other than the sixteen faces.
    void reset();

    uint8_t getSetFace() const { return readLocked(m_setFace); }
    std::string getSetFaceText() const;
    bool getSetLanterns() const { return readLocked(m_setLanterns) != 0; }
    std::string getSetLanternsText() const;
    bool isSetPending() const { return readLocked(m_setPending) != 0; }
    bool isFlasherSyncFailure() const { return readLocked(m_statusFlasherSyncFailed) != 0; }
    bool isLanternFailure() const { return readLocked(m_statusLanternsFailed) != 0; }
    // The status bright value: the status display shows it on its message-failure lamp in DECODE mode.
    bool isMessageFailure() const { return readLocked(m_statusBright) != 0; }
    uint8_t getStatusFace() const { return readLocked(m_statusFace); }
    int getCieMode() const { return readLocked(m_cieMode); }
    std::string getCieModeText() const;
    void setCieMode(int mode);

private:
    // The Set is kept until the sign acknowledges it.
    bool keepsCommand(int code) const override;
    void acceptCommand(int code, bool ip) override;
    void handleStatusReply(const Rs485Decoder &decoder, bool ip) override;
    void clearSet();
    void clearStatus();

    uint8_t m_setLanterns = 0;
    uint8_t m_setAmber = 0;
    int m_setBright = 1;
    uint8_t m_setFace = 0;
    uint8_t m_statusLanternsFailed = 0;
    uint8_t m_statusFlasherSyncFailed = 0;
    int m_statusBright = 0;
    uint8_t m_statusLanternsSet = 0;
    uint8_t m_statusFace = 0;
    int m_cieMode = cieModeDecode;
    uint8_t m_setPending = 0;
};
