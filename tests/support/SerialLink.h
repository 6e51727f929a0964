#pragma once
#include "support/FakeSerialLine.h"
#include "support/LinkSite.h"
#include "support/LogDescriptions.h"
#include "support/OutstationSimulator.h"
#include "support/RecordingManager.h"
#include "support/RecordingSink.h"
#include "support/SerialOutstation.h"
#include "support/TempProgramFolder.h"

#include "comms/link/Rs485Driver.h"
#include "comms/link/SettingsEvent.h"
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/Logger.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "devices/DynamicEMI.h"
#include "devices/StaticEMI.h"
#include "session/TrafficReceiver.h"
#include "statistics/CommsStatistics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A serial link for an integration test: a temporary program folder whose quarnel.ini points
// port 7 at the outstation simulator's pty (or at a fake line, or at a path of the test's choice),
// fresh settings, statistics and site singletons, a logger and the traffic receiver, the RS485 driver and a
// recording manager as its listener. The driver is started by start(); everything is stopped and the
// singletons destroyed at the end.
class SerialLink {
public:
    static constexpr int port = 7;
    // The time-outs of a link whose devices answer: far beyond how long a loaded machine holds a
    // thread, so that a late reply is never taken for a lost one (and sent again), nor a frame cut
    // while its bytes are on their way. They cost nothing while the answers come. A test about a
    // time-out sets its own, or runs on a FakeClock.
    static constexpr int replyTimeoutMs = 10000;
    static constexpr int interCharacterTimeoutMs = 1000;

    struct Options {
        // Extra ini lines for [Serial], [Timing] and [Broadcasts]; the defaults suit a fast test.
        std::string serial = "CommsMode=RS485\nBaudRate=115200\nParity=EVEN\nStopBits=1\n";
        std::string timing = "SerialRetries=2\nSerialReplyTimeout=" + std::to_string(replyTimeoutMs) +
                             "\nInterCharacterTimeout=" + std::to_string(interCharacterTimeoutMs) +
                             "\nInterPacketDelay=2\n";
        std::string broadcasts = "FlasherSyncBroadcast=off\nLuminanceBroadcast=off\n";
        // Empty: the simulator's link; otherwise the path port 7 maps to.
        std::string portPath;
        // Drive a fake line instead of the operating system's port.
        bool fakeLine = false;
    };

    SerialLink() : SerialLink(Options()) {}
    explicit SerialLink(const Options &options)
    {
        destroySingletons();
        sink = std::make_shared<RecordingSink>();
        Signaller::setSink(sink);
        if (!options.fakeLine && options.portPath.empty())
            outstation = std::make_unique<SerialOutstation>(devices, folder.path());
        std::string path = options.portPath;
        if (path.empty())
            path = outstation ? outstation->linkPath() : (folder.path() / "fake-tty").string();
        std::ofstream ini(folder.path() / Configuration::fileName, std::ios::binary);
        ini << "[Serial]\nPort=" << port << "\n"
            << options.serial << "[Timing]\n"
            << options.timing << "[Broadcasts]\n"
            << options.broadcasts << "[Ports]\nCOM" << port << "=" << path << "\n";
        ini.close();
        Configuration::getInstance();
        logger = std::make_unique<Logger>(nullptr, nullptr, nmcs2Describer());
        std::unique_ptr<platform::SerialLine> line;
        if (options.fakeLine) {
            auto fakeOwned = std::make_unique<FakeSerialLine>();
            fake = fakeOwned.get();
            line = std::move(fakeOwned);
        }
        receiver = std::make_unique<TrafficReceiver>(logger.get());
        replaceDriver(std::move(line));
    }

    ~SerialLink()
    {
        if (driver)
            driver->stop(5000);
        driver.reset();
        manager.reset();
        outstation.reset();
        receiver.reset();
        logger.reset();
        Signaller::setSink(nullptr);
        destroySingletons();
    }

    SerialLink(const SerialLink &) = delete;
    SerialLink &operator=(const SerialLink &) = delete;

    // A driver (and its manager) over the given line (null: the operating system's port), which
    // hands what it receives to the receiver, or to none; before start(), in place of the one made.
    void replaceDriver(std::unique_ptr<platform::SerialLine> line, bool toReceiver = true)
    {
        manager.reset();
        driver = std::make_unique<Rs485Driver>(toReceiver ? receiver.get() : nullptr, &settingsEvent, nullptr,
                                               std::move(line));
        manager = std::make_unique<RecordingManager>(driver.get());
        manager->attachToDriver();
    }

    // Starts the driver and waits until it has applied its settings (the port is open); false, a
    // failure of the test, when it did not.
    bool start(int priority = 0)
    {
        driver->start(priority);
        if (settingsEvent.wait(driver->applySettingsAndSignal(), patientWaitMs))
            return true;
        ADD_FAILURE() << "the driver did not apply its settings";
        return false;
    }

    // An EMI configured at an address of transponder 0 of LCC 0, as a configuration file makes it.
    // The site model never deletes its devices; the link keeps them until the end.
    DynamicEMI *addEmi(uint8_t address, const std::string &mnemonic = "EMI")
    {
        std::shared_ptr<Transponder> transponder = linksite::transponder();
        auto description = std::make_unique<StaticEMI>(transponder.get(), address, "", 0, mnemonic, "");
        auto device = std::make_unique<DynamicEMI>(transponder.get(), address);
        transponder->addStaticSign(description.get());
        transponder->addDynamicSign(device.get());
        DynamicEMI *live = device.get();
        keptStatics.push_back(std::move(description));
        keptDevices.push_back(std::move(device));
        return live;
    }

    // Entries the logger holds, by direction.
    std::size_t logged(int direction) const
    {
        std::size_t n = 0;
        for (const auto &entry : logger->getHistory())
            n += entry->getDirection() == direction;
        return n;
    }

    static CommsStatistics &statistics() { return *CommsStatistics::getInstance(); }

    static void destroySingletons() { linksite::destroySingletons(); }

    // Destroyed last: the site model may hold them until its singleton goes.
    std::vector<std::unique_ptr<StaticSign>> keptStatics;
    std::vector<std::unique_ptr<DynamicSign>> keptDevices;
    TempProgramFolder folder;
    OutstationSimulator devices;
    std::unique_ptr<SerialOutstation> outstation;
    std::shared_ptr<RecordingSink> sink;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<TrafficReceiver> receiver;
    SettingsEvent settingsEvent;
    FakeSerialLine *fake = nullptr;
    std::unique_ptr<Rs485Driver> driver;
    std::unique_ptr<RecordingManager> manager;
};
