// The full vehicle editor's Expenses tab: the vehicle's expense entries. Each
// change of the entries stores the new total as the vehicle's cost adjustment
// with it.
#include "inventory/inveditor.h"
#include "inventory/inveditor_parts.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/expenses.h"
#include "inventory/hist.h"
#include "platform/errorkit.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

using inveditor::kModule;

// The grid shows Data3's entries. Its cell delegate gets Data9 for vendors and Data4 for
// descriptions, and routes every write through writeExpenses so each edit also stores the new
// total.
void frmInvEditor::buildExpenses(QWidget* page)
{
    LM_NEW(dbgHist, page);
    dbgHist->setDataSource(Data3);
    dbgHist->setToolTip(QStringLiteral("Expense History"));
    inventory::AddExpenseColumns(dbgHist);
    auto* cells = new inventory::ExpenseDelegate(
        Data9, Data4, [this](const std::function<void()>& write) { writeExpenses(write); }, dbgHist);
    cells->setNumericAmount(true);
    dbgHist->setItemDelegate(cells);
    LM_NEW(cmdAddExp, QStringLiteral("A&dd Expense"), page)->setAutoDefault(false);
    LM_NEW(cmdDelExp, QStringLiteral("&Delete Expense"), page)->setAutoDefault(false);
    connect(cmdAddExp, &QPushButton::clicked, this, [this] { cmdAddExp_Click(); });
    connect(cmdDelExp, &QPushButton::clicked, this, [this] { cmdDelExp_Click(); });
    // Each move of Data3, outside loading and with a stock number set, totals the stored entries
    // of this stock for the active company and shows that total.
    connect(Data3, &lm::DataControl::Reposition, this, [this] {
        if (m_loading || m_stock.isEmpty())
            return;
        lm::Trap([this] {
            showExpenseTotal(inventory::ExpenseBook(Data3->database(), lm::Form<frmInfo>()->companyValue()).Total(m_stock));
        });
    });
    // A header click sorts Data3 on the clicked column.
    connect(dbgHist->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { lmbas::Record_Sort(dbgHist, column, Data3, 0); });
    LM_NEW(labTotExp, page)->setFrameShape(QFrame::Panel);
    labTotExp->setFrameShadow(QFrame::Sunken);
    lm::VBox(page, {{dbgHist, 1},
                    lm::HBox(nullptr, {cmdAddExp, cmdDelExp, lm::Item::Stretch(), new QLabel(QStringLiteral("Total Expenses"), page),
                                       labTotExp})});
}

// The decision rests on whether security is on and on the user's Inventory and VehicleHistory
// rights.
bool frmInvEditor::mayChangeExpenses() const
{
    return inventory::MayChangeEditorExpenses(securityOn(), lmbas::CurrentUser.Inventory,
                                              lmbas::CurrentUser.VehicleHistory);
}

void frmInvEditor::showExpenseTotal(lm::Currency total)
{
    labTotExp->setText(inventory::ExpenseTotalText(total));
    // The cost adjustment label follows the total only while a row is current, and only when its
    // text differs, so an equal total changes nothing.
    if (rowCurrent() && labAdjust->text() != labTotExp->text())
        labAdjust->setText(labTotExp->text());
}

void frmInvEditor::writeExpenses(const std::function<void()>& write)
{
    // m_writingExpenses stays true for the whole write and is restored on leaving the scope, even
    // if the write throws.
    const QScopedValueRollback<bool> writing(m_writingExpenses, true);
    trapWrite([&] {
        inventory::ExpenseBook book(Data3->database(), lm::Form<frmInfo>()->companyValue());
        // book.Write runs the given write for this stock and returns the new total, which is then
        // shown.
        showExpenseTotal(book.Write(m_stock, write));
    });
}

void frmInvEditor::rereadExpenses()
{
    // While loading, or with no recordset, nothing is reread.
    if (m_loading || !Data3->recordset())
        return;
    // Its Reposition shows the stored entries' total.
    lm::Skip([this] { Data3->Refresh(); });
}

void frmInvEditor::cmdAddExp_Click()
{
    lm::ProcScope scope(kModule, "cmdAdd_Click");
    if (!mayChangeExpenses()) {
        lmbas::No_AccessMsg();
        return;
    }
    // A false result from AddExpenseEntry is taken to mean the vehicle is no longer stored.
    if (!inventory::AddExpenseEntry(Data3, dbgHist, m_stock, [this](const auto& w) { writeExpenses(w); }))
        learnVehicleGone();
}

void frmInvEditor::cmdDelExp_Click()
{
    lm::ProcScope scope(kModule, "cmdDelete_Click");
    if (!mayChangeExpenses()) {
        lmbas::No_AccessMsg();
        return;
    }
    // Transaction_Snd runs only after a delete that succeeded.
    if (inventory::DeleteExpenseEntry(Data3, [this](const auto& w) { writeExpenses(w); }))
        lmbas::Transaction_Snd();
}

