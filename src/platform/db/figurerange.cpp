#include "platform/db/figurerange.h"
#include "platform/basic.h"
#include "platform/db/dbvalue.h"
#include "platform/prompter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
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

std::optional<double> FigureOfText(const QString& text)
{
    // Blanks around it only: a tab or a line break is a second cell or line
    // of what was copied, never part of the figure.
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    static const QRegularExpression figure(
        QStringLiteral("^-?(\\d{1,3}(,\\d{3})+|\\d+)?(\\.\\d*)?$"));
    const QString whole = text.mid(first, last - first);
    if (!figure.match(whole).hasMatch() || !std::any_of(whole.begin(), whole.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const double value = QString(whole).remove(u',').toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double TypedFigure(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0;
    return FigureOfText(text).value_or(std::nan(""));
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
