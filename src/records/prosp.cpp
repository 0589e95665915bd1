/*
 * Runs the prospects screen: the list tab reruns a search on every change in its six search boxes
 * and fills the grid, and picking a row loads that prospect into the editor tab. The editor keeps
 * two copies of the prospect: current_ as loaded and shown_ as its boxes showed it. A save
 * therefore writes only the fields the user changed, and it can tell when another workstation
 * edited them in between. Moving to another row, leaving the editor, adding, matching and closing
 * each call SaveProspect first and stay put when it refuses. ids_ holds each grid row's prospect
 * id in row order, and filling_ stops rows that the code sets itself from loading prospects.
 */
#include "records/prosp.h"

#include "core/activecompany.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/masktyping.h"
#include "platform/prompter.h"
#include "records/margin.h"
#include "records/prospmatch.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Each query and store call on this screen gets its database through this.
lm::DatabasePtr mainDb()
{
    return lm::Database::open(lmbas::MainDBPath);
}

// Money cells: null stays blank and anything else shows two decimals, so 12500 reads 12500.00.
QString money(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

} // namespace

frmProspect::frmProspect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProspect"));
    setWindowTitle(QStringLiteral("Prospects"));
    LM_NEW(tabProsp, this);
    QWidget* list = lm::AddPage(tabProsp, QStringLiteral("tabList"), QStringLiteral("Prospects"));
    QWidget* editor = lm::AddPage(tabProsp, QStringLiteral("tabEditor"), QStringLiteral("Editor"));

    auto* search = new QGroupBox(QStringLiteral("Search"), list);
    LM_NEW(txtName, search);
    LM_NEW(txtYR, search);
    LM_NEW(txtMK, search);
    LM_NEW(txtMO, search);
    LM_NEW(txtRange, search);
    LM_NEW(txtPmt, search);
    LM_NEW(cmdReset, QStringLiteral("&Reset Search Criteria"), search);
    lm::Grid(search, {{"Prospect Name", txtName, "Year", txtYR, "Make", txtMK, "Model", txtMO},
                      {"Price Range", txtRange, "Pmts Up To", txtPmt, lm::Cell(cmdReset, 4)}});
    // Seven read-only columns, selected one whole row at a time, so the current row stands for one
    // prospect.
    LM_NEW(dbgProspects, 0, 7, list);
    dbgProspects->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Customer"), QStringLiteral("Year"), QStringLiteral("Make"),
                                             QStringLiteral("Model"), QStringLiteral("Price Low"), QStringLiteral("Price High")});
    dbgProspects->setToolTip(QStringLiteral("Prospect List"));
    dbgProspects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgProspects->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgProspects->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgProspects->verticalHeader()->hide();
    dbgProspects->horizontalHeader()->setStretchLastSection(true);
    LM_NEW(cmdAdd, QStringLiteral("&Add"), list);
    LM_NEW(cmdDelete, QStringLiteral("De&lete"), list);
    LM_NEW(cmdPrint, QStringLiteral("&Print"), list);
    lm::VBox(list, {search, {dbgProspects, 1}, lm::ButtonRow({cmdAdd, cmdDelete, cmdPrint}, lm::Align::Left)});

    auto* info = new QGroupBox(QStringLiteral("Prospect Information"), editor);
    LM_NEW(labID, info);
    LM_NEW(dteDate, info)->setPlaceholderText(QStringLiteral("MM/DD/YYYY"));
    lm::HoldDates(dteDate, QStringLiteral("Date"));
    LM_NEW(txtLast, info);
    LM_NEW(txtFirst, info);
    LM_NEW(txtMI, info)->setMaxLength(1);
    LM_NEW(mskHome, info)->setInputMask(QStringLiteral("(999) 999-9999;_"));
    LM_NEW(mskWork, info)->setInputMask(QStringLiteral("(999) 999-9999;_"));
    for (QLineEdit* phone : {mskHome, mskWork})
        lm::TypeFromFirstOpen(phone);
    LM_NEW(dbdRep, info);
    LM_NEW(txtDown, info);
    LM_NEW(txtPmts, info);
    lm::LabelledRows(info, {{"Record#", labID}, {"Date", dteDate}, {"Last/Company Name", txtLast}, {"First Name", txtFirst}, {"M.I.", txtMI},
                            {"Home Phone", mskHome}, {"Work Phone", mskWork}, {"Sales Rep", dbdRep}, {"Cash Down", txtDown},
                            {"Pmts Up To", txtPmts}});
    auto* vehicle = new QGroupBox(QStringLiteral("Vehicle Desired"), editor);
    LM_NEW(txtYear, vehicle);
    LM_NEW(txtMake, vehicle);
    LM_NEW(txtModel, vehicle);
    LM_NEW(txtPriceL, vehicle);
    LM_NEW(txtPriceH, vehicle);
    LM_NEW(txtVehNotes, vehicle);
    lm::LabelledRows(vehicle, {{"Year", txtYear}, {"Make", txtMake}, {"Model", txtModel}, {"Low", txtPriceL}, {"High", txtPriceH},
                               {"Other Notes", txtVehNotes}});
    auto* trade = new QGroupBox(QStringLiteral("Trade In"), editor);
    LM_NEW(txtTYear, trade);
    LM_NEW(txtTMake, trade);
    LM_NEW(txtTModel, trade);
    LM_NEW(txtACV, trade);
    LM_NEW(txtTNotes, trade);
    lm::LabelledRows(trade, {{"Year", txtTYear}, {"Make", txtTMake}, {"Model", txtTModel}, {"Appraisal Value", txtACV},
                             {"Trade Notes", txtTNotes}});
    LM_NEW(SSCommand1, QStringLiteral("&Match"), editor)->setToolTip(QStringLiteral("Check my inventory for potential matches"));
    lm::VBox(editor, {lm::HBox(nullptr, {{info, 1}, {vehicle, 1}, {trade, 1}}), lm::ButtonRow({SSCommand1}, lm::Align::Right)});

    LM_NEW(cmdDone, QStringLiteral("&Done"), this);
    // No button is an auto default, so Enter in a box does not press one; the entry rules below
    // use Enter to move between boxes.
    for (QPushButton* b : {cmdReset, cmdAdd, cmdDelete, cmdPrint, SSCommand1, cmdDone})
        b->setAutoDefault(false);
    lm::VBox(this, {{tabProsp, 1}, lm::ButtonRow({cmdDone}, lm::Align::Right)});
    resize(980, 560);

    // Entry 0 is empty so the search boxes sit at 1 to 6 and the editor's boxes at 7 to 26, the
    // two ranges the wrap calls take.
    const QList<QWidget*> order = {nullptr, txtName, txtYR, txtMK, txtMO, txtRange, txtPmt, dteDate, txtLast, txtFirst, txtMI, mskHome,
                                   mskWork, dbdRep, txtDown, txtPmts, txtYear, txtMake, txtModel, txtPriceL, txtPriceH, txtVehNotes,
                                   txtTYear, txtTMake, txtTModel, txtACV, txtTNotes};
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder(order).wrap(1, 6, 1).wrap(7, 26, 7).whenNone(txtName))
        // The notes boxes keep Enter for a new line but put letters in capitals of their own.
        .exclude(txtVehNotes)
        .exclude(txtTNotes)
        .keys({txtVehNotes, txtTNotes}, lm::KeyRule::Upper)
        .keys({txtYear, txtPriceL, txtPriceH, txtDown, txtPmts, txtACV, txtTYear}, lm::KeyRule::Numeric);

    // Each change in a search box reruns the search, so the grid follows the six boxes as they are
    // typed.
    for (QLineEdit* box : {txtName, txtYR, txtMK, txtMO, txtRange, txtPmt})
        connect(box, &QLineEdit::textChanged, this, [this] { lm::Trap([this] { GetData(); }); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    // A new current row loads its prospect, saving the one left. filling_ mutes this while GetData
    // or tabChanged set the row themselves, and the range check skips the -1 row an emptied grid
    // reports.
    connect(dbgProspects, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!filling_ && row >= 0 && row < ids_.size())
            lm::Trap([this, row] { ShowProspect(ids_[row]); });
    });
    // A click on the column already sorted ascending sorts it descending; any other click sorts
    // ascending. Sorting moves rows but not ids_, so ids_ is rebuilt from the id each row's first
    // cell holds, which keeps row i paired with ids_[i] for the row handler.
    connect(dbgProspects->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const bool asc = !(dbgProspects->horizontalHeader()->sortIndicatorSection() == column
                           && dbgProspects->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder);
        dbgProspects->sortItems(column, asc ? Qt::AscendingOrder : Qt::DescendingOrder);
        dbgProspects->horizontalHeader()->setSortIndicator(column, asc ? Qt::AscendingOrder : Qt::DescendingOrder);
        ids_.clear();
        for (int i = 0; i < dbgProspects->rowCount(); ++i)
            ids_ << dbgProspects->item(i, 0)->data(Qt::UserRole).toLongLong();
    });
    connect(tabProsp, &QTabWidget::currentChanged, this, [this](int tab) { lm::Trap([this, tab] { tabChanged(tab); }); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(SSCommand1, &QPushButton::clicked, this, [this] { lm::Trap([this] { SSCommand1_Click(); }); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    // The list opens with the name search box ready, as a tab change back to it leaves it.
    txtName->setFocus();

    // The rep list is filled before the first search because GetData can show a prospect, and
    // toBoxes looks its rep up in that list.
    lm::ProcScope scope("PROSPECT.FRM", "Form_Load");
    lm::Trap([this] { fillReps(); });
    lm::Trap([this] { GetData(); });
}

// Entry 0 is NONE with data "0", the choice for a prospect without a rep. The rest are the active
// company's employees whose Active flag is -1, sorted by last name, shown as "Last, First" and
// carrying their Emp_ID as data.
void frmProspect::fillReps()
{
    dbdRep->clear();
    dbdRep->addItem(QStringLiteral("NONE"), QStringLiteral("0"));
    const lm::QueryResult q = mainDb()->query(
        QStringLiteral("Select [Emp_ID], [LName], [FName] From [Employees] Where [Co_Link] = ? and [Active] = -1 Order By [LName]"),
        {qlonglong(core::ActiveCompanyId())});
    for (const QVariantList& r : q.rows)
        dbdRep->addItem(r[1].toString() + QStringLiteral(", ") + r[2].toString(), r[0].toString());
}

int frmProspect::listedCount() const
{
    return dbgProspects->rowCount();
}

void frmProspect::GetData()
{
    const records::SqlQuery q = records::ProspectQuery(
        {txtName->text(), txtYR->text(), txtMK->text(), txtMO->text(), txtRange->text(), txtPmt->text()});
    const lm::QueryResult rows = mainDb()->query(q.sql, q.params);
    // filling_ and disabled sorting hold the grid still while rows are written. No row change
    // loads a prospect, and no sort reorders half-written rows, which would break the pairing of
    // row i with ids_[i].
    filling_ = true;
    dbgProspects->setSortingEnabled(false);
    dbgProspects->setRowCount(int(rows.rows.size()));
    ids_.clear();
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        const int r = int(i);
        ids_ << rows.value(i, QStringLiteral("ID")).toLongLong();
        // The stored date is read from its first ten characters as ISO yyyy-MM-dd and shown as
        // MM/dd/yyyy; anything unreadable shows blank.
        const QDate d = QDate::fromString(rows.value(i, QStringLiteral("Date")).toString().left(10), Qt::ISODate);
        auto* date = new QTableWidgetItem(d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString());
        // The row's prospect id rides on its first cell so the header sort can rebuild ids_.
        date->setData(Qt::UserRole, ids_.last());
        dbgProspects->setItem(r, 0, date);
        dbgProspects->setItem(r, 1, new QTableWidgetItem(rows.value(i, QStringLiteral("Last/CoName")).toString()));
        dbgProspects->setItem(r, 2, new QTableWidgetItem(rows.value(i, QStringLiteral("Year")).toString()));
        dbgProspects->setItem(r, 3, new QTableWidgetItem(rows.value(i, QStringLiteral("Make")).toString()));
        dbgProspects->setItem(r, 4, new QTableWidgetItem(rows.value(i, QStringLiteral("Model")).toString()));
        dbgProspects->setItem(r, 5, new QTableWidgetItem(money(rows.value(i, QStringLiteral("PriceLow")))));
        dbgProspects->setItem(r, 6, new QTableWidgetItem(money(rows.value(i, QStringLiteral("PriceHigh")))));
    }
    filling_ = false;
    // After a fill the first row becomes current. ShowProspect ignores the id already shown, so
    // the first prospect is loaded once whether or not the row change reached the handler. An
    // empty result leaves the editor as it was.
    if (!ids_.isEmpty()) {
        dbgProspects->setCurrentCell(0, 0);
        if (current_.id != ids_.first())
            ShowProspect(ids_.first());
    }
}

void frmProspect::cmdReset_Click()
{
    // The boxes are cleared with their signals blocked, so the search runs once afterwards and not
    // once per cleared box.
    for (QLineEdit* box : {txtName, txtYR, txtMK, txtMO, txtRange, txtPmt}) {
        const QSignalBlocker block(box);
        box->clear();
    }
    lm::Trap([this] { GetData(); });
    txtName->setFocus();
}

void frmProspect::toBoxes(const records::Prospect& p)
{
    current_ = p;
    // Makes p the loaded prospect and fills every box from it. A rep id that is empty, or missing
    // from the list, shows as NONE.
    labID->setText(p.id ? QString::number(p.id) : QString());
    dteDate->setText(p.date);
    txtLast->setText(p.last);
    txtFirst->setText(p.first);
    txtMI->setText(p.middle);
    mskHome->setText(p.homePhone);
    mskWork->setText(p.workPhone);
    const int rep = dbdRep->findData(p.repId.isEmpty() ? QStringLiteral("0") : p.repId);
    dbdRep->setCurrentIndex(rep < 0 ? 0 : rep);
    txtDown->setText(p.cashDown);
    txtPmts->setText(p.payments);
    txtYear->setText(p.year);
    txtMake->setText(p.make);
    txtModel->setText(p.model);
    txtPriceL->setText(p.priceLow);
    txtPriceH->setText(p.priceHigh);
    txtVehNotes->setPlainText(p.vehicleNotes);
    txtTYear->setText(p.tradeYear);
    txtTMake->setText(p.tradeMake);
    txtTModel->setText(p.tradeModel);
    txtACV->setText(p.appraisal);
    txtTNotes->setPlainText(p.tradeNotes);
    // shown_ is read back from the boxes and not copied from p. Whatever the masks and the rep
    // list did to the text then counts as shown, and a later fromBoxes differs from shown_ only
    // where the user edited.
    shown_ = fromBoxes();
}

records::Prospect frmProspect::fromBoxes() const
{
    // The typed prospect keeps the id of the loaded one, which is the row a save writes.
    records::Prospect p;
    p.id = current_.id;
    p.repId = dbdRep->currentData().toString();
    p.date = dteDate->text();
    p.last = txtLast->text();
    p.first = txtFirst->text();
    p.middle = txtMI->text();
    // An untouched masked box holds only its mask's signs.
    p.homePhone = mskHome->text().contains(QRegularExpression(QStringLiteral("\\d"))) ? mskHome->text() : QString();
    p.workPhone = mskWork->text().contains(QRegularExpression(QStringLiteral("\\d"))) ? mskWork->text() : QString();
    p.cashDown = txtDown->text();
    p.payments = txtPmts->text();
    p.year = txtYear->text();
    p.make = txtMake->text();
    p.model = txtModel->text();
    p.priceLow = txtPriceL->text();
    p.priceHigh = txtPriceH->text();
    p.vehicleNotes = txtVehNotes->toPlainText();
    p.tradeYear = txtTYear->text();
    p.tradeMake = txtTMake->text();
    p.tradeModel = txtTModel->text();
    p.appraisal = txtACV->text();
    p.tradeNotes = txtTNotes->toPlainText();
    return p;
}

void frmProspect::ShowProspect(qint64 id)
{
    // Loading the id already shown does nothing. Otherwise the shown prospect is saved first, and
    // a refused save keeps it in the editor. An id without a row loads as an empty prospect with
    // id 0.
    if (id == current_.id)
        return;
    if (!SaveProspect())
        return;
    toBoxes(records::ProspectStore(mainDb()).load(id));
}

bool frmProspect::SaveProspect()
{
    // Id 0 means no prospect is loaded, as after a delete, so there is nothing to write.
    if (current_.id == 0)
        return true;
    // A typed date is stored as a date or put right first, never stored empty.
    if (!lm::CheckDate(dteDate))
        return false;
    const records::Prospect typed = fromBoxes();
    records::Prospect stored;
    // The store compares the prospect as read, as shown and as typed with the row as stored now,
    // and fills stored with the row as it stands after the call.
    switch (records::ProspectStore(mainDb()).save(current_, shown_, typed, stored)) {
    case records::ProspectSaved::Saved:
        // The boxes show what was kept: blank numbers as 0, and what another
        // workstation changed in other fields.
        toBoxes(stored);
        return true;
    case records::ProspectSaved::ChangedElsewhere:
        // toBoxes resets current_ and shown_ to the stored row, so what was typed is dropped and
        // the next save compares against this fresh copy.
        toBoxes(stored);
        lm::BringIntoView(dteDate);
        lm::MsgBox(QStringLiteral("This prospect was changed on another workstation after this screen read it, in fields "
                                  "you changed too. None of your changes were saved, so as not to write over theirs.\r\r"
                                  "The screen now shows the prospect as it is stored: make your changes again, or leave it."),
                   lm::vbExclamation, QStringLiteral("Record Changed"));
        return false;
    case records::ProspectSaved::Deleted: {
        // lost is true only when the user had edited the boxes. The editor is emptied to id 0
        // either way, and the caller goes on as after a save.
        const bool lost = typed != shown_;
        toBoxes({});
        if (lost)
            lm::MsgBox(QStringLiteral("This prospect was deleted on another workstation. Your changes to it could not be saved."),
                       lm::vbExclamation, QStringLiteral("Record Deleted"));
        return true;
    }
    }
    return true;
}

void frmProspect::tabChanged(int tab)
{
    // Leaving the editor saves and refreshes the list. GetData makes the first row current and
    // loads it. If the new list still holds the prospect that was being edited, its row is made
    // current again with the handler muted, and the prospect is loaded back into the boxes. If the
    // search leaves it out, the editor keeps the first row.
    if (lastTab_ == 1 && tab != 1) {
        const qint64 keep = current_.id;
        if (!SaveProspect())
            return; // the refusal has brought the editor back
        GetData();
        const int row = int(ids_.indexOf(keep));
        if (row >= 0) {
            filling_ = true;
            dbgProspects->setCurrentCell(row, 0);
            filling_ = false;
            toBoxes(records::ProspectStore(mainDb()).load(keep));
        }
    }
    // lastTab_ moves only once leaving has succeeded; the shown tab's first box then takes focus:
    // the name search on the list, the date on the editor.
    lastTab_ = tab;
    (tab == 0 ? static_cast<QWidget*>(txtName) : dteDate)->setFocus();
}

void frmProspect::cmdAdd_Click()
{
    // After confirmation, the shown prospect is saved, and a row holding only today's date is
    // added and opened in the editor; a refused save adds nothing. The new row reaches the grid
    // the next time the list is filled, for example on leaving the editor.
    if (lm::MsgBox(QStringLiteral("Add New Record?  Are you sure?"), lm::vbYesNo | lm::vbQuestion, QStringLiteral("Add Record")) != lm::vbYes)
        return;
    lm::Skip([this] {
        if (!SaveProspect())
            return;
        const qint64 id = records::ProspectStore(mainDb()).add(lm::Today());
        toBoxes(records::ProspectStore(mainDb()).load(id));
        tabProsp->setCurrentIndex(1);
    });
}

void frmProspect::cmdDelete_Click()
{
    if (current_.id == 0)
        return;
    if (lm::MsgBox(QStringLiteral("Delete this record?  Are you sure?"), lm::vbYesNo | lm::vbQuestion, QStringLiteral("Delete Record"))
        != lm::vbYes)
        return;
    lm::Skip([this] {
        records::ProspectStore(mainDb()).remove(current_.id);
        // current_ is cleared before GetData, so the row change it makes does not try to save the
        // deleted prospect: SaveProspect returns at once on id 0.
        current_ = {};
        toBoxes(current_);
        GetData();
    });
}

void frmProspect::cmdPrint_Click()
{
    // The current prospect's id, narrowed to int, is put in lmbas::CurrentDealNum before
    // Prospect.rep is handed to the print dialog; it is 0 when no prospect is shown.
    lmbas::CurrentDealNum = int(current_.id);
    PrintHandOver(QStringLiteral("Prospect.rep"), QStringLiteral("Prospecting Report"));
}

void frmProspect::SSCommand1_Click()
{
    // A prospect deleted elsewhere has nothing left to match.
    if (!SaveProspect() || current_.id == 0)
        return;
    // After a save, current_ is the prospect as stored, so the match uses the saved values.
    const records::SqlQuery q = records::MatchQuery(core::ActiveCompanyId(), current_);
    // Get_Matches shows the match screen modally, so the unload on the next line runs once the
    // user has closed it.
    lm::Form<frmProspMatch>()->Get_Matches(q);
    lm::Unload<frmProspMatch>();
}

bool frmProspect::closeAllowed()
{
    // Closing is held back only while a loaded prospect's date box holds no valid date.
    return current_.id == 0 || lm::CheckDate(dteDate);
}

bool frmProspect::queryUnload(lm::UnloadMode)
{
    // Refused, the screen stays with the prospect as stored; the next close
    // goes through.
    bool saved = true;
    lm::Skip([&] { saved = SaveProspect(); });
    return saved;
}
