#include "app/QtNotificationSink.h"
#include "app/SingleInstance.h"
#include "core/settings/Messages.h"
#include "core/threads/Active.h"
#include "support/Environment.h"
#include "support/Patience.h"
#include "support/WithoutFileOverride.h"
#include "support/qt/PumpEvents.h"
#include "support/qt/QtTestApp.h"

#include <QCoreApplication>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <thread>
#include <utility>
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

// The GUI thread may deliver posted events itself (sendPostedEvents, as a nested loop does) with no
// pass of the event loop between: what a worker's send hands over is then ordered by our own lock
// alone, and a race checker finds no access of the worker's that the GUI thread reads past it.
TEST_F(QtNotificationSinkTest, ASendDeliveredWithoutTheEventLoopIsAnswered)
{
    auto sink = makeSink(43);
    std::atomic<intptr_t> answer{-1};
    std::thread worker([&] { answer = sink->send(WM_APP + 23, 5, 0); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(patientWaitMs);
    while (seen.empty() && std::chrono::steady_clock::now() < limit) {
        QCoreApplication::sendPostedEvents();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(answer.load(), 43);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, 5);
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
        SingleInstance first = SingleInstance::at(path);
        SingleInstance second = SingleInstance::at(path);
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired);
        EXPECT_EQ(second.acquire(), SingleInstance::Outcome::HeldElsewhere);
        EXPECT_EQ(second.error(), "");
        first.release();
        EXPECT_EQ(second.acquire(), SingleInstance::Outcome::Acquired);
    }
    SingleInstance third = SingleInstance::at(path);
    EXPECT_EQ(third.acquire(), SingleInstance::Outcome::Acquired);
    std::filesystem::remove(path);
}

// A user's home with a runtime and a cache folder beside it, for one test; XDG_RUNTIME_DIR,
// XDG_CACHE_HOME and HOME are the test's to set.
class LockHome {
public:
    LockHome()
    {
        namespace fs = std::filesystem;
        fs::create_directories(runtime);
        fs::create_directories(home);
        fs::create_directories(cache);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        environment.set("HOME", home.string());
        environment.unset("XDG_CACHE_HOME");
        environment.unset("XDG_RUNTIME_DIR");
    }
    ~LockHome()
    {
        std::error_code ec;
        std::filesystem::permissions(home, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        std::filesystem::remove_all(base, ec);
    }

    const std::filesystem::path base = madeFolder();
    const std::filesystem::path runtime = base / "runtime";
    const std::filesystem::path home = base / "home";
    // A cache folder that a session may name instead of the home's.
    const std::filesystem::path cache = base / "cache";
    const std::string name = "/quarnel-" + std::to_string(::getuid()) + ".lock";
    const std::string privateFolder = (home / ".cache" / "quarnel").string();
    Environment environment;

private:
    static std::filesystem::path madeFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarnel-lock-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "no temporary folder";
        return pattern;
    }
};

// The lock lay in the runtime folder when the session named one, else in a folder of the user's
// own: a copy started from a desktop and one started over ssh or from cron took
// different locks and both ran. It now lies in the user's own folder whatever the session names,
// and never in a folder that other users can write to, such as /tmp, where another user could make
// the lock first and keep the program from starting.
TEST(SingleInstance, TheLockIsTheSameWhateverTheSessionNames)
{
    namespace fs = std::filesystem;
    LockHome user;
    Environment &environment = user.environment;
    const std::string expected = user.privateFolder + user.name;
    struct Session {
        const char *what;
        std::string runtime;
        std::string cache;
    };
    const Session sessions[] = {
        {"a desktop's private runtime folder", user.runtime.string(), ""},
        {"no runtime folder", "", ""},
        {"a runtime folder others may write to", fs::temp_directory_path().string(), ""},
        {"a cache folder of its own", user.runtime.string(), user.cache.string()},
    };
    for (const Session &session : sessions) {
        SCOPED_TRACE(session.what);
        if (session.runtime.empty())
            environment.unset("XDG_RUNTIME_DIR");
        else
            environment.set("XDG_RUNTIME_DIR", session.runtime);
        if (session.cache.empty())
            environment.unset("XDG_CACHE_HOME");
        else
            environment.set("XDG_CACHE_HOME", session.cache);
        std::string error;
        EXPECT_EQ(SingleInstance::lockPathIn(user.home.string(), error), expected);
        EXPECT_EQ(error, "");
        EXPECT_EQ(fs::status(user.privateFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    }

    // A lock file another user made first in /tmp keeps nobody out.
    const fs::path planted = fs::temp_directory_path() / user.name.substr(1);
    const bool plantedHere = !fs::exists(planted);
    if (plantedHere)
        std::ofstream(planted) << "";
    {
        SingleInstance instance = SingleInstance::inHome(user.home.string());
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Acquired);
        EXPECT_EQ(instance.path(), expected);
    }
    if (plantedHere)
        fs::remove(planted);
}

// One user with two HOME values ran two copies: the lock was found from HOME. The user's home now
// comes from the password database, whatever HOME says, so both sessions find the same lock. The
// test names the database's answer, a home of its own, and so makes nothing in the home of
// whoever runs it.
TEST(SingleInstance, TheHomeComesFromThePasswordDatabaseNotFromHome)
{
    namespace fs = std::filesystem;
    LockHome user;
    const passwd *entry = ::getpwuid(::getuid());
    ASSERT_TRUE(entry && entry->pw_dir && entry->pw_dir[0] == '/') << "this user has no home in the database";
    ASSERT_NE(std::string(entry->pw_dir), user.home.string());
    // HOME names the test's folder here, not the database's home.
    EXPECT_EQ(SingleInstance::passwordDatabaseHome(), entry->pw_dir);
    EXPECT_EQ(SingleInstance::userHome(), entry->pw_dir);

    const std::string database = user.home.string();
    const fs::path otherHome = user.base / "other";
    fs::create_directories(otherHome);
    SingleInstance first(database);
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired) << first.error();
    EXPECT_EQ(first.path(), user.privateFolder + user.name);
    const std::optional<std::string> sessions[] = {user.cache.string(), otherHome.string(), std::nullopt};
    for (const std::optional<std::string> &session : sessions) {
        SCOPED_TRACE(session.value_or("HOME not set"));
        if (session)
            user.environment.set("HOME", *session);
        else
            user.environment.unset("HOME");
        EXPECT_EQ(SingleInstance::userHome(database), database);
        SingleInstance second(database);
        EXPECT_EQ(second.acquire(), SingleInstance::Outcome::HeldElsewhere)
            << second.path() << second.error();
        EXPECT_EQ(second.path(), first.path());
    }
    EXPECT_TRUE(fs::is_empty(user.cache)) << "nothing is made in the home HOME names";
    EXPECT_TRUE(fs::is_empty(otherHome));

    // Only when the database gives no home (or not an absolute one) is HOME's taken.
    user.environment.set("HOME", user.cache.string());
    for (const std::string none : {"", "home"}) {
        SCOPED_TRACE("the database gives \"" + none + "\"");
        EXPECT_EQ(SingleInstance::userHome(none), user.cache.string());
        SingleInstance fromHome(none);
        EXPECT_EQ(fromHome.acquire(), SingleInstance::Outcome::Acquired) << fromHome.error();
        EXPECT_EQ(fromHome.path(), (user.cache / ".cache" / "quarnel").string() + user.name);
    }
}

// Seen from a user namespace whose root the user is, the password database gives root's home,
// where the user cannot make the lock: the program showed its warning box before its window. A
// home that cannot hold the lock now gives way to the home HOME names, an absolute one only; a home
// that can hold it keeps it whatever HOME says; when both fail the error names both reasons.
TEST(SingleInstance, AHomeThatCannotHoldTheLockGivesWayToHome)
{
    namespace fs = std::filesystem;
    LockHome user;
    const fs::path gone = user.base / "gone";
    const fs::path shared = user.base / "shared";
    fs::create_directories(shared / ".cache" / "quarnel");
    fs::permissions(shared / ".cache", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(shared / ".cache" / "quarnel", fs::perms::all, fs::perm_options::replace);
    const std::string session = user.cache.string();
    const std::string sessionLock = (user.cache / ".cache" / "quarnel").string() + user.name;
    const std::string goneWhy =
        "cannot create the lock: " + (gone / ".cache").string() + ": No such file or directory";
    const std::string sharedWhy = (shared / ".cache" / "quarnel").string() + " can be written by other users";
    struct Case {
        const char *what;
        std::string userHome;
        std::string sessionHome;
        std::string lock; // empty: none, with the error
        std::string error;
    };
    const Case cases[] = {
        {"a home that can hold it", user.home.string(), session, user.privateFolder + user.name, ""},
        {"a home that is not there", gone.string(), session, sessionLock, ""},
        {"a home whose folder others may write to", shared.string(), session, sessionLock, ""},
        {"HOME that cannot hold it either", gone.string(), shared.string(), "",
         goneWhy + "; nor under HOME: " + sharedWhy},
        {"HOME not set", gone.string(), "", "", goneWhy + "; HOME is not set"},
        {"a relative HOME", gone.string(), "home", "", goneWhy + "; HOME (home) is not an absolute path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance instance = SingleInstance::inHomes(c.userHome, c.sessionHome);
        if (c.lock.empty()) {
            EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed) << instance.path();
            EXPECT_EQ(instance.error(), c.error);
        } else {
            EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Acquired) << instance.error();
            EXPECT_EQ(instance.path(), c.lock);
        }
        if (c.userHome == user.home.string()) {
            EXPECT_TRUE(fs::is_empty(user.cache)) << "nothing is made under HOME";
        }
    }
    EXPECT_EQ(fs::status(shared / ".cache" / "quarnel").permissions() & fs::perms::all, fs::perms::all)
        << "a folder others may write to is left as it is";
}

// In a HOME shared like /tmp, only the lock's own folder was checked and .cache taken as found:
// another user who owned .cache could move the lock folder away and let a second copy start, or
// make .cache a link to a folder of theirs, where the lock folder was then made. A .cache that is
// not a real folder of this user, or that others may write, is now refused as the lock folder is,
// before anything is made in it; a user's home refused so gives way to HOME.
TEST(SingleInstance, ACacheFolderOthersCouldChangeIsRefused)
{
    namespace fs = std::filesystem;
    LockHome user;
    const bool root = ::getuid() == 0;
    struct Case {
        const char *what;
        std::function<bool(const fs::path &cache)> make; // false: cannot be made here
        std::string why;
        fs::path inside; // where nothing may be made; empty: .cache itself
    };
    const fs::path mine = user.base / "mine";
    const Case cases[] = {
        {"a link to a folder of this user's",
         [&](const fs::path &cache) {
             fs::create_directory(mine);
             fs::permissions(mine, fs::perms::owner_all, fs::perm_options::replace);
             fs::create_directory_symlink(mine, cache);
             return true;
         },
         " is not a folder", mine},
        {"a folder anyone may write, like /tmp (1777)",
         [](const fs::path &cache) {
             fs::create_directory(cache);
             fs::permissions(cache, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
             return true;
         },
         " can be written by other users",
         {}},
        {"a folder anyone may write (0777)",
         [](const fs::path &cache) {
             fs::create_directory(cache);
             fs::permissions(cache, fs::perms::all, fs::perm_options::replace);
             return true;
         },
         " can be written by other users",
         {}},
        {"another user's folder",
         [&](const fs::path &cache) {
             constexpr uid_t anotherUser = 4242;
             fs::create_directory(cache);
             fs::permissions(cache,
                             fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
                             fs::perm_options::replace);
             // Only root can give a folder away, and only root could then still make the lock folder in it.
             return root && ::chown(cache.c_str(), anotherUser, static_cast<gid_t>(-1)) == 0;
         },
         " belongs to another user",
         {}},
    };
    std::vector<std::pair<fs::path, std::string>> refused; // each home and its reason
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = user.base / ("home-" + std::to_string(refused.size()));
        fs::create_directory(home);
        fs::permissions(home, fs::perms::owner_all, fs::perm_options::replace);
        const fs::path cache = home / ".cache";
        if (!c.make(cache)) {
            std::cout << "not run (needs root): " << c.what << "\n";
            fs::remove_all(home);
            continue;
        }
        const std::string why = cache.string() + c.why;
        SingleInstance instance = SingleInstance::inHome(home.string());
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed) << instance.path();
        EXPECT_EQ(instance.error(), "cannot create the lock: " + why);
        EXPECT_TRUE(fs::is_empty(c.inside.empty() ? cache : c.inside)) << "nothing is made in it";

        SingleInstance fallback = SingleInstance::inHomes(home.string(), user.home.string());
        EXPECT_EQ(fallback.acquire(), SingleInstance::Outcome::Acquired) << fallback.error();
        EXPECT_EQ(fallback.path(), user.privateFolder + user.name);
        refused.emplace_back(home, why);
    }
    ASSERT_GE(refused.size(), 2u);
    SingleInstance neither = SingleInstance::inHomes(refused[0].first.string(), refused[1].first.string());
    EXPECT_EQ(neither.acquire(), SingleInstance::Outcome::Failed) << neither.path();
    EXPECT_EQ(neither.error(),
              "cannot create the lock: " + refused[0].second + "; nor under HOME: " + refused[1].second);
}

// Two copies of one user, each taking the lock as the program does: whichever starts second is
// refused while the first runs, and starts once it has ended.
TEST(SingleInstance, ASecondCopyOfTheUserIsRefusedUntilTheFirstEnds)
{
    LockHome user;
    SingleInstance second = SingleInstance::inHome(user.home.string());
    {
        SingleInstance first = SingleInstance::inHome(user.home.string());
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired) << first.error();
        EXPECT_EQ(second.acquire(), SingleInstance::Outcome::HeldElsewhere) << second.path();
    }
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::Acquired);
}

// A private folder that cannot be made (a read-only home, a file in the folder's place), or a lock
// that cannot be opened, says so and why; the program then starts all the same and says that too.
TEST(SingleInstance, ALockThatCannotBeMadeSaysWhy)
{
    namespace fs = std::filesystem;
    LockHome user;
    {
        fs::permissions(user.home, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
        WithoutFileOverride readOnly;
        SingleInstance instance = SingleInstance::inHome(user.home.string());
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
        const std::string why =
            "cannot create the lock: " + (user.home / ".cache").string() + ": Permission denied";
        EXPECT_EQ(instance.error(), why);
        EXPECT_EQ(instance.startsWithoutLockText(),
                  why + ". It starts all the same, but cannot tell whether another copy is running.");
        fs::permissions(user.home, fs::perms::owner_all, fs::perm_options::replace);
    }
    std::ofstream(user.home / ".cache") << "";
    {
        SingleInstance instance = SingleInstance::inHome(user.home.string());
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
        EXPECT_EQ(instance.error(),
                  "cannot create the lock: " + (user.home / ".cache").string() + " is not a folder");
    }
    fs::remove(user.home / ".cache");
    fs::create_directories(user.privateFolder + user.name);
    for (const fs::path &folder : {user.home / ".cache", fs::path(user.privateFolder)})
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    {
        SingleInstance instance = SingleInstance::inHome(user.home.string());
        EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
        EXPECT_EQ(instance.error(),
                  "cannot create the lock " + user.privateFolder + user.name + ": Is a directory");
    }
}

} // namespace
