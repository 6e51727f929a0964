#include "DeviceFixture.h"

#include "devices/StaticEMI.h"
#include "devices/StaticVMSSET.h"

namespace {

using StaticSignTest = DeviceFixture;

TEST_F(StaticSignTest, SerialAndIpDescriptions)
{
    StaticEMI serialSign(m_transponder.get(), 12, "M25/1234A", 0, "EMI442", "SN-7");
    EXPECT_EQ(serialSign.getAddress(), 12);
    EXPECT_EQ(serialSign.getName(), "");
    EXPECT_EQ(serialSign.getGeographicAddress(), "M25/1234A");
    EXPECT_EQ(serialSign.getSignFamily(), 0);
    EXPECT_EQ(serialSign.getMnemonic(), "EMI442");
    EXPECT_EQ(serialSign.getSerialNumber(), "SN-7");
    EXPECT_EQ(serialSign.getOrdinal(), 0);
    EXPECT_EQ(serialSign.getTransponder(), m_transponder.get());

    StaticVMSSET ipSign(m_transponder.get(), "A1/0001B", 5, "VMSSET", "", IP_NAME);
    EXPECT_EQ(ipSign.getAddress(), 0);
    EXPECT_EQ(ipSign.getName(), IP_NAME);
    EXPECT_EQ(ipSign.getSignFamily(), 5);
    const ElectronicAddress &electronic = ipSign.getElectronicAddress();
    EXPECT_EQ(electronic.m_cobs + electronic.m_lcc + electronic.m_transponder + electronic.m_device, 0);
}

} // namespace
