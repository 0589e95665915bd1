#pragma once
// The amortization schedule of a stored deal, as the deal lists print it. Each
// list keeps its own order of the steps (when it saves its settings, when it
// refuses a deal); the steps themselves are one piece here.
#include <QString>

namespace deals {

// Whether the deal is financed, the only kind that has a schedule; a lease or
// a deal without a payment is refused with a notice.
bool FinancedForSchedule(double lease, double payment);

// Fills the schedule window with the deal's stored terms, builds the schedule
// and hands it to the print dialog. `delivered` is the delivery date as the
// list shows it (MM/dd/yyyy).
void PrintDealSchedule(const QString& deal, const QString& delivered);

} // namespace deals
