/*
 * Drives SecondaryStation objects over a simulated SDLC outstation through LinkFixture. A test
 * enables a station in the lookup and calls pollStep. It then checks the control bytes the line
 * received for that station, the link state, the sequence numbers, the messages handed on and the
 * per-station counts. Faults and replies queued on the line steer the station through frame
 * reject, disconnect mode, silence and a repeated reply. The last test covers SlaveLookup's
 * round-robin on its own.
 */
#include "LinkFixture.h"

class SecondaryStationTest : public LinkFixture {};

TEST_F(SecondaryStationTest, ANewStationIsIdleUntilEnabled)
{
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::IDLE);
    // An idle station's poll returns true and puts nothing on the line.
    EXPECT_TRUE(station(5).poll());
    EXPECT_EQ(m_line.receivedCount(), 0u);
    m_lookup.enable(5);
    // Once enabled, its first step sends 0x93 and leaves it connected, with the link established
    // and the information flag cleared.
    pollStep(5);
    EXPECT_EQ(controls(5), (std::vector<uint8_t>{0x93}));
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::CONNECTED);
    bool established = false;
    bool information = true;
    station(5).getLinkFlags(established, information);
    EXPECT_TRUE(established);
    EXPECT_FALSE(information);
    pollStep(5);
    EXPECT_EQ(controls(5), (std::vector<uint8_t>{0x93, 0x11})); // then RR, N(R) 0
}

TEST_F(SecondaryStationTest, QueuedMessagesGoInSequenceAndRepliesAreTaken)
{
    m_lookup.enable(5);
    pollStep(5);
    // The outstation keeps the bytes after the fifth, {1, 3}, as the message for CI 0x40, and the
    // last check reads them back.
    station(5).queueMessage({5, 2, 0, 0, 0x40, 1, 3});
    station(5).queueMessage({5, 2, 0, 1, 0x20});
    pollStep(5); // SET DEVICES, acknowledged by RR N(R) 1
    pollStep(5); // STATION STATUS REQUEST, answered by STATION STATUS DATA
    const std::vector<uint8_t> sent = controls(5);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], 0x10); // N(S) 0, N(R) 0
    EXPECT_EQ(sent[2], 0x12); // N(S) 1, N(R) 0
    EXPECT_EQ(station(5).queuedCount(), 0u);
    // One information reply was taken, so V(R) has moved from 0 to 1.
    EXPECT_EQ(station(5).getReceiveSequence(), 1u);
    const auto messages = m_receiver.received();
    ASSERT_EQ(messages.size(), 1u);
    // The handed-on reply begins with station 5, then 2, then CI 0x21; the rest of its bytes are
    // not checked.
    EXPECT_EQ(ByteSequence(messages[0].bytes.begin(), messages[0].bytes.begin() + 3),
              (ByteSequence{5, 2, 0x21}));
    EXPECT_EQ(m_line.messages(5, 0x40), (std::vector<SdlcOutstation::Bytes>{{1, 3}}));
}

TEST_F(SecondaryStationTest, AnUnansweredIFrameIsTriedThreeTimesThenTheLinkDrops)
{
    m_lookup.enable(5);
    pollStep(5);
    ASSERT_EQ(station(5).getLinkState(), SecondaryStation::CONNECTED);
    // A silent station never answers, so each try of the first I-frame ends in a receive time-out.
    m_line.setSilent(5, true);
    station(5).queueMessage({5, 2, 0, 0, 0x20});
    station(5).queueMessage({5, 2, 0, 1, 0x20});
    FakeClock clock;
    pollStepOnTheClock(clock, 5);
    ASSERT_TRUE(m_line.waitForReceived(4));
    const std::vector<uint8_t> sent = controls(5);
    // SNRM, then the same I-frame three times over, each with N(S) 0.
    EXPECT_EQ(sent, (std::vector<uint8_t>{0x93, 0x10, 0x10, 0x10}));
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::DISCONNECTED);
    // Dropping the link also empties the queue, including the second message, which was never
    // sent.
    EXPECT_EQ(station(5).queuedCount(), 0u);
    EXPECT_EQ(lineCount(5, HDLCStatistics::ReceiveTimeouts), 3u);
}

TEST_F(SecondaryStationTest, AFrameRejectLeadsThroughDiscBackToSnrm)
{
    m_lookup.enable(5);
    pollStep(5);
    // The outstation answers the next poll with a frame reject.
    m_line.queueFault(5, SdlcOutstation::Fault::frmr);
    pollStep(5);
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::ERROR);
    pollStep(5); // DISC, UA
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::DISCONNECTED);
    pollStep(5);
    // SNRM, the RR that drew the reject, DISC, then SNRM again.
    EXPECT_EQ(controls(5), (std::vector<uint8_t>{0x93, 0x11, 0x53, 0x93}));
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::CONNECTED);

    // After one step on a disconnect-mode fault, the connected link is DISCONNECTED, with no ERROR
    // state in between.
    m_line.queueFault(5, SdlcOutstation::Fault::dm);
    pollStep(5);
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::DISCONNECTED);
}

TEST_F(SecondaryStationTest, AReplyOutOfSequenceSendsTheLinkToError)
{
    m_lookup.enable(5);
    pollStep(5);
    // A reply the station sends twice: the second copy repeats N(S) 0 while V(R) is 1.
    m_line.queueReply(5, 0x21, 0, SdlcOutstation::Bytes(27, 0));
    m_line.queueFault(5, SdlcOutstation::Fault::repeat);
    pollStep(5);
    // The first copy is taken, which moves V(R) to 1.
    EXPECT_EQ(station(5).getReceiveSequence(), 1u);
    station(5).poll(); // the repeated copy is read as the reply to the next RR
    pollStep(5);
    // Repeated N(S) against V(R) puts the link in ERROR.
    EXPECT_EQ(station(5).getLinkState(), SecondaryStation::ERROR);
}

TEST_F(SecondaryStationTest, BroadcastsGoFirstOneAStep)
{
    m_lookup.enable(5);
    pollStep(5);
    // The broadcast queue is static, so it belongs to no one station; it now holds two frames.
    SecondaryStation::queueBroadcast({0x47});
    SecondaryStation::queueBroadcast({0x48});
    // Each poll sends one queued broadcast and returns false; only after both does a step reach
    // station 5.
    EXPECT_FALSE(station(5).poll());
    EXPECT_FALSE(station(5).poll());
    pollStep(5);
    const auto frames = m_line.received();
    ASSERT_GE(frames.size(), 4u);
    // frames[0] is the SNRM of the first step; the broadcasts follow in queue order, each with
    // address 255.
    EXPECT_EQ(frames[1].address, 255);
    EXPECT_EQ(frames[1].information, (SdlcOutstation::Bytes{0x47}));
    EXPECT_EQ(frames[2].information, (SdlcOutstation::Bytes{0x48}));
    EXPECT_EQ(frames[3].address, 5);
    // Broadcasts are counted under station 0, once each.
    EXPECT_EQ(lineCount(0, HDLCStatistics::FramesBroadcast), 2u);
}

TEST(SlaveLookup, RoundRobinOverTheEnabledAddresses)
{
    SlaveLookup lookup;
    // With no station enabled, next returns null.
    lookup.createStations(nullptr);
    EXPECT_EQ(lookup.next(), nullptr);
    const int32_t addresses[] = {9, 3};
    // Enabled as 9 then 3, but visited in ascending order, giving 3, 9, 3.
    lookup.enableList(addresses, 2);
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        order.push_back(lookup.next()->getAddress());
    EXPECT_EQ(order, (std::vector<int>{3, 9, 3}));
    // Address 4 was never enabled, so it yields null.
    EXPECT_EQ(lookup.getEnabledStation(4), nullptr);
    lookup.disable(3);
    // With 3 disabled, only 9 is left.
    EXPECT_EQ(lookup.next()->getAddress(), 9);
    lookup.disableAll();
    EXPECT_EQ(lookup.getEnabledCount(), 0);
    EXPECT_EQ(lookup.next(), nullptr);
    lookup.enable(0);
    EXPECT_EQ(lookup.next()->getAddress(), 0); // the cursor went back to 255
}
