#pragma once
#include <cstdint>
#include <string>

#include "comms/codec/ControlField.h"
#include "comms/codec/MessageDecoder.h"

class ConfigurationManager;

// Implements the typed accessors on top of a few frame-level operations that a subclass gives
// for its framing, and adds the validity rules and the control-field names.
class Nmcs2Decoder : public MessageDecoder {
public:
    Nmcs2Decoder(const DataPacket *packet, bool ipMode, const std::string &sourceAddress);
    ~Nmcs2Decoder() override;

    bool getAcknowledgement(uint8_t &data1, uint8_t &data2) const override;
    bool getIpAcknowledgement(DataPacket &bytes) const override;
    bool getDeviceModificationReply(uint8_t &storesType, uint8_t &softwareModification) const override;
    bool isDeviceModificationRequest() const override;
    bool getFlasherSynchronisation(int &bright) const override;
    bool getLuminance(bool &dimBrightGiven, int &bright, uint8_t &level) const override;
    bool getSetCommand(bool &red, bool &amber, int &bright, uint8_t &code) const override;
    bool getLanternOverride(bool &lanterns) const override;
    bool getSetAspectCode(uint8_t &sac) const override;
    bool isStatusRequest() const override;
    bool getEmiStatusReply(bool &flasherSyncFailed, bool &lampFailed, bool &red, bool &amber,
                           bool &aspectShown, int &bright, bool &heaterOk, uint8_t &driveCode) const override;
    bool getEmsStatusReply(bool &lanternFailed, bool &pixelFailed, bool &messageFailed, bool &powerFailed,
                           uint16_t &crc) const override;
    bool getCieDecodeModeStatus(uint8_t &faceCode, int &bright, bool &lanternsSet,
                                bool &flasherSyncFailed) const override;
    bool getCieNmcs1ModeStatus(uint8_t &faceCode, bool &lanternsFailed,
                               bool &flasherSyncFailed) const override;
    bool getVmsMultiMessageStatusReply(bool &lanternOrDimBrightFailed, bool &lampOrLedFailed,
                                       bool &messageFailed, bool &powerFailed, uint16_t &crc) const override;
    bool getVmsSetStatusReply(uint8_t &faceCode, bool &flasherSyncFailed, bool &lanternsFailed,
                              bool &messageFailed, bool &lightingFailed, bool &dataFailed,
                              bool &heaterOrFanFailed, bool &dimmerMonitor, bool &maintenance,
                              bool &lanternsSet) const override;
    bool getEmi94xxStatusReply(bool &setIncorrect, bool &adaptation, bool &faulty, int &bright,
                               bool &redLanternsFailed, bool &amberLanternsFailed, bool &flasherSyncFailed,
                               bool &heaterFailed, uint8_t &sac) const override;
    bool getTestCommand(bool &red, bool &amber, uint8_t &code) const override;
    bool getTestCode(uint8_t &code) const override;
    bool getTestAspectCode(uint8_t &sac) const override;
    bool isRequestTestResult() const override;
    bool getTestPassed(bool &passed) const override;
    bool getEmsTestResult(bool &lantern, bool &luminance, bool &temperature, bool &watchdog,
                          bool &fibreOpticsMatrix, bool &power, bool &comms, bool &heater) const override;
    bool getEmi94xxTestResult(uint8_t &sac, bool &passed) const override;
    bool getIpTestResults(int &count, uint8_t (&sacs)[maxIpTestResults],
                          bool (&passed)[maxIpTestResults]) const override;
    bool getMultiMessagePart(uint8_t &data1, uint8_t &data2) const override;
    bool getMultiMessageEnd(bool &lanterns, uint16_t &crc) const override;
    bool getIpMultiMessage(std::string &bytes, bool &lanterns, uint16_t &crc) const override;

    // Frame-level operations. They read bytes by position without checking the length; test
    // isValid or hasValidLength first where the length is in doubt.
    virtual uint8_t getAddress() const = 0;
    // The control byte through the code table; with check, CF_ILLEGAL also when the message is not
    // valid (the effective control field).
    virtual ControlField getControlField(bool check) const = 0;
    virtual uint8_t getControlByte() const = 0;
    virtual uint8_t getDataByte1() const = 0;
    virtual uint8_t getDataByte2() const = 0;
    // Every byte after the control byte in IP mode; empty in serial mode.
    virtual std::string getPayload() const = 0;
    virtual uint8_t getChecksum() const = 0;
    virtual bool isValid() const = 0;
    virtual bool hasValidLength() const = 0;
    virtual bool isRequest() const = 0;
    virtual bool isReply() const = 0;
    virtual bool isBroadcast() const = 0;

    // Always true in IP mode; in serial mode whether byte 4 is the exclusive or of bytes 0 to 3.
    bool isChecksumValid() const;
    // The data rules of the effective control field for a device of the given sign type (the
    // indicator part's type for a two-part sign; any unknown name otherwise).
    bool isDataValid(const std::string &signType) const;
    // The name of the effective control field; "Illegal" for CF_ILLEGAL.
    std::string getControlFieldName() const;

protected:
    // True when the message is valid and its effective control field is the one given.
    bool hasEffectiveField(ControlField field) const { return getControlField(true) == field; }
};
