/*
 * Builds a transponder with an MS3 at its own address 10 and also at 20, an MS4 at 30 and 31, and
 * a lone EMI94xx at 40. It then checks that describeDevice gives the same family, mnemonic,
 * indicator mnemonic and indicator address from either address of a two-part sign.
 */
#include "session/TrafficReceiver.h"

#include "configuration/Transponder.h"
#include "core/catalogue/SignFamily.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Int.h"

#include <gtest/gtest.h>

namespace {

// The log and the data checks read a two-part sign's frames with its indicator part's type, at
// either part's address.
TEST(TwoPartDescriptionTest, TwoPartSignsAndIntelligentIndicatorsNameTheirIndicator)
{
    Transponder transponder(0, "UNKNOWN");
    StaticMS3Normal ms3(&transponder, 10, "", sfMS3, "MS3_2x16", "");
    ms3.setEmiMnemonic("EMI443");
    ms3.setEmiAddress(20);
    StaticMS4Int ms4(&transponder, 30, "", sfMS4, "MS4_2", "");
    ms4.setEmiMnemonic("EMI94xx");
    StaticEMI94xx indicator(&transponder, 40, "", sfEMI94xx, "EMI94xx", "");
    transponder.addStaticSign(&ms3);
    // addStaticSignAt files the same sign under a second address, so a lookup at 20 finds the MS3.
    transponder.addStaticSignAt(&ms3, 20);
    transponder.addStaticSign(&ms4);
    transponder.addStaticSignAt(&ms4, 31);
    transponder.addStaticSign(&indicator);

    // One expected description per address: the family, the mnemonic, and the indicator part's
    // mnemonic and address.
    const struct {
        uint8_t address;
        int family;
        const char *mnemonic;
        const char *indicatorMnemonic;
        int indicatorAddress;
    } cases[] = {
        {10, sfMS3, "MS3_2x16", "EMI443", 20},    {20, sfMS3, "MS3_2x16", "EMI443", 20},
        {30, sfMS4, "MS4_2", "EMI94xx", 31},      {31, sfMS4, "MS4_2", "EMI94xx", 31},
        {40, sfEMI94xx, "EMI94xx", "EMI94xx", 0},
    };
    for (const auto &c : cases) {
        const DeviceDescription device = TrafficReceiver::describeDevice(&transponder, c.address);
        EXPECT_EQ(device.family, c.family) << int(c.address);
        EXPECT_EQ(device.mnemonic, c.mnemonic) << int(c.address);
        EXPECT_EQ(device.indicatorMnemonic, c.indicatorMnemonic) << int(c.address);
        EXPECT_EQ(device.indicatorAddress, c.indicatorAddress) << int(c.address);
    }
}

} // namespace
