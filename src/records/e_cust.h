#pragma once
// frmE_Cust: the customer editor ("Customers"), one row of Customers: a
// buyer, co-buyer, credit applicant or previous owner, shared by all
// companies.
#include "records/recordeditor.h"

#include "platform/db/boundwidgets.h"

namespace records {

class frmE_Cust : public RecordEditor {
    Q_OBJECT
public:
    frmE_Cust();

    // A new customer with the presets every caller makes (active, a blank
    // last and first name); the new Cust_ID after OK.
    static std::optional<qlonglong> AddRecord(const QString& caption = QStringLiteral("Add New Customer Record"));
    static std::optional<qlonglong> EditRecord(qlonglong id,
                                               const QString& caption = QStringLiteral("Edit Customer Record"));
    // The presets of a new customer, on a started row.
    void PresetNew() override;
    // Shows "Copy Address Of Buyer", copying from that customer (the deal's buyer).
    void ShowCopyAddress(qlonglong buyerId);
    void cmdCopy_Click();

    LM_CONTROL_ARRAY(lm::BoundTextBox, Text); // 0 last/company name ... 8 e-mail
    lm::BoundTextBox* txtCity = nullptr;
    lm::BoundTextBox* txtState = nullptr;
    lm::BoundComboBox* cboZip = nullptr;
    LM_CONTROL_ARRAY(lm::BoundMaskedEdit, Mask); // 0 home, 1 business phone, 2 soc. sec.
    lm::BoundDateEdit* txtDOB = nullptr;
    lm::BoundLabel* labCustID = nullptr;
    lm::BoundCheckBox* chkActive = nullptr;
    QLineEdit* txtAge = nullptr;
    QPushButton* cmdCopy = nullptr;

protected:
    QLabel* keyLabel() const override { return labCustID; }

private:
    qlonglong m_buyer = 0;
};

} // namespace records
