/*
 * Builds the technical toolbox dialog with five pages: a raw table viewer over one of five
 * databases with row delete and verify, system info with mailing of the error log, a file browser
 * that lists, zips, unzips, repairs and copies files, the error and usage log controls, and the
 * service server addresses. The constructor lays out each page, wires each control to its handler,
 * logs entry and lists the first database's tables. The first show runs Form_Activate, which
 * closes other forms, points the browser at the data folder and loads the saved options. Data1
 * feeds the grid and the record count, and DisconnectDBs drops it before the file tools or the
 * verify touch database files. On unload the options are saved, error tracking is applied and the
 * task count is written into frmInfo's record.
 */
#include "platform/hourglass.h"
#include "shell/tech.h"

#include "platform/db/dberror.h"

#include "core/check_fields.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/schema.h"
#include "shell/backup.h"
#include "shell/backupengine.h"
#include "shell/drives.h"
#include "shell/techtools.h"
#include "shell/ziparchive.h"
#include "platform/basic.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/recordset.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/forms.h"
#include "platform/gridsplit.h"
#include "platform/prompter.h"
#include "platform/scratchfiles.h"
#include "platform/settings.h"
#include "platform/volumes.h"
#include "shell/screens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace lmbas;

namespace {

// Reads a value from the Options section under AppName, with def as the fallback.
QString option(const QString& key, const QString& def)
{
    return lm::GetSetting(AppName, QStringLiteral("Options"), key, def);
}

void setOption(const QString& key, const QString& value)
{
    lm::SaveSetting(AppName, QStringLiteral("Options"), key, value);
}

// autoDefault is off so that no button of a page becomes the dialog's default and takes Enter.
QPushButton* button(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = lm::Named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// The grid's caption bar: the grid keeps its caption as its title (the
// query shown, with the order of a heading click), which no one would see on
// a grid inside a page. The bar shows it and comes and goes with the grid.
class GridCaption : public QLabel {
public:
    GridCaption(QWidget* grid, QWidget* parent) : QLabel(parent), grid_(grid)
    {
        setObjectName(grid->objectName() + QStringLiteral("Caption"));
        setFrameShape(QFrame::StyledPanel);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The grid's current title is copied now, since it may have been set before the bar
        // existed.
        setText(grid->windowTitle());
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == grid_) {
            // Title changes update the text, and show or hide events make the bar follow the
            // grid's own hidden state, so DisconnectDBs hiding the grid hides its caption too.
            if (event->type() == QEvent::WindowTitleChange)
                setText(grid_->windowTitle());
            else if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
                setVisible(!grid_->isHidden());
        }
        // The event is passed on and never consumed, so the grid still gets it.
        return QLabel::eventFilter(watched, event);
    }

private:
    QWidget* grid_;
};

// The active company's name, as the shared form would show it; the toolbox
// has unloaded that form, so it is read from the company table.
QString activeCompanyName()
{
    // The setting defaults to "0"; Val turns it into the number the query looks up, so a stored
    // "3" reads the company with Co_ID 3.
    const QString id =
        lm::GetSetting(AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("0"));
    const lm::DatabasePtr db = lm::Database::open(MainDBPath);
    QVariant name = db->scalar(QStringLiteral("Select [Name] From [Company] Where [Co_ID] = ?"), {static_cast<qlonglong>(lm::Val(id))});
    // A company that is gone: the shared form works in the first one.
    if (name.isNull())
        name = db->scalar(QStringLiteral("Select [Name] From [Company] Order By [Co_ID]"));
    // If both queries find nothing, the null value gives an empty name.
    return name.toString();
}

} // namespace

frmTech::frmTech() : m_dirs(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("frmTech"));
    setWindowTitle(QStringLiteral("Technical Toolbox"));
    // Only the title hint is listed, so the frame has no close button and the dialog is left
    // through Done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    LM_NEW(Data1, this);
    LM_NEW(fraTables, QStringLiteral("Table List"), this);
    LM_NEW(cboDB, fraTables);
    // The item order must match databasePath, which maps indexes 0 to 4 to these files.
    cboDB->addItems({QStringLiteral("lotmark"), QStringLiteral("lotmark1"), QStringLiteral("amort"),
                     QStringLiteral("credit"), QStringLiteral("features")});
    LM_NEW(cboTable, fraTables);
    lm::LabelledRows(fraTables, {{"Database", cboDB}, {"Table", cboTable}});
    LM_NEW(panCount, QStringLiteral("0"), this)->setFrameShape(QFrame::Panel);
    LM_NEW(panTask, QStringLiteral("0"), this)->setFrameShape(QFrame::Panel);
    panTask->setToolTip(QStringLiteral("Right-click to lower the number of upgrade tasks still to run."));
    // The filter lets a right-click on the panel reach eventFilter.
    panTask->installEventFilter(this);
    for (QLabel* panel : {panCount, panTask}) {
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        panel->setMinimumWidth(48);
        panel->setAlignment(Qt::AlignCenter);
    }
    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setAutoDefault(false);

    LM_NEW(tabInfo, this);
    // Data
    QWidget* data = lm::AddPage(tabInfo, QStringLiteral("tabData"), QStringLiteral("&Data"));
    LM_NEW(grdTable, data);
    // The grid shows whatever Data1's record source returns.
    grdTable->setDataSource(Data1);
    // A raw table has no widths of its own: each column shows at least its field's name.
    lm::FitCaptions(grdTable);
    // Whole-row selection gives cmdDelete_Click the rows from selectedRows.
    grdTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    LM_NEW(cmdDelete, data)->setText(QStringLiteral("Delete"));
    cmdDelete->setToolTip(QStringLiteral("Delete the selected rows."));
    LM_NEW(labWarn, data)->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    labWarn->setAlignment(Qt::AlignCenter);
    cmdVerify = button("cmdVerify", QStringLiteral("&Verify Databases"), data);
    auto* gridCaption = new GridCaption(grdTable, data);
    lm::VBox(data, {gridCaption, {grdTable, 1}, lm::HBox(nullptr, {cmdDelete, {labWarn, 1}, cmdVerify})});
    // System Info
    QWidget* system = lm::AddPage(tabInfo, QStringLiteral("tabSystem"), QStringLiteral("&System Info"));
    LM_NEW(txtSystem, system)->setReadOnly(true);
    cmdEmail = button("cmdEmail", QStringLiteral("&Email log file to support group"), system);
    lm::VBox(system, {{txtSystem, 1}, lm::ButtonRow({cmdEmail}, lm::Align::Right)});
    // Auxiliary
    QWidget* aux = lm::AddPage(tabInfo, QStringLiteral("tabAux"), QStringLiteral("&Auxiliary"));
    auto* location = lm::Named(new QGroupBox(QStringLiteral("Location"), aux), "fraLocation");
    LM_NEW(Drive1, location);
    for (const lm::Volume& v : lm::volumeList().volumes())
        Drive1->addItem(v.name, v.rootPath);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirs->setRootPath(QDir::rootPath());
    LM_NEW(Dir1, location)->setModel(m_dirs);
    // Only the name column stays visible.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->header()->hide();
    lm::VBox(location, {Drive1, {Dir1, 1}});
    LM_NEW(panPath, aux)->setFrameShape(QFrame::Panel);
    // labPath holds the same path text as panPath but stays hidden.
    LM_NEW(labPath, aux)->setVisible(false);
    // Clicks toggle the selection: zip and floppy act on the selection, while the single-file
    // tools use the clicked item.
    LM_NEW(File1, aux)->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* types = lm::Named(new QGroupBox(QStringLiteral("File Types"), aux), "fraTypes");
    lm::AddElements(SSOption1, 0, {QStringLiteral("MDB"), QStringLiteral("BAK"), QStringLiteral("ZIP"), QStringLiteral("ALL")},
                    types);
    // Only the check mark is set here; the file pattern changes through SSOption1_Click.
    SSOption1(0)->setChecked(true);
    LM_NEW(Text1, types);
    cmdClear = button("cmdClear", QStringLiteral("C"), types);
    lm::Grid(types, {{SSOption1(0), SSOption1(1), SSOption1(2), SSOption1(3)}, {"Other", Text1, cmdClear}});
    LM_NEW(labCount, aux);
    LM_NEW(labSize, aux);
    LM_NEW(labModified, aux);
    LM_NEW(labName, aux);
    LM_NEW(labSelected, aux);
    auto* info = lm::Named(new QGroupBox(aux), "fraInfo");
    lm::LabelledRows(info, {{"File Count", labCount}, {"File Size", labSize}, {"Modified", labModified},
                            {"Current File Name", labName}, {"Selected", labSelected}});
    cmdSelectAll = button("cmdSelectAll", QStringLiteral("S&elect All"), aux);
    cmdDeselectAll = button("cmdDeselectAll", QStringLiteral("De-se&lect All"), aux);
    cmdZip = button("cmdZip", QStringLiteral("&Zip"), aux);
    cmdUnzip = button("cmdUnzip", QStringLiteral("&Unzip"), aux);
    cmdFloppy = button("cmdFloppy", QStringLiteral("Send to floppy"), aux);
    cmdDetails = button("cmdDetails", QStringLiteral("ZIP D&etails"), aux);
    cmdZipRepair = button("cmdZipRepair", QStringLiteral("ZIP Repair"), aux);
    cmdDeleteAll = button("cmdDeleteAll", QStringLiteral("&Delete All Reports And Print Forms"), aux);
    auto* fullPath = lm::Named(new QGroupBox(QStringLiteral("Full Path"), aux), "fraPath");
    lm::VBox(fullPath, {panPath});
    auto* buttons = new QGridLayout;
    lm::Flow(buttons, {cmdSelectAll, cmdDeselectAll, cmdZip, cmdUnzip, cmdFloppy, cmdDetails, cmdZipRepair}, 2);
    buttons->addWidget(cmdDeleteAll, 4, 0, 1, 2);
    lm::Grid(aux, {{location, lm::Cell(lm::VBox(nullptr, {fullPath, {File1, 1}})), lm::Cell(lm::VBox(nullptr, {types, info, lm::Item(buttons), lm::Item::Stretch()}))}});
    // The unzip, details, repair and floppy buttons stay off until File1_Click sees a zip file or
    // a selection.
    cmdUnzip->setEnabled(false);
    cmdDetails->setEnabled(false);
    cmdZipRepair->setEnabled(false);
    cmdFloppy->setEnabled(false);
    // Log Files
    QWidget* logs = lm::AddPage(tabInfo, QStringLiteral("tabLogs"), QStringLiteral("&Log Files"));
    auto* tracking = lm::Named(new QGroupBox(QStringLiteral("Error Tracking"), logs), "fraTracking");
    LM_NEW(Combo1, tracking);
    Combo1->addItems({QStringLiteral("OFF"), QStringLiteral("ON (NO DISPLAY)"), QStringLiteral("ON (DISPLAY)")});
    cmdRefresh = button("cmdRefresh", QStringLiteral("&Refresh"), tracking);
    cmdDeleteLog = button("cmdDeleteLog", QStringLiteral("&Delete"), tracking);
    cmdTest = button("cmdTest", QStringLiteral("&Test"), tracking);
    LM_NEW(txtError, tracking)->setReadOnly(true);
    lm::VBox(tracking, {lm::HBox(nullptr, {{Combo1, 1}, cmdRefresh, cmdDeleteLog, cmdTest}), {txtError, 1}});
    auto* usage = lm::Named(new QGroupBox(QStringLiteral("Utilization"), logs), "fraUsage");
    LM_NEW(chkUsage, QStringLiteral("Log program usage"), usage);
    cmdKill = button("cmdKill", QStringLiteral("&Kill Utilization Log"), usage);
    lm::HBox(usage, {chkUsage, lm::Item::Stretch(), cmdKill});
    lm::VBox(logs, {{tracking, 1}, usage});
    // Services
    QWidget* services = lm::AddPage(tabInfo, QStringLiteral("tabServices"), QStringLiteral("Se&rvices"));
    auto* addresses = lm::Named(new QGroupBox(QStringLiteral("Server Addresses"), services), "fraServers");
    LM_NEW(txtNewAcct, addresses);
    LM_NEW(txtSupport, addresses);
    LM_NEW(txtUpdates, addresses);
    LM_NEW(txtCredit, addresses);
    LM_NEW(txtTech, addresses);
    lm::LabelledRows(addresses, {{"New Account Server Address", txtNewAcct},
                                 {"Support Request Server Address", txtSupport},
                                 {"Update Check Server Address", txtUpdates},
                                 {"Credit Request Server Address", txtCredit},
                                 {"Tech Log Server Address", txtTech}});
    cmdAccount = button("cmdAccount", QStringLiteral("&Server Account Setup"), services);
    // The account screen is not part of the program yet.
    cmdAccount->setEnabled(shell::HasScreen(QStringLiteral("frmSetup")));
    lm::VBox(services, {addresses, lm::ButtonRow({cmdAccount}, lm::Align::Right), lm::Item::Stretch()});

    auto* records = new QLabel(QStringLiteral("Records"), this);
    auto* tasks = new QLabel(QStringLiteral("Tasks"), this);
    lm::VBox(this, {{tabInfo, 1},
                    lm::HBox(nullptr, {{fraTables, 1}, records, panCount, tasks, panTask, cmdDone})});
    resize(900, 620);

    // Letters in capitals, except in the addresses, which keep their case.
    auto& rules = *new lm::EntryRules(this);
    rules.capitals();
    for (QLineEdit* box : {txtNewAcct, txtSupport, txtUpdates, txtCredit, txtTech})
        rules.exclude(box);

    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(tabInfo, &QTabWidget::currentChanged, this, [this] { lm::Trap([this] { tabInfo_Click(); }); });
    connect(cboDB, &QComboBox::activated, this, [this] { lm::Trap([this] { cboDB_Click(); }); });
    // Unlike the other handlers, this one is not wrapped in Trap, since cboTable_Click traps its
    // own body.
    connect(cboTable, &QComboBox::activated, this, [this] { cboTable_Click(); });
    connect(Data1, &lm::DataControl::Reposition, this, [this] {
        // The count follows each reposition, and shows 0 without a recordset.
        panCount->setText(QString::number(Data1->recordset() ? Data1->recordset()->RecordCount() : 0));
    });
    connect(grdTable->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The sort may change the grid's title, which the caption bar then shows.
        lm::Trap([&] { Record_Sort(grdTable, column, Data1, -1); });
    });
    connect(cmdDelete, &QToolButton::clicked, this, [this] { lm::Trap([this] { cmdDelete_Click(); }); });
    connect(cmdVerify, &QPushButton::clicked, this, [this] { lm::Trap([this] { cmdVerify_Click(); }); });
    connect(cmdEmail, &QPushButton::clicked, this, [this] {
        lm::Trap([this] {
            int sent = 0;
            QString company;
            // A failed company lookup is skipped, leaving the name empty; the log is still mailed.
            lm::Skip([&] { company = activeCompanyName(); });
            Mail_ErrorLog(txtSystem->toPlainText(), sent, company);
        });
    });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { Get_Errors(); });
    connect(cmdDeleteLog, &QPushButton::clicked, this, [this] { cmdDeleteLog_Click(); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
    connect(cmdKill, &QPushButton::clicked, this, [this] { cmdKill_Click(); });
    connect(cmdAccount, &QPushButton::clicked, this, [this] {
        // The settings are saved first, so the stored addresses match the boxes when frmSetup
        // opens.
        Save_Settings();
        shell::OpenScreen(QStringLiteral("frmSetup"));
    });
    connect(Drive1, &QComboBox::activated, this, [this] {
        const QString root = Drive1->currentData().toString();
        // A drive whose root does not exist only beeps and leaves the folder as it was.
        if (QDir(root).exists())
            SetFolder(root);
        else
            lm::Beep();
    });
    connect(Dir1, &QTreeView::clicked, this, [this](const QModelIndex& index) { SetFolder(m_dirs->filePath(index)); });
    for (int i : SSOption1.indexes())
        connect(SSOption1(i), &QRadioButton::clicked, this, [this, i] { SSOption1_Click(i); });
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        // Clearing the box fires Text1_Change, which returns on empty text; the MDB option is then
        // checked and applied.
        Text1->clear();
        SSOption1(0)->setChecked(true);
        SSOption1_Click(0);
    });
    connect(File1, &QListWidget::itemClicked, this, [this] { File1_Click(); });
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { File1->selectAll(); });
    connect(cmdDeselectAll, &QPushButton::clicked, this, [this] { File1->clearSelection(); });
    connect(cmdZip, &QPushButton::clicked, this, [this] { lm::Trap([this] { cmdZip_Click(); }); });
    connect(cmdUnzip, &QPushButton::clicked, this, [this] { lm::Trap([this] { cmdUnzip_Click(); }); });
    connect(cmdDetails, &QPushButton::clicked, this, [this] { lm::Trap([this] { cmdDetails_Click(); }); });
    connect(cmdZipRepair, &QPushButton::clicked, this, [this] { lm::Trap([this] { cmdZipRepair_Click(); }); });
    connect(cmdFloppy, &QPushButton::clicked, this, [this] { lm::Trap([this] { cmdFloppy_Click(); }); });
    connect(cmdDeleteAll, &QPushButton::clicked, this, [this] { cmdDeleteAll_Click(); });

    // The scope covers only the load steps that follow.
    lm::ProcScope scope("TECH.FRM", "Form_Load");
    lm::Skip([] { LogUsage(QStringLiteral("IN"), QStringLiteral("frmTech")); });
    // The first database is chosen and its tables are listed; a failure is skipped and leaves the
    // lists empty.
    lm::Skip([this] {
        cboDB->setCurrentIndex(0);
        cboDB_Click();
    });
}

void frmTech::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag makes Form_Activate run on the first show only, not on every later show.
    if (!m_activated) {
        m_activated = true;
        Form_Activate();
    }
}

bool frmTech::eventFilter(QObject* watched, QEvent* event)
{
    // A right-button press on panTask is consumed; every other event goes on to the base filter.
    if (watched == panTask && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        panTask_RightClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmTech::Form_Activate()
{
    lm::ProcScope scope("TECH.FRM", "Form_Activate");
    Chk_ShutOffTips(this);
    lm::Skip([this] { CloseAllForms(objectName()); });
    labWarn->setText(QStringLiteral("!!! WARNING !!!") + QStringLiteral("\n")
                     + QStringLiteral("Do not alter the table below without instructions from an authorized support "
                                      "technician!"));
    lm::Skip([this] {
        // The loop keeps the last drive whose root starts DataPath, so where several roots match,
        // the later one in the list wins.
        for (int i = 0; i < Drive1->count(); ++i)
            if (DataPath.startsWith(Drive1->itemData(i).toString()))
                Drive1->setCurrentIndex(i);
        SetFolder(DataPath);
    });
    Load_Settings();
}

QString frmTech::databasePath(int index) const
{
    // The index follows cboDB's order; an index outside 0 to 4 gives an empty path.
    switch (index) {
    case 0: return MainDBPath;
    case 1: return SysDBPath;
    case 2: return DataPath + QStringLiteral("/amort.mdb");
    case 3: return DataPath + QStringLiteral("/credit.mdb");
    case 4: return DataPath + QStringLiteral("/features.mdb");
    default: return {};
    }
}

void frmTech::tabInfo_Click()
{
    // The table chooser is enabled only on the Data page.
    fraTables->setEnabled(false);
    switch (tabInfo->currentIndex()) {
    case DataPage:
        fraTables->setEnabled(true);
        // Coming back to Data opens the chosen database again, since the Auxiliary page
        // disconnected it.
        cboDB_Click();
        break;
    case SystemPage:
        txtSystem->setPlainText(lm::SystemInfoText());
        break;
    case AuxiliaryPage:
        // The file tools may replace a database file: none stays open.
        DisconnectDBs();
        break;
    default:
        break;
    }
}

void frmTech::DisconnectDBs()
{
    Data1->setRecordSource(QString());
    Data1->setDatabase(nullptr);
    Data1->setDatabaseName(QString());
    // Hiding the grid also hides its caption bar through GridCaption.
    grdTable->setVisible(false);
    cboTable->clear();
}

void frmTech::Fill_Cbo()
{
    // Both lists are cleared before the open, so if the open throws, the table list stays empty.
    Data1->setRecordSource(QString());
    cboTable->clear();
    const lm::DatabasePtr db = lm::Database::open(databasePath(cboDB->currentIndex()));
    Data1->setDatabase(db);
    cboTable->addItems(maint::ViewerTables(*db));
}

void frmTech::cboDB_Click()
{
    // When Fill_Cbo fails, the table list is empty and its current text is empty, so
    // cboTable_Click hides the grid and shows a count of 0.
    lm::Skip([this] { Fill_Cbo(); });
    cboTable->setCurrentIndex(0);
    cboTable_Click();
}

void frmTech::showWarning()
{
    // The warning shows only when the table has rows.
    labWarn->setVisible(Data1->recordset() && Data1->recordset()->RecordCount() > 0);
}

void frmTech::cboTable_Click()
{
    lm::ProcScope scope("TECH.FRM", "cboTable_Click");
    lm::Hourglass busy;
    // The grid is shown before the trap; a failure hides it again below.
    grdTable->setVisible(true);
    const bool ok = lm::Trap([this] {
        if (cboTable->currentText().isEmpty()) {
            grdTable->setVisible(false);
            panCount->setText(QStringLiteral("0"));
            return;
        }
        SQLText = maint::ViewerQuery(cboTable->currentText());
        Data1->setRecordSource(SQLText);
        // The title feeds the caption bar, and the tooltip gives the same query.
        grdTable->setWindowTitle(SQLText);
        grdTable->setToolTip(SQLText);
        Data1->Refresh();
        panCount->setText(QString::number(Data1->recordset()->RecordCount()));
        showWarning();
    });
    if (!ok)
        grdTable->setVisible(false);
}

void frmTech::cmdDelete_Click()
{
    lm::Recordset* rs = Data1->recordset();
    // It beeps when there is no grid, no query or no rows to delete.
    if (grdTable->isHidden() || Data1->RecordSource().isEmpty() || !rs || rs->RecordCount() == 0) {
        lm::Beep();
        return;
    }
    QList<int> rows;
    // All selected rows are collected before any delete moves the grid.
    for (const QModelIndex& index : grdTable->selectionModel()->selectedRows())
        rows.append(index.row());
    // Rows are deleted from the bottom up, so earlier indexes stay valid; for rows 2 and 5, row 5
    // goes first and row 2 is still row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // A row no longer the one shown stops the deletes, told; the table is
    // read again either way.
    lm::TrapRefusable([&] {
        for (int row : rows) {
            Data1->moveTo(row);
            Data1->recordset()->Delete();
        }
    });
    Data1->Refresh();
    panCount->setText(QString::number(Data1->recordset()->RecordCount()));
    showWarning();
}

void frmTech::cmdVerify_Click()
{
    // Other forms are closed and Data1 is dropped before the check, and cboDB_Click reconnects
    // afterwards.
    CloseAllForms(objectName());
    DisconnectDBs();
    TellVerifyResult(Check_Fields(-1));
    cboDB_Click();
}

void frmTech::panTask_RightClick()
{
    // The count never drops below zero: "3" becomes 2, and "0" stays as it is.
    const int tasks = lm::CInt(lm::Val(panTask->text()));
    if (tasks > 0)
        panTask->setText(QString::number(tasks - 1));
}

// ---- Log Files and Services ----

void frmTech::Load_Settings()
{
    // The stored value is held to 0..2, the three Combo1 items, so a stored "7" selects item 2;
    // without a value, item 1 is chosen.
    lm::Skip([this] { Combo1->setCurrentIndex(std::clamp(lm::CInt(lm::Val(option(QStringLiteral("Error Tracking"), QStringLiteral("1")))), 0, 2)); });
    // Only an exact "1" checks the box.
    lm::Skip([this] { chkUsage->setChecked(option(QStringLiteral("Log Usage"), QStringLiteral("1")) == u"1"); });
    for (const maint::ServiceAddress& a : maint::ServiceAddresses()) {
        // Each address box is found by its control name; a name with no box is skipped, and a
        // missing setting takes the address's default.
        if (auto* box = findChild<QLineEdit*>(QString::fromLatin1(a.control)))
            box->setText(option(QString::fromLatin1(a.key), maint::ServiceAddressDefault(a)));
    }
}

void frmTech::Save_Settings()
{
    setOption(QStringLiteral("Error Tracking"), QString::number(Combo1->currentIndex()));
    setOption(QStringLiteral("Log Usage"), chkUsage->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const maint::ServiceAddress& a : maint::ServiceAddresses()) {
        if (auto* box = findChild<QLineEdit*>(QString::fromLatin1(a.control)))
            setOption(QString::fromLatin1(a.key), box->text());
    }
}

void frmTech::Get_Errors()
{
    txtError->clear();
    bool exists = false;
    // The flag tells a missing log apart from an empty one.
    const QString text = maint::ErrorLogText(maint::ErrorLogPath(), &exists);
    if (!exists) {
        lm::MsgBox(QStringLiteral("No Error Log Found!"), lm::vbInformation, QStringLiteral("Notice"));
        return;
    }
    txtError->setPlainText(text);
    if (text.trimmed().isEmpty())
        lm::MsgBox(QStringLiteral("No Errors Logged!"), lm::vbInformation, QStringLiteral("Notice"));
}

void frmTech::cmdDeleteLog_Click()
{
    txtError->clear();
    // A failed remove is skipped, and the notice is shown either way.
    lm::Skip([] { QFile::remove(maint::ErrorLogPath()); });
    lm::MsgBox(QStringLiteral("Error Log Deleted!"), lm::vbInformation, QStringLiteral("Notice"));
}

void frmTech::cmdTest_Click()
{
    // The mode is stored and applied before the test error is raised, so the error is logged the
    // way the chosen mode says.
    setOption(QStringLiteral("Error Tracking"), QString::number(Combo1->currentIndex()));
    maint::ApplyErrorTracking(Combo1->currentIndex());
    {
        lm::ProcScope scope("TECH.FRM", "cmdTest_Click");
        // The error is raised inside this scope, so it is recorded against cmdTest_Click.
        lm::Trap([] { lm::Raise(5, QStringLiteral("Invalid procedure call or argument")); });
    }
    Get_Errors();
}

void frmTech::cmdKill_Click()
{
    const QString usage = lm::ResolveFileCI(DataPath, QStringLiteral("usage.dat"));
    // The notice appears only when a usage file existed and was removed.
    if (QFileInfo(usage).isFile() && QFile::remove(usage))
        lm::MsgBox(QStringLiteral("Usage Log Deleted!"), lm::vbInformation, QStringLiteral("Notice"));
}

// ---- Auxiliary ----

void frmTech::SetFolder(const QString& folder)
{
    // The path is kept with a trailing slash, so "C:/lm/data" becomes "C:/lm/data/" and a file
    // name can be added to it directly.
    QString path = QDir::cleanPath(folder);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    labPath->setText(path);
    panPath->setText(path);
    // The tree index uses the folder as given; with no valid index, the tree keeps its current
    // row.
    const QModelIndex index = m_dirs->index(folder);
    if (index.isValid())
        Dir1->setCurrentIndex(index);
    refreshFiles();
}

void frmTech::SetPattern(const QString& pattern)
{
    m_pattern = pattern;
    refreshFiles();
}

void frmTech::refreshFiles()
{
    File1->clear();
    // The list uses m_pattern, and the file count follows it.
    File1->addItems(maint::ListFiles(Folder(), m_pattern));
    labCount->setText(QString::number(File1->count()));
}

void frmTech::SSOption1_Click(int index)
{
    SetPattern(maint::FilePattern(index));
    // The blocker stops clearing the box from firing Text1_Change.
    const QSignalBlocker quiet(Text1);
    Text1->clear();
}

void frmTech::Text1_Change()
{
    const QString text = Text1->text().trimmed();
    if (text.isEmpty())
        return;
    for (int i : SSOption1.indexes()) {
        // Auto-exclusive is turned off for a moment, because an exclusive radio button cannot be
        // unchecked while its group has no other checked button.
        SSOption1(i)->setAutoExclusive(false);
        SSOption1(i)->setChecked(false);
        SSOption1(i)->setAutoExclusive(true);
    }
    SetPattern(text);
}

QString frmTech::clickedFile() const
{
    // This is the current item, which may differ from the selection.
    return File1->currentItem() ? File1->currentItem()->text() : QString();
}

void frmTech::File1_Click()
{
    const QString name = clickedFile();
    const QFileInfo info(Folder() + name);
    labSize->setText(maint::FileSizeText(info.size()));
    labModified->setText(info.lastModified().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")));
    labName->setText(name);
    const int selected = int(File1->selectedItems().size());
    labSelected->setText(QString::number(selected));
    cmdFloppy->setEnabled(selected != 0);
    // The zip test reads the last three letters in any case, so "a.Zip" turns the zip tools on and
    // Zip and the select buttons off.
    const bool zip = name.right(3).toUpper() == QLatin1String("ZIP");
    for (QPushButton* b : {cmdUnzip, cmdDetails, cmdZipRepair})
        b->setEnabled(zip);
    for (QPushButton* b : {cmdZip, cmdSelectAll, cmdDeselectAll})
        b->setEnabled(!zip);
}

void frmTech::cmdZip_Click()
{
    // No database stays open while the files are packed.
    DisconnectDBs();
    CloseAllForms(objectName());
    lm::Hourglass busy;
    // The archive has a fixed name in the data folder and is rebuilt on each run.
    const QString archive = DataPath + QStringLiteral("/tech.zip");
    QList<maint::ZipSource> files;
    for (const QListWidgetItem* item : File1->selectedItems())
        files.append({item->text(), Folder() + item->text()});
    // The count covers only the user's selection; usage.dat is added after it.
    const int count = int(files.size());
    const QString usage = lm::ResolveFileCI(DataPath, QStringLiteral("usage.dat"));
    if (lm::IsOwnFile(usage))
        files.append({QStringLiteral("usage.dat"), usage});
    // With no selection and no usage file, it returns without any message.
    if (files.isEmpty())
        return;
    // A database is packed from a consistent copy, never read while in use.
    // One of the dealer's kept elsewhere behind a link is copied through it;
    // any other link stays as it is, and the archive, which lies in the shared
    // folder, refuses it rather than carry what it points at.
    QTemporaryDir scratch(DataPath + QStringLiteral("/.lm-tech-XXXXXX"));
    for (maint::ZipSource& f : files) {
        // Files that are not databases are skipped, as is a linked database whose entry name
        // schema::fileOf does not know.
        if (!f.entryName.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
            || (lm::IsLink(f.filePath) && !schema::fileOf(f.entryName)))
            continue;
        const QString copy = scratch.filePath(f.entryName);
        try {
            // A failed copy leaves the original path in the list.
            lm::BackupDatabaseFile(f.filePath, copy);
            // The lock file the copy produces is removed, so only the database itself is packed.
            QFile::remove(lm::Database::lockFilePath(copy));
            f.filePath = copy;
        } catch (const lm::RuntimeError&) {
        }
    }
    QFile::remove(archive); // written whole below, or not at all
    // 0 means success; any other number is shown in the error box.
    const int result = maint::WriteZip(archive, files);
    if (result == 0)
        lm::MsgBox(QString::number(count) + QStringLiteral(" file(s) successfully zipped!"), lm::vbInformation,
                   QStringLiteral("Done"));
    else
        lm::MsgBox(QStringLiteral("Error# ") + QString::number(result) + QStringLiteral(". Unable to create zip file!"),
                   lm::vbExclamation, QStringLiteral("Error"));
    refreshFiles();
}

void frmTech::cmdUnzip_Click()
{
    DisconnectDBs();
    CloseAllForms(objectName());
    if (lm::MsgBox(QStringLiteral("This action will overwrite any existing files!!!  Are you sure you want to continue?"),
                   lm::vbYesNo | lm::vbCritical, QStringLiteral("Unzip Files"))
        != lm::vbYes)
        return;
    lm::Hourglass busy;
    // The archive is the clicked file in the folder being shown.
    const QString archive = Folder() + clickedFile();
    const QString target = Folder();
    // A database is replaced only while no other program has it open.
    int result = 0;
    // Each plain .mdb entry that already exists in the target must be in sole use, and an open
    // handle to it is closed; any refusal sets ZipInUse, which stops all extraction.
    for (const maint::ZipEntryInfo& e : maint::ListZip(archive)) {
        const QString live = lm::ResolveFileCI(target, e.name);
        if (!maint::IsPlainEntryName(e.name) || !e.name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
            || !QFileInfo(live).isFile())
            continue;
        try {
            lm::Database::requireSoleUse(live);
            if (const lm::DatabasePtr open = lm::Database::find(live))
                open->close();
        } catch (const lm::RuntimeError&) {
            result = maint::ZipInUse;
        }
    }
    // Into the data folder the databases are checked and swapped in as a
    // restore does, so a crash never leaves half a set.
    QString why;
    // Canonical paths let different spellings of the data folder compare equal.
    const bool intoData = QFileInfo(target).canonicalFilePath() == QFileInfo(DataPath).canonicalFilePath();
    if (result == 0)
        result = intoData ? maint::UnzipIntoDataFolder(archive, target, maint::ArchivePassword(), &why)
                          : maint::ExtractZip(archive, target, maint::ArchivePassword());
    if (result == 0)
        lm::MsgBox(QStringLiteral("Unzip Operation Successful!"), lm::vbInformation, QStringLiteral("DONE"));
    else
        lm::MsgBox(QStringLiteral("Error# ") + QString::number(result) + QStringLiteral(". Unable to unzip file!")
                       + (why.isEmpty() ? QString() : QStringLiteral("\r\r") + why),
                   lm::vbExclamation, QStringLiteral("Error"));
    refreshFiles();
}

void frmTech::cmdDetails_Click()
{
    // The details form is emptied, then filled with one row for each entry.
    frmZipDetails* details = lm::Form<frmZipDetails>();
    details->Clear();
    for (const maint::ZipEntryInfo& e : maint::ListZip(Folder() + clickedFile()))
        details->AddEntry(e.name, e.size, e.modified);
    lm::ShowModal(details);
}

void frmTech::cmdZipRepair_Click()
{
    DisconnectDBs();
    CloseAllForms(objectName());
    int result = 0;
    {
        lm::Hourglass busy;
        const QString archive = Folder() + clickedFile();
        // The list stays empty during the repair and is refilled afterwards.
        File1->clear();
        result = maint::RepairZip(archive, maint::ArchivePassword());
    }
    // The repair's result code is shown as it is.
    lm::MsgBox(QStringLiteral("CODE: ") + lm::Str(result), lm::vbOKOnly, QStringLiteral("LOTMARK"));
    refreshFiles();
}

void frmTech::cmdFloppy_Click()
{
    lm::Hourglass busy;
    // The files are read from the folder the list shows.
    const QString target = maint::DriveFolder(OptFormsDrive);
    int count = 0;
    for (const QListWidgetItem* item : File1->selectedItems()) {
        // Each file is trapped on its own, so one failure does not stop the rest, and count only
        // counts files that were copied.
        lm::Trap([&] {
            const QString to = QDir(target).filePath(item->text());
            // A leftover part file is removed first, because NewOnly refuses to open one that
            // exists.
            QFile::remove(to + QStringLiteral(".part"));
            // A file of the shared folder by its own bytes: a link there is
            // no file of the dealer's to carry off, a pipe no file at all.
            bool read = false;
            const QByteArray bytes = lm::ReadOwnFile(Folder() + item->text(), &read);
            QFile part(to + QStringLiteral(".part"));
            // A failed read, open, short write or flush removes the part file and raises error 75.
            if (!read || !part.open(QIODevice::WriteOnly | QIODevice::NewOnly) || part.write(bytes) != bytes.size()
                || !part.flush()) {
                part.close();
                QFile::remove(to + QStringLiteral(".part"));
                lm::Raise(75, QStringLiteral("Path/File access error"));
            }
            part.close();
            // The old file is removed first, since QFile::rename does not overwrite.
            QFile::remove(to);
            if (!QFile::rename(to + QStringLiteral(".part"), to))
                lm::Raise(75, QStringLiteral("Path/File access error"));
            ++count;
        });
    }
    lm::MsgBox(QString::number(count) + QStringLiteral(" file(s) copied!"), lm::vbInformation, QStringLiteral("Done"));
}

void frmTech::cmdDeleteAll_Click()
{
    if (lm::MsgBox(QStringLiteral("ALL REPORTS AND PRINT FORMS WILL BE DESTROYED!, ARE YOU SURE?"),
                   lm::vbYesNo | lm::vbCritical, QStringLiteral("Confirm Delete"))
        != lm::vbYes)
        return;
    // A failed delete is skipped, and the notice is shown anyway.
    lm::Skip([] { maint::DeleteAllTemplates(DataPath); });
    lm::MsgBox(QStringLiteral("All Reports & Print Forms Have Been Destroyed"), lm::vbInformation,
               QStringLiteral("Files Deleted"));
    refreshFiles();
}

bool frmTech::queryUnload(lm::UnloadMode)
{
    // Settings are saved and tracking applied on every close; the close is never refused.
    lm::Skip([this] { Save_Settings(); });
    lm::Skip([this] { maint::ApplyErrorTracking(Combo1->currentIndex()); });
    return true;
}

void frmTech::formUnload()
{
    ReturnCode = 0;
    lm::Skip([] { LogUsage(QStringLiteral("OUT"), QStringLiteral("frmTech")); });
    // The task count is read before the dialog goes away and is written into frmInfo's txtTask,
    // then its record is updated.
    const QString tasks = panTask->text();
    lm::Skip([this] { DisconnectDBs(); });
    lm::Skip([&tasks] {
        frmInfo* info = lm::Form<frmInfo>();
        info->txtTask->setText(tasks);
        info->Data2->UpdateRecord();
    });
}
