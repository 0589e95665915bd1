#include "accounts/adjusts.h"

#include "accounts/closure.h"
#include "accounts/pmthist.h"
#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/clock.h"
#include "platform/datetyping.h"
#include "platform/db/datagrid.h"
#include "platform/db/dberror.h"
#include "platform/db/figurerange.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"
#include "platform/rowarrival.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace accounts {

namespace {

const char kModule[] = "BHPH_EDIT1.FRM";

lm::Database& mainFile() { return *infosteps::Opened(lm::Form<frmInfo>()->mainDb()); }

// The grid's cell editors: the date typed into "mm/dd/yyyy", the type picked
// from its drop-down, the description and the amount typed. What an editor
// commits goes to the page, which stores it.
class AdjustDelegate : public QStyledItemDelegate {
public:
    explicit AdjustDelegate(AdjustmentsPage* page) : QStyledItemDelegate(page), page_(page) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (!page_->MayEdit())
            return nullptr;
        if (index.column() == AType) {
            QComboBox* dbdType;
            LM_NEW(dbdType, parent);
            for (const AdjustType& t : AdjustTypes())
                dbdType->addItem(t.text, t.id);
            lm::PickInCell(dbdType);
            return dbdType;
        }
        auto* box = new QLineEdit(parent);
        if (index.column() == ADate) {
            box->setInputMask(QStringLiteral("99/99/9999"));
            lm::TypeWholeDates(box);
        }
        if (index.column() == ADescription)
            box->setMaxLength(100);
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = page_->EditText(index.row(), index.column());
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(std::max(0, combo->findText(text)));
        } else if (auto* box = qobject_cast<QLineEdit*>(editor)) {
            box->setText(text);
            box->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            page_->CellTyped(index.row(), index.column(), combo->currentText());
        else if (auto* box = qobject_cast<QLineEdit*>(editor))
            page_->CellTyped(index.row(), index.column(), box->text());
    }

    // A Tab in a cell's editor ends the cell and takes the grid to the next:
    // a move, as the grid's own keys are (see RowArrival).
    bool eventFilter(QObject* editor, QEvent* e) override
    {
        return page_->arrival()->during(e, [&] { return QStyledItemDelegate::eventFilter(editor, e); });
    }

private:
    AdjustmentsPage* page_;
};

// Calls back on every mouse press on a widget, and every key that moves the
// grid's cell (from no cell, to the first), before the widget sees it.
class PressWatch : public QObject {
public:
    PressWatch(QObject* parent, std::function<void()> pressed) : QObject(parent), pressed_(std::move(pressed)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || lm::RowArrival::MovesTheCell(e))
            pressed_();
        return false;
    }

private:
    std::function<void()> pressed_;
};

} // namespace

AdjustmentsPage::AdjustmentsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabAdjustments"));
    auto* note = new QLabel(
        QStringLiteral("Use this tab to add adjustments to the account, such as late charges, service bills etc."), this);
    note->setWordWrap(true);
    auto* caption = new QLabel(QStringLiteral("Account Adjustments"), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);

    LM_NEW(dbgAdjusts, 0, AdjustColumnCount, this);
    dbgAdjusts->setHorizontalHeaderLabels(AdjustCaptions());
    dbgAdjusts->setToolTip(QStringLiteral("Account Adjustments"));
    dbgAdjusts->verticalHeader()->setVisible(false);
    dbgAdjusts->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAdjusts->setItemDelegate(new AdjustDelegate(this));
    dbgAdjusts->setColumnWidth(ADate, 100);
    dbgAdjusts->setColumnWidth(AType, 110);
    dbgAdjusts->setColumnWidth(ADescription, 300);
    dbgAdjusts->horizontalHeader()->setStretchLastSection(true);
    arrival_ = new lm::RowArrival(dbgAdjusts); // before the press watch, which sees the keys first
    noCell_ = new lm::NoCellUntilPicked(dbgAdjusts);

    LM_NEW(SSCommand1, QStringLiteral("&Add New"), this)->setAutoDefault(false);
    SSCommand1->setToolTip(QStringLiteral("Add New Adjustment."));
    LM_NEW(SSCommand2, QStringLiteral("De&lete"), this)->setAutoDefault(false);
    SSCommand2->setToolTip(QStringLiteral("Delete Current Adjustment."));
    LM_NEW(labTotAdj, this);
    labTotAdj->setFrameShape(QFrame::Panel);
    labTotAdj->setFrameShadow(QFrame::Sunken);
    labTotAdj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labTotAdj->setMinimumWidth(90);

    lm::VBox(this, {note,
                    caption,
                    {dbgAdjusts, 1},
                    lm::HBox(nullptr, {SSCommand1, SSCommand2, lm::Item::Stretch(),
                                       new QLabel(QStringLiteral("Tot Adjustments"), this), labTotAdj})});

    // Typed letters become capitals; Enter stays with the grid, where it ends a cell.
    (new lm::EntryRules(this))->capitals();

    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    // Another row: the amounts due of the posting tab follow what was entered.
    connect(dbgAdjusts, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (rendering_ || previous < 0)
            return;
        rowGone_ = false;
        if (row != previous)
            rowChosen(row);
    });
    // A click, or a key that moves the cell, picks a cell anew; the double
    // click that follows a click opens the cell only when the row under it is
    // still there.
    dbgAdjusts->viewport()->installEventFilter(new PressWatch(dbgAdjusts->viewport(), [this] { rowGone_ = false; }));
    dbgAdjusts->installEventFilter(new PressWatch(dbgAdjusts, [this] { rowGone_ = false; }));
}

// A move to another row refreshes the account's figures, not the rows: read
// again, they would lose unseen a row deleted on another workstation, and the
// key that follows the move would land on the row the reading put in its
// place (or, the lost row the last one shown, on none, the cell staying on
// the row left). The row moved to is the one the grid showed; gone or taken,
// the rows are read again, no cell is current, and that is told once.
void AdjustmentsPage::rowChosen(int row)
{
    if (row >= 0 && row < int(rows_.size())) {
        const AdjustRow shown = rows_[std::size_t(row)];
        bool there = true;
        lm::Trap([&] { there = ReadAdjust(mainFile(), deal_, shown).has_value(); });
        if (!there) {
            // Its place may hold another adjustment of the account now: the
            // reading must not take that for the user's row.
            keepLost_ = true;
            changed();
            if (rowGone_)
                lm::TrapRefusable([] { lm::throwDeletedElsewhere(); });
            return;
        }
    }
    refreshAccount();
}

QString AdjustmentsPage::EditText(int row, int column) const
{
    if (row == proposedRow_ && column == ADate)
        return proposedDate_;
    const QTableWidgetItem* item = dbgAdjusts->item(row, column);
    return item ? item->text() : QString();
}

void AdjustmentsPage::Update_Account(int deal)
{
    deal_ = deal;
    Refresh();
    reload();
}

void AdjustmentsPage::Refresh()
{
    lm::ProcScope scope(kModule, "Update_Account");
    dbgAdjusts->setEditTriggers(MayChangeAccount() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                         | QAbstractItemView::AnyKeyPressed
                                                   : QAbstractItemView::NoEditTriggers);
    lm::Trap([&] {
        RecomputeAccount(deal_);
        labTotAdj->setText(lm::Format(AccountData.AdjustTot + AccountData.LatesTot, QStringLiteral("#######0.00")));
    });
}

void AdjustmentsPage::reload()
{
    const int current = dbgAdjusts->currentRow();
    const qint64 keep = current >= 0 && current < int(rows_.size()) ? rows_[std::size_t(current)].rowid : 0;
    lm::Trap([&] { rows_ = ReadAdjusts(mainFile(), deal_); });
    fillGrid(keep);
}

// The current cell stays on the row it was on, found by its place, unless
// that row was found gone or taken (keepLost_: the place may hold the
// account's next adjustment now); when that row is gone no cell is current,
// so neither a key nor the end of a double click opens a cell on a row the
// user did not choose.
void AdjustmentsPage::fillGrid(qint64 keep)
{
    const bool lost = std::exchange(keepLost_, false);
    rendering_ = true;
    const int keepColumn = dbgAdjusts->currentColumn();
    dbgAdjusts->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QStringList texts = AdjustTexts(rows_[std::size_t(r)]);
        for (int c = 0; c < AdjustColumnCount; ++c) {
            QTableWidgetItem* item = dbgAdjusts->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                dbgAdjusts->setItem(r, c, item);
            }
            item->setText(texts[c]);
            item->setTextAlignment(c == AAmount ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    const auto at = lost ? rows_.end()
                         : std::find_if(rows_.begin(), rows_.end(), [keep](const AdjustRow& r) { return r.rowid == keep; });
    // A reading with no row current (one that follows the reading which lost
    // the user's row) leaves that loss standing until the user picks a cell:
    // otherwise the double click would open the row now there.
    if (keep != 0)
        rowGone_ = at == rows_.end();
    if (at != rows_.end())
        dbgAdjusts->setCurrentCell(int(at - rows_.begin()), std::max(0, keepColumn));
    else if (rowGone_)
        noCell_->hold();
    rendering_ = false;
}

void AdjustmentsPage::changed()
{
    arrival_->arrived();
    Update_Account(deal_);
    emit accountChanged();
}

void AdjustmentsPage::refreshAccount()
{
    Refresh();
    emit accountChanged();
}

void AdjustmentsPage::showStored(int row, const AdjustRow& stored)
{
    rows_[std::size_t(row)] = stored;
    const QStringList texts = AdjustTexts(stored);
    for (int c = 0; c < AdjustColumnCount; ++c)
        if (QTableWidgetItem* item = dbgAdjusts->item(row, c))
            item->setText(texts[c]);
}

void AdjustmentsPage::CellTyped(int row, int column, const QString& text)
{
    lm::ProcScope scope(kModule, "dbgAdjusts_AfterColUpdate");
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= AdjustColumnCount || !MayChangeAccount())
        return;
    if (row == proposedRow_ && column == ADate)
        proposedRow_ = -1;
    // The row as the grid showed it: another workstation may have deleted it
    // since, and given its place to another account's adjustment.
    const AdjustRow shown = rows_[std::size_t(row)];
    if (const QString why = AdjustCellRefusal(column, text); !why.isEmpty()) {
        lm::TellFigureRefused(dbgAdjusts, why); // the cell shows the stored amount again
        return;
    }
    if (!lm::TrapRefusable([&] { WriteAdjustCell(mainFile(), deal_, shown, column, AdjustCellValue(column, text)); })) {
        // Refused (told): the grid shows the rows as stored. Left by a key
        // that moves the cell, it is read again once the cell has arrived:
        // the row it arrives at is the one the grid showed. A row changed
        // elsewhere in the field typed alone is still the user's; any other
        // difference is another row at its place.
        bool lost = true;
        lm::Trap([&] {
            if (const std::optional<AdjustRow> stored = ReadAdjustAt(mainFile(), deal_, shown.rowid)) {
                AdjustRow asTyped = shown;
                QVariant* fields[AdjustColumnCount] = {&asTyped.date, &asTyped.type, &asTyped.description, &asTyped.amount};
                const QVariant* now[AdjustColumnCount] = {&stored->date, &stored->type, &stored->description, &stored->amount};
                *fields[column] = *now[column];
                lost = !SameAdjust(asTyped, *stored);
                if (!lost)
                    rows_[std::size_t(row)] = *stored;
            }
        });
        arrival_->whenArrived([this, lost] {
            keepLost_ = lost;
            changed();
        });
        return;
    }
    // Written: the row shows as stored, the others as they were shown (see
    // rowChosen).
    lm::Trap([&] {
        if (const std::optional<AdjustRow> stored = ReadAdjustAt(mainFile(), deal_, shown.rowid))
            showStored(row, *stored);
    });
    refreshAccount();
}

void AdjustmentsPage::SSCommand1_Click()
{
    lm::ProcScope scope(kModule, "SSCommand1_Click");
    if (!MayChangeAccount()) {
        lmbas::No_AccessMsg();
        return;
    }
    bool added = false;
    lm::Trap([&] { added = AddAdjust(mainFile(), deal_) != 0; });
    if (!added) {
        // Not added for want of the account: say why. (A failed write was told.)
        bool gone = false;
        lm::Skip([&] { gone = !ReadAccountRow(mainFile(), deal_); });
        if (gone)
            TellAccountDeleted();
        return;
    }
    reload();
    const int last = int(rows_.size()) - 1;
    if (last < 0)
        return;
    // Today's date waits in the Date cell, selected so that typing replaces it.
    proposedRow_ = last;
    proposedDate_ = lm::Today().toString(QStringLiteral("MM/dd/yyyy"));
    rendering_ = true;
    dbgAdjusts->setCurrentCell(last, ADate);
    rendering_ = false;
    rowGone_ = false; // the new row is the one chosen
    dbgAdjusts->setFocus();
    dbgAdjusts->editItem(dbgAdjusts->item(last, ADate));
}

void AdjustmentsPage::SSCommand2_Click()
{
    lm::ProcScope scope(kModule, "SSCommand2_Click");
    if (!MayChangeAccount()) {
        lmbas::No_AccessMsg();
        return;
    }
    const int row = dbgAdjusts->currentRow();
    if (row < 0 || row >= int(rows_.size())) {
        lm::Beep();
        return;
    }
    if (lm::MsgBox(QStringLiteral("Delete this adjustment record?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Delete Record"))
        != lm::vbYes)
        return;
    const AdjustRow shown = rows_[std::size_t(row)];
    bool deleted = false;
    const bool refused = !lm::TrapRefusable([&] {
        DeleteAdjust(mainFile(), deal_, shown);
        deleted = true;
    });
    if (!deleted) {
        // Gone from its place: the grid shows what is stored now.
        if (refused)
            changed();
        return;
    }
    proposedRow_ = -1;
    lmbas::Transaction_Snd();
    const int column = dbgAdjusts->currentColumn();
    changed();
    // The row deleted here is gone by the user's own choice: the first row
    // takes its place as the current one.
    rowGone_ = false;
    if (!rows_.empty()) {
        rendering_ = true;
        dbgAdjusts->setCurrentCell(0, std::max(0, column));
        rendering_ = false;
    }
}

} // namespace accounts
