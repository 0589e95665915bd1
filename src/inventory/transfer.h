#pragma once
// Moving a vehicle to another company, or giving it a new stock number in
// its own, by rewriting the company and stock number on every row that
// names it: its vehicle, sticker and DMV rows, its expense entries and,
// within one company, its deal links and commissions. All of it is one
// transaction across both files: a failure anywhere leaves every row where
// it was.
#include "platform/db/database.h"

#include <QString>
#include <QVariant>

namespace inventory {

// False when the old company has no vehicle of that stock number (nothing is
// changed).
bool TransferVehicle(lm::Database& main, const lm::Database& sys, const QVariant& oldCompany, const QString& oldStock,
                     const QVariant& newCompany, const QString& newStock);

} // namespace inventory
