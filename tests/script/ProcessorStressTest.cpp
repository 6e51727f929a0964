/*
 * Drives a looping script through the harness's fake driver for twenty rounds. Each round resets
 * and starts the interpreter, lets it exchange at least a hundred frames, then aborts it while a
 * second thread keeps calling every manager callback. Each round must end halted with its loop
 * counter moved, and the frames sent over all rounds must add up.
 */
#include "ScriptHarness.h"
#include "support/Patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Thousands of exchanges with the driver's callbacks on its own thread, halts while replies are
// on their way, and callbacks that arrive after the halt from a thread of their own. Run under
// ThreadSanitizer as well (QUARNEL_TSAN).
TEST(ProcessorStress, ExchangesHaltsAndLateCallbacks)
{
    constexpr int rounds = 20;
    constexpr std::size_t exchangesPerRound = 100;
    ScriptHarness harness;
    std::atomic<int> answered{0};
    // Every fifth frame gets no reply and every seventh answer is delayed, so replies and failures
    // are still in flight when the abort comes; frame 35 is both delayed and unanswered.
    harness.driver.setResponder([&](const DataPacket &) {
        const int n = ++answered;
        if (n % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        return n % 5 == 0 ? ScriptedCommsDriver::Answer::NoReply : ScriptedCommsDriver::Answer::Reply;
    });
    ASSERT_TRUE(harness.open(
        {"FASTSEQ 1", "LABEL again", "STATREQ 1 ?", "SET 1, 0, 1", "@A := @A + 1", "GOTO again"}));
    std::size_t total = 0;
    for (int round = 0; round < rounds; ++round) {
        harness.sink->clear();
        const std::size_t before = harness.driver.sentFrames().size();
        harness.processor->reset();
        ASSERT_TRUE(harness.processor->start(0));
        harness.processor->startScript(false);
        const auto sent = [&] { return harness.driver.sentFrames().size(); };
        ASSERT_TRUE(waitWhileProgressing([&] { return sent() >= before + exchangesPerRound; }, sent));
        std::atomic<bool> done{false};
        // Keeps firing callbacks until the interpreter has stopped, so they land before, during
        // and after the halt.
        std::thread late([&] {
            while (!done) {
                harness.manager->onPacketSent();
                harness.manager->onReplyReceived(DataPacket());
                harness.manager->onReplyFailed();
                harness.manager->onUnsolicitedMessage(DataPacket());
            }
        });
        harness.manager->abort();
        ASSERT_TRUE(harness.sink->waitFor(WM_SCRIPT_ENDED, patientWaitMs));
        ASSERT_TRUE(ScriptHarness::waitUntil([&] { return !harness.processor->isRunning(); }));
        done = true;
        late.join();
        EXPECT_EQ(harness.processor->getState(), ProcessorState::Halted);
        // @A is variable 0, so a positive value shows the loop body ran at least once.
        EXPECT_GT(harness.processor->getVariable(0), 0);
        total += harness.driver.sentFrames().size() - before;
    }
    EXPECT_GE(total, rounds * exchangesPerRound);
}

} // namespace
