#pragma once
// A local socket's path may be no longer than about a hundred characters, so
// a server under test listens at a path of known length rather than in the
// test's temporary folder, whose path is as long as the machine makes it.
#include <QAtomicInt>
#include <QCoreApplication>
#include <QString>

namespace lm::test {

inline QString LocalChannelPath()
{
    static QAtomicInt count;
    return QStringLiteral("/tmp/lm-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(count.fetchAndAddRelaxed(1));
}

} // namespace lm::test
