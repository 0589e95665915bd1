// The deal editor's Finance tab: the choice between finance and lease, the
// payment frequency and its term conversion, the dates worked out from the
// delivery date, the totals and captions beside the boxes, the payment roll
// and the credit life and disability coverage of the Buy page. The figures
// themselves come from the deal calculations (GetPayment, CalcTax).
#include "deals/dealedit.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "deals/calc/coverage.h"
#include "deals/calc/frequency.h"
#include "deals/deal_panels.h"
#include "deals/dealrecord.h"
#include "deals/quote.h"
#include "deals/roll.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dbsave.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

void frmDeals::connectFinance()
{
    financePage_ = tabFinance->currentIndex();
    connect(tabFinance, &QTabWidget::currentChanged, this, [this](int page) {
        const int previous = financePage_;
        financePage_ = page;
        tabFinance_Click(previous);
    });
    connect(cboFreq, &QComboBox::activated, this, [this] { cboFreq_Click(); });
    connect(cboDaysTil, &lm::BoundComboBox::Change, this, [this] { cboDaysTil_Change(); });
    connect(cboDaysTil, &QComboBox::activated, this, [this] { cboDaysTil_Click(); });
    for (int i = 0; i < 2; ++i) {
        connect(txtDelDate(i), &lm::BoundDateEdit::Change, this, [this, i] { txtDelDate_Change(i); });
        connect(txtVSI(i), &lm::BoundTextBox::Change, this, [this, i] { txtVSI_Change(i); });
        connect(cboINS(i), &deals::CoverageCombo::DropDown, this, [this, i] { cboINS_DropDown(i); });
        connect(cboINS(i), &QComboBox::activated, this, [this, i] { cboINS_Click(i); });
    }
    connect(txtBalloon, &lm::BoundTextBox::Change, this, [this] { txtBalloon_Change(); });
    connect(chkFMCC, &lm::BoundCheckBox::Click, this, [this] { chkFMCC_Click(); });
    connect(chkFlat, &lm::BoundCheckBox::Click, this, [this] { chkFlat_Click(); });
    connect(chkTaxExclude, &QCheckBox::clicked, this, [this] { chkTax_Click(); });
    connect(chkTaxPmt, &QCheckBox::clicked, this, [this] { chkTax_Click(); });
    for (lm::BoundTextBox* box : {txtFI_CashDeposit, txtFI_COD})
        connect(box, &lm::BoundTextBox::Change, this, [this] { cashTotal_Change(); });
    connect(txtFI_Allow, &lm::BoundTextBox::Change, this, [this] { tradeTotal_Change(); });
    for (lm::BoundTextBox* box : {txtPO1, txtPO2})
        connect(box, &lm::BoundTextBox::Change, this, [this] { payoff_Change(); });
    connect(txtWarrMos, &lm::BoundTextBox::Change, this, [this] { txtWarrMos_Change(); });
    connect(txtDays, &QLineEdit::textChanged, this, [this] { txtDays_Change(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old == txtWarrCost)
            txtWarrCost_LostFocus();
    });
    connect(cmdRoll, &QPushButton::clicked, this, [this] { cmdRoll_Click(); });
    // The captions that follow a box are set again whenever a deal is shown.
    connect(Data1, &lm::DataControl::Reposition, this, [this] { financeCaptions(); });
}

void frmDeals::financeCaptions()
{
    lm::Skip([this] { txtBalloon_Change(); });
    lm::Skip([this] { lab(125)->setText(chkFMCC->isChecked() ? QStringLiteral("FMCC-Chart%") : QStringLiteral("Rate Factor")); });
    lm::Skip([this] { lab(60)->setText(chkFlat->isChecked() ? QStringLiteral("Reserve Amt") : QStringLiteral("Reserve%")); });
}

void frmDeals::tabFinance_Click(int previousPage)
{
    const int page = tabFinance->currentIndex();
    // While a deal is loaded the page only follows what the row holds: there
    // is nothing to write, and the loading works the payment out itself.
    if (loading_)
        return;
    // Refused, the deal stays of the kind it was.
    if (page != previousPage && !ChecksPass()) {
        const QSignalBlocker block(tabFinance);
        tabFinance->setCurrentIndex(previousPage);
        financePage_ = previousPage;
        return;
    }
    lm::Skip([&] {
        const QString lease = QString::number(page);
        if (labLease->text() != lease)
            labLease->setText(lease);
    });
    if (page != previousPage)
        lm::Skip([this] { SaveDeal(); });
    lm::Skip([this] { GetPayment(); });
    lm::Skip([this] { Focus_Set(); });
}

void frmDeals::cboFreq_Click()
{
    lm::ProcScope scope("DEALS.FRM", "cboFreq_Click");
    const lm::Hourglass hourglass;
    const QString chosen = cboFreq->currentText();
    lm::Trap([&] {
        const deals::FrequencyChoice choice = deals::chooseFrequency(chosen, PriorFreq, txtFI_Term->text());
        cboDaysTil->setBoxText(choice.daysTil);
        if (txtFI_Term->text() != choice.term)
            txtFI_Term->setText(choice.term);
    });
    PriorFreq = chosen;
    GetPayment();
}

void frmDeals::cboDaysTil_Change()
{
    if (Data1->hasCurrentRow())
        Update_Pmt1();
}

void frmDeals::cboDaysTil_Click()
{
    if (!Data1->hasCurrentRow())
        return;
    Update_Pmt1();
    GetPayment();
}

void frmDeals::Update_Pmt1()
{
    lm::Skip([this] {
        const int page = tabFinance->currentIndex() == deals::FinanceLease ? 1 : 0;
        if (const auto first = deals::firstPaymentDate(txtDelDate(page)->text(), cboDaysTil->currentText()))
            txtPmt1->setText(*first);
    });
}

void frmDeals::txtDelDate_Change(int index)
{
    if (!Data1->hasCurrentRow())
        return;
    lm::Skip([this, index] {
        // A blank box shows its mask's slashes; the header shows nothing then.
        const QString shown = txtDelDate(index)->isBlank() ? QString() : txtDelDate(index)->text();
        if (labDelDate->text() != shown)
            labDelDate->setText(shown);
    });
    Update_Pmt1();
}

void frmDeals::txtBalloon_Change()
{
    const deals::TermCaption caption = deals::termCaption(txtBalloon->text());
    lab(78)->setText(caption.caption);
    txtFI_Term->setToolTip(caption.toolTip);
}

void frmDeals::chkFMCC_Click()
{
    lab(125)->setText(chkFMCC->isChecked() ? QStringLiteral("FMCC-Chart%") : QStringLiteral("Rate Factor"));
    // Filling the box while a deal loads clicks it too, before the deal's own
    // finance page is shown: the loading works the payment out on that page.
    if (loading_)
        return;
    GetPayment();
}

void frmDeals::chkFlat_Click()
{
    // The payment reads the reserve box as an amount while this is set.
    lm::Skip([this] { lab(60)->setText(chkFlat->isChecked() ? QStringLiteral("Reserve Amt") : QStringLiteral("Reserve%")); });
}

void frmDeals::chkTax_Click() { GetPayment(); }

void frmDeals::cashTotal_Change()
{
    if (Data1->hasCurrentRow())
        lm::Skip([this] { labTotDown->setText(deals::totalDown(txtFI_COD->text(), txtFI_CashDeposit->text())); });
}

void frmDeals::tradeTotal_Change()
{
    if (Data1->hasCurrentRow())
        lm::Skip([this] { labNetTrd->setText(deals::netTrade(txtFI_Allow->text(), txtPO1->text(), txtPO2->text())); });
}

void frmDeals::payoff_Change()
{
    if (!Data1->hasCurrentRow())
        return;
    tradeTotal_Change();
    lm::Skip([this] { labLNetTrd->setText(deals::netTrade(txtLAllow->text(), txtPO1->text(), txtPO2->text())); });
    // A payoff is typed on the Vendors tab, where no key works the payment
    // out: the Finance tab's figures follow it at once. The loading works
    // them out itself once the whole deal is shown.
    if (!loading_)
        GetPayment();
}

void frmDeals::txtVSI_Change(int index)
{
    if (!Data1->hasCurrentRow())
        return;
    // The lienholder frame's box and the Buy page's box show one figure.
    lm::BoundTextBox* other = txtVSI(index == 0 ? 1 : 0);
    if (other->text() != txtVSI(index)->text())
        other->setText(txtVSI(index)->text());
}

void frmDeals::txtWarrCost_LostFocus()
{
    lm::ProcScope scope("DEALS.FRM", "txtWarrCost_LostFocus");
    lm::Trap([this] {
        // A price already entered is the dealer's own and stays.
        if (lm::Val(txtFI_Warranty->text()) != 0)
            return;
        const QString markup = lm::Form<frmInfo>()->Get_WarrMU(dbcVendors(4)->BoundText().toString());
        const QString price = deals::warrantyPrice(txtFI_Warranty->text(), txtWarrCost->text(), markup).trimmed();
        if (txtFI_Warranty->text() != price)
            txtFI_Warranty->setText(price);
    });
}

void frmDeals::txtWarrMos_Change()
{
    if (!Data1->hasCurrentRow())
        return;
    lm::Skip([this] {
        const QString expires = deals::warrantyExpiration(txtDelDate(0)->text(), txtWarrMos->text());
        if (dteWarExp->text() != expires)
            dteWarExp->setText(expires);
    });
}

void frmDeals::txtDays_Change()
{
    if (!Data1->hasCurrentRow())
        return;
    lm::Skip([this] {
        if (const auto follow = deals::followUpDate(txtDelDate(0)->text(), txtDays->text()))
            txtFollow->setText(*follow);
    });
}

void frmDeals::cmdRoll_Click()
{
    lm::Skip([this] {
        lmbas::CallerForm = QStringLiteral("frmDeals");
        frmRoll::OpenOver(this);
    });
}

RollBoxes frmDeals::rollBoxes() const
{
    return {txtFI_Sell, txtFI_APR, txtFI_Term, txtFI_Allow, txtFI_COD, txtBalloon, txtFI_MonthlyPayment, cboDaysTil};
}

deals::RollOpener frmDeals::rollFigures() const { return rollBoxes().figures(); }

void frmDeals::takeRoll(deals::RollRow row, const QString& value)
{
    if (rollBoxes().take(row, value))
        GetPayment();
}

// ---- credit life and disability coverage

void frmDeals::cboINS_DropDown(int index)
{
    lm::Skip([this, index] {
        // The list offers what the dealer offers now; the chosen text stays
        // even when it is no longer offered.
        deals::CoverageCombo* combo = cboINS(index);
        const QString kept = combo->currentText();
        lm::Form<frmInfo>()->Fill_LAHCombos(combo, index);
        combo->setEditText(kept.isEmpty() ? QStringLiteral("NONE") : kept);
    });
}

void frmDeals::cboINS_Click(int index)
{
    lm::Skip([this, index] {
        if (!deals::CoverageRefused(cboINS(index)->currentIndex(),
                                    dbcVendors(deals::kBrokerSlot)->BoundText().toString()))
            return;
        lm::MsgBox(deals::NoBrokerNotice(), lm::vbInformation, QStringLiteral("Notice"));
        for (int i = 0; i < 2; ++i) {
            cboINS(i)->setCurrentIndex(0);
            cboINS(i)->setEditText(QStringLiteral("NONE"));
        }
    });
    lm::Skip([this] { GetPayment(); });
    Save_Coverage();
}

void frmDeals::Save_Coverage()
{
    lm::Skip([this] {
        const QString pair = deals::Save_Coverage(cboINS(0)->currentText(), cboINS(1)->currentText());
        if (labCoverage->text() != pair)
            labCoverage->setText(pair);
    });
}
