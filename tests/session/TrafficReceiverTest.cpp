/*
 * Feeds sent and received frames into a TrafficReceiver and checks what it leaves in the shared
 * singletons and its logger: whether a serial site is made under LCC 0, which CommsStatistics
 * counters move, and what the log history holds. describeDevice is also checked against a
 * hand-built transponder with signs. Each fixture destroys the singletons when built and when torn
 * down, so counts and sites never carry from one test into the next.
 */
#include "session/TrafficReceiver.h"

#include "support/LogDescriptions.h"
#include "support/TempProgramFolder.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "statistics/CommsStatistics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a five-byte frame whose last byte is the XOR of the first four. For example, frame(5,
// 0x21, 0, 0) ends in 0x24.
DataPacket frame(uint8_t address, uint8_t control, uint8_t data1, uint8_t data2)
{
    const uint8_t bytes[] = {address, control, data1, data2,
                             static_cast<uint8_t>(address ^ control ^ data1 ^ data2)};
    return DataPacket(bytes, 5);
}

class TrafficReceiverTest : public ::testing::Test {
protected:
    TrafficReceiverTest() { destroySingletons(); }
    ~TrafficReceiverTest() override { destroySingletons(); }

    static void destroySingletons()
    {
        COBS::destroyInstance();
        CommsStatistics::destroyInstance();
        Configuration::destroyInstance();
        ConfigurationManager::destroyInstance();
    }

    static std::shared_ptr<Transponder> serialTransponder()
    {
        // Null when no LCC 0 exists yet, which is how the tests see that no site was made.
        std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
        return lcc ? lcc->getTransponder(0) : nullptr;
    }

    static uint64_t count(uint8_t address, int counter)
    {
        return CommsStatistics::getInstance()->getCount(address, counter);
    }

    // Members are built in this order, and m_receiver keeps a pointer to m_logger. The logger must
    // therefore be constructed before the receiver and outlive it.
    TempProgramFolder m_folder;
    Logger m_logger{nullptr, nullptr, nmcs2Describer()};
    TrafficReceiver m_receiver{&m_logger};
};

TEST_F(TrafficReceiverTest, ARequestMakesTheSerialSiteAndABroadcastDoesNot)
{
    // A frame to address 255 is counted under PacketsBroadcast in row 255 and makes no
    // transponder, even though it was sent.
    const DataPacket luminance = frame(255, 0x31, 1, 3);
    m_receiver.frameSent(SentFrame{luminance, ltRS485, DateTimestamp(), false});
    EXPECT_EQ(serialTransponder(), nullptr);
    EXPECT_EQ(count(255, CommsStatistics::PacketsBroadcast), 1u);

    const DataPacket status = frame(5, 0x21, 0, 0);
    // An addressed frame makes the site, counts as transmitted in its own row, and counts its
    // control byte 0x21 as a message.
    m_receiver.frameSent(SentFrame{status, ltRS485, DateTimestamp(), true});
    ASSERT_NE(serialTransponder(), nullptr);
    EXPECT_EQ(count(5, CommsStatistics::PacketsTxed), 1u);
    EXPECT_EQ(CommsStatistics::getInstance()->getMessageCount(5, 0x21), 1u);

    // Both sent frames are logged in order, with the broadcast first.
    const auto history = m_logger.getHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]->getDirection(), LogEntry::transmitted);
    EXPECT_EQ(history[1]->getControlField(), 0x21);
}

TEST_F(TrafficReceiverTest, AFrameWithoutASiteIsCountedAndLoggedButMakesNone)
{
    // A default ReceivedFrame names no site, so the frame is counted and logged with the UNKNOWN
    // mnemonic without creating one.
    ReceivedFrame received;
    received.packet = frame(5, 0x21, 0, 0);
    m_receiver.frameReceived(received);
    EXPECT_EQ(serialTransponder(), nullptr);
    EXPECT_EQ(count(5, CommsStatistics::PacketsRxedOK), 1u);
    ASSERT_EQ(m_logger.getHistory().size(), 1u);
    EXPECT_EQ(m_logger.getHistory()[0]->getMnemonic(), "UNKNOWN");
}

TEST_F(TrafficReceiverTest, DevicesAreDescribedByTheirConfiguredKind)
{
    Transponder transponder(0, "UNKNOWN");
    StaticEMI emi(&transponder, 5, "", sfEMI, "EMI442", "");
    StaticEMS ems(&transponder, 6, "", sfEMS, "EMS2x12", "");
    transponder.addStaticSign(&emi);
    transponder.addStaticSign(&ems);

    // The EMI's indicator mnemonic is its own. The EMS has none and reports UNKNOWN, and addresses
    // with no sign, 7 and 255, give sfNone.
    const DeviceDescription indicator = TrafficReceiver::describeDevice(&transponder, 5);
    EXPECT_EQ(indicator.family, sfEMI);
    EXPECT_EQ(indicator.mnemonic, "EMI442");
    EXPECT_EQ(indicator.indicatorMnemonic, "EMI442");

    const DeviceDescription sign = TrafficReceiver::describeDevice(&transponder, 6);
    EXPECT_EQ(sign.family, sfEMS);
    EXPECT_EQ(sign.mnemonic, "EMS2x12");
    EXPECT_EQ(sign.indicatorMnemonic, "UNKNOWN");

    for (uint8_t address : {uint8_t{7}, uint8_t{255}}) {
        const DeviceDescription none = TrafficReceiver::describeDevice(&transponder, address);
        EXPECT_EQ(none.family, sfNone);
        EXPECT_EQ(none.mnemonic, "UNKNOWN");
    }
}

} // namespace
