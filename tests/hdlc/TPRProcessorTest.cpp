/*
 * Tests TPRProcessor, which takes frames received from and sent to stations. For each frame it
 * counts the message by station and CI in HDLCStatistics, posts a packet message to the sink, and
 * joins the parts of a multi-part message before handing it to the receiver. Parts are held per
 * station and kind until the last one comes, and held bytes stay within
 * HDLCMessageJoiner::maxMessageBytes. Frames with an unknown CI go on raw. reply() builds every
 * received frame, and the fixture gives the processor LCC 2.
 */
#include "HdlcFixture.h"

#include "comms/hdlc/HDLCMessageJoiner.h"
#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/TPRProcessor.h"
#include "core/settings/Messages.h"

#include <algorithm>
#include <iterator>

namespace {

// An I-frame from a transponder to LCC 2.
SDLCFrame reply(uint8_t station, uint8_t ci, const ByteSequence &data)
{
    // Sized first and then filled: GCC 12 at -O2 takes inserting into the seven-byte list for a
    // read past its end (-Warray-bounds).
    ByteSequence bytes(7 + data.size());
    // The station, control 0x10, LCC 2, the station again, two zero bytes and the CI at offset 6;
    // the data is copied from offset 7.
    const uint8_t header[] = {station, 0x10, 2, station, 0, 0, ci};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    std::copy(data.begin(), data.end(), bytes.begin() + 7);
    return SDLCFrame(bytes, false);
}

} // namespace

class TPRProcessorTest : public HdlcFixture {
protected:
    // LCC 2 is the number reply() puts in the third byte of every frame.
    TPRProcessorTest() { m_processor.setLccNumber(2); }

    SDLCLogger m_sdlcLogger{m_sink};
    RecordingHdlcReceiver m_receiver;
    TPRProcessor m_processor{m_receiver, m_sdlcLogger};
};

TEST_F(TPRProcessorTest, PartsOfAStationAreJoinedIntoOneMessage)
{
    // A 0x1C part is held, and nothing is handed on yet.
    m_processor.onFrameReceived(5, reply(5, 0x1C, {0xA1, 0xA2}));
    EXPECT_TRUE(m_receiver.received().empty());
    m_processor.onFrameReceived(5, reply(5, 0x1D, {0xB1}));
    const auto messages = m_receiver.received();
    ASSERT_EQ(messages.size(), 1u);
    // The 0x1D part completes the message: station, LCC, the last CI, then the data of both parts
    // in order.
    EXPECT_EQ(messages[0].bytes, (ByteSequence{5, 2, 0x1D, 0xA1, 0xA2, 0xB1}));
    EXPECT_TRUE(messages[0].toSite);
    EXPECT_EQ(m_processor.heldBytes(), 0u);
    // Each part is counted under its own CI, and each frame posted one WM_PACKET_RECEIVED.
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(5, 0x1C), 1u);
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(5, 0x1D), 1u);
    EXPECT_EQ(m_sink->count(WM_PACKET_RECEIVED), 2u);
}

// A part held for one station or kind never prefixes the message of another.
TEST_F(TPRProcessorTest, PartsAreHeldPerStationAndKind)
{
    m_processor.onFrameReceived(5, reply(5, 0x1C, {0xA1}));
    m_processor.onFrameReceived(6, reply(6, 0x21, {0x01}));
    // Station 6's 0x21 and station 5's 0x21 each go out at once, alone; neither takes the 0xA1
    // held for station 5's 0x1C.
    m_processor.onFrameReceived(5, reply(5, 0x21, {0x02}));
    m_processor.onFrameReceived(5, reply(5, 0x1D, {0xB1}));
    const auto messages = m_receiver.received();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].bytes, (ByteSequence{6, 2, 0x21, 0x01}));
    EXPECT_EQ(messages[1].bytes, (ByteSequence{5, 2, 0x21, 0x02}));
    // The held 0xA1 waits through the other messages and is joined to station 5's 0x1D part.
    EXPECT_EQ(messages[2].bytes, (ByteSequence{5, 2, 0x1D, 0xA1, 0xB1}));
}

TEST_F(TPRProcessorTest, RejectDiscardsTheHeldPartsAndUnknownCodesGoRaw)
{
    m_processor.onFrameReceived(5, reply(5, 0x28, {0xA1}));
    // Its data is handed on behind station, LCC and CI 0x3F, with no trace of the 0x28 part held
    // before it.
    m_processor.onFrameReceived(5, reply(5, 0x3F, {5, 2, 0, 1, 0x27, 0x01}));
    // A 0x47 frame without data hands nothing on but is counted, and afterwards nothing is held.
    m_processor.onFrameReceived(5, reply(5, 0x47, {}));
    const SDLCFrame unknown = reply(5, 0x30, {0x01});
    // The processor does not know CI 0x30, so the whole frame's bytes go to the receiver without
    // the toSite mark.
    m_processor.onFrameReceived(5, unknown);
    const auto messages = m_receiver.received();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].bytes, (ByteSequence{5, 2, 0x3F, 5, 2, 0, 1, 0x27, 0x01}));
    EXPECT_EQ(messages[1].bytes, unknown.getBytes());
    EXPECT_FALSE(messages[1].toSite);
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(5, 0x47), 1u);
    EXPECT_EQ(m_processor.heldBytes(), 0u);
}

TEST_F(TPRProcessorTest, SupervisoryAndEmptyFramesAreOnlyLitAndLogged)
{
    // An empty frame neither posts nor counts anything.
    m_processor.onFrameReceived(5, SDLCFrame());
    EXPECT_EQ(m_sink->count(WM_PACKET_RECEIVED), 0u);
    m_processor.onFrameReceived(5, SDLCFrame({5, 0x31}, false));
    // The short supervisory frame and the one that fails its checks each still post
    // WM_PACKET_RECEIVED.
    m_processor.onFrameReceived(5, SDLCFrame({5, 0x31, 0x00}, false)); // fails its checks
    EXPECT_EQ(m_sink->count(WM_PACKET_RECEIVED), 2u);
    EXPECT_TRUE(m_receiver.received().empty());
    // Nothing was counted for station 0 with code 0x00.
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(0, 0x00), 0u);
    // A sent frame is counted by the CI at offset 4 of its information field and posts
    // WM_PACKET_SENT.
    m_processor.onFrameSent(5, SDLCFrame(5, 1, FT_INFO, 0, 0, {5, 2, 0, 0, 0x20}));
    EXPECT_EQ(HDLCStatistics::getInstance()->getMessageCount(5, 0x20), 1u);
    EXPECT_EQ(m_sink->count(WM_PACKET_SENT), 1u);
}

TEST_F(TPRProcessorTest, AMessageWithoutItsLastPartIsBounded)
{
    const ByteSequence chunk(59, 0x55);
    // Division rounds down, so the quotient times 59 falls at most 58 short of maxMessageBytes.
    // The two extra parts add 118 bytes, so all the parts together exceed the bound by at least
    // 60.
    const std::size_t parts = HDLCMessageJoiner::maxMessageBytes / chunk.size() + 2;
    for (std::size_t i = 0; i < parts; ++i)
        m_processor.onFrameReceived(5, reply(5, 0x38, chunk));
    // The held bytes stay within the bound even though more than that was sent.
    EXPECT_LE(m_processor.heldBytes(), HDLCMessageJoiner::maxMessageBytes);
    // The 0x39 part ends the message, and none of the messages handed on exceeds the bound.
    m_processor.onFrameReceived(5, reply(5, 0x39, {0x01}));
    for (const auto &message : m_receiver.received())
        EXPECT_LE(message.bytes.size(), HDLCMessageJoiner::maxMessageBytes);
}
