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
#include <sys/xattr.h>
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
// home that cannot hold the lock now gives way to the home HOME names, an absolute one only, and
// says why (one copy per user silently became one per HOME); a home that can hold it keeps it
// whatever HOME says; when both fail the error names both reasons.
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
    const auto underHome = [&](const fs::path &home, const std::string &why) {
        return "the lock is under HOME (" + session + "), as " + home.string() +
               " could not hold it: " + why + "; a copy started with another HOME is not kept out";
    };
    struct Case {
        const char *what;
        std::string userHome;
        std::string sessionHome;
        std::string lock;  // empty: none, with the error
        std::string error; // or, with a lock, why it is not in the user's home
    };
    const Case cases[] = {
        {"a home that can hold it", user.home.string(), session, user.privateFolder + user.name, ""},
        {"a home that is not there", gone.string(), session, sessionLock,
         underHome(gone, (gone / ".cache").string() + ": No such file or directory")},
        {"a home whose folder others may write to", shared.string(), session, sessionLock,
         underHome(shared, sharedWhy)},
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
            EXPECT_EQ(instance.fallbackNotice(), c.error);
        }
        if (c.userHome == user.home.string()) {
            EXPECT_TRUE(fs::is_empty(user.cache)) << "nothing is made under HOME";
        }
    }
    EXPECT_EQ(fs::status(shared / ".cache" / "quarnel").permissions() & fs::perms::all, fs::perms::all)
        << "a folder others may write to is left as it is";
}

// The account database as a test gives it: this user is "me", and every group is the one given.
class FakeAccounts : public AccountDatabase {
public:
    explicit FakeAccounts(std::optional<Group> group) : m_group(std::move(group)) {}
    std::optional<Group> group(gid_t) const override { return m_group; }
    std::optional<std::string> userName(uid_t id) const override
    {
        return id == ::getuid() ? std::optional<std::string>("me") : std::nullopt;
    }

private:
    std::optional<Group> m_group;
};

// An access list on the folder that lets user 4242 write it as its owner may; false when the file
// system keeps none.
bool grantAccessToAnotherUser(const std::filesystem::path &folder)
{
    struct Entry {
        uint16_t tag;
        uint16_t permissions;
        uint32_t id;
    };
    constexpr uint32_t noId = 0xffffffff;
    // The kernel's form of a POSIX access list: a version, then the entries in the order of their tags.
    const uint32_t version = 2;
    const Entry entries[] = {
        {0x01, 7, noId}, {0x02, 7, 4242}, {0x04, 7, noId}, {0x10, 7, noId}, {0x20, 5, noId}};
    std::string value(reinterpret_cast<const char *>(&version), sizeof version);
    value.append(reinterpret_cast<const char *>(entries), sizeof entries);
    return ::setxattr(folder.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0;
}

// ~/.cache refused as a link (a common way to keep caches on another disk) and refused when its
// group may write it (per-user groups with umask 002) gave a warning box at every start and no
// guard against a second copy. Each of .cache and .cache/quarnel is now judged the same way: a link
// by the folder it leads to, which must be this user's and writable by no one else, its group
// only where that group is this user's alone. A refused folder is left as it was, and the lock
// goes under HOME, which says why.
TEST(SingleInstance, EachLockFolderIsTakenOnlyWhenNoOneElseMayWriteIt)
{
    namespace fs = std::filesystem;
    using Group = AccountDatabase::Group;
    LockHome user;
    const bool root = ::getuid() == 0;
    const uid_t me = ::getuid();
    const AccountDatabase::User other{4242, "other"};
    struct Case {
        const char *what;
        bool link;      // a link to a folder made elsewhere
        fs::perms mode; // the folder's, or the one the link leads to
        std::optional<Group> group;
        std::string why; // the reason after the folder's name; empty: taken
        bool anotherOwner = false;
        bool accessList = false;
    };
    const fs::perms shared =
        fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec; // 0775
    const fs::perms anyone = fs::perms::all | fs::perms::sticky_bit;
    const Group mine{"me", {{me, "me"}}, {}};
    const std::string othersMayWrite = " can be written by other users";
    const Case cases[] = {
        {"a link to a folder of this user's", true, fs::perms::owner_all, std::nullopt, ""},
        {"a link to a folder anyone may write", true, anyone, std::nullopt, othersMayWrite},
        {"0775, this user's private group", false, shared, mine, ""},
        {"0775, a group whose member list names only this user", false, shared, Group{"me", {}, {"me"}}, ""},
        {"a link to a folder of mode 0775 of this user's private group", true, shared, mine, ""},
        {"0775, a group another user has as primary group", false, shared,
         Group{"devs", {{me, "me"}, other}, {}},
         othersMayWrite + " (its group devs, which has other as a member)"},
        {"0775, a group whose member list names another user", false, shared,
         Group{"devs", {{me, "me"}}, {"me", "other"}},
         othersMayWrite + " (its group devs, which has other as a member)"},
        {"0770, a group with no members", false, fs::perms::owner_all | fs::perms::group_all,
         Group{"daemons", {}, {}}, othersMayWrite + " (its group daemons, which has no members)"},
        {"0775, a group the database does not know", false, shared, std::nullopt,
         othersMayWrite + " (its group " + std::to_string(::getgid()) +
             ", whose members the group database does not give)"},
        {"1777, like /tmp", false, anyone, mine, othersMayWrite},
        {"0777", false, fs::perms::all, mine, othersMayWrite},
        {"0775, this user's private group, with an access list", false, shared, mine,
         othersMayWrite + " (it has an access list)", false, true},
        {"another user's folder", false, fs::perms::owner_all, std::nullopt, " belongs to another user",
         true},
    };
    int made = 0;
    for (const char *place : {".cache", ".cache/quarnel"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(place) + ": " + c.what);
            const fs::path home = user.base / ("home-" + std::to_string(++made));
            const fs::path folder = home / place;
            fs::create_directories(folder.parent_path());
            fs::permissions(folder.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
            const fs::path real = c.link ? user.base / ("elsewhere-" + std::to_string(made)) : folder;
            fs::create_directory(real);
            if (c.link)
                fs::create_directory_symlink(real, folder);
            // The folder takes the group of this process; the database is asked about it.
            ASSERT_EQ(::chown(real.c_str(), me, ::getgid()), 0);
            fs::permissions(real, c.mode, fs::perm_options::replace);
            // Only root can give a folder away, and only root could then still make the lock folder in it.
            if ((c.anotherOwner && !(root && ::chown(real.c_str(), other.id, static_cast<gid_t>(-1)) == 0)) ||
                (c.accessList && !grantAccessToAnotherUser(real))) {
                std::cout << "not run here (needs root, or a file system that keeps access lists): " << c.what
                          << "\n";
                continue;
            }
            const FakeAccounts accounts(c.group);
            SingleInstance instance = SingleInstance::inHome(home.string(), accounts);
            if (c.why.empty()) {
                EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Acquired) << instance.error();
                EXPECT_EQ(instance.path(), (home / ".cache" / "quarnel").string() + user.name);
                EXPECT_EQ(SingleInstance::inHome(home.string(), accounts).acquire(),
                          SingleInstance::Outcome::HeldElsewhere);
                continue;
            }
            const std::string name =
                c.link ? folder.string() + " (a link to " + fs::canonical(real).string() + ")"
                       : folder.string();
            EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed) << instance.path();
            EXPECT_EQ(instance.error(), "cannot create the lock: " + name + c.why);
            EXPECT_TRUE(fs::is_empty(real)) << "nothing is made in it";

            SingleInstance fallback = SingleInstance::inHomes(home.string(), user.home.string(), accounts);
            EXPECT_EQ(fallback.acquire(), SingleInstance::Outcome::Acquired) << fallback.error();
            EXPECT_EQ(fallback.path(), user.privateFolder + user.name);
            EXPECT_EQ(fallback.fallbackNotice(), "the lock is under HOME (" + user.home.string() + "), as " +
                                                     home.string() + " could not hold it: " + name + c.why +
                                                     "; a copy started with another HOME is not kept out");
        }
    }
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
