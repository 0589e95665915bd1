/*
 * Builds a wholesale batch. The user filters the company's inventory by stock text and adds
 * vehicles one at a time into batch_. A price is typed into each row's Total Sell cell, one buyer
 * and a delivery date are picked, and Process turns the batch into deals through
 * deals::WriteBatch. batch_ holds the data: showBatch repaints dbgBatch from it with filling_ set,
 * so the grid's own change handlers ignore those writes. Deal numbers come from base_, which is
 * taken from the info form's next deal number on every activation and after each processed batch.
 * labCost is kept as a running total on each add and remove, while sell and profit are worked out
 * only by Recalculate or Process.
 */
#include "deals/wholesale.h"

#include "core/contextids.h"
#include "core/customerlist.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/figurerange.h"
#include "platform/db/picklist.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "records/e_cust.h"
#include "records/listgrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace {

const char kModule[] = "WHOLESALE.FRM";
const QString kFormName = QStringLiteral("frmWholesale");
// The buyer list's columns: Cust_ID, Last/CoName, Phone, Address, City, State, ZipCode.
const int kCustomerWidths[] = {55, 170, 105, 170, 110, 45, 65};

// Indexes of dbgBatch's six columns, in the order of its header labels and of showBatch's texts.
// SellCol is the only editable column.
enum BatchCol { DealCol, CustCol, StockCol, VehicleCol, SellCol, CostCol };

frmInfo* info()
{
    return lm::Form<frmInfo>();
}

// A null value gives an empty cell rather than "0" or "$0.00".
QString cellText(const QVariant& v, bool money = false)
{
    if (v.isNull())
        return QString();
    if (money)
        return lm::Format(v.toDouble(), QStringLiteral("$#,##0.00"));
    return v.toString();
}

} // namespace

frmWholesale::frmWholesale()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Wholesale Wizard"));
    LM_NEW(labHeader,
           QStringLiteral("This screen givies you the ability to store multiple deals to the same buyer as a batch.  Simply "
                          "select the vehicles and enter the selling prices.  After batch is processed each deal can be "
                          "accessed from the Deal Info screen."),
           this)
        ->setWordWrap(true);

    LM_NEW(Frame1, QStringLiteral("Vehicle Selection"), this);
    LM_NEW(txtSearch, Frame1)->setPlaceholderText(QStringLiteral("Stk# Search String"));
    txtSearch->setToolTip(QStringLiteral("Stk# Search String"));
    LM_NEW(cmdClr, QStringLiteral("Clear"), Frame1);
    LM_NEW(cmdAdd, QStringLiteral("&Add Selected Vehicle To Batch"), Frame1)
        ->setToolTip(QStringLiteral("Adds the current vehicle from the list to the right to the batch list below."));
    // The order matters. Update_Vehicles fills 12 columns by index, showing column 8 as a date and
    // columns 9 on as money, and cmdAdd reads columns 0 to 3 and 11.
    dbgInvent = lm::Named(records::ListGrid(this, {QStringLiteral("StkNum"), QStringLiteral("Year"), QStringLiteral("Make"),
                                                   QStringLiteral("Model"), QStringLiteral("Type"), QStringLiteral("Color"),
                                                   QStringLiteral("Miles"), QStringLiteral("VIN"), QStringLiteral("StkDate"),
                                                   QStringLiteral("ACV"), QStringLiteral("CostAdjust"),
                                                   QStringLiteral("Total Cost")}),
                          "dbgInvent");
    dbgInvent->setToolTip(QStringLiteral("Inventory List"));
    lm::VBox(Frame1, {lm::HBox(nullptr, {{txtSearch, 1}, cmdClr}), cmdAdd});

    LM_NEW(Frame2, QStringLiteral("Wholsale Batch"), this);
    LM_NEW(txtDelDate, Frame2)->setToolTip(QStringLiteral("Used to indicate the delivery date for the batch."));
    LM_NEW(dbcCust, Frame2)->setToolTip(
        QStringLiteral("Used to choose a customer that you will be selling the batch of vehicles to."));
    // The box lists every customer: sized to its longest name, it would read them all.
    dbcCust->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dbcCust->setMinimumContentsLength(20);
    // The list drops down as a headed table, so two buyers of one name are told
    // apart by their phone and address.
    auto* customers = new QTableView(dbcCust);
    customers->verticalHeader()->hide();
    customers->setSelectionBehavior(QAbstractItemView::SelectRows);
    customers->setWordWrap(false);
    customers->setShowGrid(false);
    dbcCust->setView(customers);
    LM_NEW(Command1, QStringLiteral("Add &Customer"), Frame2);
    LM_NEW(cmdRemove, QStringLiteral("Remove &Selected Deal From Batch"), Frame2)
        ->setToolTip(QStringLiteral("Removes the selected deal from the batch list."));
    lm::Grid(Frame2, {{"Delivery Date", txtDelDate}, {"Customer", dbcCust}, {Command1}, {lm::Cell(cmdRemove, 2)}});

    dbgBatch = lm::Named(new QTableWidget(0, 6, this), "dbgBatch");
    dbgBatch->setHorizontalHeaderLabels({QStringLiteral("Deal #"), QStringLiteral("Cust-ID#"), QStringLiteral("Stock#"),
                                         QStringLiteral("Vehicle"), QStringLiteral("Total Sell"), QStringLiteral("Total Cost")});
    dbgBatch->setToolTip(QStringLiteral("List of all deals included in batch."));
    dbgBatch->verticalHeader()->hide();
    dbgBatch->horizontalHeader()->setStretchLastSection(true);

    LM_NEW(Frame3, QStringLiteral("Batch Proceeds"), this);
    LM_NEW(cmdCalc, QStringLiteral("&Recalculate"), Frame3)
        ->setToolTip(QStringLiteral("Used to recalculate profit/loss when changes are made to batch."));
    LM_NEW(cmdProcess, QStringLiteral("&Process Batch"), Frame3)
        ->setToolTip(QStringLiteral("Creates all the deals for each vehicle in the batch."));
    LM_NEW(labBID, Frame3);
    LM_NEW(labCount, QStringLiteral("0"), Frame3)->setToolTip(QStringLiteral("Totals the number of units in the batch."));
    LM_NEW(labCost, QStringLiteral("0.00"), Frame3)->setToolTip(QStringLiteral("Total cost of combined vehicles."));
    LM_NEW(labSell, QStringLiteral("0.00"), Frame3)->setToolTip(QStringLiteral("Total selling price of combined vehicles."));
    LM_NEW(labProfit, QStringLiteral("0.00"), Frame3)->setToolTip(QStringLiteral("Total profit/loss on batch."));
    lm::Grid(Frame3, {{"Batch ID#", labBID, "Units", labCount},
                      {"Total Cost", labCost, "Total Sell", labSell},
                      {"Total Profit", labProfit, nullptr, nullptr},
                      // Each button over a caption and its figure, so the figures never squeeze them.
                      {lm::Cell(cmdCalc, 2), lm::Cell(cmdProcess, 2)}});

    LM_NEW(cmdDone, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Exit the Wholesale Wizard screen."));
    LM_NEW(cmdHelp, QStringLiteral("Help"), this)->setToolTip(QStringLiteral("Display help for this screen."));
    // With autoDefault off, pressing Enter in a box or in the price grid does not click whichever
    // button last had focus.
    for (QPushButton* b : {cmdClr, cmdAdd, Command1, cmdRemove, cmdCalc, cmdProcess, cmdDone, cmdHelp})
        b->setAutoDefault(false);

    auto* top = new QWidget(this);
    lm::HBox(top, {Frame1, {dbgInvent, 1}});
    auto* bottom = new QWidget(this);
    Frame2->setMaximumWidth(330);
    Frame3->setMaximumWidth(300);
    lm::HBox(bottom, {Frame2, {dbgBatch, 1}, Frame3});
    lm::VBox(this, {labHeader, {top, 1}, {bottom, 1}, lm::ButtonRow({cmdHelp, cmdDone}, lm::Align::Right)});
    resize(1000, 660);

    (new lm::EntryRules(this))->capitals().keys(txtDelDate, lm::KeyRule::Date);

    // Every change to the search text runs the inventory query again.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { Update_Vehicles(); });
    connect(cmdClr, &QPushButton::clicked, this, [this] {
        txtSearch->clear();
        txtSearch->setFocus();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdCalc, &QPushButton::clicked, this, [this] { Update_Profit(); });
    connect(cmdProcess, &QPushButton::clicked, this, [this] { cmdProcess_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(4340); }); });
    // Picking a buyer rewrites custId on every batch row, so the batch always carries a single
    // buyer.
    connect(dbcCust, &QComboBox::currentIndexChanged, this, [this](int row) {
        // The arrow keys and the wheel go on past the rows read so far.
        if (row >= 0 && row == dbcCust->count() - 1 && dbcCust->model()->canFetchMore({}))
            dbcCust->model()->fetchMore({});
        // With nothing chosen, buyerId gives 0, so the rows show "0".
        const QString id = QString::number(buyerId());
        for (deals::BatchRow& r : batch_)
            r.custId = id;
        showBatch();
    });
    connect(dbgBatch, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // This skips showBatch's own writes and the restore below (both done with filling_ set),
        // as well as rows past the end of batch_.
        if (filling_ || item->column() != SellCol || item->row() >= batch_.size())
            return;
        // A selling price is never below nothing nor beyond what an amount
        // may be: the cell shows the price it had again.
        if (const lm::FigureRange range = lm::AmountRange(); !range.takes(lm::TypedFigure(item->text()))) {
            lm::TellFigureRefused(dbgBatch, range.refusal(QStringLiteral("Total Sell")));
            const QScopedValueRollback<bool> filling(filling_, true);
            item->setText(batch_[item->row()].sell);
            return;
        }
        // Kept as the figure it is: thousands separators are no end of it.
        batch_[item->row()].sell = QString(item->text()).remove(u',').trimmed();
    });
    // This also refreshes the unit count and Process's enabling. Moving to any other column jumps
    // to Total Sell, the only editable cell, except during a repaint.
    connect(dbgBatch, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        setCount();
        if (!filling_ && row >= 0 && column != SellCol)
            dbgBatch->setCurrentCell(row, SellCol);
    });
    connect(dbgInvent->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView* h = dbgInvent->horizontalHeader();
        // Clicking the column that is already sorted ascending sorts it descending; any other
        // click sorts ascending.
        const Qt::SortOrder order = h->sortIndicatorSection() == column && h->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        dbgInvent->sortItems(column, order);
        h->setSortIndicator(column, order);
    });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    // The delivery date starts as today.
    txtDelDate->setDate(lm::Today());
    lm::Trap([this] { loadCustomers(); });
    // Process stays off until setCount sees at least one batch row.
    cmdProcess->setEnabled(false);
}

void frmWholesale::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmWholesale::Form_Activate()
{
    lm::ProcScope scope(kModule, "Form_Activate");
    lm::Skip([this] { lmbas::Chk_ShutOffTips(this); });
    lmbas::CallerForm = kFormName;
    setWindowTitle(QStringLiteral("Wholesale Wizard  (") + info()->txtDlrName->text() + u')');
    Update_Vehicles();
    labCount->setText(QStringLiteral("0"));
    cmdProcess->setEnabled(false);
    // base_ is one below the info form's next deal number; NumberBatch numbers the rows from it.
    base_ = info()->Get_NextDealNum() - 1;
    labBID->setText(QString::number(info()->Get_BatchID()));
    Update_DealNumbers();
}

void frmWholesale::loadCustomers()
{
    // The chosen buyer is read before the model may be replaced and set back afterwards. Signals
    // are blocked meanwhile, so this restore neither rewrites the batch's custIds nor fetches more
    // rows.
    const qlonglong chosen = buyerId();
    const QSignalBlocker quiet(dbcCust);
    // Read again only when the file changed; the box shows the rows scrolled to.
    lm::PickListModel* list = core::CustomerNames();
    if (dbcCust->model() != list) {
        dbcCust->setModel(list);
        dbcCust->setModelColumn(list->textColumn());
        // Widths set, not measured: measuring would read every customer.
        auto* table = static_cast<QTableView*>(dbcCust->view());
        int column = 0, width = 0;
        for (const int w : kCustomerWidths) {
            table->setColumnWidth(column++, w);
            width += w;
        }
        // The widths add up to 720 pixels; the scroll bar and both frame edges come on top, so all
        // seven columns fit without scrolling sideways.
        table->setMinimumWidth(width + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * table->frameWidth());
    }
    // When at most one row has been read, one more fetch gives the drop-down rows to show.
    if (list->rowCount() <= 1 && list->canFetchMore({}))
        list->fetchMore({});
    ChooseBuyer(chosen);
}

qlonglong frmWholesale::buyerId() const
{
    // No current row gives 0, the value cmdProcess_Click refuses as "no customer".
    return dbcCust->currentIndex() < 0 ? 0 : dbcCust->currentData().toLongLong();
}

void frmWholesale::ChooseBuyer(qlonglong custId)
{
    auto* list = static_cast<lm::PickListModel*>(dbcCust->model());
    // A negative row from readThrough falls back to the first row.
    dbcCust->setCurrentIndex(qMax(0, list->readThrough(custId)));
}

void frmWholesale::Update_Vehicles()
{
    lm::ProcScope scope(kModule, "Update_Vehicles");
    lm::Trap([this] {
        const deals::VehicleListQuery q = deals::WholesaleVehicles(info()->companyValue(), txtSearch->text());
        const lm::QueryResult r = lm::Database::open(lmbas::MainDBPath)->query(q.sql, q.params);
        // Sorting is off while rows are filled by index, so setItem cannot reorder rows under the
        // loop. The header click handler sorts explicitly with sortItems.
        dbgInvent->setSortingEnabled(false);
        dbgInvent->setRowCount(int(r.rows.size()));
        for (size_t i = 0; i < r.rows.size(); ++i) {
            const QVariantList& row = r.rows[i];
            for (int c = 0; c < 12; ++c) {
                // The raw value is kept under UserRole, so cmdAdd reads stock and cost without the
                // formatting.
                QString text = cellText(row.value(c), c >= 9);
                // StkDate is shown as MM/dd/yyyy from the first ten characters of its ISO text;
                // text that does not parse shows empty.
                if (c == 8)
                    text = QDate::fromString(row.value(c).toString().left(10), Qt::ISODate).toString(QStringLiteral("MM/dd/yyyy"));
                auto* item = new QTableWidgetItem(text);
                item->setData(Qt::UserRole, row.value(c));
                dbgInvent->setItem(int(i), c, item);
            }
        }
        records::FitColumns(dbgInvent);
        if (!r.rows.empty())
            dbgInvent->setCurrentCell(0, 0);
    });
}

bool frmWholesale::FindVehicle(const QString& stock)
{
    // The first row whose column-0 stock text matches exactly becomes current.
    for (int row = 0; row < dbgInvent->rowCount(); ++row)
        if (dbgInvent->item(row, 0)->text() == stock) {
            dbgInvent->setCurrentCell(row, 0);
            return true;
        }
    return false;
}

void frmWholesale::showBatch()
{
    filling_ = true;
    dbgBatch->setRowCount(int(batch_.size()));
    for (int i = 0; i < batch_.size(); ++i) {
        const deals::BatchRow& r = batch_[i];
        const QString texts[] = {r.dealNumber, r.custId, r.stock, r.vehicle, r.sell,
                                 lm::Format(lm::Val(r.cost), QStringLiteral("$#,##0.00"))};
        for (int c = 0; c < 6; ++c) {
            QTableWidgetItem* item = dbgBatch->item(i, c);
            // Cells are made only the first time a row is shown and reused on later repaints;
            // every column except Total Sell is made read-only.
            if (!item) {
                item = new QTableWidgetItem;
                if (c != SellCol)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                dbgBatch->setItem(i, c, item);
            }
            item->setText(texts[c]);
        }
    }
    dbgBatch->resizeColumnsToContents();
    filling_ = false;
}

void frmWholesale::setCount()
{
    labCount->setText(QString::number(batch_.size()));
    // Process is enabled exactly when the batch has at least one row.
    cmdProcess->setEnabled(lm::Val(labCount->text()) > 0);
}

void frmWholesale::Update_DealNumbers()
{
    deals::NumberBatch(batch_, base_);
    showBatch();
}

void frmWholesale::cmdAdd_Click()
{
    lm::ProcScope scope(kModule, "cmdAdd_Click");
    const int row = dbgInvent->currentRow();
    if (row < 0)
        return;
    auto field = [&](int c) { return dbgInvent->item(row, c)->data(Qt::UserRole); };
    const QString stock = field(0).toString();
    // A vehicle may be in the batch only once, compared by stock number.
    for (const deals::BatchRow& r : batch_)
        if (r.stock == stock) {
            lm::MsgBox(QStringLiteral("This Vehicle Is Already In The Batch!"), lm::vbExclamation, QStringLiteral("Notice"));
            return;
        }
    QString note;
    // A deposit taken on another deal does not stop the batch.
    if (info()->Chk_Pending(stock, note))
        lm::MsgBox(note, lm::vbInformation, QStringLiteral("Notice"));
    deals::BatchRow r;
    r.custId = QString::number(buyerId());
    r.stock = stock;
    r.vehicle = deals::VehicleText(field(1).toString(), field(2).toString(), field(3).toString());
    r.cost = lm::Str(field(11).toDouble()).trimmed();
    batch_.push_back(r);
    // Adds the new cost to the label's current figure, e.g. 1,000.00 plus 250.50 gives 1250.50 in
    // MoneyText's form.
    labCost->setText(deals::MoneyText((lm::Currency::fromVal(labCost->text()) + lm::Currency::fromVal(r.cost)).toDouble()));
    Update_DealNumbers();
    setCount();
    // The cursor lands on the new row's price cell, ready for typing.
    dbgBatch->setCurrentCell(int(batch_.size()) - 1, SellCol);
}

void frmWholesale::SetPrice(int row, const QString& price)
{
    // Written through the cell, so the itemChanged handler checks the price and stores it as if it
    // had been typed.
    if (QTableWidgetItem* item = dbgBatch->item(row, SellCol))
        item->setText(price);
}

void frmWholesale::cmdRemove_Click()
{
    if (batch_.isEmpty()) {
        lm::Beep();
        return;
    }
    // With no current row (-1), the first row is removed; the row is clamped to the batch's range.
    const int row = qBound(0, dbgBatch->currentRow(), int(batch_.size()) - 1);
    const QString cost = batch_[row].cost;
    batch_.remove(row);
    // Sell and profit keep their values until Recalculate or Process.
    labCost->setText(deals::MoneyText((lm::Currency::fromVal(labCost->text()) - lm::Currency::fromVal(cost)).toDouble()));
    Update_DealNumbers();
    setCount();
}

void frmWholesale::Update_Profit()
{
    // The sell total comes from the rows, and the profit is worked against labCost's running
    // total.
    const deals::BatchTotals totals = deals::BatchProfit(batch_, labCost->text());
    labSell->setText(totals.sell);
    labProfit->setText(totals.profit);
}

void frmWholesale::cmdProcess_Click()
{
    lm::ProcScope scope(kModule, "cmdProcess_Click");
    if (buyerId() == 0) {
        lm::Beep();
        lm::MsgBox(QStringLiteral("You have not yet selected a customer!"), lm::vbInformation, QStringLiteral("Notice"));
        return;
    }
    if (batch_.isEmpty()) {
        lm::Beep();
        return;
    }
    const int n = int(batch_.size());
    // Sell and profit are refreshed first, so the labels match the batch being written.
    Update_Profit();
    bool written = false;
    {
        lm::Hourglass busy;
        deals::BatchOrder order;
        order.buyerName = dbcCust->currentText();
        order.deliveryDate = txtDelDate->dateValue().toDate();
        // If WriteBatch raises, written stays false and the batch, labels and base_ stay as they
        // were, so Process can be tried again.
        lm::Trap([&] {
            deals::WriteBatch(info()->mainDb(), info()->sysDb(), info()->companyValue(), batch_, order);
            written = true;
        });
        lm::Skip([] {
            // Data7 is refreshed only when it has a recordset, and a failure there is skipped.
            if (info()->Data7->recordset())
                info()->Data7->Refresh();
        });
    }
    if (!written)
        return;
    lm::MsgBox(QString::number(n) + QStringLiteral(" deal were processed and are ready for billing!"), lm::vbInformation,
               QStringLiteral("Notice"));
    batch_.clear();
    // The written deals used up numbers, so the next batch numbers from the new next deal number.
    base_ = info()->Get_NextDealNum() - 1;
    showBatch();
    setCount();
    labSell->setText(QStringLiteral("0.00"));
    labProfit->setText(QStringLiteral("0.00"));
    labCost->setText(QStringLiteral("0.00"));
    labBID->setText(QString::number(info()->Get_BatchID()));
}

void frmWholesale::Command1_Click()
{
    if (lmbas::SecurityOn == -1 && lmbas::CurrentUser.SystemData != 1) {
        lmbas::No_AccessMsg();
        return;
    }
    // AddRecord gives an id only when a customer was saved. The list is reloaded either way, and
    // choosing the new buyer here, with no signal blocker, rewrites the batch rows' custId through
    // the index handler.
    const auto id = records::frmE_Cust::AddRecord();
    lm::Trap([this] { loadCustomers(); });
    if (id)
        ChooseBuyer(*id);
    // The form may have been unloaded while the customer screen was open.
    if (lm::IsLoaded(this))
        Form_Activate();
}

bool frmWholesale::queryUnload(lm::UnloadMode)
{
    // An empty batch closes without asking.
    if (batch_.isEmpty())
        return true;
    lm::Beep();
    return lm::MsgBox(QStringLiteral("You have an un-processed batch that will be lost!  Leave anyway?"),
                      lm::vbYesNo | lm::vbQuestion, QStringLiteral("Warning"))
           == lm::vbYes;
}

void frmWholesale::formUnload()
{
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}

void frmWholesale::reject()
{
    // Escape goes through Unload, so queryUnload still asks about an unprocessed batch.
    lm::Unload(this);
}
