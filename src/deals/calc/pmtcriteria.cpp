/*
 * Keeps the payment criteria as texts in the "Defaults" settings section of the application. Load
 * and Save walk the same keys: Term0 to Term10, Rate0 to Rate10, MarkUp, Freq and Pmt Calc. The
 * other functions read a loaded criteria set or a frequency caption without touching the settings.
 */
#include "deals/calc/pmtcriteria.h"

#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/settings.h"

namespace deals {
namespace {

const QString kSection = QStringLiteral("Defaults");

QString get(const QString& key, const QString& def = {})
{
    return lm::GetSetting(lmbas::AppName, kSection, key, def);
}

void put(const QString& key, const QString& value)
{
    lm::SaveSetting(lmbas::AppName, kSection, key, value);
}

// numbered("Term", 3) gives "Term3".
QString numbered(const char* stem, int i) { return QLatin1String(stem) + QString::number(i); }

} // namespace

PaymentCriteria LoadPaymentCriteria()
{
    PaymentCriteria c;
    for (int i = 0; i < kCriteriaAges; ++i)
        c.txtTerm[i] = get(numbered("Term", i));
    for (int i = 0; i < kCriteriaAges; ++i)
        c.txtRate[i] = get(numbered("Rate", i));
    c.txtMU = get(QStringLiteral("MarkUp"));
    c.labFreq = get(QStringLiteral("Freq"));
    // The list has two entries; a stored number that names neither shows the
    // mark-up entry rather than no entry at all.
    c.Combo1 = lm::Val(get(QStringLiteral("Pmt Calc"), QStringLiteral("0"))) == 1 ? 1 : 0;
    // The mark-up box takes typing only when the mark-up entry is chosen.
    c.txtMUEnabled = c.Combo1 == 0;
    return c;
}

void SavePaymentCriteria(const PaymentCriteria& c)
{
    for (int i = 0; i < kCriteriaAges; ++i)
        put(numbered("Term", i), c.txtTerm[i]);
    for (int i = 0; i < kCriteriaAges; ++i)
        put(numbered("Rate", i), c.txtRate[i]);
    put(QStringLiteral("MarkUp"), c.txtMU);
    put(QStringLiteral("Freq"), c.labFreq);
    // Saved as a number, so the load's Val reads it back.
    put(QStringLiteral("Pmt Calc"), QString::number(c.Combo1));
}

QString NextCriteriaFrequency(const QString& caption)
{
    if (caption == QLatin1String("Monthly"))
        return QStringLiteral("Weekly");
    if (caption == QLatin1String("Weekly"))
        return QStringLiteral("Biweekly");
    return QStringLiteral("Monthly");
}

std::optional<AgeTerms> TermsForAge(const PaymentCriteria& c, int age)
{
    // Only ages 0 to 10 have terms; 11 or a negative age gives none.
    if (age < 0 || age >= kCriteriaAges)
        return std::nullopt;
    return AgeTerms{lm::Val(c.txtTerm[age]), lm::Val(c.txtRate[age])};
}

int CriteriaPaymentsPerYear(const QString& frequency)
{
    if (frequency == QLatin1String("Weekly"))
        return 52;
    if (frequency == QLatin1String("Biweekly"))
        return 26;
    return 12;
}

} // namespace deals
