/*
 * Shows the billing screen. The left side lists the active print forms (Forms rows of Type 1, by
 * caption) with their top and left offsets and a paper picture; the right side lists the active
 * company's deals, filtered by the deal-type box and the search text. forms_ caches the Forms rows
 * and currentForm_ indexes the chosen one. ChooseForm loads its offsets, the key filter and
 * offsetChanged keep the boxes numeric and move the picture's strip, and leaving a box writes the
 * offsets back. PrintForm saves the offsets again and passes the current deal and the offsets to
 * frmAux::Print_Report as left and top margins.
 */
#include "records/billing.h"

#include "core/activecompany.h"
#include "core/contextids.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/db/database.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/report/engine.h"
#include "records/align.h"
#include "records/auxilary.h"
#include "records/billingrules.h"
#include "records/listgrid.h"
#include "records/margin.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kFormName = QStringLiteral("frmBilling");

lm::DatabasePtr mainDb()
{
    // Each caller asks for the main database again; the form holds no handle of its own.
    return lm::Database::open(lmbas::MainDBPath);
}

// id -> name of the rows of a table, for the deal list's lookup columns.
QHash<QString, QString> names(const lm::DatabasePtr& db, const QString& sql)
{
    QHash<QString, QString> map;
    // Ids are keyed as text, and a repeated id keeps the last row's name.
    for (const QVariantList& r : db->query(sql).rows)
        map.insert(r[0].toString(), r[1].toString());
    return map;
}

// The paper picture is a page at 100 twips an inch, drawn at twice the
// screen's 15 twips a pixel so that the strip's moves can be seen.
int paperPixels(int twips)
{
    // Example: 850 twips (8.5 inches) gives 1700 / 15 = 113 pixels, and 1100 gives 146; integer
    // division drops the fraction.
    return twips * 2 / 15;
}

} // namespace

frmBilling::frmBilling(QWidget* parent) : QDialog(parent)
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Billing"));
    LM_NEW(labGuide, QStringLiteral("Select a deal from the list below and a print form from the list to the left."), this);
    LM_NEW(Combo1, this)->setToolTip(QStringLiteral("Deal Types"));
    Combo1->addItems({QStringLiteral("View Pending Only"), QStringLiteral("View Sold Only"), QStringLiteral("View Pending & Sold")});
    LM_NEW(txtSearch, this)->setToolTip(QStringLiteral("Enter either a Stock# or customer last name here to search for a record."));
    txtSearch->setPlaceholderText(QStringLiteral("Search String ... "));
    LM_NEW(labCount, this);
    dbgDeals = lm::Named(records::ListGrid(this, {QStringLiteral("Deal #"), QStringLiteral("Stock#"), QStringLiteral("Del. Date"),
                                         QStringLiteral("Buyer"), QStringLiteral("Co-Buyer"), QStringLiteral("Lienholder"),
                                         QStringLiteral("Warranty Co."), QStringLiteral("LA&H Broker")}),
                         "dbgDeals");
    dbgDeals->setToolTip(QStringLiteral("Deals List"));
    dbgForms = lm::Named(records::ListGrid(this, {QStringLiteral("Forms List")}), "dbgForms");
    LM_NEW(txtReport, this)->setReadOnly(true);
    txtReport->setToolTip(QStringLiteral("The file name of the currently selected print form"));
    LM_NEW(txtTop, this)->setToolTip(QStringLiteral("Top Margin"));
    LM_NEW(txtLeft, this)->setToolTip(QStringLiteral("Left Margin"));
    LM_NEW(labFID, this)->hide();
    LM_NEW(panPaper, this);
    panPaper->setFrameShape(QFrame::Box);
    panPaper->setFixedSize(paperPixels(850), paperPixels(1100));
    panPaper->setAutoFillBackground(true);
    QPalette white = panPaper->palette();
    white.setColor(QPalette::Window, Qt::white);
    panPaper->setPalette(white);
    panPaper->setToolTip(QStringLiteral("P A P E R"));
    LM_NEW(panText, QStringLiteral("--------\n------\n-------"), panPaper);
    panText->move(0, 0);
    LM_NEW(cmdView, QStringLiteral("&View Deal"), this);
    LM_NEW(cmdClear, QStringLiteral("Clear"), this);
    LM_NEW(cmdAlign, QStringLiteral("Align &Wizard"), this);
    LM_NEW(cmdOptions, QStringLiteral("Printer &Options"), this);
    LM_NEW(cmdUndo, QStringLiteral("&Undo"), this)->setEnabled(false);
    LM_NEW(cmdPreview, QStringLiteral("&Preview"), this);
    LM_NEW(cmdPrint, QStringLiteral("Print &Form"), this);
    LM_NEW(cmdDone, QStringLiteral("&Done"), this);
    LM_NEW(cmdHelp, QStringLiteral("Help"), this);
    // No button takes Enter by becoming default on focus, which leaves Enter to the entry rules
    // set up below.
    for (QPushButton* b : {cmdView, cmdClear, cmdAlign, cmdOptions, cmdUndo, cmdPreview, cmdPrint, cmdDone, cmdHelp})
        b->setAutoDefault(false);

    auto* left = new QWidget(this);
    lm::VBox(left, {{dbgForms, 1},
                    lm::Grid(nullptr, {{"File", txtReport}, {"Top", txtTop}, {"Left", txtLeft}}),
                    lm::HBox(nullptr, {panPaper, lm::ButtonColumn({cmdUndo, cmdAlign, cmdOptions})})});
    auto* right = new QWidget(this);
    lm::VBox(right, {lm::HBox(nullptr, {Combo1, {txtSearch, 1}, cmdClear, labCount}), {dbgDeals, 1}});
    auto* body = new QWidget(this);
    lm::HBox(body, {{left, 1}, {right, 3}});
    lm::VBox(this, {labGuide, {body, 1}, lm::ButtonRow({cmdView, cmdPreview, cmdPrint, cmdDone, cmdHelp}, lm::Align::Right)});
    resize(1000, 620);

    // eventFilter decides which keys reach the two offset boxes.
    txtTop->installEventFilter(this);
    txtLeft->installEventFilter(this);
    (new lm::EntryRules(this))
        ->capitals()
        .enterMoves(lm::EnterOrder::inOrder({txtTop, txtLeft, Combo1, txtSearch}).whenNone(txtSearch));

    // Each deal-type choice and each keystroke in the search box rebuilds the whole deal list.
    connect(Combo1, &QComboBox::activated, this, [this] { lm::Skip([this] { GetData(); }); });
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { lm::Skip([this] { GetData(); }); });
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        txtSearch->clear();
        txtSearch->setFocus();
    });
    connect(dbgForms, &QTableWidget::currentCellChanged, this, [this](int row) { ChooseForm(row); });
    connect(dbgForms, &QTableWidget::cellDoubleClicked, this, [this] { PrintForm(0); });
    // A click on the column already sorted ascending sorts it descending; any other click sorts
    // that column ascending. The sort is done here by hand, since GetData turns the grid's own
    // sorting off.
    connect(dbgDeals->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const Qt::SortOrder order = dbgDeals->horizontalHeader()->sortIndicatorSection() == column
                                            && dbgDeals->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        dbgDeals->sortItems(column, order);
        dbgDeals->horizontalHeader()->setSortIndicator(column, order);
    });
    for (QLineEdit* box : {txtTop, txtLeft}) {
        // Every change moves the strip and resets an unusable value; only leaving the box saves to
        // the Forms row.
        connect(box, &QLineEdit::textChanged, this, [this, box] { offsetChanged(box); });
        connect(box, &QLineEdit::editingFinished, this, [this, box] { offsetLeft(box); });
    }
    connect(cmdUndo, &QPushButton::clicked, this, [this] { cmdUndo_Click(); });
    connect(cmdAlign, &QPushButton::clicked, this, [this] { cmdAlign_Click(); });
    connect(cmdOptions, &QPushButton::clicked, this, [] { lm::Skip([] { lm::report::ChoosePrinter(); }); });
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { PrintForm(0); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintForm(1); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(108); }); });

    lm::ProcScope scope("BILLING.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    // Forms load before the deals. Setting the type box to its first entry emits no activated
    // signal, so GetData is called by hand and the first list shows pending deals only.
    lm::Trap([this] { loadForms(); });
    Combo1->setCurrentIndex(0);
    lm::Trap([this] { GetData(); });
}

void frmBilling::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The title and rights are checked again on every show, not only at construction.
    Activate();
}

void frmBilling::Activate()
{
    lmbas::Chk_ShutOffTips(this);
    QString caption = QStringLiteral("Billing  (") + lm::Form<frmInfo>()->txtDlrName->text() + u')';
    // Read-only applies when security is on (-1) and the user's Billing right is not 1. It locks
    // only the offset boxes; preview and print stay available.
    const bool readOnly = lmbas::SecurityOn == -1 && lmbas::CurrentUser.Billing != 1;
    if (readOnly)
        caption += QStringLiteral("   [READ ONLY]");
    setWindowTitle(caption);
    txtTop->setReadOnly(readOnly);
    txtLeft->setReadOnly(readOnly);
    // View Deal follows the same test, made against the DealRecords right.
    cmdView->setEnabled(!(lmbas::SecurityOn == -1 && lmbas::CurrentUser.DealRecords != 1));
}

void frmBilling::loadForms()
{
    forms_.clear();
    const lm::QueryResult q = mainDb()->query(QStringLiteral(
        "Select [Form_ID], [FileName], [MenuCaption], [Top], [Left] From [Forms]  Where [Type] = 1 and [Inactive] = 0 Order By [MenuCaption] asc"));
    for (const QVariantList& r : q.rows)
        forms_.append({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()});
    dbgForms->setRowCount(int(forms_.size()));
    for (int i = 0; i < forms_.size(); ++i)
        dbgForms->setItem(i, 0, new QTableWidgetItem(forms_[i].caption));
    if (!forms_.isEmpty()) {
        // setCurrentCell already reaches ChooseForm(0) through currentCellChanged, so the direct
        // call then returns at once because row 0 is already current.
        dbgForms->setCurrentCell(0, 0);
        ChooseForm(0);
    }
}

void frmBilling::ChooseForm(int row)
{
    // Selecting the current row again does nothing, so the boxes' text and the Undo state are
    // kept.
    if (row < 0 || row >= forms_.size() || row == currentForm_)
        return;
    currentForm_ = row;
    const FormRow& f = forms_[row];
    txtReport->setText(f.fileName);
    labFID->setText(QString::number(f.formId));
    // Signals are blocked while the stored offsets go in, so loading is not taken as an edit.
    // offsetChanged(nullptr) then only moves the strip, with no beep or reset.
    const QSignalBlocker b1(txtTop), b2(txtLeft);
    txtTop->setText(f.top);
    txtLeft->setText(f.left);
    offsetChanged(nullptr);
    cmdUndo->setEnabled(false);
}

void frmBilling::GetData()
{
    const lm::DatabasePtr db = mainDb();
    const records::SqlQuery q = records::DealListQuery(core::ActiveCompanyText(), Combo1->currentText(), txtSearch->text());
    const lm::QueryResult deals = db->query(q.sql, q.params);
    const auto customers = names(db, QStringLiteral("Select [Cust_ID], [Last/CoName] From [Customers]"));
    const auto vendors = names(db, QStringLiteral("Select [Vend_ID], [Name] From [Vendors]"));
    // Reads one column of the result, by its name, as text.
    auto text = [&deals](size_t row, const char* field) { return deals.value(row, QString::fromLatin1(field)).toString(); };
    // Grid sorting stays off while the rows are filled, so rows don't move under setItem.
    dbgDeals->setSortingEnabled(false);
    dbgDeals->setRowCount(int(deals.rows.size()));
    // deals_ keeps the deal numbers in query order, newest first.
    deals_.clear();
    for (size_t i = 0; i < deals.rows.size(); ++i) {
        const int row = int(i);
        deals_ << text(i, "Deal_Number").toInt();
        auto* number = new QTableWidgetItem;
        // The number is stored as an int so that the header sort puts 9 before 10.
        number->setData(Qt::DisplayRole, text(i, "Deal_Number").toInt());
        dbgDeals->setItem(row, 0, number);
        dbgDeals->setItem(row, 1, new QTableWidgetItem(text(i, "Stock#")));
        // Only the first ten characters are read as YYYY-MM-DD. An unreadable date shows blank; a
        // good one shows as MM/dd/yyyy.
        const QDate delivered = QDate::fromString(text(i, "DeliveryDate").left(10), Qt::ISODate);
        dbgDeals->setItem(row, 2, new QTableWidgetItem(delivered.isValid() ? delivered.toString(QStringLiteral("MM/dd/yyyy")) : QString()));
        // An id with no match in the lookup shows as an empty cell.
        dbgDeals->setItem(row, 3, new QTableWidgetItem(customers.value(text(i, "Buyer_ID"))));
        dbgDeals->setItem(row, 4, new QTableWidgetItem(customers.value(text(i, "CoBuyer_ID"))));
        dbgDeals->setItem(row, 5, new QTableWidgetItem(vendors.value(text(i, "Bank_ID"))));
        dbgDeals->setItem(row, 6, new QTableWidgetItem(vendors.value(text(i, "Warranty_ID"))));
        dbgDeals->setItem(row, 7, new QTableWidgetItem(vendors.value(text(i, "LAH_ID"))));
    }
    records::FitColumns(dbgDeals);
    labCount->setText(QString::number(deals.rows.size()) + QStringLiteral(" Records"));
    if (!deals.rows.empty())
        dbgDeals->setCurrentCell(0, 0);
}

void frmBilling::ShowDeal(int deal)
{
    // indexOf gives -1 for a deal that is not in the list, and the selection is then left
    // unchanged.
    const qsizetype row = deals_.indexOf(deal);
    if (row >= 0)
        dbgDeals->setCurrentCell(int(row), 0);
}

int frmBilling::currentDeal() const
{
    const int row = dbgDeals->currentRow();
    if (row < 0 || row >= dbgDeals->rowCount())
        return 0;
    // The number comes from column 0 of the current row, so it follows the row after a header
    // sort.
    return dbgDeals->item(row, 0)->data(Qt::DisplayRole).toInt();
}

bool frmBilling::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == txtTop || watched == txtLeft) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        // Enter, Tab, Backtab and keys that type no text (arrows, Home, End) pass unchanged and
        // leave Undo as it is.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || t.isEmpty() || k->key() == Qt::Key_Tab
            || k->key() == Qt::Key_Backtab)
            return QDialog::eventFilter(watched, e);
        // Backspace, a point or a single digit is let through and counts as an edit that Undo can
        // reverse; a minus sign is not among these keys.
        if (k->key() == Qt::Key_Backspace || t == QLatin1String(".") || (t.size() == 1 && t.at(0).isDigit())) {
            cmdUndo->setEnabled(true);
            return QDialog::eventFilter(watched, e);
        }
        // Every other key is dropped.
        cmdUndo->setEnabled(false);
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmBilling::offsetChanged(QLineEdit* box)
{
    const auto top = records::StripTwips(txtTop->text());
    const auto left = records::StripTwips(txtLeft->text());
    // Only the box that changed is checked. Example: "1.2.3" gives nullopt, so the box beeps and
    // becomes "0", and that text's own textChanged then moves the strip back to 0 on that axis.
    if (box && !(box == txtTop ? top : left)) {
        lm::Beep();
        box->setText(QStringLiteral("0"));
        return;
    }
    // Example: a top of "0.5" is 50 twips, which moves the strip 6 pixels down; an unusable value
    // in the other box counts as 0.
    panText->move(paperPixels(left.value_or(0)), paperPixels(top.value_or(0)));
}

void frmBilling::offsetLeft(QLineEdit* box)
{
    // Runs on Enter or when focus leaves the box, and writes the offsets to the form's row each
    // time.
    lmbas::No_Blank(box, -1);
    SaveOffsets();
}

void frmBilling::SaveOffsets()
{
    if (currentForm_ < 0 || currentForm_ >= forms_.size())
        return;
    // The cached row is updated first, so choosing this form again later shows the new offsets
    // without reading Forms again.
    FormRow& f = forms_[currentForm_];
    f.top = txtTop->text();
    f.left = txtLeft->text();
    lm::Trap([&f] {
        mainDb()->execute(QStringLiteral("UPDATE [Forms] SET [Top] = ?, [Left] = ? WHERE [Form_ID] = ?"), {f.top, f.left, f.formId});
    });
}

void frmBilling::cmdUndo_Click()
{
    // Undo reads the row back from Forms. Offsets are saved whenever a box is left, so Undo brings
    // back the last saved values rather than those shown when the form was chosen. The restored
    // text moves the strip through textChanged.
    if (currentForm_ < 0)
        return;
    lm::Skip([this] {
        const lm::QueryResult q =
            mainDb()->query(QStringLiteral("SELECT [Top], [Left] FROM [Forms] WHERE [Form_ID] = ?"), {forms_[currentForm_].formId});
        if (q.isEmpty())
            return;
        txtTop->setText(q.rows[0][0].toString());
        txtLeft->setText(q.rows[0][1].toString());
    });
    cmdUndo->setEnabled(false);
}

void frmBilling::cmdAlign_Click()
{
    if (currentForm_ < 0)
        return;
    auto* wizard = lm::Form<frmAlign>();
    // The wizard gets only the form's caption from here.
    wizard->labFormName->setText(forms_[currentForm_].caption);
    lm::ShowModal(wizard);
}

void frmBilling::cmdView_Click()
{
    // Beeps instead of switching when no deal is current.
    if (currentDeal() == 0) {
        lm::Beep();
        return;
    }
    lmbas::SwitchBillingToDeal();
}

void frmBilling::PrintForm(int dest)
{
    lm::ProcScope scope("BILLING.FRM", "cmdPrint_Click");
    // An empty list and a list with no current row both get this notice.
    if (dbgDeals->rowCount() == 0 || currentDeal() == 0) {
        lm::MsgBox(QStringLiteral("Before you can preview or print forms you must first have deals stored!"), lm::vbInformation,
                   QStringLiteral("Notice"));
        return;
    }
    // No chosen form, or a file name that IsPlainFileName rejects, ends the call without a
    // message.
    if (currentForm_ < 0 || !IsPlainFileName(txtReport->text()))
        return;
    const QString path = lmbas::GetFilePath(QStringLiteral("\\") + txtReport->text());
    // Example: deal 42 gives the selection "{DealInfo.Deal_Number} = 42".
    const QString selection = QStringLiteral("{DealInfo.Deal_Number} = ") + QString::number(currentDeal());
    // Only Print asks for paper alignment; Cancel stops before the offsets are saved or anything
    // prints.
    if (dest == 1
        && lm::MsgBox(QStringLiteral("Align form to top edge and click 'Ok'."), lm::vbOKCancel | lm::vbExclamation,
                      QStringLiteral("Form Alignment"))
               == lm::vbCancel)
        return;
    // The offsets are saved before printing so that the Forms row matches what prints. A top of
    // "0.25" reaches the engine as 0.25 x 1440 + 1 = 361 twips. Print_Report's return value is not
    // used, since it has already shown any error.
    SaveOffsets();
    // Pre-printed paper: the offsets move the whole page, so right and bottom stay at the edge.
    lm::Form<frmAux>()->Print_Report(path, forms_[currentForm_].caption, selection, QString(), QString::number(dest), txtLeft->text(),
                                     QString(), txtTop->text(), QString());
}

void frmBilling::formUnload()
{
    // Pairs with the "IN" usage entry written when the form was built.
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}
