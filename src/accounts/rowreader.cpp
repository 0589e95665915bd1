#include "accounts/rowreader.h"

#include "deals/calc/dbsources.h"
#include "platform/basic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <sqlite3.h>

namespace accounts::rowreader {

const QString kPaymentColumns = QStringLiteral(
    "[Pmt#], [Received], [Due Date], [Principal Due], [Interest Due], [Total Amount], [Principal], [Interest], "
    "[Late Fees], [Adjustments]");

namespace {

int digits(const unsigned char* t, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return -1;
        v = v * 10 + (t[i] - '0');
    }
    return v;
}

// The day as QDate(y, m, d) gives it, counted straight to its Julian day for
// a valid date (a pass reads two per payment row); anything else takes
// QDate's own rules.
QDate dayOf(int y, int m, int d)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap))
        return QDate(y, m, d);
    // Days since 1 March of year 0, the leap day falling last in the year.
    const int yy = y - (m <= 2);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return QDate::fromJulianDay(qint64(era) * 146097 + doe + 1721120);
}

// The columns are read through their values: one call on the connection per
// cell instead of one for the type and one for the content. The values are
// the statement's own and read on the thread stepping it.
QDate dateColumn(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return {};
    const unsigned char* t = sqlite3_value_text(v);
    if (sqlite3_value_bytes(v) < 10 || t[4] != '-' || t[7] != '-')
        return {};
    return dayOf(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
}

Currency moneyColumn(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Currency::fromRaw(sqlite3_value_int64(v) * Currency::kScale);
    case SQLITE_FLOAT:
        // Stored money holds four decimals: the nearest ten-thousandth is the amount.
        return Currency::fromRaw(std::llround(sqlite3_value_double(v) * Currency::kScale));
    default:
        return Currency::fromVal(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))));
    }
}

} // namespace

PaymentRow ReadPayment(sqlite3_value* const* cells)
{
    PaymentRow p;
    p.pmtNo = sqlite3_value_int(cells[0]);
    p.received = dateColumn(cells[1]);
    p.due = dateColumn(cells[2]);
    p.principalDue = moneyColumn(cells[3]);
    p.interestDue = moneyColumn(cells[4]);
    p.totalAmount = moneyColumn(cells[5]);
    p.principal = moneyColumn(cells[6]);
    p.interest = moneyColumn(cells[7]);
    p.lateFees = moneyColumn(cells[8]);
    p.adjustments = moneyColumn(cells[9]);
    return p;
}

PaymentRow ReadPayment(const lm::Statement& s, int first)
{
    sqlite3_value* cells[10];
    for (int k = 0; k < 10; ++k)
        cells[k] = sqlite3_column_value(s.handle(), first + k);
    return ReadPayment(cells);
}

QDate DateOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

Currency TotalGross(const deals::ProfitSource& source, int deal)
{
    return deals::ProfitTotal(QString::number(deal), source);
}

Currency TotalGross(const lm::DatabasePtr& db, int deal, std::optional<int> company)
{
    return TotalGross(deals::DbProfitSource(db, company), deal);
}

namespace {

// Stock numbers compare as the Inventory's StkNum does: A to Z without regard to case.
QString stockKey(QString stock)
{
    for (QChar& c : stock)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return stock;
}

} // namespace

PreloadedProfits::PreloadedProfits(lm::Database& db, std::optional<int> company)
{
    const QString accountDeals = QStringLiteral("(Select [Deal#] From [BHPH_Accounts])");
    {
        lm::Statement d = db.prepare(
            QStringLiteral("Select [Deal_Number], [Co_Link], [APR], [DeliveryDate], [TaxRate2], [Payment], [Term], "
                           "[PmtFrequency], ")
            + deals::DealRowFields()
            + QStringLiteral(" From [DealInfo] Where [Deal_Number] In (Select [Deal#] From [BHPH_Accounts]) "
                             "Order By rowid"));
        const int accounts = db.scalar(QStringLiteral("Select Count(*) From [BHPH_Accounts]")).toInt();
        deals_.reserve(accounts);
        accountDeals_.reserve(accounts);
        while (d.next()) {
            const int key = d.value(0).toInt();
            if (accountDeals_.contains(key))
                continue;
            AccountDeal a;
            a.apr = d.value(2).toDouble();
            a.delivery = DateOf(d.value(3));
            a.balloon = Currency::fromVariant(d.value(4));
            a.payment = Currency::fromDouble(lm::Val(d.value(5).toString()));
            a.term = static_cast<int>(lm::Val(d.value(6).toString()));
            a.payPeriods = PaymentsPerYear(d.value(7).toString());
            accountDeals_.insert(key, a);
            if (!company || d.value(1).toInt() == *company)
                deals_.emplace(key, deals::DealRowAt(d, 8));
        }
    }
    if (company) {
        // Only the vehicles the deals name (an empty stock number names the
        // vehicles with none), found on the company's stock-number index and
        // read in the order they lie in the file; of two with one stock number
        // the first written, as a lookup of one finds it.
        QJsonArray named;
        for (const auto& [key, r] : deals_)
            for (const QString& stock : {r.StockNo, r.StockNoT1, r.StockNoT2})
                named.append(stock);
        lm::Statement v = db.prepare(QStringLiteral(
            "Select rowid, [StkNum], [ACV], [CostAdjust], [Pack] From [Inventory] Where rowid In (Select rowid From "
            "[Inventory] Where [Co_Link] = ? And [StkNum] In (Select [value] From json_each(?)))"));
        v.bind({*company, QString::fromUtf8(QJsonDocument(named).toJson(QJsonDocument::Compact))});
        QHash<QString, qint64> rowOf;
        while (v.next()) {
            const qint64 row = sqlite3_column_int64(v.handle(), 0);
            const QString key = stockKey(v.value(1).toString());
            const auto seen = rowOf.constFind(key);
            if (seen != rowOf.cend() && *seen < row)
                continue;
            rowOf.insert(key, row);
            vehicles_.insert(key, deals::VehicleRow{deals::NumberAt(v, 2), deals::NumberAt(v, 3), deals::NumberAt(v, 4)});
        }
    }
    const lm::QueryResult p = db.query(QStringLiteral("Select [Deal_ID], Sum([AmtDue]) From [PNotes] Where [Deal_ID] In ")
                                       + accountDeals + QStringLiteral(" Group By [Deal_ID]"));
    for (const QVariantList& row : p.rows)
        if (!row[1].isNull())
            pickUps_.insert(row[0].toInt(), row[1].toDouble());
}

const AccountDeal* PreloadedProfits::accountDeal(int deal) const
{
    const auto it = accountDeals_.constFind(deal);
    return it == accountDeals_.cend() ? nullptr : &*it;
}

std::optional<deals::DealRow> PreloadedProfits::deal(const QString& dealNumber) const
{
    const auto it = deals_.find(dealNumber.trimmed().toInt());
    return it == deals_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<deals::VehicleRow> PreloadedProfits::vehicle(const QString& stockNumber) const
{
    const auto it = vehicles_.constFind(stockKey(stockNumber));
    return it == vehicles_.cend() ? std::nullopt : std::optional(*it);
}

std::optional<double> PreloadedProfits::pickUpTotal(const QString& dealNumber) const
{
    const auto it = pickUps_.constFind(dealNumber.trimmed().toInt());
    return it == pickUps_.cend() ? std::nullopt : std::optional(*it);
}

} // namespace accounts::rowreader
