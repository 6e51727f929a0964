#include "support/IpLink.h"
#include "support/Patience.h"

#include "comms/manager/IpModeManager.h"
#include "core/base/Crc.h"
#include "core/settings/Messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

IpLink::Options fastTiming()
{
    IpLink::Options options;
    options.timing = "IPRetries=1\nIPReplyTimeout=20000\nKeepAliveTimeout=0\nStatusReplyDelay=20\n"
                     "SetAllAspectsInterDelay=5\nVMSStatusReplyDelay=20\n";
    return options;
}

// The IP-mode manager bound to the station of one outstation of the simulator, which sends its
// status of its own accord after a Set, a face or a multi-message. The manager's delays are short
// and the reply time-out long. A run that missed that status would wait 25 s for it at every Set:
// the runs of several Sets would outlast the patient wait.
class IpModeLink {
public:
    IpModeLink() : link(fastTiming())
    {
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) +
                                                  "/assets/files/quarnel.csv");
        link.outstations.at(0)->setStatusAfterCommand(true);
        station = link.addStation();
        manager = std::make_unique<IpModeManager>(station);
        manager->attachToDriver();
    }
    ~IpModeLink()
    {
        // The station's thread calls the manager: it ends first.
        station->stop(5000);
        manager.reset();
    }

    bool waitForEnd(int timeoutMs = patientWaitMs)
    {
        return link.sink->waitFor(WM_SEQUENCE_ENDED, timeoutMs);
    }
    std::string device() const { return link.address(); }
    // The messages the sign received with this control code.
    std::vector<Bytes> received(uint8_t control) const
    {
        std::vector<Bytes> matching;
        for (const Bytes &message : link.outstations.at(0)->received())
            if (!message.empty() && message[0] == control)
                matching.push_back(message);
        return matching;
    }

    IpLink link;
    IpSecondaryStation *station = nullptr;
    std::unique_ptr<IpModeManager> manager;
};

} // namespace

TEST(IpModeEndToEnd, ASetWithAutoStatusGoesOnFromTheSignsOwnStatusReply)
{
    IpModeLink l;
    DynamicEMI *emi = l.link.addEmi();
    emi->reset();
    l.manager->sendSet(l.device(), false, false, 1, 2, true);
    ASSERT_TRUE(l.waitForEnd());
    EXPECT_EQ(l.manager->getState(), 0u);
    EXPECT_EQ(l.received(0x20), (std::vector<Bytes>{{0x20, 0x00, 0x22}}));
    EXPECT_EQ(l.received(0x22).size(), 1u);
    EXPECT_TRUE(IpLink::waitUntil([&] { return emi->getSetAspect() != ""; }));
}

TEST(IpModeEndToEnd, AMultiMessageGoesWholeWithItsCrcAndTheStatusFollows)
{
    IpModeLink l;
    const std::string data = "QUEUE AHEAD\x03";
    l.manager->sendMultiMessage(l.device(), "EMS2x12", data, true, true);
    ASSERT_TRUE(l.waitForEnd());
    const auto messages = l.received(0x2C);
    ASSERT_EQ(messages.size(), 1u);
    const Bytes &message = messages[0];
    ASSERT_EQ(message.size(), data.size() + 3);
    EXPECT_EQ(std::string(message.begin() + 1, message.end() - 2), data);
    const uint16_t crc = calculateCrc12(data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(message[message.size() - 1], crc & 0xFF);
    EXPECT_EQ(l.received(0x22).size(), 1u);
}

TEST(IpModeEndToEnd, SetAllAspectsOfATypeWithRedButNoAmberLanternsRunsToItsClosingSet)
{
    IpModeLink l;
    l.manager->startSetAllAspects(l.device(), "EMI444");
    ASSERT_TRUE(l.waitForEnd());
    EXPECT_EQ(l.manager->getState(), 0u);
    const auto sets = l.received(0x20);
    // Its ten drive codes and the red lanterns, dim and then bright, and the closing blank Set.
    ASSERT_EQ(sets.size(), 23u);
    EXPECT_EQ(sets[10], (Bytes{0x20, 0x00, 0x80}));
    EXPECT_EQ(sets[21], (Bytes{0x20, 0x00, 0xA0}));
    EXPECT_EQ(sets[22], (Bytes{0x20, 0x00, 0x20}));
    EXPECT_EQ(l.received(0x22).size(), 23u);
}

TEST(IpModeEndToEnd, AFaceRunSetsEachFaceAndAsksItsStatus)
{
    IpModeLink l;
    l.manager->startSetAllFaces(l.device(), "TR2095", 0, 14);
    ASSERT_TRUE(l.waitForEnd());
    EXPECT_EQ(l.manager->getState(), 0u);
    const auto sets = l.received(0x20);
    ASSERT_EQ(sets.size(), 3u);
    // Faces 14 and 15, then the closing face 0 with its status.
    EXPECT_EQ(sets[2][2] & 0x0F, 0);
    EXPECT_EQ(l.received(0x22).size(), 3u);
}
