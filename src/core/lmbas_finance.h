#pragma once

namespace lmbas {

// The finance values every payment calculation leaves behind for the next reader
// (payment roll, insurance-rate lookup, advertised payments): one set for the
// program (lmbas::Finance), which a screen hands to the calculation it runs. Each
// calculation overwrites only the ones it sets; a failed step keeps the old value.
struct FinanceValues {
    int PmtsPerYear = 0;
    double CalcAmtFin = 0;
    double CalcPeriodRate = 0;
    double CalcTerm = 0;
    double CalcOddDaysInt = 0;
    double CalcPayment = 0;
    // Percent after a finance calculation; a money factor (rate / 2400) after a lease.
    double CalcBuyRate = 0;
};

} // namespace lmbas
