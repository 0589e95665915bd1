/*
 * Shows the active company's inventory in a searchable list and runs the commands on it: edit,
 * add, delete, status change, marking, printing, utilities, payments and transfers. Search()
 * gathers the search boxes, and Update_Invent turns them into a query on Data0, whose rows the
 * grid dbgInvent shows. CurrentStock reads the stock number of the row the grid stands on, and
 * vehicleHere checks the stored row again before a command acts on one vehicle. m_quiet stops the
 * automatic search while code sets boxes. Save_Settings keeps the search choices, sort and last
 * vehicle, and Form_Activate, run on every showing and after each modal screen, restores them and
 * searches again.
 */
#include "inventory/invent.h"

#include "core/activecompany.h"
#include "core/folders.h"
#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/listscreen.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/calc/pmtcriteria.h"
#include "inventory/pmt.h"
#include "inventory/invent_rules.h"
#include "inventory/inveditor.h"
#include "inventory/transfers.h"
#include "inventory/vehiclefiles.h"
#include "platform/basic.h"
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/hourglass.h"
#include "platform/ownfiles.h"
#include "platform/prompter.h"
#include "inventory/wsticker.h"
#include "records/margin.h"
#include "records/reports.h"
#include "core/searchbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTextStream>

namespace {

const QString kFormName = QStringLiteral("frmInvent");
const char kModule[] = "INVENT.FRM";
// A carriage return, used as the line break inside message texts.
const QChar kCR(13);

// Every saved choice of this screen (sort, splitter, show type, payment direction,
// wholesale/retail and last vehicle) is read and written through this one settings object.
const core::ListSettings kSettings{QStringLiteral("Inventory")};

// The grid's columns; the selection mark is the only cell the user changes.
// The stock number's column shows the longest one the field holds.
using core::Look;
// Column 0 holds the selection mark. The double-click handler depends on that position so that
// clicking marks never opens the editor.
constexpr core::ListColumn kColumns[] = {
    {"Selected", "Int1", Look::Mark, 8},      {"Stock Date", "StkDate", Look::Date, 11},
    {"Stock#", "StkNum", Look::Text, 9, inventory::kWidestStock}, {"Payments", "Amt3", Look::Money, 9},
    {"Year", "Year", Look::Text, 6},          {"Make", "Make", Look::Text, 16},
    {"Model", "Model", Look::Text, 19},       {"Type", "Type", Look::Text, 16},
    {"Miles", "Miles", Look::Text, 8},        {"VIN", "VIN", Look::Text, 23},
    {"Retail", "Retail", Look::Money, 10},    {"Delivery Date", "DelDate", Look::Date, 13},
};

} // namespace

frmInvent::frmInvent()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Inventory Records"));
    // The print dialog's vehicle forms print the vehicle this list stands on.
    ProvideCurrentRows(this, [this](CurrentRows& rows) {
        const QString stock = CurrentStock();
        if (!stock.isNull())
            rows.inventoryStkNum = stock;
    });
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Data0, this);

    auto* fraSearch = new QGroupBox(QStringLiteral("Search Criteria"), this);
    auto* lead = new QLabel(QStringLiteral("Type in your search criteria below and click the 'Execute Search' button to "
                                           "locate a record."),
                            fraSearch);
    LM_NEW(cboShow, fraSearch)->addItems(inventory::ShowCaptions());
    LM_NEW(cboWR, fraSearch)->addItems(inventory::WholesaleRetailCaptions());
    LM_NEW(cboCar, fraSearch)->addItems(inventory::VehicleTypes());
    LM_NEW(cboSTrans, fraSearch)->addItems(inventory::Transmissions());
    LM_NEW(txtSStock, fraSearch);
    LM_NEW(txtSYear, fraSearch);
    LM_NEW(txtSMake, fraSearch);
    LM_NEW(txtSModel, fraSearch);
    LM_NEW(txtSVin, fraSearch);
    // Each search box is paired with its Inventory field name and handed to CapSearchBox with the
    // table name.
    const std::pair<QLineEdit*, const char*> searched[] = {
        {txtSStock, "StkNum"}, {txtSYear, "Year"}, {txtSMake, "Make"}, {txtSModel, "Model"}, {txtSVin, "VIN"}};
    for (const auto& [box, field] : searched)
        core::CapSearchBox(box, QStringLiteral("Inventory"), QLatin1String(field));
    LM_NEW(txtPmt, fraSearch);
    LM_NEW(cmdPmt, QStringLiteral("<="), fraSearch)->setAutoDefault(false);
    cmdPmt->setToolTip(QStringLiteral("Click to change."));
    // The event filter rewrites this tooltip whenever the mouse enters or moves over the button,
    // so it always names the current direction.
    cmdPmt->installEventFilter(this);
    cmdPmt->setMaximumWidth(40);
    LM_NEW(chkMissing, QStringLiteral("Missing Titles"), fraSearch)
        ->setToolTip(QStringLiteral("Check this box to view a list of vehicles that you don't have titles for yet."));
    LM_NEW(chkSelected, QStringLiteral("Selected Only"), fraSearch)
        ->setToolTip(QStringLiteral("Check this box to view a list of vehicles that you have selected.  You can select "
                                    "vehicles from the list below and then print reports which include only those vehicles."));
    LM_NEW(Command1, QStringLiteral("Execute &Search"), fraSearch)
        ->setToolTip(QStringLiteral("Executes the search based on your entered criteria."));
    LM_NEW(cmdReset, QStringLiteral("&Reset"), fraSearch)
        ->setToolTip(QStringLiteral("Clears out search criteria and resets the list to in-stock inventory."));
    LM_NEW(txtMess, fraSearch)->setToolTip(
        QStringLiteral("Indicates the number of matching records based on your search criteria."));
    txtMess->setFrameShape(QFrame::Panel);
    txtMess->setFrameShadow(QFrame::Sunken);
    txtMess->setAlignment(Qt::AlignCenter);
    txtMess->setMinimumWidth(60);
    for (QComboBox* c : {cboShow, cboWR})
        c->setToolTip(QStringLiteral("Used to indicate what type of inventory that will be displayed in the list below."));
    auto* pmtRow = lm::HBox(nullptr, {{txtPmt, 1}, cmdPmt});
    lm::Grid(fraSearch, {{lm::Cell(lead, 8)},
                         {"Inventory Type", cboShow, "Wholesale/Retail", cboWR, "Vehicle Type", cboCar, "Trans", cboSTrans},
                         {"Stock#", txtSStock, "Year", txtSYear, "Make", txtSMake, "Model", txtSModel},
                         {"V.I.N. #", txtSVin, "Pmt", lm::Cell(pmtRow), chkMissing, chkSelected, "Matches", txtMess},
                         {lm::Cell(lm::ButtonRow({Command1, cmdReset}, lm::Align::Right), 8)}});

    LM_NEW(chkSplitter, QStringLiteral("Splitter Visible"), this)
        ->setToolTip(QStringLiteral("Check this box to display the grid splitter."));
    LM_NEW(panStat, this);
    panStat->setFrameShape(QFrame::Panel);
    panStat->setFrameShadow(QFrame::Sunken);
    // A mouse release on the status panel is caught in eventFilter and runs panStat_Click.
    panStat->installEventFilter(this);
    LM_NEW(dbgInvent, this);
    dbgInvent->setToolTip(QStringLiteral("Click on the column headers to sort list."));
    dbgInvent->setWindowTitle(QStringLiteral("Inventory List"));
    core::SetUpListGrid(dbgInvent, Data0, kColumns);
    dbgInvent->setMinimumSize(900, 300);

    // autoDefault is turned off on every command button, and an empty tip leaves the tooltip unset
    // (Status and Utilities get none).
    const auto button = [](QPushButton* b, const char* tip) {
        b->setAutoDefault(false);
        if (*tip)
            b->setToolTip(QString::fromUtf8(tip));
    };
    button(LM_NEW(cmdAdd, QStringLiteral("&Add New"), this), "Adds a new record.");
    button(LM_NEW(cmdEdit, QStringLiteral("&Edit"), this), "Edit the current record.");
    button(LM_NEW(cmdDelete, QStringLiteral("&Delete"), this), "Deletes the current record.");
    button(LM_NEW(Command7, QStringLiteral("Status"), this), "");
    button(LM_NEW(Command3, QStringLiteral("Se&lect All"), this),
           "Selects all inventory records that are displayed in the list below.");
    button(LM_NEW(Command2, QStringLiteral("De-Select &All"), this), "De-selects all inventory records.");
    button(LM_NEW(SSCommand1, QStringLiteral("&Print"), this),
           "Displays a menu of forms /reports that can be printed from this screen.");
    button(LM_NEW(Command8, QStringLiteral("&Utilities"), this), "");
    button(LM_NEW(Command4, QStringLiteral("Re-Calculate Pa&yments"), this),
           "Click this button to have the system calculate payments for each vehicle in your inventory.");
    button(LM_NEW(Command5, QStringLiteral("Edit Payment &Criteria"), this),
           "Click this button to edit your payment criteria.");
    button(LM_NEW(Command6, QStringLiteral("&Transfers"), this),
           "Click this button to transfer inventory between 2 companies or to change a stock#.");
    button(LM_NEW(cmdHelp, QStringLiteral("&Help"), this), "Displays help for this screen.");
    button(LM_NEW(cmdDone, QStringLiteral("&Done"), this), "Exit the Inventory Records screen.");

    lm::VBox(this, {fraSearch,
                    lm::HBox(nullptr, {{panStat, 1}, chkSplitter}),
                    {dbgInvent, 1},
                    lm::ButtonRow({cmdAdd, cmdEdit, cmdDelete, Command7, Command3, Command2, SSCommand1}),
                    lm::ButtonRow({Command8, Command4, Command5, Command6, cmdHelp, cmdDone})});
    resize(1000, 640);
    buildMenus();

    // Enter walks the search boxes; past the last one it goes back to the
    // Inventory Type box.
    const QList<QWidget*> order{cboShow, cboWR, cboCar, cboSTrans, txtSStock, txtSYear,
                                txtSMake, txtSModel, txtSVin, txtPmt};
    // Each box is linked to the next one; the i + 1 bound stops at the last pair, so the ten boxes
    // make nine links.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder(order).whenNone(cboShow))
        .keys({cboWR, cboCar, cboSTrans, cboShow}, lm::KeyRule::NoTyping);

    // Changing a combo or check box runs the search at once, unless m_quiet is set because code is
    // changing the box.
    for (QComboBox* c : {cboShow, cboWR, cboCar, cboSTrans})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_quiet)
                Update_Invent();
        });
    for (QCheckBox* c : {chkMissing, chkSelected})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!m_quiet)
                Update_Invent();
        });
    connect(chkSplitter, &QCheckBox::toggled, this, [this](bool on) {
        // The first three columns, up to the stock number, stay in view while the rest scroll.
        dbgInvent->setSplit(on ? core::kListSplit : 0);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Update_Invent(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdPmt, &QPushButton::clicked, this, [this] { cmdPmt_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    // A double-click on the mark column does nothing here, so clicking marks quickly does not open
    // the editor.
    connect(dbgInvent, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != 0)
            cmdEdit_Click();
    });
    connect(dbgInvent->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { HeadClick(c); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ContextIDs::Help_Context(help::Inventory); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    // Every move of the data control updates the status panel for the new row.
    connect(Data0, &lm::DataControl::Reposition, this, [this] { showStatus(); });

    // From here the constructor does the load work: it logs the usage, binds Data0 to the main
    // database and reads the Inventory field names.
    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        Data0->setDatabaseName(lmbas::MainDBPath);
        const lm::DatabasePtr db = lm::Database::open(lmbas::MainDBPath);
        // m_fields collects the names of the Inventory table's fields; Update_Invent checks a
        // stored sort order against them before it is used in the query.
        if (const auto def = db->tableDef(QStringLiteral("Inventory")))
            for (const auto& f : def->fields)
                m_fields << f.name;
    });
    {
        // m_quiet stays true for this block, so the default choices do not start a search before
        // the form is shown; QScopedValueRollback puts the old value back when the block ends. ALL
        // is appended last to cboCar and then chosen.
        QScopedValueRollback<bool> quiet(m_quiet, true);
        cboCar->addItem(QStringLiteral("ALL"));
        cboCar->setCurrentIndex(cboCar->count() - 1);
        cboShow->setCurrentIndex(1);
        cboSTrans->setCurrentIndex(5);
    }
}

frmInvent::~frmInvent() = default;

// Each action is named after its entry (mnuBuyGuide and so on), so menuItem and PrintItem can find
// it by that name.
void frmInvent::buildMenus()
{
    LM_NEW(mnuPrint, this);
    static const char* const kPrint[][2] = {
        {"mnuBuyGuide", "&Buyers Guide"},  {"mnuJacket", "Deal &Jacket"},       {"mnuDMVBook", "D&MV Book"},
        {"mnuKeyTag", "&Key Tag"},         {"mnuRepair", "&Repair Order"},      {"mnuStkCard", "Stock &Card"},
        {"mnuStkTag", "&Stock Tag"},       {"mnuHistory", "&Vehicle History"},  {"mnuPurchase", "Vehicle &Purchase"},
        {"mnuSelected", "Se&lected Inventory"}, {"mnuRetail", "R&etail Detail"},
    };
    for (const auto& item : kPrint) {
        QAction* a = lm::Named(mnuPrint->addAction(QString::fromUtf8(item[1])), item[0]);
        const QString name = QString::fromLatin1(item[0]);
        // The name is copied into the lambda as a QString, so each action carries its own entry
        // name after the loop has moved on.
        connect(a, &QAction::triggered, this, [this, name] { PrintItem(name); });
    }
    mnuPrint->addSeparator();
    connect(lm::Named(mnuPrint->addAction(QStringLiteral("&Inventory Reports")), "mnuReports"), &QAction::triggered, this,
            [this] { mnuReports_Click(); });
    connect(lm::Named(mnuPrint->addAction(QStringLiteral("&Window Stickers")), "mnuStickers"), &QAction::triggered, this,
            [this] { mnuStickers_Click(); });

    LM_NEW(mnuUtil, QStringLiteral("Utilities"), this);
    connect(lm::Named(mnuUtil->addAction(QStringLiteral("Global &Markup")), "mnuMarkup"), &QAction::triggered, this,
            [this] { mnuMarkup_Click(); });
    connect(lm::Named(mnuUtil->addAction(QStringLiteral("Global &Pack")), "mnuPack"), &QAction::triggered, this,
            [this] { mnuPack_Click(); });
    connect(lm::Named(mnuUtil->addAction(QStringLiteral("&Export")), "mnuExport"), &QAction::triggered, this,
            [this] { mnuExport_Click(); });
}

// Looks in the print menu first and then in the utilities menu; it gives null when neither one
// holds the name.
QAction* frmInvent::menuItem(const QString& name) const
{
    QAction* item = core::MenuItem(mnuPrint, name);
    return item ? item : core::MenuItem(mnuUtil, name);
}

// ---------------------------------------------------------------------------
// The list

inventory::InventSearch frmInvent::Search() const
{
    // Copies the current state of every search control. The vehicle type goes by its text and the
    // other combos by their index, and the payment direction goes as the button's "<=" or ">="
    // text.
    inventory::InventSearch s;
    s.cboShow = cboShow->currentIndex();
    s.cboWR = cboWR->currentIndex();
    s.cboCar = cboCar->currentText();
    s.cboSTrans = cboSTrans->currentIndex();
    s.txtSStock = txtSStock->text();
    s.txtSYear = txtSYear->text();
    s.txtSMake = txtSMake->text();
    s.txtSModel = txtSModel->text();
    s.txtSVin = txtSVin->text();
    s.txtPmt = txtPmt->text();
    s.cmdPmt = cmdPmt->text();
    s.chkMissing = chkMissing->isChecked();
    s.chkSelected = chkSelected->isChecked();
    return s;
}

void frmInvent::Update_Invent()
{
    lm::ProcScope scope(kModule, "Update_Invent");
    lm::Hourglass wait;
    lm::Trap([this] {
        // A stored sort that CheckedSort rejects against m_fields comes back empty, and the
        // default sort, checked the same way, is used instead.
        QString sorting = inventory::CheckedSort(kSettings.get("Sorting", inventory::kDefaultSorting), m_fields);
        if (sorting.isEmpty())
            sorting = inventory::CheckedSort(inventory::kDefaultSorting, m_fields);
        // The query and its parameters are kept in m_query, so Select All can mark exactly the
        // rows this search found.
        m_query = inventory::InventQuery(lm::Form<frmInfo>()->companyValue(), Search(), sorting);
        Data0->setRecordSource(m_query.sql, m_query.params);
        Data0->Refresh();
        txtMess->setText(QString::number(Data0->recordset()->RecordCount()));
    });
}

// Last Vehicle is written only while the list stands on a readable row, so an empty list keeps the
// earlier value. The sort is read back out of the current record source.
void frmInvent::Save_Settings()
{
    lm::ProcScope scope(kModule, "Save_Settings");
    lm::Trap([this] {
        kSettings.keepSplitter(chkSplitter);
        kSettings.save("Inventory Show", QString::number(cboShow->currentIndex()));
        const QString stock = CurrentStock();
        if (!stock.isNull())
            kSettings.save("Last Vehicle", stock);
        kSettings.save("Sorting", lmbas::Sort_Order(Data0->RecordSource()));
        kSettings.save("Pmt", cmdPmt->text());
        kSettings.save("Whsl-Ret", QString::number(cboWR->currentIndex()));
    });
}

// Returns a null QString when there is no row. Callers test isNull to tell this case from a real
// stock number.
QString frmInvent::CurrentStock() const
{
    lm::Recordset* rs = Data0->recordset();
    // A row another workstation deleted, as this list has found it, has no
    // stock number left to read.
    if (!rs || !rs->hasCurrentRow() || rs->isDeletedElsewhere())
        return QString();
    return rs->value(QStringLiteral("StkNum")).toString();
}

bool frmInvent::listEmpty() const
{
    const lm::Recordset* rs = Data0->recordset();
    // Having no recordset and having no current row both count as empty. A row deleted elsewhere
    // is not empty, so listEmpty can be false while CurrentStock is null.
    return !rs || !rs->hasCurrentRow();
}

// Gives the stock number only after ListRowHere has checked the stored Inventory row for this
// company and stock. Otherwise it gives null, and reread is passed along so the list can be read
// again.
QString frmInvent::vehicleHere()
{
    if (listEmpty())
        return QString();
    const QString stock = CurrentStock();
    const auto reread = [this] { this->reread(); };
    if (stock.isNull()) {
        // The list has met the row gone already.
        core::ListRowHere(QStringLiteral("Select 0"), {}, reread);
        return QString();
    }
    if (!core::ListRowHere(QStringLiteral("Select Count(*) From [Inventory] Where [Co_Link] = ? And [StkNum] = ?"),
                           {lm::Form<frmInfo>()->companyValue(), stock}, reread))
        return QString();
    return stock;
}

// Refreshes with the query that is already set, unlike Update_Invent, so search boxes the user has
// changed but not run are not applied.
void frmInvent::reread()
{
    lm::Trap([this] {
        Data0->Refresh();
        txtMess->setText(QString::number(Data0->recordset()->RecordCount()));
    });
}

// True whenever SecurityOn is anything but -1. With SecurityOn at -1, only a user whose Inventory
// right is 1 may change records.
bool frmInvent::mayChange() const { return lmbas::SecurityOn != -1 || lmbas::CurrentUser.Inventory == 1; }

void frmInvent::findStock(const QString& stock) { core::FindListRow(Data0, QStringLiteral("StkNum"), stock); }

// The refresh comes before the find, so a vehicle just added is among the rows searched.
void frmInvent::ShowVehicle(const QString& stock)
{
    lm::Trap([&] {
        Data0->Refresh();
        txtMess->setText(QString::number(Data0->recordset()->RecordCount()));
        findStock(stock);
    });
}

// Every showing of the screen runs Form_Activate, which restores the saved choices and searches
// again.
void frmInvent::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmInvent::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    {
        // chkSelected is cleared quietly; the single search further down covers it together with
        // the restored settings.
        QScopedValueRollback<bool> quiet(m_quiet, true);
        chkSelected->setChecked(false);
    }
    lmbas::CallerForm = kFormName;
    // The last vehicle saved becomes the program's current stock number before the list is
    // searched again.
    const QString last = kSettings.last("Last Vehicle");
    lmbas::CurrentStkNum = last;
    lm::Trap([this] { setWindowTitle(core::ListCaption(QStringLiteral("Inventory Records"), mayChange())); });
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        lm::Trap([this] {
            kSettings.showSplitter(chkSplitter, dbgInvent);
            cboShow->setCurrentIndex(kSettings.index("Inventory Show", QStringLiteral("1"), cboShow->count(), 1));
            cmdPmt->setText(kSettings.get("Pmt", QStringLiteral("<=")));
            cboWR->setCurrentIndex(kSettings.index("Whsl-Ret", QStringLiteral("0"), cboWR->count(), 0));
            cboSTrans->setCurrentIndex(5);
        });
    }
    Update_Invent();
    // A company with no vehicles gets a notice and the focus on Add New. Otherwise the list moves
    // back to the last vehicle.
    if (listEmpty()) {
        lm::MsgBox(QStringLiteral("This Company Has No Recorded Inventory.") + kCR +
                       QStringLiteral("Click the ADD NEW button to add a record..."),
                   lm::vbInformation, QStringLiteral("Notice"));
        cmdAdd->setFocus();
        return;
    }
    lm::Trap([&] { findStock(last); });
}

void frmInvent::showStatus()
{
    const QString stock = CurrentStock();
    if (stock.isNull())
        return;
    // A status outside 0..2 is shown with the word for index 0: a status of 5 gives " is
    // Incoming".
    static const char* const kWords[] = {" is Incoming", " is In-Stock", " is Delivered"};
    lm::Skip([&] {
        frmInfo* info = lm::Form<frmInfo>();
        // A vehicle deleted on another workstation since the list was read
        // has no status: it is told as gone, not as Incoming.
        if (!inventory::VehicleFiles(info->mainDb(), info->sysDb(), info->companyValue()).Dup_Stk(stock)) {
            panStat->setText(stock + QStringLiteral(" is Deleted"));
            return;
        }
        const int status = info->Veh_Status(stock);
        panStat->setText(stock + QLatin1String(kWords[status >= 0 && status <= 2 ? status : 0]));
    });
}

// All the boxes are reset quietly, and one search runs afterwards instead of one for each box that
// changed.
void frmInvent::cmdReset_Click()
{
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        for (QLineEdit* box : {txtSStock, txtSYear, txtSMake, txtSModel, txtSVin, txtPmt})
            box->clear();
        cboCar->setCurrentIndex(cboCar->findText(QStringLiteral("ALL")));
        chkMissing->setChecked(false);
        cboShow->setCurrentIndex(1);
        cboSTrans->setCurrentIndex(5);
        chkSelected->setChecked(false);
        cboWR->setCurrentIndex(0);
    }
    Update_Invent();
}

// Flips between "<=" and ">=". The search runs again only when txtPmt's value is above 0, and the
// focus goes back to the amount box either way.
void frmInvent::cmdPmt_Click()
{
    cmdPmt->setText(cmdPmt->text() == QLatin1String("<=") ? QStringLiteral(">=") : QStringLiteral("<="));
    if (lm::Val(txtPmt->text()) > 0)
        Update_Invent();
    txtPmt->setFocus();
}

void frmInvent::HeadClick(int column)
{
    lmbas::Record_Sort(dbgInvent, column, Data0, 0);
}

// Both handlers only watch; every event still goes on to QDialog::eventFilter.
bool frmInvent::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == panStat && e->type() == QEvent::MouseButtonRelease)
        panStat_Click();
    if (watched == cmdPmt && (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove))
        cmdPmt->setToolTip(cmdPmt->text() == QLatin1String("<=") ? QStringLiteral("Less than or equal to.")
                                                                  : QStringLiteral("Greater than or equal to."));
    return QDialog::eventFilter(watched, e);
}

void frmInvent::afterModal()
{
    Form_Activate();
}

// ---------------------------------------------------------------------------
// Commands on the current vehicle

void frmInvent::cmdEdit_Click()
{
    // The current row's pending edit is committed before the vehicle is checked and opened.
    lm::ProcScope scope(kModule, "cmdEdit_Click");
    if (listEmpty()) {
        lm::Beep();
        return;
    }
    lm::Skip([this] { Data0->UpdateRecord(); });
    const QString stock = vehicleHere();
    if (stock.isNull())
        return;
    {
        lm::Hourglass wait;
        // Settings are saved before the editor opens because afterModal runs Form_Activate, which
        // restores the search and the last vehicle from the saved settings.
        Save_Settings();
        lm::Form<frmInvEditor>()->GetCar(stock, 0);
    }
    lm::ShowModal<frmInvEditor>();
    afterModal();
}

void frmInvent::cmdAdd_Click()
{
    lm::ProcScope scope(kModule, "cmdAdd_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    // This change of cboShow is not quiet: if the index changes, its signal runs a search.
    cboShow->setCurrentIndex(1);
    frmInfo* info = lm::Form<frmInfo>();
    if (core::ActiveCompanyId() == 0) {
        const QString text = QStringLiteral("You are about to add inventory to the sample company!") + QString(2, QChar(10)) +
                             QStringLiteral("If your intent is to add your own actual inventory you should first setup "
                                            "your own company.  See the help topic (Getting Started).");
        if (lm::MsgBox(text, lm::vbOKCancel | lm::vbExclamation, QStringLiteral("Warning")) == lm::vbCancel)
            return;
    }
    // An empty list resets every search box and searches again before a number is asked for.
    if (listEmpty())
        cmdReset_Click();
    QString stock;
    // Asks again after each refused or duplicate number. An empty answer ends the command with
    // nothing added, and a trapped error in the insert ends it too.
    for (;;) {
        cboWR->setCurrentIndex(0);
        const QString answer = lm::InputBox(inventory::AssignStockPrompt(info->txtLastStk->text()),
                                            QStringLiteral("Assign Stock#"), QString(), inventory::kStockLength);
        if (answer.isEmpty())
            return;
        // The answer is upper-cased and trimmed: " ab12 " becomes "AB12".
        stock = answer.toUpper().trimmed();
        if (inventory::NoVehicleStock(stock))
            continue;
        if (info->Dup_Stk(stock)) {
            lm::MsgBox(QStringLiteral("This stock# is already in use!  Please enter a different stock#."),
                       lm::vbExclamation, QStringLiteral("Note"));
            continue;
        }
        // The test and the insert run in one write transaction: a number
        // another workstation took in between is refused the same way.
        inventory::AddResult added = inventory::AddResult::Duplicate;
        if (!lm::Trap([&] {
                inventory::NewVehicle values;
                values.pack = lm::Currency::fromDouble(lm::Val(info->txtPack->text()));
                added = inventory::VehicleFiles(info->mainDb(), info->sysDb(), info->companyValue())
                            .AddVehicle(stock, values);
            }))
            return;
        if (added == inventory::AddResult::Duplicate) {
            lm::MsgBox(QStringLiteral("This stock# is already in use!  Please enter a different stock#."),
                       lm::vbExclamation, QStringLiteral("Note"));
            continue;
        }
        break;
    }
    // The new number is stored as the company's last stock number, which the next Assign Stock#
    // prompt shows.
    lm::Trap([&] {
        info->txtLastStk->setText(stock);
        info->Data5->UpdateRecord();
    });
    // The list moves to the new vehicle before the settings are saved, so Last Vehicle is the new
    // vehicle and the list returns to it after the editor.
    ShowVehicle(stock);
    {
        lm::Hourglass wait;
        Save_Settings();
        lm::Form<frmInvEditor>()->GetCar(stock, -1);
    }
    lm::ShowModal<frmInvEditor>();
    afterModal();
}

void frmInvent::cmdDelete_Click()
{
    lm::ProcScope scope(kModule, "cmdDelete_Click");
    if (listEmpty()) {
        lm::Beep();
        return;
    }
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    const QString stock = vehicleHere();
    if (stock.isNull())
        return;
    frmInfo* info = lm::Form<frmInfo>();
    // A vehicle that Vehicle_Linked reports is told to the user and never deleted, and the
    // question is not asked.
    if (info->Vehicle_Linked(stock)) {
        inventory::TellVehicleLinked();
        return;
    }
    if (lm::MsgBox(QStringLiteral("Delete this inventory record?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Delete Record")) != lm::vbYes)
        return;
    // A nonzero value from Vehicle_Delete is told with the same message as the check above. The
    // list is read again either way.
    qlonglong keptFor = 0;
    {
        lm::Hourglass wait;
        // Another workstation may have put the vehicle on a deal while the
        // question was up: the delete decides again on the stored deals.
        keptFor = info->Vehicle_Delete(stock);
    }
    if (keptFor != 0)
        inventory::TellVehicleLinked();
    reread();
}

void frmInvent::Command7_Click()
{
    lm::ProcScope scope(kModule, "Command7_Click");
    if (listEmpty()) {
        lm::Beep();
        return;
    }
    const QString stock = vehicleHere();
    if (stock.isNull())
        return;
    lm::Recordset* rs = Data0->recordset();
    // The current InventType is read from the list row. It is the prompt's default answer and the
    // value compared to decide on ImageSent.
    const int old = int(lm::Val(rs->value(QStringLiteral("InventType")).toString()));
    const QString prompt = inventory::StatusPrompt(
        stock, lm::Str(lm::Val(rs->value(QStringLiteral("Year")).toString())),
        rs->value(QStringLiteral("Make")).toString(), rs->value(QStringLiteral("Model")).toString(), old);
    std::optional<int> status;
    // An empty answer from StatusAnswer ends the command. A negative one beeps and asks again.
    for (;;) {
        status = inventory::StatusAnswer(
            lm::InputBox(prompt, QStringLiteral("Vehicle Status Change "), QString::number(old)));
        if (!status)
            return;
        if (*status >= 0)
            break;
        lm::Beep();
    }
    lm::Trap([&] {
        rs->Edit();
        rs->setValue(QStringLiteral("InventType"), *status);
        // ImageSent is reset to 0 only when the status really changes; choosing the same status
        // keeps it.
        if (*status != old)
            rs->setValue(QStringLiteral("ImageSent"), 0);
        rs->Update();
    });
    // Written or refused (another workstation deleted or changed the
    // vehicle while the question was up), the list shows what is stored.
    reread();
}

void frmInvent::Command3_Click()
{
    lm::ProcScope scope(kModule, "Command3_Click");
    // While the list shows the marked vehicles only, every one shown is
    // marked already: clearing first would leave none, so the marks stay.
    if (!chkSelected->isChecked()) {
        frmInfo* info = lm::Form<frmInfo>();
        // The first call is the same one De-Select All makes. The second is given the list's
        // current query and its parameters.
        info->Inventory_Selection(0, QString());
        info->Inventory_Selection(-1, m_query.sql, m_query.params);
    }
    lm::Trap([this] { Data0->Refresh(); });
    // Unchecking Selected Only runs the search through its toggled signal, and otherwise the
    // search runs directly, so it runs once either way.
    if (chkSelected->isChecked())
        chkSelected->setChecked(false);
    else
        Update_Invent();
}

void frmInvent::Command2_Click()
{
    lm::ProcScope scope(kModule, "Command2_Click");
    // Clears every mark, then refreshes the grid and searches again, once, as Select All does.
    lm::Form<frmInfo>()->Inventory_Selection(0, QString());
    lm::Trap([this] { Data0->Refresh(); });
    if (chkSelected->isChecked())
        chkSelected->setChecked(false);
    else
        Update_Invent();
}

void frmInvent::panStat_Click()
{
    lm::Hourglass wait;
    // Clicking the status panel runs frmInfo's Synchro_Costs under an hourglass.
    lm::Form<frmInfo>()->Synchro_Costs();
}

// ---------------------------------------------------------------------------
// Print menu

void frmInvent::SSCommand1_Click()
{
    lm::ProcScope scope(kModule, "SSCommand1_Click");
    if (listEmpty()) {
        lm::Beep();
        return;
    }
    if (!lmbas::Chk_Access(lmbas::CurrentUser.Reports))
        return;
    Save_Settings();
    // Each pair links a menu entry to its report file. mnuSelected has no pair here, so it is
    // never hidden.
    static const char* const kFiles[][2] = {
        {"mnuBuyGuide", "buyguide.rep"}, {"mnuJacket", "jkt_in.rep"}, {"mnuDMVBook", "dmvbook.rep"},
        {"mnuKeyTag", "keytag.rep"},     {"mnuRepair", "internal.rep"}, {"mnuStkCard", "stkcrd.rep"},
        {"mnuStkTag", "stktag.rep"},     {"mnuHistory", "vehicle.rep"}, {"mnuPurchase", "bos.rep"},
        {"mnuRetail", "retldetl.rep"},
    };
    // A file missing now keeps its entry hidden until the screen closes.
    for (const auto& f : kFiles)
        core::HideWhenMissing(menuItem(QLatin1String(f[0])), QLatin1String(f[1]));
    // The menu opens just below the Print button.
    mnuPrint->popup(SSCommand1->mapToGlobal(QPoint(0, SSCommand1->height())));
}

// Nine entries print a form for the current vehicle through printVehicleForm, after vehicleHere
// has checked it. mnuSelected and mnuRetail print the marked vehicles, and any other name does
// nothing.
void frmInvent::PrintItem(const QString& name)
{
    static const char* const kItems[][3] = {
        {"mnuBuyGuide", "buyguide.rep", "Buyers Guide"},  {"mnuJacket", "jkt_in.rep", "Deal Jacket"},
        {"mnuDMVBook", "dmvbook.rep", "DMV Book"},        {"mnuKeyTag", "keytag.rep", "Key Tag"},
        {"mnuRepair", "internal.rep", "Repair Order"},    {"mnuStkCard", "stkcrd.rep", "Inventory Stock Card"},
        {"mnuStkTag", "stktag.rep", "Stock Tag"},         {"mnuHistory", "vehicle.rep", "Vehicle History"},
        {"mnuPurchase", "bos.rep", "Vehicle Purchase"},
    };
    for (const auto& item : kItems)
        if (name == QLatin1String(item[0])) {
            // The form prints the vehicle the list stands on.
            if (vehicleHere().isNull())
                return;
            return printVehicleForm(QLatin1String(item[1]), QLatin1String(item[2]));
        }
    if (name == QLatin1String("mnuSelected"))
        return printMarked(QStringLiteral("selinvt.rep"), QStringLiteral("Selected Inventory Report"));
    if (name == QLatin1String("mnuRetail"))
        return printMarked(QStringLiteral("retldetl.rep"), QStringLiteral("Inventory Retail Detail Report"));
}

void frmInvent::mnuReports_Click()
{
    lm::ProcScope scope(kModule, "mnuReports_Click");
    // The reports screen opens on its first tab.
    lmbas::ReportsTab = 0;
    // The list closes first (its settings are kept as it does): the user
    // comes back to the main menu afterwards.
    lm::Unload(this);
    lm::Trap([] { lm::ShowModal<frmReports>(); });
}

void frmInvent::mnuStickers_Click()
{
    lm::ProcScope scope(kModule, "mnuStickers_Click");
    // An empty list opens the stickers on no vehicle, as before; a vehicle
    // gone goes no further.
    const bool empty = listEmpty();
    const QString stock = vehicleHere();
    if (stock.isNull() && !empty)
        return;
    {
        lm::Hourglass wait;
        lmbas::CurrentStkNum = stock;
    }
    // The list closes first: the user comes back to the main menu afterwards.
    hide();
    // The list is hidden while the stickers screen is up and unloaded when it closes.
    lm::Trap([] { lm::ShowModal<frmWSticker>(); });
    lm::Unload(this);
}

void frmInvent::printVehicleForm(const QString& file, const QString& caption)
{
    lm::ProcScope scope(kModule, "mnuPrint_Click");
    lm::Trap([&] { PrintHandOver(file, caption); });
    // afterModal runs Form_Activate, so the list comes back with the settings saved before the
    // print.
    afterModal();
}

void frmInvent::printMarked(const QString& file, const QString& caption)
{
    lm::ProcScope scope(kModule, "mnuSelected_Click");
    // Settings are saved before the list switches to the marked vehicles, so Form_Activate later
    // brings the user's own search back.
    Save_Settings();
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        chkSelected->setChecked(true);
        cboShow->setCurrentIndex(3);
    }
    Update_Invent();
    if (listEmpty()) {
        lm::Beep();
        lm::MsgBox(QStringLiteral("There are no selected records!  Please select some vehicle records and retry!"),
                   lm::vbExclamation, QStringLiteral("Notice"));
        // This uncheck is not quiet, so the search runs again without the Selected Only filter.
        chkSelected->setChecked(false);
        return;
    }
    // The marks stay as the user set them: the report prints the marked
    // vehicles, none is marked or cleared on the way.
    lm::Form<frmInfo>()->TakeSnapShot();
    printVehicleForm(file, caption);
}

// ---------------------------------------------------------------------------
// Utilities, payments and transfers

void frmInvent::Command8_Click()
{
    // The utilities menu opens just below the Utilities button.
    mnuUtil->popup(Command8->mapToGlobal(QPoint(0, Command8->height())));
}

void frmInvent::mnuMarkup_Click()
{
    lm::ProcScope scope(kModule, "mnuMarkup_Click");
    // Repricing every vehicle is a change to the inventory: a user who may
    // only read it is refused.
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    const QString answer = lm::InputBox(
        QStringLiteral("This utility can be used to automatically adjust the Retail amount of your inventory records.  "
                       "Please note that the utility will only effect the pricing on in-stock vehicles.") +
            QString(2, kCR) + QStringLiteral("Enter the amount of desired markup for your inventory?"),
        QStringLiteral("Global Markup Utility"));
    // A markup of 0 ends the utility with nothing changed.
    const double markup = lm::Val(answer);
    if (markup == 0)
        return;
    // A Yes answer passes -1 (all in-stock records), and a No passes 0.
    const int all = lm::MsgBox(QStringLiteral("Do you wish to change all in-stock records including ones that already "
                                              "have a retail amount?"),
                               lm::vbYesNo | lm::vbQuestion, QStringLiteral("Change All Records")) == lm::vbYes
                        ? -1
                        : 0;
    lm::Form<frmInfo>()->AutoMarkup(lm::Currency::fromDouble(markup), all);
}

void frmInvent::mnuPack_Click()
{
    lm::ProcScope scope(kModule, "mnuPack_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    const QString answer = lm::InputBox(
        QStringLiteral("This utility can be used to automatically adjust the Pack amount of your inventory records.  "
                       "Please note that the utility will only effect the Pack on retail in-stock vehicles.") +
            QString(2, kCR) + QStringLiteral("Enter the amount of desired Pack for your inventory?"),
        QStringLiteral("Global Pack Utility"));
    // Only a blank answer stops the Pack utility. An answer of 0 is passed on, so a pack of 0 can
    // be set, unlike a markup of 0.
    if (answer.trimmed().isEmpty())
        return;
    lm::Form<frmInfo>()->AutoPack(lm::Currency::fromDouble(lm::Val(answer)));
}

void frmInvent::mnuExport_Click()
{
    lm::ProcScope scope(kModule, "mnuExport_Click");
    // The export always writes text.hml in the program's own data folder and replaces any earlier
    // file.
    const QString path = QDir(lmbas::OwnDataFolder()).filePath(QStringLiteral("text.hml"));
    bool written = false;
    lm::Trap([this, &path, &written] {
        QFile file(path);
        if (!lm::OpenOwnFile(file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            lm::Raise(75, QStringLiteral("Path/File access error"));
        QTextStream out(&file);
        lm::RecordsetModel* model = dbgInvent->recordsetModel();
        QStringList cells;
        // First a header row of column captions, then one line per grid row, with cells joined by
        // tabs. Text mode turns each written "\n" into the platform's line end.
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->headerData(c, Qt::Horizontal).toString();
        out << cells.join(u'\t') << '\n';
        for (int r = 0; r < model->rowCount(); ++r) {
            cells.clear();
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->data(model->index(r, c)).toString();
            out << cells.join(u'\t') << '\n';
        }
        out.flush();
        // A write error shows up in the stream status or in the flush. Either one is raised as
        // error 75, so written stays false and no message is shown.
        if (out.status() != QTextStream::Ok || !file.flush())
            lm::Raise(75, QStringLiteral("Path/File access error"));
        written = true;
    });
    // Nothing in the system reads the file: the user has to be told where it is.
    if (written)
        lm::MsgBox(QStringLiteral("The inventory list was exported to ") + QDir::toNativeSeparators(path),
                   lm::vbInformation, QStringLiteral("Export"));
}

void frmInvent::Command4_Click()
{
    lm::ProcScope scope(kModule, "Command4_Click");
    lm::Form<frmInfo>()->Calc_Pmts();
    lm::Trap([this] { Data0->Refresh(); });
    // If cboShow's index changes here, its signal already runs a search, and Update_Invent then
    // runs a second one.
    cboShow->setCurrentIndex(1);
    Update_Invent();
}

void frmInvent::Command5_Click()
{
    lm::ProcScope scope(kModule, "Command5_Click");
    Save_Settings();
    // The criteria are read before and after the payment screen. Only a change in one of the five
    // compared fields offers to recalculate, which clicks Command4.
    const deals::PaymentCriteria before = deals::LoadPaymentCriteria();
    lm::ShowModal<frmPmt>();
    afterModal();
    const deals::PaymentCriteria after = deals::LoadPaymentCriteria();
    const bool changed = before.txtTerm != after.txtTerm || before.txtRate != after.txtRate ||
                         before.txtMU != after.txtMU || before.labFreq != after.labFreq || before.Combo1 != after.Combo1;
    if (changed && lm::MsgBox(QStringLiteral("Payment criteria has changed ... Do you wish to re-calculate payments now?"),
                              lm::vbYesNo | lm::vbQuestion, QStringLiteral("Re-Calculate Payments?")) == lm::vbYes)
        Command4->click();
}

void frmInvent::Command6_Click()
{
    lm::ProcScope scope(kModule, "Command6_Click");
    // ChangeAllowed gets the right to change and whether the list is empty, and the transfers
    // screen opens only when it agrees.
    if (!core::ChangeAllowed(mayChange(), listEmpty()))
        return;
    Save_Settings();
    lm::ShowModal<frmTransfers>();
    afterModal();
}

// ---------------------------------------------------------------------------
// Closing

bool frmInvent::queryUnload(lm::UnloadMode)
{
    // Closing is never refused; the settings are saved first so the next showing can restore them.
    Save_Settings();
    return true;
}

void frmInvent::formUnload()
{
    // Logs the OUT usage that matches the IN logged when the screen was built.
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}
