/*
 * Checks that a fault report keeps the five values it is built from and sets only the flag of its
 * own fault type. A nonzero last constructor value marks the report as no fault.
 */
#include "devices/FaultReport.h"

#include <gtest/gtest.h>

TEST(FaultReport, HoldsTheEntryAndRaisesTheFlagOfItsType)
{
    const FaultReport present(3, 12, 3, 0x22, 0);
    EXPECT_TRUE(present.isFault());
    EXPECT_EQ(present.getDeviceType(), 3);
    EXPECT_EQ(present.getDeviceAddress(), 12);
    EXPECT_EQ(present.getFaultType(), 3);
    EXPECT_EQ(present.getFaultData(), 0x22);
    for (int type = 0; type <= 15; ++type)
        EXPECT_EQ(present.hasFlag(type), type == 3) << type;

    const FaultReport cleared(3, 12, 3, 0x22, 1);
    EXPECT_FALSE(cleared.isFault());
    EXPECT_FALSE(FaultReport(64, 1, 14, 0, 0xFF).isFault());
}

TEST(FaultReport, TypesOutsideOneToFourteenAreStoredWithoutAFlag)
{
    // 0, 15 and 255 lie outside the flag range, yet getFaultType still returns them unchanged.
    for (uint8_t type : {0, 15, 255}) {
        const FaultReport report(3, 1, type, 0, 0);
        EXPECT_EQ(report.getFaultType(), type);
        for (int flag = 1; flag <= FaultReport::faultTypeCount; ++flag)
            EXPECT_FALSE(report.hasFlag(flag)) << int(type) << " " << flag;
    }
}
