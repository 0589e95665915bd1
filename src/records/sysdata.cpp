/*
 * Runs the System Data dialog, where the user picks one of several tables (companies, employees,
 * invoice memos, vendors, customers) from Combo1. The list's query from FullList or SearchList
 * goes into Data1 and is shown in dbgList with the columns ListAt describes. Data2 holds the
 * Company table so company IDs can be shown as names. Add, Edit and Delete hand the current row's
 * key to the per-table editors or to DeleteRecord, then refresh and return to a row. On the
 * Companies list the current row becomes the active company; m_quiet holds that back while a
 * reload moves the cursor, and m_entryCompany lets leave() announce a change when the dialog
 * closes.
 */
#include "records/sysdata.h"

#include "core/contextids.h"
#include "core/handovers.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/db/recordsetmodel.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/settings.h"
#include "records/e_co.h"
#include "records/e_cust.h"
#include "records/e_emp.h"
#include "records/e_inv.h"
#include "records/e_vnd.h"
#include "records/sysdata_delete.h"
#include "records/sysdata_lists.h"
#include "core/searchbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>

using namespace records;

namespace {

// The form's name, used as its object name, as lmbas::CallerForm and in the IN/OUT usage log.
const QString kForm = QStringLiteral("frmSysData");
const QString kSection = QStringLiteral("SysData");

QString setting(const char* key, const char* def)
{
    return lm::GetSetting(lmbas::AppName, kSection, QString::fromLatin1(key), QString::fromLatin1(def));
}

void saveSetting(const char* key, const QString& value)
{
    lm::SaveSetting(lmbas::AppName, kSection, QString::fromLatin1(key), value);
}

// The active company ID as text, "0" when none is saved; cmdAddEdit_Click treats "0" as the sample
// company.
QString activeCompany()
{
    return setting("Active Company", "0");
}

} // namespace

// The constructor builds the widgets and layout and connects the events. It binds both data
// controls to the main database and records which company is active on entry.
frmSysData::frmSysData()
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("System Data"));
    lm::ProcScope scope("SYSDATA.FRM", "Form_Load");
    lmbas::LogUsage(QStringLiteral("IN"), kForm);

    LM_NEW(labHeader, QStringLiteral("The System Data screen centralizes all your important system information.  "
                                     "Simply choose a data table from the drop down list."),
           this)
        ->setWordWrap(true);
    LM_NEW(fraTable, QStringLiteral("Choose A Data Table"), this);
    LM_NEW(Combo1, fraTable);
    // An item's index in Combo1 is the list number that ChooseList stores in m_list.
    Combo1->addItems(ListItems());
    Combo1->setToolTip(QStringLiteral("Used to choose a data table for editing."));
    lm::VBox(fraTable, {Combo1});
    auto* fraCount = new QGroupBox(QStringLiteral("Count"), this);
    LM_NEW(panCount, fraCount);
    panCount->setAlignment(Qt::AlignCenter);
    panCount->setFrameShape(QFrame::Panel);
    panCount->setFrameShadow(QFrame::Sunken);
    panCount->setToolTip(QStringLiteral("Displays the record count for the current table."));
    lm::VBox(fraCount, {panCount});
    LM_NEW(fraHead, this);
    LM_NEW(txtSearch, fraHead)->setToolTip(QStringLiteral("Used to search for a record."));
    cmdClear.add(0, fraHead)->setText(QStringLiteral("Clear"));
    cmdClear(0)->setToolTip(QStringLiteral("Clears the search string field."));
    cmdClear(0)->setAutoDefault(false);
    lm::HBox(fraHead, {{txtSearch, 1}, cmdClear(0)});
    LM_NEW(chkSplitter, QStringLiteral("Splitter Visible"), this)
        ->setToolTip(QStringLiteral("Check this box to display the grid splitter."));

    LM_NEW(labGrid, this);
    QFont bold = labGrid->font();
    bold.setBold(true);
    labGrid->setFont(bold);
    LM_NEW(dbgList, this)->setToolTip(QStringLiteral("Click on the column headers to sort list."));
    dbgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgList->setWordWrap(false);
    dbgList->verticalHeader()->setDefaultSectionSize(dbgList->fontMetrics().height() + 6);
    dbgList->setMinimumSize(720, 320);
    LM_NEW(Data1, this);
    LM_NEW(Data2, this);

    lm::AddElements(cmdAddEdit, 0, {QStringLiteral("&Add New"), QStringLiteral("&Edit")}, this);
    cmdAddEdit(0)->setToolTip(QStringLiteral("Adds a new record."));
    cmdAddEdit(1)->setToolTip(QStringLiteral("Edit the current record."));
    LM_NEW(cmdDelete, QStringLiteral("&Delete"), this)->setToolTip(QStringLiteral("Deletes the current record."));
    LM_NEW(cmdCredit, QStringLiteral("&Credit"), this)->setToolTip(QStringLiteral("Access the credit info for the current customer."));
    cmdCredit->hide();
    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Exit the System Data screen."));
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this)->setToolTip(QStringLiteral("Display help for this screen."));
    for (QPushButton* b : {cmdAddEdit(0), cmdAddEdit(1), cmdDelete, cmdCredit, cmdDone, cmdHelp})
        b->setAutoDefault(false);

    lm::VBox(this, {lm::HBox(nullptr, {{labHeader, 1}, fraTable, fraCount}),
                    lm::HBox(nullptr, {{fraHead, 1}, chkSplitter}),
                    labGrid,
                    {dbgList, 1},
                    lm::ButtonRow({cmdAddEdit(0), cmdAddEdit(1), cmdDelete, cmdCredit, cmdHelp, cmdDone})});
    resize(980, 560);

    (new lm::EntryRules(this))->capitals();

    connect(Combo1, &QComboBox::activated, this, [this](int index) { ChooseList(index); });
    connect(txtSearch, &QLineEdit::textEdited, this, [this] { Search(); });
    connect(cmdClear(0), &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(chkSplitter, &QCheckBox::toggled, this, [this] { splitterChanged(); });
    connect(cmdAddEdit(0), &QPushButton::clicked, this, [this] { cmdAddEdit_Click(0); });
    connect(cmdAddEdit(1), &QPushButton::clicked, this, [this] { cmdAddEdit_Click(1); });
    connect(dbgList, &QAbstractItemView::doubleClicked, this, [this] { cmdAddEdit_Click(1); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdCredit, &QPushButton::clicked, this, [this] { cmdCredit_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ContextIDs::Help_Context(help::SystemData); });
    connect(dbgList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { SortColumn(column); });
    // Moving through the Companies list makes the row under the cursor the active company, except
    // while m_quiet is set during reloads and sorts.
    connect(Data1, &lm::DataControl::Reposition, this, [this] {
        if (!m_quiet && m_list == Companies)
            companyRowChanged();
    });

    // Data2 supplies the Co_ID to Name lookup that applyColumns builds for company columns.
    lm::Trap([this] {
        Data1->setDatabaseName(lmbas::MainDBPath);
        Data2->setDatabaseName(lmbas::MainDBPath);
        Data2->setRecordSource(QStringLiteral("Company"));
        Data2->Refresh();
    });
    m_entryCompany = activeCompany();
}

// Read-only applies only when security is on (-1) and the user's SystemData right is not 1.
bool frmSysData::ReadOnly() const
{
    return lmbas::SecurityOn == -1 && lmbas::CurrentUser.SystemData != 1;
}

void frmSysData::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    activate();
}

// Runs on every show and again after each add or edit. Setting chkSplitter fires toggled, which
// applies the split.
void frmSysData::activate()
{
    lm::ProcScope scope("SYSDATA.FRM", "Form_Activate");
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    lmbas::CallerForm = kForm;
    if (ReadOnly())
        lm::Trap([this] { lmbas::Lock_Controls(this); });
    lm::Trap([this] { SetCaption(); });
    lmbas::ChangedBoundOnly = -1;
    lm::Trap([this] { chkSplitter->setChecked(lm::Val(setting("Splitter Visible", "1")) != 0); });
    lm::Trap([this] {
        // A saved index outside 0..ListCount-1 falls back to 0; for example, a saved "9" with five
        // lists shows list 0. When that list is already showing, ChooseList returns at once, so
        // its rows and search text are kept.
        const int list = int(lm::Val(setting("Data Table", "0")));
        Combo1->setCurrentIndex(list >= 0 && list < ListCount ? list : 0);
        ChooseList(Combo1->currentIndex());
    });
}

void frmSysData::SetCaption()
{
    QString caption = QStringLiteral("System Data (") + lm::Form<frmInfo>()->GetCoName(activeCompany()) + u')';
    if (ReadOnly())
        caption += QStringLiteral("   [READ ONLY]");
    setWindowTitle(caption);
}

// Switching tables clears the search and reloads. The choice is saved so the next opening starts
// on the same table.
void frmSysData::ChooseList(int list)
{
    if (list == m_list)
        return;
    lm::ProcScope scope("SYSDATA.FRM", "Combo1_Click");
    m_list = list;
    Combo1->setCurrentIndex(list);
    txtSearch->clear();
    showList();
    saveSetting("Data Table", QString::number(list));
}

// The block raises m_quiet while the refresh and findCompany move the cursor, so Reposition writes
// no intermediate company. The block closes, restoring m_quiet, before companyRowChanged saves the
// settled row once.
void frmSysData::loadFullList()
{
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        const ListQuery q = FullList(m_list);
        lmbas::SQLText = q.sql;
        Data1->setRecordSource(q.sql, q.params);
        lm::Trap([this] { Data1->Refresh(); });
        if (m_list == Companies)
            findCompany(activeCompany());
    }
    if (m_list == Companies)
        companyRowChanged();
}

// The columns are applied after loading because applyColumns gives dbgList a new model over
// Data1's current records.
void frmSysData::showList()
{
    cmdCredit->hide();
    core::CapSearchBox(txtSearch, ListAt(m_list).table, ListAt(m_list).searchField);
    loadFullList();
    applyColumns();
    showCount();
}

void frmSysData::applyColumns()
{
    const ListDef& def = ListAt(m_list);
    labGrid->setText(def.item);
    dbgList->setWindowTitle(def.item);
    fraHead->setTitle(def.searchCaption);
    // A new model drops the previous list's columns.
    dbgList->setDataSource(Data1);
    lm::RecordsetModel* model = dbgList->recordsetModel();
    // There are three lookup maps: company ID to name from Data2, vendor kind number to name, and
    // the flag values -1 and 0 to Yes and No.
    QHash<QString, QString> companies;
    lm::Trap([&] {
        if (Data2->database())
            companies = lm::RecordsetModel::lookupFrom(Data2->database(), QStringLiteral("Select [Co_ID], [Name] From [Company]"));
    });
    QHash<QString, QString> kinds;
    // The kinds are keyed by position, so the first name stands for kind "0".
    const QStringList names = VendorKindNames();
    for (int i = 0; i < names.size(); ++i)
        kinds.insert(QString::number(i), names.at(i));
    const QHash<QString, QString> flags{{QStringLiteral("-1"), QStringLiteral("Yes")}, {QStringLiteral("0"), QStringLiteral("No")}};
    for (const ListColumn& c : def.columns) {
        switch (c.look) {
        case ColumnLook::Plain: model->addColumn(c.field, c.caption, false); break;
        case ColumnLook::CompanyName: model->addLookupColumn(c.field, c.caption, companies); break;
        case ColumnLook::VendorKind: model->addLookupColumn(c.field, c.caption, kinds); break;
        case ColumnLook::ActiveFlag: model->addLookupColumn(c.field, c.caption, flags); break;
        }
    }
    // The listed widths were chosen for a smaller screen font: a short column (a date, a zip code) widens to
    // what its rows show, so a birth date never breaks over two lines; a wide one keeps its width.
    dbgList->setWordWrap(false);
    // Worked example: a widthTwips of 1200 gives 100 pixels. With a header hint of 80 and a
    // content hint of 150, the width is max(100, 80, min(150, 200)) = 150. With a content hint of
    // 300 the cap 2 × 100 = 200 applies. A listed width of 0 leaves the column at its default.
    for (int i = 0; i < def.columns.size(); ++i)
        if (const int listed = def.columns.at(i).widthTwips / 12; listed > 0)
            dbgList->setColumnWidth(i, std::max({listed, dbgList->horizontalHeader()->sectionSizeHint(i),
                                                 std::min(static_cast<QAbstractItemView*>(dbgList)->sizeHintForColumn(i), 2 * listed)}));
    // The Credit button shows only on the Customers list.
    cmdCredit->setVisible(m_list == Customers);
    splitterChanged();
}

// The count is 0 when Data1 has no recordset.
void frmSysData::showCount()
{
    lm::Recordset* rs = Data1->recordset();
    panCount->setText(QString::number(rs ? rs->RecordCount() : 0));
}

// The cursor moves to the company with this ID; when no row matches but rows exist, it moves to
// the first row. The ID is converted with lm::Val.
void frmSysData::findCompany(const QString& id)
{
    lm::Recordset* rs = Data1->recordset();
    if (!rs)
        return;
    lm::Trap([&] {
        if (!rs->FindFirst({{QStringLiteral("Co_ID"), static_cast<qlonglong>(lm::Val(id))}}) && rs->RecordCount() > 0)
            Data1->MoveFirst();
    });
}

// The setting is written only when the current row has a key; the caption is refreshed either way,
// since it shows the active company's name.
void frmSysData::companyRowChanged()
{
    if (const std::optional<qlonglong> id = CurrentKey())
        saveSetting("Active Company", QString::number(*id));
    lm::Trap([this] { SetCaption(); });
}

// Returns nullopt when there is no recordset, no current row, no list chosen, or a null key field.
// lm::Skip absorbs a failed read, which also leaves nullopt.
std::optional<qlonglong> frmSysData::CurrentKey() const
{
    lm::Recordset* rs = Data1->recordset();
    if (!rs || !rs->hasCurrentRow() || m_list < 0)
        return std::nullopt;
    std::optional<qlonglong> key;
    lm::Skip([&] {
        const QVariant v = rs->value(ListAt(m_list).key);
        if (!v.isNull())
            key = v.toLongLong();
    });
    return key;
}

// Runs on each edit of the search text. The columns are reapplied because the model is replaced.
// m_quiet is not raised here, so on Companies any Reposition from the refresh reaches
// companyRowChanged.
void frmSysData::Search()
{
    lm::ProcScope scope("SYSDATA.FRM", "txtSearch_KeyUp");
    const ListQuery q = SearchList(m_list, txtSearch->text());
    lmbas::SQLText = q.sql;
    Data1->setRecordSource(q.sql, q.params);
    lm::Trap([this] { Data1->Refresh(); });
    applyColumns();
    showCount();
}

// Reloads the unfiltered list; on Companies, loadFullList returns the cursor to the active
// company.
void frmSysData::cmdClear_Click()
{
    txtSearch->clear();
    loadFullList();
    showCount();
}

// The active company is read before sorting because the sort moves the cursor. It is then found
// again quietly and saved once afterwards.
void frmSysData::SortColumn(int column)
{
    const QString active = activeCompany();
    {
        QScopedValueRollback<bool> quiet(m_quiet, true);
        lmbas::Record_Sort(dbgList, column, Data1, 0);
        if (m_list == Companies)
            findCompany(active);
    }
    if (m_list == Companies)
        companyRowChanged();
}

// Used after an editor closes. The cursor goes back to `key`, the row current before the editor
// opened, also after Add New. When that row is gone it goes to the first row; with no key it stays
// where the refresh left it.
void frmSysData::backToRow(std::optional<qlonglong> key)
{
    QScopedValueRollback<bool> quiet(m_quiet, true);
    lm::Trap([this] { Data1->Refresh(); });
    lm::Recordset* rs = Data1->recordset();
    if (!key || !rs)
        return;
    lm::Trap([&] {
        if (!rs->FindFirst({{ListAt(m_list).key, *key}}) && rs->RecordCount() > 0)
            Data1->MoveFirst();
    });
}

// Index 0 adds and index 1 edits. The read-only check comes first, and Edit without a current row
// only beeps.
void frmSysData::cmdAddEdit_Click(int index)
{
    lm::ProcScope scope("SYSDATA.FRM", "cmdAddEdit_Click");
    if (ReadOnly()) {
        lmbas::No_AccessMsg();
        return;
    }
    const bool edit = index == 1;
    const std::optional<qlonglong> current = CurrentKey();
    if (edit && !current) {
        lm::Beep();
        return;
    }
    const QString mode = edit ? QStringLiteral("Edit") : QStringLiteral("Add New");
    std::optional<qlonglong> saved;
    switch (m_list) {
    // `saved` holds the ID the company editor returns, or nothing after Cancel. Data2 is refreshed
    // and applyColumns rebuilds the name lookup, so a new or renamed company shows correctly.
    case Companies:
        saved = edit ? frmE_Co::EditRecord(*current, mode + QStringLiteral(" Company Record"))
                     : frmE_Co::AddRecord(mode + QStringLiteral(" Company Record"));
        // The edited or added company, or the active one after Cancel.
        lm::Trap([this] { Data2->Refresh(); });
        {
            QScopedValueRollback<bool> quiet(m_quiet, true);
            lm::Trap([this] { Data1->Refresh(); });
            findCompany(saved ? QString::number(*saved) : activeCompany());
        }
        companyRowChanged();
        applyColumns();
        break;
    case Employees:
        // Adding an employee while company "0" is active asks first; Cancel leaves before any
        // editor opens.
        if (!edit && activeCompany().trimmed() == QLatin1String("0")
            && lm::MsgBox(QStringLiteral("You are about to add an employee to the sample company!") + QString(2, QChar(10))
                              + QStringLiteral("If your intent is to add your own actual employee you should first setup "
                                               "your own company.  See the help topic (Getting Started)."),
                          lm::vbExclamation + lm::vbOKCancel, QStringLiteral("Warning"))
                   == lm::vbCancel)
            return;
        saved = edit ? frmE_Emp::EditRecord(*current, mode + QStringLiteral(" Employee Record"))
                     : frmE_Emp::AddRecord(mode + QStringLiteral(" Employee Record"));
        backToRow(current);
        break;
    case InvoiceMemos:
        saved = edit ? frmE_Inv::EditRecord(*current, mode + QStringLiteral(" Invoice Memo"))
                     : frmE_Inv::AddRecord(mode + QStringLiteral(" Invoice Memo"));
        backToRow(current);
        break;
    case Vendors:
        saved = edit ? frmE_Vnd::EditRecord(*current, mode + QStringLiteral(" Vendor Record"))
                     : frmE_Vnd::AddRecord(0, mode + QStringLiteral(" Vendor Record"));
        backToRow(current);
        break;
    case Customers:
        saved = edit ? frmE_Cust::EditRecord(*current, mode + QStringLiteral(" Customer Record"))
                     : frmE_Cust::AddRecord(mode + QStringLiteral(" Customer Record"));
        backToRow(current);
        break;
    // An unknown list returns with no refresh or re-activation.
    default:
        return;
    }
    // activate re-applies locks and the caption after the editor; the current list is not reloaded
    // because ChooseList sees the same list.
    showCount();
    activate();
}

// The row check comes before the read-only check, so with no row a read-only user only hears a
// beep.
void frmSysData::cmdDelete_Click()
{
    lm::ProcScope scope("SYSDATA.FRM", "cmdDelete_Click");
    const std::optional<qlonglong> key = CurrentKey();
    if (!key) {
        lm::Beep();
        return;
    }
    if (ReadOnly()) {
        lmbas::No_AccessMsg();
        return;
    }
    DeleteRequest request;
    request.list = m_list;
    request.id = *key;
    // Data1->recordset() is non-null here, since CurrentKey returned a key.
    request.listRows = Data1->recordset()->RecordCount();
    if (m_list == Vendors)
        lm::Skip([&] { request.vendorKind = Data1->recordset()->value(QStringLiteral("VendType")).toInt(); });
    // When DeleteRecord returns false, nothing is refreshed and the count stays as it was.
    if (!DeleteRecord(request))
        return;
    lm::Trap([this] { Data1->Refresh(); });
    showCount();
}

// The split is 1 column when ticked and 0 otherwise.
void frmSysData::splitterChanged()
{
    // The splitter keeps the first column in view while the others scroll.
    dbgList->setSplit(chkSplitter->isChecked() ? 1 : 0);
}

// m_left makes this run once, whichever of cmdDone_Click, reject or a user close reaches it first.
void frmSysData::leave()
{
    if (m_left)
        return;
    m_left = true;
    saveSetting("Splitter Visible", chkSplitter->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // On Companies, the current row is saved as the active company once more before closing.
    if (m_list == Companies)
        if (const std::optional<qlonglong> id = CurrentKey())
            saveSetting("Active Company", QString::number(*id));
    hide();
    const QString now = activeCompany();
    // When the active company differs from the one at entry, SetDealer runs on frmInfo and the
    // message shows its txtDlrName text.
    if (now != m_entryCompany) {
        frmInfo* info = lm::Form<frmInfo>();
        lm::Trap([info] { info->SetDealer(); });
        lm::MsgBox(QStringLiteral("THE NEW ACTIVE COMPANY IS ... ") + info->txtDlrName->text(), lm::vbInformation,
                   QStringLiteral("Note"));
    }
}

// The picker needs a current row and the CreditBureau right.
void frmSysData::cmdCredit_Click()
{
    lm::ProcScope scope("SYSDATA.FRM", "cmdCredit_Click");
    if (!Data1->hasCurrentRow()) {
        lm::Beep();
        return;
    }
    if (!lmbas::Chk_Access(lmbas::CurrentUser.CreditBureau))
        return;
    // The picker reads the customer of the current row.
    shell::ShowJointApplicantPicker();
}

void frmSysData::cmdDone_Click()
{
    lm::ProcScope scope("SYSDATA.FRM", "cmdDone_Click");
    leave();
    lm::Unload(this);
}

// Escape goes through the Done path, so settings are saved and the form unloads.
void frmSysData::reject()
{
    cmdDone_Click();
}

// The close is never refused; only a close from the window itself runs leave() here.
bool frmSysData::queryUnload(lm::UnloadMode mode)
{
    // Closed from its window: the company chosen is the program's from now on.
    if (mode == lm::UnloadMode::User)
        leave();
    return true;
}

// Matches the IN entry logged by the constructor.
void frmSysData::formUnload()
{
    lmbas::LogUsage(QStringLiteral("OUT"), kForm);
}
