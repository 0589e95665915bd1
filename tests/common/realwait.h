#pragma once
// A wait for what comes in real time — the steps of a test's own hand on
// real timers, a socket's peer — while the program runs on the fake clock,
// whose turns take no real time and would be outrun on a slow machine.

#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace lmtest {

// Lets events run until `done`: for `seconds` of the installed clock's
// time, as `lm::WaitWithEvents` does, and then, that clock standing still,
// until as many seconds of real time have gone by. True when `done` came.
inline bool WaitFor(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer real;
    real.start();
    if (lm::WaitWithEvents(seconds, done))
        return true;
    while (real.elapsed() < static_cast<qint64>(seconds * 1000)) {
        QThread::msleep(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done())
            return true;
    }
    return false;
}

} // namespace lmtest
