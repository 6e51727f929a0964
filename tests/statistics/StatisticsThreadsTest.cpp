/*
 * Stresses four statistics singletons from several threads at once. It shows that concurrent
 * increments lose no counts, that reset can race with counting without leaving per-device and
 * total IP figures out of step, and that first calls to getInstance on several threads agree on
 * one object. runTogether starts THREADS threads that wait for one another before working, so
 * their work overlaps as much as possible. Each thread uses its own serial address and IP name, so
 * per-device results can be checked exactly against PER_THREAD, and each test destroys the
 * instances it used.
 */
#include "statistics/CommsStatistics.h"
#include "statistics/DynamicStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/HDLCStatistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// With 4 threads of 20000 iterations, every summed counter must reach 80000.
constexpr int THREADS = 4;
constexpr int PER_THREAD = 20000;

// Runs body(t) on THREADS threads released together.
void runTogether(const std::function<void(int)> &body)
{
    // Each thread raises ready and spins with yield until all THREADS have arrived, so none
    // finishes before the last one has been created.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < THREADS)
                std::this_thread::yield();
            body(t);
        });
    for (auto &thread : threads)
        thread.join();
}

std::string ipName(int t)
{
    return "10.0.0." + std::to_string(t + 1) + ":5000";
}

TEST(StatisticsThreads, ConcurrentIncrementsLoseNoCounts)
{
    CommsStatistics *comms = CommsStatistics::getInstance();
    EMI94xxStatistics *emi = EMI94xxStatistics::getInstance();
    DynamicStatistics *dynamic = DynamicStatistics::getInstance();
    HDLCStatistics *hdlc = HDLCStatistics::getInstance();
    // The statistic is defined once, before any thread counts it.
    dynamic->defineStat("Loops");

    std::atomic<bool> writing{true};
    // Counts only grow while writers run, so each read of address zero must be at least the one
    // before; the other reads exercise concurrent lookups and their results are dropped.
    std::thread reader([&] {
        // Reads while the writers count: the figures only ever grow.
        uint64_t last = 0;
        while (writing.load()) {
            const uint64_t now = comms->getCount(0, CommsStatistics::PacketsTxed);
            EXPECT_GE(now, last);
            last = now;
            (void)emi->getIpAspectTotal(7);
            (void)dynamic->getCount(0, "Loops");
            (void)comms->getCountByName(ipName(0), CommsStatistics::PacketsTxed);
        }
    });
    runTogether([&](int t) {
        // Threads use addresses 1 to 4, so address zero only ever receives the roll-up.
        const uint8_t address = static_cast<uint8_t>(t + 1);
        const std::string name = ipName(t);
        for (int i = 0; i < PER_THREAD; ++i) {
            comms->increment(address, CommsStatistics::PacketsTxed);
            comms->incrementByName(name, CommsStatistics::PacketsTxed);
            // i % 25 spreads reply attempts over several slots; the check below sums every slot up
            // to attemptCount and expects to find every call.
            comms->incrementReplyAttempt(42, i % 25);
            emi->incrementAspect(address, 7);
            emi->incrementAspectByName(name, 7);
            dynamic->increment(address, "Loops");
            dynamic->incrementByName(name, "Loops");
            hdlc->incrementMessage(address, 0x21);
        }
    });
    // runTogether has joined all writers before this, so the reader stops only after the last
    // write.
    writing = false;
    reader.join();

    const uint64_t all = uint64_t{THREADS} * PER_THREAD;
    EXPECT_EQ(comms->getCount(0, CommsStatistics::PacketsTxed), all);
    EXPECT_EQ(comms->getIpTotal(CommsStatistics::PacketsTxed), all);
    uint64_t attempts = 0;
    for (int n = 0; n < CommsStatistics::attemptCount; ++n)
        attempts += comms->getReplyAttemptCount(42, n);
    EXPECT_EQ(attempts, all);
    EXPECT_EQ(emi->getAspectCount(0, 7), all);
    EXPECT_EQ(emi->getIpAspectTotal(7), all);
    // The dynamic counts are signed, hence the casts on the expected totals.
    EXPECT_EQ(dynamic->getCount(0, "Loops"), static_cast<int64_t>(all));
    EXPECT_EQ(dynamic->getIpTotal("Loops"), static_cast<int64_t>(all));
    EXPECT_EQ(hdlc->getMessageCount(0, 0x21), all);
    for (int t = 0; t < THREADS; ++t) {
        const uint8_t address = static_cast<uint8_t>(t + 1);
        EXPECT_EQ(comms->getCount(address, CommsStatistics::PacketsTxed), uint64_t{PER_THREAD});
        EXPECT_EQ(comms->getCountByName(ipName(t), CommsStatistics::PacketsTxed), uint64_t{PER_THREAD});
        EXPECT_EQ(emi->getAspectCountByName(ipName(t), 7), uint64_t{PER_THREAD});
        EXPECT_EQ(dynamic->getCountByName(ipName(t), "Loops"), PER_THREAD);
        EXPECT_EQ(hdlc->getMessageCount(address, 0x21), uint64_t{PER_THREAD});
    }

    // Plain TESTs have no TearDown, so the instances are destroyed here for the tests that follow.
    CommsStatistics::destroyInstance();
    EMI94xxStatistics::destroyInstance();
    DynamicStatistics::destroyInstance();
    HDLCStatistics::destroyInstance();
}

TEST(StatisticsThreads, ResetWhileCountingLeavesConsistentCounters)
{
    CommsStatistics *comms = CommsStatistics::getInstance();
    std::atomic<bool> counting{true};
    // The resetter clears the counters over and over while the threads count, so any interleaving
    // of reset and increment can occur.
    std::thread resetter([&] {
        // A pause between resets: a resetter that takes the lock back at once can starve the
        // counting threads for minutes on a slow (instrumented) build.
        while (counting.load()) {
            comms->reset();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // Each thread adds 2000 to its own IP name.
    runTogether([&](int t) {
        for (int i = 0; i < PER_THREAD / 10; ++i)
            comms->incrementByName(ipName(t), CommsStatistics::PacketsRxedOK);
    });
    counting = false;
    resetter.join();
    // After the last reset every device's count is at most what was sent, and the total is their sum.
    uint64_t sum = 0;
    for (int t = 0; t < THREADS; ++t)
        sum += comms->getCountByName(ipName(t), CommsStatistics::PacketsRxedOK);
    // The total must equal the sum of the devices, so a reset has to clear both together; the
    // upper bound holds because a reset can only lose counts.
    EXPECT_EQ(sum, comms->getIpTotal(CommsStatistics::PacketsRxedOK));
    EXPECT_LE(sum, uint64_t{THREADS} * (PER_THREAD / 10));
    CommsStatistics::destroyInstance();
}

TEST(StatisticsThreads, FirstUseFromSeveralThreadsMakesOneInstance)
{
    // Each thread writes only its own slot, so the vectors need no lock, and the joins in
    // runTogether make the writes visible here.
    std::vector<CommsStatistics *> seen(THREADS);
    std::vector<EMI94xxStatistics *> seenEmi(THREADS);
    runTogether([&](int t) {
        seen[t] = CommsStatistics::getInstance();
        seenEmi[t] = EMI94xxStatistics::getInstance();
    });
    for (int t = 1; t < THREADS; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(seenEmi[t], seenEmi[0]);
    }
    CommsStatistics::destroyInstance();
    EMI94xxStatistics::destroyInstance();
}

} // namespace
