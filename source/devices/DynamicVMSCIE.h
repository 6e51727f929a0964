#pragma once
#include "devices/DynamicVMS.h"

#include <string>

class Rs485Decoder;
class VMSStatistics;

// The live model of a variable message sign of the CIE kind: it shows one of up to sixteen faces
// chosen by a Set, with or without lanterns, bright or dim. It keeps the last Set the sign
// accepted, the last status reply read in the device's CIE mode, its device modification and
// fault state, and a result per face.
class DynamicVMSCIE : public DynamicVMS {
public:
    // How status replies are read.
    static constexpr int CIE_MODE_DECODE = 0;
    static constexpr int CIE_MODE_NMCS1 = 1;
    static constexpr int CIE_MODE_TRANS = 2;

    DynamicVMSCIE(Transponder *transponder, uint8_t address);
    DynamicVMSCIE(Transponder *transponder, const std::string &name, bool connected);
    ~DynamicVMSCIE() override;

    void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp) override;
    void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                          DateTimestamp timestamp) override;
    void processFaultReport(const FaultReport &report) override;
    // (software modification, stores type code)
    void setDeviceModification(uint8_t first, uint8_t second) override;
    void setSetResult(uint8_t first, uint8_t second) override;
    void setTestResult(uint8_t first, uint8_t second) override;
    int getFaceResult(const std::string &faceText) override;

    // Back to the state after creation; the fault block, the last command, the last control code
    // and the CIE mode stay, and so do the results of texts other than the sixteen faces.
    void reset();

    uint8_t getSetFace() const;
    std::string getSetFaceText() const;
    bool getSetLanterns() const;
    std::string getSetLanternsText() const;
    bool isSetPending() const;
    bool isFlasherSyncFailure() const;
    bool isLanternFailure() const;
    // The status bright value: the status display shows it on its message-failure lamp in DECODE mode.
    bool isMessageFailure() const;
    uint8_t getStatusFace() const;
    int getCieMode() const;
    std::string getCieModeText() const;
    void setCieMode(int mode);
    uint8_t getStoresTypeCode() const;
    uint8_t getSoftwareModification() const;
    bool isDeviceModificationValid() const;
    int getDeviceModificationText(std::string &softwareText, std::string &storesText) const;

private:
    void handleMessage(const Rs485Decoder &decoder, const DataPacket *packet, bool ip,
                       DateTimestamp timestamp);
    void handleAcknowledgement(const Rs485Decoder &decoder, bool ip);
    void handleStatusReply(const Rs485Decoder &decoder, bool ip);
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
    DeviceModification m_deviceModification;
    uint8_t m_faultType1 = 0;
    uint8_t m_noFault = 1;
    VMSStatistics *m_statistics;
    uint8_t m_lastSetData1 = 0;
    uint8_t m_lastSetData2 = 0;
    DataPacket m_lastCommand;
    DateTimestamp m_lastCommandTime;
    int m_lastControlCode = NO_CONTROL_CODE;
    FaceResults m_faceResults;
    int m_cieMode = CIE_MODE_DECODE;
    uint8_t m_setPending = 0;
};
