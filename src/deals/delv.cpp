#include "deals/delv.h"

#include "core/activecompany.h"
#include "core/contextids.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "deals/deal_numbers.h"
#include "deals/deal_status.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "records/auxilary.h"
#include "records/listgrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

const char kModule[] = "DELV.FRM";
const QString kFormName = QStringLiteral("frmDelv");

enum Col { Mark, Deal, Customer, Delivery, Stock };

// The whole Mark cell is the deal's tick box: a click anywhere in it ticks or
// unticks the deal, not only one on the small box drawn inside. The click
// counts where it began, so a drag from another cell ticks nothing.
class MarkCell : public QStyledItemDelegate {
public:
    explicit MarkCell(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const Qt::ItemFlags flags = model->flags(index);
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !(flags & Qt::ItemIsUserCheckable)
            || !(flags & Qt::ItemIsEnabled))
            return false;
        // The second click of a double click ticks again on its release.
        if (type == QEvent::MouseButtonDblClick || index != view_->currentIndex())
            return true;
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    QAbstractItemView* view_;
};

QVariant company()
{
    return lm::Form<frmInfo>()->companyValue();
}

lm::DatabasePtr mainDb()
{
    return lm::Database::open(lmbas::MainDBPath);
}

} // namespace

frmDelv::frmDelv()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Mark Deliveries"));
    LM_NEW(Label1,
           QStringLiteral("Mark all deliveries by selecting them from the grid below and then click the 'Done' button."),
           this);
    grdList = lm::Named(records::ListGrid(this, {QStringLiteral("Mark"), QStringLiteral("Deal #"), QStringLiteral("Customer"),
                                                 QStringLiteral("Delivery Date"), QStringLiteral("Stock#")}),
                        "grdList");
    grdList->setToolTip(QStringLiteral("List of all pending deals that have a delivery date."));
    grdList->setItemDelegateForColumn(Mark, new MarkCell(grdList));
    LM_NEW(chkRecap, QStringLiteral("Automatically Print A Deal Recap For Each Deal That I Mark Delivered."), this)
        ->setToolTip(QStringLiteral(
            "Check this box if you want the system to automatically print a recap when Deals are marked as delivered."));
    LM_NEW(cmdSelect, QStringLiteral("&Select All"), this)->setToolTip(QStringLiteral("Selects all deals in list."));
    LM_NEW(cmdDeselect, QStringLiteral("&De-Select All"), this)->setToolTip(QStringLiteral("De-selects all selected deals."));
    LM_NEW(cmdDone, QStringLiteral("Do&ne"), this)->setToolTip(QStringLiteral("Exit the Mark Deliveries screen."));
    LM_NEW(cmdHelp, QStringLiteral("Help"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    for (QPushButton* b : {cmdSelect, cmdDeselect, cmdDone, cmdHelp})
        b->setAutoDefault(false);
    lm::VBox(this, {Label1, {grdList, 1}, chkRecap,
                    lm::ButtonRow({cmdSelect, cmdDeselect, cmdHelp, cmdDone}, lm::Align::Right)});
    resize(620, 440);

    connect(grdList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == Mark)
            storeMark(item->row());
    });
    connect(chkRecap, &QCheckBox::toggled, this, [this] { saveRecapChoice(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { MarkAll(-1); });
    connect(cmdDeselect, &QPushButton::clicked, this, [this] { MarkAll(0); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(130); }); });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
}

void frmDelv::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmDelv::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Skip([this] { lmbas::Chk_ShutOffTips(this); });
    readOnly_ = lmbas::SecurityOn == -1 && lmbas::CurrentUser.MarkDeliveries != 1;
    QString caption = QStringLiteral("Mark Deliveries  (") + lm::Form<frmInfo>()->txtDlrName->text() + u')';
    if (readOnly_)
        caption += QStringLiteral("   [READ ONLY]");
    setWindowTitle(caption);
    grdList->setEnabled(!readOnly_);
    chkRecap->setEnabled(!readOnly_);
    lm::Trap([this] {
        const QSignalBlocker quiet(chkRecap);
        chkRecap->setChecked(lm::Database::open(lmbas::SysDBPath)
                                 ->scalar(QStringLiteral("Select [Option6] From [General] Order By rowid Limit 1"))
                                 .toInt()
                             != 0);
    });
    lm::Trap([this] { fillList(); });
}

void frmDelv::fillList()
{
    const lm::QueryResult r = mainDb()->query(deals::DueDeliveriesSql(), {company(), lm::Today()});
    filling_ = true;
    grdList->setRowCount(0);
    grdList->setRowCount(int(r.rows.size()));
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const int row = int(i);
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        mark->setCheckState(r.value(i, QStringLiteral("Int3")).toInt() == -1 ? Qt::Checked : Qt::Unchecked);
        grdList->setItem(row, Mark, mark);
        grdList->setItem(row, Deal, new QTableWidgetItem(lm::Str(r.value(i, QStringLiteral("Deal_Number")).toDouble()).trimmed()));
        grdList->setItem(row, Customer, new QTableWidgetItem(r.value(i, QStringLiteral("Buyer_LName")).toString()));
        const QDate d = QDate::fromString(r.value(i, QStringLiteral("DeliveryDate")).toString().left(10), Qt::ISODate);
        grdList->setItem(row, Delivery, new QTableWidgetItem(d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString()));
        grdList->setItem(row, Stock, new QTableWidgetItem(r.value(i, QStringLiteral("Stock#")).toString()));
    }
    filling_ = false;
    if (grdList->rowCount() > 0)
        grdList->setCurrentCell(0, Mark);
}

QString frmDelv::DealAt(int row) const
{
    const QTableWidgetItem* item = grdList->item(row, Deal);
    return item ? item->text() : QString();
}

bool frmDelv::IsMarked(int row) const
{
    const QTableWidgetItem* item = grdList->item(row, Mark);
    return item && item->checkState() == Qt::Checked;
}

void frmDelv::SetMark(int row, bool marked)
{
    if (QTableWidgetItem* item = grdList->item(row, Mark))
        item->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

void frmDelv::storeMark(int row)
{
    lm::ProcScope scope(kModule, "grdList_RowColChange");
    const QString deal = DealAt(row);
    const int mark = IsMarked(row) ? -1 : 0;
    lm::Trap([&] {
        mainDb()->execute(QStringLiteral("Update [DealInfo] Set [Int3] = ? Where [Co_Link] = ? And [Deal_Number] = ?"),
                          {mark, company(), qlonglong(lm::Val(deal))});
    });
}

void frmDelv::saveRecapChoice()
{
    lm::ProcScope scope(kModule, "chkRecap_Click");
    const int value = chkRecap->isChecked() ? -1 : 0;
    lm::Trap([value] {
        lm::Database::open(lmbas::SysDBPath)
            ->execute(QStringLiteral("Update [General] Set [Option6] = ? Where rowid = (Select rowid From [General] "
                                     "Order By rowid Limit 1)"),
                      {value});
    });
}

void frmDelv::MarkAll(int mark)
{
    if (readOnly_) {
        lmbas::No_AccessMsg();
        return;
    }
    for (int row = 0; row < grdList->rowCount(); ++row)
        SetMark(row, mark == -1);
    if (grdList->rowCount() > 0)
        grdList->setCurrentCell(0, Mark);
}

void frmDelv::Print_Recap()
{
    lm::ProcScope scope(kModule, "Print_Recap");
    deals::Margins margins;
    lm::Skip([&] {
        frmInfo* info = lm::Form<frmInfo>();
        margins = deals::DealLookups(info->mainDb(), info->sysDb(), info->companyValue()).Get_Margins(QStringLiteral("recap.rep"));
    });
    lm::Hourglass busy;
    // Ticks of other companies wait for their own company's visit.
    lmbas::SQLText = QStringLiteral("{DealInfo.Pending}=-1 and {DealInfo.Int3}=-1 and {DealInfo.Co_Link} = ")
                   + QString::number(core::ActiveCompanyId());
    // Print_Report tells the user of a failure itself.
    lm::Form<frmAux>()->Print_Report(lmbas::TempPath, QStringLiteral("Deal Recap"), lmbas::SQLText, QString(),
                                     QStringLiteral("1"), margins.left, QString(), margins.top, QString());
}

void frmDelv::cmdDone_Click()
{
    lm::ProcScope scope(kModule, "cmdDone_Click");
    int count = 0;
    for (int row = 0; row < grdList->rowCount(); ++row)
        count += IsMarked(row) ? 1 : 0;
    if (count == 0) {
        lm::Unload(this);
        return;
    }
    // Delivering takes units out of stock: only a user with the right may.
    if (readOnly_) {
        lmbas::No_AccessMsg();
        return;
    }
    if (lm::MsgBox(deals::DeliveryQuestion(count), lm::vbQuestion | lm::vbYesNo,
                   QString::fromLatin1(deals::kDeliveryQuestionTitle))
        != lm::vbYes)
        return;
    if (chkRecap->isChecked()) {
        lmbas::TempPath = lmbas::GetFilePath(QStringLiteral("\\recap.rep"));
        if (lmbas::FileExists(lmbas::TempPath))
            Print_Recap();
        else
            lm::MsgBox(deals::RecapOrderMessage(lm::Form<frmInfo>()->labDist->text()), lm::vbInformation,
                       QString::fromLatin1(deals::kRecapTitle));
    }
    QStringList notPending;
    {
        lm::Hourglass busy;
        frmInfo* info = lm::Form<frmInfo>();
        for (int row = 0; row < grdList->rowCount(); ++row) {
            if (!IsMarked(row))
                continue;
            const QString deal = DealAt(row);
            const QDate date = QDate::fromString(grdList->item(row, Delivery)->text(), QStringLiteral("MM/dd/yyyy"));
            // The list read the deal pending; another workstation may have
            // made it a quote, delivered it or deleted it since. Such a deal
            // is left as it is stored.
            bool changed = false;
            info->Deal_StatusChange(QStringLiteral("Delivered"), deal, date.isValid() ? QVariant(date) : QVariant(),
                                    deals::kPending, &changed);
            if (changed)
                notPending << deal;
            lm::Trap([&] { deals::ClearDeliveryMark(*mainDb(), company(), deal); });
        }
    }
    // Told once, however many of the ticked deals it was.
    if (!notPending.isEmpty())
        lm::Trap([&] { lm::throwDbError(lm::dbErrChangedElsewhere, deals::NotDeliveredElsewhereText(notPending)); });
    lm::Unload(this);
}

void frmDelv::formUnload()
{
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}

void frmDelv::reject()
{
    lm::Unload(this);
}
