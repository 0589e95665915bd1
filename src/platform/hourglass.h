#pragma once
// The hourglass pointer for the life of an operation; the arrow comes back
// however the operation ends.
#include <QCursor>
#include <QGuiApplication>

namespace lm {

class Hourglass {
public:
    Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

} // namespace lm
