#pragma once
#include "platform/service.h"

#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <functional>

namespace lm {

// The time source of every program: the wall clock for dates and times of
// day, a monotonic clock for measuring waits (so a wait that spans midnight,
// or a change of the system time, still lasts as long as it should).
class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time of day.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that only moves forward.
    virtual std::int64_t monotonicMs() const = 0;
    // Blocks for `ms` without letting events run.
    virtual void sleepMs(std::int64_t ms) = 0;
    // Lets queued events run for about `ms` (at least once).
    virtual void runEventsFor(std::int64_t ms) = 0;
};

class SystemClock : public Clock {
public:
    SystemClock();
    QDateTime now() const override;
    std::int64_t monotonicMs() const override;
    void sleepMs(std::int64_t ms) override;
    void runEventsFor(std::int64_t ms) override;

private:
    std::int64_t startMs_;
};

// A clock for tests: time moves only when told (advance, or a wait that
// advances it), so waits never sleep and can be run across midnight.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    QDateTime now() const override;
    std::int64_t monotonicMs() const override { return monotonic_; }
    // Advances the clock instead of blocking.
    void sleepMs(std::int64_t ms) override;
    // Runs queued events once, then advances the clock.
    void runEventsFor(std::int64_t ms) override;

    // Moves both the wall clock and the monotonic clock forward.
    void advance(std::int64_t ms);
    // Sets the wall clock (as when the user changes the system time); the
    // monotonic clock does not move.
    void setNow(const QDateTime& now);
    // Called after every advance with the monotonic time, so a test can make
    // something happen "during" a wait (a reply arriving after 2 s).
    void setOnAdvance(std::function<void(std::int64_t monotonicMs)> hook) { onAdvance_ = std::move(hook); }

    std::int64_t sleptMs() const { return slept_; } // total blocked time

private:
    QDateTime wall_;
    std::int64_t monotonic_ = 0;
    std::int64_t slept_ = 0;
    std::function<void(std::int64_t)> onAdvance_;
};

// The clock in use (a SystemClock unless a test installed another). Call it
// as lm::clock(): with "using namespace lm" a bare clock() meets ::clock().
Clock& clock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(Clock* clock);

// Installs a clock for the life of the scope.
using ScopedClock = ScopedService<Clock>;

QDate Today();
QDateTime Now();
// Seconds since midnight with the fraction: what a wait that counts from a
// start time reads (midnight resets it, so the waits below use the monotonic clock).
double Timer();

// Waits `seconds` letting events run; returns true as soon as `until` (when
// given) answers true, false when the time is up. Measured on the monotonic
// clock.
bool WaitWithEvents(double seconds, const std::function<bool()>& until = {});
// Waits `seconds` without letting events run.
void WaitBlocking(double seconds);

} // namespace lm
