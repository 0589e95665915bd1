/*
 * Builds the deal list's parameterised SQL and does the number work for print offsets. It turns
 * box text into strip twips, turns the wizard's inches and fraction into a distance, and moves an
 * offset by that distance.
 */
#include "records/billingrules.h"

#include "platform/basic.h"
#include "platform/db/search.h"

namespace records {

SqlQuery DealListQuery(const QString& company, const QString& dealType, const QString& search)
{
    SqlQuery q;
    q.sql = QStringLiteral("Select * From [DealInfo]  Where [Co_Link] = ?");
    // The company text goes through Val and binds to the first placeholder.
    q.params << qlonglong(lm::Val(company));
    if (dealType == QLatin1String("View Pending Only"))
        q.sql += QStringLiteral(" and [Pending] = -1");
    else if (dealType == QLatin1String("View Sold Only"))
        q.sql += QStringLiteral(" and [Pending] = 0");
    if (!search.isEmpty()) {
        // TypedSearch appends its own parameters to q.params, with the buyer's clause first, which
        // keeps them in placeholder order.
        q.sql += QStringLiteral(" and (") + lm::TypedSearch(QStringLiteral("[Buyer_LName]"), search, q.params)
                 + QStringLiteral(" or ") + lm::TypedSearch(QStringLiteral("[Stock#]"), search, q.params) + u')';
    }
    q.sql += QStringLiteral(" Order By [Deal_Number] desc");
    return q;
}

std::optional<int> StripTwips(const QString& offset)
{
    const QString t = offset.trimmed();
    // An empty box or a lone point counts as 0, so text still being typed is not reset. Example:
    // "0.25" gives 25.
    if (t.isEmpty() || t == QLatin1String("."))
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return int(lm::CLng(v * 100));
}

double AlignDistance(const QString& inches, const QString& numerator, int fractionIndex)
{
    static const int kDenominators[] = {4, 8, 16, 32};
    double d = lm::Val(inches);
    const double n = lm::Val(numerator);
    // Example: "1", "3" and entry 1 give 1 + 3/8 = 1.375. A numerator of 0 or less, or an entry
    // outside 0 to 3, adds nothing.
    if (n > 0 && fractionIndex >= 0 && fractionIndex < 4)
        d += n / kDenominators[fractionIndex];
    return d;
}

QString MoveOffset(const QString& offset, const QString& direction, double distance)
{
    const double v = lm::Val(offset);
    const bool add = direction == QLatin1String("Down") || direction == QLatin1String("Right");
    // Any direction other than Down or Right subtracts. Fifteen significant digits keep 0.5 +
    // 0.0625 as "0.5625".
    return QString::number(add ? v + distance : v - distance, 'g', 15);
}

} // namespace records
