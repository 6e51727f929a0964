#include "app/QtNotificationSink.h"
#include "app/SingleInstance.h"
#include "core/threads/Active.h"
#include "support/Patience.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

struct Seen {
    uint32_t message;
    intptr_t wParam;
    bool onGuiThread;
};

class QtNotificationSinkTest : public testing::Test {
protected:
    void SetUp() override { qtTestApp(); }

    std::shared_ptr<QtNotificationSink> makeSink(intptr_t answer = 7)
    {
        const auto gui = std::this_thread::get_id();
        return std::make_shared<QtNotificationSink>(
            [this, gui, answer](uint32_t m, intptr_t w, intptr_t, uint64_t) {
                seen.push_back({m, w, std::this_thread::get_id() == gui});
                return answer;
            });
    }

    template <typename Condition> bool pumpUntil(Condition done, int limitMs = patientWaitMs)
    {
        return pumpEventsUntil(done, limitMs);
    }

    std::vector<Seen> seen;
};

TEST_F(QtNotificationSinkTest, WorkerPostsArriveInOrderOnTheGuiThread)
{
    auto sink = makeSink();
    constexpr int count = 500;
    std::thread worker([&] {
        for (int i = 0; i < count; ++i)
            sink->post(WM_APP + 1, i, 0);
    });
    worker.join();
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == count; }));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(seen[i].wParam, i);
        EXPECT_TRUE(seen[i].onGuiThread);
    }
}

TEST_F(QtNotificationSinkTest, WorkerSendWaitsForTheAnswer)
{
    auto sink = makeSink(42);
    std::atomic<intptr_t> answer{-1};
    std::thread worker([&] { answer = sink->send(WM_APP + 19, 3, 0); });
    ASSERT_TRUE(pumpUntil([&] { return answer.load() != -1; }));
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].onGuiThread);
}

// A handler that runs a nested event loop (a modal box does) lets the messages behind it through
// in their order, also one posted meanwhile.
TEST_F(QtNotificationSinkTest, ANestedEventLoopKeepsTheOrder)
{
    std::vector<intptr_t> order;
    std::shared_ptr<QtNotificationSink> sink;
    sink = std::make_shared<QtNotificationSink>([&](uint32_t, intptr_t w, intptr_t, uint64_t) -> intptr_t {
        order.push_back(w);
        if (w == 0) {
            sink->post(WM_APP + 1, 3, 0);
            QCoreApplication::processEvents();
        }
        return 0;
    });
    for (intptr_t i = 0; i < 3; ++i)
        sink->post(WM_APP + 1, i, 0);
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<intptr_t>{0, 1, 2, 3}));
}

TEST_F(QtNotificationSinkTest, SendOnTheGuiThreadCallsTheHandlerDirectly)
{
    auto sink = makeSink(5);
    EXPECT_EQ(sink->send(WM_APP + 55, 0, 0), 5);
    EXPECT_EQ(seen.size(), 1u);
}

// A worker blocked in a send while the GUI never answers (it is itself waiting for the worker to
// stop) is let go by the stop: the GUI's stop is bounded.
class SendingWorker : public Active {
public:
    explicit SendingWorker(NotificationSink &sink) : m_sink(sink) {}
    ~SendingWorker() override { stopAndWait(); }
    std::atomic<bool> sending{false};
    std::atomic<intptr_t> answer{-1};

protected:
    int run() override
    {
        sending = true;
        answer = m_sink.send(WM_APP + 24, 0, 0);
        return 0;
    }

private:
    NotificationSink &m_sink;
};

TEST_F(QtNotificationSinkTest, StopReleasesAWorkerWaitingInASend)
{
    auto sink = makeSink();
    SendingWorker worker(*sink);
    ASSERT_TRUE(worker.start(0));
    while (!worker.sending)
        std::this_thread::yield();
    EXPECT_TRUE(worker.stop(1000));
    EXPECT_EQ(worker.answer.load(), 0);
}

TEST_F(QtNotificationSinkTest, NothingIsDeliveredAfterDetach)
{
    auto sink = makeSink();
    sink->post(WM_APP + 2, 0, 0);
    sink->detach();
    sink->post(WM_APP + 2, 0, 0);
    EXPECT_EQ(sink->send(WM_APP + 2, 0, 0), 0);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(seen.empty());
}

TEST_F(QtNotificationSinkTest, EventsCarryTheEpochTheyWereMadeIn)
{
    std::vector<uint64_t> epochs;
    QtNotificationSink sink([&](uint32_t, intptr_t, intptr_t, uint64_t epoch) {
        epochs.push_back(epoch);
        return 0;
    });
    sink.post(WM_APP + 2, 0, 0);
    const uint64_t next = sink.nextEpoch();
    sink.post(WM_APP + 2, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return epochs.size() == 2; }));
    EXPECT_EQ(epochs[0] + 1, next);
    EXPECT_EQ(epochs[1], next);
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    const auto path =
        (std::filesystem::temp_directory_path() / ("quarnel-test-" + std::to_string(getpid()) + ".lock"))
            .string();
    {
        SingleInstance first(path);
        SingleInstance second(path);
        ASSERT_TRUE(first.acquire());
        EXPECT_FALSE(second.acquire());
        first.release();
        EXPECT_TRUE(second.acquire());
    }
    SingleInstance third(path);
    EXPECT_TRUE(third.acquire());
    std::filesystem::remove(path);
}

} // namespace
