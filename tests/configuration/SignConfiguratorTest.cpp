/*
 * Drives the sign configurator with requests built from a test catalogue and checks what it
 * registers on transponder 0 of LCC 0 of the COBS singleton. Before each test the fixture writes
 * the catalogue to a temporary folder and loads it. Afterwards it destroys the COBS, catalogue and
 * configuration singletons, so no registration carries into the next test. Requests are configured
 * either by address or by name, and two-part signs must appear under both their own key and the
 * EMI part's key. Refusals from the two-part and IP checks must leave the transponder without the
 * refused sign.
 */
#include "configuration/SignConfigurator.h"

#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "devices/DeviceFixture.h"
#include "devices/DynamicVMSCIE.h"
#include "devices/StaticTwoPartSign.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <typeinfo>

namespace {

using Type = DeviceFactory::DeviceType;

class SignConfiguratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue file is written before load, and a failed load aborts the test.
        const std::string path = (m_folder.path() / "quarnel.csv").string();
        std::ofstream(path) << DEVICE_TEST_CATALOGUE;
        ASSERT_TRUE(ConfigurationManager::getInstance()->load(path));
        // Routes Signaller output to the recording sink; TearDown detaches it before the
        // singletons go.
        Signaller::setSink(m_sink);
    }
    void TearDown() override
    {
        Signaller::setSink(nullptr);
        // Destroying these singletons gives each test an empty site and an unloaded catalogue.
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
        Configuration::destroyInstance();
    }

    static std::shared_ptr<Transponder> transponder()
    {
        // Returns nullptr until a configure call has created LCC 0, which the first test checks.
        auto lcc = COBS::getInstance()->getLCC(0);
        return lcc ? lcc->getTransponder(0) : nullptr;
    }

    signConfig::Request request(const std::string &mnemonic, const std::string &emiType = "EMI442") const
    {
        signConfig::Request r;
        r.mnemonic = mnemonic;
        // The family comes from the loaded catalogue, so a mnemonic absent from it gets sfNone, as
        // the AMS case shows.
        r.family = ConfigurationManager::getInstance()->getSignFamily(mnemonic);
        r.geographicAddress = "M25/4321B";
        r.serialNumber = "SN7";
        // Only the MS3 and MS4 families enable the EMI type, which the two-part checks rely on.
        r.emiTypeEnabled = r.family == sfMS3 || r.family == sfMS4;
        r.emiType = emiType;
        return r;
    }

    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
};

struct Kind {
    const char *mnemonic;
    const char *emiType;
    Type type;
};

// Each mnemonic paired with the device type the factory should build; the EMI type only matters
// for the two-part kinds.
const Kind everyKind[] = {
    {"EMI442", "EMI442", Type::EMI},       {"EMS3x18", "EMI442", Type::EMS},
    {"VMSSET", "EMI442", Type::VMSSET},    {"VMSMM", "EMI442", Type::VMSMM},
    {"VMSCIE", "EMI442", Type::VMSCIE},    {"MS3_2x16", "EMI443", Type::MS3Normal},
    {"MS3_3x18", "EMI94xx", Type::MS3Int}, {"MS4_2", "EMI447", Type::MS4Normal},
    {"MS4_4", "EMI94xx", Type::MS4Int},    {"EMI9401", "EMI442", Type::EMI94xx},
};

TEST_F(SignConfiguratorTest, EveryKindIsMadeAtItsAddressAndTwoPartSignsAlsoAtTheEmiAddress)
{
    EXPECT_EQ(COBS::getInstance()->getLCC(0), nullptr);
    for (const Kind &kind : everyKind) {
        signConfig::Request r = request(kind.mnemonic, kind.emiType);
        // The same address 20 is reused for every kind, so each configure replaces the previous
        // sign there.
        r.address = 20;
        r.emiAddress = 21;
        r.cieMode = 2;
        ASSERT_EQ(signConfig::configureAtAddress(r).outcome, signConfig::Outcome::done) << kind.mnemonic;
        auto t = transponder();
        ASSERT_NE(t, nullptr);
        const StaticSign *configured = t->getStaticSign(20);
        ASSERT_NE(configured, nullptr) << kind.mnemonic;
        Type made{};
        ASSERT_TRUE(DeviceFactory::typeOf(*configured, made));
        EXPECT_EQ(made, kind.type) << kind.mnemonic;
        EXPECT_EQ(configured->getMnemonic(), kind.mnemonic);
        EXPECT_EQ(configured->getGeographicAddress(), "M25/4321B");
        EXPECT_EQ(configured->getSerialNumber(), "SN7");
        ASSERT_NE(t->getDynamicSign(20), nullptr);
        const bool twoPart = DeviceFactory::isTwoPart(kind.type);
        // For two-part kinds the EMI address holds the very same static and dynamic objects; for
        // the other kinds it does not.
        EXPECT_EQ(t->getStaticSign(21) == configured, twoPart) << kind.mnemonic;
        EXPECT_EQ(t->getDynamicSign(21) == t->getDynamicSign(20), twoPart) << kind.mnemonic;
        if (twoPart) {
            const auto *sign = dynamic_cast<const StaticTwoPartSign *>(configured);
            ASSERT_NE(sign, nullptr);
            EXPECT_EQ(sign->getEmiMnemonic(), kind.emiType);
            EXPECT_EQ(sign->getEmiAddress(), 21);
        }
        if (kind.type == Type::VMSCIE) {
            // Only the VMSCIE kind is checked for carrying the CIE mode from the request.
            const auto *cie = dynamic_cast<const DynamicVMSCIE *>(t->getDynamicSign(20));
            ASSERT_NE(cie, nullptr);
            EXPECT_EQ(cie->getCieMode(), 2);
        }
        // Clear the EMI part's slot for the next kind.
        t->removeStaticSign(21);
        t->removeDynamicSign(21);
    }
    // Both made on the first request, under the name the site model gives unknown parts.
    EXPECT_NE(transponder(), nullptr);
}

TEST_F(SignConfiguratorTest, EveryKindIsMadeUnderItsNameAndTwoPartSignsAlsoUnderTheEmiName)
{
    for (const Kind &kind : everyKind) {
        signConfig::Request r = request(kind.mnemonic, kind.emiType);
        // Names are IP:port texts, and two-part kinds are also keyed under emiName.
        r.name = "10.0.0.5:4000";
        r.emiName = "10.0.0.6:4000";
        ASSERT_EQ(signConfig::configureByName(r).outcome, signConfig::Outcome::done) << kind.mnemonic;
        auto t = transponder();
        const StaticSign *configured = t->getStaticSignByName(r.name);
        ASSERT_NE(configured, nullptr) << kind.mnemonic;
        Type made{};
        ASSERT_TRUE(DeviceFactory::typeOf(*configured, made));
        EXPECT_EQ(made, kind.type) << kind.mnemonic;
        EXPECT_EQ(configured->getName(), r.name);
        ASSERT_NE(t->getDynamicSignByName(r.name), nullptr);
        const bool twoPart = DeviceFactory::isTwoPart(kind.type);
        EXPECT_EQ(t->getStaticSignByName(r.emiName) == configured, twoPart) << kind.mnemonic;
        EXPECT_EQ(t->getDynamicSignByName(r.emiName) == t->getDynamicSignByName(r.name), twoPart);
        // Configuring by name registers nothing by address, so slot 0 stays empty.
        EXPECT_EQ(t->getStaticSign(0), nullptr) << "nothing registered by address";
    }
}

TEST_F(SignConfiguratorTest, NotConfiguredAndAmsRemoveAndAnUnknownVmsProtocolDoesNothing)
{
    signConfig::Request r = request("EMI442");
    r.address = 12;
    signConfig::configureAtAddress(r);
    ASSERT_NE(transponder()->getStaticSign(12), nullptr);

    // The notConfigured mnemonic removes both the static and the dynamic sign at the address and
    // still reports done.
    signConfig::Request none = request(signConfig::notConfigured);
    none.address = 12;
    EXPECT_EQ(signConfig::configureAtAddress(none).outcome, signConfig::Outcome::done);
    EXPECT_EQ(transponder()->getStaticSign(12), nullptr);
    EXPECT_EQ(transponder()->getDynamicSign(12), nullptr);

    r.name = "10.0.0.5:4000";
    signConfig::configureByName(r);
    signConfig::Request ams = request("AMS");
    EXPECT_EQ(ams.family, sfNone);
    // AMS is not in the catalogue, so its family is set by hand; an AMS request by name removes
    // the sign registered under that name.
    ams.family = sfAMS;
    ams.name = r.name;
    signConfig::configureByName(ams);
    EXPECT_EQ(transponder()->getStaticSignByName(r.name), nullptr);
    EXPECT_EQ(transponder()->getDynamicSignByName(r.name), nullptr);

    DeviceFactory::DeviceType type{};
    // With sfVMS and the value 7, actionFor chooses nothing; with sfNone it chooses remove.
    EXPECT_EQ(signConfig::actionFor(sfVMS, 7, false, type), signConfig::Action::nothing);
    EXPECT_EQ(signConfig::actionFor(sfNone, 0, false, type), signConfig::Action::remove);
}

TEST_F(SignConfiguratorTest, TwoPartChecksRefuseAndChangeNothing)
{
    struct Case {
        const char *mnemonic;
        int emiAddress;
        const char *emiType;
        const char *message;
    };
    // Each case breaks one rule: the EMI address equals the sign's address 30, or the EMI type is
    // empty or not accepted. The message names MS3 or MS4 from the mnemonic's family.
    const Case cases[] = {
        {"MS3_2x16", 30, "EMI442", "Please select an address different to that of the MS3 Sign!"},
        {"MS4_2", 30, "EMI442", "Please select an address different to that of the MS4 Sign!"},
        {"MS3_2x16", 31, "", "Please select the EMI type of the MS3 Sign!"},
        {"MS4_2", 31, "XYZ", "Please select the EMI type of the MS4 Sign!"},
    };
    for (const Case &c : cases) {
        signConfig::Request r = request(c.mnemonic, c.emiType);
        r.address = 30;
        r.emiAddress = c.emiAddress;
        const signConfig::Result result = signConfig::configureAtAddress(r);
        EXPECT_EQ(result.outcome, signConfig::Outcome::warning);
        EXPECT_EQ(result.message, c.message);
        // A refused request registers nothing at address 30.
        EXPECT_EQ(transponder()->getStaticSign(30), nullptr);
    }
    signConfig::Request r = request("MS4_2");
    // By name the same rule applies to the EMI name, so equal names are refused.
    r.name = r.emiName = "10.0.0.5:4000";
    const signConfig::Result result = signConfig::configureByName(r);
    EXPECT_EQ(result.message, "Please input an IP address different to that of the MS4 Sign!");
    EXPECT_EQ(transponder()->getStaticSignByName(r.name), nullptr);
}

TEST_F(SignConfiguratorTest, AReconfiguredIpDeviceKeepsItsConnectionState)
{
    signConfig::Request r = request("EMI442");
    r.name = "10.0.0.5:4000";
    signConfig::configureByName(r);
    // Connection state lives on the dynamic sign; reconfiguring the same name with another
    // mnemonic must carry it over to the new object.
    transponder()->getDynamicSignByName(r.name)->setConnected(true);
    r.mnemonic = "EMI443";
    signConfig::configureByName(r);
    const DynamicSign *replaced = transponder()->getDynamicSignByName(r.name);
    EXPECT_EQ(transponder()->getStaticSignByName(r.name)->getMnemonic(), "EMI443");
    EXPECT_TRUE(replaced->isConnected());
    r.name = "10.0.0.9:4000";
    // A different name gets a fresh dynamic sign, which starts disconnected.
    signConfig::configureByName(r);
    EXPECT_FALSE(transponder()->getDynamicSignByName(r.name)->isConnected());
}

TEST_F(SignConfiguratorTest, IpChecksNameTheFirstFault)
{
    struct Case {
        const char *name;
        const char *mnemonic;
        bool emiEnabled;
        const char *emiName;
        int method;
        signConfig::Outcome outcome;
        const char *message;
    };
    const char *multicast = "224.0.0.12:10002";
    // With method 1 the multicast address is refused for the device and for the EMI part, while
    // method 0 accepts it.
    const Case cases[] = {
        {"10.0.0.5:4000", "EMI442", false, "", 1, signConfig::Outcome::done, ""},
        {"NOT SPECIFIED", "Not Configured", false, "", 1, signConfig::Outcome::nothing, ""},
        {"NOT SPECIFIED", "EMI442", false, "", 1, signConfig::Outcome::error,
         "Invalid IP Address, Please input again!"},
        {"10.0.0.5", "EMI442", false, "", 1, signConfig::Outcome::error,
         "Invalid IP Address, Please input again!"},
        {multicast, "EMI442", false, "", 1, signConfig::Outcome::error,
         "Device IP Address should NOT be the same as the UDP Multicast IP address.\r\nPlease input again!"},
        {multicast, "EMI442", false, "", 0, signConfig::Outcome::done, ""},
        {"10.0.0.5:4000", "MS3_2x16", true, "bad", 1, signConfig::Outcome::error,
         "Invalid IP Address. Please input again!"},
        {"10.0.0.5:4000", "MS3_2x16", true, multicast, 1, signConfig::Outcome::error,
         "IP Address of the EMI part should NOT be the same as the UDP Multicast IP address.\r\nPlease input "
         "again!"},
        {"10.0.0.5:4000", "MS3_2x16", false, "bad", 1, signConfig::Outcome::done, ""},
    };
    for (const Case &c : cases) {
        signConfig::Request r = request(c.mnemonic);
        r.name = c.name;
        r.emiNameEnabled = c.emiEnabled;
        r.emiName = c.emiName;
        // NOT SPECIFIED is accepted only for Not Configured, with outcome nothing. A name without
        // a :port is invalid, and a bad EMI name is ignored when emiNameEnabled is false.
        const signConfig::Result result = signConfig::checkIpRequest(r, c.method, multicast);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << " " << c.emiName;
        EXPECT_EQ(result.message, c.message) << c.name << " " << c.emiName;
    }
}

TEST(SignConfigAddressTest, DisplayTextsAndSteppedAddresses)
{
    // Display texts of the form N Dec give N only for 1 to 255; zero, out-of-range, N/A, empty or
    // malformed texts fall back to 1.
    const std::pair<const char *, int> displays[] = {
        {"12 Dec", 12}, {"255 Dec", 255}, {"0 Dec", 1}, {"256 Dec", 1}, {"N/A", 1}, {"", 1}, {"x Dec", 1}};
    for (const auto &[display, address] : displays)
        EXPECT_EQ(signConfig::addressFromDisplay(display), address) << display;
    // wrapAddress folds 255 to 1 and 0 to 254, leaving addresses in between unchanged.
    EXPECT_EQ(signConfig::wrapAddress(255), 1);
    EXPECT_EQ(signConfig::wrapAddress(0), 254);
    EXPECT_EQ(signConfig::wrapAddress(100), 100);
    // nextAddress steps up by one and wraps 254 back to 1.
    EXPECT_EQ(signConfig::nextAddress(254), 1);
    EXPECT_EQ(signConfig::nextAddress(12), 13);
}

} // namespace
