/*
 * Supplies the programs' time. SystemClock reads the wall clock from Qt and measures waits on one
 * process-wide elapsed timer, while FakeClock moves only when a wait or advance tells it to.
 * Today, Now, Timer and both waits read whichever clock clock() returns. Each wait fixes its
 * deadline on the monotonic clock once and loops until that deadline passes.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace lm {

namespace {

// How often a wait that lets events run looks at its condition.
constexpr std::int64_t kPollMs = 10;

std::int64_t steadyNowMs()
{
    // Started on the first call and shared by every SystemClock: a function-local static is
    // initialised once, so all readings share one origin.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

std::int64_t toMs(double seconds)
{
    // Zero, negative and NaN seconds all mean no wait; otherwise rounds to the nearest
    // millisecond, e.g. 0.0015 s -> 2 ms.
    if (!(seconds > 0)) // also NaN
        return 0;
    return static_cast<std::int64_t>(std::llround(seconds * 1000.0));
}

} // namespace

SystemClock::SystemClock() : startMs_(steadyNowMs()) {}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

std::int64_t SystemClock::monotonicMs() const { return steadyNowMs() - startMs_; }

void SystemClock::sleepMs(std::int64_t ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemClock::runEventsFor(std::int64_t ms)
{
    if (!QCoreApplication::instance()) {
        sleepMs(ms);
        return;
    }
    // Events run before the ms check, so even a zero or negative ms still delivers the queued
    // events once.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

FakeClock::FakeClock(QDateTime start) : wall_(std::move(start)) {}

QDateTime FakeClock::now() const { return wall_; }

void FakeClock::sleepMs(std::int64_t ms)
{
    if (ms <= 0)
        return;
    slept_ += ms;
    advance(ms);
}

void FakeClock::runEventsFor(std::int64_t ms)
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    advance(ms);
}

void FakeClock::advance(std::int64_t ms)
{
    if (ms <= 0)
        return;
    monotonic_ += ms;
    wall_ = wall_.addMSecs(ms);
    if (onAdvance_)
        onAdvance_(monotonic_);
}

void FakeClock::setNow(const QDateTime& now) { wall_ = now; }

Clock& clock() { return installedOr<Clock, SystemClock>(); }

void setClock(Clock* c) { installService(c); }

QDate Today() { return clock().now().date(); }

QDateTime Now() { return clock().now(); }

double Timer()
{
    const QTime t = clock().now().time();
    // E.g. 13:00:00.250 gives 46800.25.
    return t.msecsSinceStartOfDay() / 1000.0;
}

bool WaitWithEvents(double seconds, const std::function<bool()>& until)
{
    Clock& c = clock();
    const std::int64_t deadline = c.monotonicMs() + toMs(seconds);
    for (;;) {
        if (until && until())
            return true;
        const std::int64_t left = deadline - c.monotonicMs();
        if (left <= 0)
            break;
        // Waits in slices of at most kPollMs, checking the condition between them: a 25 ms wait
        // runs events for 10, 10, then 5 ms. With a FakeClock each slice advances time, so the
        // loop still ends.
        c.runEventsFor(std::min(left, kPollMs));
    }
    // The last round of events may have brought what was waited for.
    return until && until();
}

void WaitBlocking(double seconds)
{
    Clock& c = clock();
    const std::int64_t deadline = c.monotonicMs() + toMs(seconds);
    for (std::int64_t left = deadline - c.monotonicMs(); left > 0; left = deadline - c.monotonicMs())
        c.sleepMs(left);
}

} // namespace lm
