// An age shown in a screen's box, apart from the UI-free date helpers of
// lmbas_dates.cpp.
#include "core/lmbas_helpers.h"

#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"

#include <QWidget>

namespace lmbas {

namespace {

const QString kDate = QStringLiteral("mm/dd/yyyy");

// Whole years completed from `from` to `to` (negative when `to` is earlier).
int completedYears(const QDate& from, const QDate& to)
{
    if (to < from)
        return -completedYears(to, from);
    int years = to.year() - from.year();
    if (years > 0 && lm::AddYears(from, years) > to)
        --years;
    return years;
}

} // namespace

void Get_Age(int mode, QString& date, const QString& asOf, QWidget* box)
{
    lm::ProcScope scope("LMBAS.BAS", "Get_Age");
    QDate reference = lm::CDate(asOf);
    if (!reference.isValid())
        reference = lm::Today();
    auto show = [box](const QString& text) {
        if (box)
            box->setProperty("text", text);
    };
    show(QStringLiteral("0"));
    const QDate from = lm::CDate(date);
    if (!from.isValid())
        return;
    date = lm::Format(from, kDate);
    if (mode == 0)
        show(QString::number(completedYears(from, reference)));
    else if (mode == 1)
        show(QString::number(lm::DateDiffDays(from, reference)));
}

} // namespace lmbas
