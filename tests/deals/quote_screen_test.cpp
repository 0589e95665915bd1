/*
 * Drives the payment calculator frmQuote through its widgets, database rows and prompts, then
 * drives the payment roll it opens. The Calculator fixture types into boxes key by key so each
 * box's change handlers recalculate, and it picks combo entries by emitting activated. It reads
 * back what closing left in the first QQuote row. Closing goes through a button click or
 * lm::Unload followed by a flush of deferred deletes, so the next open() builds a fresh form that
 * reloads the stored quote. Dialogs that block inside a click are driven by a zero-delay timer
 * queued before the click.
 */
#include "screens_env.h"

#include "deals/calc/annuity.h"
#include "deals/quote.h"
#include "deals/roll.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "records/margin.h"
#include "screenshot.h"
#include "shell/screens.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Calculator : public dealtest::ScreenEnv {
protected:
    frmQuote* open()
    {
        // The form is shown so that keyboard focus and key clicks reach its widgets.
        frmQuote* f = lm::Form<frmQuote>();
        f->show();
        return f;
    }
    // Closes the screen and lets it go, as the event loop would.
    void closeWith(QPushButton* button)
    {
        button->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A fatal assertion here only returns from this helper, and the test goes on after it.
        ASSERT_FALSE(lm::IsLoaded<frmQuote>());
    }
    static void type(QLineEdit* box, const QString& text)
    {
        // Clearing first makes the typed text replace the box's content instead of adding to it.
        box->clear();
        QTest::keyClicks(box, text);
    }
    static void choose(QComboBox* combo, const QString& text)
    {
        // findText gives −1 for an entry that is not listed, and this fails with that text named.
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, so the signal is raised by hand for the
        // screen's handler.
        emit combo->activated(i);
    }
    QVariant stored(const char* field)
    {
        // Reads one column of the QQuote row with the lowest Deal_Number. The field name is pasted
        // into the query, so it must be a QQuote column name.
        return sysDb()->scalar(QStringLiteral("Select [%1] From [QQuote] Order By [Deal_Number] Limit 1").arg(QLatin1String(field)));
    }
    // A quote of 10,000.00 less a 2,500.00 trade owing 1,000.00 and 500.00 down,
    // at 12 % over 36 months: 8,000.00 financed.
    void typeQuote(frmQuote* f)
    {
        type(f->txtFI_Sell, "10000");
        type(f->txtFI_Allow, "2500");
        type(f->txtPO1, "1000");
        type(f->txtFI_CashDeposit, "500");
        type(f->txtFI_APR, "12");
        type(f->txtFI_Term, "36");
    }
};

TEST_F(Calculator, TypedFiguresGiveThePaymentAndAreThereAfterCloseAndReopen)
{
    frmQuote* f = open();
    typeQuote(f);
    // Net trade: 2,500 − 1,000 = 1,500.
    EXPECT_EQ(f->labNetTrd->text(), "1500");
    // 10,000 − 1,500 net trade − 500 down.
    EXPECT_EQ(f->txtAmtFin->text(), "8000.00");
    // 8,000 at 1 % a month over 36 payments.
    EXPECT_EQ(f->txtFI_MonthlyPayment->text(), "265.71");
    // 36 × 265.71 = 9,565.56, less the 8,000 financed.
    EXPECT_EQ(f->txtFinChrg->text(), "1565.56");
    closeWith(f->cmdClose);
    // cmdClose stores the figures before the form unloads.
    EXPECT_EQ(stored("Payment").toDouble(), 265.71);
    EXPECT_EQ(stored("Allowance").toDouble(), 2500);

    f = open();
    EXPECT_EQ(f->txtFI_Sell->text(), "10000.00"); // a stored amount comes back in cents
    EXPECT_EQ(f->txtFI_Allow->text(), "2500.00");
    EXPECT_EQ(f->txtFI_Term->text(), "36");
    EXPECT_EQ(f->txtAmtFin->text(), "8000.00");
    EXPECT_EQ(f->txtFI_MonthlyPayment->text(), "265.71");

    // Closing by the window keeps what was typed as well.
    type(f->txtFI_APR, "6");
    const QString payment = f->txtFI_MonthlyPayment->text();
    EXPECT_NE(payment, "265.71");
    lm::Unload(f, lm::UnloadMode::User);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = open();
    EXPECT_EQ(f->txtFI_APR->text(), "6");
    // The reopened payment matches the 6 % figure taken before closing.
    EXPECT_EQ(f->txtFI_MonthlyPayment->text(), payment);
}

TEST_F(Calculator, AFileWithoutItsQuoteRowGetsOne)
{
    // With no QQuote row left, closing has to insert one instead of updating nothing.
    sysDb()->execute(QStringLiteral("Delete From [QQuote]"));
    frmQuote* f = open();
    type(f->txtFI_Sell, "7000");
    closeWith(f->cmdClose);
    EXPECT_EQ(sysDb()->scalar(QStringLiteral("Select Count(*) From [QQuote]")).toInt(), 1);
    EXPECT_EQ(stored("SellingPrice").toDouble(), 7000);
    // Blank figures went in as 0 on Done.
    EXPECT_EQ(stored("TaxFin").toDouble(), 0);
}

TEST_F(Calculator, ChangingTheFrequencyPresetsTheDaysAndConvertsTheTermFromTheSecondChangeOn)
{
    struct Case {
        QStringList choices;
        QString term;
        QString days;
    };
    const Case cases[] = {
        {{"Weekly"}, "60", "7"},              // nothing remembered yet: no conversion
        {{"Weekly", "Monthly"}, "13", "30"},  // Int(60 / 52 x 12)
        {{"Monthly", "Biweekly"}, "130", "14"},
        {{"Monthly", "Weekly"}, "260", "7"},
        {{"Monthly", "Semimonthly"}, "120", "14"},
    };
    // From the second choice on, the term is scaled by the old payments a year over the new: 60 /
    // 12 × 26 = 130, 60 / 12 × 52 = 260 and 60 / 12 × 24 = 120. The days box follows the chosen
    // frequency.
    for (const Case& c : cases) {
        frmQuote* f = open();
        // Each case starts on a form rebuilt after the previous one was unloaded and flushed.
        type(f->txtFI_Term, "60");
        for (const QString& choice : c.choices)
            choose(f->cboFreq, choice);
        EXPECT_EQ(f->txtFI_Term->text(), c.term) << c.choices.join(',').toStdString();
        EXPECT_EQ(f->cboDaysTil->currentText(), c.days) << c.choices.join(',').toStdString();
        lm::Unload(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Calculator, ReserveMenuAsksForTheBuyRateAndShowsTheReserve)
{
    frmQuote* f = open();
    type(f->txtFI_Sell, "10000");
    type(f->txtFI_APR, "12");
    type(f->txtFI_Term, "36");
    // The reserve is 36 months of the gap between the payment at 12 % and the payment at the 10 %
    // buy rate typed below, both on 10,000.
    const double spread = 36 * (*deals::PMT(0.01, 36, -10000) - *deals::PMT(0.10 / 12, 36, -10000));

    // Queues the input answer. The second prompt shown is the information box with the result.
    prompts.input("10").answer(lm::vbOK);
    f->mnuReserve->trigger();
    ASSERT_EQ(prompts.shown().size(), 2);
    const lm::PromptRecord& ask = prompts.shown().at(0);
    EXPECT_EQ(ask.title, "Calculate Finance Reserve");
    EXPECT_EQ(ask.text, "This utility will calculate the finance reserve based on 100% retention.\r\r"
                        "To calculate the finance reserve, enter your Buy Rate below?");
    EXPECT_EQ(f->txtBuyRate->text(), "10");
    const lm::PromptRecord& told = prompts.shown().at(1);
    EXPECT_EQ(told.title, "Finance Reserve");
    EXPECT_EQ(told.icon(), lm::vbInformation);
    // Format rounds the amount to cents, and the result is then read back with Val and printed
    // with Str.
    EXPECT_EQ(told.text, "Based on a Buy Rate of 10%  ...  \r\rFinance Reserve = $" + lm::Str(lm::Val(lm::Format(spread, "######0.00"))));

    // Text that is no number is a buy rate of 0; Cancel changes nothing.
    prompts.clear();
    prompts.input("ABC").answer(lm::vbOK);
    f->mnuReserve->trigger();
    // Val of "ABC" is 0, and that 0 is written to the buy-rate box.
    EXPECT_EQ(f->txtBuyRate->text(), "0");
    EXPECT_TRUE(prompts.last().text.startsWith("Based on a Buy Rate of 0%"));
    prompts.clear();
    // The empty answer is the Cancel case: only the input prompt shows, and the box keeps its 0.
    prompts.input("");
    f->mnuReserve->trigger();
    EXPECT_EQ(f->txtBuyRate->text(), "0");
    EXPECT_EQ(prompts.shown().size(), 1);
}

TEST_F(Calculator, CalculateTaxUsesTheDealersOwnStateAndGoesIntoTheAmountFinanced)
{
    // The KS row has higher rates throughout, so using it by mistake would show in the total.
    sysDb()->execute(QStringLiteral("Insert Into [Taxes] ([State], [SellRate], [WarrRate], [OtherRate], [Allow]) Values"
                                    " ('MO', 4, 2, 1, -1), ('KS', 10, 10, 10, 0)"));
    frmQuote* f = open();
    type(f->txtFI_Sell, "10000");
    type(f->txtFI_Allow, "2000");
    type(f->txtFI_Warranty, "1000");
    type(f->txtOth1, "500");
    f->Command1(0)->click();
    // (10,000 - 2,000) x 4 % + 1,000 x 2 % + 500 x 1 %
    EXPECT_EQ(f->txtTaxes->text(), "345");
    // The 320 + 20 + 5 = 345 of tax is added to 10,000 − 2,000 + 1,000 + 500 = 9,500.
    EXPECT_EQ(f->txtAmtFin->text(), "9845.00");
}

TEST_F(Calculator, CalculateTaxWithNoRateForTheDealersStateSaysWhereToEnterOne)
{
    // Only KS has a rate, so the dealer's own state, MO, finds none.
    sysDb()->execute(QStringLiteral("Insert Into [Taxes] ([State], [SellRate]) Values ('KS', 10)"));
    frmQuote* f = open();
    type(f->txtFI_Sell, "10000");
    prompts.answer(lm::vbOK);
    f->Command1(0)->click();
    EXPECT_EQ(lm::Val(f->txtTaxes->text()), 0);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.last().title, "Calculate Tax");
    // The sample dealer sits in Greene county, Missouri.
    EXPECT_EQ(prompts.last().text, "No sales tax was calculated: there is no tax rate for MO, county GREENE! Enter the "
                                   "rates on the Taxes tab of the Preferences screen (Utilities menu).");

    // Once the state has its rate the tax comes without a word.
    sysDb()->execute(QStringLiteral("Insert Into [Taxes] ([State], [SellRate]) Values ('MO', 4)"));
    // The second press gives 10,000 × 4 % = 400 and adds no prompt to the one already shown.
    f->Command1(0)->click();
    EXPECT_EQ(f->txtTaxes->text(), "400");
    EXPECT_EQ(prompts.shown().size(), 1);
}

TEST_F(Calculator, CoverageIsPricedFromTheChosenBrokerAndKeptWithTheQuote)
{
    // A rate row for broker link 3 at 36 months, matching the term typed below. The same 3 is the
    // LAH_ID checked after saving.
    mainDb()->execute(QStringLiteral("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [AH1]) Values (3, 36, 1.5, 3.0)"));
    frmQuote* f = open();
    type(f->txtFI_Sell, "10000");
    type(f->txtFI_APR, "12");
    type(f->txtFI_Term, "36");
    choose(f->dbcLAH, "DEALERS CREDIT LIFE & DISABILITY");
    choose(f->cboINS(0), "SINGLE DECREASING");
    const double life = lm::Val(f->txtFI_LifePrem->text());
    EXPECT_GT(life, 0);
    // Only single life was chosen, so the disability premium stays 0.00 and the coverage label
    // reads 1/0.
    EXPECT_EQ(f->txtFI_AHPrem->text(), "0.00");
    EXPECT_EQ(f->labCoverage->text(), "1/0");
    // The life premium is added to the amount financed on top of the 10,000.
    EXPECT_EQ(f->txtAmtFin->text(), lm::Format(10000 + life, "#####0.00"));

    // Below 1 % the premiums are left as they are.
    type(f->txtFI_APR, "0.5");
    EXPECT_EQ(lm::Val(f->txtFI_LifePrem->text()), life);

    // The APR goes back to 12 before closing, so the saved quote carries the priced premium.
    type(f->txtFI_APR, "12");
    closeWith(f->cmdClose);
    EXPECT_EQ(stored("LAHCoverage").toString(), "1/0");
    EXPECT_EQ(stored("LAH_ID").toInt(), 3);
    f = open();
    // Reopening restores the insurance choice, the broker and the premium from the saved quote.
    EXPECT_EQ(f->cboINS(0)->currentText(), "SINGLE DECREASING");
    EXPECT_EQ(f->dbcLAH->currentText(), "DEALERS CREDIT LIFE & DISABILITY");
    EXPECT_EQ(lm::Val(f->txtFI_LifePrem->text()), life);
}

TEST_F(Calculator, ClearZeroesTheFiguresButKeepsBrokerBalloonAndBuyRate)
{
    frmQuote* f = open();
    typeQuote(f);
    type(f->txtBalloon, "1000");
    f->txtBuyRate->setText("9");
    choose(f->dbcLAH, "DEALERS CREDIT LIFE & DISABILITY");
    choose(f->cboFreq, "Weekly");
    choose(f->cboINS(0), "SINGLE DECREASING");
    f->cmdClear->click();
    for (QLineEdit* box : {static_cast<QLineEdit*>(f->txtFI_Sell), static_cast<QLineEdit*>(f->txtFI_Allow),
                           static_cast<QLineEdit*>(f->txtPO1), static_cast<QLineEdit*>(f->txtFI_CashDeposit),
                           static_cast<QLineEdit*>(f->txtFI_APR), static_cast<QLineEdit*>(f->txtFI_Term),
                           static_cast<QLineEdit*>(f->txtFI_MonthlyPayment), f->txtAmtFin})
        EXPECT_EQ(box->text(), "0.00") << box->objectName().toStdString();
    EXPECT_EQ(f->labNetTrd->text(), "0.00");
    // Days and frequency return to 30 and Monthly, even though Weekly had been chosen.
    EXPECT_EQ(f->cboDaysTil->currentText(), "30");
    EXPECT_EQ(f->cboFreq->currentText(), "Monthly");
    EXPECT_EQ(f->cboINS(0)->currentText(), "NONE");
    EXPECT_EQ(f->labCoverage->text(), "0/0");
    EXPECT_EQ(f->txtBalloon->text(), "1000");
    EXPECT_EQ(f->txtBuyRate->text(), "9");
    // The broker is checked by its bound key, 3, not by its shown text.
    EXPECT_EQ(f->dbcLAH->BoundText().toInt(), 3);
}

TEST_F(Calculator, EnterInTheLastFieldGoesBackToTheSellingPrice)
{
    frmQuote* f = open();
    f->activateWindow();
    // The broker combo is the last stop in the Return order.
    f->dbcLAH->setFocus();
    QTest::keyClick(f->dbcLAH, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->txtFI_Sell);
    QTest::keyClick(f->txtFI_Sell, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), f->txtFI_Allow);
}

TEST_F(Calculator, PrintHandsTheQuoteToThePrintDialog)
{
    // With the report's Forms row removed, printing is expected to add it back with the caption
    // checked at the end.
    mainDb()->execute(QStringLiteral("Delete From [Forms] Where [FileName] = 'qquote.rep'"));
    frmQuote* f = open();
    type(f->txtFI_Sell, "8000");
    QString file, deal;
    // The click does not return while the print dialog is up. This timer runs during that wait,
    // reads what the dialog was given and unloads it so the click can return.
    QTimer::singleShot(0, [&] {
        frmMargin* dialog = lm::Form<frmMargin>();
        file = dialog->labFileName->text();
        // The current-rows record carries the quote's deal number, 1, for the report to read.
        deal = ReadCurrentRows().quoteDeal.value_or(QString());
        lm::Unload(dialog);
    });
    f->SSCommand1->click();
    EXPECT_EQ(file, "qquote.rep");
    EXPECT_EQ(deal, "1");
    // The figures were saved before the report could read them.
    EXPECT_EQ(stored("SellingPrice").toDouble(), 8000);
    EXPECT_EQ(mainDb()->scalar(QStringLiteral("Select [MenuCaption] From [Forms] Where [FileName] = 'qquote.rep'")).toString(),
              "Finance Quote");
}

TEST_F(Calculator, QuickPaymentsOpensItBesideTheMenu)
{
    // Modeless: the opener returns with the calculator up.
    ASSERT_TRUE(shell::OpenScreen(QStringLiteral("frmQuote")));
    ASSERT_TRUE(lm::IsLoaded<frmQuote>());
    EXPECT_TRUE(lm::Form<frmQuote>()->isVisible());
    EXPECT_FALSE(lm::Form<frmQuote>()->isModal());
    // Opening records the calculator as the caller form.
    EXPECT_EQ(lmbas::CallerForm, "frmQuote");
    EXPECT_TRUE(shell::HasScreen(QStringLiteral("frmLAHRates")));
}

TEST_F(Calculator, Screenshot)
{
    // A 60-month rate row, so the 60-month term typed below can be priced for coverage.
    mainDb()->execute(QStringLiteral("Insert Into [LAHIns] ([Co_Link], [TermMos], [SL1], [AH1]) Values (3, 60, 1.9, 3.4)"));
    frmQuote* f = open();
    type(f->txtFI_Sell, "18995");
    type(f->txtFI_Allow, "3000");
    type(f->txtPO1, "1200");
    type(f->txtFI_CashDeposit, "1500");
    type(f->txtFI_Warranty, "1295");
    type(f->txtFI_APR, "6.9");
    type(f->txtFI_Term, "60");
    choose(f->dbcLAH, "DEALERS CREDIT LIFE & DISABILITY");
    choose(f->cboINS(0), "SINGLE DECREASING");
    // Saves an image of the filled-in calculator under the given name; nothing is asserted.
    lm::test::SaveScreenshot(f, "payment-calculator");
}

// ---- the payment roll, opened from the calculator

class Roll : public Calculator {
protected:
    // Opens the roll, types the payment wanted, picks a row and presses OK.
    void roll(frmQuote* f, const QString& wanted, int row)
    {
        // Queued before the click so it runs while the roll dialog is up. Column 2 holds each
        // row's figure after the roll, and selecting it picks the figure that OK hands back.
        QTimer::singleShot(0, [&, row] {
            frmRoll* r = lm::Form<frmRoll>();
            r->txtNew->setText(wanted);
            r->grdRoll->setCurrentCell(row, 2);
            r->cmdOk->click();
        });
        f->cmdRoll->click();
        // Flushes the roll dialog's deferred deletion before the next Form call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Roll, EachRowReachesTheWantedPaymentThroughItsOwnFigure)
{
    struct Case {
        deals::RollRow row;
        const char* box;
    };
    // Each roll row is paired with the calculator box it writes on OK.
    const Case cases[] = {
        {deals::RollSellingPrice, "txtFI_Sell"}, {deals::RollAPR, "txtFI_APR"},
        {deals::RollTerm, "txtFI_Term"},         {deals::RollAllowance, "txtFI_Allow"},
        {deals::RollCOD, "txtFI_CashDeposit"},   {deals::RollBalloon, "txtBalloon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        frmQuote* f = open();
        typeQuote(f);
        // The balloon starts at 0 so its own row has a typed figure to change.
        type(f->txtBalloon, "0");
        ASSERT_EQ(f->txtFI_MonthlyPayment->text(), "265.71");
        const QString before = f->findChild<QLineEdit*>(c.box)->text();
        roll(f, "240", c.row);
        EXPECT_NE(f->findChild<QLineEdit*>(c.box)->text(), before);
        const double now = lm::Val(f->txtFI_MonthlyPayment->text());
        if (c.row == deals::RollTerm) {
            // Whole payments only: the term that first gets down to it.
            EXPECT_LE(now, 240);
            EXPECT_GT(now, 200);
        } else {
            // Every other figure can take any value, so the payment lands within 0.6 of the 240
            // wanted.
            EXPECT_NEAR(now, 240, 0.6);
        }
        lm::Unload(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Roll, OpensOnTheCalculatorsFiguresWhateverScreenRolledLast)
{
    frmQuote* f = open();
    typeQuote(f);
    lmbas::CallerForm = QStringLiteral("frmDeals");
    f->Form_Activate(); // coming back to the calculator makes it the caller again
    QStringList before, after;
    QString old;
    QTimer::singleShot(0, [&] {
        frmRoll* r = lm::Form<frmRoll>();
        old = r->labOld->text();
        r->txtNew->setText(old); // the same payment changes nothing
        for (int row = 0; row < deals::RollRows; ++row) {
            before << r->grdRoll->item(row, 1)->text();
            after << r->grdRoll->item(row, 2)->text();
        }
        r->cmdCancel->click();
    });
    f->cmdRoll->click();
    EXPECT_EQ(old, "265.71");
    // Column 1 shows the first five rows as typed, without cents: price, APR, term, allowance and
    // C.O.D.
    EXPECT_EQ(before.mid(0, 5), (QStringList{"10000", "12", "36", "2500", "500"}));
    EXPECT_EQ(after, before);
    // Cancel leaves the calculator's selling price as typed.
    EXPECT_EQ(f->txtFI_Sell->text(), "10000");
}

} // namespace
