#pragma once
// The rows the print dialog and the shipped report definitions are tried on,
// in a fresh data folder with the current schema.
#include "datafolder.h"
#include "reportpages.h"

namespace reporttest {

// Company 3 of a fresh data folder with vehicles A1 to A3, deals 12 to 15 and
// what the forms read beside them; company 4 shares stock number A1.
void FillFixtureCompany(const lmtest::DataFolder& df);

} // namespace reporttest
