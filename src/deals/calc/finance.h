#pragma once
#include "core/lmbas_finance.h"
#include "deals/calc/insurance.h"

#include <QString>
#include <array>

// The retail finance payment of the deal editor's Finance tab and of the payment
// calculator, worked on the texts of their boxes: the screens copy the texts in,
// run the calculation and copy the texts back.
namespace deals {

// The deal's pick-up total (sum of its deferred down payments).
class PickUpSource {
public:
    virtual ~PickUpSource() = default;
    virtual double totalDue(const QString& dealNumber) const = 0;
};

// Every box of the deal editor's Finance tab that the payment, lease and tax
// calculations read or write. Both pages are here because the lease page is priced
// by the same entry point and shares the payoffs, the reserve and its label.
struct DealFinanceBoxes {
    // Buy page and lienholder frame
    QString txtFI_Sell, txtFI_APR, txtFI_Term, txtFI_Allow, labTotDown;
    QString txtPO1, txtPO2; // trade payoffs, shared by both pages
    QString txtFI_Warranty, txtOth1, txtOth2, txtUCC;
    std::array<QString, 2> txtVSI;    // (0) lienholder frame, (1) Buy page; they mirror each other
    QString txtAdmin, txtTitle, txtFGapS;
    std::array<QString, 2> txtTaxFin; // (0) Buy page, (1) Lease page
    QString txtFI_LifePrem, txtFI_AHPrem;
    std::array<QString, 2> cboINS = {QStringLiteral("NONE"), QStringLiteral("NONE")};
    QString txtBuyRate, txtResvPct;
    bool chkFlat = false;
    QString cboFreq, cboDaysTil, txtPmt1, txtBalloon;
    int SSDBOptSet1 = 0; // 0 "P-Note", 1 "Pick-Ups"
    QString labStatus, labDealNum;

    // Buy page results
    QString txtAmtFin, txtFI_MonthlyPayment, labFin, lab174, txtAddOn, txtLastPmt;
    std::array<bool, 2> Command1Enabled = {true, true}; // the two "Calculate Tax" buttons

    // Lease page
    QString txtGCap, txtSetup, txtSoft, txtLWarr, txtHard, txtLGap, txtLAdmin, txtLTitle;
    bool chkTaxExclude = false; // "Exclude taxes from Cap-Cost"
    bool chkTaxPmt = false;     // "Base tax calculations on monthly payment"
    QString txtLAllow, txtDown, txtSecDep, txtMSRP, txtResPct, txtLEV, txtXMiles, txtXMiChg, txtLTerm, txtMFact;
    bool chkFMCC = false;
    // Lease page results
    QString labLNetTrd, labCapRed, labNetCap, txtLPament, labCap, labDOD;

    // Working values the screen keeps between runs
    double buyPeriodRate = 0;
    double buyPayment = 0;
};

// What the deal editor's calculation needs besides its boxes.
struct DealFinanceContext {
    bool hasCurrentRow = true;     // the deal data control is on a row
    int financePage = 0;           // tabFinance: 0 Buy, 1 Lease
    int rateBasis = 365;           // days of the interest year
    const PickUpSource* pickUps = nullptr;
    QString broker;                // the LA&H broker of vendor slot 5
    InsuranceContext insurance;
    // Lease only: the deal row as last saved, and whether the residual value box has
    // the focus (the residual percentage is then derived from the typed value).
    double savedBuyRate = 0;
    double savedReservePct = 0;
    int residualMode = 0;
};

// The deal editor's payment; on the lease page it prices the lease instead.
void GetPayment(DealFinanceBoxes& boxes, lmbas::FinanceValues& fv, const DealFinanceContext& ctx);

// The lease payment of the lease page.
void GetLease(DealFinanceBoxes& boxes, lmbas::FinanceValues& fv, const DealFinanceContext& ctx);

// The payment calculator's boxes.
struct QuoteBoxes {
    QString labID, txtAmtFin, cboFreq;
    QString txtFI_Sell, txtPO1, txtFI_Warranty, txtOth1, txtFI_Allow, txtFI_CashDeposit, txtTaxes;
    QString txtFI_APR, txtFI_Term, txtBuyRate, cboDaysTil, txtBalloon;
    std::array<QString, 2> cboINS = {QStringLiteral("NONE"), QStringLiteral("NONE")};
    QString txtFI_LifePrem, txtFI_AHPrem;
    QString txtFI_MonthlyPayment, txtFinChrg;
    // Working values the screen keeps between runs; reserveText is what its
    // "Calculate Reserve" menu shows (the full buy-rate spread).
    double buyPeriodRate = 0;
    double buyPayment = 0;
    QString reserveText;
};

struct QuoteContext {
    QString activeCompany; // frmInfo.txtDlrNum
    int rateBasis = 365;
    QString broker;        // the calculator's own broker combo
    InsuranceContext insurance;
};

void GetPayment(QuoteBoxes& boxes, lmbas::FinanceValues& fv, const QuoteContext& ctx);

} // namespace deals
