/*
 * Runs a basic-mode manager against a scripted comms driver that has its own thread, and checks
 * from the test thread that a set-all-aspects run finishes and that an abort stops a run or fast
 * poll. The fixture writes a catalogue, loads the configuration, shortens delays, routes signals
 * to a recording sink and starts the driver. Each test then waits on the sink and the manager's
 * state.
 */
#include "comms/BasicModeHarness.h"
#include "support/Patience.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The manager with a driver thread of its own on the real clock, short delays, and the test thread
// in the main window's place.
class ThreadedBasicMode {
public:
    ThreadedBasicMode()
    {
        // The catalogue goes into the temporary folder, which is declared before the other
        // members, so the folder already exists here.
        const auto catalogue = m_folder.path() / "test.csv";
        std::ofstream(catalogue) << basicModeCatalogue();
        ConfigurationManager::getInstance()->load(catalogue.string());
        Configuration *settings = Configuration::getInstance();
        settings->setStatusReplyDelay(2);
        settings->setSetAllAspectsInterDelay(1);
        settings->setFastPollInterDelay(1);
        Signaller::setSink(sink);
        // The manager is attached before the driver starts, so the driver thread sees a manager
        // from its first step.
        manager.attachToDriver();
        driver.start(0);
    }
    ~ThreadedBasicMode()
    {
        // The driver is stopped first so that its thread cannot use the sink or configuration
        // singletons after they are cleared below.
        driver.stop(5000);
        Signaller::setSink(nullptr);
        Configuration::destroyInstance();
        ConfigurationManager::destroyInstance();
    }

    bool waitForState0(int timeoutMs = patientWaitMs)
    {
        // Polls against a fixed deadline in 1 ms steps and gives false once the deadline passes
        // while the state is still nonzero.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (manager.getState() != 0) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // True when no frame goes out for a while.
    bool quiet()
    {
        const size_t before = driver.sentFrames().size();
        // Any frame sent during this 30 ms window makes the counts differ.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return driver.sentFrames().size() == before;
    }

private:
    TempProgramFolder m_folder;

public:
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    ScriptedCommsDriver driver;
    // Declared after the driver, so the driver is built before the manager and outlives it.
    BasicModeManager manager{&driver};
};

} // namespace

TEST(BasicModeManagerThreads, ARunOnTheDriverThreadCompletes)
{
    ThreadedBasicMode t;
    t.manager.startSetAllAspects(9, "EMIAR");
    ASSERT_TRUE(t.sink->waitFor(WM_SEQUENCE_ENDED, patientWaitMs));
    EXPECT_TRUE(t.waitForState0());
    // Nine Sets, each with its status request.
    EXPECT_EQ(t.driver.sentFrames().size(), 18u);
}

TEST(BasicModeManagerThreads, AnAbortFromTheWindowEndsARunWhereverItIs)
{
    ThreadedBasicMode t;
    // Abort delays range from none up to 9 ms, so the abort lands at different points of the run.
    for (int delayUs : {0, 300, 1000, 2500, 5000, 9000}) {
        SCOPED_TRACE(delayUs);
        // Clearing the sink makes the wait below match only this pass's end message.
        t.sink->clear();
        t.manager.startSetAllAspects(9, "EMIAR");
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        t.manager.abort();
        ASSERT_TRUE(t.sink->waitFor(WM_SEQUENCE_ENDED, patientWaitMs));
        EXPECT_TRUE(t.waitForState0());
        EXPECT_TRUE(t.quiet());
    }

    // A fast poll runs until the abort and then sends nothing more.
    t.sink->clear();
    t.manager.startFastPollStatus(9);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t.manager.abort();
    ASSERT_TRUE(t.sink->waitFor(WM_SEQUENCE_ENDED, patientWaitMs));
    EXPECT_TRUE(t.waitForState0());
    EXPECT_TRUE(t.quiet());
}
