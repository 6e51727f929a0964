#include "support/Patience.h"
#include "support/SdlcOutstation.h"
#include "support/SerialLink.h"

#include "comms/hdlc/HDLCDriver.h"
#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/link/IpClientDriver.h"
#include "comms/link/Replayer.h"
#include "comms/manager/BasicModeManager.h"
#include "core/log/LogEntry.h"
#include "core/settings/Messages.h"
#include "modes/ModeMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The mode machine on a pty to the outstation simulator, with the shipped catalogue and an EMI at
// address 9 that answers.
class ModeMachineTest : public testing::Test {
protected:
    ModeMachineTest() : link(options())
    {
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) +
                                                  "/assets/files/quarnel.csv");
        link.addEmi(9, "EMI447");
        OutstationSimulator::Device emi;
        emi.address = 9;
        emi.kind = OutstationSimulator::DeviceKind::emi;
        link.devices.addDevice(emi);
        ModeMachine::Links links;
        links.receiver = link.receiver.get();
        links.mainEvent = &link.settingsEvent;
        links.mainWindow = link.sink.get();
        machine = std::make_unique<ModeMachine>(links, [this] { ++epochs; });
    }
    ~ModeMachineTest() override { machine.reset(); }

    static SerialLink::Options options()
    {
        SerialLink::Options o;
        // The adapter of LCC mode waits for its echo and its replies as patiently as the serial link.
        o.timing +=
            "StatusReplyDelay=20\nSetAllAspectsInterDelay=50\nHDLCRxTimeout=5000\nHDLCTxTimeout=5000\n";
        return o;
    }

    SerialLink link;
    std::unique_ptr<ModeMachine> machine;
    int epochs = 0;
};

TEST_F(ModeMachineTest, TprModeRunsTheBasicManagerOverTheSerialDriver)
{
    std::string error;
    ASSERT_TRUE(machine->enter(modeTpr, error)) << error;
    EXPECT_EQ(machine->mode(), modeTpr);
    ASSERT_NE(machine->driver(), nullptr);
    EXPECT_EQ(machine->manager(), &machine->basicManager());
    EXPECT_EQ(Configuration::getInstance()->getMode(), modeTpr);

    machine->basicManager().sendStatusRequest(9);
    ASSERT_TRUE(link.sink->waitFor(WM_SEQUENCE_ENDED, patientWaitMs));
    EXPECT_EQ(link.devices.countReceived(9, 0x22), 1u);

    machine->leave();
    EXPECT_EQ(machine->mode(), modeOff);
    EXPECT_EQ(machine->previousMode(), modeTpr);
    // OFF runs the replayer.
    EXPECT_NE(dynamic_cast<Replayer *>(machine->driver()), nullptr);
    EXPECT_EQ(machine->manager(), nullptr);
    EXPECT_FALSE(machine->ipLink());
}

// Leaving while a multi-step run is under way ends the run before its driver goes: the manager
// is idle and holds no driver, and the run sends nothing more.
TEST_F(ModeMachineTest, LeavingMidRunAbortsTheRunBeforeTheDriverGoes)
{
    std::string error;
    ASSERT_TRUE(machine->enter(modeTpr, error));
    machine->basicManager().startSetAllAspects(9, "EMI447");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
    while (link.devices.countReceived(9, 0x20) < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(link.devices.countReceived(9, 0x20), 2u);

    machine->leave();
    EXPECT_EQ(machine->basicManager().getState(), 0u);
    // What the driver wrote before it went reaches the device.
    const std::size_t written = link.logged(LogEntry::transmitted);
    ASSERT_TRUE(waitUntil([&] { return link.devices.receivedCount() == written; }));
    // Anything the manager would still do goes nowhere (and touches no deleted driver).
    machine->basicManager().sendStatusRequest(9);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(link.devices.receivedCount(), written);
    EXPECT_EQ(link.logged(LogEntry::transmitted), written);

    // The next mode starts clean.
    ASSERT_TRUE(machine->enter(modeTpr, error));
    machine->basicManager().sendStatusRequest(9);
    link.sink->clear();
    ASSERT_TRUE(link.sink->waitFor(WM_SEQUENCE_ENDED, patientWaitMs));
}

// A machine given no adapter and no interpreter refuses those modes and keeps the running one.
TEST_F(ModeMachineTest, EveryChangeStartsANewEpochAndLinksWithoutTheirObjectsAreRefused)
{
    std::string error;
    ASSERT_TRUE(machine->enter(modeMonitor5Byte, error));
    const int afterEntry = epochs;
    EXPECT_GE(afterEntry, 1);
    for (int mode :
         {modeLcc, modeMonitorHdlc, modeDiagnostic, modeTest, modeScript, modeIpScript, modeTerminal}) {
        error.clear();
        EXPECT_FALSE(machine->enter(mode, error)) << mode;
        const bool hdlc = mode == modeLcc || mode == modeMonitorHdlc;
        EXPECT_EQ(error, hdlc ? ModeMachine::noAdapterText : ModeMachine::notBuiltText);
        EXPECT_EQ(machine->mode(), modeMonitor5Byte) << "a refused entry leaves the running mode alone";
    }
    machine->leave();
    EXPECT_GT(epochs, afterEntry);
    EXPECT_EQ(machine->mode(), modeOff);
}

// The leave step stops the broadcaster whoever started it (the end of an IP script run starts it
// again), not only when the mode's own entry did.
TEST_F(ModeMachineTest, LeavingStopsTheBroadcasterWhoeverStartedIt)
{
    IpClientDriver broadcaster(nullptr, nullptr, nullptr);
    ModeMachine::Links links;
    links.receiver = link.receiver.get();
    links.mainEvent = &link.settingsEvent;
    links.mainWindow = link.sink.get();
    links.ipBroadcaster = &broadcaster;
    machine = std::make_unique<ModeMachine>(links, nullptr);
    std::string error;
    ASSERT_TRUE(machine->enter(modeTpr, error)) << error;
    ASSERT_TRUE(broadcaster.start(0));
    machine->leave();
    EXPECT_FALSE(broadcaster.isRunning());
    machine.reset();
}

// LCC polling: the driver takes its settings and the LCC number at the start that follows a choice
// of stations, and only then; every start links each station anew.
TEST_F(ModeMachineTest, PollingTakesItsSettingsAtTheStartAfterAChoiceOfStations)
{
    constexpr uint8_t station = 5;
    constexpr uint8_t snrmPoll = 0x93;
    SdlcOutstation line(link.devices, SccDevice::defaultDeviceName);
    line.addStation(station, 2);
    SccDevice adapter(SccDevice::defaultDeviceName, 0, 0, 3, 0, 0, 1);
    SDLCLogger frameLog(nullptr);
    SlaveLookup stations;
    struct Attached {
        explicit Attached(SccDevice *device) { SecondaryStation::setSccDevice(device); }
        ~Attached() { SecondaryStation::setSccDevice(nullptr); }
    } attached(&adapter);
    ModeMachine::Links links;
    links.receiver = link.receiver.get();
    links.mainEvent = &link.settingsEvent;
    links.mainWindow = link.sink.get();
    links.scc = &adapter;
    links.sdlcLogger = &frameLog;
    links.sdlcStations = &stations;
    machine = std::make_unique<ModeMachine>(links, nullptr);
    auto snrms = [&] {
        const auto frames = line.received();
        return std::count_if(frames.begin(), frames.end(), [](const SdlcOutstation::Received &r) {
            return r.address == station && r.control == snrmPoll;
        });
    };
    Configuration *settings = Configuration::getInstance();
    settings->setFastPollInterDelay(7);
    std::string error;
    ASSERT_TRUE(machine->enter(modeLcc, error)) << error;
    machine->chooseStations(2, {station});
    ASSERT_TRUE(machine->startPolling(2));
    HDLCDriver *driver = machine->hdlcDriver();
    EXPECT_EQ(driver->getPollDelay(), 7u);
    EXPECT_EQ(driver->getLccNumber(), 2);
    ASSERT_TRUE(line.waitForConnected(station));

    // Started again without a new choice: the driver keeps what it took; the station links anew.
    settings->setFastPollInterDelay(3);
    machine->stopPolling(2000);
    const auto linkedBefore = snrms();
    ASSERT_TRUE(machine->startPolling(4));
    EXPECT_EQ(driver->getPollDelay(), 7u);
    EXPECT_EQ(driver->getLccNumber(), 2);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
    while (snrms() == linkedBefore && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(snrms(), linkedBefore);

    // After a new choice the next start takes the settings of that moment.
    machine->chooseStations(3, {station});
    EXPECT_FALSE(machine->pollActive());
    ASSERT_TRUE(machine->startPolling(3));
    EXPECT_EQ(driver->getPollDelay(), 3u);
    EXPECT_EQ(driver->getLccNumber(), 3);
    machine.reset();
}

} // namespace
