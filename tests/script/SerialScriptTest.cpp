#include "ScriptHarness.h"
#include "ScriptLogFiles.h"
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/SerialLink.h"

#include "core/base/Crc.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/events/EventListManager.h"
#include "core/settings/Messages.h"
#include "devices/StaticEMS.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"
#include "statistics/DynamicStatistics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// The interpreter over the real RS485 driver, its port a pty with the outstation simulator on the
// other end.
class SerialScript : public ::testing::Test {
protected:
    SerialScript()
    {
        link.devices.addDevice({.address = 10});
        processor = std::make_unique<Processor>(nullptr, nullptr, nullptr, &link.settingsEvent);
        manager = std::make_unique<ScriptManager>(link.driver.get(), processor.get());
        manager->attachToDriver();
        processor->setScriptManager(manager.get());
        processor->setMode(Parser::SerialScriptMode);
        link.start();
    }
    ~SerialScript() override
    {
        processor->stop(5000);
        link.driver->stop(5000);
        processor.reset();
        manager.reset();
    }

    bool runToEnd(int timeoutMs = patientWaitMs)
    {
        processor->reset();
        processor->start(0);
        processor->startScript(false);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (processor->isRunning() || processor->getState() != ProcessorState::Halted) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<std::string> displayed()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < processor->getDisplayMessageCount(); ++i)
            texts.push_back(processor->getDisplayMessage(i));
        return texts;
    }

    static std::string sample(const std::string &name)
    {
        return (std::filesystem::path(QUARNEL_SOURCE_DIR) / "assets" / "files" / "Data" / "Script" / name)
            .string();
    }

    SerialLink link;
    std::unique_ptr<Processor> processor;
    std::unique_ptr<ScriptManager> manager;
};

TEST_F(SerialScript, StatusPollSampleSendsEachRequestAfterTheLastReply)
{
    ASSERT_TRUE(processor->openScript(sample("StatusPoll.scr")));
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(processor->hasRuntimeErrors());
    EXPECT_EQ(link.devices.countReceived(10, 0x22), 10u);
    EXPECT_EQ(link.devices.repliesAnswered(), 10u);
    EXPECT_EQ(displayed(), std::vector<std::string>{"Status requested 10 times from device 012"});
    EXPECT_EQ(link.sink->count(WM_SCRIPT_ENDED), 1u);
    // The last reply as the script's RX reads it: the status reply of device 012.
    EXPECT_EQ(manager->getRxByte(0), 10);
    EXPECT_EQ(manager->getRxByte(1), 0x23);
    EXPECT_EQ(manager->getRxByte(5), -1);
    EXPECT_EQ(manager->getRxByte(-1), -1);
    EXPECT_EQ(manager->getTxByte(1), 0x22);
}

TEST_F(SerialScript, EmiExerciseSampleRunsItsSubScriptAgainstTheSimulator)
{
    ASSERT_TRUE(processor->openScript(sample("EmiExercise.scr")));
    EXPECT_EQ(processor->getScriptCount(), 2);
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(processor->hasRuntimeErrors());
    EXPECT_EQ(link.devices.countReceived(10, 0x20), 4u);
    EXPECT_EQ(link.devices.countReceived(10, 0x22), 4u);
    EXPECT_EQ(link.devices.countReceived(10, 0x24), 1u);
    EXPECT_EQ(link.devices.countReceived(10, 0x25), 1u);
    const auto texts = displayed();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Device 012 (0Ah): 4 drive codes set");
    EXPECT_EQ(texts[1], "Summary: 4 steps, 100 in binary");
    EXPECT_EQ(texts[2].rfind("EMI exercise finished at ", 0), 0u);
}

// The named data, statistics, device table, event and script log families on one run.
TEST_F(SerialScript, DeviceReportSampleCountsRecordsAndReportsItsPolls)
{
    ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv");
    DynamicStatistics::getInstance()->clear();
    EventListManager::destroyInstance();
    ASSERT_TRUE(processor->openScript(sample("DeviceReport.scr")));
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(processor->hasRuntimeErrors());
    EXPECT_EQ(displayed(), std::vector<std::string>{"Device 012 polled 4 times"});
    EXPECT_EQ(link.devices.countReceived(10, 0x22), 4u);
    EXPECT_EQ(DynamicStatistics::getInstance()->getCount(10, "Polls"), 4);
    EXPECT_EQ(DynamicStatistics::getInstance()->getGroupName(), "Device report");
    const auto event = EventListManager::getInstance()->getEvent(Parser::SerialScriptMode, 0);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getStateText(), "OK");
    EXPECT_EQ(event->getAdditionalInfo(), "4 polls");
    EXPECT_EQ(event->getSubEventCount(), 4u);
    const std::string log = readFile(processor->getCurrentLogFile());
    for (const char *line : {"SERIAL NUMBER: SN 0042\r\n", "PacketsTxed: 4\r\n", "Polls: 4\r\n",
                             "verdict: passed\r\n", "Replies counted: 4, last poll number: 4\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EventListManager::destroyInstance();
}

TEST_F(SerialScript, ASilentDeviceEndsEachExchangeAfterTheRetries)
{
    link.devices.setSilent(10, true);
    // Nothing answers: a short reply wait, run out three times.
    Configuration::getInstance()->setSerialReplyTimeout(50);
    ASSERT_TRUE(link.settingsEvent.wait(link.driver->applySettingsAndSignal(), patientWaitMs));
    std::filesystem::path path = link.folder.path() / "silent.scr";
    {
        std::ofstream out(path, std::ios::binary);
        out << "STATREQ 12o ?\r\nDISPLAY \"went on\"\r\n";
    }
    ASSERT_TRUE(processor->openScript(path.string()));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(displayed(), std::vector<std::string>{"went on"});
    // The settings' two retries: three attempts, counted as they were written; the device takes
    // them in on its own thread.
    EXPECT_EQ(SerialLink::statistics().getCount(10, CommsStatistics::PacketsTxed), 3u);
    EXPECT_TRUE(waitUntil([&] { return link.devices.countReceived(10, 0x22) == 3; }));
}

// The line statements reopen the real driver's port before the next line runs, and the end of
// the run puts the settings saved at its start back on the line. The run's last wait lasts until the
// test moves the clock on.
TEST_F(SerialScript, LineSettingsChangeThePortUntilTheRunEnds)
{
    FakeClock clock;
    ASSERT_EQ(link.outstation->lineSpeed(), B115200);
    std::filesystem::path script = link.folder.path() / "line.scr";
    {
        std::ofstream out(script, std::ios::binary);
        out << "BAUDRATE 9600\r\nPARITY ODD\r\nDATABITS 263\r\nSTATREQ 12o ?\r\n@A := RX[1]\r\n"
               "WAITMILLI 300\r\n";
    }
    ASSERT_TRUE(processor->openScript(script.string()));
    processor->reset();
    processor->start(0);
    processor->startScript(false);
    // While the run waits at its last line, the port runs on the script's settings.
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return processor->getState() == ProcessorState::Wait; },
                                         patientWaitMs));
    // A pseudo-terminal keeps the speed only (it forces 8 bits without parity): the others are
    // seen in the settings the driver reopened the port with.
    EXPECT_EQ(link.outstation->lineSpeed(), B9600);
    const Configuration &c = *Configuration::getInstance();
    EXPECT_EQ(c.getParity(), 1);
    EXPECT_EQ(c.getDataBits(), 7);
    clock.advanceMs(300);
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !processor->isRunning(); }, patientWaitMs));
    EXPECT_FALSE(processor->hasRuntimeErrors());
    EXPECT_EQ(processor->getVariable(0), 0x23);
    EXPECT_EQ(link.outstation->lineSpeed(), B115200);
    EXPECT_EQ(c.getBaudRate(), 115200);
    EXPECT_EQ(c.getParity(), 2);
    EXPECT_EQ(c.getDataBits(), 8);
}

TEST_F(SerialScript, SettingStatementsRefuseValuesOutsideTheirLists)
{
    const std::pair<const char *, const char *> cases[] = {
        {"BAUDRATE 9601", "(126) invalid baud rate"},
        {"DATABITS 4", "(128) invalid data bits"},
        {"DATABITS 9", "(128) invalid data bits"},
        {"FLASHERBROADCAST 86401", "(103) cannot wait more than 24 hours"},
        {"LUMINANCEBROADCAST 60, 256", "(114) luminance level out of (0-255) range"},
        {"LUMINANCEBROADCAST 90000, 300", "(103) cannot wait more than 24 hours"},
    };
    for (const auto &[line, error] : cases) {
        std::filesystem::path script = link.folder.path() / "bad.scr";
        {
            std::ofstream out(script, std::ios::binary);
            out << line;
        }
        ASSERT_TRUE(processor->openScript(script.string())) << line;
        ASSERT_TRUE(runToEnd()) << line;
        int at;
        std::string text;
        ASSERT_TRUE(processor->getRuntimeError(0, at, text)) << line;
        EXPECT_EQ(text, error) << line;
    }
}

// Broadcast settings, retries and the reply time-out last for the run only. The clock moves only as
// the test moves it: on in steps of the script's reply time-out until the run waits at its last
// line, where it stays until the test ends the wait.
TEST_F(SerialScript, BroadcastAndTimingSettingsLastForTheRun)
{
    FakeClock clock;
    link.devices.setSilent(10, true);
    std::filesystem::path script = link.folder.path() / "timing.scr";
    {
        std::ofstream out(script, std::ios::binary);
        out << "FLASHERBROADCAST -5, BRIGHT\r\nLUMINANCEBROADCAST 60, 255\r\nRETRY 0\r\nREPLYTIMEOUT 30\r\n"
               "INTERCHARTIMEOUT 15\r\nINTERPACKETTIMEOUT 3\r\nSTOPBITS TWOSTOPBITS\r\nSTATREQ 12o ?\r\n"
               "WAITMILLI 50000\r\n";
    }
    const Configuration &c = *Configuration::getInstance();
    const int interval = c.getFlasherSyncBroadcastInterval();
    const int stopBits = c.getStopBits();
    ASSERT_TRUE(processor->openScript(script.string()));
    processor->reset();
    processor->start(0);
    processor->startScript(false);
    ASSERT_TRUE(waitUntil([&] {
        if (processor->getState() == ProcessorState::Wait)
            return true;
        clock.advanceMs(30);
        return false;
    }));
    EXPECT_EQ(c.getFlasherSyncBroadcast(), 1);
    EXPECT_EQ(c.getFlasherSyncBroadcastInterval(), -5);
    EXPECT_EQ(c.getFlasherSyncBroadcastDimBright(), 1);
    EXPECT_EQ(c.getLuminanceBroadcast(), 0);
    EXPECT_EQ(c.getLuminanceBroadcastLevel(), 255);
    EXPECT_EQ(c.getSerialReplyTimeout(), 30);
    EXPECT_EQ(c.getInterCharacterTimeout(), 15);
    EXPECT_EQ(c.getInterPacketDelay(), 3);
    EXPECT_EQ(c.getStopBits(), 2);
    // RETRY 0: one attempt instead of the settings' three, counted as it was written; the device
    // takes it in on its own thread.
    EXPECT_EQ(SerialLink::statistics().getCount(10, CommsStatistics::PacketsTxed), 1u);
    EXPECT_TRUE(waitUntil([&] { return link.devices.countReceived(10, 0x22) == 1; }));
    clock.advanceMs(50000);
    ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !processor->isRunning(); }, patientWaitMs));
    EXPECT_FALSE(processor->hasRuntimeErrors());
    EXPECT_EQ(c.getFlasherSyncBroadcast(), 1);
    EXPECT_EQ(c.getFlasherSyncBroadcastInterval(), interval);
    EXPECT_EQ(c.getSerialReplyTimeout(), SerialLink::replyTimeoutMs);
    EXPECT_EQ(c.getInterCharacterTimeout(), SerialLink::interCharacterTimeoutMs);
    EXPECT_EQ(c.getStopBits(), stopBits);
}

TEST_F(SerialScript, SignsAndLinkSampleRunsEveryFamilyAgainstTheSimulator)
{
    ConfigurationManager::getInstance()->load(std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv");
    Configuration::getInstance()->setStatusReplyDelay(1);
    Configuration::getInstance()->setRequestTestResultsDelay(1);
    link.addEmi(10, "EMI443");
    link.devices.addDevice({.address = 11});
    auto transponder = linksite::transponder();
    link.keptStatics.push_back(std::make_unique<StaticEMS>(transponder.get(), 11, "", 0, "EMS2x12", ""));
    transponder->addStaticSign(link.keptStatics.back().get());
    ASSERT_TRUE(processor->openScript(sample("SignsAndLink.scr")));
    ASSERT_TRUE(runToEnd(20000));
    EXPECT_FALSE(processor->hasRuntimeErrors());
    EXPECT_EQ(link.devices.countReceived(10, 0x20), 1u);
    EXPECT_EQ(link.devices.countReceived(10, 0x22), 2u);
    EXPECT_EQ(link.devices.countReceived(10, 0x24), 1u);
    EXPECT_EQ(link.devices.countReceived(10, 0x25), 1u);
    EXPECT_EQ(link.devices.countReceived(11, 0x2B), 3u);
    EXPECT_EQ(link.devices.countReceived(11, 0x2C), 1u);
    const std::string sent = "HELLO\x03";
    const int crc = calculateCrc12(sent.data(), static_cast<int>(sent.size()));
    EXPECT_EQ(displayed(), std::vector<std::string>{"Device 012 answered with code 35; message CRC " +
                                                    std::to_string(crc)});
    EXPECT_EQ(Configuration::getInstance()->getBaudRate(), 115200);
}

// FASTSEQ sends as fast as the line takes frames, never faster: a frame is sent once the line has
// had the time to carry it, so a run ends when its last frame has left, and every run's frames
// reach the device in that run.
TEST(SerialScriptFastSequence, ARunEndsWhenItsLastFrameHasLeftTheLine)
{
    constexpr int frames = 60;
    constexpr int baud = 9600;
    SerialLink::Options options;
    options.serial = "CommsMode=RS232\nBaudRate=" + std::to_string(baud) + "\nParity=NONE\nStopBits=1\n";
    options.timing = "SerialRetries=0\nSerialReplyTimeout=50\nInterCharacterTimeout=5\nInterPacketDelay=0\n";
    SerialLink link(options);
    link.devices.addDevice({.address = 10, .silent = true});
    Processor processor(nullptr, nullptr, nullptr, &link.settingsEvent);
    ScriptManager manager(link.driver.get(), &processor);
    manager.attachToDriver();
    processor.setScriptManager(&manager);
    processor.setMode(Parser::SerialScriptMode);
    const std::filesystem::path path = link.folder.path() / "fast.scr";
    {
        std::ofstream out(path, std::ios::binary);
        out << "FASTSEQ 1\r\nLABEL loop\r\nSTATREQ 12o\r\n@A := @A + 1\r\nIF @A < " << frames
            << " THEN loop\r\n";
    }
    link.start();
    ASSERT_TRUE(processor.openScript(path.string()));
    // Ten bits a character (8N1), five characters a frame.
    const auto lineTime = std::chrono::microseconds(1'000'000LL * 10 * 5 * frames / baud);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(link.devices.waitForReceived(static_cast<std::size_t>(frames) * run));
        link.sink->clear();
        const std::size_t before = link.devices.receivedCount();
        processor.reset();
        const auto start = std::chrono::steady_clock::now();
        processor.start(0);
        processor.startScript(false);
        ASSERT_TRUE(waitWhileProgressing([&] { return link.sink->count(WM_SCRIPT_ENDED) > 0; },
                                         [&] { return link.devices.receivedCount(); }));
        EXPECT_GE(std::chrono::steady_clock::now() - start, lineTime);
        ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !processor.isRunning(); }));
        EXPECT_FALSE(processor.hasRuntimeErrors());
        ASSERT_TRUE(link.devices.waitForReceived(before + frames));
        EXPECT_EQ(link.devices.receivedCount() - before, static_cast<std::size_t>(frames));
    }
    processor.stop(5000);
}

} // namespace
