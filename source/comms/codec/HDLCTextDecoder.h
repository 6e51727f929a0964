#pragma once
#include "comms/codec/HDLCSiteLookup.h"

#include <string>

class HDLCDecoder;

// The multi-line text of one HDLC message for the traffic log and its display: each reading of
// the message on lines ending CR LF, with the devices of per-device messages named by their sign
// type from the site model. Used by one thread at a time; holds no lock between its site lookups.
class HDLCTextDecoder {
public:
    // Neither is owned; site may be null (no transponder is known).
    HDLCTextDecoder(const HDLCDecoder *decoder, const HDLCSiteLookup *site);
    virtual ~HDLCTextDecoder() = default;

    // Empty for a CI without a text (illegal and incomplete codes).
    std::string getText() const;

    // Names of the second CI table (rejected and expected CIs) and of the character table.
    static std::string getCiName(int ci);
    static std::string getCharacterName(uint8_t character);

private:
    using Device = HDLCSiteLookup::Device;

    bool transponderKnown() const;
    Device device(int address) const;
    std::string addressLine(int address, const std::string &name) const;
    // The per-device lists: the entry's address line and the reading of its kind (both EMI and EMS
    // readings when the transponder is unknown).
    template <typename Reading> std::string perDevice(int count, const int address[], Reading reading) const;

    std::string updateTimeText() const;
    std::string faultReportText() const;
    std::string stationStatusText() const;
    std::string addressListText(bool software) const;
    std::string softwareReplyText() const;
    std::string testDevicesText() const;
    std::string testResultsText() const;
    std::string setDevicesText() const;
    std::string deviceStatusText() const;
    std::string siteDataText() const;
    std::string messageRejectText() const;
    std::string deviceDataText() const;

    const HDLCDecoder *m_decoder;
    const HDLCSiteLookup *m_site;
};
