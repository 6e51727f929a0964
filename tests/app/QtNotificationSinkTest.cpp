#include "app/QtNotificationSink.h"
#include "app/SingleInstance.h"
#include "core/settings/Messages.h"
#include "core/threads/Active.h"
#include "support/Environment.h"
#include "support/Patience.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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
            sink->post(WM_APP + 17, i, 0);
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
            sink->post(WM_APP + 17, 3, 0);
            QCoreApplication::processEvents();
        }
        return 0;
    });
    for (intptr_t i = 0; i < 3; ++i)
        sink->post(WM_APP + 17, i, 0);
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<intptr_t>{0, 1, 2, 3}));
}

// A peer that floods the link: while a device-state, log, lamp or sequence-ended notification waits, its
// equals are not queued again (the handler reads the state as it then is); everything else keeps its place,
// and once taken for handling the next one is news again.
TEST_F(QtNotificationSinkTest, AWaitingStateNotificationStandsForItsRepeats)
{
    auto sink = makeSink();
    constexpr intptr_t station = 0x7F000001;
    std::thread peer([&] {
        for (int i = 0; i < 10'000; ++i) {
            sink->post(WM_IP_DEVICE_STATUS_REPLY, station, 4000);
            sink->post(WM_PACKET_RECEIVED, 0, 0);
            sink->post(WM_LOG_ENTRIES_WAITING, i, 0);
            sink->post(WM_DEVICE_UPDATE, 9, 0x23);
            // A device's own Status Reply ends the manager's sequence in idle.
            sink->post(WM_SEQUENCE_ENDED, 0, 0);
        }
        sink->post(WM_SCRIPT_MESSAGE, 0, 0);
        sink->post(WM_IP_DEVICE_STATUS_REPLY, station + 1, 4000);
        sink->post(WM_IP_DEVICE_TEST_RESULT, station, 4000);
        sink->post(WM_DEVICE_UPDATE, 10, 0x23);
    });
    peer.join();
    EXPECT_EQ(sink->droppedCount(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 9; }));
    QCoreApplication::processEvents();
    std::vector<std::pair<uint32_t, intptr_t>> handled;
    for (const Seen &s : seen)
        handled.emplace_back(s.message, s.wParam);
    EXPECT_EQ(handled, (std::vector<std::pair<uint32_t, intptr_t>>{{WM_IP_DEVICE_STATUS_REPLY, station},
                                                                   {WM_PACKET_RECEIVED, 0},
                                                                   {WM_LOG_ENTRIES_WAITING, 0},
                                                                   {WM_DEVICE_UPDATE, 9},
                                                                   {WM_SEQUENCE_ENDED, 0},
                                                                   {WM_SCRIPT_MESSAGE, 0},
                                                                   {WM_IP_DEVICE_STATUS_REPLY, station + 1},
                                                                   {WM_IP_DEVICE_TEST_RESULT, station},
                                                                   {WM_DEVICE_UPDATE, 10}}));
    sink->post(WM_IP_DEVICE_STATUS_REPLY, station, 4000);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 10; }));
}

// However fast posts come, what waits for the window is bounded; a post beyond the bound is lost
// as a failed post is, and a send still gets its answer.
TEST_F(QtNotificationSinkTest, TheQueueHasABound)
{
    auto sink = makeSink(3);
    for (std::size_t i = 0; i < QtNotificationSink::maxQueued + 5; ++i)
        sink->post(WM_SCRIPT_MESSAGE, static_cast<intptr_t>(i), 0);
    EXPECT_EQ(sink->droppedCount(), 5u);
    std::atomic<intptr_t> answer{-1};
    std::thread worker([&] { answer = sink->send(WM_REQUEST_INPUT, 0, 0); });
    ASSERT_TRUE(pumpUntil([&] { return answer.load() != -1; }, patientWaitMs));
    worker.join();
    EXPECT_EQ(answer.load(), 3);
    EXPECT_EQ(seen.size(), QtNotificationSink::maxQueued + 1);
    EXPECT_EQ(seen[QtNotificationSink::maxQueued - 1].wParam,
              static_cast<intptr_t>(QtNotificationSink::maxQueued - 1));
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
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired);
        EXPECT_EQ(second.acquire(), SingleInstance::Outcome::HeldElsewhere);
        EXPECT_EQ(second.error(), "");
        first.release();
        EXPECT_EQ(second.acquire(), SingleInstance::Outcome::Acquired);
    }
    SingleInstance third(path);
    EXPECT_EQ(third.acquire(), SingleInstance::Outcome::Acquired);
    std::filesystem::remove(path);
}

// The lock lies where only this user can make files: the runtime folder when it is private, else a
// folder of the user's own; never a folder that other users can write to, such as /tmp, where
// another user could make the lock first and keep the program from starting.
TEST(SingleInstance, TheLockLiesWhereOnlyThisUserCanMakeIt)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "quarnel-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path base = pattern;
    const fs::path runtime = base / "runtime";
    const fs::path home = base / "home";
    fs::create_directories(runtime);
    fs::create_directories(home);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const std::string name = "/quarnel-" + std::to_string(::getuid()) + ".lock";
    Environment environment;
    environment.set("HOME", home.string());
    environment.unset("XDG_CACHE_HOME");

    std::string error;
    environment.set("XDG_RUNTIME_DIR", runtime.string());
    EXPECT_EQ(SingleInstance::defaultLockPath(error), runtime.string() + name);
    EXPECT_EQ(error, "");

    // A runtime folder that others may write to is passed over, as is none at all.
    const std::string privateFolder = (home / ".cache" / "quarnel").string();
    for (const std::string &shared : {fs::temp_directory_path().string(), std::string()}) {
        if (shared.empty())
            environment.unset("XDG_RUNTIME_DIR");
        else
            environment.set("XDG_RUNTIME_DIR", shared);
        EXPECT_EQ(SingleInstance::defaultLockPath(error), privateFolder + name) << shared;
        EXPECT_EQ(fs::status(privateFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    }

    // A lock file another user made first in /tmp keeps nobody out.
    const fs::path planted = fs::temp_directory_path() / name.substr(1);
    const bool plantedHere = !fs::exists(planted);
    if (plantedHere)
        std::ofstream(planted) << "";
    {
        SingleInstance instance;
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Acquired);
        EXPECT_EQ(instance.path(), privateFolder + name);
    }
    if (plantedHere)
        fs::remove(planted);

    // A private folder that cannot be made, or a lock that cannot be opened, says so and why.
    environment.set("XDG_CACHE_HOME", (home / "file").string());
    std::ofstream(home / "file") << "";
    {
        SingleInstance instance;
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
        EXPECT_EQ(instance.error(),
                  "cannot create the lock: " + (home / "file" / "quarnel").string() + ": Not a directory");
    }
    fs::create_directories(runtime / name.substr(1));
    environment.set("XDG_RUNTIME_DIR", runtime.string());
    {
        SingleInstance instance;
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
        EXPECT_EQ(instance.error(), "cannot create the lock " + runtime.string() + name + ": Is a directory");
    }
    fs::remove_all(base);
}

} // namespace
