#pragma once
// Reading the account tables the same way for one account and for all of
// them: the payment columns in one order, dates read straight from their
// stored text, and the deal's total gross from the profit figures.
#include "accounts/accountdata.h"
#include "deals/calc/profits.h"
#include "platform/db/database.h"

#include <QHash>
#include <QVariant>
#include <unordered_map>

struct sqlite3_value;

namespace accounts::rowreader {

// [Pmt#], [Received], [Due Date], [Principal Due], [Interest Due],
// [Total Amount], [Principal], [Interest], [Late Fees], [Adjustments]
extern const QString kPaymentColumns;

// The row's payment columns, starting at column `first`.
PaymentRow ReadPayment(const lm::Statement& s, int first);
// The same from the columns' cells, in that order.
PaymentRow ReadPayment(sqlite3_value* const* cells);

// A stored date (ISO text, with or without a time); invalid when empty or none.
QDate DateOf(const QVariant& value);

// The deal's total gross as the deal's profit figures give it (the
// company's deals; any company's when none is given); 0 without the deal.
Currency TotalGross(const lm::DatabasePtr& db, int deal, std::optional<int> company);

// The deal fields an account's figures take besides its gross.
struct AccountDeal {
    double apr = 0;
    QDate delivery;
    Currency balloon, payment;
    int term = 0;
    int payPeriods = 12;
};

// The deals, vehicles and pick-ups of every account of the company, read at
// once, for the refresh of all accounts; and the account fields of every
// account's deal, whatever its company, read in the same pass.
class PreloadedProfits : public deals::ProfitSource {
public:
    PreloadedProfits(lm::Database& db, std::optional<int> company);
    // Null without the deal.
    const AccountDeal* accountDeal(int deal) const;
    std::optional<deals::DealRow> deal(const QString& dealNumber) const override;
    std::optional<deals::VehicleRow> vehicle(const QString& stockNumber) const override;
    std::optional<double> pickUpTotal(const QString& dealNumber) const override;

private:
    // Node-based: a deal's row is large, and is never moved as the table grows.
    std::unordered_map<int, deals::DealRow> deals_;
    QHash<int, AccountDeal> accountDeals_;
    QHash<QString, deals::VehicleRow> vehicles_;
    QHash<int, double> pickUps_;
};

Currency TotalGross(const deals::ProfitSource& source, int deal);

} // namespace accounts::rowreader
