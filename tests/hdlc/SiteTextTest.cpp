/*
 * Builds a small site in the COBS singleton: LCC 2, with transponder 5 carrying a static EMI sign
 * at address 1. It then logs two HDLC messages through a TrafficReceiver whose logger describes
 * frames with a SiteHdlcLookup. The message from station 5 names the configured sign type, while
 * the same message from station 6, which has no transponder, is described as UNKNOWN with a fuller
 * decode.
 */
#include "HdlcFixture.h"

#include "comms/codec/Nmcs2FrameDescriber.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/Logger.h"
#include "devices/StaticEMI.h"
#include "session/SiteHdlcLookup.h"
#include "session/TrafficReceiver.h"

// The traffic log's HDLC entries read their text with the devices of the site database.
class SiteTextTest : public HdlcFixture {};

TEST_F(SiteTextTest, LoggedMessagesNameTheConfiguredDevices)
{
    COBS::getInstance()->addLCC(2, "LCC");
    std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(2);
    lcc->addTransponder(5, "T5");
    std::shared_ptr<Transponder> transponder = lcc->getTransponder(5);
    StaticEMI emi(transponder.get(), 1, "A1 4/1", sfEMI, "EMI442", "0001");
    transponder->addStaticSign(&emi);

    Logger logger(nullptr, nullptr,
                  std::make_shared<Nmcs2FrameDescriber>(std::make_shared<SiteHdlcLookup>()));
    TrafficReceiver receiver(&logger);
    // The two messages differ only in their first byte, the station.
    receiver.hdlcMessageReceived({5, 2, 0x40, 1, 12}, 2, false, DateTimestamp());
    receiver.hdlcMessageReceived({6, 2, 0x40, 1, 12}, 2, false, DateTimestamp());
    const auto history = logger.getHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->describe(false), "\r\nSign Address: 01H (EMI442)\r\nSAC: 12\r\n");
    EXPECT_EQ(history[1]->describe(false), "\r\nSign Address: 01H (UNKNOWN)\r\n\r\nEMI:\r\nSAC: "
                                           "12\r\n\r\nEMS:\r\nStored Message Number: 0C\r\n");
    // Removes the sign again before emi, a local whose address the transponder was given, goes out
    // of scope; the LCC and transponder remain in the singleton.
    transponder->removeStaticSign(1);
}
