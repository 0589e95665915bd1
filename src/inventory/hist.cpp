/*
 * Provides the vehicle expense dialog and the cell editing shared by expense grids.
 * AddExpenseColumns lays out five columns whose order matches ExpenseColumn, which ExpenseDelegate
 * switches on to build editors, turn typed text into stored values through CellValue and refuse
 * dates through DateRefusal. frmHist binds Data1 to the entries, Data2 to vendors and Data3 to
 * descriptions, and reloads the entries of lmbas::CurrentStkNum on every activation. Cell edits,
 * adds, deletes and the automatic date all pass through writeEntries, which runs the change inside
 * ExpenseBook::Write and shows the total it returns. While m_activating is set, repositioning
 * neither recomputes the total nor fills a date.
 */
#include "inventory/hist.h"

#include "core/contextids.h"
#include "core/help.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/expenses.h"
#include "inventory/invedit.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/datetyping.h"
#include "platform/db/figurerange.h"
#include "platform/db/ownercheck.h"
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "records/e_vnd.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kFormName = QStringLiteral("frmHist");
const char kModule[] = "HIST.FRM";
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");
// An expense is dated no earlier than a vehicle can be stocked.
const QDate kFirstDate(1990, 1, 1);
const QDate kLastDate(9999, 12, 31);
// A property name that marks an editor as a date cell, so eventFilter and setModelData can
// recognise it from the widget alone.
const char* const kDateCell = "lmExpenseDate";

// Security counts as on only when SecurityOn equals -1; any other value, 1 included, reads as off.
bool securityOn() { return lmbas::SecurityOn == -1; }

// Typed letters become capitals as the user types.
void typeCapitals(QLineEdit* box)
{
    // textEdited fires only for user edits, so the setText below does not trigger this handler
    // again. The cursor is saved because setText moves it to the end: typing "a" after "AB" gives
    // "ABA" with the cursor still at 3.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = box->cursorPosition();
        box->setText(upper);
        box->setCursorPosition(cursor);
    });
}

// Drops typed characters that are no part of a number.
class NumericKeys : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key. Only a single printable character is tested, so Backspace,
    // arrows and Delete, whose text is empty or not printable, always reach the box.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            // Ctrl+A, Ctrl+V and the like are the box's own, whatever text they carry.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                return QObject::eventFilter(watched, e);
            const QString text = key->text();
            if (text.size() == 1 && text.at(0).isPrint() && !lm::keyRuleAllows(lm::KeyRule::Numeric, text.at(0)))
                return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

// A null value shows as blank. Otherwise the absolute amount is formatted with thousands
// separators and two decimals, and a negative is wrapped in parentheses: -1234.5 gives
// "($1,234.50)" and 12 gives "$12.00".
QString moneyText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    const double amount = inventory::ExpenseAmount(value).toDouble();
    const QString digits = lm::Format(std::abs(amount), QStringLiteral("#,##0.00"));
    return amount < 0 ? QStringLiteral("($") + digits + u')' : QStringLiteral("$") + digits;
}

} // namespace

namespace inventory {

// The column order must stay Date, RefNum, Description, Amount, Vendor, because ExpenseColumn and
// the delegate address cells by index.
void AddExpenseColumns(lm::DataGrid* grid)
{
    lm::RecordsetModel* model = grid->recordsetModel();
    model->addColumn(QStringLiteral("Date"), QStringLiteral("Date"));
    model->addColumn(QStringLiteral("RefNum"), QStringLiteral("RefNum"));
    model->addColumn(QStringLiteral("Description"), QStringLiteral("Description"));
    model->addColumn(QStringLiteral("Amount"), QStringLiteral("Amount"));
    model->addColumn(QStringLiteral("VendorID"), QStringLiteral("Vendor"));
    model->setRange(QStringLiteral("Amount"), lm::AmountRange());
    grid->setColumnWidth(ColDescription, 220);
    grid->horizontalHeader()->setStretchLastSection(true);
}

// vendors and descriptions may be null; createEditor then builds empty lists. A null writeScope
// makes setModelData write straight to the model.
ExpenseDelegate::ExpenseDelegate(lm::DataControl* vendors, lm::DataControl* descriptions, WriteScope writeScope,
                                 QObject* parent)
    : QStyledItemDelegate(parent), m_vendors(vendors), m_descriptions(descriptions), m_write(std::move(writeScope))
{
}

// Description gets an editable combo filled from the descriptions list, and Vendor a fixed combo
// whose item data is the vendor ID. Every other column gets a capitalising line edit, with a mask
// and the date property for Date, 20 characters for RefNum, and key filtering for Amount only
// after setNumericAmount(true).
QWidget* ExpenseDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    switch (index.column()) {
    case ColDescription: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // NoInsert keeps typed descriptions out of the drop-down list; only setModelData stores
        // them.
        combo->setInsertPolicy(QComboBox::NoInsert);
        lm::Recordset* rs = m_descriptions ? m_descriptions->recordset() : nullptr;
        const int field = rs ? rs->fieldIndex(QStringLiteral("Description")) : -1;
        // Without a recordset or a Description field, the loop does not run and the list stays
        // empty.
        for (int row = 0; rs && field >= 0 && row < rs->RecordCount(); ++row)
            combo->addItem(rs->valueAt(row, field).toString());
        combo->lineEdit()->setMaxLength(50);
        // A description is what was typed, or a row picked from the list:
        // the box completes nothing on its own.
        combo->setCompleter(nullptr);
        typeCapitals(combo->lineEdit());
        lm::PickInCell(combo);
        return combo;
    }
    case ColVendor: {
        auto* combo = new QComboBox(parent);
        lm::Recordset* rs = m_vendors ? m_vendors->recordset() : nullptr;
        const int id = rs ? rs->fieldIndex(QStringLiteral("Vend_ID")) : -1;
        const int name = rs ? rs->fieldIndex(QStringLiteral("Name")) : -1;
        for (int row = 0; rs && id >= 0 && name >= 0 && row < rs->RecordCount(); ++row) {
            const QVariant vendor = rs->valueAt(row, id);
            // Each item shows "ID  Name" and carries the bare ID as its data, which setModelData
            // stores for the vendor.
            combo->addItem(vendor.toString() + QStringLiteral("  ") + rs->valueAt(row, name).toString(), vendor);
        }
        lm::PickInCell(combo);
        return combo;
    }
    default: {
        auto* box = new QLineEdit(parent);
        if (index.column() == ColDate) {
            box->setInputMask(QStringLiteral("99/99/9999"));
            box->setProperty(kDateCell, true);
            lm::TypeWholeDates(box);
        }
        if (index.column() == ColRefNum)
            box->setMaxLength(20);
        if (index.column() == ColAmount && m_numericAmount)
            box->installEventFilter(new NumericKeys(box));
        typeCapitals(box);
        return box;
    }
    }
}

void ExpenseDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->isEditable()) {
            combo->setEditText(value.toString());
            combo->lineEdit()->selectAll();
        } else {
            // A null vendor shows no selection. An ID missing from the list also makes findData
            // return -1, so nothing is selected either.
            combo->setCurrentIndex(value.isNull() ? -1 : combo->findData(value.toLongLong()));
        }
        return;
    }
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box)
        return;
    if (index.column() == ColDate)
        box->setText(value.toDate().isValid() ? value.toDate().toString(kDateFormat) : value.toString());
    else if (index.column() == ColAmount)
        box->setText(value.isNull() ? QString() : ExpenseAmount(value).toText());
    else
        box->setText(value.toString());
    box->selectAll();
}

// An invalid or empty date becomes a null QVariant, so clearing the cell stores no date. Any
// column other than Date and Amount is stored upper-cased.
QVariant ExpenseDelegate::CellValue(int column, const QString& text)
{
    switch (column) {
    case ColDate: {
        const QDate date = lm::CDate(text.trimmed());
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case ColAmount: {
        // A text that is no figure goes on as not-a-number, for the grid to
        // refuse, never as the figure its first digits make; so does a
        // figure no money field holds.
        const double figure = lm::TypedFigure(text);
        // A figure inside the currency field's range is passed through Currency, so the stored
        // double is what a money field holds. Anything else, including not-a-number, goes on
        // unchanged.
        return lm::FieldRange(lm::dbCurrency).takes(figure) ? lm::Currency::fromDouble(figure).toDouble() : figure;
    }
    default:
        return text.toUpper();
    }
}

QString ExpenseDelegate::DateRefusal(const QString& text)
{
    // With the mask, an untouched cell reads "  /  /    ". Removing the slashes and trimming
    // leaves nothing, so the cell counts as empty and nothing is refused.
    const QString digits = QString(text).remove(u'/').trimmed();
    if (digits.isEmpty())
        return {};
    // The cell's mask takes the whole date; fewer digits are half a date.
    const QDate date = digits.size() == 8 ? lm::CDate(text.trimmed()) : QDate();
    // 12/31/1989 is refused and 01/01/1990 is accepted.
    if (date.isValid() && date >= kFirstDate && date <= kLastDate)
        return {};
    return QStringLiteral("Date must be a date from ") + kFirstDate.toString(kDateFormat) + QStringLiteral(" to ")
        + kLastDate.toString(kDateFormat) + u'.';
}

namespace {

void tellRefusal(const QString& why)
{
    lm::Beep();
    lm::MsgBox(why, lm::vbExclamation, QStringLiteral("Notice"));
}

} // namespace

bool ExpenseDelegate::eventFilter(QObject* object, QEvent* e)
{
    // Tab or Enter out of a date that may not be stored keeps the cell open
    // with the date selected to type again.
    auto* box = qobject_cast<QLineEdit*>(object);
    // The message takes the focus for a moment: the cell is not left.
    if (m_telling && box && e->type() == QEvent::FocusOut)
        return false;
    if (box && box->property(kDateCell).toBool() && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Consuming the key keeps the grid from moving to another cell. Focus and selection
            // are set again once the message has closed.
            if (const QString why = DateRefusal(box->text()); !why.isEmpty()) {
                m_telling = true;
                tellRefusal(why);
                m_telling = false;
                box->setFocus();
                box->selectAll();
                return true;
            }
            // An emptied cell goes on as no date, which its mask alone
            // would hold back.
            if (QString(box->text()).remove(u'/').trimmed().isEmpty()) {
                const int key = static_cast<QKeyEvent*>(e)->key();
                emit commitData(box);
                // The close hint follows the key, so Tab and Shift+Tab still move to the next or
                // previous cell after an emptied date is committed.
                emit closeEditor(box, key == Qt::Key_Tab       ? QAbstractItemDelegate::EditNextItem
                                      : key == Qt::Key_Backtab ? QAbstractItemDelegate::EditPreviousItem
                                                               : QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
            // A valid or empty date falls through to the base handling, which commits and moves as
            // usual.
            break;
        default: break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, e);
}

void ExpenseDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (editor->property(kDateCell).toBool()) {
        // Left by a click elsewhere: the date is not stored, and told once the
        // click has been carried out.
        if (const QString why = DateRefusal(static_cast<QLineEdit*>(editor)->text()); !why.isEmpty()) {
            QPointer<QWidget> grid = editor->parentWidget();
            // The QPointer and the visibility test skip the message if the grid has been destroyed
            // or hidden before the deferred call runs.
            QTimer::singleShot(0, [grid, why] {
                if (grid && grid->isVisible())
                    tellRefusal(why);
            });
            return;
        }
    }
    QVariant value;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The editable description combo goes through CellValue and is upper-cased. The vendor
        // combo stores its item's ID, and writes nothing when no item is selected.
        if (combo->isEditable())
            value = CellValue(index.column(), combo->currentText());
        else if (combo->currentIndex() >= 0)
            value = combo->currentData();
        else
            return;
    } else if (auto* box = qobject_cast<QLineEdit*>(editor)) {
        value = CellValue(index.column(), box->text());
    } else {
        return;
    }
    // A value equal to the stored one, with the same nullness, is not written, so opening and
    // leaving a cell makes no write and no transaction. The nullness test keeps a change to or
    // from null from being skipped where == alone reports the two as equal.
    if (value == index.data(Qt::EditRole) && value.isNull() == index.data(Qt::EditRole).isNull())
        return;
    const auto write = [&] { model->setData(index, value); };
    // Through m_write, frmHist runs the cell write inside writeEntries, so the total is recomputed
    // and shown with it.
    if (m_write)
        m_write(write);
    else
        write();
}

void ExpenseDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant value = index.data(Qt::EditRole);
    // An invalid date keeps the base text. An amount is always formatted through moneyText, so a
    // null amount shows blank.
    if (index.column() == ColDate && value.toDate().isValid())
        option->text = value.toDate().toString(kDateFormat);
    if (index.column() == ColAmount)
        option->text = moneyText(value);
}

void EditNewEntryDate(lm::DataGrid* grid)
{
    lm::DataControl* data = grid->DataSource();
    if (!data || !data->recordset() || !data->recordset()->hasCurrentRow())
        return;
    // The recordset's absolute position is used as the grid row of the current entry.
    const QModelIndex index = grid->model()->index(data->recordset()->AbsolutePosition(), ColDate);
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index); // the editor selects the whole date
}

bool AddExpenseEntry(lm::DataControl* data, lm::DataGrid* grid, const QString& stock, const ExpenseWriter& write)
{
    lm::Recordset* rs = data->recordset();
    if (!rs)
        return false;
    const QVariant company = lm::Form<frmInfo>()->companyValue();
    // added is set only after Update inside the writer's block. If the block stops early, for
    // example at the owner check, the function returns false.
    bool added = false;
    write([&] {
        // An entry is a cost of its vehicle: none is made for a vehicle
        // another workstation deleted, whose stock number the next vehicle
        // may be given.
        lm::RequireOwner(*rs->database(), QStringLiteral("Inventory"), {QStringLiteral("Co_Link"), QStringLiteral("StkNum")},
                         {company, stock});
        rs->AddNew();
        rs->setValue(QStringLiteral("Co_Link"), company);
        rs->setValue(QStringLiteral("StkNum"), stock);
        rs->setValue(QStringLiteral("Date"), lm::Today());
        rs->Update();
        added = true;
    });
    if (!added)
        return false;
    // Moving the bookmark to the last modified row selects the new entry before its date is
    // opened. This runs after the write, so a failure here still returns true.
    lm::Trap([&] {
        rs->setBookmark(rs->LastModified());
        EditNewEntryDate(grid);
    });
    return true;
}

bool DeleteExpenseEntry(lm::DataControl* data, const ExpenseWriter& write)
{
    lm::Recordset* rs = data->recordset();
    if (!rs || !rs->hasCurrentRow()) {
        lm::Beep();
        return false;
    }
    if (lm::MsgBox(QStringLiteral("Delete this expense entry?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Delete Record")) != lm::vbYes)
        return false;
    // The refresh runs after the writer returns, so the grid drops the deleted row.
    write([&] { rs->Delete(); });
    lm::Trap([data] { data->Refresh(); });
    return true;
}

} // namespace inventory

// ---------------------------------------------------------------------------
// frmHist

frmHist::frmHist()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Vehicle Expense History"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Data1, this);
    LM_NEW(Data2, this);
    LM_NEW(Data3, this);

    const auto panel = [this](QLabel* l) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(80);
    };
    LM_NEW(labStk, this)->setDataSource(Data1, QStringLiteral("StkNum"));
    LM_NEW(labCoLink, this)->setDataSource(Data1, QStringLiteral("Co_Link"));
    // This label is bound to Co_Link but is never shown.
    labCoLink->hide();
    LM_NEW(labYear, this);
    LM_NEW(labMake, this);
    LM_NEW(labModel, this);
    LM_NEW(labVin, this);
    LM_NEW(labTot, this)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {static_cast<QLabel*>(labStk), labYear, labMake, labModel, labVin, labTot})
        panel(l);
    labVin->setMinimumWidth(160);
    labMake->setMinimumWidth(110);

    LM_NEW(SSDBGrid1, this);
    SSDBGrid1->setDataSource(Data1);
    SSDBGrid1->setToolTip(QStringLiteral("Expense History"));
    inventory::AddExpenseColumns(SSDBGrid1);
    // The delegate gets the vendor and description lists, and writeEntries as its write scope, so
    // every cell edit also updates the total.
    SSDBGrid1->setItemDelegate(new inventory::ExpenseDelegate(
        Data2, Data3, [this](const std::function<void()>& write) { writeEntries(write); }, SSDBGrid1));
    SSDBGrid1->setMinimumSize(720, 220);

    LM_NEW(cmdAdd, QStringLiteral("&Add Expense"), this);
    LM_NEW(cmdDelete, QStringLiteral("&Delete"), this);
    LM_NEW(cmdAddVend, QStringLiteral("Add &Vendor"), this);
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this);
    LM_NEW(cmdDone, QStringLiteral("Do&ne"), this);
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdAddVend, cmdHelp, cmdDone})
        b->setAutoDefault(false);
    LM_NEW(panStatus, this)->setFrameShape(QFrame::Panel);
    panStatus->setFrameShadow(QFrame::Sunken);

    auto* header = new QFrame(this);
    header->setFrameShape(QFrame::StyledPanel);
    lm::Grid(header, {{"Stock#", labStk, "Year", labYear, "Make", labMake},
                      {"Model", labModel, "Vin", labVin, "Total Expenses", labTot}});
    lm::VBox(this, {header,
                    {SSDBGrid1, 1},
                    lm::ButtonRow({cmdAdd, cmdDelete, cmdAddVend, cmdHelp, cmdDone}, lm::Align::Spread),
                    panStatus});

    (new lm::EntryRules(this))->capitals();

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdAddVend, &QPushButton::clicked, this, [this] { cmdAddVend_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { ContextIDs::Help_Context(help::VehicleHistory); });
    // Each move to another entry refreshes the total and marks the data as changed, except while
    // Form_Activate is positioning the rows.
    connect(Data1, &lm::DataControl::Reposition, this, [this] {
        if (m_activating)
            return;
        showTotal();
        lmbas::SetDataChanged(this);
    });
    connect(SSDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { lmbas::Record_Sort(SSDBGrid1, column, Data1, 0); });
    connect(SSDBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Only a move into a different column updates the hint and may fill a date; moving
                // between rows in the same column does neither.
                if (current.isValid() && current.column() != previous.column())
                    columnChanged(current.column());
            });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        for (lm::DataControl* d : {Data1, Data2, Data3})
            d->setDatabaseName(lmbas::MainDBPath);
        Data2->setRecordSource(QStringLiteral("Select * From [Vendors] Order By [VendType] Desc, [Name] Asc"));
        Data2->Refresh();
        // Descriptions are collected from every VehicleHistory row, not just this vehicle's. Blank
        // ones are left out, and the list is refreshed on each activation.
        Data3->setRecordSource(QStringLiteral("Select DISTINCT [Description] From [VehicleHistory] "
                                              "Where Trim([Description]) <> '' Group By [Description] "
                                              "Order By [Description] Asc"));
    });
}

frmHist::~frmHist() = default;

// Whether changes are allowed depends on both the security switch and the current user's
// VehicleHistory right.
bool frmHist::mayChange() const
{
    return inventory::MayChangeExpenses(securityOn(), lmbas::CurrentUser.VehicleHistory);
}

void frmHist::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Form_Activate runs on every show, so the entries always follow the current CurrentStkNum.
    Form_Activate();
}

void frmHist::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lmbas::CallerForm = kFormName;
    // m_activating stays set through all three steps, so Reposition and columnChanged ignore the
    // moves these steps cause.
    m_activating = true;
    lm::Trap([this] {
        QString caption = QStringLiteral("Vehicle Expense History") + QStringLiteral("  (") +
                          lm::Form<frmInfo>()->txtDlrName->text() + u')';
        lmbas::SQLText = inventory::ExpenseListSql();
        // Without the right, the controls are locked and grid editing is turned off; otherwise
        // double-click or any key starts editing.
        if (!mayChange()) {
            caption += QStringLiteral("   [READ ONLY]");
            lmbas::Lock_Controls(this);
            SSDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else {
            SSDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
        }
        setWindowTitle(caption);
    });
    lm::Trap([this] {
        // The query set in the first step runs with the stock number and the company as its
        // parameters.
        Data1->setRecordSource(lmbas::SQLText, {lmbas::CurrentStkNum, lm::Form<frmInfo>()->companyValue()});
        Data1->Refresh();
        Data3->Refresh();
    });
    lm::Trap([this] {
        // With no entries, only the note is shown and the focus goes to Add. The header labels and
        // the total are not refreshed in that case.
        if (!Data1->recordset() || !Data1->recordset()->hasCurrentRow()) {
            lm::MsgBox(inventory::NoExpensesNote(lmbas::CurrentStkNum), lm::vbInformation, QStringLiteral("Note"));
            cmdAdd->setFocus();
            return;
        }
        Data1->MoveFirst();
        QString retail;
        // The vehicle's year, make, model and VIN are filled in from the stock number shown in
        // labStk.
        lm::Form<frmInfo>()->Get_VehData(labStk->text(), labYear, labMake, labModel, labVin, nullptr, nullptr, nullptr,
                                          retail, false);
        showTotal();
        lmbas::SetDataChanged(this);
    });
    m_activating = false;
}

void frmHist::showTotal()
{
    lm::Trap([this] {
        const inventory::ExpenseBook book(Data1->database(), lm::Form<frmInfo>()->companyValue());
        // The total is computed by ExpenseBook for CurrentStkNum, not summed from the grid's rows.
        setTotal(book.Total(lmbas::CurrentStkNum));
    });
}

void frmHist::setTotal(lm::Currency total)
{
    const QString text = inventory::ExpenseTotalText(total);
    // An unchanged text returns early, so the compact editor's label is not rewritten or repainted
    // for nothing.
    if (labTot->text() == text)
        return;
    labTot->setText(text);
    // The compact editor under this screen shows the new cost at once.
    if (lm::IsLoaded<frmInvEdit>()) {
        frmInvEdit* editor = lm::Form<frmInvEdit>();
        editor->labAdjust->setText(text);
        editor->labAdjust->repaint();
    }
}

void frmHist::writeEntries(const std::function<void()>& write)
{
    lm::Trap([&] {
        inventory::ExpenseBook book(Data1->database(), lm::Form<frmInfo>()->companyValue());
        // ExpenseBook::Write runs the change and returns the total that setTotal shows, before
        // Transaction_Snd is called.
        setTotal(book.Write(lmbas::CurrentStkNum, write));
        lmbas::Transaction_Snd();
    });
}

void frmHist::columnChanged(int column)
{
    // The status bar shows the hint for whichever column was entered, even on a read-only screen.
    panStatus->setText(inventory::ExpenseColumnHint(column));
    // Only the user's own move into an empty date fills it, never the
    // screen's positioning while it opens.
    if (m_activating || column != inventory::ColDate || !mayChange())
        return;
    const QModelIndex index = SSDBGrid1->currentIndex();
    if (index.isValid() && index.data(Qt::EditRole).isNull())
        writeEntries([&] { SSDBGrid1->model()->setData(index, lm::Today()); });
}

void frmHist::cmdAdd_Click()
{
    lm::ProcScope scope(kModule, "cmdAdd_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    // Refused for a vehicle deleted elsewhere: the compact editor under this
    // screen learns so, and its close has nothing more to tell.
    if (!inventory::AddExpenseEntry(Data1, SSDBGrid1, lmbas::CurrentStkNum, [this](const auto& w) { writeEntries(w); })
        && lm::IsLoaded<frmInvEdit>())
        lm::Form<frmInvEdit>()->learnVehicleGone();
}

void frmHist::cmdDelete_Click()
{
    lm::ProcScope scope(kModule, "cmdDelete_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    // The rights check here repeats the one the grid's edit triggers already apply, because the
    // buttons are clickable either way.
    inventory::DeleteExpenseEntry(Data1, [this](const auto& w) { writeEntries(w); });
}

void frmHist::cmdAddVend_Click()
{
    lm::ProcScope scope(kModule, "cmdAddVend_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    {
        lm::Hourglass wait;
        // The vendor list is refreshed under the hourglass before the vendor entry form opens.
        lm::Trap([this] { Data2->Refresh(); });
    }
    lm::Trap([] { records::frmE_Vnd::AddRecord(); });
    // Reactivating afterwards reloads the entries, the descriptions and the total.
    Form_Activate();
}

void frmHist::cmdDone_Click() { lm::Unload(this); }

// Closing is never refused.
bool frmHist::queryUnload(lm::UnloadMode) { return true; }

void frmHist::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}

void frmHist::closeEvent(QCloseEvent* e)
{
    // Ignoring the close event sends the window close button through lm::Unload, as Done does, so
    // formUnload logs the exit.
    e->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

// Escape also closes through lm::Unload in user mode instead of QDialog's own reject.
void frmHist::reject() { lm::Unload(this, lm::UnloadMode::User); }
