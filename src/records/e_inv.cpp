/*
 * Builds the invoice memo editor: a title box and ten line boxes bound to Title and Line0 to Line9
 * of InvoiceMemos, with the key label beside the title. AddRecord and EditRecord open it through
 * the shared modal helpers.
 */
#include "records/e_inv.h"

#include "core/help.h"

#include <QGridLayout>
#include <QLabel>

namespace records {

namespace {
const EditorSpec kSpec{"frmE_Inv", "Invoice Memos", "InvoiceMemos", "Memo_ID", help::MemoEditor};
} // namespace

frmE_Inv::frmE_Inv() : RecordEditor(kSpec)
{
    LM_NEW(Text, this)->setDataSource(Data1, QStringLiteral("Title"));
    LM_NEW(labMID, this)->setDataSource(Data1, QStringLiteral("Memo_ID"));
    keyPanel(labMID);
    labMID->setMinimumWidth(60);
    QGridLayout* grid = lm::Grid(nullptr, {{"Invoice Memo Title", Text, labMID}});
    QList<QWidget*> order{Text};
    for (int i = 0; i <= 9; ++i) {
        lm::BoundTextBox* line = txtMemo.add(i, this);
        line->setDataSource(Data1, QStringLiteral("Line%1").arg(i));
        line->setMinimumWidth(480);
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("LINE %1").arg(i + 1), this), row, 0);
        // The line spans two columns, under both the title box and the key label.
        grid->addWidget(line, row, 1, 1, 2);
        order << line;
    }
    finish(grid, order, Text);
}

std::optional<qlonglong> frmE_Inv::AddRecord(const QString& caption)
{
    return addModal<frmE_Inv>(caption);
}

std::optional<qlonglong> frmE_Inv::EditRecord(qlonglong id, const QString& caption)
{
    return editModal<frmE_Inv>(id, caption);
}

} // namespace records
