#pragma once
// Rows that hang on a deal: removing a deal with them, its commission row,
// and the odometer reading of a vehicle the deal sells.
#include "platform/db/database.h"

#include <QString>
#include <QVariant>

namespace deals {

class DealRows {
public:
    // `company` is the active company's number, or Null when there is none.
    DealRows(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company);

    // The company's deal, its PNotes rows, its Commissions row (system file)
    // and its in-house account (BHPH_Payments, BHPH_Adjusts, BHPH_Accounts),
    // in one transaction over both files: a failure leaves every row and
    // raises. The deal's vehicles stay. An account is never removed for a
    // number that is another company's deal.
    void Delete_Deal(const QString& dealNumber);
    // Adds the deal's Commissions row when it has none; true when added.
    bool ChkForComm(const QString& dealNumber, const QString& stock);
    // The company's vehicle's Miles; false when it has no such vehicle.
    bool Change_Miles(const QString& stock, const QString& miles);
    // The same write over the figure a screen read (`milesRead`, as it showed
    // it), checked in the write's transaction: the vehicle gone raises
    // dbErrDeletedElsewhere, its miles changed since to another figure than
    // `miles` dbErrChangedElsewhere; either way nothing is written.
    void Change_Miles(const QString& stock, const QString& miles, const QString& milesRead);

private:
    lm::DatabasePtr main_, sys_;
    QVariant company_;
};

} // namespace deals
