/*
 * Tests the replaceable clock behind Today, Now, Timer and the waits, using a FakeClock whose wall
 * time and monotonic milliseconds move only when told. ScopedClock installs the fake and restores
 * the previous clock on exit. Waits are measured on the monotonic count, so passing midnight or
 * changing the wall clock does not alter their length.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lm;

namespace {

// Two seconds before the new year, so any longer wait crosses midnight.
const QDateTime kBeforeMidnight(QDate(2024, 12, 31), QTime(23, 59, 58));

TEST(Clock, TodayNowAndTimerFollowTheInstalledClock)
{
    FakeClock fake(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15, 250)));
    ScopedClock scope(fake);
    EXPECT_EQ(Today(), QDate(2024, 3, 5));
    EXPECT_EQ(Now(), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15, 250)));
    // Timer gives seconds since midnight, so 10:30:15.250 is 37815.25.
    EXPECT_DOUBLE_EQ(Timer(), 10 * 3600 + 30 * 60 + 15.25);
    fake.advance(1500);
    EXPECT_DOUBLE_EQ(Timer(), 10 * 3600 + 30 * 60 + 16.75);
    EXPECT_EQ(fake.monotonicMs(), 1500);
}

TEST(Clock, ScopedClockRestoresThePreviousOne)
{
    Clock* before = &lm::clock();
    {
        FakeClock fake;
        ScopedClock scope(fake);
        EXPECT_EQ(&lm::clock(), &fake);
    }
    EXPECT_EQ(&lm::clock(), before);
}

TEST(Waits, BlockingWaitAcrossMidnightLastsItsTime)
{
    // A wait that polled the seconds since midnight would never see 23:59:58 + 5 s.
    FakeClock fake(kBeforeMidnight);
    ScopedClock scope(fake);
    WaitBlocking(5);
    EXPECT_EQ(fake.monotonicMs(), 5000);
    EXPECT_EQ(fake.sleptMs(), 5000);
    EXPECT_EQ(Today(), QDate(2025, 1, 1));
    // 23:59:58 plus 5 s is 00:00:03, so Timer has restarted.
    EXPECT_LT(Timer(), 5);
}

TEST(Waits, WaitWithEventsTimesOutAcrossMidnight)
{
    FakeClock fake(kBeforeMidnight);
    ScopedClock scope(fake);
    int polls = 0;
    EXPECT_FALSE(WaitWithEvents(3, [&] { ++polls; return false; }));
    EXPECT_EQ(fake.monotonicMs(), 3000);
    EXPECT_GT(polls, 1);
    EXPECT_EQ(fake.sleptMs(), 0); // it let events run instead of blocking
}

TEST(Waits, WaitWithEventsEndsWhenTheConditionComesTrue)
{
    FakeClock fake(kBeforeMidnight);
    ScopedClock scope(fake);
    bool replied = false;
    // The reply arrives once 1200 ms have passed, and the wait must notice it within 100 ms.
    fake.setOnAdvance([&](std::int64_t ms) {
        if (ms >= 1200)
            replied = true;
    });
    EXPECT_TRUE(WaitWithEvents(30, [&] { return replied; }));
    EXPECT_GE(fake.monotonicMs(), 1200);
    EXPECT_LT(fake.monotonicMs(), 1300);
}

TEST(Waits, WaitWithEventsRunsQueuedEvents)
{
    FakeClock fake;
    ScopedClock scope(fake);
    bool delivered = false;
    // A zero-delay timer fires only when events are processed, so success shows the wait runs
    // them.
    QTimer::singleShot(0, qApp, [&] { delivered = true; });
    EXPECT_TRUE(WaitWithEvents(1, [&] { return delivered; }));
}

TEST(Waits, ChangingTheWallClockDoesNotShortenAWait)
{
    FakeClock fake(kBeforeMidnight);
    ScopedClock scope(fake);
    fake.setOnAdvance([&](std::int64_t ms) {
        if (ms == 100)
            fake.setNow(kBeforeMidnight.addDays(-1)); // the user turns the clock back
    });
    EXPECT_FALSE(WaitWithEvents(2));
    EXPECT_EQ(fake.monotonicMs(), 2000);
}

TEST(Waits, ZeroOrNegativeTimeDoesNotWait)
{
    FakeClock fake;
    ScopedClock scope(fake);
    WaitBlocking(0);
    WaitBlocking(-3);
    EXPECT_FALSE(WaitWithEvents(0));
    // The condition is checked once even when there is no time to wait.
    EXPECT_TRUE(WaitWithEvents(0, [] { return true; }));
    EXPECT_EQ(fake.monotonicMs(), 0);
}

} // namespace
