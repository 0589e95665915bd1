// Date, money and account helpers shared by the deal, inventory, customer and
// in-house finance screens.
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"

#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"

#include <cmath>

namespace lmbas {

namespace {
const QString kDate = QStringLiteral("mm/dd/yyyy");
} // namespace

lm::Currency Get_FloorChrg(const QString& amount, const QString& ratePercent, const QString& floorDate)
{
    lm::ProcScope scope("LMBAS.BAS", "Get_FloorChrg");
    const double principal = lm::Val(amount);
    const QDate floored = lm::CDate(floorDate);
    if (principal == 0 || !floored.isValid())
        return lm::Currency();
    const std::int64_t days = lm::DateDiffDays(floored, lm::Today());
    if (days < 1)
        return lm::Currency();
    // A year of 365 days here, whatever the rate basis says.
    const lm::Currency yearly = lm::CCur(principal * lm::Val(ratePercent) / 100);
    return lm::Currency::cents(yearly.toDouble() / 365 * static_cast<double>(days));
}

QDate DueDate(const QDate& first, int periods, const QString& frequency, int rateBasis, int pmtsPerYear)
{
    if (!first.isValid())
        return QDate();
    // Steps count from the first date by the calendar: a loan due on the 31st
    // comes back to the 31st after a short month, and a week is seven days
    // whatever the year's basis.
    if (frequency == QLatin1String("Monthly"))
        return lm::AddMonths(first, periods);
    if (frequency == QLatin1String("Weekly"))
        return first.addDays(7LL * periods);
    if (frequency == QLatin1String("Biweekly"))
        return first.addDays(14LL * periods);
    if (frequency == QLatin1String("Semimonthly")) {
        const QDate month = lm::AddMonths(first, periods / 2);
        return periods % 2 == 0 ? month : month.addDays(15);
    }
    if (pmtsPerYear == 0)
        return QDate();
    return first.addDays(static_cast<qint64>(std::floor(static_cast<double>(rateBasis) / pmtsPerYear)) * periods);
}

namespace {

struct Frequency {
    QLatin1String name;
    int perYear;
};

const Frequency kFrequencies[] = {
    {QLatin1String("Monthly"), 12},
    {QLatin1String("Weekly"), 52},
    {QLatin1String("Biweekly"), 26},
    {QLatin1String("Semimonthly"), 24},
};

} // namespace

std::optional<int> PaymentsPerYear(const QString& frequency)
{
    for (const Frequency& f : kFrequencies)
        if (frequency == f.name)
            return f.perYear;
    return std::nullopt;
}

QDate LastPaymentDate(const QDate& first, int& count, const QString& frequency, bool balloon, int rateBasis,
                      int& pmtsPerYear)
{
    if (const auto perYear = PaymentsPerYear(frequency))
        pmtsPerYear = *perYear;
    if (!balloon)
        --count;
    if (count <= 0)
        return first;
    if (pmtsPerYear == 0)
        return QDate();
    // The steps follow the payments a year, which an unknown text leaves as
    // they were, so the calendar rule of that frequency applies.
    QString steps = frequency;
    for (const Frequency& f : kFrequencies)
        if (f.perYear == pmtsPerYear)
            steps = f.name;
    return DueDate(first, count, steps, rateBasis, pmtsPerYear);
}

QDate LastPayment(QString& firstDate, int& count, const QString& frequency, lm::Currency balloon)
{
    lm::ProcScope scope("LMBAS.BAS", "LastPayment");
    const QDate first = lm::CDate(firstDate);
    if (!first.isValid())
        return QDate();
    firstDate = lm::Format(first, kDate);
    const QDate last = LastPaymentDate(first, count, frequency, !balloon.isZero(), OptRateBasis, Finance.PmtsPerYear);
    if (!last.isValid())
        lm::Raise(11); // no frequency known yet
    return last;
}

QString Get_Fraction(const QString& text)
{
    lm::ProcScope scope("LMBAS.BAS", "Get_Fraction");
    const int plus = text.indexOf(QLatin1Char('+'));
    const QString whole = plus >= 0 ? text.left(plus) : lm::Str(lm::Val(text));
    QString fraction;
    const int slash = text.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        const double denominator = lm::Fix(lm::Val(text.mid(slash + 1)));
        const double numerator = lm::Fix(lm::Val(text.mid(plus + 1, slash - plus - 1)));
        if (denominator == 0)
            lm::Raise(11);
        fraction = lm::Str(numerator / denominator);
    }
    return whole.trimmed() + fraction.trimmed();
}

} // namespace lmbas

namespace lmbas {

void Delete_Account(const QString& dealNumber)
{
    lm::ProcScope scope("LMBAS.BAS", "Delete_Account");
    lm::Trap([&] {
        const lm::DatabasePtr db = lm::Database::open(MainDBPath);
        const QVariant deal = static_cast<qlonglong>(lm::Val(dealNumber));
        // All three or none: an account never keeps its row without its payments.
        lm::Transaction tx(*db);
        for (const char* table : {"BHPH_Payments", "BHPH_Adjusts", "BHPH_Accounts"}) {
            SQLText = QStringLiteral("Delete From [%1] Where [Deal#] = ?").arg(QString::fromLatin1(table));
            db->execute(SQLText, {deal});
        }
        tx.commit();
    });
}

} // namespace lmbas
