#pragma once
#include "HdlcFixture.h"

#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/hdlc/TPRProcessor.h"
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/SdlcOutstation.h"

#include <atomic>
#include <thread>

// A polled link: the simulator's transponders on the emulated adapter, the 256 stations bound to
// the processor. The adapter's receive time-out and the stations' reply time-out are far longer
// than any delay a busy machine puts on an answer, so that no frame is repeated and no station is
// given up on before its answer comes; a waited-for answer costs only the time it takes. A test
// about the time-outs runs its steps on the fake clock (pollStepOnTheClock).
class LinkFixture : public HdlcFixture {
protected:
    static constexpr uint32_t replyTimeoutMs = 20000;
    static constexpr int lccNumber = 2;

    LinkFixture()
    {
        Configuration::getInstance()->setHDLCRxTimeout(static_cast<int>(replyTimeoutMs));
        Configuration::getInstance()->setFastPollInterDelay(0);
        SecondaryStation::setDefaultReplyTimeout(replyTimeoutMs);
        SecondaryStation::clearBroadcasts();
        m_line.addStation(5, lccNumber);
        m_line.addStation(6, lccNumber);
        EXPECT_TRUE(m_device.open());
        SecondaryStation::setSccDevice(&m_device);
        m_processor.setLccNumber(lccNumber);
        m_lookup.createStations(&m_processor);
    }
    ~LinkFixture() override
    {
        SecondaryStation::setSccDevice(nullptr);
        SecondaryStation::setDefaultReplyTimeout(SecondaryStation::defaultReplyTimeoutMs);
        SecondaryStation::clearBroadcasts();
    }
    SecondaryStation &station(uint8_t address) { return *m_lookup.getStation(address); }
    // Runs poll steps of the station until one lets the driver move on (bounded).
    void pollStep(uint8_t address)
    {
        for (int i = 0; i < 200 && !station(address).poll(); ++i) {
        }
    }
    // pollStep on a thread of its own while the fake clock (installed before the step) is moved
    // on past every receive and reply time-out that the step starts: each wait for an answer that
    // does not come ends as a time-out, however slowly the machine runs the step.
    void pollStepOnTheClock(FakeClock &clock, uint8_t address)
    {
        std::atomic<bool> done{false};
        std::thread poller([&] {
            pollStep(address);
            done = true;
        });
        for (int i = 0; i < 1000 && !done; ++i) {
            clock.advanceMs(replyTimeoutMs + 1);
            waitUntil([&] { return done.load(); }, 20);
        }
        poller.join();
    }
    // The frames the simulator received from the primary, as their control bytes.
    std::vector<uint8_t> controls(uint8_t address) const
    {
        std::vector<uint8_t> out;
        for (const auto &frame : m_line.received()) {
            if (frame.address == address)
                out.push_back(frame.control);
        }
        return out;
    }

    OutstationSimulator m_devices;
    SdlcOutstation m_line{m_devices, SccDevice::defaultDeviceName, "tap"};
    SccDevice m_device{SccDevice::defaultDeviceName, 0, 0, 3, 2, 0, 1};
    SDLCLogger m_sdlcLogger{m_sink};
    RecordingHdlcReceiver m_receiver;
    TPRProcessor m_processor{m_receiver, m_sdlcLogger};
    SlaveLookup m_lookup;
};
