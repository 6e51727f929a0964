/*
 * Exercises the Active worker base class, EventManager and ThreadSafeDeQue. Three workers model
 * the cases: one polls its stop flag, one ignores it until released, and one returns at once. Each
 * worker's destructor calls stopAndWait, so no thread outlives its object. The tests cover
 * refusing a start while running, a stop that times out without killing the thread, a restart
 * after a run that ended by itself, events reported lowest index first, and a queue shared by
 * several threads.
 */
#include "support/Patience.h"

#include "core/threads/Active.h"
#include "core/threads/EventManager.h"
#include "core/threads/ThreadSafeDeQue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class PollingWorker : public Active {
public:
    ~PollingWorker() override { stopAndWait(); }
    std::atomic<int> runs{0};

protected:
    int run() override
    {
        ++runs;
        while (!isStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 7;
    }
};

// Ignores its stop flag until released: stands for a worker stuck in a blocking call.
class StubbornWorker : public Active {
public:
    // release is set first: run never checks the stop flag, so stopAndWait would otherwise not
    // return.
    ~StubbornWorker() override
    {
        release = true;
        stopAndWait();
    }
    std::atomic<bool> release{false};

protected:
    int run() override
    {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
};

class OneShotWorker : public Active {
public:
    ~OneShotWorker() override { stopAndWait(); }
    std::atomic<int> runs{0};

protected:
    int run() override
    {
        ++runs;
        return 0;
    }
};

} // namespace

// A second start is refused while the thread runs. A stop that succeeds leaves the worker
// finished, not running, with thread id 0, and runs shows run was entered once.
TEST(Active, StartTwiceIsRefusedAndStopEndsAPollingWorker)
{
    PollingWorker worker;
    EXPECT_FALSE(worker.isRunning());
    ASSERT_TRUE(worker.start(0));
    EXPECT_TRUE(worker.isRunning());
    EXPECT_FALSE(worker.start(0));
    EXPECT_TRUE(worker.stop(patientWaitMs));
    EXPECT_FALSE(worker.isRunning());
    EXPECT_TRUE(worker.isFinished());
    EXPECT_EQ(worker.getThreadId(), 0u);
    EXPECT_EQ(worker.runs, 1);
}

// Stopping a worker that was never started returns true at once, without setting the stop flag or
// marking the worker finished.
TEST(Active, StopOfANeverStartedWorkerReturnsAtOnce)
{
    PollingWorker worker;
    EXPECT_TRUE(worker.stop(5000));
    EXPECT_FALSE(worker.isFinished());
    EXPECT_FALSE(worker.isStopRequested());
}

// stop(50) returns false when the thread does not end in time. The thread is not killed, so the
// worker still reports running and refuses a new start until run returns; after that, stop
// succeeds.
TEST(Active, StubbornWorkerIsNeverKilledAndNotRestartedWhileItRuns)
{
    StubbornWorker worker;
    ASSERT_TRUE(worker.start(0));
    EXPECT_FALSE(worker.stop(50));
    // No forced end: the thread still runs, so the object must not claim otherwise.
    EXPECT_TRUE(worker.isRunning());
    EXPECT_FALSE(worker.start(0));
    worker.release = true;
    ASSERT_TRUE(waitUntil([&] { return worker.isFinished(); }));
    EXPECT_TRUE(worker.stop(1000));
}

// A worker whose run returned can be started again with no stop in between; runs reaching 2 shows
// run was entered a second time.
TEST(Active, AWorkerThatEndedByItselfCanBeStartedAgain)
{
    OneShotWorker worker;
    ASSERT_TRUE(worker.start(0));
    ASSERT_TRUE(waitUntil([&] { return worker.isFinished(); }));
    EXPECT_FALSE(worker.isRunning());
    ASSERT_TRUE(worker.start(0));
    ASSERT_TRUE(waitUntil([&] { return worker.runs == 2 && worker.isFinished(); }));
}

// Each wait reports one index, lowest first, and clears it, so the second call gives 3 rather than
// 1 again. With nothing set, wait returns false, marks a timeout and leaves index untouched.
TEST(EventManager, ReportsLowestSignalledEventFirstAndTimesOut)
{
    EventManager events(5);
    events.setEvent(3);
    events.setEvent(1);
    int index = -1;
    ASSERT_TRUE(events.wait(0, index));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(events.wait(0, index));
    EXPECT_EQ(index, 3);
    index = 99;
    EXPECT_FALSE(events.wait(0, index));
    EXPECT_TRUE(events.lastWaitTimedOut());
    EXPECT_EQ(index, 99);
}

// Valid indexes run from 0 to count - 1; -1 and 4 are ignored here, so wait finds nothing set.
TEST(EventManager, OutOfRangeIndexesChangeNothing)
{
    EventManager events(4);
    events.setEvent(-1);
    events.setEvent(4);
    int index = -1;
    EXPECT_FALSE(events.wait(0, index));
}

// wait must block until setEvent is called from another thread 20 ms later, not just check once
// and give up.
TEST(EventManager, WaitWakesWhenAnotherThreadSignals)
{
    EventManager events(2);
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        events.setEvent(1);
    });
    int index = -1;
    EXPECT_TRUE(events.wait(patientWaitMs, index));
    EXPECT_EQ(index, 1);
    signaller.join();
}

TEST(ThreadSafeDeQue, EmptyQueueLeavesOutputUntouched)
{
    ThreadSafeDeQue<int> queue;
    int out = 42;
    // front copies the first item without removing it; on an empty queue, front and popFront both
    // return false.
    EXPECT_FALSE(queue.front(out));
    EXPECT_EQ(out, 42);
    EXPECT_FALSE(queue.popFront());
    queue.pushBack(1);
    queue.pushBack(2);
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.at(1), 2);
    EXPECT_TRUE(queue.front(out));
    EXPECT_EQ(out, 1);
    queue.clear();
    EXPECT_FALSE(queue.hasItems());
}

// Two producers push 5000 ones and 5000 twos while this thread polls, so the sum must be 5000 +
// 10000 = 15000. front followed by popFront removes the value just read only because no other
// thread pops.
TEST(ThreadSafeDeQue, ProducersAndOneConsumerLoseNothing)
{
    ThreadSafeDeQue<int> queue;
    constexpr int perProducer = 5000;
    std::thread a([&] {
        for (int i = 0; i < perProducer; ++i)
            queue.pushBack(1);
    });
    std::thread b([&] {
        for (int i = 0; i < perProducer; ++i)
            queue.pushBack(2);
    });
    long sum = 0;
    int taken = 0;
    while (taken < 2 * perProducer) {
        int value;
        if (queue.front(value)) {
            queue.popFront();
            sum += value;
            ++taken;
        }
    }
    a.join();
    b.join();
    EXPECT_EQ(sum, 3L * perProducer);
}
