#include "ScriptLogFiles.h"
#include "support/SerialLink.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/events/EventListManager.h"
#include "core/settings/Messages.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"
#include "statistics/DynamicStatistics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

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

    bool runToEnd(int timeoutMs = 5000)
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
    std::filesystem::path path = link.folder.path() / "silent.scr";
    {
        std::ofstream out(path, std::ios::binary);
        out << "STATREQ 12o ?\r\nDISPLAY \"went on\"\r\n";
    }
    ASSERT_TRUE(processor->openScript(path.string()));
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(displayed(), std::vector<std::string>{"went on"});
    // The settings' two retries: three attempts.
    EXPECT_EQ(link.devices.countReceived(10, 0x22), 3u);
}

} // namespace
