#pragma once

#include "comms/codec/ControlField.h"
#include "configuration/SiteData.h"
#include "core/base/ByteSequence.h"
#include "core/base/DataPacket.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/DateTimestamp.h"
#include "devices/SignHost.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CsvParser;
class DynamicSign;
class FaultReport;
class Signaller;
class StaticSign;

// One outstation transponder of the site model: every device configured behind it, by RS485
// address (serial configurations) and by name (IP configurations), both as its configured
// description and as its live device; the broadcast state and the last message of every kind from
// every device; the fault and station state of its HDLC link; and its site data.
//
// Registration stores a device's pointer and removal only clears the entry. A device belongs to
// its creator, except that the devices the file loaders make are handed to their transponder
// (adoptDevices) and go with it, so that a site replaced by a load frees what it loaded.
//
// Locking: every operation takes the transponder's lock for its whole run (it is re-entrant). The
// receive paths hold it while a device's handler runs, so the order is LCC lock (HDLC only), this
// lock, the device's lock, then statistics and Signaller locks. Nothing here waits for the GUI.
//
// Lifetime: an LCC hands its transponders out as shared pointers; a driver thread that holds one
// keeps the transponder alive after the LCC has dropped it, so it never runs on freed memory.
class Transponder : public SignHost {
public:
    // Address 255 addresses every device: it is never a table entry.
    static constexpr int addressCount = 255;
    static constexpr uint8_t broadcastAddress = nmcs2BroadcastAddress;
    static constexpr int controlCodeCount = 256;
    static constexpr int maxFaultEntries = 78;
    static constexpr int lineHoggingLinks = 255;
    static constexpr int stationLinks = 4;
    // Block section codes of the site data.
    static constexpr int32_t firstBlockCode = 32;
    static constexpr int32_t lastBlockCode = 100;
    static constexpr int32_t initialBlockCode = 31;
    static constexpr const char *unknownName = "UNKNOWN";

    // The last message of one kind from one device.
    class Message {
    public:
        // Not valid, bytes 0, no payload, the current time.
        Message();
        Message(uint8_t data1, uint8_t data2);
        explicit Message(const std::string &payload);

        // Bytes 0, no payload, not valid; the time stays.
        void reset();

        uint8_t m_data1 = 0;
        uint8_t m_data2 = 0;
        std::string m_payload;
        DateTimestamp m_time;
        bool m_valid = false;
    };

    // The last luminance broadcast: valid when its first data byte was 0 or 1.
    struct LuminanceState {
        uint8_t valid = 0;
        int32_t bright = 0;
        uint8_t level = 255;
    };

    // The entries of the last fault report that decoded; no-fault is 1 when the entry reports the
    // fault cleared.
    struct FaultTable {
        int32_t count = maxFaultEntries;
        int deviceType[maxFaultEntries] = {};
        int deviceAddress[maxFaultEntries] = {};
        int faultType[maxFaultEntries] = {};
        int faultData[maxFaultEntries] = {};
        int noFault[maxFaultEntries];

        FaultTable();
    };

    // The station's own fault flags, 1 = failed.
    struct StationFaults {
        uint8_t mains = 0;
        uint8_t batteryCharger = 0;
        uint8_t fan = 0;
        uint8_t heater = 0;
        uint8_t lineHogging[lineHoggingLinks] = {};
    };

    // The last STATION STATUS DATA; flags bit 0 program CRC completed, 1 program CRC passed, 2 site
    // data CRC completed, 3 site data CRC passed, 4..7 retries exceeded on links 0..3.
    struct StationStatus {
        int siteDataCrc = 0;
        int flags = 0;
        int pollTransmit[stationLinks] = {};
        int retries[stationLinks] = {};
        int softwareModification = 0;
        int storesType = 0;
        int engineerCode = 0;
    };

    Transponder(uint8_t address, const std::string &name);
    // A transponder of an outstation site data file: named "UNKNOWN", with that header data.
    Transponder(uint8_t address, const SiteData &siteData);
    virtual ~Transponder();

    Transponder(const Transponder &) = delete;
    Transponder &operator=(const Transponder &) = delete;

    // Unregisters every device and returns the tables to their state after construction.
    void clear();
    // Returns the live state to its state after construction, keeping every registration, and resets
    // every registered live device.
    void reset();

    // Registration by RS485 address. A null sign is ignored; address 255 is never written.
    void addStaticSign(StaticSign *sign);
    void addDynamicSign(DynamicSign *sign);
    // The second entry of an MS3 or MS4, at its EMI part's address.
    void addStaticSignAt(StaticSign *sign, uint8_t address);
    void addDynamicSignAt(DynamicSign *sign, uint8_t address);

    // Registration by name (the IP address and port text).
    void addStaticSignByName(StaticSign *sign);
    void addStaticSignByEmiName(StaticSign *sign, const std::string &name);
    void addDynamicSignByName(DynamicSign *sign);
    void addDynamicSignByEmiName(DynamicSign *sign, const std::string &name);

    StaticSign *getStaticSign(uint8_t address) const override;
    DynamicSign *getDynamicSign(uint8_t address) const;
    // The device registered under the name when it still bears it (as its own name or, for an MS3
    // or MS4, as its EMI part's); null otherwise.
    StaticSign *getStaticSignByName(const std::string &name) const override;
    DynamicSign *getDynamicSignByName(const std::string &name) const;
    // A copy of the name map; entries of removed devices are null.
    std::map<std::string, StaticSign *> getStaticSignsByName() const;
    // The number of configured devices registered by address.
    uint8_t getSignCount() const;

    // Removal never deletes a device.
    void removeStaticSign(uint8_t address);
    void removeDynamicSign(uint8_t address);
    void removeStaticSignByName(const std::string &name);
    void removeDynamicSignByName(const std::string &name);

    uint8_t getAddress() const override { return m_address; }
    // The transponder's registration number in its LCC.
    uint8_t getLccNumber() const;
    void setLccNumber(uint8_t number);

    // True when the configured description and the live device at the address are of one kind.
    bool isDeviceConfigured(uint8_t address) const;

    // Serial and IP receive: every frame the links send, receive or replay (link types 0 and 2).
    void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp);
    void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                          DateTimestamp timestamp);
    void storeFlasherSync(const DataPacket *packet, int linkType);
    void storeLuminance(const DataPacket *packet, int linkType);
    void storeFlasherSyncIp(const std::string &name, const DataPacket *packet, int linkType);
    void storeLuminanceIp(const std::string &name, const DataPacket *packet, int linkType);

    std::string getFlasherSyncText() const;
    std::string getLuminanceText() const;
    std::string getLuminanceLevelText() const;
    std::string getIpFlasherSyncText(const std::string &name) const;
    std::string getIpLuminanceText(const std::string &name) const;
    std::string getIpLuminanceLevelText(const std::string &name) const;

    // The message tables. Serial readers read entry [address][code]; an entry never written reads
    // as not valid with the time the transponder was made. IP readers never add an entry: a name
    // without one reads as a default message.
    void isMessageValid(uint8_t address, uint8_t code, bool &valid) const;
    void getMessageData1(uint8_t address, uint8_t code, uint8_t &data) const;
    void getMessageData2(uint8_t address, uint8_t code, uint8_t &data) const;
    void getMessageTime(uint8_t address, uint8_t code, DateTimestamp &time) const;
    void isIpMessageValid(const std::string &name, uint8_t code, bool &valid) const;
    void getIpMessageData1(const std::string &name, uint8_t code, uint8_t &data) const;
    void getIpMessageData2(const std::string &name, uint8_t code, uint8_t &data) const;
    void getIpMessagePayload(const std::string &name, uint8_t code, std::string &payload) const;
    void getIpMessageTime(const std::string &name, uint8_t code, DateTimestamp &time) const;
    // Records kept of IP messages: one per configured station name and message code.
    std::size_t ipMessageCount() const;

    // State of the transponder's own HDLC link in LCC mode.
    void setLinkConnected(bool connected);
    bool isLinkConnected() const;
    void setLinkResponding(bool responding);
    bool isLinkResponding() const;

    // HDLC receive (link type 3): hands the per-device parts to the devices and keeps the station
    // state; every handled message is signalled with its destination address and CI.
    void processHDLCMessage(const ByteSequence &message, int linkType, DateTimestamp timestamp);
    void processFaultReports(const ByteSequence &message, int linkType);
    void processStationStatus(const ByteSequence &message, int linkType);
    void processDeviceSoftwareReply(const ByteSequence &message, int linkType);
    void processDeviceStatusData(const ByteSequence &message, int linkType);
    void processTestResults(const ByteSequence &message, int linkType);
    void applyStationFault(const FaultReport &report);

    // Station texts: each fills the text and returns 0 normal, 1 needs attention, 2 no such link.
    int getMainsText(std::string &text) const;
    int getBatteryChargerText(std::string &text) const;
    int getFanText(std::string &text) const;
    int getHeaterText(std::string &text) const;
    int getLineHoggingText(std::string &text) const;
    int getProgramCrcCompletedText(std::string &text) const;
    int getProgramCrcPassedText(std::string &text) const;
    int getSiteDataCrcText(std::string &text) const;
    int getSiteDataCrcCompletedText(std::string &text) const;
    int getSiteDataCrcPassedText(std::string &text) const;
    int getLinkRetriesExceededText(int link, std::string &text) const;
    int getLinkPollTransmitText(int link, std::string &text) const;
    int getLinkRetriesText(int link, std::string &text) const;
    int getSoftwareModificationText(std::string &text) const;
    int getStoresTypeText(std::string &text) const;
    int getEngineerCodeText(std::string &text) const;

    // Keeps a device pair that a loader made for this transponder: the devices go with the
    // transponder, when its last holder lets it go, so a replaced site frees what it loaded.
    void adoptDevices(std::unique_ptr<StaticSign> configured, std::unique_ptr<DynamicSign> live);

    // The tester configuration file (serial ".cfg" or IP ".ip" layout). A load fills this
    // transponder, which should be a new one: the site model swaps it in only when the load
    // succeeded. The line number is the one the load reached.
    bool loadConfiguration(CsvParser &parser, std::string &message, bool ipLayout, int &lineNumber);
    // Writes the registered devices in the layout of the file's extension; false with a message
    // when a device could not be read back or the file cannot be written (the old file then stays).
    bool saveConfiguration(const std::string &fileName, std::string &message) const;

    // Site data of LCC mode.
    void setSiteDataWord(int32_t index, int32_t value);
    void addBlockMessageValue(int32_t value, int32_t code);
    // Assembles the site data into words (room for SiteData::capacity words) and sets count; words
    // beyond the room given are not written.
    void getSiteData(std::span<int32_t> words, int &count);

private:
    // The serial record of one address and control code; a compact form of Message, which never
    // carries a payload on the serial link.
    struct SerialRecord {
        SystemTime time;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
        bool valid = false;
    };
    // A frame is stored under its checked control field: one of the thirteen codes, or 255 for any
    // other byte or a failed frame. A row therefore holds those fourteen records only; every other
    // code reads as never written.
    static constexpr int storedCodeCount = 14;
    using SerialRow = std::array<SerialRecord, storedCodeCount>;

    // IP records are keyed by control code and name; lookups take the name without copying it.
    using IpKey = std::pair<uint8_t, std::string>;
    struct IpKeyLess {
        using is_transparent = void;
        bool operator()(const IpKey &a, const IpKey &b) const { return a < b; }
        bool operator()(const IpKey &a, const std::pair<uint8_t, std::string_view> &b) const
        {
            return a.first < b.first || (a.first == b.first && std::string_view(a.second) < b.second);
        }
        bool operator()(const std::pair<uint8_t, std::string_view> &a, const IpKey &b) const
        {
            return a.first < b.first || (a.first == b.first && a.second < std::string_view(b.second));
        }
    };

    void resetSign(DynamicSign *sign);
    void resetSiteData();
    void resetMessages();
    void storeSerial(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2);
    void storeIp(const std::string &name, uint8_t code, Message message);
    // The IP record of the name and code, or null.
    const Message *findIpMessage(const std::string &name, uint8_t code) const;
    // Reads the stored IP luminance of a station; false when none is stored. Caller holds the lock.
    bool decodeIpLuminance(const std::string &name, bool &valid, int &bright, uint8_t &level) const;
    const SerialRecord *findSerial(uint8_t address, uint8_t code) const;
    void closeOpenBlock();
    static int yesNoText(const char *label, bool yes, std::string &text);
    static int failedOkText(const char *label, bool failed, std::string &text);

    std::map<std::string, StaticSign *> m_staticSignsByName;
    std::map<std::string, DynamicSign *> m_dynamicSignsByName;
    std::atomic<uint8_t> m_lccNumber{0};
    uint8_t m_signCount = 0;
    const uint8_t m_address;
    std::array<DynamicSign *, addressCount> m_dynamicSigns{};
    std::array<StaticSign *, addressCount> m_staticSigns{};
    // Result, header data, address rows, finished blocks, open block.
    SiteData m_siteData[5];
    int32_t m_blockCode = initialBlockCode;
    int32_t m_valueCount = 0;
    const std::string m_name;
    mutable CriticalSection m_lock;
    uint8_t m_linkConnected = 0;
    uint8_t m_linkResponding = 0;
    LuminanceState m_luminance;
    int32_t m_flasherBright = 0;
    FaultTable m_faultTable;
    StationFaults m_stationFaults;
    StationStatus m_stationStatus;
    // Serial rows made when an address is first stored: an address that never sent anything costs
    // one pointer, and a reset walks only the rows in use.
    std::array<std::unique_ptr<SerialRow>, 256> m_messages;
    SystemTime m_created;
    std::map<IpKey, Message, IpKeyLess> m_ipMessages;
    // Devices that loaders made for this transponder; declared last, so they go first, while the
    // transponder they point to is still whole.
    std::vector<std::unique_ptr<StaticSign>> m_ownedStaticSigns;
    std::vector<std::unique_ptr<DynamicSign>> m_ownedDynamicSigns;
};
