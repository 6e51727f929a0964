/*
 * Checks what static device objects keep from their constructors and what they derive from their
 * mnemonics. Serial devices take an address and keep an empty name, while IP devices take a name
 * and report address 0. The two-part MS3 and MS4 signs derive their EMI part's address, their EMS
 * type, the EMI type index, the integrated flag and their SignKind.
 */
#include "DeviceFixture.h"

#include "devices/StaticEMI.h"
#include "devices/StaticVMSSET.h"

namespace {

using StaticSignTest = DeviceFixture;

TEST_F(StaticSignTest, SerialAndIpDescriptions)
{
    // The serial constructor takes transponder, address, geographic address, sign family, mnemonic
    // and serial number; no name is given, so getName is empty.
    StaticEMI serialSign(m_transponder.get(), 12, "M25/1234A", 0, "EMI442", "SN-7");
    EXPECT_EQ(serialSign.getAddress(), 12);
    EXPECT_EQ(serialSign.getName(), "");
    EXPECT_EQ(serialSign.getGeographicAddress(), "M25/1234A");
    EXPECT_EQ(serialSign.getSignFamily(), 0);
    EXPECT_EQ(serialSign.getMnemonic(), "EMI442");
    EXPECT_EQ(serialSign.getSerialNumber(), "SN-7");
    EXPECT_EQ(serialSign.getOrdinal(), 0);
    EXPECT_EQ(serialSign.getTransponder(), m_transponder.get());

    // The IP constructor takes no address; the name comes last and the address reads 0.
    StaticVMSSET ipSign(m_transponder.get(), "A1/0001B", 5, "VMSSET", "", IP_NAME);
    EXPECT_EQ(ipSign.getAddress(), 0);
    EXPECT_EQ(ipSign.getName(), IP_NAME);
    EXPECT_EQ(ipSign.getSignFamily(), 5);
    const ElectronicAddress &electronic = ipSign.getElectronicAddress();
    EXPECT_EQ(electronic.m_cobs + electronic.m_lcc + electronic.m_transponder + electronic.m_device, 0);
}

} // namespace

#include "devices/SignKind.h"
#include "devices/StaticEMI94xx.h"
#include "devices/StaticMS3Int.h"
#include "devices/StaticMS3Normal.h"
#include "devices/StaticMS4Int.h"
#include "devices/StaticMS4Normal.h"

namespace {

using StaticTwoPartSignTest = DeviceFixture;

TEST_F(StaticTwoPartSignTest, SerialEmiPartDefaultsBesideTheSignUntilConfigured)
{
    const struct {
        uint8_t address;
        int emiAddress;
    } cases[] = {{10, 11}, {1, 2}, {253, 254}, {254, 253}};
    for (const auto &c : cases) {
        StaticMS3Normal sign(m_transponder.get(), c.address, "M1/1234A", 2, "MS3_2x16", "SN");
        EXPECT_EQ(sign.getEmsAddress(), c.address);
        EXPECT_EQ(sign.getEmiAddress(), c.emiAddress) << int(c.address);
        EXPECT_EQ(sign.getEmiMnemonic(), "EMI442");
        EXPECT_EQ(sign.getEmiName(), "");
        EXPECT_EQ(sign.getEmsName(), "");
    }
    StaticMS4Int sign(m_transponder.get(), 10, "M1/1234A", 3, "MS4_2", "SN");
    // setEmiAddress replaces the default.
    sign.setEmiAddress(40);
    EXPECT_EQ(sign.getEmiAddress(), 40);
}

TEST_F(StaticTwoPartSignTest, IpSignKeepsItsOwnNameAndAnEmptyEmiNameUntilSet)
{
    StaticMS4Normal sign(m_transponder.get(), "M1/1234A", 3, "MS4_4", "SN", IP_NAME);
    // The IP sign's own name is its EMS part's name, and the EMI name stays empty until
    // setEmiName.
    EXPECT_EQ(sign.getEmsName(), IP_NAME);
    EXPECT_EQ(sign.getEmiName(), "");
    EXPECT_EQ(sign.getEmiAddress(), 0);
    EXPECT_EQ(sign.getEmsAddress(), 0);
    sign.setEmiName("10.0.0.6:4000");
    EXPECT_EQ(sign.getEmiName(), "10.0.0.6:4000");
}

TEST_F(StaticTwoPartSignTest, EmsPartTypeFollowsTheSignTypeExactly)
{
    const struct {
        const char *mnemonic;
        const char *ms3;
        const char *ms4;
    } cases[] = {
        {"MS3_2x16", "EMS2x16", "UNKNOWN"}, {"MS3_3x18", "EMS3x18", "UNKNOWN"},
        {"ms3_2x16", "UNKNOWN", "UNKNOWN"}, {"MS4_2", "UNKNOWN", "TEXT"},
        {"MS4_4", "UNKNOWN", "TEXT"},       {"MS4_3", "UNKNOWN", "UNKNOWN"},
    };
    // Mnemonics match exactly, case included: MS3 maps MS3_2x16 and MS3_3x18 to their EMS types,
    // MS4 maps MS4_2 and MS4_4 to TEXT, and others such as ms3_2x16 or MS4_3 give UNKNOWN.
    for (const auto &c : cases) {
        EXPECT_EQ(StaticMS3Int(m_transponder.get(), 5, "", 2, c.mnemonic, "").getEmsMnemonic(), c.ms3)
            << c.mnemonic;
        EXPECT_EQ(StaticMS4Normal(m_transponder.get(), "", 3, c.mnemonic, "", IP_NAME).getEmsMnemonic(),
                  c.ms4)
            << c.mnemonic;
    }
}

TEST_F(StaticTwoPartSignTest, EmiTypeIndexAndKinds)
{
    StaticMS3Normal sign(m_transponder.get(), 5, "", 2, "MS3_2x16", "");
    const std::pair<const char *, int> cases[] = {{"EMI442", 0},  {"EMI445", 3}, {"EMI447", 5},
                                                  {"EMI94xx", 6}, {"EMI448", 0}, {"emi94xx", 0}};
    for (const auto &[mnemonic, index] : cases) {
        sign.setEmiMnemonic(mnemonic);
        // Unknown or wrongly cased mnemonics (EMI448, emi94xx) give index 0, the same as EMI442.
        EXPECT_EQ(sign.getEmiTypeIndex(), index) << mnemonic;
    }

    StaticMS3Int ms3Int(m_transponder.get(), 5, "", 2, "MS3_2x16", "");
    StaticMS4Normal ms4Normal(m_transponder.get(), "", 3, "MS4_2", "", IP_NAME);
    StaticMS4Int ms4Int(m_transponder.get(), "", 3, "MS4_2", "", IP_NAME);
    StaticEMI94xx indicator(m_transponder.get(), 7, "", 6, "EMI94xx", "");
    // Of the four two-part signs, only the Int ones report isIntegrated; signKindOf sorts devices
    // into MS3, MS4 or the standalone EMI94xx.
    EXPECT_FALSE(sign.isIntegrated());
    EXPECT_TRUE(ms3Int.isIntegrated());
    EXPECT_FALSE(ms4Normal.isIntegrated());
    EXPECT_TRUE(ms4Int.isIntegrated());
    EXPECT_EQ(signKindOf(&sign), SignKind::MS3);
    EXPECT_EQ(signKindOf(&ms3Int), SignKind::MS3);
    EXPECT_EQ(signKindOf(&ms4Normal), SignKind::MS4);
    EXPECT_EQ(signKindOf(&ms4Int), SignKind::MS4);
    EXPECT_EQ(signKindOf(&indicator), SignKind::EMI94xx);
}

} // namespace
