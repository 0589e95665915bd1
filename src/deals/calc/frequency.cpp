/*
 * Turns the finance page's box texts into payment frequencies, dates and totals. The frequency
 * helpers defer to the core module's PaymentsPerYear, DueDate and LastPaymentDate; the date
 * helpers read the delivery text with CDate and give none or empty when it is not a date. No state
 * is kept between calls.
 */
#include "deals/calc/frequency.h"

#include "core/lmbas_helpers.h"
#include "platform/basic.h"

#include <cmath>

namespace deals {
namespace {

const QString kDateFormat = QStringLiteral("mm/dd/yyyy");
const QString kMoney = QStringLiteral("######0.00");

} // namespace

// Semimonthly shares the biweekly 14 days; any other text, an empty one included, gives no
// proposal.
std::optional<int> daysUntilFirstPayment(const QString& frequency)
{
    if (frequency == QLatin1String("Monthly"))
        return 30;
    if (frequency == QLatin1String("Weekly"))
        return 7;
    if (frequency == QLatin1String("Biweekly") || frequency == QLatin1String("Semimonthly"))
        return 14;
    return std::nullopt;
}

std::optional<QDate> dueDate(const QDate& first, int periods, const QString& frequency, int rateBasis,
                             int pmtsPerYear)
{
    const QDate due = lmbas::DueDate(first, periods, frequency, rateBasis, pmtsPerYear);
    if (!due.isValid())
        return std::nullopt;
    return due;
}

QDate LastPayment(const QDate& first, int& payments, const QString& frequency, double balloon, int rateBasis,
                  int& pmtsPerYear)
{
    // An unknown frequency still lowers the count by one when there is no balloon, e.g. 36 to 35,
    // and returns the first date unchanged.
    if (!lmbas::PaymentsPerYear(frequency)) {
        if (balloon == 0)
            --payments;
        return first;
    }
    return lmbas::LastPaymentDate(first, payments, frequency, balloon != 0, rateBasis, pmtsPerYear);
}

FrequencyChoice chooseFrequency(const QString& chosen, const QString& priorFrequency, const QString& termText)
{
    FrequencyChoice out{QString::number(daysUntilFirstPayment(chosen).value_or(0)), termText};
    // An unknown chosen frequency gives 0 payments a year, so with a known prior frequency the
    // term converts to "0".
    const int now = lmbas::PaymentsPerYear(chosen).value_or(0);
    if (const auto before = lmbas::PaymentsPerYear(priorFrequency)) {
        // A tiny nudge keeps exact conversions (36 monthly -> 156 weekly) exact
        // despite the binary fractions of the division.
        const double converted = lm::Val(termText) / *before * now;
        // The converted count goes into the box without the blank that Str
        // puts before a number that is not negative.
        out.term = lm::Str(std::floor(converted + 1e-9)).trimmed();
    }
    return out;
}

std::optional<QString> firstPaymentDate(const QString& deliveryDate, const QString& daysTil)
{
    const QDate d = lm::CDate(deliveryDate);
    if (!d.isValid())
        return std::nullopt;
    // The cast cuts Val's result to whole days; a negative count moves the date back.
    return lm::Format(d.addDays(static_cast<qint64>(lm::Val(daysTil))), kDateFormat);
}

std::optional<QString> followUpDate(const QString& deliveryDate, const QString& days)
{
    if (days.isEmpty())
        return std::nullopt;
    return firstPaymentDate(deliveryDate, days);
}

QString warrantyExpiration(const QString& deliveryDate, const QString& months)
{
    const double m = lm::Val(months);
    const QDate d = lm::CDate(deliveryDate);
    if (m > 0 && d.isValid())
        return lm::Format(lm::AddMonths(d, static_cast<int>(m)), kDateFormat);
    return QString();
}

QString warrantyPrice(const QString& price, const QString& cost, const QString& markup)
{
    // A price whose value is 0, such as "0.00", counts as not entered and is worked out again.
    if (!price.isEmpty() && lm::Val(price) != 0)
        return price;
    const double mu = lm::Val(markup);
    // A markup of 150 on a cost of 400 gives Str(550); a markup of 0 or below gives "0" whatever
    // the cost.
    if (mu > 0)
        return lm::Str(mu + lm::Val(cost));
    return QStringLiteral("0");
}

QString totalDown(const QString& cod, const QString& deposit)
{
    return lm::Format(lm::Val(cod) + lm::Val(deposit), kMoney);
}

QString netTrade(const QString& allowance, const QString& payoff1, const QString& payoff2)
{
    // An allowance of 5000 against payoffs of 3000 and 2500 gives a net of -500, which is not
    // clamped.
    return lm::Format(lm::Val(allowance) - (lm::Val(payoff1) + lm::Val(payoff2)), kMoney);
}

TermCaption termCaption(const QString& balloon)
{
    // Any non-zero balloon, a negative one included, switches to the regular-payment caption.
    if (lm::Val(balloon) == 0)
        return {QStringLiteral("Term{# of Pmts}"), QStringLiteral("Enter the total number of payments.")};
    return {QStringLiteral("# of Reg Pmts"), QStringLiteral("Enter the number of regular payments.")};
}

} // namespace deals
