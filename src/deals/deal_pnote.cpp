/*
 * Sums one company's PNotes rows for a deal and checks a broker's LAHIns rows. Both totals go
 * through one helper that runs Sum over a named column. The broker check looks for any LAHIns row
 * whose Co_Link is the broker's number.
 */
#include "deals/deal_pnote.h"

#include "platform/basic.h"

namespace deals {
namespace {

// `field` is a column name, so it is quoted as an identifier, since only values can be bound. Sum
// gives Null when no row matches, and that returns a default Currency.
lm::Currency sum(lm::Database& db, const char* field, const QVariant& company, const QString& dealNumber)
{
    const QVariant total = db.scalar(QStringLiteral("Select Sum(%1) From [PNotes] Where [Co_Link] = ? And "
                                                    "[Deal_ID] = ?")
                                         .arg(lm::Database::quoteName(QLatin1String(field))),
                                     {company, static_cast<qlonglong>(lm::Val(dealNumber))});
    if (!total.isValid() || total.isNull())
        return {};
    return lm::Currency::fromVariant(total);
}

} // namespace

lm::Currency PNoteOrig(lm::Database& mainDb, const QVariant& company, const QString& dealNumber)
{
    return sum(mainDb, "AmtDue", company, dealNumber);
}

lm::Currency PNoteBal(lm::Database& mainDb, const QVariant& company, const QString& dealNumber)
{
    // Example: entries due 500 and 300, with 200 paid, give 800 - 200 = 600.
    return sum(mainDb, "AmtDue", company, dealNumber) - sum(mainDb, "Amount", company, dealNumber);
}

bool LAH_Setup(lm::Database& mainDb, const QString& brokerId)
{
    // The broker's id is compared with LAHIns.Co_Link, and a Null from scalar means no row
    // matched.
    return !mainDb
                .scalar(QStringLiteral("Select 1 From [LAHIns] Where [Co_Link] = ? Limit 1"),
                        {static_cast<qlonglong>(lm::Val(brokerId))})
                .isNull();
}

} // namespace deals
