// The deal editor's notes page: the deal's promissory-note or pick-up
// entries (PNotes) of the active company, the calculation method that says
// which they are, and the two totals the deal row keeps. Each entry is
// written together with the deal's totals, so the row and the figures it
// stores never disagree.
#include "deals/dealedit.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "core/system_attached.h"
#include "deals/deal_panels.h"
#include "deals/dealedit_hooks.h"
#include "deals/dealrecord.h"
#include "platform/basic.h"
#include "platform/datetyping.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/database.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/dberror.h"
#include "platform/db/ownercheck.h"
#include "platform/db/recordsetmodel.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>

namespace {

const char* const kNoteColumns[][2] = {
    {"DueDate", "Due Date"}, {"AmtDue", "Amt Due"}, {"PmtDate", "Pmt Date"}, {"Amount", "Amount Recvd"}};

bool isDateColumn(int column) { return column == 0 || column == 2; }

// Dates show and are typed as mm/dd/yyyy, amounts show as money.
class NoteCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant v = index.data(Qt::EditRole);
        if (v.isNull() || !v.isValid())
            option->text.clear();
        else if (isDateColumn(index.column()))
            option->text = lm::Format(v.toDate(), QStringLiteral("mm/dd/yyyy"));
        else
            option->text = lm::Format(v.toDouble(), QStringLiteral("Currency"));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        // Every digit optional: a date cell left empty (an entry not yet
        // paid) must not hold Tab back from the next cell.
        if (isDateColumn(index.column())) {
            e->setInputMask(QStringLiteral("00/00/0000;_"));
            lm::TypeWholeDates(e);
        }
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* e = static_cast<QLineEdit*>(editor);
        const QVariant v = index.data(Qt::EditRole);
        if (isDateColumn(index.column()))
            e->setText(v.isNull() ? QString() : lm::Format(v.toDate(), QStringLiteral("mm/dd/yyyy")));
        else
            e->setText(v.isNull() ? QString() : lm::Format(v.toDouble(), QStringLiteral("0.00")));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (isDateColumn(index.column())) {
            const QString digits = QString(text).remove(QLatin1Char('/')).trimmed();
            if (digits.isEmpty()) {
                model->setData(index, QVariant(QMetaType::fromType<QDate>()));
                return;
            }
            const QDate d = lm::CDate(text);
            if (d.isValid())
                model->setData(index, d);
            else
                lm::Beep(); // a half-typed date keeps what was there, and says so
            return;
        }
        model->setData(index, text.trimmed().isEmpty() ? QVariant() : QVariant(lm::TypedFigure(text)));
    }
};

QString moneyText(double amount) { return lm::Format(amount, QStringLiteral("0.00")); }

} // namespace

void frmDeals::connectNotes()
{
    lm::RecordsetModel* model = dbgPmts->recordsetModel();
    for (const auto& column : kNoteColumns)
        model->addColumn(QLatin1String(column[0]), QLatin1String(column[1]));
    // An entry owes and is paid an amount, never less than nothing.
    model->setRange(QStringLiteral("AmtDue"), lm::AmountRange());
    model->setRange(QStringLiteral("Amount"), lm::AmountRange());
    dbgPmts->setItemDelegate(new NoteCellDelegate(dbgPmts));
    connect(SSDBOptSet1, &lm::BoundOptionSet::Click, this, [this] { SSDBOptSet1_Click(); });
    connect(cmdAddDue, &QPushButton::clicked, this, [this] { cmdAddDue_Click(); });
    connect(cmdDelPmt, &QPushButton::clicked, this, [this] { cmdDelPmt_Click(); });
    connect(dbgPmts, &QAbstractItemView::clicked, this, [this] { refreshNoteTotals(); });
    // A cell refused for another workstation's work: the grid reads itself
    // again, the rest of the screen shows the deal as stored.
    connect(Data6, &lm::DataControl::Refused, this, [this] { showStoredDeal(false); });
    // The widths follow the grid's own width, known only once it is shown.
    deals::OnEvent(dbgPmts, [this](QEvent* e) {
        if (e->type() == QEvent::Show || e->type() == QEvent::Resize)
            Resize_Grid();
        return false;
    });
    connect(dbgPmts->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { dbgPmts_HeadClick(column); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The grid's cell editors are part of the grid.
        auto inGrid = [this](QWidget* w) { return w && (w == dbgPmts || dbgPmts->isAncestorOf(w)); };
        if (inGrid(old) && !inGrid(now))
            dbgPmts_LostFocus();
    });
}

void frmDeals::notesMode()
{
    const int method = SSDBOptSet1->Value() < 0 ? 0 : SSDBOptSet1->Value();
    const deals::NotesModeTexts texts = deals::NotesMode(method);
    tabDeal->setTabText(deals::PagePickUps, texts.tabCaption);
    panCalc->setText(texts.explanation);
    cmdAddDue->setText(texts.addButton);
    dbgPmts->setWindowTitle(texts.gridCaption);
    fraPmts->setTitle(texts.gridCaption);
    Resize_Grid();
    GetPayment();
}

void frmDeals::SSDBOptSet1_Click()
{
    // The loading applies the stored method once it has shown the whole deal.
    if (loading_)
        return;
    lm::ProcScope scope("DEALS.FRM", "SSDBOptSet1_Click");
    lm::Trap([this] { notesMode(); });
}

void frmDeals::Resize_Grid()
{
    lm::Skip([this] {
        const std::array<int, 4> widths = deals::NoteColumnWidths(dbgPmts->width() * 15);
        for (int c = 0; c < 4; ++c)
            dbgPmts->setColumnWidth(c, std::max(widths[c] / 15, 0));
        dbgPmts->viewport()->update();
    });
}

void frmDeals::cmdAddDue_Click()
{
    lm::ProcScope scope("DEALS.FRM", "cmdAddDue_Click");
    if (lmbas::SecurityOn != 0 && lmbas::CurrentUser.DealRecords != 1) {
        lmbas::No_AccessMsg();
        return;
    }
    // A deal deleted elsewhere has been told already; it takes no entries.
    if (Data1->rowDeletedElsewhere())
        return;
    const bool added = lm::TrapRefusable([this] {
        // The entry is written with its company and deal at once, so it is
        // never a row that belongs to no deal; nor one of a deal another
        // workstation has deleted, whose number a later deal may be given.
        const QVariant company = lm::Form<frmInfo>()->companyValue();
        const QString deal = labDealNum->text().trimmed();
        Data6->AddNew();
        txtCo_Link->setText(company.toString());
        txtDeal_ID->setText(deal);
        try {
            lm::WriteForOwner(*Data6->database(), QStringLiteral("DealInfo"),
                              {QStringLiteral("Co_Link"), QStringLiteral("Deal_Number")},
                              {company, qlonglong(lm::Val(deal))}, [this] { Data6->UpdateRecord(); });
        } catch (const lm::RuntimeError&) {
            if (Data6->recordset()->EditMode() == lm::Recordset::dbEditAdd)
                Data6->recordset()->CancelUpdate();
            Data6->UpdateControls();
            learnDealGone();
            throw;
        }
        Data6->MoveLast();
    });
    if (!added)
        return;
    lm::Trap([this] {
        const int row = Data6->recordset() ? Data6->recordset()->AbsolutePosition() : -1;
        dbgPmts->setFocus();
        const QModelIndex cell = dbgPmts->model()->index(std::max(row, 0), 0);
        dbgPmts->setCurrentIndex(cell);
        dbgPmts->edit(cell);
    });
}

void frmDeals::cmdDelPmt_Click()
{
    lm::ProcScope scope("DEALS.FRM", "cmdDelPmt_Click");
    if (!Data6->recordset() || Data6->recordset()->RecordCount() == 0) {
        lm::Beep();
        return;
    }
    if (lmbas::SecurityOn != 0 && lmbas::CurrentUser.DealRecords != 1) {
        lmbas::No_AccessMsg();
        return;
    }
    if (!ChecksPass())
        return;
    lm::Beep();
    const int answer = lm::MsgBox(QStringLiteral("Delete this payment entry?  Are you sure?"),
                                  lm::vbYesNo | lm::vbQuestion, QStringLiteral("Delete Record"));
    lm::Trap([&] {
        // The entry goes and the deal's totals follow in the same write; a
        // failure has told the user and keeps nothing.
        const bool saveDeal = answer == lm::vbYes && !Locked && Data1->hasCurrentRow();
        writeWithDeal(saveDeal, [&] {
            if (answer == lm::vbYes && Data6->hasCurrentRow())
                Data6->recordset()->Delete();
        });
    });
    if (answer == lm::vbYes)
        lm::Trap([this] { Data6->Refresh(); });
}

void frmDeals::writeWithDeal(bool saveDeal, const std::function<void()>& noteWrite)
{
    // The deal deleted elsewhere took its notes with it; that was told once.
    if (dealGone())
        return;
    refusableDealWrite([&] {
        const SavePlan plan = saveDeal ? prepareSave() : SavePlan{};
        lm::Database& main = *Data6->database();
        {
            lmbas::SystemAttached attached(main, *Data7->database());
            lm::Transaction t(main);
            noteWrite();
            refreshNoteTotals();
            // Pick-ups come off the amount financed: the payment follows them in the
            // same write (it reads the entries through this transaction).
            if (saveDeal && SSDBOptSet1->Value() > 0)
                GetPayment();
            if (saveDeal)
                writeSave(plan);
            t.commit();
        }
        if (plan.commission)
            Data7->Refresh();
    });
}

void frmDeals::refreshNoteTotals()
{
    lm::Trap([this] {
        frmInfo* info = lm::Form<frmInfo>();
        const QString orig = moneyText(info->PNote_Orig(labDealNum->text()));
        const QString balance = moneyText(info->PNote_Bal(labDealNum->text()));
        if (lm::Val(labOrigAmt->text()) != lm::Val(orig) || labOrigAmt->text().isEmpty())
            labOrigAmt->setText(orig);
        if (lm::Val(labBalance->text()) != lm::Val(balance) || labBalance->text().isEmpty())
            labBalance->setText(balance);
    });
}

void frmDeals::dbgPmts_LostFocus()
{
    lm::ProcScope scope("DEALS.FRM", "dbgPmts_LostFocus");
    if (Locked || !Data6->hasCurrentRow() || !ChecksPass())
        return;
    lm::Trap([this] {
        // The entry and the deal's totals are one write.
        writeWithDeal(Data1->hasCurrentRow(), [this] { Data6->UpdateRecord(); });
    });
}

void frmDeals::dbgPmts_HeadClick(int column)
{
    lm::Skip([this, column] { lmbas::Record_Sort(dbgPmts, column, Data6, 0); });
}
