#pragma once
#include <cstdint>
#include <string>

#include "core/base/DataPacket.h"

// The abstract reader of one NMCS2 message: the typed field accessors. A decoder is a short-lived
// view over a packet that the caller holds; it never changes or copies the packet.
//
// Every accessor returns true when the message is valid, its effective control field is the one
// the accessor reads and any mode condition holds; its outputs are then filled. Otherwise it
// returns false and leaves its outputs as they were (the few exceptions are noted).
class MessageDecoder {
public:
    // Room the callers of getIpTestResults give for the (SAC, result) pairs.
    static constexpr int maxIpTestResults = 256;

    MessageDecoder(const DataPacket *packet, bool ipMode, const std::string &sourceAddress);
    virtual ~MessageDecoder();

    MessageDecoder(const MessageDecoder &) = delete;
    MessageDecoder &operator=(const MessageDecoder &) = delete;

    // 0x21: the two data bytes.
    virtual bool getAcknowledgement(uint8_t &data1, uint8_t &data2) const = 0;
    // 0x21 in IP mode: every byte after the control byte. The packet is cleared first, also when
    // the call fails.
    virtual bool getIpAcknowledgement(DataPacket &bytes) const = 0;
    // 0x31.
    virtual bool getDeviceModificationReply(uint8_t &storesType, uint8_t &softwareModification) const = 0;
    // 0x30.
    virtual bool isDeviceModificationRequest() const = 0;
    // 0x27: bright is 1 or 0.
    virtual bool getFlasherSynchronisation(int &bright) const = 0;
    // 0x2A: dimBrightGiven when data 1 is 0 or 1; bright when data 1 is 1; level is data 2.
    virtual bool getLuminance(bool &dimBrightGiven, int &bright, uint8_t &level) const = 0;
    // 0x20: all four outputs are filled; false also when red and amber are both on.
    virtual bool getSetCommand(bool &red, bool &amber, int &bright, uint8_t &code) const = 0;
    // 0x20: the lanterns override of a message sign.
    virtual bool getLanternOverride(bool &lanterns) const = 0;
    // 0x20: true only when the SAC lies between 1 and the catalogue's combination count.
    virtual bool getSetAspectCode(uint8_t &sac) const = 0;
    // 0x22.
    virtual bool isStatusRequest() const = 0;
    // 0x23 of a matrix indicator: bright is filled only when an aspect is shown, heaterOk only
    // when none is.
    virtual bool getEmiStatusReply(bool &flasherSyncFailed, bool &lampFailed, bool &red, bool &amber,
                                   bool &aspectShown, int &bright, bool &heaterOk,
                                   uint8_t &driveCode) const = 0;
    // 0x23 of a message sign; crc holds 12 bits.
    virtual bool getEmsStatusReply(bool &lanternFailed, bool &pixelFailed, bool &messageFailed,
                                   bool &powerFailed, uint16_t &crc) const = 0;
    // 0x23 of a CIE VMS read in decode mode.
    virtual bool getCieDecodeModeStatus(uint8_t &faceCode, int &bright, bool &lanternsSet,
                                        bool &flasherSyncFailed) const = 0;
    // 0x23 of a CIE VMS read in NMCS1 mode.
    virtual bool getCieNmcs1ModeStatus(uint8_t &faceCode, bool &lanternsFailed,
                                       bool &flasherSyncFailed) const = 0;
    // 0x23 of a multi-message VMS; crc holds 12 bits.
    virtual bool getVmsMultiMessageStatusReply(bool &lanternOrDimBrightFailed, bool &lampOrLedFailed,
                                               bool &messageFailed, bool &powerFailed,
                                               uint16_t &crc) const = 0;
    // 0x23 of a SET-protocol VMS.
    virtual bool getVmsSetStatusReply(uint8_t &faceCode, bool &flasherSyncFailed, bool &lanternsFailed,
                                      bool &messageFailed, bool &lightingFailed, bool &dataFailed,
                                      bool &heaterOrFanFailed, bool &dimmerMonitor, bool &maintenance,
                                      bool &lanternsSet) const = 0;
    // 0x23 of an intelligent indicator.
    virtual bool getEmi94xxStatusReply(bool &setIncorrect, bool &adaptation, bool &faulty, int &bright,
                                       bool &redLanternsFailed, bool &amberLanternsFailed,
                                       bool &flasherSyncFailed, bool &heaterFailed, uint8_t &sac) const = 0;
    // 0x24 of a matrix indicator.
    virtual bool getTestCommand(bool &red, bool &amber, uint8_t &code) const = 0;
    // 0x24 of a message sign: the test code (data 2).
    virtual bool getTestCode(uint8_t &code) const = 0;
    // 0x24 of an intelligent indicator: the SAC to test (data 2).
    virtual bool getTestAspectCode(uint8_t &sac) const = 0;
    // 0x25.
    virtual bool isRequestTestResult() const = 0;
    // 0x26: passed when data 2 is 0.
    virtual bool getTestPassed(bool &passed) const = 0;
    // 0x26 of a message sign: data 1 bits 7 to 0.
    virtual bool getEmsTestResult(bool &lantern, bool &luminance, bool &temperature, bool &watchdog,
                                  bool &fibreOpticsMatrix, bool &power, bool &comms, bool &heater) const = 0;
    // Any valid message; only a Test Result fills the SAC (data 1) and passed (data 2 is 0).
    virtual bool getEmi94xxTestResult(uint8_t &sac, bool &passed) const = 0;
    // Any valid message; count is set to 0 first. A Test Result fills one entry per (SAC, result)
    // pair of its payload, at most maxIpTestResults; an odd payload fails.
    virtual bool getIpTestResults(int &count, uint8_t (&sacs)[maxIpTestResults],
                                  bool (&passed)[maxIpTestResults]) const = 0;
    // 0x2B in serial mode: the next two bytes of the message data.
    virtual bool getMultiMessagePart(uint8_t &data1, uint8_t &data2) const = 0;
    // 0x2C in serial mode; crc holds 12 bits.
    virtual bool getMultiMessageEnd(bool &lanterns, uint16_t &crc) const = 0;
    // 0x2C in IP mode: the message data, the lanterns flag and the 12-bit CRC. The byte string is
    // cleared first, also when the call fails.
    virtual bool getIpMultiMessage(std::string &bytes, bool &lanterns, uint16_t &crc) const = 0;

    // Every byte of the packet as two upper-case hexadecimal digits, separated by single blanks.
    std::string getHexText() const;

protected:
    const DataPacket *m_packet;
    bool m_ipMode;
    std::string m_sourceAddress;
};
