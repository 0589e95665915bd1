// The deal editor's option menus: adding, editing and removing the buyers,
// vehicles, trade-ins, vendors and invoice memo of the deal through the
// record editors, a vehicle's DMV control number, and the fee captions.
#include "deals/dealedit.h"

#include "core/activecompany.h"
#include "core/customerlist.h"
#include "platform/db/picklist.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/deal_links.h"
#include "deals/dealedit_hooks.h"
#include "deals/dealrecord.h"
#include "inventory/invedit.h"
#include "inventory/invent_rules.h"
#include "platform/basic.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/database.h"
#include "platform/db/datacontrol.h"
#include "platform/db/dberror.h"
#include "platform/db/ownercheck.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "records/e_cust.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace {

QAction* entry(QMenu* menu, const char* caption, const char* name)
{
    return lm::Named(menu->addAction(QString::fromUtf8(caption)), name);
}

QMenu* menuOf(QWidget* parent, const char* title, const char* name)
{
    return lm::Named(new QMenu(QString::fromUtf8(title), parent), name);
}

bool noVehicle(const QString& stock)
{
    const QString s = stock.trimmed();
    return s.isEmpty() || s == QLatin1String("0");
}

// While security is on, an entry that writes another screen's records needs
// that screen's right in full: read-only is refused as no access is, before
// anything is begun.
bool fullRight(int flag)
{
    if (lmbas::SecurityOn != 0 && flag != 1) {
        lmbas::No_AccessMsg();
        return false;
    }
    return true;
}

bool mayAddVehicles() { return fullRight(lmbas::CurrentUser.Inventory); }
bool mayKeepDmvBook() { return fullRight(lmbas::CurrentUser.DealRecords); }
// Customers, vendors and invoice memos are the System Data screen's records.
bool mayKeepSystemData() { return fullRight(lmbas::CurrentUser.SystemData); }

// A new stock number for the active company, asked as the inventory list asks it.
QString newStockNumber()
{
    frmInfo* info = lm::Form<frmInfo>();
    return deals::AskNewStockNumber(core::ActiveCompanyId() == 0, info->txtLastStk->text(),
                                    [info](const QString& stock) { return info->Dup_Stk(stock) != 0; });
}

void recordLastStock(const QString& stock)
{
    lm::Trap([&] {
        frmInfo* info = lm::Form<frmInfo>();
        info->txtLastStk->setText(stock);
        info->Data5->UpdateRecord();
    });
}

} // namespace

void frmDeals::buildMenus()
{
    mnuBuyers = menuOf(this, "Options", "mnuBuyers");
    mnuAddBuyer = entry(mnuBuyers, "&Add New Buyer Record", "mnuAddBuyer");
    mnuEditBuyer = entry(mnuBuyers, "&Edit Buyer Record", "mnuEditBuyer");
    mnuRemoveBuyer = entry(mnuBuyers, "&Remove Buyer From Deal", "mnuRemoveBuyer");

    mnuPurchase = menuOf(this, "Purchase", "mnuPurchase");
    mnuAddVehicle = entry(mnuPurchase, "&Add New Vehicle Record", "mnuAddVehicle");
    mnuEditVehicle = entry(mnuPurchase, "&Edit Vehicle Record", "mnuEditVehicle");
    mnuVehicleDMV = entry(mnuPurchase, "&DMV Control Number", "mnuVehicleDMV");

    mnuTrade = menuOf(this, "Trade", "mnuTrade");
    mnuAddTrade = entry(mnuTrade, "&Add New Trade Record", "mnuAddTrade");
    mnuEditTrade = entry(mnuTrade, "&Edit Trade Record", "mnuEditTrade");
    mnuDeleteTrade = entry(mnuTrade, "&Delete Trade Record", "mnuDeleteTrade");
    mnuTradeDMV = entry(mnuTrade, "&DMV Control Number", "mnuTradeDMV");

    mnuVendors = menuOf(this, "Vendors", "mnuVendors");
    mnuAddVendor = entry(mnuVendors, "&Add New Vendor Record", "mnuAddVendor");
    mnuEditVendor = entry(mnuVendors, "&Edit Vendor Record", "mnuEditVendor");
    mnuRemoveVendor = entry(mnuVendors, "&Remove Vendor From Deal", "mnuRemoveVendor");

    mnuMemos = menuOf(this, "Memos", "mnuMemos");
    mnuAddMemo = entry(mnuMemos, "&Add New Invoice Memo", "mnuAddMemo");
    mnuEditMemo = entry(mnuMemos, "&Edit Invoice Memo", "mnuEditMemo");
    mnuUnlinkMemo = entry(mnuMemos, "&Un-Link Memo From Deal", "mnuUnlinkMemo");

    mnuCaptions = menuOf(this, "Captions", "mnuCaptions");
    mnuChangeCaption = entry(mnuCaptions, "C&hange Caption", "mnuChangeCaption");
    mnuRestoreCaption = entry(mnuCaptions, "Res&tore Default Captions", "mnuRestoreCaption");

    const std::pair<QAction*, void (frmDeals::*)()> handlers[] = {
        {mnuAddBuyer, &frmDeals::mnuAddBuyer_Click},       {mnuEditBuyer, &frmDeals::mnuEditBuyer_Click},
        {mnuRemoveBuyer, &frmDeals::mnuRemoveBuyer_Click}, {mnuAddVehicle, &frmDeals::mnuAddVehicle_Click},
        {mnuEditVehicle, &frmDeals::mnuEditVehicle_Click}, {mnuAddTrade, &frmDeals::mnuAddTrade_Click},
        {mnuEditTrade, &frmDeals::mnuEditTrade_Click},     {mnuDeleteTrade, &frmDeals::mnuDeleteTrade_Click},
        {mnuAddVendor, &frmDeals::mnuAddVendor_Click},     {mnuEditVendor, &frmDeals::mnuEditVendor_Click},
        {mnuRemoveVendor, &frmDeals::mnuRemoveVendor_Click}, {mnuAddMemo, &frmDeals::mnuAddMemo_Click},
        {mnuEditMemo, &frmDeals::mnuEditMemo_Click},       {mnuUnlinkMemo, &frmDeals::mnuUnlinkMemo_Click},
        {mnuChangeCaption, &frmDeals::mnuChangeCaption_Click},
        {mnuRestoreCaption, &frmDeals::mnuRestoreCaption_Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    connect(mnuVehicleDMV, &QAction::triggered, this, [this] { mnuDMV_Click(labStk->text()); });
    connect(mnuTradeDMV, &QAction::triggered, this,
            [this] { mnuDMV_Click(labStkTrade(lmbas::MenuSlot == 2 ? 2 : 1)->text()); });

    for (int i = deals::kFirstFeeCaption; i <= deals::kLastFeeCaption; ++i) {
        lab(i)->setToolTip(QStringLiteral("This caption can be changed by clicking on it."));
        deals::OnEvent(lab(i), [this, i](QEvent* e) {
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                lab_Click(i);
            return false;
        });
    }
}

void frmDeals::popUp(QMenu* menu, QWidget* button)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// ---- buyers

void frmDeals::refreshCustomers()
{
    lm::Trap([this] {
        lm::PickListModel* customers = core::BuyerTable();
        for (int i = 0; i < 3; ++i)
            dbcBuyers(i)->setPickList(customers);
    });
}

namespace {

// A co-buyer may take the buyer's address.
void offerBuyersAddress(int slot, const QString& buyerId)
{
    auto* editor = lm::Form<records::frmE_Cust>();
    if (slot > 0 && lm::Val(buyerId) > 0)
        editor->ShowCopyAddress(qlonglong(lm::Val(buyerId)));
    else
        editor->cmdCopy->hide();
}

} // namespace

void frmDeals::mnuAddBuyer_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuAddBuyer_Click");
    if (!mayKeepSystemData())
        return;
    const int slot = lmbas::MenuSlot;
    offerBuyersAddress(slot, labBID(0)->text());
    const std::optional<qlonglong> id = records::frmE_Cust::AddRecord(QStringLiteral("Add New Customer Record"));
    if (!id)
        return;
    refreshCustomers();
    lm::Trap([&] {
        dbcBuyers(slot)->setBoundText(*id);
        labBID(slot)->setText(QString::number(*id));
        if (slot == 0)
            labLName->setText(lm::Form<frmInfo>()->GetCustName(labBID(0)->text()));
    });
}

void frmDeals::mnuEditBuyer_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuEditBuyer_Click");
    if (!mayKeepSystemData())
        return;
    const int slot = lmbas::MenuSlot;
    const qlonglong id = qlonglong(lm::Val(labBID(slot)->text()));
    if (id == 0)
        return;
    offerBuyersAddress(slot, labBID(0)->text());
    records::frmE_Cust::EditRecord(id, QStringLiteral("Edit Customer Record"));
    refreshCustomers();
    lm::Trap([&] {
        lm::Form<frmInfo>()->Get_BuyerInfo(labBID(slot)->text(), labAddress(slot), labPhones(slot));
        if (slot == 0)
            labLName->setText(lm::Form<frmInfo>()->GetCustName(labBID(0)->text()));
    });
}

void frmDeals::mnuRemoveBuyer_Click()
{
    const int slot = lmbas::MenuSlot;
    labBID(slot)->setText(QStringLiteral("0"));
    dbcBuyers(slot)->setBoundText(0);
    if (slot == 0)
        labLName->setText(QString());
}

// ---- the vehicle sold and the trade-ins

void frmDeals::runVehicleEditor(const QString& stock, int stockType)
{
    lm::Form<frmInvEdit>()->Set_Car(stock, stockType);
    lm::ShowModal<frmInvEdit>();
}

void frmDeals::mnuAddVehicle_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuAddVehicle_Click");
    if (!mayAddVehicles() || !ChecksPass())
        return;
    const QString stock = newStockNumber();
    if (stock.isEmpty())
        return;
    recordLastStock(stock);
    lm::Form<frmInfo>()->UpdateDMV(stock, QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"),
                                   QStringLiteral("*"), QStringLiteral("*"));
    runVehicleEditor(stock, 1);
    lm::Trap([&] {
        labStk->setText(stock);
        dbcVehicles->setEditText(stock); // the list is built around the combo's text
        dbcVehicles_CloseUp();
        dbcVehicles->setBoundText(stock);
        SaveDeal();
    });
}

void frmDeals::mnuEditVehicle_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuEditVehicle_Click");
    if (!lmbas::Chk_Access(lmbas::CurrentUser.Inventory))
        return;
    const QString stock = dbcVehicles->currentText();
    runVehicleEditor(stock, 0);
    QString retail = VehRetail;
    soldVehicleRead(lm::Form<frmInfo>()->Get_VehData(stock, labYear(0), labMake(0), labModel(0), labVIN(0), labType(0),
                                                     labColor(0), txtMiles(0), retail, false));
}

void frmDeals::mnuAddTrade_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuAddTrade_Click");
    if (!mayAddVehicles())
        return;
    const int slot = lmbas::MenuSlot == 2 ? 2 : 1;
    const QString stock = newStockNumber();
    if (stock.isEmpty())
        return;
    recordLastStock(stock);
    // The buyer traded it in: the previous owner and the seller both.
    const QString buyer = dbcBuyers(0)->BoundText().toString();
    lm::Form<frmInfo>()->UpdateDMV(stock, QStringLiteral("*"), buyer, buyer, QStringLiteral("*"), QStringLiteral("*"));
    runVehicleEditor(stock, 0);
    labStkTrade(slot)->setText(stock);
}

void frmDeals::mnuEditTrade_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuEditTrade_Click");
    if (!lmbas::Chk_Access(lmbas::CurrentUser.Inventory))
        return;
    const int slot = lmbas::MenuSlot == 2 ? 2 : 1;
    const QString stock = labStkTrade(slot)->text();
    runVehicleEditor(stock, 0);
    QString retail = VehRetail;
    lm::Form<frmInfo>()->Get_VehData(stock, labYear(slot), labMake(slot), labModel(slot), labVIN(slot), labType(slot),
                                     labColor(slot), txtMiles(slot), retail, false);
}

void frmDeals::mnuDeleteTrade_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuDeleteTrade_Click");
    const int slot = lmbas::MenuSlot == 2 ? 2 : 1;
    const QString stock = labStkTrade(slot)->text();
    if (noVehicle(stock))
        return;
    frmInfo* info = lm::Form<frmInfo>();
    const QString refusal = deals::TradeDeleteRefusal(info->Veh_Status(stock), slot, labStkTrade(2)->text());
    if (!refusal.isEmpty()) {
        lm::MsgBox(refusal, lm::vbInformation, QStringLiteral("Note"));
        return;
    }
    // The trade-in is this deal's own; another deal naming it (it was sold
    // on, or traded on that one too) keeps it.
    const qlonglong deal = qlonglong(lm::Val(labDealNum->text()));
    if (info->Vehicle_Linked(stock, deal)) {
        inventory::TellVehicleLinked();
        return;
    }
    if (lm::MsgBox(QStringLiteral("Delete this trade-in record?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Delete Record"))
        != lm::vbYes)
        return;
    qlonglong keptFor = 0;
    {
        lm::Hourglass wait;
        keptFor = info->Vehicle_Delete(stock, deal);
    }
    if (keptFor != 0) {
        // Named by another deal since the question was asked.
        inventory::TellVehicleLinked();
        return;
    }
    lm::Hourglass wait;
    lm::Trap([&] {
        labStkTrade(slot)->setText(QStringLiteral("0"));
        const deals::VehicleQuery q =
            deals::DealVehicles(info->companyValue(), labStk->text(), labStkTrade(1)->text(), labStkTrade(2)->text());
        Data3->setRecordSource(q.sql, q.params);
        Data3->Refresh();
    });
    lm::Skip([] { lmbas::Transaction_Snd(); });
}

void frmDeals::mnuDMV_Click(const QString& stock)
{
    lm::ProcScope scope("INFO.FRM", "mnuDMV_Click");
    if (noVehicle(stock) || !mayKeepDmvBook())
        return;
    frmInfo* info = lm::Form<frmInfo>();
    // The DMV row is the vehicle's: none is made or written for a vehicle
    // another workstation has deleted since the slot showed it.
    const auto forVehicle = [&](const std::function<void()>& write) {
        return lm::TrapRefusable([&] {
            lm::WriteForOwner(*info->mainDb(), QStringLiteral("Inventory"),
                              {QStringLiteral("Co_Link"), QStringLiteral("StkNum")}, {info->companyValue(), stock}, write);
        });
    };
    if (!forVehicle([&] {
            info->UpdateDMV(stock, QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"),
                            QStringLiteral("*"));
        }))
        return;
    if (const std::optional<QString> number = deals::AskControlNumber(info->Control_Num(stock)))
        forVehicle([&] { info->Update_Control(stock, *number); });
}

// ---- vendors and the invoice memo

void frmDeals::mnuAddVendor_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuAddVendor_Click");
    if (!mayKeepSystemData() || !ChecksPass())
        return;
    const int slot = lmbas::MenuSlot;
    if (slot < 0 || slot >= deals::kVendorSlots)
        return;
    lm::Skip([&] { dbcVendors(slot)->setFocus(); });
    // The new vendor is of the slot's kind. Its row is written before the
    // editor opens, with no Cancel: however the editor is closed, the row
    // exists and the slot is linked to it.
    auto* editor = lm::Form<records::frmE_Vnd>();
    editor->StartNew();
    editor->ChooseKind(deals::VendorKindOfSlot(slot));
    qlonglong id = 0;
    if (!lm::Trap([&] { id = editor->WriteStarted(); })) {
        lm::Unload(editor);
        return;
    }
    editor->cmdDone(1)->setEnabled(false);
    editor->RunModal(QStringLiteral("Add Vendor Record"));
    lm::Trap([&] {
        SetVendorsCombos();
        dbcVendors(slot)->setBoundText(id);
        SaveDeal();
    });
}

void frmDeals::mnuEditVendor_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuEditVendor_Click");
    if (!mayKeepSystemData())
        return;
    const int slot = lmbas::MenuSlot;
    const qlonglong id = dbcVendors(slot)->BoundText().toLongLong();
    if (id == 0)
        return;
    records::frmE_Vnd::EditRecord(id, QStringLiteral("Edit Vendor Record"));
}

void frmDeals::mnuRemoveVendor_Click()
{
    if (!ChecksPass())
        return;
    const int slot = lmbas::MenuSlot;
    dbcVendors(slot)->setBoundText(0);
    dbcVendors(slot)->setEditText(QStringLiteral("NONE"));
    Remove_VendorVariables(slot);
    // What the link brought (a coverage, its premiums, a rate) leaves the
    // figures and the file with it.
    if (slot == deals::kBrokerSlot)
        Save_Coverage();
    GetPayment();
    lm::Trap([this] { SaveDeal(); });
}

void frmDeals::mnuAddMemo_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuAddMemo_Click");
    if (!mayKeepSystemData())
        return;
    // Written before the editor opens, with no Cancel: the memo exists and
    // is linked however the editor is closed.
    auto* editor = lm::Form<records::frmE_Inv>();
    editor->StartNew();
    qlonglong id = 0;
    if (!lm::Trap([&] { id = editor->WriteStarted(); })) {
        lm::Unload(editor);
        return;
    }
    editor->cmdDone(1)->setEnabled(false);
    editor->RunModal(QStringLiteral("Add New Invoice Memo"));
    refreshMemos();
    dbcMemo->setBoundText(id);
}

void frmDeals::mnuEditMemo_Click()
{
    lm::ProcScope scope("INFO.FRM", "mnuEditMemo_Click");
    if (!mayKeepSystemData())
        return;
    const qlonglong id = dbcMemo->BoundText().toLongLong();
    if (id == 0)
        return;
    records::frmE_Inv::EditRecord(id, QStringLiteral("Edit Invoice Memo"));
    refreshMemos();
}

void frmDeals::mnuUnlinkMemo_Click()
{
    // The memo itself stays for other deals.
    dbcMemo->setBoundText(0);
    dbcMemo->setEditText(QString());
}

// ---- fee captions

void frmDeals::lab_Click(int index)
{
    if (index < deals::kFirstFeeCaption || index > deals::kLastFeeCaption || Locked)
        return;
    lmbas::CaptionIndex = index;
    popUp(mnuCaptions, lab(index));
}

void frmDeals::setCaption(int index, const QString& caption)
{
    QString text = caption;
    // The set-up fee of the lease page always has a caption.
    if (index == deals::kLastFeeCaption && text.trimmed().isEmpty())
        text = DefaultCaption(index);
    lab(index)->setText(text);
    const int field = index - deals::kFirstFeeCaption + 1;
    if (field > deals::kBoundFeeCaptions)
        return;
    // The first six are shared by every deal.
    lm::Trap([&] {
        lm::Database::open(lmbas::SysDBPath)
            ->execute(QStringLiteral("Update [General] Set %1 = ?")
                          .arg(lm::Database::quoteName(QStringLiteral("Label%1").arg(field))),
                      {text});
        Data8->Refresh();
    });
}

void frmDeals::mnuChangeCaption_Click()
{
    const int index = lmbas::CaptionIndex;
    if (index < deals::kFirstFeeCaption || index > deals::kLastFeeCaption)
        return;
    if (const std::optional<QString> caption = deals::AskCaption(lab(index)->text()))
        setCaption(index, *caption);
}

void frmDeals::mnuRestoreCaption_Click()
{
    const int index = lmbas::CaptionIndex;
    if (index < deals::kFirstFeeCaption || index > deals::kLastFeeCaption)
        return;
    setCaption(index, DefaultCaption(index));
}
