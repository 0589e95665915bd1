/*
 * Builds and drives the single-page inventory editor on top of VehicleEditor. The constructor lays
 * out the boxes, sets the Enter order and key rules, and reads the Details setting; Set_Car then
 * opens the vehicle, or adds it, before the form is shown. OK and the close box both save through
 * saveChanges, which writes the row only when a box changed and otherwise still checks that the
 * vehicle exists. Cancel sets m_cancelled so that queryUnload writes nothing. On unload the
 * Details check box goes back to the setting the constructor read.
 */
#include "inventory/invedit.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/expenses.h"
#include "inventory/hist.h"
#include "inventory/invedit_vin.h"
#include "inventory/vehiclefiles.h"
#include "platform/basic.h"
#include "platform/db/recordset.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/settings.h"
#include "platform/trappedevents.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kFormName = QStringLiteral("frmInvEdit");
const char kModule[] = "INVEDIT.FRM";

// Caption suffix by inventory status; any other status adds nothing to the title.
QString statusSuffix(int status)
{
    switch (status) {
    case inventory::Incoming: return QStringLiteral(" (Incoming Unit) ");
    case inventory::InStock: return QStringLiteral(" (In-Stock Unit) ");
    case inventory::Delivered: return QStringLiteral(" (Delivered Unit) ");
    default: return QString();
    }
}

} // namespace

frmInvEdit::frmInvEdit() : VehicleEditor(kFormName, kModule, QStringLiteral("Inventory"))
{
    using B = Box;
    makeBoxes(this, {B::Stock,     B::Vin,          B::Year,       B::Make,         B::Model,      B::BodyType,
                     B::Color,     B::VehicleType,  B::Transmission, B::NewUsed,    B::Fuel,       B::RetailWholesale,
                     B::Doors,     B::Cylinders,    B::Passengers, B::MilesIn,      B::Miles,      B::Manufactured,
                     B::PrevTitle, B::TitleState,   B::Title,      B::StockDate,    B::Memo,       B::ACV,
                     B::CostAdjust, B::Pack,        B::Retail,     B::Cost,         B::Age});
    // Stock numbers typed here are held to 10 characters.
    txtStock->setMaxLength(10);
    LM_NEW(chkDetail, QStringLiteral("DETAILS"), this);
    LM_NEW(cmdHist, QStringLiteral("&Expenses"), this);
    makeBoxes(this, {B::Details});
    lm::AddElements(cmdDone, 0, {"&Ok", "&Cancel"}, this);
    // No button takes Enter as the default, because the entry rules use Enter to move between
    // fields.
    for (QPushButton* b : {cmdHist, cmdDone(Ok), cmdDone(Cancel)})
        b->setAutoDefault(false);

    QGridLayout* grid = lm::Grid(nullptr, {{"Stock #", txtStock, "Stock Date", dteStkDate, "Age", txtAge, nullptr, chkDetail},
                                           {"V.I.N. #", lm::Cell(txtVin, 3), nullptr, cmdDetails},
                                           {"Year", txtYear, "Make", txtMake, "Model", txtModel},
                                           {"Body Type", txtType, "Color", txtColor, "Vehicle Type", cboCar},
                                           {"Transmission", cboTrans, "New / Used", cboNU, "Fuel Type", cboGas},
                                           {"Retail / Whsl", cboRetail, "Doors", txtDoors, "Cyls", txtCyls},
                                           {"Pass", txtPass, "Miles (In)", txtMilesIn, "Miles (Out)", txtMiles},
                                           {"D.O.M.", txtDOM, "Previous Title#", txtPrevTitle, "State", txtTtlState},
                                           {labMemo, lm::Cell(Text1, 3), lm::Cell(titleFrame(), 4)},
                                           {"ACV", txtACV, "Cost Adjust", labAdjust, "Pack", txtPack, "Total Cost", txtCost},
                                           {"Retail", txtRetail}});
    finishBoxes(this, grid, 9);
    lm::VBox(this, {grid, lm::Item::Stretch(),
                    lm::ButtonRow({cmdHist, cmdDone(Ok), cmdDone(Cancel)}, lm::Align::Right)});

    // Enter walks the 24 input fields and wraps to the first.
    const QList<QWidget*> order{txtVin,     txtYear,   txtMake,      txtModel,    txtType,    txtColor,
                                cboCar,     cboTrans,  cboNU,        cboGas,      cboRetail,  txtDoors,
                                txtCyls,    txtPass,   txtMilesIn,   txtMiles,    txtDOM,     txtPrevTitle,
                                txtTtlState, dteStkDate, Text1,      txtACV,      txtPack,    txtRetail};
    // txtStock and txtAge are left out of the order, so Enter never stops on them.
    lm::EnterOrder enter = lm::EnterOrder::inOrder(order);
    enter.wrap(0, 23, 0);
    passOverCover(enter, order);
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(enter)
        .keys({txtPack, txtRetail, txtPass, txtYear, txtMiles, txtMilesIn, txtDOM, txtDoors, txtACV, txtCyls},
              lm::KeyRule::Numeric)
        .keys({cboCar, cboNU, cboRetail, cboTrans}, lm::KeyRule::NoTyping);

    connect(cmdHist, &QPushButton::clicked, this, [this] { cmdHist_Click(); });
    connect(cmdDone(Ok), &QPushButton::clicked, this, [this] { cmdDone_Click(Ok); });
    connect(cmdDone(Cancel), &QPushButton::clicked, this, [this] { cmdDone_Click(Cancel); });
    // Checking DETAILS uncovers the cost figures, and unchecking covers them.
    connect(chkDetail, &QCheckBox::toggled, this, [this](bool on) { coverCosts(!on); });

    lm::ProcScope scope(kModule, "Form_Load");
    // Each load step runs in its own Trap, so a failure in one does not skip the others.
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] { Data1->setDatabaseName(lmbas::MainDBPath); });
    lm::Trap([this] {
        const QString details =
            lm::GetSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Details"), QStringLiteral("1"));
        // The default "1" shows details on first use; any other stored value starts with the costs
        // covered.
        chkDetail->setChecked(lm::Val(details) == 1);
        coverCosts(!chkDetail->isChecked());
    });
}

frmInvEdit::~frmInvEdit() = default;

void frmInvEdit::Set_Car(const QString& stock, int stockType)
{
    lm::ProcScope scope(kModule, "Set_Car");
    // Set before the vehicle is opened, so this form is the caller during the steps below.
    lmbas::CallerForm = kFormName;
    if (!openVehicle(stock))
        return;
    QString caption;
    // No row for the stock: it is added at once with the given stock type and the pack from the
    // info form's pack box. Data1 is then refreshed to show it.
    if (!hasVehicle()) {
        caption = QStringLiteral("Add New Inventory Record");
        lm::Trap([&] {
            frmInfo* info = lm::Form<frmInfo>();
            inventory::NewVehicle values;
            values.inventType = stockType;
            values.pack = lm::Currency::fromVal(info->txtPack->text());
            inventory::VehicleFiles(info->mainDb(), info->sysDb(), info->companyValue()).AddVehicle(stock, values);
            Data1->Refresh();
        });
        // The row is stored already: there is nothing left to cancel.
        cmdDone(Cancel)->setEnabled(false);
    } else {
        caption = QStringLiteral("Edit Inventory Record");
    }
    // Checked again because the add may have failed; only a row that now exists gets a status
    // suffix.
    if (hasVehicle())
        caption += statusSuffix(inventType());
    // An Inventory right of 2 makes the editor read-only.
    if (lmbas::CurrentUser.Inventory == 2) {
        caption += QStringLiteral("... [Read Only]");
        lockControls();
    }
    setWindowTitle(caption);
    // With security on and HideCost 1, the cover is forced and the check box hidden, so the user
    // cannot uncover costs. Unchecking it here also fires its toggled handler.
    if (securityOn() && lmbas::CurrentUser.HideCost == 1) {
        chkDetail->setChecked(false);
        chkDetail->hide();
        coverCosts(true);
    } else {
        coverCosts(!chkDetail->isChecked());
    }
    // Cost and age are computed only once the row and the cover are settled.
    computeCost();
    computeAge();
}

void frmInvEdit::VinChk()
{
    inventory::VinBoxes boxes{txtVin->text(), txtYear->text()};
    const bool correct = inventory::VinChk(boxes);
    if (boxes.txtVin != txtVin->text())
        txtVin->setText(boxes.txtVin);
    // correct is true only when the user answered Yes to fixing a failed VIN.
    if (correct)
        txtVin->setFocus();
}

void frmInvEdit::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    showMemoCaption();
}

bool frmInvEdit::saveChanges()
{
    // A vehicle deleted on another workstation leaves nothing to save: the
    // save that met it has told the user.
    if (!hasVehicle() || vehicleGone())
        return true;
    // Unchanged, the vehicle is still looked for, so its deletion is told.
    const bool stored = Data1->anyChanged() ? storeVehicle() : storeRows({{Data1, QStringLiteral("the vehicle")}});
    // A vehicle found deleted counts as saved, so the editor can still close.
    return stored || vehicleGone();
}

void frmInvEdit::cmdHist_Click()
{
    lm::ProcScope scope(kModule, "cmdHist_Click");
    if (!inventory::MayOpenExpenses(securityOn(), lmbas::CurrentUser.VehicleHistory, lmbas::CurrentUser.HideCost)) {
        lmbas::No_AccessMsg();
        return;
    }
    lmbas::CurrentStkNum = txtStock->text();
    // The vehicle is written before the expense history opens; a failed write keeps the history
    // closed.
    if (!storeVehicle())
        return;
    lm::Trap([this] {
        lm::Recordset* rs = Data1->recordset();
        // Repositions Data1 on the stock, unless the stock is "0" or the recordset is empty.
        if (lmbas::CurrentStkNum != QLatin1String("0") && rs && rs->RecordCount() > 0)
            rs->FindFirst({{QStringLiteral("StkNum"), lmbas::CurrentStkNum}});
    });
    lm::ShowModal<frmHist>();
}

void frmInvEdit::cmdDone_Click(int index)
{
    if (index == Cancel) {
        lm::Trap([this] { Data1->UpdateControls(); });
        // Makes queryUnload skip its save for this close.
        m_cancelled = true;
    } else {
        // The ClosingSave scope covers only this save, not the unload that follows it.
        const lm::ClosingSave asked;
        if (!saveChanges())
            return; // a save that failed leaves the editor open with every edit in it
    }
    lm::Unload(this);
}

bool frmInvEdit::queryUnload(lm::UnloadMode mode)
{
    lm::ProcScope scope(kModule, "Form_Unload");
    // The close box is OK: it too stays open when the row could not be written.
    {
        const lm::ClosingSave asked(mode == lm::UnloadMode::User);
        // A failed save blocks only a close by the user; other unload modes close anyway.
        if (!m_cancelled && !saveChanges() && mode == lm::UnloadMode::User)
            return false;
    }
    keepMemoCaption();
    lm::Trap([this] {
        // Written as "1" or "0", the same form the constructor reads back.
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Details"),
                        chkDetail->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    return true;
}
