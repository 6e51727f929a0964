#include "support/Patience.h"
#include "support/SerialLink.h"

#include "comms/codec/MultiMessageEncoder.h"
#include "comms/codec/Rs485Encoder.h"
#include "comms/manager/BasicModeManager.h"
#include "core/base/Crc.h"
#include "core/settings/Messages.h"
#include "devices/DynamicEMI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Bytes = OutstationSimulator::Bytes;

// The devices answer every request, so the reply time-out never runs out in a passing test unless
// the test's own peer drops a reply; it is long so that a loaded machine is never taken for a
// silent device (a retry would send a frame twice).
constexpr int answeredReplyTimeoutMs = 20000;

SerialLink::Options fastTiming(int replyTimeoutMs = answeredReplyTimeoutMs)
{
    SerialLink::Options options;
    options.timing = "SerialRetries=2\nSerialReplyTimeout=" + std::to_string(replyTimeoutMs) +
                     "\nInterCharacterTimeout=20\nInterPacketDelay=2\n"
                     "StatusReplyDelay=20\nSetAllAspectsInterDelay=5\nRequestTestResultsDelay=5\n"
                     "EMITestSequenceDelay=5\nVMSStatusReplyDelay=20\n";
    return options;
}

// The basic-mode manager on the RS485 driver, the line a pty to the outstation simulator, with the
// shipped catalogue.
class BasicModeLink {
public:
    explicit BasicModeLink(int replyTimeoutMs = answeredReplyTimeoutMs) : link(fastTiming(replyTimeoutMs))
    {
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) +
                                                  "/assets/files/quarnel.csv");
        manager = std::make_unique<BasicModeManager>(link.driver.get());
        manager->attachToDriver();
    }
    ~BasicModeLink()
    {
        // The driver thread calls the manager: it ends first.
        link.driver->stop(5000);
        manager.reset();
    }

    bool waitForEnd(int timeoutMs) { return link.sink->waitFor(WM_SEQUENCE_ENDED, timeoutMs); }

    // The data bytes of the frames the devices received with this address and control code.
    std::vector<uint8_t> received(uint8_t address, uint8_t control) const
    {
        std::vector<uint8_t> data;
        for (const auto &f : link.devices.received())
            if (f.bytes.size() == 5 && f.bytes[0] == address && f.bytes[1] == control)
                data.push_back(f.bytes[3]);
        return data;
    }

    SerialLink link;
    std::unique_ptr<BasicModeManager> manager;
};

OutstationSimulator::Device device(uint8_t address, OutstationSimulator::DeviceKind kind, uint8_t status1 = 0,
                                   uint8_t status2 = 0)
{
    OutstationSimulator::Device d;
    d.address = address;
    d.kind = kind;
    d.status1 = status1;
    d.status2 = status2;
    return d;
}

} // namespace

TEST(BasicModeEndToEnd, ASetWithAutoStatusReachesTheDevicesLiveState)
{
    BasicModeLink l;
    DynamicEMI *emi = l.link.addEmi(9, "EMI443");
    // Now that its configured half is registered, the device learns its type's aspects.
    emi->reset();
    // The sign shows what it is set to: drive code 2 (the "40" aspect), bright.
    DataPacket status;
    Rs485Encoder(&status).encodeStatusReply(9, false, false, false, false, 1, 0, 2);
    l.link.devices.addDevice(device(9, OutstationSimulator::DeviceKind::emi, status[2], status[3]));
    l.link.start();

    l.manager->sendSet(9, false, false, 1, 2, true);
    ASSERT_TRUE(l.waitForEnd(patientWaitMs));
    EXPECT_EQ(l.manager->getState(), 0u);
    EXPECT_EQ(l.link.devices.countReceived(9, 0x20), 1u);
    EXPECT_EQ(l.link.devices.countReceived(9, 0x22), 1u);
    // The device model takes the status reply after the manager has heard it.
    EXPECT_TRUE(waitUntil([&] { return emi->getStatusAspect() == "40"; }));
    EXPECT_EQ(emi->getSetAspect(), "40");
    EXPECT_FALSE(emi->isAspectNotAsSet());
}

TEST(BasicModeEndToEnd, AMultiMessageToAnEmsCompletesAndIsAcknowledgedEvenAfterALostPart)
{
    MultiMessageEncoder encoder(2);
    encoder.addPage("QUEUE");
    encoder.addPage("AHEAD");
    const std::string data = encoder.encode();
    const Bytes expected(data.begin(), data.end());

    for (bool losePart : {false, true}) {
        SCOPED_TRACE(losePart ? "the second part's acknowledgement lost" : "every part answered");
        // With a lost part the reply time-out must run out once: several seconds, so that only a
        // machine stalled for that long could take an answered part for a lost one.
        BasicModeLink l(losePart ? 6000 : answeredReplyTimeoutMs);
        l.link.devices.addDevice(device(20, OutstationSimulator::DeviceKind::ems));
        if (losePart) {
            l.link.devices.queueShaping(OutstationSimulator::Shaping());
            OutstationSimulator::Shaping drop;
            drop.drop = true;
            l.link.devices.queueShaping(drop);
        }
        l.link.start();

        l.manager->sendMultiMessage(20, "EMS2x12", data, true, true);
        ASSERT_TRUE(l.waitForEnd(patientWaitMs));
        EXPECT_EQ(l.manager->getState(), 0u);
        // The sign holds the whole message, from its first part, once.
        EXPECT_EQ(l.link.devices.completedMultiMessages(20), std::vector<Bytes>{expected});
        EXPECT_EQ(l.link.devices.countReceived(20, 0x22), 1u);
        // With the loss, the driver's restart frame went before the final Complete.
        EXPECT_EQ(l.link.devices.countReceived(20, 0x2C), losePart ? 2u : 1u);
        EXPECT_FALSE(l.link.driver->isMultiMessageRestart());

        DataPacket complete;
        Rs485Encoder(&complete).encodeMultiMessageEnd(
            20, true, calculateCrc12(data.data(), static_cast<int>(data.size())));
        const auto frames = l.link.devices.received();
        const auto last =
            std::find_if(frames.rbegin(), frames.rend(), [](auto &f) { return f.bytes[1] == 0x2C; });
        ASSERT_NE(last, frames.rend());
        EXPECT_EQ(last->bytes, Bytes(complete.getData(), complete.getData() + 5));
    }
}

TEST(BasicModeEndToEnd, SetAllAspectsWalksEveryDriveCodeOfTheType)
{
    // EMI447: amber lanterns only; its amber aspect is the catalogue's very last entry.
    BasicModeLink l;
    l.link.addEmi(9, "EMI447");
    l.link.devices.addDevice(device(9, OutstationSimulator::DeviceKind::emi));
    l.link.start();

    const ConfigurationManager *catalogue = ConfigurationManager::getInstance();
    const int typeId = catalogue->findMatrixIndicator("EMI447")->getId();
    std::vector<uint8_t> pass;
    for (int i = 0; i < catalogue->getAspectDriveCodeCount(); ++i) {
        auto entry = catalogue->getAspectDriveCode(i);
        if (entry->getIndicatorId() != typeId)
            continue;
        if (entry->getDriveCode() == 0 && entry->getAmberLanterns())
            break;
        pass.push_back(static_cast<uint8_t>((entry->getRedLanterns() ? 0x80 : 0) | entry->getDriveCode()));
    }
    ASSERT_EQ(pass.size(), 12u);
    std::vector<uint8_t> expected = pass;
    expected.push_back(0x40);
    for (uint8_t code : pass)
        expected.push_back(static_cast<uint8_t>(code | 0x20));
    expected.push_back(0x60);
    expected.push_back(0x20);

    l.manager->startSetAllAspects(9, "EMI447");
    ASSERT_TRUE(l.waitForEnd(patientWaitMs));
    EXPECT_EQ(l.manager->getState(), 0u);
    EXPECT_EQ(l.received(9, 0x20), expected);
    EXPECT_EQ(l.link.devices.countReceived(9, 0x22), expected.size());
}
