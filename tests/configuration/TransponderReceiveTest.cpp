// Serial and IP receive of the transponder: frames reach their device before the message record is
// stored, the broadcasts keep their state, and the message tables read back as the status window
// expects.
#include "SiteFixture.h"

#include "core/settings/Messages.h"

#include <chrono>
#include <thread>

namespace {

// RS485 and IP are the link types for the two receive paths; either path drops a message given the
// other type.
constexpr int RS485 = 0;
constexpr int IP = 2;
const std::string station = "10.0.0.5:4000";

// Records, while its handler runs, whether the message table already held the frame's record.
class ProbingSign : public RecordingDynamicSign {
public:
    using RecordingDynamicSign::RecordingDynamicSign;
    void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp) override
    {
        // Looks in the message table while the handler is still running, so false means the record
        // is stored only after the device returns.
        static_cast<Transponder *>(getTransponder())
            ->isMessageValid(packet->at(0), packet->at(1), m_recordSeenSerial);
        RecordingDynamicSign::processRs485Message(packet, linkType, timestamp);
    }
    void processIpMessage(const std::string &name, const DataPacket *packet, int linkType,
                          DateTimestamp timestamp) override
    {
        static_cast<Transponder *>(getTransponder())->isIpMessageValid(name, packet->at(0), m_recordSeenIp);
        RecordingDynamicSign::processIpMessage(name, packet, linkType, timestamp);
    }
    // Both start true, so the test also fails if the probe never ran.
    bool m_recordSeenSerial = true;
    bool m_recordSeenIp = true;
};

class TransponderReceiveTest : public SiteTest {
protected:
    // Reads the valid flag and both data bytes of one (address, code) record.
    bool serialRecord(uint8_t address, uint8_t code, uint8_t &data1, uint8_t &data2)
    {
        bool valid = false;
        m_tpr.isMessageValid(address, code, valid);
        m_tpr.getMessageData1(address, code, data1);
        m_tpr.getMessageData2(address, code, data2);
        return valid;
    }
    bool notified(uint32_t message, intptr_t w, intptr_t l) const
    {
        for (const auto &m : m_sink->messages())
            if (m.message == message && m.wParam == w && m.lParam == l)
                return true;
        return false;
    }

    // A standalone transponder at address 0, outside any LCC.
    Transponder m_tpr{0, "UNKNOWN"};
};

TEST_F(TransponderReceiveTest, SerialFrameReachesItsDeviceBeforeItsRecordIsStored)
{
    ProbingSign device(&m_tpr, 0x12);
    m_tpr.addDynamicSign(&device);
    // The check byte is the XOR of the first four bytes: 0x12 ^ 0x23 ^ 0x40 ^ 0x05 = 0x74.
    const DataPacket frame = serialFrame(0x12, 0x23, 0x40, 0x05);
    m_tpr.processRs485Message(&frame, RS485, DateTimestamp());

    ASSERT_EQ(device.callCount(), 1u);
    // The device gets all five bytes, the check byte included.
    EXPECT_EQ(device.calls()[0].bytes, std::vector<uint8_t>({0x12, 0x23, 0x40, 0x05, frame.at(4)}));
    EXPECT_FALSE(device.m_recordSeenSerial);
    uint8_t d1 = 0;
    uint8_t d2 = 0;
    EXPECT_TRUE(serialRecord(0x12, 0x23, d1, d2));
    EXPECT_EQ(d1, 0x40);
    EXPECT_EQ(d2, 0x05);
}

TEST_F(TransponderReceiveTest, SerialFramesAreStoredByAddressAndCheckedCode)
{
    struct Case {
        const char *what;
        DataPacket frame;
        uint8_t address;
        uint8_t code;
    };
    DataPacket badCheck = serialFrame(0x30, 0x22, 1, 2);
    // Flipping every bit of the check byte makes the frame fail its check.
    badCheck.at(4) ^= 0xFF;
    const Case cases[] = {
        {"no device there", serialFrame(0x31, 0x22, 1, 2), 0x31, 0x22},
        {"illegal control code", serialFrame(0x32, 0x55, 1, 2), 0x32, 255},
        {"bad check byte", badCheck, 0x30, 255},
    };
    for (const Case &c : cases) {
        m_tpr.processRs485Message(&c.frame, RS485, DateTimestamp());
        uint8_t d1 = 0;
        uint8_t d2 = 0;
        // Each record is stored with its data, even with no device at the address; an illegal code
        // or a failed check files it under code 255.
        EXPECT_TRUE(serialRecord(c.address, c.code, d1, d2)) << c.what;
        EXPECT_EQ(d1, 1) << c.what;
        EXPECT_EQ(d2, 2) << c.what;
    }
    // A frame cut short stores only what it holds: nothing of an earlier, longer frame leaks in.
    {
        DataPacket cut = serialFrame(0x33, 0x22, 7, 8);
        const uint8_t twoBytes[] = {0x33, 0x22};
        // The same packet is reassigned to two bytes, which have no data and no check byte, so the
        // frame is filed under 255.
        cut = DataPacket(twoBytes, 2);
        m_tpr.processRs485Message(&cut, RS485, DateTimestamp());
        // Preset to 0xAA, so zeros prove the getters wrote the stored values.
        uint8_t d1 = 0xAA;
        uint8_t d2 = 0xAA;
        EXPECT_TRUE(serialRecord(0x33, 255, d1, d2));
        EXPECT_EQ(d1, 0);
        EXPECT_EQ(d2, 0);
    }
    // The raw byte of an illegal code is never a column of its own.
    bool valid = true;
    m_tpr.isMessageValid(0x32, 0x55, valid);
    EXPECT_FALSE(valid);
}

TEST_F(TransponderReceiveTest, OtherLinkTypesAndMissingPacketsAreIgnored)
{
    RecordingDynamicSign device(&m_tpr, 0x12);
    m_tpr.addDynamicSign(&device);
    RecordingDynamicSign ipDevice(&m_tpr, station);
    m_tpr.addDynamicSignByName(&ipDevice);
    const DataPacket frame = serialFrame(0x12, 0x22, 0, 0);
    const DataPacket message = ipMessage({0x22, 0, 0});
    // A serial frame given the IP link type, and an IP message given the RS485 type, are both
    // dropped, and so are the null packets after them.
    m_tpr.processRs485Message(&frame, IP, DateTimestamp());
    m_tpr.processIpMessage(station, &message, RS485, DateTimestamp());
    m_tpr.processRs485Message(nullptr, RS485, DateTimestamp());
    m_tpr.processIpMessage(station, nullptr, IP, DateTimestamp());
    EXPECT_EQ(device.callCount(), 0u);
    EXPECT_EQ(ipDevice.callCount(), 0u);
    bool valid = true;
    m_tpr.isMessageValid(0x12, 0x22, valid);
    // Nothing was stored, so the record still reads as not valid.
    EXPECT_FALSE(valid);
    m_tpr.isIpMessageValid(station, 0x22, valid);
    EXPECT_FALSE(valid);
}

TEST_F(TransponderReceiveTest, SerialLuminanceBroadcastKeepsItsStateAndIsSignalled)
{
    struct Case {
        uint8_t data1;
        const char *text;
    };
    for (const Case c : {Case{1, "BRIGHT"}, Case{0, "DIM"}, Case{2, "N/A"}}) {
        m_sink->clear();
        const DataPacket frame = serialFrame(255, 0x2A, c.data1, 0x40);
        // Broadcast code 0x2A: data1 of 1 reads BRIGHT, 0 reads DIM and anything else N/A; data2
        // is the level, shown in hex, so 0x40 reads "40".
        m_tpr.processRs485Message(&frame, RS485, DateTimestamp());
        EXPECT_EQ(m_tpr.getLuminanceText(), c.text);
        EXPECT_EQ(m_tpr.getLuminanceLevelText(), "40");
        uint8_t d1 = 0;
        uint8_t d2 = 0;
        EXPECT_TRUE(serialRecord(255, 0x2A, d1, d2));
        EXPECT_EQ(d1, c.data1);
        EXPECT_EQ(d2, 0x40);
        EXPECT_TRUE(notified(WM_DEVICE_UPDATE, 255, 0x2A));
    }
    const DataPacket noLevel = serialFrame(255, 0x2A, 1, 255);
    // A level byte of 255 reads N/A.
    m_tpr.processRs485Message(&noLevel, RS485, DateTimestamp());
    EXPECT_EQ(m_tpr.getLuminanceLevelText(), "N/A");
}

TEST_F(TransponderReceiveTest, SerialFlasherBroadcastAndABadOneStillSignalled)
{
    // Before any flasher broadcast the state reads DIM.
    EXPECT_EQ(m_tpr.getFlasherSyncText(), "DIM");
    const DataPacket bright = serialFrame(255, 0x27, 1, 0);
    m_tpr.processRs485Message(&bright, RS485, DateTimestamp());
    EXPECT_EQ(m_tpr.getFlasherSyncText(), "BRIGHT");
    // A frame that fails its check leaves the state but is signalled.
    DataPacket broken = serialFrame(255, 0x27, 0, 0);
    // Flipping the lowest bit of the check byte makes the frame fail its check.
    broken.at(4) ^= 1;
    m_sink->clear();
    m_tpr.storeFlasherSync(&broken, RS485);
    EXPECT_EQ(m_tpr.getFlasherSyncText(), "BRIGHT");
    EXPECT_TRUE(notified(WM_DEVICE_UPDATE, 255, 0x27));
}

TEST_F(TransponderReceiveTest, UnwrittenSerialEntriesReadAsNotValidWithTheConstructionTime)
{
    // Before and after bracket construction, so the time of an unwritten entry must fall between
    // them.
    const DateTimestamp before;
    Transponder fresh(0, "UNKNOWN");
    const DateTimestamp after;
    const DataPacket frame = serialFrame(9, 0x22, 7, 8);
    fresh.processRs485Message(&frame, RS485, DateTimestamp());

    // Another code of the same address, and an address that never sent anything.
    for (auto [address, code] :
         {std::pair<uint8_t, uint8_t>(9, 0x23), std::pair<uint8_t, uint8_t>(40, 0x22)}) {
        bool valid = true;
        uint8_t data = 1;
        DateTimestamp time;
        fresh.isMessageValid(address, code, valid);
        EXPECT_FALSE(valid);
        fresh.getMessageData1(address, code, data);
        EXPECT_EQ(data, 0);
        fresh.getMessageTime(address, code, time);
        // Tuples compare field by field from the year down, so this is a plain earlier-or-equal
        // test on calendar time.
        EXPECT_LE(fieldsOf(before), fieldsOf(time));
        EXPECT_LE(fieldsOf(time), fieldsOf(after));
    }

    // Reset makes the written entry not valid and keeps its time.
    DateTimestamp stored;
    fresh.getMessageTime(9, 0x22, stored);
    // Reset clears the valid flag and the data but keeps the time stored for the entry.
    fresh.reset();
    bool valid = true;
    uint8_t data = 1;
    DateTimestamp time;
    fresh.isMessageValid(9, 0x22, valid);
    fresh.getMessageData1(9, 0x22, data);
    fresh.getMessageTime(9, 0x22, time);
    EXPECT_FALSE(valid);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(fieldsOf(time), fieldsOf(stored));
}

TEST_F(TransponderReceiveTest, IpMessageReachesItsDeviceAndIsStoredInItsForm)
{
    ProbingSign device(&m_tpr, station);
    m_tpr.addDynamicSignByName(&device);
    struct Case {
        DataPacket message;
        bool payloadForm;
    };
    // Codes 0x26 and 0x21 are stored as a payload (the bytes after the code) with zero data bytes;
    // the others keep data1 and data2 and an empty payload.
    const Case cases[] = {
        {ipMessage({0x26, 0x11, 0x00, 0x12, 0x01}), true}, // test results
        {ipMessage({0x21, 0xDF, 0xFE}), true},             // acknowledgement
        {ipMessage({0x23, 0x40, 0x05}), false},            // status reply
        {ipMessage({0x55, 0x01, 0x02}), false},            // illegal code, under 255
    };
    for (const Case &c : cases) {
        const size_t before = device.callCount();
        m_tpr.processIpMessage(station, &c.message, IP, DateTimestamp());
        ASSERT_EQ(device.callCount(), before + 1);
        EXPECT_FALSE(device.m_recordSeenIp);
        // The illegal code 0x55 is filed under 255, as on the serial path.
        const uint8_t code = c.message.at(0) == 0x55 ? 255 : c.message.at(0);
        bool valid = false;
        uint8_t d1 = 0xAA;
        uint8_t d2 = 0xAA;
        std::string payload;
        m_tpr.isIpMessageValid(station, code, valid);
        m_tpr.getIpMessageData1(station, code, d1);
        m_tpr.getIpMessageData2(station, code, d2);
        m_tpr.getIpMessagePayload(station, code, payload);
        EXPECT_TRUE(valid);
        if (c.payloadForm) {
            EXPECT_EQ(d1, 0);
            EXPECT_EQ(d2, 0);
            // The payload is every byte after the code. The 0x26 message holds a zero byte, so the
            // length-taking string constructor keeps all four bytes.
            EXPECT_EQ(payload, std::string(reinterpret_cast<const char *>(c.message.getData()) + 1,
                                           static_cast<size_t>(c.message.getLength() - 1)));
        } else {
            EXPECT_EQ(d1, c.message.at(1));
            EXPECT_EQ(d2, c.message.at(2));
            EXPECT_TRUE(payload.empty());
        }
    }
}

TEST_F(TransponderReceiveTest, IpReadsNeverCreateRecords)
{
    const std::string never = "10.0.0.77:1";
    DateTimestamp first;
    m_tpr.getIpMessageTime(never, 0x23, first);
    // The 20 ms pause makes the two reads' times differ even in their millisecond fields.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A record made by the first read would hand back the first read's time.
    DateTimestamp second;
    m_tpr.getIpMessageTime(never, 0x23, second);
    // Strictly later: a record stored by the first read would have handed its own time back again.
    EXPECT_LT(fieldsOf(first), fieldsOf(second));
    bool valid = true;
    m_tpr.isIpMessageValid(never, 0x23, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(m_tpr.getIpLuminanceText(never), "UNKNOWN");
    EXPECT_EQ(m_tpr.getIpLuminanceLevelText(never), "UNKNOWN");
    EXPECT_EQ(m_tpr.getIpFlasherSyncText(never), "N/A");
    // Read a second time to show the first read stored nothing that changes the answer.
    EXPECT_EQ(m_tpr.getIpFlasherSyncText(never), "N/A");
}

TEST_F(TransponderReceiveTest, IpBroadcastsFromAStationAndFromTheMulticastGroup)
{
    Configuration *settings = Configuration::getInstance();
    // Broadcast method 1 routes a multicast group; method 0, set at the end of the test, treats
    // the group as an ordinary station.
    settings->setIPBroadcastMethod(1);
    const std::string group = settings->getMulticastAddress();
    RecordingDynamicSign device(&m_tpr, station);
    RecordingDynamicSign groupDevice(&m_tpr, group);
    m_tpr.addDynamicSignByName(&device);
    m_tpr.addDynamicSignByName(&groupDevice);

    // A flasher broadcast from a station is the transponder's, not the device's.
    const DataPacket flasher = ipMessage({0x27, 0x01, 0x00});
    // The flasher broadcast skips the device and sets both the station's flasher state and the
    // transponder's overall one.
    m_tpr.processIpMessage(station, &flasher, IP, DateTimestamp());
    EXPECT_EQ(device.callCount(), 0u);
    EXPECT_EQ(m_tpr.getIpFlasherSyncText(station), "BRIGHT");
    EXPECT_EQ(m_tpr.getFlasherSyncText(), "BRIGHT");
    // wParam carries the station's IPv4 address packed into an integer and lParam carries its
    // port.
    EXPECT_TRUE(notified(WM_IP_DEVICE_FLASHER_SYNC, 0x0A000005, 4000));

    // From the group, anything but the two broadcasts is dropped.
    const DataPacket status = ipMessage({0x22, 0x00, 0x00});
    // From the group, a status reply neither reaches the device nor is stored.
    m_tpr.processIpMessage(group, &status, IP, DateTimestamp());
    EXPECT_EQ(groupDevice.callCount(), 0u);
    bool valid = true;
    m_tpr.isIpMessageValid(group, 0x22, valid);
    EXPECT_FALSE(valid);

    const DataPacket luminance = ipMessage({0x2A, 0x00, 0x33});
    // The group's luminance broadcast also sets the transponder's overall luminance text; a level
    // of 0x33 reads "33".
    m_tpr.processIpMessage(group, &luminance, IP, DateTimestamp());
    EXPECT_EQ(m_tpr.getIpLuminanceText(group), "DIM");
    EXPECT_EQ(m_tpr.getIpLuminanceLevelText(group), "33");
    EXPECT_EQ(m_tpr.getLuminanceText(), "DIM");
    const DataPacket odd = ipMessage({0x2A, 0x07, 0xFF});
    // A data1 of 7 is neither DIM nor BRIGHT, and a level of 0xFF has no value, so both read N/A.
    m_tpr.processIpMessage(group, &odd, IP, DateTimestamp());
    EXPECT_EQ(m_tpr.getIpLuminanceText(group), "N/A");
    EXPECT_EQ(m_tpr.getIpLuminanceLevelText(group), "N/A");

    // With TCP broadcasts the group's name is an ordinary station.
    settings->setIPBroadcastMethod(0);
    // With method 0 the same status reply now reaches the group's device.
    m_tpr.processIpMessage(group, &status, IP, DateTimestamp());
    EXPECT_EQ(groupDevice.callCount(), 1u);
}

TEST_F(TransponderReceiveTest, ResetForgetsEveryMessageAndTheBroadcastState)
{
    const DataPacket luminance = serialFrame(255, 0x2A, 1, 0x40);
    const DataPacket flasher = serialFrame(255, 0x27, 1, 0);
    const DataPacket ip = ipMessage({0x23, 1, 2});
    m_tpr.processRs485Message(&luminance, RS485, DateTimestamp());
    m_tpr.processRs485Message(&flasher, RS485, DateTimestamp());
    m_tpr.processIpMessage(station, &ip, IP, DateTimestamp());
    // Reset clears serial and IP records alike.
    m_tpr.reset();
    bool valid = true;
    m_tpr.isMessageValid(255, 0x2A, valid);
    EXPECT_FALSE(valid);
    m_tpr.isIpMessageValid(station, 0x23, valid);
    EXPECT_FALSE(valid);
    // The broadcast texts return to their construction values: N/A for luminance and level, DIM
    // for the flasher.
    EXPECT_EQ(m_tpr.getLuminanceText(), "N/A");
    EXPECT_EQ(m_tpr.getLuminanceLevelText(), "N/A");
    EXPECT_EQ(m_tpr.getFlasherSyncText(), "DIM");
}

} // namespace
