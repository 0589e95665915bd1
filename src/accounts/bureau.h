#pragma once
// frmBureau: "Credit Bureau Request", the credit-report request profile of
// one customer (applicant, spouse, address, bureaus wanted) and its order at
// the credit-report service. Profile 0 stands for "no customer chosen": it
// takes no typing and cannot be sent.
#include "accounts/bureauclient.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/formkit.h"

#include <QDialog>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmBureau : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmBureau();

    // Opens the profile of customer id, creating it from the customer's
    // record and the preselected bureaus when it is missing.
    void Set_Applicant(const QString& id);
    void SetSpouse();

    // The order and its report (the Send button and what follows it).
    void Command1_Click();
    // Posts an order; true when the service accepted it.
    bool RequestCredit(const QString& request);
    int ReportStatus();
    QString ViewCMD() const;
    void ViewCBReport();

    // What an order reads of the screen.
    accounts::bureau::Profile CurrentProfile() const;
    bool ReadOnly() const;

    lm::DataControl* Data1 = nullptr;
    lm::DataCombo* dbcCustomer = nullptr;
    QPushButton* cmdNewCustomer = nullptr;
    lm::BoundOptionSet* optType = nullptr;
    LM_CONTROL_ARRAY(lm::BoundCheckBox, chkBureau);
    LM_CONTROL_ARRAY(QGroupBox, fraCust);
    LM_CONTROL_ARRAY(QLabel, lab);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtFirst);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtMiddle);
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtLast);
    LM_CONTROL_ARRAY(lm::BoundComboBox, cboSuffix);
    LM_CONTROL_ARRAY(lm::BoundMaskedEdit, mskSS);
    lm::BoundTextBox* txtStreetName = nullptr;
    lm::BoundTextBox* txtCity = nullptr;
    lm::BoundTextBox* txtState = nullptr;
    lm::BoundTextBox* txtZip = nullptr;
    lm::BoundTextBox* txtNotes = nullptr;
    lm::BoundLabel* labDate = nullptr;
    lm::BoundLabel* labPID = nullptr;
    QLabel* labNewRecord = nullptr;
    lm::BoundTextBox* txtControlKey = nullptr;
    QPlainTextEdit* txtADD = nullptr;
    QFrame* fraDeveloper = nullptr;
    QPushButton* Command1 = nullptr; // Send
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdAgreement = nullptr;
    QPushButton* cmdSetup = nullptr;
    QPushButton* cmdList = nullptr;
    QPushButton* cmdHelp = nullptr;

    void formUnload() override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override; // Esc and the close box close it as Done does

private:
    void activated();
    void readAccount();
    void fillCustomers();
    void saveRow();
    void log(const QString& text);
    void labPID_Change();
    void chkBureau_MouseUp();
    void cmdNewCustomer_Click();
    void cmdSetup_Click();
    void cmdAgreement_Click();
    void cmdList_Click();
    void customerChosen();
    QList<QWidget*> entryFields() const;

    accounts::bureau::Account account_;
    lm::DatabasePtr main_;
    bool readOnly_ = false;
};
