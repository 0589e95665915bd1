// The deal editor's Finance and Sales Reps tabs on the sample company: figures
// typed into the boxes give the calculations' payments, the frequency, date,
// caption and total rules of the panel, the coverage choice and the
// commissions of three sales people.
#include "screens_env.h"

#include "core/info.h"
#include "deals/calc/annuity.h"
#include "deals/deal_panels.h"
#include "deals/dealedit.h"
#include "deals/dealrecord.h"
#include "deals/quote.h"
#include "deals/roll.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "records/e_emp.h"
#include "screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DealPanels : public dealtest::ScreenEnv {
protected:
    frmDeals* open(int deal, int page = deals::PageFinance)
    {
        frmDeals* f = lm::Form<frmDeals>();
        f->Set_CurrentDeal(QString::number(deal));
        f->show();
        QApplication::setActiveWindow(f);
        f->tabDeal->setCurrentIndex(page);
        return f;
    }
    void close()
    {
        lm::Unload<frmDeals>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types into a box as the user does: every key released recalculates.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    // An entry by its words, however many blanks stand between them.
    static int find(QComboBox* combo, const QString& text)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).simplified() == text)
                return i;
        return -1;
    }
    static void choose(QComboBox* combo, const QString& text)
    {
        const int i = find(combo, text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    QVariant stored(int deal, const QString& field)
    {
        return mainDb()->scalar(QStringLiteral("Select [%1] From [DealInfo] Where [Deal_Number] = ?").arg(field),
                                {deal});
    }
    // An LA&H broker with the rates of the calculation's worked example:
    // life 1.50 and disability 3.00 per $100 at 36 months (gross method).
    void addBroker()
    {
        mainDb()->execute("Insert Into [Vendors] ([Vend_ID], [Co_Link], [VendType], [Name], [Active]) "
                          "Values (95, 0, 1, 'OZARK CREDIT LIFE', -1)");
        mainDb()->execute("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [AH1]) Values (95, 36, 1.5, 3.0), "
                          "(95, 37, 1.6, 3.2)");
        sysDb()->execute("Update [General] Set [Option5] = 0");
    }
    // Every Buy page figure the amount financed adds or takes away, emptied.
    static void clearBuyFigures(frmDeals* f)
    {
        for (QLineEdit* box : {static_cast<QLineEdit*>(f->txtFI_Allow), static_cast<QLineEdit*>(f->txtPO1),
                               static_cast<QLineEdit*>(f->txtPO2), static_cast<QLineEdit*>(f->txtFI_Warranty),
                               static_cast<QLineEdit*>(f->txtOth1), static_cast<QLineEdit*>(f->txtOth2),
                               static_cast<QLineEdit*>(f->txtUCC), static_cast<QLineEdit*>(f->txtVSI(1)),
                               static_cast<QLineEdit*>(f->txtAdmin), static_cast<QLineEdit*>(f->txtTitle),
                               static_cast<QLineEdit*>(f->txtFGapS), static_cast<QLineEdit*>(f->txtTaxFin(0)),
                               static_cast<QLineEdit*>(f->txtFI_CashDeposit), static_cast<QLineEdit*>(f->txtFI_COD),
                               static_cast<QLineEdit*>(f->txtBalloon)})
            box->setText("0");
    }
    // The broker's worked example typed in: 10,000.00 at 12 % for 36 monthly
    // payments, life and disability chosen.
    static void typeCoveredLoan(frmDeals* f)
    {
        clearBuyFigures(f);
        choose(f->cboFreq, "Monthly");
        f->cboDaysTil->setBoxText("30");
        f->cboINS_DropDown(0);
        f->cboINS_DropDown(1);
        choose(f->cboINS(0), "SINGLE DECREASING");
        choose(f->cboINS(1), "SINGLE 14 DAY RETRO");
        type(f->txtFI_APR, "12");
        type(f->txtFI_Term, "36");
        type(f->txtFI_Sell, "10000");
    }
};

TEST_F(DealPanels, TypedRetailFiguresGiveTheWorkedPremiumsAndPayment)
{
    addBroker();
    frmDeals* f = open(8);
    choose(f->dbcVendors(deals::kBrokerSlot), "OZARK CREDIT LIFE");
    f->tabDeal->setCurrentIndex(deals::PageFinance);
    typeCoveredLoan(f);

    EXPECT_EQ(f->txtFI_LifePrem->text(), "189.56");
    EXPECT_EQ(f->txtFI_AHPrem->text(), "379.11");
    EXPECT_EQ(f->txtAmtFin->text(), "10568.67"); // the premiums are financed
    EXPECT_EQ(f->txtFI_MonthlyPayment->text(), lm::Format(*deals::PMT(0.01, 36, -10568.67), "#####0.00"));
    EXPECT_EQ(f->labCoverage->text(), "1/2");
    close();
    EXPECT_EQ(stored(8, "LAHCoverage").toString(), "1/2");
    EXPECT_DOUBLE_EQ(stored(8, "LifePrem").toDouble(), 189.56);
}

// The broker removed from a covered deal takes its coverage, premiums and
// their financing with it, in the file at once: 10,000.00 at 12 % for 36
// months financed 10,568.67 with premiums 189.56 + 379.11; without them
// 10,000.00, payment 10000 x 0.01 / (1 - 1.01^-36) = 332.14. Linking a
// broker again finances nothing until a coverage is chosen.
TEST_F(DealPanels, RemovingTheBrokerStoresTheClearedCoverageAndItsFigures)
{
    addBroker();
    frmDeals* f = open(8);
    choose(f->dbcVendors(deals::kBrokerSlot), "OZARK CREDIT LIFE");
    typeCoveredLoan(f);
    ASSERT_EQ(f->txtAmtFin->text(), "10568.67");
    close();
    ASSERT_EQ(stored(8, "LAHCoverage").toString(), "1/2");

    f = open(8, deals::PageVendors);
    f->cmdVend_Opts(deals::kBrokerSlot)->click();
    f->mnuVendors->hide();
    f->mnuRemoveVendor->trigger();
    EXPECT_EQ(f->dbcVendors(deals::kBrokerSlot)->currentText(), "NONE");
    EXPECT_EQ(f->txtAmtFin->text(), "10000.00");
    EXPECT_EQ(stored(8, "LAH_ID").toInt(), 0);
    EXPECT_EQ(stored(8, "LAHCoverage").toString(), "0/0");
    EXPECT_DOUBLE_EQ(stored(8, "LifePrem").toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored(8, "AHPrem").toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored(8, "Payment").toDouble(), 332.14);
    close();

    f = open(8);
    EXPECT_EQ(f->cboINS(0)->currentText(), "NONE");
    EXPECT_EQ(f->cboINS(1)->currentText(), "NONE");
    EXPECT_EQ(f->txtAmtFin->text(), "10000.00");
    choose(f->dbcVendors(deals::kBrokerSlot), "OZARK CREDIT LIFE");
    f->GetPayment();
    EXPECT_EQ(lm::Val(f->txtFI_LifePrem->text()), 0);
    EXPECT_EQ(f->txtAmtFin->text(), "10000.00");
    EXPECT_EQ(f->txtFI_MonthlyPayment->text(), "332.14");
}

// A lease kept with "FMCC RCL" ticked (a box of the retail page) at 3 % a
// year: opened, taxed on its payments and saved, its figures are the lease
// page's alone. Deal 9, 36 payments in advance, r = 3 / 1200 = 0.0025,
// residual 55 % x 31990 = 17594.50, buyer in MO taxed 6 %:
//   net cap = 22995 + 695 setup + 199 admin + 14.50 title + tax - (2500 down - 450 deposit)
//   payment = r (net cap (1 + r)^36 - 17594.50) / ((1 + r) ((1 + r)^36 - 1))
//   with the stored tax 1862.60: net cap 23716.10, payment 221.46
//   tax on payments = 221.46 x 6 % x 36 = 478.35
//   net cap 22331.85, payment 181.30
TEST_F(DealPanels, AnFmccLeaseIsTaxedAndStoredOnItsLeasePage)
{
    sysDb()->execute("Insert Into [Taxes] ([State], [SellRate]) Values ('MO', 6)");
    mainDb()->execute("Update [DealInfo] Set [Int2] = -1, [MFactor] = 3 Where [Deal_Number] = 9");
    frmDeals* f = open(9);
    ASSERT_EQ(f->tabFinance->currentIndex(), deals::FinanceLease);
    ASSERT_TRUE(f->chkFMCC->isChecked());
    EXPECT_EQ(f->txtLPament->text(), "221.46");
    if (!f->chkTaxPmt->isChecked())
        f->chkTaxPmt->click();
    ASSERT_TRUE(f->Command1(1)->isEnabled());
    f->Command1(1)->click();
    EXPECT_EQ(f->txtTaxFin(1)->text(), "478.35");
    EXPECT_EQ(f->txtLPament->text(), "181.30");
    f->cmddone(0)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(lm::IsLoaded<frmDeals>());
    EXPECT_DOUBLE_EQ(stored(9, "TaxFin").toDouble(), 478.35);
    EXPECT_DOUBLE_EQ(stored(9, "Payment").toDouble(), 181.30);

    f = open(9);
    EXPECT_EQ(f->txtTaxFin(1)->text(), "478.35");
    EXPECT_EQ(f->txtLPament->text(), "181.30");
    EXPECT_EQ(lm::Val(f->labNetCap->text()), 22331.85);
    close();
    EXPECT_DOUBLE_EQ(stored(9, "Payment").toDouble(), 181.30);
}

TEST_F(DealPanels, TypedLeaseFiguresGiveTheWorkedLeasePayment)
{
    frmDeals* f = open(9);
    ASSERT_EQ(f->tabFinance->currentIndex(), deals::FinanceLease);
    for (QLineEdit* box : {static_cast<QLineEdit*>(f->txtSetup), static_cast<QLineEdit*>(f->txtSoft),
                           static_cast<QLineEdit*>(f->txtHard), static_cast<QLineEdit*>(f->txtLWarr),
                           static_cast<QLineEdit*>(f->txtLGap), static_cast<QLineEdit*>(f->txtLAdmin),
                           static_cast<QLineEdit*>(f->txtLTitle), static_cast<QLineEdit*>(f->txtTaxFin(1)),
                           static_cast<QLineEdit*>(f->txtLAllow), static_cast<QLineEdit*>(f->txtPO1),
                           static_cast<QLineEdit*>(f->txtPO2), static_cast<QLineEdit*>(f->txtDown),
                           static_cast<QLineEdit*>(f->txtSecDep), static_cast<QLineEdit*>(f->txtXMiles),
                           static_cast<QLineEdit*>(f->txtXMiChg)})
        box->setText("0");
    f->chkTaxExclude->setChecked(false);
    f->chkTaxPmt->setChecked(false);
    type(f->txtMSRP, "20000");
    type(f->txtGCap, "20000");
    type(f->txtResPct, "60");
    type(f->txtLTerm, "36");
    type(f->txtMFact, "0.00125");
    EXPECT_EQ(f->txtLEV->text(), "12000.00");
    EXPECT_EQ(f->txtLPament->text(), "262.22");
    EXPECT_EQ(f->lab(125)->text(), "Rate Factor");
    // the chart rate: the caption follows the box, the payment the other method
    f->chkFMCC->click();
    EXPECT_EQ(f->lab(125)->text(), "FMCC-Chart%");
    EXPECT_NE(f->txtLPament->text(), "262.22");
}

// The sample company's leases hold the payment their own figures give: the
// lease page works out the same payment on opening as the row stores.
TEST_F(DealPanels, TheSampleLeasesHoldThePaymentTheirOwnFiguresGive)
{
    const lm::QueryResult leases = mainDb()->query("Select [Deal_Number] From [DealInfo] Where [Lease] <> 0");
    ASSERT_FALSE(leases.rows.empty());
    for (const QVariantList& row : leases.rows) {
        const QVariant deal = row.at(0);
        SCOPED_TRACE(deal.toInt());
        frmDeals* f = open(deal.toInt());
        ASSERT_EQ(f->tabFinance->currentIndex(), deals::FinanceLease);
        ASSERT_FALSE(f->chkTaxExclude->isChecked());
        EXPECT_EQ(f->txtLPament->text(), lm::Format(stored(deal.toInt(), "Payment").toDouble(), "#####0.00"));
        close();
    }
    // Deal 9 by hand: cap cost 25,766.10 - 2,050.00 = 23,716.10, residual 55 % of 31,990.00 = 17,594.50;
    // 6,121.60 / 36 = 170.04 and (23,716.10 + 17,594.50) x 0.0021 = 86.75.
    EXPECT_DOUBLE_EQ(stored(9, "Payment").toDouble(), 256.80);
}

TEST_F(DealPanels, PageChangeStoresTheKindOfDealAtOnceAndRecalculates)
{
    frmDeals* f = open(8);
    ASSERT_EQ(stored(8, "Lease").toInt(), 0);
    f->tabFinance->setCurrentIndex(deals::FinanceLease);
    EXPECT_EQ(f->labLease->text(), "1");
    EXPECT_EQ(stored(8, "Lease").toInt(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f->txtMSRP);
    f->tabFinance->setCurrentIndex(deals::FinanceBuy);
    EXPECT_EQ(stored(8, "Lease").toInt(), 0);
    close();
    // loading a lease shows its page without writing anything
    const QVariant activity = stored(9, "ActivityDate");
    f = open(9);
    EXPECT_EQ(f->tabFinance->currentIndex(), deals::FinanceLease);
    EXPECT_EQ(stored(9, "ActivityDate"), activity);
}

TEST_F(DealPanels, FrequencyChoiceConvertsTheTermOnlyFromAKnownFrequency)
{
    frmDeals* f = open(8);
    f->txtFI_Term->setText("36");
    const struct {
        const char* frequency;
        const char* term;
        const char* days;
    } steps[] = {{"Weekly", "36", "7"}, // the first choice after opening converts nothing
                 {"Monthly", "8", "30"}, // Int(36 / 52 × 12)
                 {"Weekly", "34", "7"},  // Int(8 / 12 × 52)
                 {"Monthly", "7", "30"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.frequency);
        choose(f->cboFreq, s.frequency);
        EXPECT_EQ(f->txtFI_Term->text(), s.term);
        EXPECT_EQ(f->cboDaysTil->currentText(), s.days);
        EXPECT_EQ(f->PriorFreq, s.frequency);
    }
    f->txtFI_Term->setText("36");
    choose(f->cboFreq, "Weekly");
    EXPECT_EQ(f->txtFI_Term->text(), "156");
    choose(f->cboFreq, "Monthly");
    EXPECT_EQ(f->txtFI_Term->text(), "36");
}

// Days Til 1st Pmt typed key by key, as on deal 6's Finance tab and on Quick
// Payments: the payment follows each key, as it does in every other figure
// box, and leaving the box by Tab changes it no more.
TEST_F(DealPanels, DaysTypedTillTheFirstPaymentReachThePaymentAtEachKey)
{
    struct Screen {
        QWidget* window;
        QComboBox* days;
        QLineEdit* payment;
    };
    const struct {
        const char* name;
        std::function<Screen()> open;
    } screens[] = {
        {"deal editor", [this] {
             frmDeals* f = open(6);
             return Screen{f, f->cboDaysTil, f->txtFI_MonthlyPayment};
         }},
        {"Quick Payments", [] {
             frmQuote* q = lm::Form<frmQuote>();
             q->show();
             QApplication::setActiveWindow(q);
             for (const auto& [box, figure] : {std::pair{q->txtFI_Sell, "10000"}, {q->txtFI_APR, "12"},
                                               {q->txtFI_Term, "36"}})
                 type(box, figure);
             return Screen{q, q->cboDaysTil, q->txtFI_MonthlyPayment};
         }},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        const Screen screen = s.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window));
        screen.days->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), "30");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString monthAway = screen.payment->text();

        QLineEdit* days = screen.days->lineEdit();
        QTest::mouseClick(days, Qt::LeftButton, {}, QPoint(days->width() / 2, days->height() / 2));
        QCoreApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), "45");
        EXPECT_EQ(screen.days->currentText(), "45");
        const QString typed = screen.payment->text();
        EXPECT_NE(typed, monthAway); // fifteen days more interest
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(screen.payment->text(), typed);
        lm::Unload(screen.window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DealPanels, DatesFollowTheDeliveryDate)
{
    mainDb()->execute("Update [Vendors] Set [MarkUp] = 300 Where [Vend_ID] = 5");
    frmDeals* f = open(8);
    f->txtDelDate(0)->setText("03/15/2004");
    EXPECT_EQ(f->labDelDate->text(), "03/15/2004");
    f->cboDaysTil->setBoxText("45");
    EXPECT_EQ(f->txtPmt1->text(), "04/29/2004");
    // the warranty's expiration: delivery plus months; none for 0 months
    f->txtWarrMos->setText("24");
    EXPECT_EQ(f->dteWarExp->text(), "03/15/2006");
    f->txtWarrMos->setText("0");
    EXPECT_EQ(f->dteWarExp->text(), "");
    // the follow-up date from "Days From Delivery"
    f->txtDelDate(0)->setText("01/10/2004");
    f->txtDays->setText("30");
    EXPECT_EQ(f->txtFollow->text(), "02/09/2004");
    // an empty delivery date leaves the first payment date alone
    f->txtDelDate(0)->setText("");
    EXPECT_EQ(f->txtPmt1->text(), "02/24/2004");
    EXPECT_EQ(f->labDelDate->text(), "");

    // leaving the warranty cost prices an empty warranty with the company's markup
    choose(f->dbcVendors(4), "SHOW-ME VEHICLE SERVICE CONTRACTS");
    const struct {
        const char* price;
        const char* cost;
        const char* after;
    } prices[] = {{"", "500", "800"}, {"0", "500", "800"}, {"900", "500", "900"}};
    for (const auto& p : prices) {
        f->txtFI_Warranty->setText(p.price);
        f->txtWarrCost->setText(p.cost);
        f->txtWarrCost_LostFocus();
        EXPECT_EQ(f->txtFI_Warranty->text(), p.after) << p.price;
    }
}

TEST_F(DealPanels, TotalsCaptionsAndMirroredBoxesFollowTheirBoxes)
{
    frmDeals* f = open(8);
    f->txtFI_CashDeposit->setText("250");
    f->txtFI_COD->setText("1000.5");
    EXPECT_EQ(f->labTotDown->text(), "1250.50");
    f->txtFI_Allow->setText("3000");
    f->txtPO1->setText("1200");
    f->txtPO2->setText("300");
    EXPECT_EQ(f->labNetTrd->text(), "1500.00");
    f->txtLAllow->setText("2000");
    f->txtPO2->setText("0");
    EXPECT_EQ(f->labLNetTrd->text(), "800.00");
    EXPECT_EQ(f->labNetTrd->text(), "1800.00");
    // the VSI premium of the lienholder frame and of the Buy page are one figure
    f->txtVSI(0)->setText("45");
    EXPECT_EQ(f->txtVSI(1)->text(), "45");
    f->txtVSI(1)->setText("12");
    EXPECT_EQ(f->txtVSI(0)->text(), "12");

    const struct {
        const char* balloon;
        const char* caption;
    } balloons[] = {{"0", "Term{# of Pmts}"}, {"", "Term{# of Pmts}"}, {"2500", "# of Reg Pmts"}};
    for (const auto& b : balloons) {
        f->txtBalloon->setText(b.balloon);
        EXPECT_EQ(f->lab(78)->text(), b.caption);
    }
    f->chkFlat->click();
    EXPECT_EQ(f->lab(60)->text(), f->chkFlat->isChecked() ? "Reserve Amt" : "Reserve%");
    f->chkFlat->click();
    EXPECT_EQ(f->lab(60)->text(), f->chkFlat->isChecked() ? "Reserve Amt" : "Reserve%");
}

// A payoff is typed on the Vendors tab; the Finance tab's figures take it in
// at once. 10,000.00 less a 2,500.00 allowance at 12 % for 36 months finances
// 7,500.00; a 1,200.00 payoff on trade 1 makes the net trade 1,300.00 and the
// amount financed 8,700.00, payment 8700 x 0.01 / (1 - 1.01^-36) = 288.96;
// the payoff taken back to 0 gives 7,500.00 and 249.11 again.
TEST_F(DealPanels, ATypedPayoffWorksTheFinanceFiguresOutAtOnce)
{
    frmDeals* f = open(8);
    clearBuyFigures(f);
    choose(f->cboFreq, "Monthly");
    type(f->txtFI_APR, "12");
    type(f->txtFI_Term, "36");
    type(f->txtFI_Sell, "10000");
    type(f->txtFI_Allow, "2500");
    ASSERT_EQ(f->txtAmtFin->text(), "7500.00");
    ASSERT_EQ(f->txtFI_MonthlyPayment->text(), "249.11");

    const struct {
        const char* payoff;
        const char* netTrade;
        const char* financed;
        const char* payment;
    } steps[] = {{"1200", "1300.00", "8700.00", "288.96"}, {"0", "2500.00", "7500.00", "249.11"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.payoff);
        f->tabDeal->setCurrentIndex(deals::PageVendors);
        f->optVendor(1)->click(); // Trade Payoffs
        type(f->txtPO1, step.payoff);
        f->tabDeal->setCurrentIndex(deals::PageFinance);
        EXPECT_EQ(f->labNetTrd->text(), step.netTrade);
        EXPECT_EQ(f->txtAmtFin->text(), step.financed);
        EXPECT_EQ(f->txtFI_MonthlyPayment->text(), step.payment);
    }
    close();
    EXPECT_DOUBLE_EQ(stored(8, "PayOff1").toDouble(), 0);
    EXPECT_DOUBLE_EQ(stored(8, "Payment").toDouble(), 249.11);
}

TEST_F(DealPanels, CalculateTaxGreysItsButtonUntilTheNextCalculation)
{
    frmDeals* f = open(8);
    // A new installation has no tax rates: the tax is 0, and the screen says
    // why, for the buyer's own county (the dealer sits in another one).
    prompts.answer(lm::vbOK);
    f->Command1(0)->click();
    EXPECT_EQ(lm::Val(f->txtTaxFin(0)->text()), 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, "Calculate Tax");
    EXPECT_EQ(prompts.last().text, "No sales tax was calculated: there is no tax rate for MO, county CHRISTIAN! Enter the "
                                   "rates on the Taxes tab of the Preferences screen (Utilities menu).");
    EXPECT_FALSE(f->Command1(0)->isEnabled());
    EXPECT_TRUE(f->Command1(1)->isEnabled());
    type(f->txtFI_APR, "9");
    EXPECT_TRUE(f->Command1(0)->isEnabled());
}

// A buyer on file is taxed where the buyer lives: without the buyer's state
// the tax is 0 though the company has one, and the message says what is missing.
TEST_F(DealPanels, CalculateTaxNamesTheBuyersMissingState)
{
    mainDb()->execute("Update [Customers] Set [State] = '', [County] = '' Where [Cust_ID] = "
                      "(Select [Buyer_ID] From [DealInfo] Where [Deal_Number] = 8)");
    sysDb()->execute("Insert Into [Taxes] ([State], [SellRate]) Values ('MO', 5)");
    ASSERT_FALSE(mainDb()->scalar("Select [State] From [Company] Where [Co_ID] = 0").toString().isEmpty());
    frmDeals* f = open(8);
    prompts.answer(lm::vbOK);
    f->Command1(0)->click();
    EXPECT_EQ(lm::Val(f->txtTaxFin(0)->text()), 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().text,
              "No sales tax was calculated: the buyer has no state! Enter the buyer's state in the customer editor.");
}

TEST_F(DealPanels, CoverageNeedsABrokerAndKeepsItsCodes)
{
    frmDeals* f = open(8);
    ASSERT_EQ(f->dbcVendors(deals::kBrokerSlot)->BoundText().toInt(), 0);
    f->cboINS(0)->showPopup(); // opening the list fills it with the offered kinds
    f->cboINS(0)->hidePopup();
    ASSERT_GT(f->cboINS(0)->count(), 1);
    prompts.answer(lm::vbOK);
    choose(f->cboINS(0), "SINGLE LEVEL");
    EXPECT_EQ(prompts.last().text, deals::NoBrokerNotice());
    EXPECT_EQ(prompts.last().title, "Notice");
    EXPECT_EQ(f->cboINS(0)->currentText(), "NONE");
    EXPECT_EQ(f->cboINS(1)->currentText(), "NONE");
    EXPECT_EQ(f->labCoverage->text(), "0/0");
    close();

    addBroker();
    f = open(8);
    choose(f->dbcVendors(deals::kBrokerSlot), "OZARK CREDIT LIFE");
    f->cboINS_DropDown(0);
    f->cboINS_DropDown(1);
    choose(f->cboINS(0), "SINGLE LEVEL");
    choose(f->cboINS(1), "JOINT 14 DAY ELIM");
    EXPECT_EQ(f->labCoverage->text(), "3/9");
    // a refilled list keeps the chosen text even when it no longer offers it
    sysDb()->execute("Update [General] Set [SL2] = 0, [SL4] = 0");
    f->cboINS_DropDown(0);
    EXPECT_EQ(find(f->cboINS(0), "SINGLE LEVEL"), -1);
    EXPECT_EQ(f->cboINS(0)->currentText(), "SINGLE LEVEL");
    close();
    f = open(8);
    EXPECT_EQ(f->cboINS(0)->currentText(), "SINGLE LEVEL");
    EXPECT_EQ(f->cboINS(1)->currentText(), "JOINT 14 DAY ELIM");
}

TEST_F(DealPanels, RollWritesTheChosenFigureAndRecalculates)
{
    frmDeals* f = open(8);
    EXPECT_EQ(f->rollFigures().cod, f->txtFI_COD->text());
    const QString before = f->txtFI_MonthlyPayment->text();
    f->takeRoll(deals::RollCOD, "3000");
    EXPECT_EQ(f->txtFI_COD->text(), "3000");
    EXPECT_EQ(f->labTotDown->text(), lm::Format(3000 + lm::Val(f->txtFI_CashDeposit->text()), "######0.00"));
    EXPECT_NE(f->txtFI_MonthlyPayment->text(), before);
}

// Esc in the payment roll cancels it as Cancel does: nothing is taken, and
// the next roll starts empty.
TEST_F(DealPanels, EscCancelsTheRollAndTheNextOneStartsEmpty)
{
    frmDeals* f = open(8);
    const QString payment = f->txtFI_MonthlyPayment->text();
    QString typedBefore = "(not shown)";
    const auto roll = [&](bool typeFirst) {
        QTimer::singleShot(0, [&, typeFirst] {
            frmRoll* r = lm::Form<frmRoll>();
            typedBefore = r->txtNew->text();
            if (typeFirst)
                QTest::keyClicks(r->txtNew, "199");
            QTest::keyClick(r->txtNew, Qt::Key_Escape);
        });
        f->cmdRoll->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    roll(true);
    EXPECT_FALSE(lm::IsLoaded<frmRoll>());
    EXPECT_EQ(f->txtFI_MonthlyPayment->text(), payment);
    roll(false);
    EXPECT_EQ(typedBefore, "");
    EXPECT_FALSE(lm::IsLoaded<frmRoll>());
}

// ---- commissions

TEST_F(DealPanels, ThreePeopleEachFillOneRowAndEarnTheirCommissions)
{
    sysDb()->execute("Delete From [Commissions] Where [Deal_ID] = 8");
    frmDeals* f = open(8, deals::PageSalesReps);
    const char* const people[] = {"ANGELA MORALES", "TYLER BROOKS", "KAREN WALSH"};
    const char* const ids[] = {"2", "3", "5"};
    for (int row = 0; row < 3; ++row) {
        f->cboRep(row)->showPopup();
        f->cboRep(row)->hidePopup();
        // a person already in another row is not offered again
        for (int other = 0; other < row; ++other)
            EXPECT_EQ(find(f->cboRep(row), people[other]), -1) << row;
        choose(f->cboRep(row), people[row]);
        EXPECT_EQ(f->txtRep(row)->text(), ids[row]);
        EXPECT_EQ(f->txtCRep(row)->text(), ids[row]);
    }
    // each row takes the person's default rates (Walsh: 10 % of warranty and finance)
    EXPECT_EQ(lm::Val(f->txtGross(0)->text()), 25);
    EXPECT_EQ(lm::Val(f->txtWarr(2)->text()), 10);
    EXPECT_EQ(lm::Val(f->txtFin(2)->text()), 10);
    f->txtBonus(1)->setText("75");
    QTest::keyClick(f->txtBonus(1), Qt::Key_End); // a key released on the tab recalculates

    const double front = lm::Val(f->labFGross->text()), warranty = lm::Val(f->labWarr->text()),
                 finance = lm::Val(f->labFin->text());
    ASSERT_GT(front, 0);
    const double expected[] = {std::round(front * 25) / 100, std::round(front * 25) / 100 + 75,
                               std::round(warranty * 10) / 100 + std::round(finance * 10) / 100};
    double total = 0;
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(lm::Val(f->labComm(row)->text()), expected[row], 0.011) << row;
        total += lm::Val(f->labComm(row)->text());
    }
    EXPECT_NEAR(lm::Val(f->labTComm->text()), total, 0.005);
    EXPECT_NEAR(lm::Val(f->labNGross->text()), lm::Val(f->labTGross->text()) - total, 0.005);

    // the split halves the first person's commission between the two sales people
    const double first = lm::Val(f->labComm(0)->text());
    f->chkSplit->click();
    EXPECT_FALSE(f->panSplit->isHidden());
    EXPECT_NEAR(lm::Val(f->labComm(0)->text()), first / 2, 0.005);
    EXPECT_EQ(f->labComm(1)->text(), f->labComm(0)->text());
    close();
    EXPECT_EQ(stored(8, "Rep1_ID").toInt(), 2);
    EXPECT_EQ(stored(8, "Rep2_ID").toInt(), 3);
    EXPECT_EQ(stored(8, "Rep3_ID").toInt(), 5);
    const lm::QueryResult row = sysDb()->query(
        "Select [Rep_ID1], [Rep_ID2], [Rep_ID3], [Bonus$2], [Split] From [Commissions] Where [Deal_ID] = 8");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows.front().value(0).toInt(), 2);
    EXPECT_EQ(row.rows.front().value(1).toInt(), 3);
    EXPECT_EQ(row.rows.front().value(2).toInt(), 5);
    EXPECT_EQ(row.rows.front().value(3).toDouble(), 75);
    EXPECT_NE(row.rows.front().value(4).toInt(), 0);
}

TEST_F(DealPanels, NoneClearsARowAndAddingAnEmployeeNeedsTheRight)
{
    frmDeals* f = open(6, deals::PageSalesReps);
    f->cboRep(0)->showPopup();
    f->cboRep(0)->hidePopup();
    choose(f->cboRep(0), "NONE");
    EXPECT_EQ(f->txtRep(0)->text(), "0");
    EXPECT_EQ(f->txtCRep(0)->text(), "0");
    EXPECT_EQ(f->labComm(0)->text(), "0.00");

    lmbas::SecurityOn = -1;
    lmbas::CurrentUser.DealRecords = 2;
    prompts.answer(lm::vbOK);
    f->cmdAddEmp_Click();
    EXPECT_EQ(prompts.last().title, "Access Denied");
    EXPECT_FALSE(lm::IsLoaded<records::frmE_Emp>());
}

TEST_F(DealPanels, ScreenshotOfTheCoverageList)
{
    addBroker();
    for (int term : {12, 24, 48, 60, 72, 84})
        mainDb()->execute("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [AH1]) Values (95, ?, 1.5, 3.0)", {term});
    mainDb()->execute("Update [DealInfo] Set [LAH_ID] = 95, [LAHCoverage] = '1/2' Where [Deal_Number] = 3");
    frmDeals* f = open(3);
    f->show();
    // The life coverage list open over the Finance page: what the broker offers.
    f->cboINS(0)->showPopup();
    EXPECT_TRUE(f->cboINS(0)->view()->isVisible());
    EXPECT_GE(f->cboINS(0)->findText("SINGLE DECREASING"), 0);
    lm::test::SaveScreenshotWithPopup(f, f->cboINS(0)->view()->window(), "deal-coverage");
    f->cboINS(0)->hidePopup();
}

} // namespace
