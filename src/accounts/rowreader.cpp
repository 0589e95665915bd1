#include "accounts/rowreader.h"

#include "deals/calc/dbsources.h"
#include "platform/basic.h"

#include <QSet>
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

QDate dateColumn(sqlite3_stmt* st, int col)
{
    if (sqlite3_column_type(st, col) != SQLITE_TEXT)
        return {};
    const unsigned char* t = sqlite3_column_text(st, col);
    if (sqlite3_column_bytes(st, col) < 10 || t[4] != '-' || t[7] != '-')
        return {};
    return QDate(digits(t, 0, 4), digits(t, 5, 2), digits(t, 8, 2));
}

Currency moneyColumn(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return Currency::fromRaw(sqlite3_column_int64(st, col) * Currency::kScale);
    case SQLITE_FLOAT:
        // Stored money holds four decimals: the nearest ten-thousandth is the amount.
        return Currency::fromRaw(std::llround(sqlite3_column_double(st, col) * Currency::kScale));
    default:
        return Currency::fromVal(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col))));
    }
}

} // namespace

PaymentRow ReadPayment(const lm::Statement& s, int first)
{
    sqlite3_stmt* st = s.handle();
    PaymentRow p;
    p.pmtNo = sqlite3_column_int(st, first);
    p.received = dateColumn(st, first + 1);
    p.due = dateColumn(st, first + 2);
    p.principalDue = moneyColumn(st, first + 3);
    p.interestDue = moneyColumn(st, first + 4);
    p.totalAmount = moneyColumn(st, first + 5);
    p.principal = moneyColumn(st, first + 6);
    p.interest = moneyColumn(st, first + 7);
    p.lateFees = moneyColumn(st, first + 8);
    p.adjustments = moneyColumn(st, first + 9);
    return p;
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
    deals::ProfitLabels labels;
    deals::ProfitFigures(QString::number(deal), labels, source);
    return Currency::fromVal(labels.labTGross);
}

Currency TotalGross(const lm::DatabasePtr& db, int deal, std::optional<int> company)
{
    return TotalGross(deals::DbProfitSource(db, company), deal);
}

PreloadedProfits::PreloadedProfits(lm::Database& db, std::optional<int> company)
{
    const QString accountDeals = QStringLiteral("(Select [Deal#] From [BHPH_Accounts])");
    // Only the fields the profit figures read.
    const QString fields = QStringLiteral(
        "Select [Deal_Number], [Stock#], [Stock#T1], [Stock#T2], [Lease], [SellingPrice], [Allowance], [COD], "
        "[Deposit], [PayOff1], [PayOff2], [OrigFee], [TitleFee], [AdminFees], [SetUpFee], [WarrantySell], "
        "[WarrantyCost], [LifePrem], [AHPrem], [LifeComm%], [AHComm%], [GapIns], [TaxRate4], [Reserve], "
        "[OtherFin1], [OtherFin2], [UCC], [VSI], [TaxFin] From [DealInfo] Where ");
    const lm::QueryResult d = company
        ? db.query(fields + QStringLiteral("[Co_Link] = ? And [Deal_Number] In ") + accountDeals, {*company})
        : db.query(fields + QStringLiteral("[Deal_Number] In ") + accountDeals);
    const int number = d.columnIndex(QStringLiteral("Deal_Number"));
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        const int key = d.rows[i][number].toInt();
        if (!deals_.contains(key))
            deals_.insert(key, deals::DealRowOf(d, i));
    }
    if (company) {
        lm::Statement v = db.prepare(QStringLiteral("Select [StkNum], [ACV], [CostAdjust], [Pack] From [Inventory] "
                                                    "Where [Co_Link] = ? Order By rowid Desc"));
        v.bind({*company});
        // The stock numbers the deals name, as the file's bytes: a vehicle no
        // account names is passed over without making a string of it.
        QSet<QByteArray> wanted;
        for (const deals::DealRow& r : std::as_const(deals_))
            for (const QString& stock : {r.StockNo, r.StockNoT1, r.StockNoT2})
                wanted << stock.toUtf8();
        sqlite3_stmt* st = v.handle();
        const auto amount = [&](int col) -> std::optional<double> {
            if (sqlite3_column_type(st, col) == SQLITE_NULL)
                return std::nullopt;
            return sqlite3_column_double(st, col);
        };
        while (v.next()) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const int size = sqlite3_column_bytes(st, 0);
            if (!wanted.contains(QByteArray::fromRawData(text ? text : "", size)))
                continue;
            // The first row of a stock number wins, as a lookup finds it.
            vehicles_.insert(QString::fromUtf8(text, size), deals::VehicleRow{amount(1), amount(2), amount(3)});
        }
    }
    const lm::QueryResult p = db.query(QStringLiteral("Select [Deal_ID], Sum([AmtDue]) From [PNotes] Where [Deal_ID] In ")
                                       + accountDeals + QStringLiteral(" Group By [Deal_ID]"));
    for (const QVariantList& row : p.rows)
        if (!row[1].isNull())
            pickUps_.insert(row[0].toInt(), row[1].toDouble());
}

std::optional<deals::DealRow> PreloadedProfits::deal(const QString& dealNumber) const
{
    const auto it = deals_.constFind(dealNumber.trimmed().toInt());
    return it == deals_.cend() ? std::nullopt : std::optional(*it);
}

std::optional<deals::VehicleRow> PreloadedProfits::vehicle(const QString& stockNumber) const
{
    const auto it = vehicles_.constFind(stockNumber);
    return it == vehicles_.cend() ? std::nullopt : std::optional(*it);
}

std::optional<double> PreloadedProfits::pickUpTotal(const QString& dealNumber) const
{
    const auto it = pickUps_.constFind(dealNumber.trimmed().toInt());
    return it == pickUps_.cend() ? std::nullopt : std::optional(*it);
}

} // namespace accounts::rowreader
