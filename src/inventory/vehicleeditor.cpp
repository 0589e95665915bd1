/*
 * Builds and runs the boxes that the vehicle editors share. makeBoxes creates each requested box
 * bound to Data1, in the order given. finishBoxes then sizes the description boxes, places the
 * hidden cover over the cost row and wires the handlers that keep cost, age, miles and the Details
 * button in step with what is typed, so it must run after every box it names has been made.
 * openVehicle points Data1 at one stock number of the active company. storeVehicle, storeRows and
 * trapWrite run writes under lm::Trap, and when another workstation's work refuses a write they
 * show the stored row again. m_locked and m_closing shape how the cover and the VIN box behave
 * later.
 */
#include "inventory/vehicleeditor.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/invent_query.h"
#include "inventory/invent_rules.h"
#include "inventory/vehdata.h"
#include "inventory/vinbas.h"
#include "platform/basic.h"
#include "platform/db/dberror.h"
#include "platform/db/dbsave.h"
#include "platform/db/ownercheck.h"
#include "platform/db/recordset.h"
#include "platform/db/refusalwords.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace inventory {

VehicleEditor::VehicleEditor(const QString& formName, const char* module, const QString& caption)
    : m_formName(formName), m_module(module)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // With CustomizeWindowHint and only the title and close hints, the window has no minimize or
    // maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    LM_NEW(Data1, this);
    // The refusal goes through the virtual showStoredRecord, so an editor that overrides it to
    // reset its own rows gets those reset too.
    connect(Data1, &lm::DataControl::Refused, this, [this] { showStoredRecord(); });
}

VehicleEditor::~VehicleEditor() = default;

void VehicleEditor::makeBoxes(QWidget* parent, std::initializer_list<Box> boxes)
{
    // The maximum length caps what can be typed, e.g. 17 characters for the VIN and 1 for doors.
    const auto text = [this](lm::BoundTextBox* box, const char* field, int length) {
        box->setDataSource(Data1, QLatin1String(field));
        box->setMaxLength(length);
    };
    const auto list = [this](lm::BoundComboBox* combo, const char* field, const QStringList& items) {
        combo->addItems(items);
        combo->setDataSource(Data1, QLatin1String(field));
    };
    const auto check = [this](lm::BoundCheckBox* box, const char* caption, const char* field, const char* tip) {
        box->setText(QLatin1String(caption));
        box->setDataSource(Data1, QLatin1String(field));
        box->setToolTip(QLatin1String(tip));
    };
    const auto readOnly = [](QLineEdit* box) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    };
    // Each Box value fills the member of that name through LM_NEW; a box left out of the list
    // stays nullptr, so code that touches it needs that box made.
    for (Box box : boxes) {
        switch (box) {
        case Box::Stock:
            // The number ties the vehicle to its deal and rows; it is changed
            // only where the duplicate test guards it (the inventory list).
            LM_NEW(txtStock, parent)->setDataSource(Data1, QStringLiteral("StkNum"));
            readOnly(txtStock);
            break;
        case Box::StockDate:
            LM_NEW(dteStkDate, parent)->setDataSource(Data1, QStringLiteral("StkDate"));
            // Stock dates before 1990 fall outside the range.
            dteStkDate->setDateRange(QDate(1990, 1, 1), QDate(9999, 12, 31));
            dteStkDate->setCalendarPopup(true);
            break;
        case Box::Vin:
            text(LM_NEW(txtVin, parent), "VIN", 17);
            // The editor watches the VIN box's events so that leaving it decodes the VIN (see
            // eventFilter).
            txtVin->installEventFilter(this);
            break;
        case Box::Year: text(LM_NEW(txtYear, parent), "Year", 4); break;
        case Box::Make: text(LM_NEW(txtMake, parent), "Make", 15); break;
        case Box::Model: text(LM_NEW(txtModel, parent), "Model", 15); break;
        case Box::BodyType: text(LM_NEW(txtType, parent), "Type", 15); break;
        case Box::Color: text(LM_NEW(txtColor, parent), "Color", 15); break;
        case Box::VehicleType: list(LM_NEW(cboCar, parent), "CarTrk", VehicleTypes()); break;
        // Only the first five transmissions are offered here.
        case Box::Transmission: list(LM_NEW(cboTrans, parent), "Trans", Transmissions().mid(0, 5)); break;
        case Box::NewUsed: list(LM_NEW(cboNU, parent), "N/U", {QStringLiteral("USED"), QStringLiteral("NEW")}); break;
        case Box::Fuel:
            list(LM_NEW(cboGas, parent), "Fuel",
                 {QStringLiteral("GAS"), QStringLiteral("DIESEL"), QStringLiteral("ELECTRIC"), QStringLiteral("OTHER")});
            // Editable, so a fuel outside the four listed can be typed.
            cboGas->setEditable(true);
            break;
        case Box::RetailWholesale:
            list(LM_NEW(cboRetail, parent), "Ret/Wsl", {QStringLiteral("RETAIL"), QStringLiteral("WHOLESALE")});
            break;
        case Box::Doors: text(LM_NEW(txtDoors, parent), "Doors", 1); break;
        case Box::Cylinders: text(LM_NEW(txtCyls, parent), "Cylinders", 2); break;
        case Box::Passengers: text(LM_NEW(txtPass, parent), "Pass", 2); break;
        case Box::MilesIn: text(LM_NEW(txtMilesIn, parent), "OrigMiles", 6); break;
        case Box::Miles: text(LM_NEW(txtMiles, parent), "Miles", 6); break;
        case Box::Manufactured:
            text(LM_NEW(txtDOM, parent), "DOM", 5);
            txtDOM->setToolTip(QStringLiteral("Date of Manufacture"));
            break;
        case Box::PrevTitle: text(LM_NEW(txtPrevTitle, parent), "PrevTitle", 20); break;
        case Box::TitleState: text(LM_NEW(txtTtlState, parent), "TitleState", 2); break;
        case Box::Title:
            // The frame holds the three title checks in one row; titleFrame() hands it to the
            // editor to place.
            m_title = new QGroupBox(QStringLiteral("Title"), parent);
            check(LM_NEW(chkTMU, m_title), "TMU", "TMU", "True Mileage Unknown?");
            check(LM_NEW(chkSalvage, m_title), "Salvage", "Salvage", "Salvage vehicle?");
            check(LM_NEW(chkExcess, m_title), "Excess Mi.", "ExcessMiles", "Miles exceeds mechanical limits of odometer.");
            lm::HBox(m_title, {chkTMU, chkSalvage, chkExcess});
            break;
        case Box::Memo:
            text(LM_NEW(Text1, parent), "Options", 50);
            // The pointing cursor and the event filter make a click on the caption open its rename
            // (labMemo_Click).
            LM_NEW(labMemo, QStringLiteral("MEMO"), parent)->setCursor(Qt::PointingHandCursor);
            labMemo->installEventFilter(this);
            break;
        case Box::ACV: text(LM_NEW(txtACV, parent), "ACV", 12); break;
        case Box::CostAdjust:
            // The expense writes store the total with the entries; the box
            // shows it and is never written from.
            LM_NEW(labAdjust, parent)->setDataSource(Data1, QStringLiteral("CostAdjust"));
            labAdjust->setShowOnly(true);
            labAdjust->setFrameShape(QFrame::Panel);
            labAdjust->setFrameShadow(QFrame::Sunken);
            break;
        case Box::Pack: text(LM_NEW(txtPack, parent), "Pack", 6); break;
        case Box::Retail: text(LM_NEW(txtRetail, parent), "Retail", 12); break;
        // Cost and age are not bound: computeCost and computeAge fill them, so they take no typing
        // and no focus.
        case Box::Cost: readOnly(LM_NEW(txtCost, parent)); break;
        case Box::Age: readOnly(LM_NEW(txtAge, parent)); break;
        case Box::Details:
            LM_NEW(cmdDetails, QStringLiteral("Details"), parent)->setAutoDefault(false);
            // Details starts disabled; the VIN box's textChanged handler enables it once
            // DetailsEnabled accepts the VIN.
            cmdDetails->setEnabled(false);
            break;
        }
    }
}

void VehicleEditor::finishBoxes(QWidget* parent, QGridLayout* grid, int costRow)
{
    RoomForDescriptions({dteStkDate, txtMake, txtModel, txtType, txtColor, txtPrevTitle, txtCost});
    // The cover lies over the cost row only; the retail price stays in view.
    panCover = lm::Named(coverPanel(parent), "panCover");
    // The cover spans eight columns of costRow; raise keeps it above the boxes already placed in
    // that row.
    grid->addWidget(panCover, costRow, 0, 1, 8);
    panCover->raise();

    connect(txtVin, &QLineEdit::textChanged, this, [this] { cmdDetails->setEnabled(DetailsEnabled(txtVin->text())); });
    connect(cmdDetails, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
    // Miles in fills the current miles only while they read as 0, e.g. miles in 45000 with miles 0
    // gives miles 45000, while miles 12 stays 12.
    connect(txtMilesIn, &QLineEdit::editingFinished, this, [this] {
        if (lm::Val(txtMiles->text()) == 0)
            txtMiles->setText(txtMilesIn->text());
    });
    // Cost follows ACV, pack and the cost adjustment label; a change to any one of them recomputes
    // it.
    for (lm::BoundTextBox* box : {txtACV, txtPack})
        connect(box, &QLineEdit::textChanged, this, [this] { computeCost(); });
    connect(labAdjust, &lm::BoundLabel::Change, this, [this] { computeCost(); });
    connect(dteStkDate, &QLineEdit::textChanged, this, [this] { computeAge(); });
}

QFrame* VehicleEditor::coverPanel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    // The filled background keeps the boxes underneath from showing through; the panel stays
    // hidden until coverCosts shows it.
    f->setAutoFillBackground(true);
    f->hide();
    return f;
}

void VehicleEditor::coverCosts(bool covered)
{
    panCover->setVisible(covered);
    // While covered, ACV and pack are disabled. Uncovered, they stay disabled after lockControls,
    // e.g. covered false with m_locked true leaves both disabled.
    for (QWidget* box : {static_cast<QWidget*>(txtACV), static_cast<QWidget*>(txtPack)})
        box->setEnabled(!covered && !m_locked);
}

void VehicleEditor::passOverCover(lm::EnterOrder& enter, const QList<QWidget*>& order)
{
    // Starting after the current position, the function skips ACV and pack only while the cover is
    // shown. With order [Make, ACV, Pack, Retail], covered, Enter from position 0 gives 3. When
    // only covered boxes follow, it returns order.size(). The order is captured by value, so later
    // changes to the caller's list do not reach it.
    enter.nextBy([this, order](int position) {
        int next = position + 1;
        while (next < order.size() && !panCover->isHidden()
               && (order.at(next) == txtACV || order.at(next) == txtPack))
            ++next;
        return next;
    });
}

void VehicleEditor::lockControls()
{
    // m_locked remembers the lock for coverCosts, which would otherwise enable ACV and pack again
    // when the cover goes.
    m_locked = true;
    lmbas::Lock_Controls(this);
}

// Security counts as on only when lmbas::SecurityOn is -1; any other value, 0 and 1 included, is
// off.
bool VehicleEditor::securityOn() { return lmbas::SecurityOn == -1; }

bool VehicleEditor::openVehicle(const QString& stock)
{
    // Told by its box before anything of the next vehicle is read.
    if (!lm::BoundDateEdit::EditsAcceptable(Data1))
        return false;
    // m_stock is set before the query runs, so computeAge and learnVehicleGone use this number
    // even when the refresh fails inside Trap; such a failure still returns true.
    m_stock = stock;
    lm::Trap([&] {
        Data1->setRecordSource(QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? and [StkNum] = ?"),
                               {lm::Form<frmInfo>()->companyValue(), stock});
        Data1->Refresh();
    });
    return true;
}

// A vehicle is present only when Data1 has a recordset positioned on a row; an empty result counts
// as none.
bool VehicleEditor::hasVehicle() const { return Data1->recordset() && Data1->recordset()->hasCurrentRow(); }

int VehicleEditor::inventType() const
{
    // The recordset is used without a check, so call this only while hasVehicle() is true. The
    // value passes through Val and int conversion, e.g. "2" gives 2.
    return int(lm::Val(Data1->recordset()->value(QStringLiteral("InventType")).toString()));
}

bool VehicleEditor::vehicleGone() const { return Data1->rowDeletedElsewhere(); }

void VehicleEditor::learnVehicleGone()
{
    // There is nothing to learn when no row is shown or the row is already known to be gone.
    if (!hasVehicle() || vehicleGone())
        return;
    try {
        // RequireOwner looks the row up by company and stock. Any error from it other than a
        // damaged file makes Data1 check its row.
        lm::RequireOwner(*Data1->database(), QStringLiteral("Inventory"),
                         {QStringLiteral("Co_Link"), QStringLiteral("StkNum")},
                         {lm::Form<frmInfo>()->companyValue(), m_stock});
    } catch (const lm::RuntimeError& e) {
        // A damaged file is no gone row: it goes up to be asked about.
        if (e.number() == lm::dbErrDamaged)
            throw;
        // The check of the row meets it gone and marks it so; that was told.
        try {
            Data1->CheckRecord();
        } catch (const lm::RuntimeError& e) {
            if (e.number() == lm::dbErrDamaged)
                throw;
        }
    }
}

void VehicleEditor::showStoredRecord()
{
    lm::Skip([this] { Data1->ShowStored(); });
}

bool VehicleEditor::trapWrite(const std::function<void()>& write)
{
    bool written = false;
    lm::Trap([&] {
        // written is reset at the start of each run of the body and set only after write returns,
        // so the result reflects the last run.
        written = false;
        try {
            write();
        } catch (const lm::RuntimeError& e) {
            // Every error goes back up to Trap for telling; only a refusal for others resets the
            // boxes first.
            if (lm::IsRefusedForOthers(e.number()))
                showStoredRecord();
            throw;
        }
        written = true;
    });
    return written;
}

bool VehicleEditor::storeVehicle()
{
    // With no row shown there is nothing to store, and that counts as success.
    if (!hasVehicle())
        return true;
    if (!lm::BoundDateEdit::EditsAcceptable(Data1))
        return false;
    // A save left at its error (one the user closes with) writes nothing.
    if (!lm::Trap([this] { lm::DB_Save(this, Data1, QStringLiteral("Inventory")); }))
        return false;
    // After DB_Save the row goes through storeRows with no earlier-saved text, so a refusal is
    // told as it came.
    return storeRows({{Data1, QStringLiteral("the vehicle")}});
}

bool VehicleEditor::storeRows(const QList<lm::SaveRow>& rows, const QString& savedEarlier)
{
    bool stored = false;
    lm::Trap([&] {
        stored = false;
        try {
            lm::UpdateRecords(rows);
        } catch (const lm::RuntimeError& e) {
            // When savedEarlier is given, a refusal for others is raised again by
            // throwRefusalSaving, whose notice names what was written before; the plain throw
            // covers every other error.
            if (lm::IsRefusedForOthers(e.number()) && !savedEarlier.isEmpty())
                lm::throwRefusalSaving(e, savedEarlier);
            throw;
        }
        stored = true;
    });
    return stored;
}

void VehicleEditor::txtVin_LostFocus()
{
    DecodeIntoBoxes({txtVin, txtYear, txtMake, txtModel, txtType, txtCyls, txtDoors});
}

void VehicleEditor::cmdDetails_Click()
{
    frmVehData::ShowFor(txtVin->text());
    // ShowFor shows its window modal, so the focus returns to the VIN box once the details are
    // closed.
    txtVin->setFocus();
}

void VehicleEditor::computeCost()
{
    // The cost box is filled only while rowCurrent, which an editor may override, says the boxes
    // follow the row.
    if (!rowCurrent())
        return;
    txtCost->setText(TotalCost(txtACV->text(), labAdjust->text(), txtPack->text()));
}

// The age follows the stock date also while the editor loads the row.
void VehicleEditor::computeAge()
{
    if (!hasVehicle())
        return;
    lm::Trap([this] {
        QString date = dteStkDate->text();
        // Get_Age receives the stock date and this stock number's delivery date from frmInfo and
        // writes the age into txtAge; its errors stay inside Trap.
        lmbas::Get_Age(1, date, lm::Form<frmInfo>()->Get_DelDate(m_stock), txtAge);
    });
}

void VehicleEditor::labMemo_Click()
{
    // The scope names this procedure and the editor's module for the error log.
    lm::ProcScope scope(m_module, "labMemo_Click");
    const QString answer =
        lm::InputBox(QStringLiteral("Enter the new caption for this label?"), QStringLiteral("Caption Change"), labMemo->text());
    // When MemoCaption gives no caption, the label keeps its text.
    if (const auto caption = MemoCaption(answer))
        labMemo->setText(*caption);
}

void VehicleEditor::showMemoCaption()
{
    lm::Trap([this] {
        // Both showMemoCaption and keepMemoCaption use the Inventory Editor/MemoCap key, so a
        // renamed caption that was kept comes back when the caption is next shown; MEMO is used
        // when nothing is kept.
        labMemo->setText(lm::GetSetting(lmbas::AppName, QStringLiteral("Inventory Editor"), QStringLiteral("MemoCap"),
                                        QStringLiteral("MEMO")));
    });
}

void VehicleEditor::keepMemoCaption()
{
    lm::Trap([this] {
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Inventory Editor"), QStringLiteral("MemoCap"), labMemo->text());
    });
}

void VehicleEditor::formUnload()
{
    // The form's departure is logged under its form name; a logging error is trapped so that the
    // unload goes on.
    lm::Trap([this] { lmbas::LogUsage(QStringLiteral("OUT"), m_formName); });
}

void VehicleEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void VehicleEditor::closeEvent(QCloseEvent* e)
{
    // The close is ignored here and done through lm::Unload instead, so the close button and Esc
    // (reject) take the same path.
    e->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

void VehicleEditor::reject() { lm::Unload(this, lm::UnloadMode::User); }

bool VehicleEditor::eventFilter(QObject* watched, QEvent* e)
{
    // Both tests run on every event. A mouse release on the memo caption renames it, and focus
    // leaving the VIN box decodes it unless m_closing is set. The event then always goes on to
    // QDialog::eventFilter.
    if (watched == labMemo && e->type() == QEvent::MouseButtonRelease)
        labMemo_Click();
    if (watched == txtVin && e->type() == QEvent::FocusOut && !m_closing)
        txtVin_LostFocus();
    return QDialog::eventFilter(watched, e);
}

} // namespace inventory
