#include "platform/db/figurerange.h"
#include "platform/basic.h"
#include "platform/db/dbvalue.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace lm {

namespace {

const char* const kTelling = "lmFigureRefusalTold";

// A whole bound is named without decimals ("0", "32,767").
QString boundText(double bound, int decimals)
{
    QString pattern = QStringLiteral("#,##0");
    if (decimals > 0 && bound != std::floor(bound))
        pattern += QStringLiteral(".") + QString(decimals, QLatin1Char('0'));
    return Format(bound, pattern);
}

} // namespace

bool FigureRange::takes(double figure) const
{
    return std::isfinite(figure) && figure >= lowest && figure <= highest;
}

FigureRange FigureRange::within(const FigureRange& other) const
{
    return {std::max(lowest, other.lowest), std::min(highest, other.highest), decimals};
}

QString FigureRange::refusal(const QString& caption) const
{
    // A range as wide as a single or a double field has no bounds worth
    // naming.
    if (highest > 1e15 || lowest < -1e15)
        return caption + QStringLiteral(" must be a figure its field can hold.");
    return caption + QStringLiteral(" must be a figure from ") + boundText(lowest, decimals)
        + QStringLiteral(" to ") + boundText(highest, decimals) + u'.';
}

FigureRange RateRange() { return {0, 999.9999, 4}; }

FigureRange AmountRange(bool negative) { return {negative ? -99999999.99 : 0, 99999999.99, 2}; }

FigureRange FieldRange(int dbType)
{
    switch (dbType) {
    case dbBoolean: return {-1, 0, 0};
    case dbInteger: return {-32768, 32767, 0};
    case dbLong: return {-2147483648.0, 2147483647.0, 0};
    case dbCurrency: return {-922337203685477.0, 922337203685477.0, 4};
    case dbSingle: return {-double(FLT_MAX), double(FLT_MAX), 7};
    default: return {-DBL_MAX, DBL_MAX, 7};
    }
}

void TellFigureRefused(QObject* where, const QString& words)
{
    if (!where || where->property(kTelling).toBool())
        return;
    where->setProperty(kTelling, true);
    // Told once the cell's editor has closed and the write has ended, so no
    // file stays locked while the notice waits for the user; told even when
    // the click that closed the cell closes its screen too.
    const QPointer<QObject> at(where);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [at, words] {
            Beep();
            MsgBox(words, vbExclamation, QStringLiteral("Notice"));
            if (at)
                at->setProperty(kTelling, false);
        },
        Qt::QueuedConnection);
}

} // namespace lm
