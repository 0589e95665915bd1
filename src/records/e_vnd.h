#pragma once
// frmE_Vnd: the vendor editor ("Vendors"), one row of Vendors, shared by all
// companies: the common header fields and one page of additional
// information that depends on the vendor's kind.
#include "records/recordeditor.h"

#include "platform/db/boundwidgets.h"

class QGroupBox;
class QTabWidget;

namespace records {

class frmE_Vnd : public RecordEditor {
    Q_OBJECT
public:
    frmE_Vnd();

    // A new vendor of the given kind (VendType); the new Vend_ID after OK.
    static std::optional<qlonglong> AddRecord(int kind = 0,
                                              const QString& caption = QStringLiteral("Add New Vendor Record"));
    static std::optional<qlonglong> EditRecord(qlonglong id, const QString& caption = QStringLiteral("Edit Vendor Record"));
    // The kind of the row shown (an empty kind counts as 0).
    int Kind() const;
    // Chooses a kind as the user does in Combo1.
    void ChooseKind(int kind);

    QComboBox* Combo1 = nullptr;
    lm::BoundLabel* labType = nullptr;
    LM_CONTROL_ARRAY(lm::BoundTextBox, Text);
    lm::BoundTextBox* txtCity = nullptr;
    lm::BoundTextBox* txtState = nullptr;
    lm::BoundComboBox* cboZip = nullptr;
    LM_CONTROL_ARRAY(lm::BoundMaskedEdit, Mask); // 0 phone, 1 fax
    LM_CONTROL_ARRAY(lm::BoundLabel, lab);       // lab(62): Vend_ID
    LM_CONTROL_ARRAY(lm::BoundCheckBox, chkActive);
    QGroupBox* fraInfo = nullptr; // "Additional Info"
    QTabWidget* tabVendor = nullptr;
    lm::BoundTextBox* Text1 = nullptr;
    lm::BoundTextBox* txtFloorLmt = nullptr;
    lm::BoundTextBox* txtMaxDays = nullptr;
    QLabel* labFloored = nullptr;
    QLabel* labAvail = nullptr;

protected:
    QLabel* keyLabel() const override { return lab(62); }
    void newRow() override { ChooseKind(0); } // whatever the table's default
    // Again once the whole row is in the boxes: the totals need its key and limit.
    void rowShown() override { kindChanged(); }
    void activated() override;

private:
    void kindChanged();
    void updateFloor();
};

} // namespace records
