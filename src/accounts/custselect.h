#pragma once
// frmCustSelect: the joint-applicant picker ("Joint Applicant?"). Asks which
// customer, if any, applies together with the customer chosen on the System
// Data screen, then opens their credit application.
#include "platform/formkit.h"

#include <QComboBox>
#include <QDialog>

class QLabel;
class QPushButton;

namespace lm {
class DataControl;
}

namespace credit {

// The customer combo: picked from its open list only, so it tells when the
// list opens and closes.
class CustomerCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CustomerCombo(QWidget* parent = nullptr);
    void showPopup() override;
    void hidePopup() override;
    bool ListOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace credit

class frmCustSelect : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmCustSelect();

    // Every activation: the list read anew, the combo focused with its text selected.
    void Form_Activate();
    void cmdAnswer_Click(int index);
    // The buyer (the System Data row read at load) and the chosen co-applicant (0 for none).
    qlonglong Buyer() const { return m_buyer; }
    qlonglong CoApplicant() const;
    // Picks a listed customer as a user would from the open list.
    bool Choose(qlonglong custId);

    QLabel* LabInstruct = nullptr;
    credit::CustomerCombo* dbcCustomer = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdAnswer);
    lm::DataControl* Data1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override {} // no control box
    void formUnload() override;

private:
    void blankToNone();
    qlonglong m_buyer = 0;
};
