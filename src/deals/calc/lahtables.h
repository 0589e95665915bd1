#pragma once
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <array>

// The insurance brokers' rate tables (LAHIns of the main file): which brokers
// there are, a new broker's empty table, and the four MOB life rates kept on a
// broker's first row. Every value reaches SQL as a bound parameter.
namespace deals {

// The active insurance brokers (vendors of type 1 with a name) by name, and
// their ids at the same positions.
struct BrokerList {
    QStringList names;
    QStringList ids;
};
BrokerList InsuranceBrokers(lm::Database& mainDb);

// A broker's table runs over these terms in months.
inline constexpr int kFirstTerm = 1;
inline constexpr int kLastTerm = 85;

// Gives a broker without rate rows its table, terms 1 to 85 with the table's
// default rates, in one transaction. A broker with even one row gets nothing.
// Returns whether rows were added; an id that is no whole number adds none.
bool Add_LAHTable(lm::Database& mainDb, const QString& brokerId);

// The MOB life rates in the order of the screen's boxes: single decreasing
// (SL5), joint decreasing (JL5), single level (SL4), joint level (JL4).
using MobRates = std::array<QString, 4>;

// The broker's MOB rates as the boxes show them; empty texts when the broker
// has no rows.
MobRates GetMOBRates(lm::Database& mainDb, const QString& brokerId);
// Stores the boxes on the broker's first row (lowest term); nothing when the
// broker has no rows.
void SaveMOBRates(lm::Database& mainDb, const QString& brokerId, const MobRates& rates);

// A MOB box when it is left: blank becomes the smallest rate, then the number
// is written with up to four decimals (".0001").
QString MobRateText(const QString& typed);

} // namespace deals
