#pragma once
// frmE_Co: the company editor ("Company"), one dealership company of table
// Company with the default fees other screens take from the active company.
#include "records/recordeditor.h"

#include "platform/db/boundwidgets.h"

namespace records {

class frmE_Co : public RecordEditor {
    Q_OBJECT
public:
    frmE_Co();

    static std::optional<qlonglong> AddRecord(const QString& caption = QStringLiteral("Add New Company Record"));
    static std::optional<qlonglong> EditRecord(qlonglong id, const QString& caption = QStringLiteral("Edit Company Record"));

    LM_CONTROL_ARRAY(lm::BoundTextBox, Text); // 0 name, 1 address, 2 title fees, 4 county, 5 dealer #, 6 tax id, 7 admin fees, 8 pack
    lm::BoundTextBox* txtCity = nullptr;
    lm::BoundTextBox* txtState = nullptr;
    lm::BoundComboBox* cboZip = nullptr;
    LM_CONTROL_ARRAY(lm::BoundMaskedEdit, Mask); // 0 phone, 1 fax
    LM_CONTROL_ARRAY(lm::BoundLabel, lab);       // lab(15): Co_ID
    lm::BoundCheckBox* chkAct = nullptr;         // ActiveCo: kept with the company, read nowhere else

protected:
    QLabel* keyLabel() const override { return lab(15); }
    void rowShown() override;
    // Cancel hands back the saved active company, where System Data returns.
    QString cancelId() const override;
};

} // namespace records
