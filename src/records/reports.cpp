/*
 * Runs the Reports menu. Each tab lists the active report files of one TypeSub, and choosing a
 * report fills its margins, option panels, saved sort and filter lines. loading_ is held around
 * every change the code itself makes to the tabs, grids and combos, so the saving and rebuilding
 * handlers ignore those changes. current_ indexes rows_ and the report grid, and currentLine_
 * indexes lines_ and the filter grid. Printing rebuilds the selection from the stored lines, adds
 * the commission and date limits, records the run's range and calls frmAux::Print_Report.
 */
#include "records/reports.h"

#include "core/activecompany.h"
#include "core/contextids.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/calc/commission.h"
#include "deals/calc/dbsources.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/damagetold.h"
#include "platform/db/dberror.h"
#include "platform/datetext.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/report/engine.h"
#include "platform/rowarrival.h"
#include "records/auxilary.h"
#include "records/listgrid.h"
#include "records/margin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace {

const QString kFormName = QStringLiteral("frmReports");
const QString kFieldsDb = QStringLiteral("Lotmark.mdb");

// Every use opens the main database by its path; no handle is kept in a member.
lm::DatabasePtr mainDb()
{
    return lm::Database::open(lmbas::MainDBPath);
}

// Reads the first 10 characters as YYYY-MM-DD and shows them as MM/dd/yyyy; anything else shows as
// an empty label.
QString dateToBox(const QVariant& v)
{
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// A box lm::CDate cannot read gives a null QVariant, so the column gets no date rather than a
// wrong one.
QVariant boxToDate(const QString& text)
{
    const QDate d = lm::CDate(text);
    return d.isValid() ? QVariant(d) : QVariant();
}

// Matches the whole text without regard to case. With no match, an editable combo shows the text
// as typed and any other combo ends with no item chosen.
void setCombo(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text, Qt::MatchFixedString);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(-1);
}

} // namespace

frmReports::frmReports(QWidget* parent) : QDialog(parent)
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Reports"));

    LM_NEW(labHeader, QStringLiteral("This screen gives you access to all of your reports. Remember if you don't see the report that "
                                     "you need, a custom report can be designed to your exact specifications."),
           this)
        ->setWordWrap(true);
    LM_NEW(tabReports, this);
    // The tab order is what TypeSubOfTab maps: tab 4 lists TypeSub 4 and tab 3 lists TypeSub 0.
    for (const char* t : {"Inventory", "&Sales && Profit", "S&ystem Reports", "&Other Reports", "&Sample Reports"})
        tabReports->addTab(QString::fromLatin1(t));
    SSDBGrid1 = records::ListGrid(this, {QStringLiteral("Report Title")});
    lm::Named(SSDBGrid1, "SSDBGrid1");
    SSDBGrid1->setMinimumWidth(300);

    LM_NEW(labFileName, this);
    LM_NEW(labMenuCap, this);
    // These hidden labels hold values rather than show them; labMenuCap1 receives the title a run
    // goes under.
    LM_NEW(labMenuCap1, this)->hide();
    LM_NEW(labSub, this)->hide();
    LM_NEW(labFID, this)->hide();
    LM_NEW(chkInAct, QStringLiteral("In-Active"), this)->setEnabled(false);
    LM_NEW(txtLeft, this);
    LM_NEW(txtRight, this);
    LM_NEW(txtTop, this);
    LM_NEW(txtBottom, this);

    lm::AddElements(panOpts, 0, {QStringLiteral("Sort By"), QStringLiteral("Date Range"), QStringLiteral("Select a Sales Rep")}, this);
    LM_NEW(cboSort, panOpts(0));
    LM_NEW(cboOrder, panOpts(0));
    cboOrder->addItems({QStringLiteral("ASC"), QStringLiteral("DESC")});
    lm::LabelledRows(panOpts(0), {{"Sort By", cboSort}, {"Order By", cboOrder}});
    LM_NEW(cboDate, panOpts(1));
    cboDate->addItems({QStringLiteral("ALL"), QStringLiteral("MTD"), QStringLiteral("Last Month"), QStringLiteral("YTD"),
                       QStringLiteral("Last Year")});
    LM_NEW(dteFrom, panOpts(1))->setToolTip(QStringLiteral("Report start date."));
    LM_NEW(dteTo, panOpts(1))->setToolTip(QStringLiteral("report end date."));
    for (QLineEdit* d : {dteFrom, dteTo})
        d->setPlaceholderText(QStringLiteral("MM/DD/YYYY"));
    lm::HoldDates(dteFrom, QStringLiteral("From"));
    lm::HoldDates(dteTo, QStringLiteral("To"));
    lm::LabelledRows(panOpts(1), {{"Range", cboDate}, {"From", dteFrom}, {"To", dteTo}});
    LM_NEW(cboRep, panOpts(2));
    LM_NEW(lstRep, panOpts(2))->hide();
    // labRep holds the chosen rep's id. "0" means none, which PrintTo refuses for a commission
    // report.
    LM_NEW(labRep, QStringLiteral("0"), panOpts(2))->hide();
    lm::LabelledRows(panOpts(2), {{"Sales Rep", cboRep}});
    // All three panels stay hidden until showPanels switches on those the chosen report needs.
    for (int i = 0; i < 3; ++i)
        panOpts(i)->hide();

    LM_NEW(chkFiltered, QStringLiteral("Report Filters"), this);
    LM_NEW(panFilters, QStringLiteral("Report Filters For :"), this);
    LM_NEW(labRptFName, panFilters);
    dbgQuery = records::ListGrid(panFilters, {QStringLiteral("Field"), QStringLiteral("Operator"), QStringLiteral("Value")});
    lm::Named(dbgQuery, "dbgQuery");
    dbgQuery->setToolTip(QStringLiteral("Report Query"));
    LM_NEW(cboField, panFilters)->setToolTip(QStringLiteral("Field Name"));
    LM_NEW(cboOperator, panFilters)->setToolTip(QStringLiteral("Operator"));
    cboOperator->addItems(records::FilterOperators());
    LM_NEW(cboValue, panFilters)->setToolTip(QStringLiteral("Value"));
    cboValue->setEditable(true);
    LM_NEW(cmdAdd, QStringLiteral("&Add New Row To Query"), panFilters);
    LM_NEW(cmdXRow, QStringLiteral("Delete Current &Row From Query"), panFilters);
    lm::VBox(panFilters, {labRptFName, dbgQuery,
                          lm::Grid(nullptr, {{"Field Name", cboField}, {"Operator", cboOperator}, {"Value", cboValue}}),
                          lm::ButtonRow({cmdAdd, cmdXRow}, lm::Align::Left)});
    LM_NEW(panCover, this)->hide(); // the filter panel itself is hidden while the box is clear
    panFilters->hide();

    LM_NEW(labID, this)->hide();
    LM_NEW(labDesc, this)->hide();
    LM_NEW(labFrom, this)->hide();
    LM_NEW(labTo, this)->hide();

    LM_NEW(cmdScreen, QStringLiteral("Print to &Screen"), this)->setToolTip(QStringLiteral("Preview current report on the screen."));
    LM_NEW(cmdPrinter, QStringLiteral("Print to &Printer"), this)
        ->setToolTip(QStringLiteral("Send the current report to the default printer."));
    LM_NEW(cmdPrtSU, QStringLiteral("Printer Setup"), this);
    LM_NEW(cmdDone, QStringLiteral("&Done"), this);
    LM_NEW(cmdHelp, QStringLiteral("Help"), this);
    for (QPushButton* b : {cmdScreen, cmdPrinter, cmdPrtSU, cmdDone, cmdHelp, cmdAdd, cmdXRow})
        b->setAutoDefault(false);

    auto* details = new QWidget(this);
    lm::VBox(details, {lm::Grid(nullptr, {{"File", labFileName}, {"Title", labMenuCap}, {nullptr, chkInAct}}),
                       lm::Grid(nullptr, {{"Left", txtLeft, "Right", txtRight}, {"Top", txtTop, "Bottom", txtBottom}}),
                       panOpts(0), panOpts(1), panOpts(2), chkFiltered, panFilters, lm::Item::Stretch()});
    auto* body = new QWidget(this);
    lm::HBox(body, {{SSDBGrid1, 1}, {details, 1}});
    lm::VBox(this, {labHeader, tabReports, {body, 1},
                    lm::ButtonRow({cmdScreen, cmdPrinter, cmdPrtSU, cmdDone, cmdHelp}, lm::Align::Right)});
    resize(900, 640);

    // Enter moves through these boxes in this order, passing over unavailable ones, and lands on
    // cboField when none is available.
    const QList<QWidget*> order = {txtLeft, txtRight, txtTop, txtBottom, cboSort, cboOrder, cboDate, dteFrom, dteTo, cboRep, cboValue};
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder(order).skipUnavailable().whenNone(cboField))
        .keys({cboField, cboOperator, cboSort, cboOrder}, lm::KeyRule::NoTyping);

    // Tab changes the code makes happen under loading_, so only a user's change rebuilds the list
    // here.
    connect(tabReports, &QTabBar::currentChanged, this, [this] {
        if (!loading_)
            lm::Skip([this] { BuildList(); });
    });
    // Moving within the row already current does nothing, so the filter box and options stay as
    // they are.
    connect(SSDBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!loading_ && row != current_)
            lm::Skip([this, row] { ChooseReport(row); });
    });
    for (QLineEdit* m : {txtLeft, txtRight, txtTop, txtBottom})
        connect(m, &QLineEdit::editingFinished, this, [this, m] { saveMargins(m); });
    connect(cboDate, &QComboBox::activated, this, [this] { applyPreset(); });
    connect(cboRep, &QComboBox::activated, this, [this](int i) { lm::Skip([this, i] { ChooseRep(i); }); });
    connect(cboSort, &QComboBox::activated, this, [this] { saveSort(); });
    connect(cboOrder, &QComboBox::activated, this, [this] { saveSort(); });
    connect(chkFiltered, &QCheckBox::clicked, this, [this] { chkFiltered_Click(); });
    connect(dbgQuery, &QTableWidget::currentCellChanged, this, [this](int row) { lineChosen(row); });
    noLine_ = new lm::NoCellUntilPicked(dbgQuery);
    connect(cboField, &QComboBox::activated, this, [this] { fieldChosen(); });
    // Each choice in the filter editors is written to the current line at once, then focus moves
    // to the next editor.
    connect(cboOperator, &QComboBox::activated, this, [this] {
        SaveCurrentLine();
        cboValue->setFocus();
    });
    connect(cboValue, &QComboBox::activated, this, [this] {
        SaveCurrentLine();
        cmdAdd->setFocus();
    });
    // A typed value reaches the table as it is typed.
    connect(cboValue, &QComboBox::editTextChanged, this, [this] {
        // The setEditText calls in lineChosen, fieldChosen and fillLines fire this too; loading_
        // is set around them so they write nothing.
        if (!loading_)
            SaveCurrentLine();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdXRow, &QPushButton::clicked, this, [this] { cmdXRow_Click(); });
    connect(cmdScreen, &QPushButton::clicked, this, [this] { PrintTo(0); });
    connect(cmdPrinter, &QPushButton::clicked, this, [this] { PrintTo(1); });
    connect(cmdPrtSU, &QPushButton::clicked, this, [] { lm::Skip([] { lm::report::ChoosePrinter(); }); });
    connect(cmdDone, &QPushButton::clicked, this, [this] {
        // Leaving sets the tab to 4, so the next Activate opens on the sample reports unless that
        // tab is empty.
        lmbas::ReportsTab = 4;
        lm::Unload(this);
    });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(210); }); });
    // The menu opens on its list of reports: a report is chosen before its margins and options.
    SSDBGrid1->setFocus();

    lm::ProcScope scope("REPORTS.FRM", "Form_Load");
    // The screen's opening is logged as IN; formUnload logs OUT.
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    // The folder where new report files wait to be installed.
    lm::Skip([] { QDir(lmbas::DataPath).mkpath(QStringLiteral("Forms")); });
}

int frmReports::reportCount() const
{
    return int(rows_.size());
}

QString frmReports::company() const
{
    return core::ActiveCompanyText().trimmed();
}

void frmReports::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Activate();
}

void frmReports::Activate()
{
    lm::ProcScope scope("REPORTS.FRM", "Form_Activate");
    lmbas::Chk_ShutOffTips(this);
    QString caption = QStringLiteral("Reports Menu  (") + lm::Form<frmInfo>()->txtDlrName->text() + u')';
    // Read only applies when security is on (-1) and the user's Reports right is not 1. It locks
    // the margin boxes and nothing else here.
    const bool readOnly = lmbas::SecurityOn == -1 && lmbas::CurrentUser.Reports != 1;
    if (readOnly)
        caption += QStringLiteral("   [READ ONLY]");
    setWindowTitle(caption);
    for (QLineEdit* m : {txtLeft, txtRight, txtTop, txtBottom})
        m->setReadOnly(readOnly);
    const lm::Hourglass busy;
    // Each activation starts with the filter box clear and its panel hidden.
    chkFiltered->setChecked(false);
    panFilters->hide();
    // loading_ keeps the tab signal from building the list, and BuildList runs once below instead.
    // qBound turns a stored tab outside 0 to 4 into a real tab.
    loading_ = true;
    tabReports->setCurrentIndex(qBound(0, lmbas::ReportsTab, 4));
    loading_ = false;
    lm::Skip([this] { BuildList(); });
    // An empty sample tab falls back to the first tab and builds again.
    if (rows_.isEmpty() && tabReports->currentIndex() == 4) {
        loading_ = true;
        tabReports->setCurrentIndex(0);
        loading_ = false;
        lm::Skip([this] { BuildList(); });
    }
    // Makes sure a Reports row exists, and remembers it, before any print.
    lm::Trap([this] { chcReportsTable(); });
}

void frmReports::BuildList()
{
    // Stores the leaving report's sort before current_ is reset, since saveSort reads current_.
    saveSort();
    rows_.clear();
    current_ = -1;
    // Only active reports of Type 0 with the current tab's TypeSub, ordered by caption, so index i
    // of rows_ is grid row i.
    const lm::QueryResult q = mainDb()->query(
        QStringLiteral("SELECT [Form_ID], [FileName], [MenuCaption], [TypeSub], [InActive], [Left], [Right], [Top], [Bottom] "
                       "FROM [Forms] WHERE [Type] = 0 AND [InActive] = 0 AND [TypeSub] = ? ORDER BY [MenuCaption] ASC"),
        {records::TypeSubOfTab(tabReports->currentIndex())});
    for (const QVariantList& r : q.rows)
        rows_.append({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toInt(), r[4].toInt(), r[5].toString(), r[6].toString(),
                      r[7].toString(), r[8].toString()});
    loading_ = true;
    SSDBGrid1->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i)
        SSDBGrid1->setItem(i, 0, new QTableWidgetItem(rows_[i].caption));
    loading_ = false;
    // Row 0 is made current under loading_ so the cell signal stays quiet, then it is chosen
    // directly.
    if (!rows_.isEmpty()) {
        loading_ = true;
        SSDBGrid1->setCurrentCell(0, 0);
        loading_ = false;
        ChooseReport(0);
    } else {
        // With no report, formID_ 0 keeps saveMargins from writing and every panel hides.
        formID_ = 0;
        for (QLabel* l : {labFileName, labMenuCap, labMenuCap1, labSub, labFID})
            l->clear();
        for (QLineEdit* m : {txtLeft, txtRight, txtTop, txtBottom})
            m->clear();
        showPanels({});
    }
}

void frmReports::showPanels(const records::ReportPanels& p)
{
    panOpts(0)->setVisible(p.sort);
    panOpts(1)->setVisible(p.dates);
    panOpts(2)->setVisible(p.rep);
    chkFiltered->setVisible(p.filterBox);
}

void frmReports::ChooseReport(int row)
{
    // Rows outside rows_ are ignored.
    if (row < 0 || row >= rows_.size())
        return;
    // The filter box is cleared before another report is chosen.
    chkFiltered->setChecked(false);
    panFilters->hide();
    // Saved while current_ still points at the report being left.
    saveSort();
    current_ = row;
    const Row& r = rows_[row];
    formID_ = r.formId;
    labFileName->setText(r.fileName);
    labMenuCap->setText(r.caption);
    labMenuCap1->setText(r.caption);
    labSub->setText(QString::number(r.typeSub));
    labFID->setText(QString::number(r.formId));
    chkInAct->setChecked(r.inActive != 0);
    txtLeft->setText(r.left);
    txtRight->setText(r.right);
    txtTop->setText(r.top);
    txtBottom->setText(r.bottom);
    labRptFName->setText(r.fileName);
    panFilters->setTitle(QStringLiteral("Report Filters For : ") + r.fileName);

    // kind_ drives the panels here, the field lists in loadSortAndLines and the commission check
    // in PrintTo.
    kind_ = records::KindOf(r.fileName);
    // Range and dates reset to ALL and empty for each report.
    cboDate->setCurrentIndex(0);
    dteFrom->clear();
    dteTo->clear();
    const records::ReportPanels panels = records::PanelsFor(tabReports->currentIndex(), kind_);
    showPanels(panels);
    // The rep is reset so a rep chosen for one report never carries to the next; the rep list is
    // read only when its panel shows.
    labRep->setText(QStringLiteral("0"));
    if (panels.rep)
        lm::Skip([this] { FillReps(); });
    loadSortAndLines();
}

void frmReports::loadSortAndLines()
{
    if (current_ < 0)
        return;
    const Row& r = rows_[current_];
    // The field lists of the report's table; a sample report takes those of its kind.
    const int lists = r.typeSub == 1 || r.typeSub == 2 ? r.typeSub : kind_.sampleKind;
    if (lists == 1) {
        frmInfo::GetFields(QStringLiteral("Inventory"), kFieldsDb, cboField);
        frmInfo::GetFields(QStringLiteral("Inventory"), kFieldsDb, cboSort);
    } else if (lists == 2) {
        frmInfo::GetFields(QStringLiteral("DealInfo"), kFieldsDb, cboField);
        frmInfo::GetFields(QStringLiteral("DealInfo"), kFieldsDb, cboSort);
    }
    records::FilterStore store(mainDb());
    // The defaults are the first sort field and the first order, ASC; FilterStore::sort writes
    // them when the report has no saved sort.
    const records::FilterStore::Sort defaults{cboSort->count() > 0 ? cboSort->itemText(0) : QString(), cboOrder->itemText(0)};
    const records::FilterStore::Sort s = store.sort(r.fileName, defaults);
    // saveSort returns at once while loading_ is set.
    loading_ = true;
    setCombo(cboSort, s.sort);
    setCombo(cboOrder, s.order);
    // A saved sort missing from the list falls back to the first field, and a missing order to
    // ASC.
    if (cboSort->currentIndex() < 0 && cboSort->count() > 0)
        cboSort->setCurrentIndex(0);
    if (cboOrder->currentIndex() < 0)
        cboOrder->setCurrentIndex(0);
    loading_ = false;
    fillLines();
}

void frmReports::saveSort()
{
    if (current_ < 0 || current_ >= rows_.size() || loading_)
        return;
    lm::Skip([this] {
        records::FilterStore(mainDb()).saveSort(rows_[current_].fileName, {cboSort->currentText(), cboOrder->currentText()});
    });
}

void frmReports::fillLines(bool chooseFirst)
{
    // The lines are always read again from the store, so lines_ and the grid show the rows as they
    // are now.
    lines_.clear();
    if (current_ >= 0)
        lines_ = records::FilterStore(mainDb()).lines(rows_[current_].fileName);
    loading_ = true;
    dbgQuery->setRowCount(int(lines_.size()));
    for (int i = 0; i < lines_.size(); ++i) {
        dbgQuery->setItem(i, 0, new QTableWidgetItem(lines_[i].field));
        dbgQuery->setItem(i, 1, new QTableWidgetItem(lines_[i].op));
        dbgQuery->setItem(i, 2, new QTableWidgetItem(lines_[i].value));
    }
    // No line is current after a fill until one is chosen, so SaveCurrentLine writes nothing in
    // between.
    currentLine_ = -1;
    // With chooseFirst false, the grid cursor and all three editors are cleared as well.
    if (!chooseFirst) {
        dbgQuery->setCurrentCell(-1, -1);
        cboField->setCurrentIndex(-1);
        cboOperator->setCurrentIndex(-1);
        cboValue->setEditText(QString());
    }
    loading_ = false;
    if (!lines_.isEmpty() && chooseFirst) {
        dbgQuery->setCurrentCell(0, 0);
        lineChosen(0);
    }
}

void frmReports::lineChosen(int row)
{
    // Ignored during fills, so setting the current cell there does not copy a line in twice.
    if (loading_ || row < 0 || row >= lines_.size())
        return;
    currentLine_ = row;
    // The editors take the line's values under loading_, so editTextChanged does not save them
    // back.
    loading_ = true;
    setCombo(cboField, lines_[row].field);
    setCombo(cboOperator, lines_[row].op);
    cboValue->setEditText(lines_[row].value);
    loading_ = false;
}

void frmReports::fieldChosen()
{
    QString table, field;
    // Value lists are offered only on the first two tabs, for text that splits as {Table.Field}.
    // The typed value is put back after the list is refilled, all under loading_ so neither step
    // saves.
    if (records::SplitFieldRef(cboField->currentText(), table, field) && tabReports->currentIndex() <= 1) {
        loading_ = true;
        const QString value = cboValue->currentText();
        frmInfo::Browse_Field(field, table, kFieldsDb, cboValue);
        cboValue->setEditText(value);
        loading_ = false;
    }
    // The new field is saved whether or not the value list was refilled.
    SaveCurrentLine();
}

void frmReports::SaveCurrentLine()
{
    // Nothing is written without a chosen report and a current line.
    if (current_ < 0 || currentLine_ < 0 || currentLine_ >= lines_.size())
        return;
    records::FilterLine& line = lines_[currentLine_];
    // A copy of the line as the grid showed it goes with the new values, so the store can tell
    // whether the row changed elsewhere.
    const records::FilterLine shown = line;
    line.field = cboField->currentText();
    // These two fields always take the first operator, "=".
    if (line.field == QLatin1String("Inventory Type") || line.field == QLatin1String("Deal Status"))
        cboOperator->setCurrentIndex(0);
    line.op = cboOperator->currentText();
    line.value = cboValue->currentText();
    const QString report = rows_[current_].fileName;
    if (!lm::TrapRefusable([&] { records::FilterStore(mainDb()).saveLine(report, shown, line); })) {
        // Another workstation's line stays: the lines are read again, and
        // no line is current until the user picks one, so what is typed on
        // after the notice goes into no line the user did not choose.
        fillLines(false);
        noLine_->hold();
        return;
    }
    // Only after the store takes the line do the grid cells show the new values.
    if (auto* item = dbgQuery->item(currentLine_, 0))
        item->setText(line.field);
    if (auto* item = dbgQuery->item(currentLine_, 1))
        item->setText(line.op);
    if (auto* item = dbgQuery->item(currentLine_, 2))
        item->setText(line.value);
}

void frmReports::chkFiltered_Click()
{
    lm::ProcScope scope("REPORTS.FRM", "chkFiltered_Click");
    // Clearing the box only hides the panel; the lines stay stored.
    if (!chkFiltered->isChecked()) {
        panFilters->hide();
        return;
    }
    panFilters->show();
    panFilters->setEnabled(true);
    fillLines();
    if (!lines_.isEmpty())
        return;
    // With no lines, the panel is disabled while the question is asked. Yes enables it and adds a
    // first line; No clears the box again.
    panFilters->setEnabled(false);
    const int answer = lm::MsgBox(QStringLiteral("There are no currently defined filters for this report!  Do you wish to define them now?"),
                                  lm::vbYesNo | lm::vbQuestion, QStringLiteral("Setup Report Filters"));
    if (answer == lm::vbYes) {
        panFilters->setEnabled(true);
        cmdAdd_Click();
    } else {
        chkFiltered->setChecked(false);
        panFilters->hide();
    }
}

void frmReports::cmdAdd_Click()
{
    if (current_ < 0)
        return;
    // The new row is read back through fillLines, and the last line of the list is made current,
    // ready for a field.
    lm::Trap([this] { records::FilterStore(mainDb()).addLine(rows_[current_].fileName); });
    fillLines();
    if (!lines_.isEmpty()) {
        dbgQuery->setCurrentCell(int(lines_.size()) - 1, 0);
        lineChosen(int(lines_.size()) - 1);
    }
    cboField->setFocus();
}

void frmReports::cmdXRow_Click()
{
    if (currentLine_ < 0 || currentLine_ >= lines_.size())
        return;
    // The line is deleted as it was shown, and the list is read again whatever the outcome. An
    // empty list clears the filter box and hides the panel.
    const records::FilterLine shown = lines_[currentLine_];
    const QString report = current_ >= 0 ? rows_[current_].fileName : QString();
    lm::SkipTellingRefusals([&] { records::FilterStore(mainDb()).deleteLine(report, shown); });
    fillLines();
    if (lines_.isEmpty()) {
        chkFiltered->setChecked(false);
        panFilters->hide();
    }
}

void frmReports::FillReps()
{
    const lm::DatabasePtr db = mainDb();
    // Reads the active company's employees: names go to cboRep and ids to the hidden lstRep at the
    // same index, which ChooseRep relies on.
    const deals::RepList reps = deals::List_Reps(QString(), QString(), deals::DbEmployees(db, int(lm::Val(company()))));
    cboRep->clear();
    cboRep->addItems(reps.names);
    lstRep->clear();
    lstRep->addItems(reps.ids);
}

void frmReports::ChooseRep(int index)
{
    // Both lists are refilled when empty or out of step, then the id at the chosen index goes to
    // labRep.
    if (cboRep->count() == 0 || lstRep->count() != cboRep->count())
        FillReps();
    if (index >= 0 && index < lstRep->count())
        labRep->setText(lstRep->item(index)->text());
}

void frmReports::applyPreset()
{
    // The preset text and today's date give the texts of both boxes.
    const DateRange r = DatePreset(cboDate->currentText(), lm::Today());
    dteFrom->setText(r.from);
    dteTo->setText(r.to);
}

void frmReports::saveMargins(QLineEdit* box)
{
    // No_Blank runs on the box first; after that, nothing is saved without a report with its own
    // Form_ID.
    lmbas::No_Blank(box, -1);
    if (formID_ <= 0 || current_ < 0)
        return;
    // The cached row keeps the new margins, so choosing the report again in this list shows them
    // without reading Forms.
    Row& r = rows_[current_];
    r.left = txtLeft->text();
    r.right = txtRight->text();
    r.top = txtTop->text();
    r.bottom = txtBottom->text();
    lm::Trap([&r] {
        mainDb()->execute(QStringLiteral("UPDATE [Forms] SET [Left] = ?, [Right] = ?, [Top] = ?, [Bottom] = ? WHERE [Form_ID] = ?"),
                          {r.left, r.right, r.top, r.bottom, r.formId});
    });
}

void frmReports::chcReportsTable()
{
    const lm::DatabasePtr db = mainDb();
    // Only the first Reports row by rowid is used, and an empty table gets one holding the company
    // number.
    const QString find = QStringLiteral("SELECT rowid, [ID#], [Desc], [DateFrom], [DateTo] FROM [Reports] ORDER BY rowid LIMIT 1");
    lm::QueryResult rows = db->query(find);
    if (rows.isEmpty()) {
        db->execute(QStringLiteral("INSERT INTO [Reports] ([ID#]) VALUES (?)"), {lm::Val(company())});
        rows = db->query(find);
    }
    const QVariantList& r = rows.rows.front();
    // The rowid is kept so prepReportsTable updates this same row.
    reportsRow_ = r[0].toLongLong();
    labID->setText(r[1].toString());
    labDesc->setText(r[2].toString());
    labFrom->setText(dateToBox(r[3]));
    labTo->setText(dateToBox(r[4]));
}

void frmReports::prepReportsTable()
{
    // A reportsRow_ of 0 means no row is known yet, so one is found or made first.
    if (reportsRow_ == 0)
        chcReportsTable();
    // Writes the company, range text and both dates before the run; a box that is no date stores
    // null.
    mainDb()->execute(QStringLiteral("UPDATE [Reports] SET [ID#] = ?, [Desc] = ?, [DateFrom] = ?, [DateTo] = ? WHERE rowid = ?"),
                      {lm::Val(company()), cboDate->currentText(), boxToDate(dteFrom->text()), boxToDate(dteTo->text()), reportsRow_});
}

void frmReports::PrintTo(int dest)
{
    lm::ProcScope scope("REPORTS.FRM", "cmdPrint_Click");
    if (current_ < 0 || current_ >= rows_.size())
        return;
    const Row& r = rows_[current_];
    // A range end that is no date is put right first, never read as no bound.
    if (!lm::DatesAcceptable(this))
        return;
    // A sort text with no dot is no field reference, so the second item of the list is chosen
    // instead.
    if (!cboSort->currentText().contains(u'.') && cboSort->count() > 1)
        cboSort->setCurrentIndex(1);
    // Per-report access is checked only when security is on and the user is not the owner.
    if (lmbas::SecurityOn == -1 && lmbas::CurrentUser.IsOwner != -1
        && !lmbas::ReportAccess(lmbas::CurrentUser.UserID, r.fileName)) {
        lmbas::No_AccessMsg();
        return;
    }
    try {
        const bool filtered = chkFiltered->isChecked();
        // The lines are read again from the store rather than taken from lines_, so the run uses
        // what is saved.
        const records::SelectionResult sel = records::BuildSelection(
            company(), kind_.sampleKind, r.typeSub, filtered, records::FilterStore(mainDb()).lines(r.fileName), r.caption,
            [](const QString& table, const QString& field) { return frmInfo::DB_FieldType(field, table, kFieldsDb); });
        selection_ = sel.selection;
        labMenuCap1->setText(sel.title);
        // A file name that fails IsPlainFileName stops the run with error 52 before any path is
        // built.
        if (!IsPlainFileName(r.fileName))
            lm::Raise(52, QStringLiteral("Bad file name or number: %1").arg(r.fileName), kFormName);
        const QString path = lmbas::GetFilePath(QStringLiteral("\\") + r.fileName);
        // Tabs above 1 run without a sort field.
        sort_ = records::SortField(tabReports->currentIndex(), cboSort->currentText(), cboOrder->currentText());
        if (kind_.commission) {
            // A commission run needs a rep id other than 0; the message ends the run before the
            // Reports row is written.
            if (lm::Val(labRep->text()) == 0) {
                lm::Beep();
                lm::MsgBox(QStringLiteral("You Must Choose A Sales Rep To Run This Report!"), lm::vbExclamation, QStringLiteral("Notice"));
                return;
            }
            selection_ = records::CommissionSelection(selection_, labRep->text());
        }
        const QDate from = lm::DateIn(dteFrom);
        const QDate to = lm::DateIn(dteTo);
        // Added after any commission limit; tabs other than 1 add nothing.
        selection_ += records::DeliveryDateClauses(tabReports->currentIndex(), from, to);
        // The Reports row gets this run's range before the engine is called.
        prepReportsTable();
        // The run carries its own range; an open end reads as the widest range
        // so that a report's own date limit lets every row through.
        lm::report::RunParams run;
        run.company = int(lm::Val(company()));
        run.desc = cboDate->currentText();
        // An invalid end becomes the earliest or latest date set here, so the run always carries
        // both ends.
        run.from = from.isValid() ? from : QDate(100, 1, 1);
        run.to = to.isValid() ? to : QDate(9999, 12, 31);
        lm::Form<frmAux>()->Print_Report(path, labMenuCap1->text(), selection_.trimmed(), sort_, QString::number(dest), txtLeft->text(),
                                         txtRight->text(), txtTop->text(), txtBottom->text(), run);
    } catch (const lm::RuntimeError& e) {
        // When lm::DamageToldByPolicy takes the error, nothing more is shown. A rejected formula
        // gets the query notice, and any other failure gets its FailureText.
        if (lm::DamageToldByPolicy(e))
            return;
        if (e.number() == lm::report::kErrBadFormula)
            lm::MsgBox(QStringLiteral("Invalid Report Query!  Please Try Again"), lm::vbOKOnly | lm::vbInformation, QStringLiteral("Error"));
        else
            lm::MsgBox(lm::report::FailureText(e), lm::vbOKOnly | lm::vbInformation, QStringLiteral("Error"));
    }
}

void frmReports::formUnload()
{
    // On unload the sort is saved and the tab is set to 4, as cmdDone does.
    saveSort();
    lmbas::ReportsTab = 4;
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}
