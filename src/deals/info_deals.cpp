// Deal figures of the shared data form: the calculations of deals/calc run on
// the form's files, its General row and the active company, so every screen
// that prices or totals a deal gets the same answer.
#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"
#include "deals/calc/dbsources.h"
#include "platform/basic.h"

#include <optional>

namespace {

std::optional<int> companyNumber(const QVariant& company)
{
    if (company.isNull())
        return std::nullopt;
    return int(company.toLongLong());
}

} // namespace

void frmInfo::Get_InsRates(const QString& broker, double apr, const QString& term, int extraDays,
                           double& extraDayFactor, int wholeMonths, const QString& lifeCoverage,
                           const QString& disabilityCoverage, QString& lifePremium, QString& disabilityPremium)
{
    const deals::DbLAHRates rates(infosteps::Opened(main_));
    deals::InsuranceContext ctx;
    ctx.rates = &rates;
    ctx.mobMethod = chkMOB->isChecked();
    ctx.dealerState = txtDlrState->text();
    deals::InsurancePremiums(broker, apr, term, extraDays, extraDayFactor, wholeMonths, lifeCoverage,
                             disabilityCoverage, lifePremium, disabilityPremium, lmbas::Finance, ctx);
}

void frmInfo::Get_Profits(const QString& dealNumber, deals::ProfitLabels& labels)
{
    const deals::DbProfitSource source(infosteps::Opened(main_), companyNumber(companyValue()));
    deals::ProfitFigures(dealNumber, labels, source);
}

double frmInfo::PNote_Orig(const QString& dealNumber)
{
    return deals::DbPickUps(infosteps::Opened(main_)).totalDue(dealNumber);
}

lm::Currency frmInfo::GetTax(const QString& customerId, const deals::TaxableAmounts& amounts)
{
    const deals::DbTaxSource source(infosteps::Opened(sys_), infosteps::Opened(main_));
    return deals::RetailTax(customerId, amounts, {&source, {txtDlrState->text(), txtDlrCounty->text()}});
}

QString frmInfo::GetTaxOnPmt(const QString& customerId, double payment, int term)
{
    const deals::DbTaxSource source(infosteps::Opened(sys_), infosteps::Opened(main_));
    return deals::PaymentTax(customerId, payment, term, {&source, {txtDlrState->text(), txtDlrCounty->text()}});
}
