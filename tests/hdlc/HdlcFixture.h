#pragma once
#include "comms/hdlc/SDLCFrame.h"
#include "comms/link/FrameReceiver.h"
#include "configuration/COBS.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "statistics/HDLCStatistics.h"
#include "support/RecordingSink.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

// The HDLC messages a link hands on, in order.
class RecordingHdlcReceiver : public FrameReceiver {
public:
    struct Message {
        ByteSequence bytes;
        int lcc;
        bool sent;
        bool toSite;
    };

    void frameSent(const SentFrame &) override {}
    void frameReceived(const ReceivedFrame &) override {}
    void hdlcMessageSent(const ByteSequence &message, int lcc, const DateTimestamp &) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back({message, lcc, true, lcc >= 0});
    }
    void hdlcMessageReceived(const ByteSequence &message, int lcc, bool toSite,
                             const DateTimestamp &) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back({message, lcc, false, toSite});
    }
    std::vector<Message> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::vector<Message> received() const
    {
        std::vector<Message> out;
        for (const Message &m : messages()) {
            if (!m.sent)
                out.push_back(m);
        }
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};

// What must not wait (a stop, the monitor's read) is measured against a wait that lasts a minute,
// guardedWaitMs: had it waited that out, it would run into promptMs, the drivers' stop time-out,
// which it keeps far within however busy the machine when nothing holds it up.
constexpr uint32_t guardedWaitMs = 60000;
constexpr long long promptMs = 5000;

// A program folder of its own, fresh statistics and settings, and a recording main window.
class HdlcFixture : public ::testing::Test {
protected:
    HdlcFixture()
    {
        resetSingletons();
        Signaller::setSink(m_sink);
    }
    ~HdlcFixture() override
    {
        Signaller::setSink(nullptr);
        resetSingletons();
    }
    static void resetSingletons()
    {
        HDLCStatistics::destroyInstance();
        Configuration::destroyInstance();
        COBS::destroyInstance();
    }
    static uint64_t lineCount(uint8_t address, int code)
    {
        return HDLCStatistics::getInstance()->getCount(address, code);
    }

    TempProgramFolder m_folder;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
};

// A received frame as the adapter delivers it (no FCS; the frame adds it).
inline SDLCFrame receivedFrame(const ByteSequence &bytes)
{
    return SDLCFrame(bytes, false);
}
