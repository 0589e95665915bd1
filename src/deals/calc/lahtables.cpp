/*
 * Works on the LAHIns table of the main database, where a broker's rows are found by Co_Link, the
 * broker id taken as a whole number. Add_LAHTable fills a new broker's terms. GetMOBRates and
 * SaveMOBRates both pick the broker's first row by lowest TermMos and then rowid, so a save lands
 * where the next read looks. Both writers work inside an lm::Transaction and commit only at the
 * end.
 */
#include "deals/calc/lahtables.h"

#include "platform/basic.h"

#include <cmath>
#include <optional>

namespace deals {
namespace {

// Trims the id and accepts only a whole number of at most 9e15 in size, a range doubles hold
// exactly: "123" gives 123, while "12.5" or "abc" give none.
std::optional<qlonglong> brokerKey(const QString& id)
{
    const QString t = id.trimmed();
    if (!lm::IsNumeric(t))
        return std::nullopt;
    const double v = lm::CDbl(t);
    if (v != std::floor(v) || std::fabs(v) > 9e15)
        return std::nullopt;
    return static_cast<qlonglong>(v);
}

// The rowid of the broker's first row, the one that keeps its MOB rates.
std::optional<qlonglong> firstRowId(lm::Database& db, qlonglong broker)
{
    // Uses the same order as GetMOBRates, and gives none when the broker has no rows.
    const QVariant id = db.scalar(
        QStringLiteral("Select rowid From [LAHIns] Where [Co_Link] = ? Order By [TermMos] Asc, rowid Asc Limit 1"),
        {broker});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

// A rate is kept in single precision: shown with the digits it was stored with.
QString rateText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    // A float widened to double prints with a long tail, so the value goes back through float with
    // 7 significant digits and a stored 0.35 reads "0.35". Text that is no number is shown as
    // stored.
    return QString::number(static_cast<float>(d), 'g', 7);
}

} // namespace

BrokerList InsuranceBrokers(lm::Database& mainDb)
{
    BrokerList list;
    const lm::QueryResult r = mainDb.query(
        QStringLiteral("Select [Name], [Vend_ID] From [Vendors] Where [VendType] = 1 and [Name] <> '' "
                       "and [Active] = -1 Order By [Name] Asc"));
    // Names and ids are appended in the same loop, so one index pairs them.
    for (const QVariantList& row : r.rows) {
        list.names << row.value(0).toString();
        list.ids << row.value(1).toString().trimmed();
    }
    return list;
}

bool Add_LAHTable(lm::Database& mainDb, const QString& brokerId)
{
    const auto broker = brokerKey(brokerId);
    if (!broker)
        return false;
    lm::Transaction t(mainDb);
    // Asked inside the write so two workstations cannot both find it missing.
    if (mainDb.scalar(QStringLiteral("Select Count(*) From [LAHIns] Where [Co_Link] = ?"), {*broker}).toInt() > 0)
        return false;
    // Only Co_Link and TermMos are set, so the rate columns take the table's defaults.
    for (int term = kFirstTerm; term <= kLastTerm; ++term)
        mainDb.execute(QStringLiteral("Insert Into [LAHIns] ([Co_Link], [TermMos]) Values (?, ?)"), {*broker, term});
    t.commit();
    return true;
}

MobRates GetMOBRates(lm::Database& mainDb, const QString& brokerId)
{
    MobRates rates;
    const auto broker = brokerKey(brokerId);
    if (!broker)
        return rates;
    const lm::QueryResult r = mainDb.query(
        QStringLiteral("Select [SL5], [JL5], [SL4], [JL4] From [LAHIns] Where [Co_Link] = ? "
                       "Order By [TermMos] Asc, rowid Asc Limit 1"),
        {*broker});
    if (r.isEmpty())
        return rates;
    // The columns are read in MobRates order.
    for (int i = 0; i < 4; ++i)
        rates[i] = rateText(r.rows.front().value(i));
    return rates;
}

void SaveMOBRates(lm::Database& mainDb, const QString& brokerId, const MobRates& rates)
{
    const auto broker = brokerKey(brokerId);
    if (!broker)
        return;
    lm::Transaction t(mainDb);
    const auto row = firstRowId(mainDb, *broker);
    // A broker without rows returns before the commit, so nothing is written.
    if (!row)
        return;
    QVariantList values;
    // A blank box is stored as Null and any other text as its number; the rowid goes last to fill
    // the Where placeholder.
    for (const QString& text : rates)
        values << (text.trimmed().isEmpty() ? QVariant() : QVariant(lm::Val(text)));
    values << *row;
    mainDb.execute(QStringLiteral("Update [LAHIns] Set [SL5] = ?, [JL5] = ?, [SL4] = ?, [JL4] = ? Where rowid = ?"), values);
    t.commit();
}

QString MobRateText(const QString& typed)
{
    // A blank box becomes 0.0001, shown as ".0001".
    const QString text = typed.trimmed().isEmpty() ? QStringLiteral("0.0001") : typed;
    return lm::Format(lm::Val(text), QStringLiteral("##.####")).trimmed();
}

} // namespace deals
