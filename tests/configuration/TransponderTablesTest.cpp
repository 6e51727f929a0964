// Device tables of the transponder: registration, replacement, lookup and removal by address and by
// name, the two entries of an MS3 or MS4, the pairing test, clear and reset.
#include "SiteFixture.h"

#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/DynamicVMSSET.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "devices/StaticVMSMM.h"

#include <vector>

namespace {

class TransponderTablesTest : public SiteTest {
protected:
    StaticEMI *staticEmi(uint8_t address)
    {
        return keep(std::make_unique<StaticEMI>(&m_tpr, address, "M1/1234A", sfEMI, "EMI442", "1"));
    }
    template <typename T> T *keep(std::unique_ptr<T> object)
    {
        T *raw = object.get();
        m_kept.emplace_back(raw, [](void *p) { delete static_cast<T *>(p); });
        object.release();
        return raw;
    }
    // An MS3 registered as its creators register it: static then dynamic, own address then EMI's.
    std::pair<FakeTwoPartStatic *, FakeTwoPartDynamic *> ms3At(uint8_t address, uint8_t emiAddress)
    {
        auto *configured = keep(std::make_unique<FakeTwoPartStatic>(&m_tpr, address, emiAddress));
        auto *live = keep(std::make_unique<FakeTwoPartDynamic>(&m_tpr, address));
        m_tpr.addStaticSign(configured);
        m_tpr.addDynamicSign(live);
        m_tpr.addStaticSignAt(configured, emiAddress);
        m_tpr.addDynamicSignAt(live, emiAddress);
        return {configured, live};
    }
    std::pair<FakeTwoPartStatic *, FakeTwoPartDynamic *> ms3Named(const std::string &name,
                                                                  const std::string &emiName)
    {
        auto *configured = keep(std::make_unique<FakeTwoPartStatic>(&m_tpr, name, emiName));
        auto *live = keep(std::make_unique<FakeTwoPartDynamic>(&m_tpr, name));
        m_tpr.addStaticSignByName(configured);
        m_tpr.addDynamicSignByName(live);
        m_tpr.addStaticSignByEmiName(configured, emiName);
        m_tpr.addDynamicSignByEmiName(live, emiName);
        return {configured, live};
    }

    Transponder m_tpr{0, "UNKNOWN"};
    std::vector<std::unique_ptr<void, void (*)(void *)>> m_kept;
};

TEST_F(TransponderTablesTest, RegistersByAddressAndReplacesTheDevicePairAtAnAddress)
{
    StaticEMI *first = staticEmi(5);
    auto *firstLive = keep(std::make_unique<RecordingDynamicSign>(&m_tpr, 5));
    m_tpr.addStaticSign(first);
    m_tpr.addDynamicSign(firstLive);
    EXPECT_EQ(m_tpr.getStaticSign(5), first);
    EXPECT_EQ(m_tpr.getDynamicSign(5), firstLive);
    EXPECT_EQ(m_tpr.getSignCount(), 1);
    EXPECT_EQ(first->getOrdinal(), 1);
    EXPECT_EQ(firstLive->getOrdinal(), 1);

    // A second device at the same address: the first pair goes, the count ends where it was.
    StaticEMI *second = staticEmi(5);
    m_tpr.addStaticSign(second);
    EXPECT_EQ(m_tpr.getStaticSign(5), second);
    EXPECT_EQ(m_tpr.getDynamicSign(5), nullptr);
    EXPECT_EQ(m_tpr.getSignCount(), 1);
    EXPECT_EQ(second->getOrdinal(), 1);
}

TEST_F(TransponderTablesTest, BroadcastAddressIsNeverAnEntry)
{
    StaticEMI *atBroadcast = staticEmi(255);
    auto *live = keep(std::make_unique<RecordingDynamicSign>(&m_tpr, 255));
    m_tpr.addStaticSign(atBroadcast);
    m_tpr.addDynamicSign(live);
    m_tpr.addDynamicSignAt(live, 255);
    m_tpr.addStaticSignAt(staticEmi(1), 255);
    EXPECT_EQ(m_tpr.getStaticSign(255), nullptr);
    EXPECT_EQ(m_tpr.getDynamicSign(255), nullptr);
    EXPECT_EQ(m_tpr.getSignCount(), 0);
    m_tpr.removeStaticSign(255);
    m_tpr.removeDynamicSign(255);
    EXPECT_EQ(m_tpr.getSignCount(), 0);
}

TEST_F(TransponderTablesTest, NullDevicesAreIgnored)
{
    m_tpr.addStaticSign(nullptr);
    m_tpr.addDynamicSign(nullptr);
    m_tpr.addStaticSignAt(nullptr, 3);
    m_tpr.addDynamicSignAt(nullptr, 3);
    m_tpr.addStaticSignByName(nullptr);
    m_tpr.addStaticSignByEmiName(nullptr, "1.2.3.4:5");
    m_tpr.addDynamicSignByName(nullptr);
    m_tpr.addDynamicSignByEmiName(nullptr, "1.2.3.4:5");
    EXPECT_EQ(m_tpr.getSignCount(), 0);
    EXPECT_TRUE(m_tpr.getStaticSignsByName().empty());
}

TEST_F(TransponderTablesTest, RemovingWhatIsNotThereLeavesTheCountAlone)
{
    m_tpr.removeStaticSign(9);
    EXPECT_EQ(m_tpr.getSignCount(), 0); // not 255
    m_tpr.addStaticSign(staticEmi(4));
    m_tpr.removeStaticSign(4);
    m_tpr.removeStaticSign(4);
    EXPECT_EQ(m_tpr.getSignCount(), 0);
}

TEST_F(TransponderTablesTest, TwoPartSignStandsAtBothAddressesAndGoesFromBoth)
{
    auto [configured, live] = ms3At(10, 11);
    EXPECT_EQ(m_tpr.getSignCount(), 1);
    EXPECT_EQ(m_tpr.getStaticSign(11), configured);
    EXPECT_EQ(m_tpr.getDynamicSign(11), live);
    EXPECT_TRUE(m_tpr.isDeviceConfigured(10));
    EXPECT_TRUE(m_tpr.isDeviceConfigured(11));

    m_tpr.removeStaticSign(10);
    EXPECT_EQ(m_tpr.getStaticSign(10), nullptr);
    EXPECT_EQ(m_tpr.getStaticSign(11), nullptr);
    EXPECT_EQ(m_tpr.getSignCount(), 0);
    m_tpr.removeDynamicSign(10);
    EXPECT_EQ(m_tpr.getDynamicSign(10), nullptr);
    EXPECT_EQ(m_tpr.getDynamicSign(11), nullptr);
}

TEST_F(TransponderTablesTest, RemovingATwoPartLiveDeviceClearsItsOwnEntriesNotTheLastRemovedSigns)
{
    auto first = ms3At(10, 11);
    auto second = ms3At(20, 21);
    m_tpr.removeStaticSign(20);
    // The live MS3 at 10 goes from 10 and 11; the one at 20 and 21 stays where it is.
    m_tpr.removeDynamicSign(10);
    EXPECT_EQ(m_tpr.getDynamicSign(10), nullptr);
    EXPECT_EQ(m_tpr.getDynamicSign(11), nullptr);
    EXPECT_EQ(m_tpr.getDynamicSign(20), second.second);
    EXPECT_EQ(m_tpr.getDynamicSign(21), second.second);
    EXPECT_EQ(m_tpr.getStaticSign(10), first.first);
}

TEST_F(TransponderTablesTest, RegisteringAtATwoPartSignsEmiAddressEmptiesBothOfItsAddresses)
{
    ms3At(10, 11);
    StaticEMI *emi = staticEmi(11);
    m_tpr.addStaticSign(emi);
    EXPECT_EQ(m_tpr.getStaticSign(10), nullptr);
    EXPECT_EQ(m_tpr.getDynamicSign(10), nullptr);
    EXPECT_EQ(m_tpr.getStaticSign(11), emi);
    EXPECT_EQ(m_tpr.getDynamicSign(11), nullptr);
    EXPECT_EQ(m_tpr.getSignCount(), 1);
}

TEST_F(TransponderTablesTest, TwoPartSignIsFoundUnderBothNamesAndRemovedFromBoth)
{
    const std::string own = "10.0.0.1:4000";
    const std::string emi = "10.0.0.2:4000";
    auto [configured, live] = ms3Named(own, emi);
    EXPECT_EQ(m_tpr.getStaticSignByName(own), configured);
    EXPECT_EQ(m_tpr.getStaticSignByName(emi), configured);
    EXPECT_EQ(m_tpr.getDynamicSignByName(emi), live);

    for (const std::string &removed : {own, emi}) {
        SCOPED_TRACE(removed);
        m_tpr.removeStaticSignByName(removed);
        m_tpr.removeDynamicSignByName(removed);
        EXPECT_EQ(m_tpr.getStaticSignByName(own), nullptr);
        EXPECT_EQ(m_tpr.getStaticSignByName(emi), nullptr);
        EXPECT_EQ(m_tpr.getDynamicSignByName(own), nullptr);
        EXPECT_EQ(m_tpr.getDynamicSignByName(emi), nullptr);
        const auto names = m_tpr.getStaticSignsByName();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names.at(own), nullptr);
        EXPECT_EQ(names.at(emi), nullptr);
        ms3Named(own, emi);
    }
}

TEST_F(TransponderTablesTest, TwoPartLiveDeviceRemovedByNameAfterItsConfigurationStaysRemoved)
{
    const std::string own = "10.0.0.1:4000";
    const std::string emi = "10.0.0.2:4000";
    auto [configured, live] = ms3Named(own, emi);
    m_tpr.removeStaticSignByName(own);
    m_tpr.removeDynamicSignByName(own);
    // Only the configuration comes back: no live device may answer under the EMI name.
    m_tpr.addStaticSignByName(configured);
    m_tpr.addStaticSignByEmiName(configured, emi);
    EXPECT_EQ(m_tpr.getDynamicSignByName(emi), nullptr);
    EXPECT_EQ(m_tpr.getDynamicSignByName(own), nullptr);
    EXPECT_EQ(m_tpr.getStaticSignByName(emi), configured);
}

TEST_F(TransponderTablesTest, NameRulesOfRegistrationAndLookup)
{
    const std::string name = "10.0.0.1:4000";
    auto *plain = keep(std::make_unique<StaticEMI>(&m_tpr, "M1/1234A", sfEMI, "EMI442", "1", name));
    m_tpr.addStaticSignByName(plain);
    EXPECT_EQ(m_tpr.getStaticSignByName(name), plain);

    // Registering under a name that is not the sign's EMI name registers nothing but still removes
    // what stood under it.
    auto *ms3 = keep(std::make_unique<FakeTwoPartStatic>(&m_tpr, "10.0.0.9:4000", "10.0.0.8:4000"));
    m_tpr.addStaticSignByEmiName(ms3, name);
    EXPECT_EQ(m_tpr.getStaticSignByName(name), nullptr);

    // Removing a name never registered leaves an empty entry.
    m_tpr.removeStaticSignByName("10.9.9.9:1");
    EXPECT_EQ(m_tpr.getStaticSignsByName().count("10.9.9.9:1"), 1u);
    EXPECT_EQ(m_tpr.getStaticSignByName("10.9.9.9:1"), nullptr);

    // An entry whose device no longer bears the name reads as empty.
    m_tpr.addStaticSignByEmiName(ms3, "10.0.0.8:4000");
    EXPECT_EQ(m_tpr.getStaticSignByName("10.0.0.8:4000"), ms3);
    ms3->setEmiName("10.0.0.7:4000");
    EXPECT_EQ(m_tpr.getStaticSignByName("10.0.0.8:4000"), nullptr);
}

TEST_F(TransponderTablesTest, DeviceIsConfiguredOnlyWhenBothHalvesAreOfOneKind)
{
    struct Case {
        const char *what;
        StaticSign *configured;
        DynamicSign *live;
        bool expected;
    };
    const Case cases[] = {
        {"EMI with EMI", staticEmi(1), keep(std::make_unique<DynamicEMI>(&m_tpr, 1)), true},
        {"EMS with EMI", keep(std::make_unique<StaticEMS>(&m_tpr, 2, "M1/1234A", sfEMS, "EMS", "1")),
         keep(std::make_unique<DynamicEMI>(&m_tpr, 2)), false},
        {"EMS with EMS", keep(std::make_unique<StaticEMS>(&m_tpr, 3, "M1/1234A", sfEMS, "EMS", "1")),
         keep(std::make_unique<DynamicEMS>(&m_tpr, 3)), true},
        {"VMS kinds", keep(std::make_unique<StaticVMSMM>(&m_tpr, 4, "M1/1234A", sfVMS, "VMS", "1")),
         keep(std::make_unique<DynamicVMSSET>(&m_tpr, 4)), true},
        {"static only", staticEmi(5), nullptr, false},
        {"live only", nullptr, keep(std::make_unique<DynamicEMI>(&m_tpr, 6)), false},
        {"MS3 with MS4", keep(std::make_unique<FakeTwoPartStatic>(&m_tpr, 7, 8)),
         keep(std::make_unique<FakeTwoPartDynamic>(&m_tpr, 7, SignKind::MS4)), false},
        {"EMI94xx", keep(std::make_unique<FakeEmi94xxStatic>(&m_tpr, 9)),
         keep(std::make_unique<FakeEmi94xxDynamic>(&m_tpr, 9)), true},
        {"unknown live kind", staticEmi(12), keep(std::make_unique<RecordingDynamicSign>(&m_tpr, 12)), false},
    };
    for (const Case &c : cases) {
        m_tpr.addStaticSign(c.configured);
        m_tpr.addDynamicSign(c.live);
    }
    for (const Case &c : cases) {
        const uint8_t address = c.configured != nullptr ? c.configured->getAddress() : c.live->getAddress();
        EXPECT_EQ(m_tpr.isDeviceConfigured(address), c.expected) << c.what;
    }
}

TEST_F(TransponderTablesTest, ResetReachesEveryDeviceInAddressThenNameOrderAndKeepsTheTables)
{
    auto *emi = keep(std::make_unique<DynamicEMI>(&m_tpr, 3));
    auto *ems = keep(std::make_unique<DynamicEMS>(&m_tpr, 7));
    auto *intelligent = keep(std::make_unique<FakeEmi94xxDynamic>(&m_tpr, 20));
    auto *unknown = keep(std::make_unique<RecordingDynamicSign>(&m_tpr, 30));
    auto *byNameB = keep(std::make_unique<DynamicEMI>(&m_tpr, "10.0.0.2:1", true));
    auto *byNameA = keep(std::make_unique<DynamicEMS>(&m_tpr, "10.0.0.1:1", true));
    for (DynamicSign *sign : std::initializer_list<DynamicSign *>{emi, ems, intelligent, unknown})
        m_tpr.addDynamicSign(sign);
    auto [ms3Static, ms3] = ms3At(10, 11);
    m_tpr.addDynamicSignByName(byNameB);
    m_tpr.addDynamicSignByName(byNameA);
    m_view->clear();

    m_tpr.reset();

    const auto entries = m_view->entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].call, RecordingStatusView::Call::UpdateMessageGrid);
    EXPECT_EQ(entries[0].subject, &m_tpr);
    EXPECT_EQ(entries[1].call, RecordingStatusView::Call::ResetDisplay);
    const std::vector<const void *> expected = {emi, ems, ms3, ms3, intelligent, nullptr, byNameA, byNameB};
    EXPECT_EQ(m_view->subjects(RecordingStatusView::Call::UpdateDynamicData), expected);
    EXPECT_EQ(ms3->resets(), 2);
    EXPECT_EQ(intelligent->resets(), 1);
    EXPECT_EQ(m_tpr.getDynamicSign(11), ms3);
    EXPECT_EQ(m_tpr.getStaticSign(10), ms3Static);
    EXPECT_EQ(m_tpr.getDynamicSignByName("10.0.0.1:1"), byNameA);
}

TEST_F(TransponderTablesTest, ClearUnregistersEverythingAndResetsTheLinkState)
{
    ms3At(10, 11);
    m_tpr.addStaticSign(staticEmi(3));
    ms3Named("10.0.0.1:1", "10.0.0.2:1");
    m_tpr.setLinkConnected(true);
    m_tpr.setLinkResponding(true);
    m_tpr.setLccNumber(4);
    m_tpr.clear();
    for (uint8_t address : {3, 10, 11}) {
        EXPECT_EQ(m_tpr.getStaticSign(address), nullptr);
        EXPECT_EQ(m_tpr.getDynamicSign(address), nullptr);
    }
    EXPECT_TRUE(m_tpr.getStaticSignsByName().empty());
    EXPECT_EQ(m_tpr.getDynamicSignByName("10.0.0.1:1"), nullptr);
    EXPECT_EQ(m_tpr.getSignCount(), 0);
    EXPECT_EQ(m_tpr.getLccNumber(), 0);
    EXPECT_FALSE(m_tpr.isLinkConnected());
    EXPECT_FALSE(m_tpr.isLinkResponding());
}

} // namespace
