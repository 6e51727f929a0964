#pragma once
#include "HdlcFixture.h"

#include "comms/hdlc/SDLCLogger.h"
#include "comms/hdlc/SccDevice.h"
#include "comms/hdlc/SecondaryStation.h"
#include "comms/hdlc/SlaveLookup.h"
#include "comms/hdlc/TPRProcessor.h"
#include "support/SdlcOutstation.h"

// A polled link: the simulator's transponders on the emulated adapter, the 256 stations bound to
// the processor, short reply time-outs so that a silent station costs little real time.
class LinkFixture : public HdlcFixture {
protected:
    static constexpr uint32_t replyTimeoutMs = 100;
    static constexpr int lccNumber = 2;

    LinkFixture()
    {
        Configuration::getInstance()->setHDLCRxTimeout(50);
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
