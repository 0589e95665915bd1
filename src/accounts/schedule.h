#pragma once
// Writing an account's installment rows and the look-ups of its deal's
// people and vehicle. Every value reaches SQL as a bound parameter.
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace accounts {

// Appends the deal's installments from the amortization schedule in `amort`
// (amort.mdb) to BHPH_Payments; the number of rows added.
int CreateSchedule(lm::Database& main, lm::Database& amort, int deal);

// Marks installment `n` paid as scheduled; false when there is no such row.
bool RegisterScheduledPayment(lm::Database& main, int deal, int n);
// Clears what was received on installment `n`, keeping its schedule; false
// when there is no such row.
bool ClearPayment(lm::Database& main, int deal, int n);

// Takes a repossessed vehicle back into the company's stock as a new row,
// a copy of the sold vehicle's row under the new stock number. False when the
// company has no vehicle `oldStock`; a failed write raises and adds nothing.
bool AddRepossessed(lm::Database& main, int company, const QString& oldStock, const QString& newStock,
                    const QDate& stockDate, const QString& buyer, const QString& deal);

// The options text of a repossessed vehicle.
QString RepoOptions(const QString& buyer, const QString& deal);

void ChangeStockDate(lm::Database& main, int company, const QString& stock, const QDate& date);

// The deal's rep (n 1 to 3) or buyer (n 1 to 3) number as text; "0" when none.
QString DealRep(lm::Database& main, int deal, int n);
QString DealBuyer(lm::Database& main, int deal, int n);
// The employee's full name; "N/A" when not found or a part of the name is empty of any value.
QString RepName(lm::Database& main, int company, const QString& employee);
// Item 0 to 10 of a customer (0 the full name); empty when not found.
QString CustomerItem(lm::Database& main, const QString& customer, int item);

} // namespace accounts
