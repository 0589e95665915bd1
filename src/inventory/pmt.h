#pragma once
// frmPmt: "Payment Criteria", the dealer's defaults for the payments the stock
// advertises (deals/calc/pmtcriteria.h). Filled from the settings when loaded
// and written back however it closes.
#include "platform/formkit.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPmt : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmPmt();

    LM_CONTROL_ARRAY(QLineEdit, txtTerm);
    LM_CONTROL_ARRAY(QLineEdit, txtRate);
    QComboBox* Combo1 = nullptr;
    QLineEdit* txtMU = nullptr;
    QLabel* labFreq = nullptr;
    QPushButton* Command1 = nullptr;

    void Combo1_Click();
    void labFreq_Click();

    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};
