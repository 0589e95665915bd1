/*
 * Holds the prospect rules behind the screen: the search and inventory-match queries built from
 * typed criteria, and ProspectStore's add, load, save and remove of Prospects rows. kFields pairs
 * each Prospect text member with its column and storage kind, and both load and save walk that
 * table. Loading turns stored values into display text, with numbers in two decimals and dates as
 * MM/dd/yyyy. Saving turns texts back into stored values through storage(), both to compare them
 * and to write them.
 */
#include "records/prosprules.h"

#include "platform/basic.h"
#include "platform/db/search.h"

#include <QDate>

namespace records {

namespace {

enum class Kind { Whole, Number, Date, Text };

struct Field {
    const char* name;
    QString Prospect::*box;
    Kind kind;
};

// Each column that load reads and save writes, with the Prospect member that holds its text and
// how the text is stored.
const Field kFields[] = {
    {"RepID", &Prospect::repId, Kind::Whole},          {"Date", &Prospect::date, Kind::Date},
    {"Last/CoName", &Prospect::last, Kind::Text},      {"FirstName", &Prospect::first, Kind::Text},
    {"MiddleName", &Prospect::middle, Kind::Text},     {"HPhone", &Prospect::homePhone, Kind::Text},
    {"WPhone", &Prospect::workPhone, Kind::Text},      {"CashDown", &Prospect::cashDown, Kind::Number},
    {"Payments", &Prospect::payments, Kind::Number},   {"Year", &Prospect::year, Kind::Whole},
    {"Make", &Prospect::make, Kind::Text},             {"Model", &Prospect::model, Kind::Text},
    {"PriceLow", &Prospect::priceLow, Kind::Number},   {"PriceHigh", &Prospect::priceHigh, Kind::Number},
    {"VehicleNotes", &Prospect::vehicleNotes, Kind::Text}, {"TradeYR", &Prospect::tradeYear, Kind::Whole},
    {"TradeMK", &Prospect::tradeMake, Kind::Text},     {"TradeMO", &Prospect::tradeModel, Kind::Text},
    {"Appraisal", &Prospect::appraisal, Kind::Number}, {"TradeNotes", &Prospect::tradeNotes, Kind::Text},
};

// Display text of a stored value: null is blank and a double shows two decimals, so 12500 reads
// 12500.00.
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
    // The first ten characters are read as an ISO date and shown as MM/dd/yyyy; anything
    // unreadable shows blank.
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// A box's text as its field stores it.
QVariant storage(Kind kind, const QString& t)
{
    // Whole and Number go through lm::Val, so "12500" and "12500.00" give the same value and
    // compare equal in save. A date lm::CDate cannot read becomes a null.
    switch (kind) {
    case Kind::Whole:
        return qlonglong(lm::Val(t));
    case Kind::Number:
        return lm::Val(t);
    case Kind::Date: {
        const QDate date = lm::CDate(t);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case Kind::Text:
        break;
    }
    return t;
}

} // namespace

SqlQuery ProspectQuery(const ProspectSearch& s)
{
    SqlQuery q;
    // Every row with a positive ID meets the base clause, so each filled box adds its test after "
    // and " and an empty box adds none. The name, make and model tests come from lm::TypedSearch,
    // which appends its own parameters.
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
        // One parameter serves both tests through a numbered placeholder: with two parameters so
        // far it becomes ?3. It keeps prospects whose low price is at most the value and whose
        // high price is at least it.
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
    // The new row gets only its date; last_insert_rowid() on the same connection then gives its
    // id.
    db_->execute(QStringLiteral("Insert Into [Prospects] ([Date]) Values (?)"), {today});
    return db_->scalar(QStringLiteral("Select last_insert_rowid()")).toLongLong();
}

Prospect ProspectStore::load(qint64 id) const
{
    Prospect p;
    const lm::QueryResult q = db_->query(QStringLiteral("Select * From [Prospects] Where [ID] = ?"), {id});
    // A missing id gives an empty Prospect with id 0, which the screen and save both treat as no
    // prospect.
    if (q.isEmpty())
        return p;
    p.id = q.value(0, QStringLiteral("ID")).toLongLong();
    for (const Field& f : kFields) {
        const QVariant v = q.value(0, QString::fromLatin1(f.name));
        p.*f.box = f.kind == Kind::Date ? dateText(v) : text(v);
    }
    return p;
}

ProspectSaved ProspectStore::save(const Prospect& read, const Prospect& shown, const Prospect& typed, Prospect& stored)
{
    // Inside one transaction the row is reloaded and compared field by field. Only fields the user
    // typed are written, so edits made elsewhere to other fields survive. Returning early leaves
    // the transaction uncommitted and writes nothing.
    lm::Transaction t(*db_);
    const Prospect now = load(read.id);
    stored = now;
    if (now.id == 0)
        return ProspectSaved::Deleted;
    QStringList sets;
    QVariantList params;
    for (const Field& f : kFields) {
        const QString field = lm::Database::quoteName(QString::fromLatin1(f.name));
        const QVariant mine = storage(f.kind, typed.*f.box);
        // A field counts as typed when its text differs from what the boxes showed and its stored
        // form differs from the row now; typing 12500 where 12500.00 is stored is no change. If
        // such a field also differs from the row as read, another workstation changed it.
        if (typed.*f.box != shown.*f.box && storage(f.kind, now.*f.box) != mine) {
            if (now.*f.box != read.*f.box)
                return ProspectSaved::ChangedElsewhere;
            sets << field + QStringLiteral(" = ?");
            params << mine;
        } else if (f.kind != Kind::Text && f.kind != Kind::Date && (now.*f.box).isEmpty()) {
            // A number never stored is kept as 0, as a typed blank is.
            sets << field + QStringLiteral(" = 0");
        }
    }
    if (!sets.isEmpty()) {
        params << read.id;
        db_->execute(QStringLiteral("Update [Prospects] Set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" Where [ID] = ?"),
                     params);
        // stored is reloaded after the update so the screen shows what was kept.
        stored = load(read.id);
    }
    t.commit();
    return ProspectSaved::Saved;
}

void ProspectStore::remove(qint64 id)
{
    db_->execute(QStringLiteral("Delete From [Prospects] Where [ID] = ?"), {id});
}

SqlQuery MatchQuery(int company, const Prospect& p)
{
    SqlQuery q;
    // Keeps the company's vehicles with InventType below 2, the Incoming and In-Stock ones on the
    // match screen. Each criterion the prospect has adds a test: year and payment only when
    // nonzero, make and model through lm::TypedSearch.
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
    // The price test is added only when the low price is nonzero, and it keeps Retail between low
    // and high; a prospect at 10000 to 15000 gets vehicles whose Retail lies in that range.
    if (lm::Val(p.priceLow) != 0) {
        q.sql += QStringLiteral(" and [Retail] <= ? and [Retail] >= ?");
        q.params << lm::Val(p.priceHigh) << lm::Val(p.priceLow);
    }
    if (lm::Val(p.payments) != 0) {
        // Amt3, which the match screen shows as Payments, must be at most the prospect's payment.
        q.sql += QStringLiteral(" and [Amt3] <= ?");
        q.params << lm::Val(p.payments);
    }
    return q;
}

} // namespace records
