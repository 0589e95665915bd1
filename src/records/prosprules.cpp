#include "records/prosprules.h"

#include "platform/basic.h"
#include "platform/db/search.h"

#include <QDate>

namespace records {

namespace {

const char* const kFields[] = {"ID", "RepID", "Date", "Last/CoName", "FirstName", "MiddleName", "HPhone", "WPhone", "CashDown", "Payments",
                               "Year", "Make", "Model", "PriceLow", "PriceHigh", "VehicleNotes", "TradeYR", "TradeMK", "TradeMO",
                               "Appraisal", "TradeNotes"};

QString text(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

QString dateText(const QVariant& v)
{
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QVariant number(const QString& t)
{
    return lm::Val(t);
}

QVariant whole(const QString& t)
{
    return qlonglong(lm::Val(t));
}

} // namespace

SqlQuery ProspectQuery(const ProspectSearch& s)
{
    SqlQuery q;
    q.sql = QStringLiteral("Select * from [Prospects] Where [ID] > 0 ");
    if (!s.name.isEmpty()) {
        q.sql += QStringLiteral(" and ") + lm::TypedSearch(QStringLiteral("[Last/CoName]"), s.name, q.params);
    }
    if (!s.year.isEmpty()) {
        q.sql += QStringLiteral(" and [Year] = ?");
        q.params << lm::Val(s.year);
    }
    if (!s.make.isEmpty()) {
        q.sql += QStringLiteral(" and ") + lm::TypedSearch(QStringLiteral("[Make]"), s.make, q.params);
    }
    if (!s.model.isEmpty()) {
        q.sql += QStringLiteral(" and ") + lm::TypedSearch(QStringLiteral("[Model]"), s.model, q.params);
    }
    if (!s.range.isEmpty()) {
        q.sql += QStringLiteral(" and [PriceLow] <= ?1 and [PriceHigh] >= ?1").replace(QStringLiteral("?1"), QStringLiteral("?%1").arg(q.params.size() + 1));
        q.params << lm::Val(s.range);
    }
    if (!s.payments.isEmpty()) {
        q.sql += QStringLiteral(" and [Payments] <= ?%1").arg(q.params.size() + 1);
        q.params << lm::Val(s.payments);
    }
    return q;
}

qint64 ProspectStore::add(const QDate& today)
{
    db_->execute(QStringLiteral("Insert Into [Prospects] ([Date]) Values (?)"), {today});
    return db_->scalar(QStringLiteral("Select last_insert_rowid()")).toLongLong();
}

Prospect ProspectStore::load(qint64 id) const
{
    Prospect p;
    const lm::QueryResult q = db_->query(QStringLiteral("Select * From [Prospects] Where [ID] = ?"), {id});
    if (q.isEmpty())
        return p;
    auto v = [&q](const char* f) { return q.value(0, QString::fromLatin1(f)); };
    p.id = v("ID").toLongLong();
    p.repId = text(v("RepID"));
    p.date = dateText(v("Date"));
    p.last = text(v("Last/CoName"));
    p.first = text(v("FirstName"));
    p.middle = text(v("MiddleName"));
    p.homePhone = text(v("HPhone"));
    p.workPhone = text(v("WPhone"));
    p.cashDown = text(v("CashDown"));
    p.payments = text(v("Payments"));
    p.year = text(v("Year"));
    p.make = text(v("Make"));
    p.model = text(v("Model"));
    p.priceLow = text(v("PriceLow"));
    p.priceHigh = text(v("PriceHigh"));
    p.vehicleNotes = text(v("VehicleNotes"));
    p.tradeYear = text(v("TradeYR"));
    p.tradeMake = text(v("TradeMK"));
    p.tradeModel = text(v("TradeMO"));
    p.appraisal = text(v("Appraisal"));
    p.tradeNotes = text(v("TradeNotes"));
    return p;
}

void ProspectStore::save(const Prospect& p)
{
    QStringList sets;
    for (const char* f : kFields)
        if (qstrcmp(f, "ID") != 0)
            sets << lm::Database::quoteName(QString::fromLatin1(f)) + QStringLiteral(" = ?");
    const QDate date = lm::CDate(p.date);
    db_->execute(QStringLiteral("Update [Prospects] Set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" Where [ID] = ?"),
                 {whole(p.repId), date.isValid() ? QVariant(date) : QVariant(), p.last, p.first, p.middle, p.homePhone, p.workPhone,
                  number(p.cashDown), number(p.payments), whole(p.year), p.make, p.model, number(p.priceLow), number(p.priceHigh),
                  p.vehicleNotes, whole(p.tradeYear), p.tradeMake, p.tradeModel, number(p.appraisal), p.tradeNotes, p.id});
}

void ProspectStore::remove(qint64 id)
{
    db_->execute(QStringLiteral("Delete From [Prospects] Where [ID] = ?"), {id});
}

SqlQuery MatchQuery(int company, const Prospect& p)
{
    SqlQuery q;
    q.sql = QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? and [InventType] < 2");
    q.params << company;
    if (lm::Val(p.year) != 0) {
        q.sql += QStringLiteral(" and [Year] = ?");
        q.params << qlonglong(lm::Val(p.year));
    }
    if (!p.make.isEmpty()) {
        q.sql += QStringLiteral(" and ") + lm::TypedSearch(QStringLiteral("[Make]"), p.make, q.params);
    }
    if (!p.model.isEmpty()) {
        q.sql += QStringLiteral(" and ") + lm::TypedSearch(QStringLiteral("[Model]"), p.model, q.params);
    }
    if (lm::Val(p.priceLow) != 0) {
        q.sql += QStringLiteral(" and [Retail] <= ? and [Retail] >= ?");
        q.params << lm::Val(p.priceHigh) << lm::Val(p.priceLow);
    }
    if (lm::Val(p.payments) != 0) {
        q.sql += QStringLiteral(" and [Amt3] <= ?");
        q.params << lm::Val(p.payments);
    }
    return q;
}

} // namespace records
