// The site model under its real threads: driver threads hand frames in while the GUI thread resets,
// clears and closes the site. Run under AddressSanitizer (no freed transponder or LCC is touched)
// and ThreadSanitizer (no race, no lock-order inversion).
#include "SiteFixture.h"
#include "support/Patience.h"

#include "comms/codec/CIMessageCode.h"
#include "configuration/LCC.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/StaticEMI.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int RS485 = 0;
constexpr int IP = 2;
constexpr int HDLC = 3;
const std::string station = "10.0.0.5:4000";

// Holds its handler until released, then looks itself up through its transponder.
class BlockingSign : public RecordingDynamicSign {
public:
    using RecordingDynamicSign::RecordingDynamicSign;

    void processRs485Message(const DataPacket *packet, int linkType, DateTimestamp timestamp) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [this] { return m_released; });
        }
        m_foundSelf = static_cast<Transponder *>(getTransponder())->getDynamicSign(getAddress()) == this;
        RecordingDynamicSign::processRs485Message(packet, linkType, timestamp);
    }
    void waitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs), [this] { return m_entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::atomic<bool> m_foundSelf{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

// The transponder 0 of LCC 0 as a driver finds it, or null.
std::shared_ptr<Transponder> transponderZero()
{
    const std::shared_ptr<LCC> lcc = COBS::getInstance()->getLCC(0);
    return lcc ? lcc->getTransponder(0) : nullptr;
}

TEST_F(SiteTest, ClearingAndClosingWhileADriverIsInsideATransponderFreesNothingItUses)
{
    COBS *cobs = COBS::getInstance();
    cobs->addLCC(0, "UNKNOWN");
    cobs->getLCC(0)->addTransponder(0, "UNKNOWN");
    std::shared_ptr<Transponder> tpr = transponderZero();
    BlockingSign device(tpr.get(), 0x21);
    tpr->addDynamicSign(&device);
    std::weak_ptr<Transponder> watch = tpr;
    tpr.reset();

    std::thread driver([] {
        const DataPacket frame = SiteTest::serialFrame(0x21, 0x22, 0, 0);
        if (const std::shared_ptr<Transponder> t = transponderZero())
            t->processRs485Message(&frame, RS485, DateTimestamp());
    });
    device.waitEntered();
    cobs->getLCC(0)->clear();
    EXPECT_EQ(transponderZero(), nullptr);
    cobs->close();
    EXPECT_EQ(cobs->getLCC(0), nullptr);
    device.release();
    driver.join();

    EXPECT_TRUE(device.m_foundSelf);
    EXPECT_EQ(device.callCount(), 1u);
    // The driver let go: the transponder is gone now.
    EXPECT_TRUE(watch.expired());
}

TEST_F(SiteTest, DriversKeepDispatchingWhileTheGuiResetsReloadsAndClosesTheSite)
{
    COBS *cobs = COBS::getInstance();
    Configuration::getInstance()->setIPBroadcastMethod(1);
    // Devices live until the program ends: every generation made here is kept to the end.
    std::vector<std::unique_ptr<StaticSign>> configured;
    std::vector<std::unique_ptr<DynamicSign>> live;
    auto load = [&] {
        if (!cobs->getLCC(0))
            cobs->addLCC(0, "UNKNOWN");
        const std::shared_ptr<LCC> lcc = cobs->getLCC(0);
        if (!lcc)
            return;
        lcc->addTransponder(0, "UNKNOWN");
        const std::shared_ptr<Transponder> tpr = lcc->getTransponder(0);
        configured.push_back(std::make_unique<StaticEMI>(tpr.get(), 0x10, "M1/1234A", sfEMI, "EMI442", "1"));
        tpr->addStaticSign(configured.back().get());
        live.push_back(std::make_unique<DynamicEMI>(tpr.get(), 0x10));
        tpr->addDynamicSign(live.back().get());
        live.push_back(std::make_unique<DynamicEMS>(tpr.get(), 0x11));
        tpr->addDynamicSign(live.back().get());
        live.push_back(std::make_unique<RecordingDynamicSign>(tpr.get(), station));
        tpr->addDynamicSignByName(live.back().get());
    };
    load();

    std::atomic<bool> stop{false};
    std::atomic<int> dispatched{0};
    // The drivers dispatch in bursts with a short rest between them: a thread that runs flat out is
    // often stopped by a busy machine inside a transponder's lock, and the window thread, which
    // needs that lock, then waits for the driver's next turn, round after round.
    const auto rest = [](int i) {
        if (i % 32 == 31)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    auto serialDriver = [&] {
        const DataPacket frames[] = {serialFrame(0x10, 0x20, 0, 0x03),    serialFrame(0x10, 0x21, 0xFF, 0xFC),
                                     serialFrame(0x10, 0x23, 0x00, 0x03), serialFrame(0x11, 0x22, 0, 0),
                                     serialFrame(255, 0x2A, 1, 0x40),     serialFrame(255, 0x27, 1, 0)};
        for (int i = 0; !stop; ++i) {
            if (const std::shared_ptr<Transponder> t = transponderZero()) {
                t->processRs485Message(&frames[i % 6], RS485, DateTimestamp());
                ++dispatched;
            }
            rest(i);
        }
    };
    auto ipStation = [&] {
        const DataPacket messages[] = {ipMessage({0x22, 0, 0}), ipMessage({0x26, 1, 0}),
                                       ipMessage({0x2A, 1, 9})};
        for (int i = 0; !stop; ++i) {
            if (const std::shared_ptr<Transponder> t = transponderZero()) {
                t->processIpMessage(station, &messages[i % 3], IP, DateTimestamp());
                ++dispatched;
            }
            rest(i);
        }
    };
    auto hdlcDriver = [&] {
        const ByteSequence messages[] = {{0, 2, CI_FAULT_REPORT, 3, 0x10, 3, 0x22, 1, 0, 0, 2, 0, 1},
                                         {0, 2, CI_DEVICE_STATUS_DATA, 0x10, 1, 2, 0x11, 3, 4},
                                         {255, 2, CI_UPDATE_TIME, 1, 2, 3}};
        for (int i = 0; !stop; ++i) {
            if (const std::shared_ptr<LCC> lcc = cobs->getLCC(0)) {
                lcc->processHDLCMessage(messages[i % 3], HDLC, DateTimestamp());
                ++dispatched;
            }
            rest(i);
        }
    };
    std::vector<std::thread> drivers;
    drivers.emplace_back(serialDriver);
    drivers.emplace_back(ipStation);
    drivers.emplace_back(hdlcDriver);

    // The GUI thread: mode entries, reads of the status window, failed loads and closed sites. Each
    // round begins once a driver has dispatched since the last, so that on a busy machine too the
    // drivers work between the rounds.
    for (int round = 0; round < 150; ++round) {
        const int before = dispatched.load();
        if (!waitUntil([&] { return dispatched.load() > before; })) {
            ADD_FAILURE() << "no driver dispatched in round " << round;
            break;
        }
        cobs->reset();
        if (const std::shared_ptr<Transponder> t = transponderZero()) {
            std::string text;
            bool valid = false;
            t->getMainsText(text);
            (void)t->getLuminanceText();
            (void)t->getIpLuminanceText(station);
            t->isMessageValid(0x10, 0x23, valid);
            (void)t->isDeviceConfigured(0x10);
            if (auto *emi = dynamic_cast<DynamicEMI *>(t->getDynamicSign(0x10)))
                (void)emi->getStatusAspectText();
        }
        switch (round % 3) {
        case 0:
            if (const std::shared_ptr<LCC> lcc = cobs->getLCC(0))
                lcc->clear();
            break;
        case 1:
            cobs->close();
            break;
        default:
            if (const std::shared_ptr<Transponder> t = transponderZero())
                t->clear();
            break;
        }
        load();
    }
    stop = true;
    for (std::thread &driver : drivers)
        driver.join();
    EXPECT_GT(dispatched.load(), 0);
    cobs->close();
}

} // namespace
