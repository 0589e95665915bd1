#pragma once
// frmE_Inv: the invoice memo editor ("Invoice Memos"): a title and ten
// lines of text a deal can carry on its invoice.
#include "records/recordeditor.h"

#include "platform/db/boundwidgets.h"

namespace records {

class frmE_Inv : public RecordEditor {
    Q_OBJECT
public:
    frmE_Inv();

    static std::optional<qlonglong> AddRecord(const QString& caption = QStringLiteral("Add New Invoice Memo"));
    static std::optional<qlonglong> EditRecord(qlonglong id, const QString& caption = QStringLiteral("Edit Invoice Memo"));

    lm::BoundTextBox* Text = nullptr; // the title
    LM_CONTROL_ARRAY(lm::BoundTextBox, txtMemo); // Line0 .. Line9
    lm::BoundLabel* labMID = nullptr;

protected:
    QLabel* keyLabel() const override { return labMID; }
};

} // namespace records
