/*
 * Drives the IP processor directly through a fixture whose IpLink holds one added EMI device. Each
 * test feeds it requests, received frames or broadcasts, then checks four places: the packet log
 * folder, the comms statistics, the logger history and the messages posted to the sink. The packet
 * log tests turn the packet logger on, take the file name it returns and read that file back line
 * by line. The received-message test resets the statistics and the logger history before each
 * case, so each case's counts start from zero.
 */
#include "support/IpLink.h"

#include "core/log/LogFolder.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using Bytes = std::vector<uint8_t>;

DataPacket packetOf(const Bytes &bytes)
{
    return DataPacket(bytes.data(), static_cast<int>(bytes.size()));
}

// Binary mode keeps the CR of each CR LF ending at the end of every line getline returns. A file
// that can't be opened gives an empty vector.
std::vector<std::string> linesOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class IpProcessorTest : public ::testing::Test {
protected:
    // The EMI device added here is what makes the fixture's address a configured sfEMI device in
    // the checks below.
    IpProcessorTest() { m_link.addEmi(); }

    std::filesystem::path logFolder() const { return m_link.folder.path() / "LOG"; }
    std::string name() const { return m_link.address(); }
    uint64_t countOf(const std::string &station, int counter) const
    {
        return IpLink::statistics().getCountByName(station, counter);
    }

    IpLink m_link;
    // Bound while the fixture is built, which works only because m_link is declared first and so
    // is initialised first.
    IpProcessor &m_processor = *m_link.processor;
};

} // namespace

TEST_F(IpProcessorTest, PacketLogHasOneLinePerFrameOnlyWhileEnabled)
{
    m_processor.processRequest(name(), packetOf({0x22, 0x00, 0x00}));
    // With logging off, no log folder is made, yet the request still reaches the logger history.
    EXPECT_FALSE(std::filesystem::exists(logFolder()));
    EXPECT_EQ(m_link.logger->getHistory().size(), 1u);

    const std::string file = m_link.packetLogger->setEnabled(true);
    EXPECT_EQ(file.rfind("IP_PKT_", 0), 0u);
    // Only the length is compared with the sample name, so any time in the name passes as long as
    // it has the same width.
    EXPECT_EQ(file.size(), std::string("IP_PKT_2026_12_14_10_00_00(1).LOG").size());
    EXPECT_NE(file.find("(1).LOG"), std::string::npos);
    m_processor.processRequest(name(), packetOf({0x22, 0x00, 0x00}));
    EXPECT_TRUE(m_processor.processReceived(name(), packetOf({0x23, 0x00, 0x00}), false, false));
    const std::vector<std::string> lines = linesOf(logFolder() / file);
    ASSERT_EQ(lines.size(), 2u);
    // "hh:mm:ss.mmm address TX|RX frame", the frame as it goes on the wire, CR LF ended.
    const std::string frameText = " 00 00 00 19 80 02 ";
    // Each line is expected to hold, from offset 12, a space, the address, the direction and the
    // header bytes followed by the message bytes.
    const std::string lineEnds[] = {" " + name() + " TX" + frameText + "22 00 00 ",
                                    " " + name() + " RX" + frameText + "23 00 00 "};
    for (int i = 0; i < 2; ++i) {
        int h = -1, m = -1, sec = -1, ms = -1;
        // The "hh:mm:ss.mmm" stamp is 12 characters, which is why the expected text is looked for
        // at offset 12.
        EXPECT_EQ(std::sscanf(lines[i].c_str(), "%2d:%2d:%2d.%3d", &h, &m, &sec, &ms), 4) << lines[i];
        EXPECT_EQ(lines[i].find(lineEnds[i]), 12u) << lines[i];
        // 12 for the time stamp, the expected text, 20 * 3 - 1 = 59 more characters and 1 for the
        // trailing CR.
        EXPECT_EQ(lines[i].size(), 12 + lineEnds[i].size() + 20 * 3 - 1 + 1);
        EXPECT_EQ(lines[i].back(), '\r');
    }
    // Turning logging off returns "Not selected" rather than a file name.
    EXPECT_EQ(m_link.packetLogger->setEnabled(false), "Not selected");
}

TEST_F(IpProcessorTest, PacketLogMovesToItsNextPartPastTheRotationSize)
{
    const std::string file = m_link.packetLogger->setEnabled(true);
    // A part that already holds rotationSize - 10 bytes makes the next logged line carry it past
    // the rotation size.
    std::filesystem::create_directories(logFolder());
    {
        std::ofstream big(logFolder() / file, std::ios::binary);
        big << std::string(LogFolder::rotationSize - 10, 'x');
    }
    m_processor.processRequest(name(), packetOf({0x22, 0x00, 0x00}));
    EXPECT_EQ(m_link.sink->count(WM_LOG_FILE_CHANGED), 1u);
    // The second request becomes the only line of part (2). The change count stays at 1, so it
    // posts no second change message.
    m_processor.processRequest(name(), packetOf({0x22, 0x00, 0x00}));
    const std::string next = m_link.packetLogger->getFileName();
    EXPECT_NE(next.find("(2).LOG"), std::string::npos);
    EXPECT_EQ(linesOf(logFolder() / next).size(), 1u);
    EXPECT_EQ(m_link.sink->count(WM_LOG_FILE_CHANGED), 1u);
}

TEST_F(IpProcessorTest, ReceivedMessagesAreCheckedCountedAndOnlySoundOnesReachTheDevice)
{
    struct Case {
        const char *name;
        Bytes message;
        bool badData;
        bool incomplete;
        bool unknownStation;
        bool valid;
        int counter; // -1: no fault counted
    };
    const Case cases[] = {
        {"status reply", {0x23, 0x40, 0x00}, false, false, false, true, -1},
        {"illegal control code",
         {0x50, 0x00, 0x00},
         false,
         false,
         false,
         false,
         CommsStatistics::PacketsWithBadControl},
        {"bytes that were no frame",
         {0x7F, 0xFF, 0xFF, 0xFF},
         true,
         false,
         false,
         false,
         CommsStatistics::PacketsWithBadData},
        {"frame cut short",
         {0x00, 0x00, 0x00, 0x19, 0x80},
         false,
         true,
         false,
         false,
         CommsStatistics::ShortPackets},
        {"too short for a message", {0x23}, false, false, false, false, CommsStatistics::ShortPackets},
        {"address not configured", {0x23, 0x00, 0x00}, false, false, true, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the singleton makes each case's counters start from zero, so every count
        // checked below is exactly 1.
        CommsStatistics::destroyInstance();
        m_link.logger->clearHistory();
        const std::string station = c.unknownStation ? "127.0.0.1:1" : name();
        EXPECT_EQ(m_processor.processReceived(station, packetOf(c.message), c.badData, c.incomplete),
                  c.valid);
        // Every case, faulty ones included, counts one packet received under its station.
        EXPECT_EQ(countOf(station, CommsStatistics::PacketsRxedOK), 1u);
        if (c.counter >= 0) {
            EXPECT_EQ(countOf(station, c.counter), 1u);
        }
        const auto history = m_link.logger->getHistory();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0]->getIpAddress(), station);
        // An address with no configured device is logged with family sfNone.
        EXPECT_EQ(history[0]->getDeviceFamily(), c.unknownStation ? sfNone : sfEMI);
    }
    // One received message is posted per case, six in all, whether or not the frame was sound.
    EXPECT_EQ(m_link.sink->count(WM_PACKET_RECEIVED), std::size(cases));
    // Only the sound status reply of the configured device reached it.
    EXPECT_TRUE(static_cast<DynamicEMI *>(m_link.keptDevices[0].get())->isLampFailure());
}

TEST_F(IpProcessorTest, SentMessagesAreCountedAsRequestsOrBroadcasts)
{
    m_processor.processRequest(name(), packetOf({0x22, 0x00, 0x00}));
    m_processor.processBroadcast(Configuration::defaultMulticastAddress, packetOf({0x27, 0x00, 0x00}));
    EXPECT_EQ(countOf(name(), CommsStatistics::PacketsTxed), 1u);
    EXPECT_EQ(countOf(Configuration::defaultMulticastAddress, CommsStatistics::PacketsBroadcast), 1u);
    EXPECT_EQ(IpLink::statistics().getMessageCountByName(name(), 0x22), 1u);
    EXPECT_EQ(m_processor.getLastRequest().getLength(), 3);
    // Each lights the transmit lamp.
    EXPECT_EQ(m_link.sink->count(WM_PACKET_SENT), 2u);
    EXPECT_EQ(m_link.sink->count(WM_PACKET_RECEIVED), 0u);
    const auto history = m_link.logger->getHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->getDeviceFamily(), sfEMI);
    // The broadcast went to the multicast address, which no device owns, so its record has family
    // sfNone.
    EXPECT_EQ(history[1]->getDeviceFamily(), sfNone);
    // An empty message is nothing.
    m_processor.processRequest(name(), DataPacket());
    // An empty packet returns false and adds no history record; the count stays at the two above.
    EXPECT_FALSE(m_processor.processReceived(name(), DataPacket(), false, false));
    EXPECT_EQ(m_link.logger->getHistory().size(), 2u);
}
