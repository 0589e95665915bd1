/*
 * Copies the shared finance values between the core module's globals and a FinanceValues record,
 * one field at a time, in both directions.
 */
#include "deals/calc/financeglobals.h"

#include "core/lmbas.h"

namespace deals {

FinanceValues LoadFinanceValues()
{
    FinanceValues v;
    v.PmtsPerYear = lmbas::PmtsPerYear;
    v.CalcAmtFin = lmbas::CalcAmtFin;
    v.CalcPeriodRate = lmbas::CalcPeriodRate;
    v.CalcTerm = lmbas::CalcTerm;
    v.CalcOddDaysInt = lmbas::CalcOddDaysInt;
    v.CalcPayment = lmbas::CalcPayment;
    v.CalcBuyRate = lmbas::CalcBuyRate;
    return v;
}

// Writes all seven fields back, overwriting whatever another screen last left in the globals.
void StoreFinanceValues(const FinanceValues& v)
{
    lmbas::PmtsPerYear = v.PmtsPerYear;
    lmbas::CalcAmtFin = v.CalcAmtFin;
    lmbas::CalcPeriodRate = v.CalcPeriodRate;
    lmbas::CalcTerm = v.CalcTerm;
    lmbas::CalcOddDaysInt = v.CalcOddDaysInt;
    lmbas::CalcPayment = v.CalcPayment;
    lmbas::CalcBuyRate = v.CalcBuyRate;
}

} // namespace deals
