/*
 * Tests Timer, Timeout and DateTimestamp. Each timing test creates a FakeClock and moves it
 * forward by hand, so the elapsed values checked are exact. Timer adds up running time across stop
 * and resume. Timeout counts down from its start, including across the 32-bit tick wrap.
 * DateTimestamp formats times with hundredths and puts the day before the month in dates.
 */
#include "core/threads/DateTimestamp.h"
#include "core/threads/Timeout.h"
#include "core/threads/Timer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

TEST(Timer, NeverStartedReadsZero)
{
    FakeClock clock;
    Timer timer;
    EXPECT_EQ(timer.getElapsedMs(), 0u);
    EXPECT_EQ(timer.getElapsedUs(), 0u);
}

// Time spent stopped is not counted: 50 ms, then 100 ms stopped, then 50 ms after resume reads
// 100. restart returns the elapsed microseconds (2 ms gives 2000) and runs again from zero, so 300
// µs later it reads 300.
TEST(Timer, StopResumeAndRestart)
{
    FakeClock clock;
    Timer timer;
    timer.start();
    clock.advanceMs(50);
    timer.stop();
    clock.advanceMs(100);
    EXPECT_EQ(timer.getElapsedMs(), 50u);
    timer.resume();
    clock.advanceMs(50);
    timer.stop();
    EXPECT_EQ(timer.getElapsedMs(), 100u);

    Timer stopped;
    stopped.start();
    clock.advanceMs(2);
    stopped.stop();
    EXPECT_EQ(stopped.restart(), 2000u);
    EXPECT_TRUE(stopped.isRunning());
    clock.advanceUs(300);
    EXPECT_EQ(stopped.getElapsedUs(), 300u);
}

// On a running timer, advanceStart moves the start later by the given milliseconds, so 1250
// elapsed reads 250. On a timer never started it changes nothing.
TEST(Timer, AdvanceStartKeepsThePhaseAndIgnoresAStoppedTimer)
{
    FakeClock clock;
    Timer timer;
    timer.advanceStart(1000);
    EXPECT_EQ(timer.getElapsedMs(), 0u);
    timer.start();
    clock.advanceMs(1250);
    timer.advanceStart(1000);
    EXPECT_EQ(timer.getElapsedMs(), 250u);
}

TEST(Timer, LongIntervalsDoNotOverflow)
{
    FakeClock clock;
    Timer timer;
    timer.start();
    clock.advanceMs(40ULL * 24 * 3600 * 1000); // forty days
    EXPECT_EQ(timer.getElapsedMs(), 40ULL * 24 * 3600 * 1000);
    EXPECT_EQ(timer.getElapsedUs(), 40ULL * 24 * 3600 * 1000 * 1000);
}

TEST(Timeout, ZeroDurationExpiresOnlyWhileRunning)
{
    FakeClock clock;
    // A zero duration counts as expired only between start and stop; while not running it is not
    // expired and has 0 remaining.
    Timeout timeout(0);
    EXPECT_FALSE(timeout.hasExpired());
    EXPECT_TRUE(timeout.notExpired());
    timeout.start();
    EXPECT_TRUE(timeout.hasExpired());
    timeout.stop();
    EXPECT_FALSE(timeout.hasExpired());
    EXPECT_EQ(timeout.getRemaining(), 0u);
}

// The clock starts 10 ms before the 32-bit tick count wraps. After 50 ms the count has wrapped,
// yet the remaining time still reads 100 - 50 = 50, and after 100 ms it reads 0.
TEST(Timeout, MeasuresAcrossTheTickCountWrap)
{
    FakeClock clock;
    clock.setTickCount(0xFFFFFFFFu - 10);
    Timeout timeout;
    timeout.startFor(100);
    clock.advanceMs(50);
    EXPECT_FALSE(timeout.hasExpired());
    EXPECT_EQ(timeout.getRemaining(), 50u);
    clock.advanceMs(50);
    EXPECT_TRUE(timeout.hasExpired());
    EXPECT_EQ(timeout.getRemaining(), 0u);
}

// 987 ms shows as .98, so hundredths are cut off, not rounded, and every field is zero-padded to
// two digits.
TEST(DateTimestamp, TextsUseHundredthsAndDayFirst)
{
    SystemTime t;
    t.year = 2009;
    t.month = 4;
    t.day = 3;
    t.hour = 9;
    t.minute = 5;
    t.second = 7;
    t.millisecond = 987;
    DateTimestamp stamp(t);
    EXPECT_EQ(stamp.getTimeText(), "09:05:07.98");
    EXPECT_EQ(stamp.getDateText(), "03/04/2009");
    DateTimestamp copy = stamp;
    // Self-assignment must leave the stored time intact.
    copy = copy;
    EXPECT_EQ(copy.getTimeText(), "09:05:07.98");
}

TEST(DateTimestamp, TodayWithAGivenTimeOfDay)
{
    DateTimestamp now;
    // Hours, minutes, seconds and milliseconds are given; the date comes from today, so the year
    // matches a stamp made now.
    DateTimestamp replayed(13, 14, 15, 160);
    EXPECT_EQ(replayed.getTimeText(), "13:14:15.16");
    EXPECT_EQ(replayed.getYear(), now.getYear());
}
