/*
 * Builds and runs the tabbed inventory editor on top of VehicleEditor. The constructor makes the
 * extra data controls, six tab pages, the Enter order and key rules, and points the data controls
 * at the main and system databases. GetCar then opens the vehicle and loads, or creates, its
 * window sticker and DMV rows, its expense list and status panel, with m_loading set so tab
 * changes are ignored meanwhile. Tab requests pass a rights check before tabShown sets buttons and
 * focus. OK and queryUnload both save through saveRows, which writes the vehicle, the DMV record
 * and the sticker as one save; m_saved keeps the close from saving twice.
 */
#include "inventory/inveditor.h"
#include "inventory/inveditor_parts.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/equipment.h"
#include "inventory/expenses.h"
#include "inventory/invent.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/db/dbsave.h"
#include "platform/db/dberror.h"
#include "platform/db/recordset.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/trappedevents.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using inveditor::kFormName;
using inveditor::kModule;

frmInvEditor::frmInvEditor() : VehicleEditor(kFormName, kModule, QStringLiteral("Inventory Editor"))
{
    LM_NEW(Data2, this);
    LM_NEW(Data3, this);
    LM_NEW(Data4, this);
    LM_NEW(Data5, this);
    LM_NEW(Data7, this);
    LM_NEW(Data9, this);

    LM_NEW(panInventType, this);
    panInventType->setFrameShape(QFrame::Panel);
    panInventType->setFrameShadow(QFrame::Sunken);
    panInventType->setAlignment(Qt::AlignCenter);
    // Tall enough for three lines of the panel's font plus 8 pixels for the frame.
    panInventType->setMinimumHeight(3 * panInventType->fontMetrics().height() + 8);
    LM_NEW(cmdCustomer, QStringLiteral("Add &Customer"), this)->setToolTip(QStringLiteral("Adds new Customer record."));
    LM_NEW(cmdVendor, QStringLiteral("Add &Vendor"), this)->setToolTip(QStringLiteral("Adds new Vendor record."));
    LM_NEW(cmdEmployee, QStringLiteral("Add &Employee"), this)->setToolTip(QStringLiteral("Adds new employee record."));
    LM_NEW(tabInvent, this);
    buildGeneral(lm::AddPage(tabInvent, "tabGeneral", "&General"));
    buildExpenses(lm::AddPage(tabInvent, "tabExpenses", "&Expenses"));
    buildFloor(lm::AddPage(tabInvent, "tabFloor", "&Floor Plan"));
    buildEquipment(lm::AddPage(tabInvent, "tabEquipment", "E&quipment"));
    buildAdditional(lm::AddPage(tabInvent, "tabAdditional", "&Additional"));
    buildPhoto(lm::AddPage(tabInvent, "tabPhoto", "&Photo"));
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    LM_NEW(cmdDone, QStringLiteral("&OK"), this)->setToolTip(QStringLiteral("Save & exit..."));
    // No button takes Enter as the default, because the entry rules use Enter to move between
    // fields.
    for (QPushButton* b : {cmdCustomer, cmdVendor, cmdEmployee, cmdHelp, cmdDone})
        b->setAutoDefault(false);

    lm::VBox(this, {lm::HBox(nullptr, {{panInventType, 1}, lm::ButtonColumn({cmdCustomer, cmdVendor, cmdEmployee})}),
                    {tabInvent, 1},
                    lm::ButtonRow({cmdHelp, cmdDone}, lm::Align::Right)});

    // Enter walks the fields of the tab shown and wraps within it.
    QList<QWidget*> order{dteStkDate, cboNU,        cboCar,      txtVin,   cboRetail, cboTrans, txtYear,
                          txtMake,    txtModel,     txtType,     txtColor, txtDoors,  txtCyls,  txtPass,
                          txtMilesIn, txtMiles,     txtDOM,      txtPrevTitle, txtTtlState, cboGas, txtACV,
                          txtPack,    txtRetail,    Text1,       dbcFloor, dteFloor,  dteDue,   txtAmount,
                          txtControl, SSDBCombo1,   SSDBCombo2,  SSDBCombo3, SSDBCombo4};
    lm::EnterOrder enter = lm::EnterOrder::inOrder(order);
    // Indices 0 to 23 run dteStkDate to Text1, 24 to 27 run dbcFloor to txtAmount, and 28 to 32
    // run txtControl to SSDBCombo4. Read the way the compact editor's wrap(0, 23, 0) is read, the
    // last two ranges come back to dteFloor and SSDBCombo1 rather than to their first field.
    enter.wrap(0, 23, 0).wrap(24, 27, 25).wrap(28, 32, 29);
    passOverCover(enter, order);
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(enter)
        .keys({txtYear, txtDoors, txtCyls, txtPass, txtMilesIn, txtMiles, txtACV, txtPack, txtRetail, txtAmount},
              lm::KeyRule::Numeric)
        .keys({cboNU, cboCar, cboRetail, cboTrans, dbcFloor, SSDBCombo1, SSDBCombo2, SSDBCombo3, SSDBCombo4},
              lm::KeyRule::NoTyping);

    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        // One topic per tab index in AddPage order. The Photo tab, index 5, has none, so Help does
        // nothing there.
        static constexpr long kTopics[] = {6230, 6300, 6320, 6330, 6350};
        const int tab = tabInvent->currentIndex();
        if (tab >= 0 && tab < 5)
            ContextIDs::Help_Context(kTopics[tab]);
    });
    connect(cmdCustomer, &QPushButton::clicked, this, [this] { cmdCustomer_Click(); });
    connect(cmdVendor, &QPushButton::clicked, this, [this] { cmdVendor_Click(); });
    connect(cmdEmployee, &QPushButton::clicked, this, [this] { cmdEmployee_Click(); });
    connect(tabInvent, &QTabWidget::currentChanged, this, [this](int index) {
        // requestTab also sets m_loading when it forces the General tab, so that forced change
        // does not come back in here.
        if (m_loading)
            return;
        requestTab(index);
    });

    for (lm::DataControl* d : {Data2, Data7})
        connect(d, &lm::DataControl::Refused, this, [this] { showStoredRecord(); });
    // Only the grid's cells write the expense entries' data control: a cell
    // is written as it is left.
    connect(Data3, &lm::DataControl::Refused, this, [this] {
        // Marks a refusal that came with a focus change, so the OK click that caused it neither
        // saves nor closes.
        refusedOnTheWay();
        showStoredRecord();
    });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        // Data1, 3, 4, 5 and 9 read the main database; the sticker (Data2) and DMV (Data7)
        // controls read the system database.
        for (lm::DataControl* d : {Data1, Data3, Data4, Data5, Data9})
            d->setDatabaseName(lmbas::MainDBPath);
        for (lm::DataControl* d : {Data2, Data7})
            d->setDatabaseName(lmbas::SysDBPath);
        Data5->setRecordSource(QStringLiteral("Select * From Vendors Where [VendType] = 0 Order By [Name] Asc"));
        Data5->Refresh();
        Data9->setRecordSource(QStringLiteral("Select * From [Vendors] Order By [Name] Asc"));
        Data9->Refresh();
    });
    lm::Trap([this] { refreshCombos(); });
    // The currentChanged connection was made after the pages were added, so it missed the first
    // page's selection. This call sets up the General tab's buttons and focus directly.
    tabShown(0);
}

frmInvEditor::~frmInvEditor() = default;

// ---------------------------------------------------------------------------
// Loading

void frmInvEditor::GetCar(const QString& stock, int /*added*/)
{
    lm::ProcScope scope(kModule, "GetCar");
    lm::Hourglass wait;
    // Nothing loads when the vehicle cannot be opened.
    if (!openVehicle(stock))
        return;
    // The row the list showed is gone (deleted on another workstation since
    // the list read it): said once, and no DMV or sticker row is made for it.
    // There is nothing to edit, so the editor closes as it is shown.
    m_noVehicle = !hasVehicle();
    if (m_noVehicle) {
        // The throw inside Trap shows the deleted-elsewhere message once; showEvent then queues
        // the unload.
        lm::Trap([] { lm::throwDeletedElsewhere(); });
        return;
    }
    m_loading = true;
    // Cleared for each load: no party box has written this vehicle's DMV row yet.
    m_dmvWritten = false;
    frmInfo* info = lm::Form<frmInfo>();
    const QVariant company = info->companyValue();
    lm::Trap([&] {
        if (!hasVehicle())
            return;
        const int status = inventType();
        inventory::StatusFacts facts;
        // Each status fetches one fact: the arrival date for 0, the pending note for 1, the buyer
        // for 2. Any other status fetches none.
        if (status == 0)
            facts.arrival = info->Get_ArrivalDate(stock);
        if (status == 1)
            info->Chk_Pending(stock, facts.pendingNote);
        if (status == 2)
            facts.soldTo = info->Get_SoldTo(stock);
        // When StatusPanel gives no text, the panel keeps what it showed.
        if (const auto text = inventory::StatusPanel(status, facts))
            panInventType->setText(*text);
    });
    lm::Trap([&] {
        Data2->setRecordSource(QStringLiteral("Select * From [WSticker] Where [Co_ID] = ? and [StkNum] = ?"),
                               {company, stock});
        Data2->Refresh();
        // A missing sticker row is made at once with the stock, the company and the retail box's
        // price, then read again so Data2 stands on it.
        if (!Data2->recordset()->hasCurrentRow()) {
            lm::Recordset* rs = Data2->recordset();
            rs->AddNew();
            rs->setValue(QStringLiteral("StkNum"), stock);
            rs->setValue(QStringLiteral("Co_ID"), company);
            rs->setValue(QStringLiteral("Price"), txtRetail->text());
            rs->Update();
            Data2->Refresh();
        }
    });
    lm::Trap([&] {
        Data3->setRecordSource(inventory::ExpenseListSql(), {stock, company});
        Data3->Refresh();
        // The total comes from the info form's Get_Expense, which answers its default when its
        // step fails.
        labTotExp->setText(inventory::ExpenseTotalText(info->Get_Expense(stock)));
        Data4->setRecordSource(QStringLiteral("Select DISTINCT [Description] From [VehicleHistory] Group By [Description] "
                                              "Order By [Description] Asc"));
        Data4->Refresh();
    });
    lm::Trap([&] {
        Data7->setRecordSource(QStringLiteral("Select * From [DMVRecord] Where [Co_ID] = ? and [Stock#] = ?"),
                               {company, stock});
        Data7->Refresh();
        // A missing DMV row is made through the info form's UpdateDMV, with "*" for the new stock
        // and for each party, then read again.
        if (!Data7->recordset()->hasCurrentRow()) {
            const QString star = QStringLiteral("*");
            info->UpdateDMV(stock, star, star, star, star, star);
            Data7->Refresh();
        }
    });
    // Cleared before the floor-plan and cost steps, so rowCurrent is true while they run.
    m_loading = false;
    lm::Trap([this] {
        // The floor-plan fields are covered when the bound lender value reads as 0.
        coverFloor(lm::Val(dbcFloor->BoundText().toString()) == 0);
        showLender();
        Recalc_Floor();
        Get_DaysTil();
    });
    lm::Trap([this] { computeCost(); });
    lm::Trap([this] { showPhoto(); });
}

// ---------------------------------------------------------------------------
// Activation, rights and tabs

void frmInvEditor::showEvent(QShowEvent* e)
{
    VehicleEditor::showEvent(e);
    if (m_noVehicle)
        QMetaObject::invokeMethod(this, [this] { lm::Unload(this); }, Qt::QueuedConnection);
}

// With security on, only an Inventory right of 1 allows changes.
bool frmInvEditor::mayChange() const { return !securityOn() || lmbas::CurrentUser.Inventory == 1; }

bool frmInvEditor::rowCurrent() const { return !m_loading && hasVehicle(); }

void frmInvEditor::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    lmbas::CallerForm = kFormName;
    lm::Trap([this] {
        QString caption = QStringLiteral("Inventory Editor") + QStringLiteral("  (") +
                          lm::Form<frmInfo>()->txtDlrName->text() + u')';
        if (!mayChange()) {
            caption += QStringLiteral("   [READ ONLY]");
            lockControls();
        }
        setWindowTitle(caption);
        // The expense grid takes edits only when mayChangeExpenses allows them; otherwise it has
        // no edit triggers.
        dbgHist->setEditTriggers(mayChangeExpenses() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                           QAbstractItemView::AnyKeyPressed
                                                     : QAbstractItemView::NoEditTriggers);
    });
    lm::Trap([this] { coverCosts(securityOn() && lmbas::CurrentUser.HideCost == 1); });
    lm::Trap([this] {
        inventory::EquipCaptions captions = inventory::EquipCaptions::Initial();
        inventory::Chk_EquipUpdate(lmbas::DataPath, captions);
        // Slots are numbered from 1 in the check box arrays but from 0 in the caption lists.
        for (int i = 1; i <= inventory::kEquipSlots; ++i) {
            SSCheck1(i)->setText(captions.optional[i - 1]);
            SSCheck2(i)->setText(captions.standard[i - 1]);
        }
    });
    showMemoCaption();
    computeAge();
}

void frmInvEditor::requestTab(int index)
{
    if (securityOn()) {
        // Example: with security on and HideCost 1, Floor Plan is refused even when VehicleHistory
        // is nonzero, and Expenses is also refused whenever VehicleHistory is 0.
        const bool refused = (index == Expenses && lmbas::CurrentUser.VehicleHistory == 0) ||
                             ((index == Expenses || index == FloorPlan) && lmbas::CurrentUser.HideCost == 1);
        if (refused) {
            lm::Beep();
            lmbas::No_AccessMsg();
            // The flag wraps setCurrentIndex so the currentChanged handler ignores this forced
            // change.
            m_loading = true;
            tabInvent->setCurrentIndex(General);
            m_loading = false;
            index = General;
        }
    }
    tabShown(index);
}

void frmInvEditor::tabShown(int index)
{
    lm::Hourglass wait;
    // All three add buttons are hidden first; each case shows only the ones its tab uses.
    cmdCustomer->hide();
    cmdVendor->hide();
    cmdEmployee->hide();
    QWidget* focus = nullptr;
    switch (index) {
    case General: focus = dteStkDate; break;
    case Expenses: cmdVendor->show(); focus = cmdAddExp; break;
    case FloorPlan: cmdVendor->show(); focus = dbcFloor; break;
    case Additional: cmdCustomer->show(); cmdEmployee->show(); focus = txtControl; break;
    default: break;
    }
    lm::Skip([&] {
        // Focus goes only to an enabled control, so a locked read-only page takes none. Equipment
        // and Photo name no focus at all.
        if (focus && focus->isEnabled())
            focus->setFocus();
    });
    m_lastTab = index;
}

bool frmInvEditor::eventFilter(QObject* watched, QEvent* e)
{
    // Hovering the memo box shows its whole text as a tooltip.
    if (watched == Text1 && e->type() == QEvent::Enter)
        Text1->setToolTip(Text1->text());
    if (e->type() == QEvent::FocusIn) {
        const QVariant n = watched->property("dmvCombo");
        // Widgets tagged with a dmvCombo property report their number through ReturnCode as they
        // take the focus.
        if (n.isValid())
            lmbas::ReturnCode = n.toInt();
    }
    if (e->type() == QEvent::FocusOut) {
        const QVariant n = watched->property("dmvCombo");
        // Skipped while closing: queryUnload sets m_closing, so focus leaving a DMV combo as the
        // form closes does not write it apart from the closing save.
        if (n.isValid() && !m_closing)
            DMVCombo_LostFocus(n.toInt());
    }
    // Every event is still passed on to the base filter.
    return VehicleEditor::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Saving and closing

void frmInvEditor::refusedOnTheWay()
{
    // Until the events that came with the focus change have run: a click
    // whose press took the focus ends with its release.
    if (m_refusedOnTheWay)
        return;
    // Example: a cell edit is refused as the OK press takes the focus. The flag is set,
    // cmdDone_Click on the release sees it and returns without saving, and the queued call clears
    // the flag if no click came.
    m_refusedOnTheWay = true;
    QMetaObject::invokeMethod(this, [this] { m_refusedOnTheWay = false; }, Qt::QueuedConnection);
}

void frmInvEditor::showStoredRecord()
{
    // Counted so saveRows can tell whether a refusal happened during its storeRows.
    ++m_refusals;
    VehicleEditor::showStoredRecord();
    for (lm::DataControl* d : {Data7, Data2})
        lm::Skip([d] {
            if (d->recordset())
                d->ShowStored();
        });
    // A write of the grid's own (a cell still closing) has it read again
    // once the write has ended.
    if (m_writingExpenses)
        QMetaObject::invokeMethod(this, [this] { rereadExpenses(); }, Qt::QueuedConnection);
    else
        rereadExpenses();
}

QString frmInvEditor::savedBefore() const
{
    // The note is given only after a party box has written the DMV row.
    return m_dmvWritten ? QStringLiteral("The DMV record's changes, written as you left its party box, were saved.")
                        : QString();
}

bool frmInvEditor::saveRows()
{
    // A vehicle deleted on another workstation leaves nothing to save: the
    // save that met it has told the user.
    if (vehicleGone())
        return true;
    // A bound date edit holding text it cannot accept stops the save before anything is written.
    if (hasVehicle() && !lm::BoundDateEdit::EditsAcceptable(Data1))
        return false;
    // A save left at its error (one the user closes with) writes nothing.
    if (!lm::Trap([this] {
            if (hasVehicle())
                lm::DB_Save(this, Data1, QStringLiteral("Inventory"));
            if (Data7->hasCurrentRow())
                lm::DB_Save(this, Data7, QStringLiteral("DMVRecord"));
        }))
        return false;
    // The vehicle, its DMV record and its sticker are one save: checked
    // together before any is written.
    // The DMV row a party box wrote as it was left stays written whatever
    // the save meets, and a refusal says so.
    const int refusals = m_refusals;
    // The note passed here is the same text that savedBefore gives.
    const bool stored = storeRows({{Data1, QStringLiteral("the vehicle")},
                                   {Data7, QStringLiteral("its DMV record")},
                                   {Data2, QStringLiteral("its window sticker")}},
                                  m_dmvWritten ? QStringLiteral("The DMV record's changes, written as you left its "
                                                                "party box, were saved.")
                                               : QString());
    // Cleared once the rows are stored, or once a refusal during the save has shown the note.
    if (stored || m_refusals != refusals)
        m_dmvWritten = false;
    // A vehicle found deleted counts as saved, so the editor can still close.
    return stored || vehicleGone();
}

void frmInvEditor::cmdDone_Click()
{
    lm::ProcScope scope(kModule, "cmdDone_Click");
    // Swallows the one click that came with a refusal, without saving.
    if (m_refusedOnTheWay) {
        m_refusedOnTheWay = false;
        return;
    }
    // A save that failed leaves the editor open with every edit in it.
    {
        const lm::ClosingSave asked(true, [this] { return savedBefore(); });
        if (!saveRows())
            return;
    }
    // Tells queryUnload the rows are already written.
    m_saved = true;
    lm::Unload(this);
}

bool frmInvEditor::queryUnload(lm::UnloadMode mode)
{
    lm::ProcScope scope(kModule, "Form_QueryUnload");
    // Set before saving so the focus-out in eventFilter does not write a DMV combo during the
    // close. It is cleared again if the close is refused.
    m_closing = true;
    // The rows' pending changes are written however the screen closes; the
    // close box, like OK, leaves it open when they could not be.
    {
        const lm::ClosingSave asked(mode == lm::UnloadMode::User, [this] { return savedBefore(); });
        // Other unload modes close even when the save fails.
        if (!m_saved && !saveRows() && mode == lm::UnloadMode::User) {
            m_closing = false;
            return false;
        }
    }
    keepMemoCaption();
    // Expenses are saved only for a vehicle that still exists.
    if (hasVehicle() && !vehicleGone())
        lm::Trap([this] { lm::Form<frmInfo>()->Save_Expenses(m_stock); });
    lm::Trap([this] {
        // When the inventory list is open, it is moved to this stock.
        if (lm::IsLoaded<frmInvent>())
            lm::Form<frmInvent>()->ShowVehicle(m_stock);
    });
    return true;
}
