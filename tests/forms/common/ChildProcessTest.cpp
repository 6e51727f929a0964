#include "support/qt/QtTestApp.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

// A program started by a QProcess beside other threads, as the window starts one beside its
// drivers' threads, leaves the program as it was: the child's exit status comes back, a program
// that cannot be started is told, and the program goes on starting threads. Qt makes the child as
// vfork() does (it shares the parent's memory until it calls execve); the ThreadSanitizer runtime
// took that child for the parent, so the next thread ended the program and the starting thread was
// checked no more (tests/support/tsan/VforkChildAsFork.cpp).
TEST(ChildProcess, AProgramStartedByQtLeavesItsParentAsItWas)
{
    qtTestApp();
    std::promise<void> release;
    std::thread beside([done = release.get_future()] { done.wait(); });

    QProcess exits;
    exits.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 7")});
    ASSERT_TRUE(exits.waitForFinished(30000)) << exits.errorString().toStdString();
    EXPECT_EQ(exits.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(exits.exitCode(), 7);

    QProcess missing;
    missing.start(QStringLiteral("/nonexistent/program"), {});
    EXPECT_FALSE(missing.waitForStarted(30000));
    EXPECT_EQ(missing.error(), QProcess::FailedToStart);

    release.set_value();
    beside.join();
    int written = 0;
    std::thread next([&written] { written = 1; });
    next.join();
    EXPECT_EQ(written, 1);
}

} // namespace
