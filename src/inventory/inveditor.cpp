#include "inventory/inveditor.h"

#include "core/customerlist.h"
#include "platform/db/picklist.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/equip.h"
#include "inventory/equipment.h"
#include "inventory/expenses.h"
#include "inventory/hist.h"
#include "inventory/invent.h"
#include "inventory/invent_query.h"
#include "inventory/invent_rules.h"
#include "inventory/vehdata.h"
#include "inventory/vinbas.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/dbsave.h"
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_vnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString kFormName = QStringLiteral("frmInvEditor");
const char kModule[] = "INVEDITOR.FRM";
const QChar kCR(13);

bool securityOn() { return lmbas::SecurityOn == -1; }

QFrame* coverPanel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    f->hide();
    return f;
}

} // namespace

frmInvEditor::frmInvEditor()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Inventory Editor"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Data1, this);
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
    enter.wrap(0, 23, 0).wrap(24, 27, 25).wrap(28, 32, 29);
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(enter)
        .keys({txtYear, txtDoors, txtCyls, txtPass, txtMilesIn, txtMiles, txtACV, txtPack, txtRetail, txtAmount},
              lm::KeyRule::Numeric)
        .keys({cboNU, cboCar, cboRetail, cboTrans, dbcFloor, SSDBCombo1, SSDBCombo2, SSDBCombo3, SSDBCombo4},
              lm::KeyRule::NoTyping);

    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        static constexpr long kTopics[] = {6230, 6300, 6320, 6330, 6350};
        const int tab = tabInvent->currentIndex();
        if (tab >= 0 && tab < 5)
            ContextIDs::Help_Context(kTopics[tab]);
    });
    connect(cmdCustomer, &QPushButton::clicked, this, [this] { cmdCustomer_Click(); });
    connect(cmdVendor, &QPushButton::clicked, this, [this] { cmdVendor_Click(); });
    connect(cmdEmployee, &QPushButton::clicked, this, [this] { cmdEmployee_Click(); });
    connect(tabInvent, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_loading)
            return;
        requestTab(index);
    });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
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
    tabShown(0);
}

frmInvEditor::~frmInvEditor() = default;

void frmInvEditor::buildGeneral(QWidget* page)
{
    LM_NEW(dteStkDate, page)->setDataSource(Data1, QStringLiteral("StkDate"));
    LM_NEW(cboNU, page)->addItems({QStringLiteral("USED"), QStringLiteral("NEW")});
    cboNU->setDataSource(Data1, QStringLiteral("N/U"));
    LM_NEW(cboCar, page)->addItems(inventory::VehicleTypes());
    cboCar->setDataSource(Data1, QStringLiteral("CarTrk"));
    LM_NEW(txtVin, page)->setDataSource(Data1, QStringLiteral("VIN"));
    txtVin->setMaxLength(17);
    LM_NEW(cboRetail, page)->addItems({QStringLiteral("RETAIL"), QStringLiteral("WHOLESALE")});
    cboRetail->setDataSource(Data1, QStringLiteral("Ret/Wsl"));
    LM_NEW(cboTrans, page)->addItems(inventory::Transmissions().mid(0, 5));
    cboTrans->setDataSource(Data1, QStringLiteral("Trans"));
    const auto text = [&](lm::BoundTextBox*& box, const char* name, const char* field, int length) {
        box = new lm::BoundTextBox(page);
        box->setObjectName(QLatin1String(name));
        box->setDataSource(Data1, QLatin1String(field));
        box->setMaxLength(length);
    };
    text(txtYear, "txtYear", "Year", 4);
    text(txtMake, "txtMake", "Make", 15);
    text(txtModel, "txtModel", "Model", 15);
    text(txtType, "txtType", "Type", 15);
    text(txtColor, "txtColor", "Color", 15);
    text(txtDoors, "txtDoors", "Doors", 1);
    text(txtCyls, "txtCyls", "Cylinders", 2);
    text(txtPass, "txtPass", "Pass", 2);
    text(txtMilesIn, "txtMilesIn", "OrigMiles", 6);
    text(txtMiles, "txtMiles", "Miles", 6);
    text(txtDOM, "txtDOM", "DOM", 5);
    txtDOM->setToolTip(QStringLiteral("Date of Manufacture"));
    text(txtPrevTitle, "txtPrevTitle", "PrevTitle", 20);
    text(txtTtlState, "txtTtlState", "TitleState", 2);
    LM_NEW(cboGas, page)->addItems({QStringLiteral("GAS"), QStringLiteral("DIESEL"), QStringLiteral("ELECTRIC"),
                                    QStringLiteral("OTHER")});
    cboGas->setEditable(true);
    cboGas->setDataSource(Data1, QStringLiteral("Fuel"));
    text(txtACV, "txtACV", "ACV", 12);
    text(txtPack, "txtPack", "Pack", 6);
    text(txtRetail, "txtRetail", "Retail", 12);
    text(Text1, "Text1", "Options", 50);
    Text1->installEventFilter(this);
    LM_NEW(labMemo, QStringLiteral("MEMO"), page)->setCursor(Qt::PointingHandCursor);
    labMemo->installEventFilter(this);
    LM_NEW(txtStock, page)->setDataSource(Data1, QStringLiteral("StkNum"));
    txtStock->setReadOnly(true);
    txtStock->setFocusPolicy(Qt::NoFocus);
    LM_NEW(txtAge, page)->setReadOnly(true);
    txtAge->setFocusPolicy(Qt::NoFocus);
    LM_NEW(labAdjust, page)->setDataSource(Data1, QStringLiteral("CostAdjust"));
    labAdjust->setFrameShape(QFrame::Panel);
    labAdjust->setFrameShadow(QFrame::Sunken);
    LM_NEW(txtCost, page)->setReadOnly(true);
    txtCost->setFocusPolicy(Qt::NoFocus);
    auto* fraTitle = new QGroupBox(QStringLiteral("Title"), page);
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
    LM_NEW(chkInspected, page)->setText(QStringLiteral("INSPECTED"));
    chkInspected->setDataSource(Data1, QStringLiteral("RS"));
    LM_NEW(cmdDetails, QStringLiteral("Details"), page)->setAutoDefault(false);
    cmdDetails->setEnabled(false);
    txtVin->installEventFilter(this);

    QGridLayout* grid = lm::Grid(page, {{"Stock #", txtStock, "Stock Date", dteStkDate, "Age", txtAge},
                                        {"New / Used", cboNU, "Vehicle Type", cboCar, "Retail / Whsl", cboRetail},
                                        {"V.I.N. #", lm::Cell(txtVin, 3), nullptr, cmdDetails},
                                        {"Transmission", cboTrans, "Year", txtYear, "Make", txtMake},
                                        {"Model", txtModel, "Body Type", txtType, "Color", txtColor},
                                        {"Doors", txtDoors, "Cyls", txtCyls, "Pass", txtPass},
                                        {"Miles (In)", txtMilesIn, "Miles (Out)", txtMiles, "D.O.M.", txtDOM},
                                        {"Previous Title#", txtPrevTitle, "State", txtTtlState, "Fuel Type", cboGas},
                                        {"ACV", txtACV, "Cost Adjust", labAdjust, "Pack", txtPack, "Total Cost", txtCost},
                                        {"Retail", txtRetail, nullptr, chkInspected},
                                        {labMemo, lm::Cell(Text1, 3), lm::Cell(fraTitle, 2)}});
    inventory::RoomForDescriptions({dteStkDate, txtMake, txtModel, txtType, txtColor, txtPrevTitle, txtCost});
    // The cover hides the cost row from a user who may not see costs; the
    // retail price beside it stays visible.
    panCover = coverPanel(page);
    panCover->setObjectName(QStringLiteral("panCover"));
    grid->addWidget(panCover, 8, 0, 1, 8);
    panCover->raise();

    connect(txtVin, &QLineEdit::textChanged, this,
            [this] { cmdDetails->setEnabled(inventory::DetailsEnabled(txtVin->text())); });
    connect(cmdDetails, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
    connect(txtMilesIn, &QLineEdit::editingFinished, this, [this] {
        if (lm::Val(txtMiles->text()) == 0)
            txtMiles->setText(txtMilesIn->text());
    });
    for (lm::BoundTextBox* box : {txtACV, txtPack})
        connect(box, &QLineEdit::textChanged, this, [this] { computeCost(); });
    connect(labAdjust, &lm::BoundLabel::Change, this, [this] { computeCost(); });
    connect(dteStkDate, &QLineEdit::textChanged, this, [this] { computeAge(); });
}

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
    connect(Data3, &lm::DataControl::Reposition, this, [this] {
        if (m_loading || m_stock.isEmpty())
            return;
        lm::Trap([this] {
            showExpenseTotal(inventory::ExpenseBook(Data3->database(), lm::Form<frmInfo>()->companyValue()).Total(m_stock));
        });
    });
    connect(dbgHist->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { lmbas::Record_Sort(dbgHist, column, Data3, 0); });
    LM_NEW(labTotExp, page)->setFrameShape(QFrame::Panel);
    labTotExp->setFrameShadow(QFrame::Sunken);
    lm::VBox(page, {{dbgHist, 1},
                    lm::HBox(nullptr, {cmdAddExp, cmdDelExp, lm::Item::Stretch(), new QLabel(QStringLiteral("Total Expenses"), page),
                                       labTotExp})});
}

void frmInvEditor::buildFloor(QWidget* page)
{
    LM_NEW(dbcFloor, page)->setDataSource(Data1, QStringLiteral("FlrVend_ID"));
    dbcFloor->setToolTip(QStringLiteral("Used to select a floor plan company."));
    LM_NEW(dteFloor, page)->setDataSource(Data1, QStringLiteral("FloorDate"));
    LM_NEW(dteDue, page)->setDataSource(Data1, QStringLiteral("DueDate"));
    LM_NEW(txtAmount, page)->setDataSource(Data1, QStringLiteral("OrgFloor"));
    txtAmount->setMaxLength(10);
    LM_NEW(labBalance, page)->setDataSource(Data1, QStringLiteral("FloorBal"));
    for (QLabel* l : std::initializer_list<QLabel*>{labBalance}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    LM_NEW(txtInt, page)->setReadOnly(true);
    LM_NEW(txtDays, page)->setReadOnly(true);
    LM_NEW(labLimit, page);
    LM_NEW(labAvail, page);
    LM_NEW(labDaysTil, QStringLiteral("N/A"), page);
    LM_NEW(labFinChg, page);
    for (QLabel* l : {labLimit, labAvail, labDaysTil, labFinChg}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }
    LM_NEW(cmdNoFloor, QStringLiteral("&None"), page)
        ->setToolTip(QStringLiteral("Removes the floor plan info from the current record."));
    LM_NEW(cmdAdjust, QStringLiteral("  &Adjust Balance"), page)
        ->setToolTip(QStringLiteral("Click to make adjustments to the principal balance for the current record."));
    for (QPushButton* b : {cmdNoFloor, cmdAdjust})
        b->setAutoDefault(false);
    auto* fields = new QWidget(page);
    fields->setObjectName(QStringLiteral("fraFloorFields"));
    dteFloor->setParent(fields);
    dteDue->setParent(fields);
    txtAmount->setParent(fields);
    labBalance->setParent(fields);
    txtInt->setParent(fields);
    txtDays->setParent(fields);
    labLimit->setParent(fields);
    labAvail->setParent(fields);
    labDaysTil->setParent(fields);
    labFinChg->setParent(fields);
    cmdAdjust->setParent(fields);
    lm::Grid(fields, {{"Floor Date", dteFloor, "Balance Due", dteDue},
                      {"Original Floor Amt.", txtAmount, "Principal Balance", labBalance},
                      {"Fin%", txtInt, "Max Days", txtDays},
                      {"Floor Limit", labLimit, "Available Funds", labAvail},
                      {"Balance Due in ...", labDaysTil, "Days.", cmdAdjust},
                      {lm::Cell(new QLabel(QStringLiteral("The Total Finance Charges For This Unit : $"), fields), 3),
                       labFinChg}});
    // The cover lies over every field of the lender and the vehicle's floor
    // plan, in the same cell of a grid, so it covers them at any size.
    auto* floorArea = new QWidget(page);
    floorArea->setObjectName(QStringLiteral("fraFloorArea"));
    fields->setParent(floorArea);
    panFloorCover = coverPanel(floorArea);
    panFloorCover->setObjectName(QStringLiteral("panFloorCover"));
    auto* stack = new QGridLayout(floorArea);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(fields, 0, 0);
    stack->addWidget(panFloorCover, 0, 0);
    lm::VBox(page, {lm::HBox(nullptr, {new QLabel(QStringLiteral("Floor Plan Company"), page), {dbcFloor, 1}, cmdNoFloor}),
                    floorArea, lm::Item::Stretch(1)});

    connect(dbcFloor, &lm::DataCombo::Click, this, [this] { dbcFloor_Click(); });
    connect(dbcFloor, &QComboBox::activated, this, [this] { dbcFloor_Click(); });
    connect(dbcFloor, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (t.isEmpty() || t == QLatin1String("NONE"))
            coverFloor(true);
    });
    connect(dteFloor, &QLineEdit::editingFinished, this, [this] {
        if (!rowCurrent())
            return;
        if (!lm::CDate(dteDue->text()).isValid())
            Paste_DueDate();
        Get_DaysTil();
    });
    connect(dteDue, &QLineEdit::textChanged, this, [this] {
        if (rowCurrent())
            Get_DaysTil();
    });
    connect(txtAmount, &QLineEdit::textChanged, this, [this] {
        if (!rowCurrent() || m_loading)
            return;
        labBalance->setText(txtAmount->text());
        Recalc_Floor();
    });
    connect(txtAmount, &QLineEdit::editingFinished, this, [this] { lmbas::No_Blank(txtAmount, 0); });
    connect(labBalance, &lm::BoundLabel::Change, this, [this] { Recalc_Floor(); });
    connect(cmdNoFloor, &QPushButton::clicked, this, [this] { cmdNoFloor_Click(); });
    connect(cmdAdjust, &QPushButton::clicked, this, [this] { cmdAdjust_Click(); });
}

void frmInvEditor::buildEquipment(QWidget* page)
{
    auto* fraOpt = new QGroupBox(QStringLiteral("Optional Equipment"), page);
    auto* fraStd = new QGroupBox(QStringLiteral("Standard Equipment"), page);
    const inventory::EquipCaptions initial = inventory::EquipCaptions::Initial();
    QList<QWidget*> opt, std;
    for (int i = 1; i <= inventory::kEquipSlots; ++i) {
        SSCheck1.add(i, fraOpt)->setText(initial.optional[i - 1]);
        SSCheck1(i)->setDataSource(Data1, inventory::OptionalColumns()[i - 1]);
        SSCheck2.add(i, fraStd)->setText(initial.standard[i - 1]);
        SSCheck2(i)->setDataSource(Data2, inventory::StandardColumns()[i - 1]);
        opt << SSCheck1(i);
        std << SSCheck2(i);
    }
    lm::Flow(new QGridLayout(fraOpt), opt, 2, 0);
    lm::Flow(new QGridLayout(fraStd), std, 2, 0);
    LM_NEW(cmdEquip, QStringLiteral("Edit Eq&uipment Lists"), page)->setAutoDefault(false);
    connect(cmdEquip, &QPushButton::clicked, this, [this] { cmdEquip_Click(); });
    lm::VBox(page, {lm::HBox(nullptr, {fraOpt, fraStd}), lm::ButtonRow({cmdEquip}, lm::Align::Right)});
}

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
    int n = 1;
    for (lm::DataCombo* c : {SSDBCombo1, SSDBCombo2, SSDBCombo3, SSDBCombo4}) {
        c->setMinimumWidth(320);
        c->installEventFilter(this);
        c->setProperty("dmvCombo", n++);
    }
}

void frmInvEditor::buildPhoto(QWidget* page)
{
    LM_NEW(imgPhoto, page)->setAlignment(Qt::AlignCenter);
    imgPhoto->setMinimumSize(320, 240);
    imgPhoto->setFrameShape(QFrame::Panel);
    imgPhoto->setFrameShadow(QFrame::Sunken);
    LM_NEW(labNoPhoto, QStringLiteral("Photo Not Available"), page)->setAlignment(Qt::AlignCenter);
    LM_NEW(cmdBrowse, QStringLiteral("Browse"), page)->setAutoDefault(false);
    LM_NEW(cmdRemove, QStringLiteral("Remove"), page)->setAutoDefault(false);
    LM_NEW(cmdLotmark, QString::fromUtf8("LOTMARK\u00AE"), page)->setAutoDefault(false);
    lm::VBox(page, {labNoPhoto, {imgPhoto, 1}, lm::ButtonRow({cmdBrowse, cmdRemove, cmdLotmark})});
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdLotmark, &QPushButton::clicked, this, [this] { cmdLotmark_Click(); });
}

// ---------------------------------------------------------------------------
// Loading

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

void frmInvEditor::GetCar(const QString& stock, int /*added*/)
{
    lm::ProcScope scope(kModule, "GetCar");
    lm::Hourglass wait;
    m_loading = true;
    m_stock = stock;
    frmInfo* info = lm::Form<frmInfo>();
    const QVariant company = info->companyValue();
    lm::Trap([&] {
        Data1->setRecordSource(QStringLiteral("Select * From [Inventory] Where [Co_Link] = ? and [StkNum] = ?"),
                               {company, stock});
        Data1->Refresh();
    });
    lm::Trap([&] {
        lm::Recordset* rs = Data1->recordset();
        if (!rs || !rs->hasCurrentRow())
            return;
        const int status = int(lm::Val(rs->value(QStringLiteral("InventType")).toString()));
        inventory::StatusFacts facts;
        if (status == 0)
            facts.arrival = info->Get_ArrivalDate(stock);
        if (status == 1)
            info->Chk_Pending(stock, facts.pendingNote);
        if (status == 2)
            facts.soldTo = info->Get_SoldTo(stock);
        if (const auto text = inventory::StatusPanel(status, facts))
            panInventType->setText(*text);
    });
    lm::Trap([&] {
        Data2->setRecordSource(QStringLiteral("Select * From [WSticker] Where [Co_ID] = ? and [StkNum] = ?"),
                               {company, stock});
        Data2->Refresh();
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
        labTotExp->setText(inventory::ExpenseTotalText(info->Get_Expense(stock)));
        Data4->setRecordSource(QStringLiteral("Select DISTINCT [Description] From [VehicleHistory] Group By [Description] "
                                              "Order By [Description] Asc"));
        Data4->Refresh();
    });
    lm::Trap([&] {
        Data7->setRecordSource(QStringLiteral("Select * From [DMVRecord] Where [Co_ID] = ? and [Stock#] = ?"),
                               {company, stock});
        Data7->Refresh();
        if (!Data7->recordset()->hasCurrentRow()) {
            const QString star = QStringLiteral("*");
            info->UpdateDMV(stock, star, star, star, star, star);
            Data7->Refresh();
        }
    });
    m_loading = false;
    lm::Trap([this] {
        coverFloor(lm::Val(dbcFloor->BoundText().toString()) == 0);
        refreshLenderFields();
        Recalc_Floor();
        Get_DaysTil();
    });
    lm::Trap([this] { computeCost(); });
    lm::Trap([this] { showPhoto(); });
}

void frmInvEditor::showPhoto()
{
    imgPhoto->clear();
    labNoPhoto->show();
    const auto path = inventory::PhotoPath(lmbas::DataPath, m_stock + QStringLiteral(".jpg"));
    if (!path || !lmbas::FileExists(*path))
        return;
    QImageReader reader(*path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    imgPhoto->setPixmap(QPixmap::fromImage(image).scaled(imgPhoto->minimumSize(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    labNoPhoto->hide();
}

// ---------------------------------------------------------------------------
// Activation, rights and tabs

bool frmInvEditor::mayChange() const { return !securityOn() || lmbas::CurrentUser.Inventory == 1; }

bool frmInvEditor::rowCurrent() const
{
    return !m_loading && Data1->recordset() && Data1->recordset()->hasCurrentRow();
}

void frmInvEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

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
            lmbas::Lock_Controls(this);
        }
        setWindowTitle(caption);
        dbgHist->setEditTriggers(mayChangeExpenses() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                           QAbstractItemView::AnyKeyPressed
                                                     : QAbstractItemView::NoEditTriggers);
    });
    lm::Trap([this] { panCover->setVisible(securityOn() && lmbas::CurrentUser.HideCost == 1); });
    lm::Trap([this] {
        inventory::EquipCaptions captions = inventory::EquipCaptions::Initial();
        inventory::Chk_EquipUpdate(lmbas::DataPath, captions);
        for (int i = 1; i <= inventory::kEquipSlots; ++i) {
            SSCheck1(i)->setText(captions.optional[i - 1]);
            SSCheck2(i)->setText(captions.standard[i - 1]);
        }
    });
    lm::Trap([this] {
        labMemo->setText(lm::GetSetting(lmbas::AppName, QStringLiteral("Inventory Editor"), QStringLiteral("MemoCap"),
                                        QStringLiteral("MEMO")));
    });
    lm::Trap([this] { computeAge(); });
}

void frmInvEditor::requestTab(int index)
{
    if (securityOn()) {
        const bool refused = (index == Expenses && lmbas::CurrentUser.VehicleHistory == 0) ||
                             ((index == Expenses || index == FloorPlan) && lmbas::CurrentUser.HideCost == 1);
        if (refused) {
            lm::Beep();
            lmbas::No_AccessMsg();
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
        if (focus && focus->isEnabled())
            focus->setFocus();
    });
    m_lastTab = index;
}

bool frmInvEditor::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == labMemo && e->type() == QEvent::MouseButtonRelease)
        labMemo_Click();
    if (watched == Text1 && e->type() == QEvent::Enter)
        Text1->setToolTip(Text1->text());
    if (e->type() == QEvent::FocusIn) {
        const QVariant n = watched->property("dmvCombo");
        if (n.isValid())
            lmbas::ReturnCode = n.toInt();
    }
    if (watched == txtVin && e->type() == QEvent::FocusOut && !m_closing)
        txtVin_LostFocus();
    if (e->type() == QEvent::FocusOut) {
        const QVariant n = watched->property("dmvCombo");
        if (n.isValid() && !m_closing)
            DMVCombo_LostFocus(n.toInt());
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// General tab

void frmInvEditor::txtVin_LostFocus()
{
    inventory::DecodeIntoBoxes({txtVin, txtYear, txtMake, txtModel, txtType, txtCyls, txtDoors});
}

void frmInvEditor::cmdDetails_Click()
{
    frmVehData::ShowFor(txtVin->text());
    txtVin->setFocus();
}

void frmInvEditor::computeCost()
{
    if (!rowCurrent())
        return;
    txtCost->setText(inventory::TotalCost(txtACV->text(), labAdjust->text(), txtPack->text()));
}

void frmInvEditor::computeAge()
{
    if (!Data1->recordset() || !Data1->recordset()->hasCurrentRow())
        return;
    QString date = dteStkDate->text();
    lmbas::Get_Age(1, date, lm::Form<frmInfo>()->Get_DelDate(m_stock), txtAge);
}

void frmInvEditor::labMemo_Click()
{
    lm::ProcScope scope(kModule, "labMemo_Click");
    const QString answer =
        lm::InputBox(QStringLiteral("Enter the new caption for this label?"), QStringLiteral("Caption Change"), labMemo->text());
    if (const auto caption = inventory::MemoCaption(answer))
        labMemo->setText(*caption);
}

// ---------------------------------------------------------------------------
// Expenses: each change of the entries stores the new total as the vehicle's
// cost adjustment with it.

bool frmInvEditor::mayChangeExpenses() const
{
    return inventory::MayChangeEditorExpenses(securityOn(), lmbas::CurrentUser.Inventory,
                                              lmbas::CurrentUser.VehicleHistory);
}

void frmInvEditor::showExpenseTotal(lm::Currency total)
{
    labTotExp->setText(inventory::ExpenseTotalText(total));
    if (rowCurrent() && labAdjust->text() != labTotExp->text())
        labAdjust->setText(labTotExp->text());
}

void frmInvEditor::writeExpenses(const std::function<void()>& write)
{
    lm::Trap([&] {
        inventory::ExpenseBook book(Data3->database(), lm::Form<frmInfo>()->companyValue());
        showExpenseTotal(book.Write(m_stock, write));
    });
}

void frmInvEditor::cmdAddExp_Click()
{
    lm::ProcScope scope(kModule, "cmdAdd_Click");
    if (!mayChangeExpenses()) {
        lmbas::No_AccessMsg();
        return;
    }
    inventory::AddExpenseEntry(Data3, dbgHist, m_stock, [this](const auto& w) { writeExpenses(w); });
}

void frmInvEditor::cmdDelExp_Click()
{
    lm::ProcScope scope(kModule, "cmdDelete_Click");
    if (!mayChangeExpenses()) {
        lmbas::No_AccessMsg();
        return;
    }
    if (inventory::DeleteExpenseEntry(Data3, [this](const auto& w) { writeExpenses(w); }))
        lmbas::Transaction_Snd();
}

// ---------------------------------------------------------------------------
// Equipment

void frmInvEditor::cmdEquip_Click()
{
    lm::ProcScope scope(kModule, "cmdEquip_Click");
    lm::ShowModal<frmEquip>();
    // The captions follow the edited lists at once.
    Form_Activate();
}

// ---------------------------------------------------------------------------
// Floor plan

void frmInvEditor::refreshLenderFields()
{
    lm::Recordset* rs = Data5->recordset();
    if (!rs || !rs->hasCurrentRow()) {
        txtInt->clear();
        txtDays->clear();
        labLimit->clear();
        return;
    }
    txtInt->setText(lm::Str(lm::Val(rs->value(QStringLiteral("FloorInt")).toString())).trimmed());
    txtDays->setText(lm::Str(lm::Val(rs->value(QStringLiteral("FloorDays")).toString())).trimmed());
    labLimit->setText(lm::Str(lm::Val(rs->value(QStringLiteral("FloorLimit")).toString())).trimmed());
}

void frmInvEditor::Recalc_Floor()
{
    if (m_loading)
        return;
    lm::Skip([this] {
        const lm::Currency others = lm::Form<frmInfo>()->Get_FloorTot(dbcFloor->BoundText().toString(), m_stock);
        labAvail->setText(lm::Str(inventory::FloorAvailable(labLimit->text(), others, labBalance->text())).trimmed());
    });
    lm::Skip([this] {
        const lm::Currency charge = lmbas::Get_FloorChrg(txtAmount->text(), txtInt->text(), dteFloor->text());
        labFinChg->setText(lm::Str(charge.toDouble()).trimmed());
    });
}

void frmInvEditor::Get_DaysTil()
{
    lm::Skip([this] { labDaysTil->setText(inventory::DaysUntil(dteDue->text(), lm::Today())); });
}

void frmInvEditor::Paste_DueDate()
{
    lm::Skip([this] {
        if (const auto due = inventory::DueFromLender(dteFloor->text(), txtDays->text()))
            dteDue->setDate(*due);
    });
}

void frmInvEditor::dteFloor_CloseUp() { Paste_DueDate(); }

void frmInvEditor::coverFloor(bool covered)
{
    panFloorCover->setVisible(covered);
    // Covered fields take no keys either: Tab never reaches another lender's figures.
    if (auto* fields = findChild<QWidget*>(QStringLiteral("fraFloorFields")))
        fields->setEnabled(!covered);
}

void frmInvEditor::dbcFloor_Click()
{
    if (!rowCurrent())
        return;
    lm::ProcScope scope(kModule, "dbcFloor_Click");
    const QString text = dbcFloor->currentText();
    if (text.isEmpty() || text == QLatin1String("NONE")) {
        coverFloor(true);
    } else {
        coverFloor(false);
        lm::Trap([this] {
            lm::Recordset* rs = Data5->recordset();
            if (rs && rs->RecordCount() > 0)
                rs->FindFirst({{QStringLiteral("Vend_ID"), dbcFloor->BoundText()}});
            refreshLenderFields();
        });
    }
    Recalc_Floor();
}

void frmInvEditor::cmdNoFloor_Click()
{
    lm::ProcScope scope(kModule, "cmdNoFloor_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    dbcFloor->setBoundText(0);
    dteFloor->setDate(QDate());
    dteDue->setDate(QDate());
    txtAmount->setText(QStringLiteral("0"));
    labBalance->setText(QStringLiteral("0"));
    coverFloor(true);
    lm::Trap([this] {
        lm::DB_Save(this, Data1, QStringLiteral("Inventory"));
        Data1->UpdateRecord();
    });
}

void frmInvEditor::cmdAdjust_Click()
{
    lm::ProcScope scope(kModule, "cmdAdjust_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    for (;;) {
        const QString prompt = QStringLiteral("The current principal balance on this vehicle is : $") + labBalance->text() +
                               QString(2, kCR) +
                               QStringLiteral("Enter the principal (credit or debit) adjustment below and click 'Ok'.") + kCR +
                               QStringLiteral("Example: (Credit = 200) / (Debit = -200)");
        const auto adj = inventory::AdjustBalance(labBalance->text(),
                                                  lm::InputBox(prompt, QStringLiteral("Principal Balance Adjustment")));
        if (!adj) {
            dbcFloor->setFocus();
            return;
        }
        if (adj->retry) {
            lm::MsgBox(QStringLiteral("The adjustment must be an amount greater then zero!  Please try again."),
                       lm::vbInformation, QStringLiteral("Note"));
            continue;
        }
        labBalance->setText(adj->balance);
        Recalc_Floor();
        cmdNoFloor->setFocus();
        return;
    }
}

// ---------------------------------------------------------------------------
// Additional tab and quick adds

void frmInvEditor::DMVCombo_LostFocus(int n)
{
    lm::DataCombo* combos[] = {SSDBCombo1, SSDBCombo2, SSDBCombo3, SSDBCombo4};
    if (n < 1 || n > 4 || !Data7->recordset() || !Data7->recordset()->hasCurrentRow())
        return;
    lm::DataCombo* c = combos[n - 1];
    if (c->currentText().trimmed().isEmpty())
        c->setBoundText(0);
    lm::Skip([this] { Data7->UpdateRecord(); });
}

// The quick adds need both the Inventory and the System Data rights in full.
bool frmInvEditor::mayQuickAdd() const
{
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
    const int target = lmbas::ReturnCode;
    const auto id = records::frmE_Cust::AddRecord(QStringLiteral("Add New Customer Record"));
    lm::Trap([this] { refreshCombos(); });
    lm::Trap([this] { Data7->UpdateControls(); });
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
    const bool floor = tabInvent->currentIndex() == FloorPlan;
    const QVariant lender = dbcFloor->BoundText();
    const auto id = records::frmE_Vnd::AddRecord(floor ? 0 : 4, QStringLiteral("Add New Vendor Record"));
    lm::Trap([this] {
        refreshCombos();
        Data5->Refresh();
    });
    if (id && floor) {
        dbcFloor->setBoundText(*id);
        dbcFloor_Click();
    } else {
        dbcFloor->setBoundText(lender);
    }
}

void frmInvEditor::cmdEmployee_Click()
{
    lm::ProcScope scope(kModule, "cmdEmployee_Click");
    if (!mayQuickAdd())
        return;
    const int target = lmbas::ReturnCode;
    std::optional<qlonglong> id;
    {
        lm::Hourglass wait;
        id = records::frmE_Emp::AddRecord(QStringLiteral("Add New Employee Record"));
    }
    lm::Trap([this] { refreshCombos(); });
    lm::Trap([this] { Data7->UpdateControls(); });
    if (id && target == 4)
        SSDBCombo4->setBoundText(*id);
}

// ---------------------------------------------------------------------------
// Photo

void frmInvEditor::cmdBrowse_Click()
{
    lm::ProcScope scope(kModule, "cmdBrowse_Click");
    lm::FileDialogOptions options;
    options.title = QStringLiteral("Browse to photo...");
    options.fileName = QStringLiteral("*.jpg");
    options.defaultExt = QStringLiteral(".jpg");
    options.filter = QStringLiteral("JPEG Images (*.jpg)|*.jpg");
    const QString chosen = lm::OpenFileDialog(options);
    if (chosen.isEmpty())
        return;
    const auto target = inventory::PhotoPath(lmbas::DataPath, m_stock + QStringLiteral(".jpg"));
    if (!target) {
        lm::MsgBox(QStringLiteral("This stock# cannot name a photo file."), lm::vbExclamation, QStringLiteral("Note"));
        return;
    }
    lm::Trap([&] {
        QImageReader reader(chosen);
        if (reader.read().isNull())
            lm::Raise(481, QStringLiteral("Invalid picture"));
        QDir().mkpath(QFileInfo(*target).absolutePath());
        if (QFileInfo(chosen).absoluteFilePath() != QFileInfo(*target).absoluteFilePath()) {
            QFile::remove(*target);
            if (!QFile::copy(chosen, *target))
                lm::Raise(75, QStringLiteral("Path/File access error"));
        }
        lm::Recordset* rs = Data1->recordset();
        rs->Edit();
        rs->setValue(QStringLiteral("DetailImage"), m_stock + QStringLiteral(".jpg"));
        rs->setValue(QStringLiteral("ImageSent"), 0);
        rs->Update();
        showPhoto();
    });
}

void frmInvEditor::cmdRemove_Click()
{
    lm::ProcScope scope(kModule, "cmdRemove_Click");
    if (lm::MsgBox(QStringLiteral("Remove this photo?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Remove Photo")) != lm::vbYes)
        return;
    const auto target = inventory::PhotoPath(lmbas::DataPath, m_stock + QStringLiteral(".jpg"));
    if (!target) {
        lm::MsgBox(QStringLiteral("This stock# cannot name a photo file."), lm::vbExclamation, QStringLiteral("Note"));
        return;
    }
    lm::Trap([&] {
        if (!QFile::remove(*target))
            lm::Raise(53, QStringLiteral("File not found"));
    });
    imgPhoto->clear();
    labNoPhoto->show();
    lm::Trap([&] {
        lm::Recordset* rs = Data1->recordset();
        rs->Edit();
        rs->setValue(QStringLiteral("DetailImage"), QString());
        rs->setValue(QStringLiteral("ImageSent"), QVariant());
        rs->Update();
    });
}

void frmInvEditor::cmdLotmark_Click()
{
    try {
        Data1->UpdateRecord();
    } catch (const lm::RuntimeError& e) {
        lm::MsgBox(QStringLiteral("Error# ") + QString::number(e.number()) + QStringLiteral(" - ") + e.description());
    }
}

// ---------------------------------------------------------------------------
// Saving and closing

void frmInvEditor::saveRows()
{
    lm::Trap([this] {
        if (Data1->recordset() && Data1->recordset()->hasCurrentRow()) {
            lm::DB_Save(this, Data1, QStringLiteral("Inventory"));
            Data1->UpdateRecord();
        }
    });
    lm::Trap([this] {
        if (Data7->recordset() && Data7->recordset()->hasCurrentRow()) {
            lm::DB_Save(this, Data7, QStringLiteral("DMVRecord"));
            Data7->UpdateRecord();
        }
    });
    lm::Trap([this] {
        if (Data2->recordset() && Data2->recordset()->hasCurrentRow())
            Data2->UpdateRecord();
    });
}

void frmInvEditor::cmdDone_Click()
{
    lm::ProcScope scope(kModule, "cmdDone_Click");
    saveRows();
    m_saved = true;
    lm::Unload(this);
}

bool frmInvEditor::queryUnload(lm::UnloadMode)
{
    lm::ProcScope scope(kModule, "Form_QueryUnload");
    m_closing = true;
    // The rows' pending changes are written however the screen closes.
    if (!m_saved)
        saveRows();
    lm::Trap([this] {
        lm::SaveSetting(lmbas::AppName, QStringLiteral("Inventory Editor"), QStringLiteral("MemoCap"), labMemo->text());
    });
    lm::Trap([this] { lm::Form<frmInfo>()->Save_Expenses(m_stock); });
    lm::Trap([this] {
        if (lm::IsLoaded<frmInvent>())
            lm::Form<frmInvent>()->ShowVehicle(m_stock);
    });
    return true;
}

void frmInvEditor::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}

void frmInvEditor::closeEvent(QCloseEvent* e)
{
    e->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

void frmInvEditor::reject()
{
    lm::Unload(this, lm::UnloadMode::User);
}
