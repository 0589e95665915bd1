// The full vehicle editor's Additional tab (the DMV row's control number,
// owners and employee) and the quick adds of a customer, vendor or employee.
#include "inventory/inveditor.h"
#include "inventory/inveditor_parts.h"

#include "core/customerlist.h"
#include "core/lmbas.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/picklist.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_vnd.h"

#include <QTabWidget>

using inveditor::kModule;

// Binds the DMV control number and the four party combos to fields of Data7. Each combo gets the
// editor as event filter and a "dmvCombo" property of 1 to 4, so a focus change on it can be
// turned into a call to DMVCombo_LostFocus with that number.
void frmInvEditor::buildAdditional(QWidget* page)
{
    LM_NEW(txtControl, page)->setDataSource(Data7, QStringLiteral("Control #"));
    LM_NEW(SSDBCombo1, page)->setDataSource(Data7, QStringLiteral("PrevOwner"));
    LM_NEW(SSDBCombo2, page)->setDataSource(Data7, QStringLiteral("PurchFrom"));
    LM_NEW(SSDBCombo3, page)->setDataSource(Data7, QStringLiteral("SoldTo"));
    LM_NEW(SSDBCombo4, page)->setDataSource(Data7, QStringLiteral("Emp_ID"));
    lm::LabelledRows(page, {{"DMV Control Number : ", txtControl},
                            {"Previous Owner", SSDBCombo1},
                            {"Acquisition (Purchased From)", SSDBCombo2},
                            {"Disposition (Sold To)", SSDBCombo3},
                            {"Acquired By (Employee)", SSDBCombo4}});
    // n counts 1 to 4 in the order SSDBCombo1..SSDBCombo4, the same order as the combos array in
    // DMVCombo_LostFocus, so property n always names combos[n - 1] there.
    int n = 1;
    for (lm::DataCombo* c : {SSDBCombo1, SSDBCombo2, SSDBCombo3, SSDBCombo4}) {
        c->setMinimumWidth(320);
        c->installEventFilter(this);
        c->setProperty("dmvCombo", n++);
    }
}

// Reads the pick lists anew. The lender combo lists the vendors of type 0 by name, bound to
// Vend_ID. The three owner combos share one customer pick list. The employee combo shows "LName,
// FName" bound to Emp_ID. Each quick add calls this so its new record can be chosen at once.
void frmInvEditor::refreshCombos()
{
    const lm::DatabasePtr main = lm::Database::open(lmbas::MainDBPath);
    dbcFloor->setRowSource(main, QStringLiteral("Select [Vend_ID], [Name] From Vendors Where [VendType] = 0 Order By [Name] Asc"),
                           {}, QStringLiteral("Name"), QStringLiteral("Vend_ID"));
    lm::PickListModel* customers = core::AllCustomers();
    for (lm::DataCombo* c : {SSDBCombo1, SSDBCombo2, SSDBCombo3})
        c->setPickList(customers);
    SSDBCombo4->setRowSource(main,
                             QStringLiteral("Select [Emp_ID], ([LName] || ', ' || [FName]) as [Employee] From Employees "
                                            "Order By [LName] Asc"),
                             {}, QStringLiteral("Employee"), QStringLiteral("Emp_ID"));
}

void frmInvEditor::DMVCombo_LostFocus(int n)
{
    lm::DataCombo* combos[] = {SSDBCombo1, SSDBCombo2, SSDBCombo3, SSDBCombo4};
    // A number outside 1..4 or a DMV row with no current record writes nothing; the range check
    // also keeps combos[n - 1] inside the array.
    if (n < 1 || n > 4 || !Data7->recordset() || !Data7->recordset()->hasCurrentRow())
        return;
    lm::DataCombo* c = combos[n - 1];
    // A cleared box stores 0 as its bound value rather than the text that was deleted.
    if (c->currentText().trimmed().isEmpty())
        c->setBoundText(0);
    // A change of m_refusals across the write marks it as refused, and refusedOnTheWay handles
    // that. Otherwise a write that carried pending changes sets m_dmvWritten, so a later refused
    // save can report this row as saved before.
    const int refusals = m_refusals;
    const bool pending = Data7->anyChanged();
    const bool written = lm::SkipTellingRefusals([this] { Data7->UpdateRecord(); });
    if (m_refusals != refusals)
        refusedOnTheWay();
    else if (written && pending)
        m_dmvWritten = true;
}

// The quick adds need both the Inventory and the System Data rights in full.
bool frmInvEditor::mayQuickAdd() const
{
    // With security on, only the value 1 of both rights passes. The user is told by No_AccessMsg
    // before false is returned.
    if (securityOn() && !(lmbas::CurrentUser.Inventory == 1 && lmbas::CurrentUser.SystemData == 1)) {
        lmbas::No_AccessMsg();
        return false;
    }
    return true;
}

void frmInvEditor::cmdCustomer_Click()
{
    lm::ProcScope scope(kModule, "cmdCustomer_Click");
    if (!mayQuickAdd())
        return;
    // ReturnCode is read before the add form runs. Values 1 to 3 name the owner combo that
    // receives the new customer's id; any other value fills none.
    const int target = lmbas::ReturnCode;
    const auto id = records::frmE_Cust::AddRecord(QStringLiteral("Add New Customer Record"));
    // The lists are read anew even when no customer was added.
    lm::Trap([this] { refreshCombos(); });
    if (id && target >= 1 && target <= 3) {
        lm::DataCombo* combos[] = {SSDBCombo1, SSDBCombo2, SSDBCombo3};
        combos[target - 1]->setBoundText(*id);
    }
}

void frmInvEditor::cmdVendor_Click()
{
    lm::ProcScope scope(kModule, "cmdVendor_Click");
    if (!mayQuickAdd())
        return;
    // On the Floor Plan tab the new vendor is added as type 0, the type the lender list selects,
    // and becomes the lender. Elsewhere it is added as type 4.
    const bool floor = tabInvent->currentIndex() == FloorPlan;
    // The lender is kept before refreshCombos gives the combo a new row source, so it can be put
    // back afterwards.
    const QVariant lender = dbcFloor->BoundText();
    const auto id = records::frmE_Vnd::AddRecord(floor ? 0 : 4, QStringLiteral("Add New Vendor Record"));
    lm::Trap([this] {
        refreshCombos();
        // Data5 is refreshed so showLender can find a lender added just now.
        Data5->Refresh();
    });
    if (id && floor) {
        dbcFloor->setBoundText(*id);
        // dbcFloor_Click uncovers the floor fields and shows the new lender's rate, days and
        // limit.
        dbcFloor_Click();
    } else {
        // The lender shown again after its list was read anew is no choice
        // of the user's: a save does not write it over another's.
        const bool chosen = dbcFloor->DataChanged();
        dbcFloor->setBoundText(lender);
        dbcFloor->setDataChanged(chosen);
    }
}

void frmInvEditor::cmdEmployee_Click()
{
    lm::ProcScope scope(kModule, "cmdEmployee_Click");
    if (!mayQuickAdd())
        return;
    // Only a ReturnCode of 4 puts the new employee into SSDBCombo4.
    const int target = lmbas::ReturnCode;
    std::optional<qlonglong> id;
    {
        // The hourglass lasts only while the add form runs, not while the lists are reread.
        lm::Hourglass wait;
        id = records::frmE_Emp::AddRecord(QStringLiteral("Add New Employee Record"));
    }
    lm::Trap([this] { refreshCombos(); });
    if (id && target == 4)
        SSDBCombo4->setBoundText(*id);
}

