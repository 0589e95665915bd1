#pragma once
// frmQuote: "Payment Calculator", the quick finance quote. Its figures live in
// the one QQuote row of the system file, so the last quote is on the screen
// the next time it opens. The payment is worked out by the deal calculations
// (deals/calc/finance.h) on every key, click and activation.
#include "deals/roll.h"
#include "platform/formkit.h"

#include <QComboBox>
#include <QDialog>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;

namespace lm {
class BoundComboBox;
class BoundLabel;
class BoundTextBox;
class DataCombo;
class DataControl;
class EntryRules;
} // namespace lm

namespace deals {
// A coverage combo that says when its list is about to drop down, so the list
// can be refilled with the coverages offered now.
class CoverageCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void DropDown();
};
} // namespace deals

class frmQuote : public QDialog, public lm::FormHooks, public RollCaller {
    Q_OBJECT
public:
    frmQuote();

    lm::DataControl* Data1 = nullptr; // the QQuote row
    lm::DataControl* Data3 = nullptr; // the active company (its state)

    lm::BoundTextBox* txtFI_Sell = nullptr;
    lm::BoundTextBox* txtFI_APR = nullptr;
    lm::BoundTextBox* txtFI_Term = nullptr;
    lm::BoundTextBox* txtFI_Allow = nullptr;
    lm::BoundTextBox* txtPO1 = nullptr;
    lm::BoundTextBox* txtFI_CashDeposit = nullptr;
    lm::BoundTextBox* txtOth1 = nullptr;
    lm::BoundTextBox* txtFI_Warranty = nullptr;
    lm::BoundTextBox* txtTaxes = nullptr;
    lm::BoundTextBox* txtBalloon = nullptr;
    lm::BoundTextBox* txtFI_LifePrem = nullptr;
    lm::BoundTextBox* txtFI_AHPrem = nullptr;
    lm::BoundComboBox* cboDaysTil = nullptr;
    lm::BoundComboBox* cboFreq = nullptr;
    lm::BoundTextBox* txtFI_MonthlyPayment = nullptr;
    lm::DataCombo* dbcLAH = nullptr;
    lm::BoundTextBox* txtBuyRate = nullptr;
    lm::BoundLabel* labID = nullptr;
    lm::BoundLabel* labCoverage = nullptr;
    lm::BoundLabel* txtState = nullptr;

    QLineEdit* txtAmtFin = nullptr;
    QLineEdit* txtFinChrg = nullptr;
    QLabel* labNetTrd = nullptr;
    LM_CONTROL_ARRAY(deals::CoverageCombo, cboINS);
    LM_CONTROL_ARRAY(QLabel, lab);
    LM_CONTROL_ARRAY(QPushButton, Command1);
    QPushButton* cmdRoll = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* SSCommand1 = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* Label1 = nullptr;
    QMenu* mnuRsv = nullptr;
    QAction* mnuReserve = nullptr;

    // The payment from the boxes (also the premiums and the reserve figure).
    void GetPayment();
    // The coverage combos from the stored code pair.
    void Set_InsCombos();
    // The stored code pair from the coverage combos.
    void Save_Coverage();

    void Form_Activate();
    void Command1_Click(int index); // "Calculate Tax"
    void cboFreq_Click();
    void cboINS_Click(int index);
    void cboINS_DropDown(int index);
    void mnuReserve_Click();
    void cmdClear_Click();
    void cmdRoll_Click();
    void SSCommand1_Click(); // Print
    void cmdClose_Click();   // Done

    // The payment roll's side.
    deals::RollOpener rollFigures() const override;
    void takeRoll(deals::RollRow row, const QString& value) override;
    RollBoxes rollBoxes() const;

    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillCoverageCombo(int index);
    void netTrade();
    void watchKeys();

    QString priorFrequency_; // empty until the frequency is first changed here
    QString reserve_;        // the reserve figure the last payment left
    double buyPeriodRate_ = 0;
    double buyPayment_ = 0;
    bool activating_ = false;
};
