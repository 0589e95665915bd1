#pragma once
#include "deals/calc/coverage.h"
#include "core/lmbas_finance.h"

#include <QString>
#include <optional>

// Single premiums of credit-life and disability insurance financed with a deal.
namespace deals {

// A broker's rate table (one row per term). The screens back it with the database.
class LAHRateSource {
public:
    virtual ~LAHRateSource() = default;
    virtual std::optional<LAHInsRow> findTerm(const QString& broker, int termMos) const = 0;
    // The row on which the broker's MOB life rates are kept.
    virtual std::optional<LAHInsRow> firstRow(const QString& broker) const = 0;
};

struct InsuranceContext {
    const LAHRateSource* rates = nullptr;
    bool mobMethod = false; // life premiums on the monthly outstanding balance
    QString dealerState;    // the active company's state drives the state rules
};

// Prices both premiums on fv.CalcAmtFin. extraDayFactor comes back rounded to
// 6 decimals. Premiums are written "#####0.00"; a failed step keeps what it held.
void InsurancePremiums(const QString& broker, double apr, const QString& term, int extraDays,
                  double& extraDayFactor, int wholeMonths, const QString& lifeCoverage,
                  const QString& disabilityCoverage, QString& lifePremium, QString& disabilityPremium,
                  const lmbas::FinanceValues& fv, const InsuranceContext& ctx);

// The premium boxes of a payment screen.
struct PremiumBoxes {
    QString txtFI_LifePrem;
    QString txtFI_AHPrem;
};

// The insurance step of a payment calculation: nothing when the APR or the term is
// below 1; otherwise both boxes are repriced from the broker's rates.
void CalcIns(const QString& aprText, const QString& termText, const QString& daysTilText,
             const QString& broker, const QString& lifeCoverage, const QString& disabilityCoverage,
             PremiumBoxes& boxes, const lmbas::FinanceValues& fv, const InsuranceContext& ctx);

} // namespace deals
