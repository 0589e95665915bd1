#include "inventory/invedit.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/expenses.h"
#include "inventory/hist.h"
#include "inventory/invedit_vin.h"
#include "inventory/invent_query.h"
#include "inventory/invent_rules.h"
#include "inventory/vehdata.h"
#include "inventory/vehiclefiles.h"
#include "inventory/vinbas.h"
#include "platform/basic.h"
#include "platform/db/dbsave.h"
#include "platform/db/recordset.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kFormName = QStringLiteral("frmInvEdit");
const char kModule[] = "INVEDIT.FRM";

bool securityOn() { return lmbas::SecurityOn == -1; }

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

frmInvEdit::frmInvEdit()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Inventory"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Data1, this);
    const auto text = [this](lm::BoundTextBox*& box, const char* name, const char* field, int length) {
        box = new lm::BoundTextBox(this);
        box->setObjectName(QLatin1String(name));
        box->setDataSource(Data1, QLatin1String(field));
        box->setMaxLength(length);
    };
    const auto list = [this](lm::BoundComboBox*& combo, const char* name, const char* field, const QStringList& items) {
        combo = new lm::BoundComboBox(this);
        combo->setObjectName(QLatin1String(name));
        combo->addItems(items);
        combo->setDataSource(Data1, QLatin1String(field));
    };
    text(txtStock, "txtStock", "StkNum", 10);
    // The number ties the vehicle to its deal and rows; it is changed only
    // where the duplicate test guards it (the inventory list).
    txtStock->setReadOnly(true);
    txtStock->setFocusPolicy(Qt::NoFocus);
    text(txtVin, "txtVin", "VIN", 17);
    text(txtYear, "txtYear", "Year", 4);
    text(txtMake, "txtMake", "Make", 15);
    text(txtModel, "txtModel", "Model", 15);
    text(txtType, "txtType", "Type", 15);
    text(txtColor, "txtColor", "Color", 15);
    list(cboCar, "cboCar", "CarTrk", inventory::VehicleTypes());
    list(cboTrans, "cboTrans", "Trans", inventory::Transmissions().mid(0, 5));
    list(cboNU, "cboNU", "N/U", {QStringLiteral("USED"), QStringLiteral("NEW")});
    list(cboGas, "cboGas", "Fuel",
         {QStringLiteral("GAS"), QStringLiteral("DIESEL"), QStringLiteral("ELECTRIC"), QStringLiteral("OTHER")});
    cboGas->setEditable(true);
    list(cboRetail, "cboRetail", "Ret/Wsl", {QStringLiteral("RETAIL"), QStringLiteral("WHOLESALE")});
    text(txtDoors, "txtDoors", "Doors", 1);
    text(txtCyls, "txtCyls", "Cylinders", 2);
    text(txtPass, "txtPass", "Pass", 2);
    text(txtMilesIn, "txtMilesIn", "OrigMiles", 6);
    text(txtMiles, "txtMiles", "Miles", 6);
    text(txtDOM, "txtDOM", "DOM", 5);
    txtDOM->setToolTip(QStringLiteral("Date of Manufacture"));
    text(txtPrevTitle, "txtPrevTitle", "PrevTitle", 20);
    text(txtTtlState, "txtTtlState", "TitleState", 2);
    auto* fraTitle = new QGroupBox(QStringLiteral("Title"), this);
    LM_NEW(chkTMU, fraTitle)->setText(QStringLiteral("TMU"));
    chkTMU->setDataSource(Data1, QStringLiteral("TMU"));
    chkTMU->setToolTip(QStringLiteral("True Mileage Unknown?"));
    LM_NEW(chkSalvage, fraTitle)->setText(QStringLiteral("Salvage"));
    chkSalvage->setDataSource(Data1, QStringLiteral("Salvage"));
    chkSalvage->setToolTip(QStringLiteral("Salvage vehicle?"));
    LM_NEW(chkExcess, fraTitle)->setText(QStringLiteral("Excess Mi."));
    chkExcess->setDataSource(Data1, QStringLiteral("ExcessMiles"));
    chkExcess->setToolTip(QStringLiteral("Miles exceeds mechanical limits of odometer."));
    lm::HBox(fraTitle, {chkTMU, chkSalvage, chkExcess});
    LM_NEW(dteStkDate, this)->setDataSource(Data1, QStringLiteral("StkDate"));
    text(Text1, "Text1", "Options", 50);
    LM_NEW(labMemo, QStringLiteral("MEMO"), this)->setCursor(Qt::PointingHandCursor);
    labMemo->installEventFilter(this);
    text(txtACV, "txtACV", "ACV", 12);
    LM_NEW(labAdjust, this)->setDataSource(Data1, QStringLiteral("CostAdjust"));
    labAdjust->setFrameShape(QFrame::Panel);
    labAdjust->setFrameShadow(QFrame::Sunken);
    text(txtPack, "txtPack", "Pack", 6);
    text(txtRetail, "txtRetail", "Retail", 12);
    LM_NEW(txtCost, this)->setReadOnly(true);
    txtCost->setFocusPolicy(Qt::NoFocus);
    LM_NEW(txtAge, this)->setReadOnly(true);
    txtAge->setFocusPolicy(Qt::NoFocus);
    LM_NEW(chkDetail, QStringLiteral("DETAILS"), this);
    LM_NEW(cmdHist, QStringLiteral("&Expenses"), this);
    LM_NEW(cmdDetails, QStringLiteral("Details"), this);
    cmdDetails->setEnabled(false);
    txtVin->installEventFilter(this);
    lm::AddElements(cmdDone, 0, {"&Ok", "&Cancel"}, this);
    for (QPushButton* b : {cmdHist, cmdDetails, cmdDone(Ok), cmdDone(Cancel)})
        b->setAutoDefault(false);

    QGridLayout* grid = lm::Grid(nullptr, {{"Stock #", txtStock, "Stock Date", dteStkDate, "Age", txtAge, nullptr, chkDetail},
                                           {"V.I.N. #", lm::Cell(txtVin, 3), nullptr, cmdDetails},
                                           {"Year", txtYear, "Make", txtMake, "Model", txtModel},
                                           {"Body Type", txtType, "Color", txtColor, "Vehicle Type", cboCar},
                                           {"Transmission", cboTrans, "New / Used", cboNU, "Fuel Type", cboGas},
                                           {"Retail / Whsl", cboRetail, "Doors", txtDoors, "Cyls", txtCyls},
                                           {"Pass", txtPass, "Miles (In)", txtMilesIn, "Miles (Out)", txtMiles},
                                           {"D.O.M.", txtDOM, "Previous Title#", txtPrevTitle, "State", txtTtlState},
                                           {labMemo, lm::Cell(Text1, 3), lm::Cell(fraTitle, 4)},
                                           {"ACV", txtACV, "Cost Adjust", labAdjust, "Pack", txtPack, "Total Cost", txtCost},
                                           {"Retail", txtRetail}});
    inventory::RoomForDescriptions({dteStkDate, txtMake, txtModel, txtType, txtColor, txtPrevTitle, txtCost});
    // The cover lies over the cost row only; the retail price stays in view.
    panCover = new QFrame(this);
    panCover->setObjectName(QStringLiteral("panCover"));
    panCover->setFrameShape(QFrame::Panel);
    panCover->setFrameShadow(QFrame::Raised);
    panCover->setAutoFillBackground(true);
    grid->addWidget(panCover, 9, 0, 1, 8);
    panCover->raise();
    lm::VBox(this, {grid, lm::Item::Stretch(),
                    lm::ButtonRow({cmdHist, cmdDone(Ok), cmdDone(Cancel)}, lm::Align::Right)});

    // Enter walks the 24 input fields and wraps to the first.
    const QList<QWidget*> order{txtVin,     txtYear,   txtMake,      txtModel,    txtType,    txtColor,
                                cboCar,     cboTrans,  cboNU,        cboGas,      cboRetail,  txtDoors,
                                txtCyls,    txtPass,   txtMilesIn,   txtMiles,    txtDOM,     txtPrevTitle,
                                txtTtlState, dteStkDate, Text1,      txtACV,      txtPack,    txtRetail};
    lm::EnterOrder enter = lm::EnterOrder::inOrder(order);
    enter.wrap(0, 23, 0);
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(enter)
        .keys({txtPack, txtRetail, txtPass, txtYear, txtMiles, txtMilesIn, txtDOM, txtDoors, txtACV, txtCyls},
              lm::KeyRule::Numeric)
        .keys({cboCar, cboNU, cboRetail, cboTrans}, lm::KeyRule::NoTyping);

    connect(cmdHist, &QPushButton::clicked, this, [this] { cmdHist_Click(); });
    connect(txtVin, &QLineEdit::textChanged, this,
            [this] { cmdDetails->setEnabled(inventory::DetailsEnabled(txtVin->text())); });
    connect(cmdDetails, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
    connect(cmdDone(Ok), &QPushButton::clicked, this, [this] { cmdDone_Click(Ok); });
    connect(cmdDone(Cancel), &QPushButton::clicked, this, [this] { cmdDone_Click(Cancel); });
    connect(chkDetail, &QCheckBox::toggled, this, [this](bool on) { panCover->setVisible(!on); });
    for (lm::BoundTextBox* box : {txtACV, txtPack})
        connect(box, &QLineEdit::textChanged, this, [this] { computeCost(); });
    connect(labAdjust, &lm::BoundLabel::Change, this, [this] { computeCost(); });
    connect(dteStkDate, &QLineEdit::textChanged, this, [this] { computeAge(); });
    connect(txtMilesIn, &QLineEdit::editingFinished, this, [this] {
        if (lm::Val(txtMiles->text()) == 0)
            txtMiles->setText(txtMilesIn->text());
    });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] { Data1->setDatabaseName(lmbas::MainDBPath); });
    lm::Trap([this] {
        const QString details =
            lm::GetSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Details"), QStringLiteral("1"));
        chkDetail->setChecked(lm::Val(details) == 1);
        panCover->setVisible(!chkDetail->isChecked());
    });
}

frmInvEdit::~frmInvEdit() = default;

bool frmInvEdit::rowCurrent() const { return Data1->recordset() && Data1->recordset()->hasCurrentRow(); }

void frmInvEdit::Set_Car(const QString& stock, int stockType)
{
    lm::ProcScope scope(kModule, "Set_Car");
    lmbas::CallerForm = kFormName;
    m_stock = stock;
    frmInfo* info = lm::Form<frmInfo>();
    lm::Trap([&] {
        Data1->setRecordSource(QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? and [StkNum] = ?"),
                               {info->companyValue(), stock});
        Data1->Refresh();
    });
    QString caption;
    if (!rowCurrent()) {
        caption = QStringLiteral("Add New Inventory Record");
        lm::Trap([&] {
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
    if (rowCurrent())
        caption += statusSuffix(int(lm::Val(Data1->recordset()->value(QStringLiteral("InventType")).toString())));
    if (lmbas::CurrentUser.Inventory == 2) {
        caption += QStringLiteral("... [Read Only]");
        lmbas::Lock_Controls(this);
    }
    setWindowTitle(caption);
    if (securityOn() && lmbas::CurrentUser.HideCost == 1) {
        chkDetail->setChecked(false);
        chkDetail->hide();
        panCover->show();
    } else {
        panCover->setVisible(!chkDetail->isChecked());
    }
    computeCost();
    computeAge();
}

void frmInvEdit::VinChk()
{
    inventory::VinBoxes boxes{txtVin->text(), txtYear->text()};
    const bool correct = inventory::VinChk(boxes);
    if (boxes.txtVin != txtVin->text())
        txtVin->setText(boxes.txtVin);
    if (correct)
        txtVin->setFocus();
}

void frmInvEdit::txtVin_LostFocus()
{
    inventory::DecodeIntoBoxes({txtVin, txtYear, txtMake, txtModel, txtType, txtCyls, txtDoors});
}

void frmInvEdit::cmdDetails_Click()
{
    frmVehData::ShowFor(txtVin->text());
    txtVin->setFocus();
}

void frmInvEdit::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmInvEdit::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    lm::Trap([this] {
        labMemo->setText(lm::GetSetting(lmbas::AppName, QStringLiteral("Inventory Editor"), QStringLiteral("MemoCap"),
                                        QStringLiteral("MEMO")));
    });
}

bool frmInvEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == labMemo && e->type() == QEvent::MouseButtonRelease)
        labMemo_Click();
    if (watched == txtVin && e->type() == QEvent::FocusOut)
        txtVin_LostFocus();
    return QDialog::eventFilter(watched, e);
}

void frmInvEdit::computeCost()
{
    if (!rowCurrent())
        return;
    txtCost->setText(inventory::TotalCost(txtACV->text(), labAdjust->text(), txtPack->text()));
}

void frmInvEdit::computeAge()
{
    if (!rowCurrent())
        return;
    lm::Trap([this] {
        QString date = dteStkDate->text();
        lmbas::Get_Age(1, date, lm::Form<frmInfo>()->Get_DelDate(m_stock), txtAge);
    });
}

void frmInvEdit::labMemo_Click()
{
    lm::ProcScope scope(kModule, "labMemo_Click");
    const QString answer =
        lm::InputBox(QStringLiteral("Enter the new caption for this label?"), QStringLiteral("Caption Change"), labMemo->text());
    if (const auto caption = inventory::MemoCaption(answer))
        labMemo->setText(*caption);
}

void frmInvEdit::saveRow()
{
    lm::Trap([this] {
        if (!rowCurrent())
            return;
        lm::DB_Save(this, Data1, QStringLiteral("Inventory"));
        Data1->UpdateRecord();
    });
}

void frmInvEdit::cmdHist_Click()
{
    lm::ProcScope scope(kModule, "cmdHist_Click");
    if (!inventory::MayOpenExpenses(securityOn(), lmbas::CurrentUser.VehicleHistory, lmbas::CurrentUser.HideCost)) {
        lmbas::No_AccessMsg();
        return;
    }
    lmbas::CurrentStkNum = txtStock->text();
    saveRow();
    lm::Trap([this] {
        lm::Recordset* rs = Data1->recordset();
        if (lmbas::CurrentStkNum != QLatin1String("0") && rs && rs->RecordCount() > 0)
            rs->FindFirst({{QStringLiteral("StkNum"), lmbas::CurrentStkNum}});
    });
    lm::ShowModal<frmHist>();
}

void frmInvEdit::cmdDone_Click(int index)
{
    if (index == Cancel) {
        lm::Trap([this] { Data1->UpdateControls(); });
        m_cancelled = true;
    }
    lm::Unload(this);
}

bool frmInvEdit::queryUnload(lm::UnloadMode)
{
    lm::ProcScope scope(kModule, "Form_Unload");
    if (!m_cancelled && rowCurrent() && Data1->anyChanged())
        saveRow();
    lm::Trap([this] {
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Inventory Editor"), QStringLiteral("MemoCap"), labMemo->text());
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Inventory"), QStringLiteral("Details"),
                        chkDetail->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    return true;
}

void frmInvEdit::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}

void frmInvEdit::closeEvent(QCloseEvent* e)
{
    e->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

void frmInvEdit::reject() { lm::Unload(this, lm::UnloadMode::User); }
