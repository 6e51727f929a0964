#pragma once
#include "core/base/ByteSequence.h"
#include "comms/codec/CIMessageCode.h"

#include <cstdint>
#include <string>

// Reader of one HDLC message in its normal form: transponder address (255 for a broadcast), LCC
// number, CI, data. It keeps its own copy of the message, so the caller may change or drop its
// bytes afterwards.
//
// The extractors never throw: each returns whether the message is of its kind and passed its checks,
// and writes its outputs in message order as it reads them, so a check that fails part-way leaves
// the outputs before it written and those after it untouched. Entry arrays are supplied by the
// caller and must hold the maximum stated for each (the constants below). No operation reads past
// the end of the message: a message too short for a field either fails its extractor or, for the
// plain accessors, reads 0 (getCI then gives CI_ILLEGAL).
class HDLCDecoder {
public:
    static constexpr int maxFaultEntries = 78;
    static constexpr int maxEntries = 255;
    static constexpr int maxSiteDataBytes = 20000;
    static constexpr int maxDeviceDataBytes = 1710;
    static constexpr int stationStatusLength = 30;

    explicit HDLCDecoder(const ByteSequence &message);
    virtual ~HDLCDecoder();

    uint8_t getDestinationAddress() const { return byteAt(0); }
    uint8_t getLccAddress() const { return byteAt(1); }
    // The CI when byte 2 is a legal code (complete or incomplete), else CI_ILLEGAL.
    CIMessageCode getCI() const;
    // "ILLEGAL" for an illegal CI; the empty text for an incomplete code.
    std::string getCIName() const;
    // transmitted: the tester sent the message.
    bool isCommand(bool transmitted) const;
    bool isResponse(bool transmitted) const;
    bool isBroadcast() const;

    bool getUpdateTime(int &hour, int &minute, int &second) const;
    // Arrays of maxFaultEntries; cleared is 1 when the entry's state byte is 0.
    bool getFaultReport(int &count, int deviceType[], int deviceAddress[], int faultType[], int faultData[],
                        int cleared[]) const;
    bool getStationStatus(int &siteDataCrc, int &flagsA, int &reserved, int &flagsB, int &poll0,
                          int &retries0, int &poll1, int &retries1, int &poll2, int &retries2, int &poll3,
                          int &retries3, int &softwareModification, int &storesType, int &engineerCode) const;
    // maxData is in and out: it becomes the smaller of itself and the number of bytes after the
    // detail byte (negative when there are none). detail must hold maxData + 1 values (the value
    // passed in).
    bool getMessageReject(int &destination, int &source, int &psn, int &msn, int &rejectedCi, int &errorCode,
                          int detail[], int &maxData) const;
    // Entry arrays of maxEntries.
    bool getDeviceSoftwareRequest(int &count, int address[]) const;
    bool getDeviceSoftwareReply(int &count, int address[], int softwareModification[],
                                int storesType[]) const;
    bool getTestDevices(int &count, int address[], int testCode[]) const;
    // failed is the raw third byte of the entry (0 passed).
    bool getTestResults(int &count, int address[], int resultData[], int failed[]) const;
    // data holds maxSiteDataBytes; further data bytes are ignored.
    bool getSiteData(uint8_t data[], int &count, int &crc) const;
    bool getSetDevices(int &count, int address[], int setData[]) const;
    bool getRequestDeviceStatusData(int &count, int address[]) const;
    bool getDeviceStatusData(int &count, int address[], int statusData[], int statusReply[]) const;
    // data holds maxDeviceDataBytes; a longer text is cut there and crc is then left as it was.
    bool getDeviceData(uint8_t data[], int &count, int &deviceAddress, int &crc) const;

    // Texts of the fault entries; each ends in CR LF.
    static std::string getSubsystemName(int code);
    static std::string getFaultTypeName(int type);
    static std::string getFaultDataText(int faultData, bool isLineHogging, bool isEmi);

    // Bits 7 down to 0 of an EMS test result byte.
    static void splitTestResult(int value, bool &lantern, bool &luminance, bool &temperature, bool &watchdog,
                                bool &fibreOpticsMatrix, bool &power, bool &comms, bool &heater);
    // Bits 0 to 3 of an EMI's status data.
    static void splitEmiStatus(int value, bool &aspectSetCorrectly, bool &aspectAdapted,
                               bool &signalDeviceFaulty, bool &bright);
    // Bits 7 to 4 of an EMS's status data and the 12-bit message CRC of both bytes.
    static void splitEmsStatus(int statusData, int statusReply, bool &lantern, bool &pixel, bool &message,
                               bool &power, int &crc);

private:
    uint8_t byteAt(size_t index) const { return index < m_message.size() ? m_message[index] : 0; }
    int length() const { return static_cast<int>(m_message.size()); }
    bool hasCI(CIMessageCode ci) const { return getCI() == ci; }
    // The shared body of the pair and triple lists.
    bool getEntries(CIMessageCode ci, int width, int minLength, int &count, int *columns[]) const;
    bool getAddressList(CIMessageCode ci, int &count, int address[]) const;

    ByteSequence m_message;
};
