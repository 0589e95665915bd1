#pragma once
#include "deals/calc/financevalues.h"

// The shared finance values live in the core module's globals; the screens load
// them before a calculation and store them after, so the next reader (payment
// roll, insurance lookup, advertised payments) sees the last calculation of any
// screen.
namespace deals {

FinanceValues LoadFinanceValues();
void StoreFinanceValues(const FinanceValues& values);

} // namespace deals
