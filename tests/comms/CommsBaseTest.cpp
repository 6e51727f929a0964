/*
 * Exercises the comms driver and manager base classes without any real link. IdleDriver is a
 * driver whose run does nothing, so a test can drive its timer and listener calls by hand.
 * SendRecordingDriver keeps what a manager hands to send and setRetries. LinkManager shows whether
 * a manager built for a link type owns an encoder. RecordingManager, attached as the driver's
 * listener, records each callback so the tests can count which notifications arrive.
 */
#include "support/RecordingManager.h"

#include "comms/link/CommsDriver.h"
#include "comms/codec/Rs485Encoder.h"

#include <gtest/gtest.h>

namespace {

using Call = RecordingManager::Call;

// A driver of no link: the base's behaviour, with its timer driven by the test.
class IdleDriver : public CommsDriver {
public:
    IdleDriver() : CommsDriver(nullptr, nullptr) {}
    // Stops the driver from the derived destructor, while this class's override of run still
    // exists.
    ~IdleDriver() override { stopAndWait(); }

protected:
    int run() override { return 0; }
};

// Remembers what a manager handed it.
class SendRecordingDriver : public IdleDriver {
public:
    // Overwrites the last packet and settings on each call and counts the calls, so a test can
    // check both how many sends happened and what the latest one carried.
    void send(const DataPacket &packet, bool expectReply, const std::string &addressText) override
    {
        sent = packet;
        this->expectReply = expectReply;
        this->addressText = addressText;
        ++sends;
    }
    void setRetries(int retries) override { this->retries = retries; }

    DataPacket sent;
    bool expectReply = false;
    std::string addressText;
    int sends = 0;
    // Starts at -1 so a test can tell a setRetries that never arrived from a retry count of zero.
    int retries = -1;
};

// A manager of any link type that exposes its encoder.
class LinkManager : public RecordingManager {
public:
    LinkManager(CommsDriver *driver, LinkType type) : RecordingManager(driver, type) {}
    bool hasEncoder() const { return getEncoder() != nullptr; }
    // Precondition: the link type must have an encoder, which the tests below show is true only
    // for RS485 and IP. The request is encoded into the manager's encoder and then sent with a
    // reply expected.
    void statusRequest(uint8_t address)
    {
        getEncoder()->encodeStatusRequest(address);
        sendPacket(true);
    }
};

} // namespace

TEST(CommsDriverTest, ManagerTimerFiresOncePerStartAndNotAfterStop)
{
    IdleDriver driver;
    driver.checkTimer(); // never started: nothing, and no listener needed

    driver.startTimer(0);
    driver.checkTimer(); // expired, no listener: stopped quietly
    // The listener is attached only after the expired timer was stopped, so the next check finds
    // nothing running and the count stays 0.
    RecordingManager manager(&driver);
    manager.attachToDriver();
    driver.checkTimer();
    EXPECT_EQ(manager.count(Call::timerExpired), 0u);

    // A restart with a listener fires exactly once. The first check reports the expiry and stops
    // the timer, so the second check finds it idle.
    driver.startTimer(0);
    driver.checkTimer();
    driver.checkTimer();
    EXPECT_EQ(manager.count(Call::timerExpired), 1u);

    // A long timer that is stopped before it expires never reaches the listener.
    driver.startTimer(60000);
    driver.stopTimer();
    driver.checkTimer();
    EXPECT_EQ(manager.count(Call::timerExpired), 1u);
}

TEST(CommsDriverTest, BaseDefaultsAreHarmless)
{
    IdleDriver driver;
    RecordingManager manager(&driver);
    manager.attachToDriver();
    EXPECT_EQ(driver.getListener(), &manager);

    const uint8_t bytes[] = {1, 2, 3};
    DataPacket packet(bytes, 3);
    // out starts with two bytes. The base getLastReceived and getLastSent leave it as it was, as
    // its length of 2 afterwards shows.
    DataPacket out(bytes, 2);
    driver.getLastReceived(out);
    driver.getLastSent(out);
    EXPECT_EQ(out.getLength(), 2);
    EXPECT_FALSE(driver.hadLineError());
    EXPECT_FALSE(driver.isMultiMessageRestart());
    EXPECT_EQ(driver.applySettingsAndSignal(), 0u);

    driver.onUnsolicitedMessage(packet);
    ASSERT_EQ(manager.count(Call::unsolicited), 1u);
    EXPECT_EQ(manager.packets(Call::unsolicited)[0].getLength(), 3);

    driver.notifyPacketSent();
    driver.notifyReplyFailed();
    driver.notifyBroadcastSent();
    driver.notifyReplyReceived(packet);
    // One unsolicited record plus the four notifications make five, so each notify reaches the
    // listener once.
    EXPECT_EQ(manager.records().size(), 5u);

    // With the listener cleared, notifications are dropped rather than recorded.
    driver.setListener(nullptr);
    driver.notifyReplyFailed();
    EXPECT_EQ(manager.records().size(), 5u);
}

TEST(CommsManagerTest, EncoderOnlyForFiveByteLinksAndSendsNeedADriver)
{
    EXPECT_TRUE(LinkManager(nullptr, ltRS485).hasEncoder());
    EXPECT_TRUE(LinkManager(nullptr, ltIP).hasEncoder());
    EXPECT_FALSE(LinkManager(nullptr, ltRS232).hasEncoder());
    EXPECT_FALSE(LinkManager(nullptr, ltRS232HDLC).hasEncoder());

    // With no driver, every call still runs without effect: the request goes nowhere,
    // applyDriverSettings gives 0 and auto-step keeps its own flag.
    LinkManager alone(nullptr, ltRS485);
    alone.statusRequest(3); // goes nowhere
    alone.setRetries(4);
    EXPECT_EQ(alone.applyDriverSettings(), 0u);
    EXPECT_TRUE(alone.isAutoStep());
    alone.setAutoStep(false);
    EXPECT_FALSE(alone.isAutoStep());

    SendRecordingDriver driver;
    LinkManager manager(&driver, ltRS485);
    manager.statusRequest(0x12);
    EXPECT_EQ(driver.sends, 1);
    EXPECT_TRUE(driver.expectReply);
    // For this RS485 request the driver gets the address text UNKNOWN. The packet's first byte is
    // the address 0x12 given to the request.
    EXPECT_EQ(driver.addressText, "UNKNOWN");
    EXPECT_EQ(driver.sent.toHexText(),
              DataPacket(std::vector<uint8_t>{0x12, 0x22, 0, 0, 0x30}.data(), 5).toHexText());
    manager.setRetries(4);
    EXPECT_EQ(driver.retries, 4);
}
