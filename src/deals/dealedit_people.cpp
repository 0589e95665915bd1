// The deal editor's buyer slots and vehicle slots: choosing a customer or the
// vehicle sold, the details each slot shows, the vehicle list (in-stock
// vehicles while it is dropped down, the deal's own otherwise), the miles
// written back to the vehicle, and the slots' option buttons.
#include "deals/dealedit.h"
#include "core/activecompany.h"

#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"
#include "deals/deal_delete.h"
#include "deals/deal_links.h"
#include "deals/deal_status.h"
#include "deals/dealedit_hooks.h"
#include "deals/dealrecord.h"
#include "inventory/invent_query.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dberror.h"
#include "platform/db/refusalwords.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/settings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>

void frmDeals::connectPeople()
{
    for (int i = 0; i < 3; ++i) {
        connect(dbcBuyers(i), &lm::DataCombo::Click, this, [this, i] { dbcBuyers_Click(i); });
        connect(labBID(i), &lm::BoundLabel::Change, this, [this, i] { showBuyer(i); });
        connect(dbcBuyers(i)->lineEdit(), &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // Clearing the name takes the customer off the deal.
            if (text.trimmed().isEmpty())
                labBID(i)->setText(QStringLiteral("0"));
        });
        connect(cmdBuyer(i), &QPushButton::clicked, this, [this, i] { cmdBuyer_Click(i); });
        trackListOpen(dbcBuyers(i));
    }

    // Runs after the slot's details were looked up (connectEvents), so the
    // retail price it found is the one offered.
    connect(labStk, &lm::BoundLabel::Change, this, [this] {
        if (loading_ || Locked)
            return;
        if (lm::Val(txtFI_Sell->text()) == 0 && !VehRetail.isEmpty()) {
            txtFI_Sell->setText(VehRetail);
            // The amount financed and the payment follow the new price at once.
            GetPayment();
        }
    });
    connect(dbcVehicles->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        labStk->setText(text);
    });
    connect(dbcVehicles, &lm::DataCombo::Click, this, [this] { dbcVehicles_Click(); });
    connect(dbcVehicles, &deals::VehicleCombo::DropDown, this, [this] { dbcVehicles_DropDown(); });
    deals::OnEvent(dbcVehicles->view()->window(), [this](QEvent* e) {
        // after the choice is taken from the list it closes on
        if (e->type() == QEvent::Hide)
            QMetaObject::invokeMethod(this, [this] { dbcVehicles_CloseUp(); }, Qt::QueuedConnection);
        return false;
    });
    for (QObject* target : {static_cast<QObject*>(dbcVehicles), static_cast<QObject*>(dbcVehicles->lineEdit())})
        deals::OnEvent(target, [this](QEvent* e) {
            if (e->type() == QEvent::KeyRelease)
                InStockOnly = cboStatus->currentText() == QLatin1String("Pending");
            return false;
        });
    deals::OnEvent(dbcVehicles, [this](QEvent* e) {
        // The list opening takes the focus (once as a popup, once more as the
        // window it shows in): that is not a leaving of the box.
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason
            && !dbcVehicles->view()->window()->isVisible())
            dbcVehicles_LostFocus();
        // "NONE" stands for no vehicle: a typed stock number replaces it.
        if (e->type() == QEvent::FocusIn && dbcVehicles->currentText() == QLatin1String("NONE"))
            QMetaObject::invokeMethod(dbcVehicles->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    });
    deals::OnEvent(txtMiles(0), [this](QEvent* e) {
        if (e->type() == QEvent::FocusOut)
            txtMiles_LostFocus(0);
        return false;
    });
    for (int i = 0; i < 3; ++i)
        connect(cmdV_Opts(i), &QPushButton::clicked, this, [this, i] { cmdV_Opts_Click(i); });
}

void frmDeals::trackListOpen(QComboBox* combo, std::function<void(bool)> changed)
{
    if (!changed) {
        // Buyer, vendor and memo combos take keys only while their list is
        // down; dropping it selects the whole text, so typing replaces it.
        changed = [this, combo](bool open) {
            ListOpen = open;
            if (rules_)
                rules_->keys(combo, open ? lm::KeyRule::Any : lm::KeyRule::NoTyping);
            if (open && combo->lineEdit()) {
                combo->lineEdit()->home(false);
                combo->lineEdit()->end(true);
            }
        };
    }
    deals::OnEvent(combo->view()->window(), [changed = std::move(changed)](QEvent* e) {
        if (e->type() == QEvent::Show)
            changed(true);
        else if (e->type() == QEvent::Hide)
            changed(false);
        return false;
    });
}

void frmDeals::dbcBuyers_Click(int slot)
{
    lm::ProcScope scope("DEALS.FRM", "dbcBuyers_Click");
    const QString id = dbcBuyers(slot)->BoundText().toString();
    lm::Trap([&] {
        if (slot == 0)
            labLName->setText(lm::Form<frmInfo>()->GetCustName(id));
        labBID(slot)->setText(id);
    });
}

void frmDeals::showBuyer(int slot)
{
    lm::ProcScope scope("DEALS.FRM", "labBID_Change");
    lm::Trap([&] {
        lm::DataCombo* combo = dbcBuyers(slot);
        if (combo->currentText().trimmed().isEmpty()) {
            labBID(slot)->setText(QStringLiteral("0"));
            combo->setEditText(QStringLiteral("NONE"));
        }
        lm::Form<frmInfo>()->Get_BuyerInfo(labBID(slot)->text(), labAddress(slot), labPhones(slot));
        if (lm::Val(labBID(slot)->text()) == 0 && combo->currentText() != QLatin1String("NONE"))
            combo->setEditText(QStringLiteral("NONE"));
    });
}

void frmDeals::cmdBuyer_Click(int slot)
{
    lmbas::MenuSlot = slot;
    const bool linked = lm::Val(labBID(slot)->text()) != 0;
    mnuRemoveBuyer->setEnabled(linked);
    mnuEditBuyer->setEnabled(linked);
    popUp(mnuBuyers, cmdBuyer(slot));
}

void frmDeals::dbcVehicles_DropDown()
{
    lm::ProcScope scope("DEALS.FRM", "dbcVehicles_DropDown");
    lm::Trap([this] {
        const deals::VehicleQuery q = deals::InStockVehicles(
            *Data1->database(), lm::Form<frmInfo>()->companyValue(),
            lm::GetSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Sorting"),
                           inventory::kDefaultSorting));
        const QString typed = dbcVehicles->currentText();
        dbcVehicles->setRowSource(Data1->database(), q.sql, q.params, QStringLiteral("StkNum"),
                                  QStringLiteral("StkNum"));
        vehicleListInStock_ = true;
        if (dbcVehicles->currentText() != typed)
            dbcVehicles->setEditText(typed);
        // A choice or a typed number replaces the whole text.
        dbcVehicles->lineEdit()->selectAll();
    });
}

void frmDeals::dbcVehicles_CloseUp()
{
    lm::ProcScope scope("DEALS.FRM", "dbcVehicles_CloseUp");
    vehicleListInStock_ = false;
    lm::Trap([this] {
        if (!Data1->database())
            return;
        const QString typed = dbcVehicles->currentText();
        const deals::VehicleQuery q = deals::DealVehicles(lm::Form<frmInfo>()->companyValue(), typed,
                                                          labStkTrade(1)->text(), labStkTrade(2)->text());
        dbcVehicles->setRowSource(Data1->database(), q.sql, q.params, QStringLiteral("StkNum"),
                                  QStringLiteral("StkNum"));
        if (dbcVehicles->currentText() != typed)
            dbcVehicles->setEditText(typed);
    });
}

bool frmDeals::pickedVehicleInStock(const QString& stock)
{
    if (!Data1->hasCurrentRow() || Locked)
        return true;
    // The deal's own vehicle is no pick from the stock.
    if (stock == Data1->recordset()->value(QStringLiteral("Stock#")).toString().trimmed())
        return true;
    bool inStock = true;
    lm::Skip([&] { inStock = deals::VehicleInStock(*Data1->database(), lm::Form<frmInfo>()->companyValue(), stock); });
    if (inStock)
        return true;
    // The box goes back to the deal's vehicle, and the list is read again
    // around it, before the notice: the box's leaving for the notice then
    // keeps the deal's vehicle. The next drop reads the stock as it is then.
    lm::Trap([this] {
        dbcVehicles->setEditText(labStk->text());
        dbcVehicles_CloseUp();
        if (labStk->text().trimmed() == Data1->recordset()->value(QStringLiteral("Stock#")).toString().trimmed())
            showStored({dbcVehicles});
    });
    lm::Trap([&] { lm::throwDbError(lm::dbErrChangedElsewhere, deals::VehicleLeftStockText(stock)); });
    return false;
}

void frmDeals::dbcVehicles_Click()
{
    lm::ProcScope scope("DEALS.FRM", "dbcVehicles_Click");
    // The list was read when it dropped down; another workstation may have
    // sold the vehicle picked since.
    if (vehicleListInStock_) {
        const QString picked = dbcVehicles->currentText().trimmed();
        if (!pickedVehicleInStock(picked))
            return;
        pickedInStock_ = picked;
    }
    labStk->setText(dbcVehicles->currentText());
    Show_Reminder(1);
    lm::Skip([this] { txtMiles(0)->setFocus(); });
}

void frmDeals::dbcVehicles_LostFocus()
{
    lm::ProcScope scope("DEALS.FRM", "dbcVehicles_LostFocus");
    if (Locked || !Data1->hasCurrentRow())
        return;
    // Refused, the deal keeps the vehicle it had.
    if (!ChecksPass()) {
        lm::Trap([this] {
            showStored({labStk});
            // The list is built around the stock number before the box shows it.
            dbcVehicles->setEditText(labStk->text());
            dbcVehicles_CloseUp();
            showStored({dbcVehicles});
            showVehicleSlot(0, labStk->text());
        });
        return;
    }
    lm::Trap([this] {
        // "NONE" (or nothing) is how the box shows the id 0: the deal keeps "0".
        // Blanks typed around a stock number are no part of it.
        const QString shown = dbcVehicles->currentText().trimmed();
        const QString stock = inventory::NoVehicleStock(shown) ? QStringLiteral("0") : shown;
        if (dbcVehicles->currentText() != shown)
            dbcVehicles->setEditText(shown);
        labStk->setText(stock);
        // The value follows the text when the company has that vehicle; the
        // label carries the number either way.
        if (dbcVehicles->BoundText().toString() != stock) {
            dbcVehicles_CloseUp();
            if (dbcVehicles->findText(stock) >= 0)
                dbcVehicles->setBoundText(stock);
        }
        SaveDeal();
    });
    InStockOnly = false;
}

void frmDeals::txtMiles_LostFocus(int slot)
{
    // Only the sold vehicle's miles go back to the vehicle; a trade's are
    // recorded with the trade itself.
    if (slot != 0)
        return;
    // Left for OK or Billing>>, the button writes them first and stays on a
    // refusal, rather than the editor closing under the notice.
    QWidget* next = QApplication::focusWidget();
    if (next == cmddone(0) || next == cmddone(1))
        return;
    saveMiles();
}

bool frmDeals::saveMiles()
{
    // At the program's end the shared form that writes them may be gone.
    if (Locked || loading_ || !milesRead_ || !core::SharedForm())
        return true;
    const QString stock = labStk->text().trimmed();
    const QString typed = txtMiles(0)->text();
    // Left as read, nothing is written: the figure shown may be older than
    // another workstation's.
    if (stock.isEmpty() || stock == QLatin1String("0") || typed.trimmed() == milesRead_->trimmed())
        return true;
    // The refusal's notice takes the focus from the box, whose leaving would
    // write the same figure again: that write is the one being refused, untold.
    if (savingMiles_)
        return false;
    const QScopedValueRollback<bool> saving(savingMiles_, true);
    frmInfo* info = lm::Form<frmInfo>();
    const bool kept = lm::TrapRefusable([&] {
        try {
            deals::DealRows(infosteps::Opened(info->mainDb()), infosteps::Opened(info->sysDb()), info->companyValue())
                .Change_Miles(stock, typed, *milesRead_);
        } catch (const lm::RuntimeError& e) {
            if (!lm::IsRefusedForOthers(e.number()))
                throw;
            // Refused: the box shows the vehicle as stored, the figure to
            // type over next; a vehicle gone has no figure. The rest of the
            // screen shows the deal as stored too, and the close that wrote
            // Miles Out first writes nothing typed after it. The notice says
            // what the deal's saves kept before.
            showVehicleSlot(0, labStk->text());
            if (!milesRead_)
                txtMiles(0)->clear();
            showStoredDeal();
            const QString saved = savedSoFar(false);
            if (!saved.isEmpty())
                lm::throwRefusalSaving(e, saved);
            throw;
        }
    });
    lm::Skip([info] {
        if (info->Data12->recordset())
            info->Data12->Refresh();
    });
    if (kept) {
        milesRead_ = typed;
        milesWritten_ = true;
    }
    return kept;
}

void frmDeals::cmdV_Opts_Click(int button)
{
    const deals::VehicleMenu plan =
        deals::PlanVehicleMenu(button, labStatus->text() == QLatin1String("Delivered"),
                               dbcVehicles->BoundText().toString(), labStkTrade(1)->text(), labStkTrade(2)->text());
    lmbas::MenuSlot = plan.slot;
    if (plan.slot == 0) {
        mnuAddVehicle->setEnabled(plan.add);
        mnuEditVehicle->setEnabled(plan.edit);
        mnuVehicleDMV->setEnabled(plan.dmv);
        popUp(mnuPurchase, cmdV_Opts(button));
        return;
    }
    mnuAddTrade->setEnabled(plan.add);
    mnuEditTrade->setEnabled(plan.edit);
    mnuDeleteTrade->setEnabled(plan.remove);
    mnuTradeDMV->setEnabled(plan.dmv);
    popUp(mnuTrade, cmdV_Opts(button));
}

void deals::VehicleCombo::showPopup()
{
    emit DropDown();
    lm::DataCombo::showPopup();
}
