// Usage log: one line per screen opened or closed, for support.
#include "core/lmbas.h"

#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/ownfiles.h"
#include "platform/settings.h"

#include <QFile>
#include <cmath>

namespace lmbas {

namespace {

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Physical memory in use, in percent, from the kernel's own figures.
int memoryLoad()
{
    // Figures are read in kB. An unreadable file gives a load of 0.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    qint64 total = 0;
    // -1 marks MemAvailable as absent, and MemFree is then used in its place.
    qint64 available = -1;
    qint64 free = 0;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == "MemTotal:")
            total = parts[1].toLongLong();
        else if (parts[0] == "MemAvailable:")
            available = parts[1].toLongLong();
        else if (parts[0] == "MemFree:")
            free = parts[1].toLongLong();
    }
    if (total <= 0)
        return 0;
    if (available < 0)
        available = free;
    // For example, a total of 8000000 with 2000000 available gives (6000000*100)/8000000 = 75.
    return int((total - available) * 100 / total);
}

} // namespace

QString Free_Memory()
{
    // The free share is 100 minus the load, so a load of 75 gives 25 and a percent sign. An
    // unreadable meminfo reports 100.
    return lm::Str(100 - memoryLoad()) + QLatin1Char('%');
}

QString UsageLine(const QString& direction, const QString& formName, double secondsSinceMidnight,
                  const QDate& today, const QString& freeMemory)
{
    // The time is kept as a single-precision number: seven significant digits.
    const float single = float(secondsSinceMidnight);
    // Rounds through float and seven significant digits. For example, 45296.789 seconds is shown
    // as 45296.79.
    const double shown = QString::number(double(single), 'g', 7).toDouble();
    // Each line holds five quoted, comma-separated fields (direction, form, time, date, free
    // memory) and ends in CR LF.
    return quoted(direction) + QLatin1Char(',') + quoted(formName) + QLatin1Char(',') + quoted(lm::Str(shown))
        + QLatin1Char(',') + quoted(lm::Format(today, QStringLiteral("mm/dd/yyyy"))) + QLatin1Char(',')
        + quoted(freeMemory) + QStringLiteral("\r\n");
}

void LogUsage(const QString& direction, const QString& formName)
{
    lm::ProcScope scope("LMBAS.BAS", "LogUsage");
    bool on = false;
    if (!lm::Trap([&] {
            // Logging is on unless "Log Usage" is set to something other than 1. A trapped failure
            // reading the setting skips the log.
            on = lm::Val(lm::GetSetting(AppName, QStringLiteral("Options"), QStringLiteral("Log Usage"),
                                        QStringLiteral("1")))
                == 1;
        }))
        return;
    if (!on)
        return;
    const QString line = UsageLine(direction, formName, lm::Timer(), lm::Today(), Free_Memory());
    lm::Trap([&] {
        QFile f(DataPath + QStringLiteral("/usage.dat"));
        if (!lm::OpenOwnFile(f, QIODevice::WriteOnly | QIODevice::Append))
            lm::Raise(f.exists() ? 75 : 76, {}, QStringLiteral("Lotmark"));
        // Latin-1 gives one byte for each character, so any count other than line.size() means a
        // short write, and that raises 75.
        if (f.write(line.toLatin1()) != line.size())
            lm::Raise(75, {}, QStringLiteral("Lotmark"));
    });
}

} // namespace lmbas
