/*
 * Checks the HDLCStatistics and TPRStatistics singletons, which count link events per station
 * address in fixed tables indexed by code. The fixture fetches both instances and TearDown
 * destroys both, so each test starts from zeroed counters. The tests pin the enumerators to
 * consecutive indices from zero, show that a count at a station also appears at address zero,
 * where getTotal agrees, and that a code outside a table is ignored by both increment and
 * getCount.
 */
#include "statistics/HDLCStatistics.h"
#include "statistics/TPRStatistics.h"

#include <gtest/gtest.h>

namespace
{

class LinkStatisticsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        HDLCStatistics::destroyInstance();
        TPRStatistics::destroyInstance();
    }

    HDLCStatistics *hdlc = HDLCStatistics::getInstance();
    TPRStatistics *tpr = TPRStatistics::getInstance();
};

TEST_F(LinkStatisticsTest, LineCodesHaveTheirIndices)
{
    // The codes index the count tables directly, so they must run 0, 1, 2 and so on, with
    // lineCount one past the last; a code added out of order, or without raising lineCount, fails
    // here.
    const int codes[] = {HDLCStatistics::FramesBroadcast,  HDLCStatistics::FramesTransmitted,
                         HDLCStatistics::FramesReceived,   HDLCStatistics::TransmitErrors,
                         HDLCStatistics::TransmitFailures, HDLCStatistics::ReceiveErrors,
                         HDLCStatistics::ReceiveFailures,  HDLCStatistics::ReceiveTimeouts,
                         HDLCStatistics::InvalidFrames,    HDLCStatistics::InvalidCI};
    ASSERT_EQ(std::size(codes), static_cast<size_t>(HDLCStatistics::lineCount));
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(codes[i], static_cast<int>(i));
    // The same rule holds for the TPR counters and counterCount, which at six is smaller than
    // lineCount.
    const int tprCounters[] = {TPRStatistics::Unobtainable,        TPRStatistics::MainsFailed,
                               TPRStatistics::BatteryChargerFault, TPRStatistics::FanFailure,
                               TPRStatistics::LineHogging,         TPRStatistics::HeaterFailed};
    ASSERT_EQ(std::size(tprCounters), static_cast<size_t>(TPRStatistics::counterCount));
    for (size_t i = 0; i < std::size(tprCounters); ++i)
        EXPECT_EQ(tprCounters[i], static_cast<int>(i));
}

TEST_F(LinkStatisticsTest, StationRowsAddToTheTotal)
{
    // Counting at address zero itself raises the total to 1 but reaches no station address from 1
    // to 255.
    hdlc->increment(0, HDLCStatistics::FramesBroadcast);
    EXPECT_EQ(hdlc->getTotal(HDLCStatistics::FramesBroadcast), 1u);
    for (int address = 1; address < 256; ++address)
        ASSERT_EQ(hdlc->getCount(static_cast<uint8_t>(address), HDLCStatistics::FramesBroadcast), 0u);

    // Two counts at station 12 read 2 in the station row, in getTotal and at address zero alike.
    hdlc->increment(12, HDLCStatistics::ReceiveTimeouts);
    hdlc->increment(12, HDLCStatistics::ReceiveTimeouts);
    EXPECT_EQ(hdlc->getCount(12, HDLCStatistics::ReceiveTimeouts), 2u);
    EXPECT_EQ(hdlc->getTotal(HDLCStatistics::ReceiveTimeouts), 2u);
    EXPECT_EQ(hdlc->getCount(0, HDLCStatistics::ReceiveTimeouts), 2u);

    // Message counts are kept per address and message code in the same way: address 3 adds to
    // address 0, while address 12 stays at 0 for that code.
    hdlc->incrementMessage(3, 33);
    EXPECT_EQ(hdlc->getMessageCount(3, 33), 1u);
    EXPECT_EQ(hdlc->getMessageCount(0, 33), 1u);
    EXPECT_EQ(hdlc->getMessageCount(12, 33), 0u);

    tpr->increment(9, TPRStatistics::FanFailure);
    EXPECT_EQ(tpr->getCount(9, TPRStatistics::FanFailure), 1u);
    EXPECT_EQ(tpr->getCount(0, TPRStatistics::FanFailure), 1u);
}

TEST_F(LinkStatisticsTest, CodesOutsideTheTablesCountNothing)
{
    // -1, lineCount and 255 all fall outside the HDLC table; the TPR table is shorter, so all
    // three are outside it as well.
    for (int code : {-1, HDLCStatistics::lineCount, 255}) {
        hdlc->increment(4, code);
        tpr->increment(4, code);
        EXPECT_EQ(hdlc->getCount(4, code), 0u);
        EXPECT_EQ(tpr->getCount(4, code), 0u);
    }
    // counterCount itself is outside the TPR table too; the loops below confirm nothing was
    // written anywhere, not even at address zero.
    tpr->increment(4, TPRStatistics::counterCount);
    for (int code = 0; code < HDLCStatistics::lineCount; ++code)
        EXPECT_EQ(hdlc->getTotal(code), 0u);
    for (int index = 0; index < TPRStatistics::counterCount; ++index)
        EXPECT_EQ(tpr->getCount(0, index), 0u);
}

TEST_F(LinkStatisticsTest, ResetClearsBothClasses)
{
    hdlc->increment(7, HDLCStatistics::FramesReceived);
    hdlc->incrementMessage(7, 0x4A);
    tpr->increment(7, TPRStatistics::Unobtainable);
    // Each class has its own reset, and each clears station rows, address zero and message counts
    // of that class only.
    hdlc->reset();
    tpr->reset();
    EXPECT_EQ(hdlc->getCount(7, HDLCStatistics::FramesReceived), 0u);
    EXPECT_EQ(hdlc->getTotal(HDLCStatistics::FramesReceived), 0u);
    EXPECT_EQ(hdlc->getMessageCount(0, 0x4A), 0u);
    EXPECT_EQ(tpr->getCount(7, TPRStatistics::Unobtainable), 0u);
    EXPECT_EQ(tpr->getCount(0, TPRStatistics::Unobtainable), 0u);
}

} // namespace
