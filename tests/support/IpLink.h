#pragma once
#include "support/FakeClock.h"
#include "support/IpOutstation.h"
#include "support/LinkSite.h"
#include "support/LogDescriptions.h"
#include "support/OutstationSimulator.h"
#include "support/Patience.h"
#include "support/RecordingManager.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"

#include "comms/link/IPPacketLogger.h"
#include "comms/link/IpProcessor.h"
#include "comms/link/IpSecondaryStation.h"
#include "comms/link/Socket.h"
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

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// An IP link for an integration test: a temporary program folder (with the built Halvern library
// unless the test leaves it out) and its quarnel.ini, fresh singletons, a logger, the traffic
// receiver, the IP packet log and the IP processor, outstations of the simulator on loopback
// ports, and stations made on request with a recording manager as each one's listener. Everything
// is stopped and the singletons destroyed at the end.
class IpLink {
public:
    struct Options {
        // A reply time-out far beyond any delay that a busy machine puts on the outstation's
        // answer, so that a request is never repeated or given up before its reply; a test about
        // the time-out sets its own (or runs on the fake clock).
        std::string timing = "IPRetries=0\nIPReplyTimeout=20000\nKeepAliveTimeout=0\n";
        std::string broadcasts = "FlasherSyncBroadcast=off\nLuminanceBroadcast=off\nIPBroadcastMethod=udp\n";
        // The tester's program folder holds the Halvern library.
        bool halvern = true;
        // Installs a fake monotonic clock for the whole link (time-outs and back-offs).
        bool fakeClock = false;
        // Outstations made, one device each at addresses 1, 2, ...
        int outstations = 1;
    };

    IpLink() : IpLink(Options()) {}
    explicit IpLink(const Options &options)
    {
        socketStartup(0x0202);
        destroySingletons();
        if (options.fakeClock)
            clock = std::make_unique<FakeClock>();
        if (options.halvern)
            folder.installHalvern();
        sink = std::make_shared<RecordingSink>();
        Signaller::setSink(sink);
        std::ofstream ini(folder.path() / Configuration::fileName, std::ios::binary);
        // A group port of this process's own: tests run side by side in one network namespace.
        multicastPort = static_cast<uint16_t>(20000 + ::getpid() % 30000);
        ini << "[Timing]\n"
            << options.timing << "[Broadcasts]\nMulticastAddress=" << multicastGroup << ":" << multicastPort
            << "\n"
            << options.broadcasts;
        ini.close();
        Configuration::getInstance();
        logger = std::make_unique<Logger>(nullptr, nullptr, nmcs2Describer());
        receiver = std::make_unique<TrafficReceiver>(logger.get());
        packetLogger = std::make_unique<IPPacketLogger>(sink);
        processor = std::make_unique<IpProcessor>(receiver.get(), packetLogger.get());
        for (int i = 0; i < options.outstations; ++i) {
            const uint8_t address = static_cast<uint8_t>(i + 1);
            OutstationSimulator::Device device;
            device.address = address;
            devices.addDevice(device);
            outstations.push_back(
                std::make_unique<IpOutstation>(devices, address, HalvernFrames::builtLibrary()));
        }
        devices.setTurnaroundMs(0);
    }

    ~IpLink()
    {
        for (auto &station : stations)
            station->stop(5000);
        stations.clear();
        managers.clear();
        outstations.clear();
        processor.reset();
        packetLogger.reset();
        receiver.reset();
        logger.reset();
        Signaller::setSink(nullptr);
        destroySingletons();
        clock.reset();
    }

    IpLink(const IpLink &) = delete;
    IpLink &operator=(const IpLink &) = delete;

    static constexpr const char *multicastGroup = "224.0.0.12";
    std::string multicastAddress() const
    {
        return std::string(multicastGroup) + ":" + std::to_string(multicastPort);
    }

    std::string address(int outstation = 0) const { return outstations.at(outstation)->addressText(); }

    // A started station on the outstation's address (a dual one when second is given), with its
    // listening manager; connected when asked, waiting (real time, bounded) for the connection.
    IpSecondaryStation *addStation(int outstation = 0, bool connect = true, int second = -1)
    {
        if (second >= 0)
            stations.push_back(std::make_unique<IpSecondaryStation>(address(outstation), address(second),
                                                                    processor.get(), nullptr, sink.get()));
        else
            stations.push_back(std::make_unique<IpSecondaryStation>(address(outstation), processor.get(),
                                                                    nullptr, sink.get()));
        IpSecondaryStation *station = stations.back().get();
        managers.push_back(std::make_unique<RecordingManager>(station, ltIP));
        managers.back()->attachToDriver();
        station->start(0);
        if (connect) {
            station->connect();
            IpOutstation &peer = *outstations.at(outstation);
            waitUntil([&] { return station->isMainConnected() && peer.isConnected(); });
        }
        return station;
    }
    RecordingManager &manager(int station = 0) { return *managers.at(station); }

    // An EMI configured under the outstation's address, as an IP configuration file makes it.
    DynamicEMI *addEmi(int outstation = 0)
    {
        std::shared_ptr<Transponder> transponder = linksite::transponder();
        const std::string name = address(outstation);
        auto description =
            std::make_unique<StaticEMI>(transponder.get(), "M1/1234A", sfEMI, "EMI442", "1", name);
        auto device = std::make_unique<DynamicEMI>(transponder.get(), name, false);
        transponder->addStaticSignByName(description.get());
        transponder->addDynamicSignByName(device.get());
        DynamicEMI *live = device.get();
        keptStatics.push_back(std::move(description));
        keptDevices.push_back(std::move(device));
        return live;
    }

    // Sends a plain IP message from the station's manager to the outstation's address.
    void request(const std::vector<uint8_t> &message, int station = 0, int outstation = 0)
    {
        DataPacket packet(message.data(), static_cast<int>(message.size()));
        stations.at(station)->send(packet, true, address(outstation));
    }

    // Moves the fake clock on and has every station (and each thread in wakeOnAdvance) look at it.
    void advanceMs(uint64_t ms)
    {
        clock->advanceMs(ms);
        for (auto &station : stations)
            station->wakeUp();
        for (const auto &wake : wakeOnAdvance)
            wake();
    }

    // Returns once the thread of a station (of one address) has stepped its connection after this
    // call, so that whatever it arms after an event the test saw (a keep-alive, a reply time-out)
    // is armed before the test moves the fake clock. The manager timer, started to run out at
    // once, is looked at after each step: the second expiry comes after a whole pass.
    bool passOf(int station = 0)
    {
        for (int i = 0; i < 2; ++i) {
            const std::size_t expired = manager(station).count(RecordingManager::Call::timerExpired);
            stations.at(station)->startTimer(0);
            if (!manager(station).waitFor(RecordingManager::Call::timerExpired, expired + 1))
                return false;
        }
        return true;
    }

    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = patientWaitMs)
    {
        return ::waitUntil(condition, timeoutMs);
    }

    static CommsStatistics &statistics() { return *CommsStatistics::getInstance(); }

    static void destroySingletons() { linksite::destroySingletons(); }

    uint16_t multicastPort = 0;
    std::unique_ptr<FakeClock> clock;
    // Threads other than the stations that sleep on the fake clock (a broadcaster's wakeUp).
    std::vector<std::function<void()>> wakeOnAdvance;
    std::vector<std::unique_ptr<StaticSign>> keptStatics;
    std::vector<std::unique_ptr<DynamicSign>> keptDevices;
    TempProgramFolder folder;
    OutstationSimulator devices;
    std::vector<std::unique_ptr<IpOutstation>> outstations;
    std::shared_ptr<RecordingSink> sink;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<TrafficReceiver> receiver;
    std::unique_ptr<IPPacketLogger> packetLogger;
    std::unique_ptr<IpProcessor> processor;
    std::vector<std::unique_ptr<RecordingManager>> managers;
    std::vector<std::unique_ptr<IpSecondaryStation>> stations;
};
