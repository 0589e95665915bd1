#include "accounts/pmtsdue.h"

#include "accounts/accountsave.h"
#include "accounts/closure.h"
#include "accounts/rowreader.h"
#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/db/figurerange.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/datetyping.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/prompter.h"

#include <QCheckBox>
#include <QEvent>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace accounts {

using namespace post;

namespace {

const char kModule[] = "BHPH_EDIT1.FRM";
const QString kMoney6 = QStringLiteral("######0.00");
const QString kMoney7 = QStringLiteral("#######0.00");
const QString kTitle = QStringLiteral("Payment Application");

QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }

} // namespace

PostPaymentsPage::PostPaymentsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabPostPayments"));
    auto* entry = new QGroupBox(this);
    LM_NEW(dteRcvd, entry);
    dteRcvd->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dteRcvd->setCalendarPopup(true);
    dteRcvd->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    LM_NEW(txtAmtRcvd, entry)->setAlignment(Qt::AlignRight);
    lm::Figure(LM_NEW(labUnapplied, entry), 90);
    LM_NEW(chkShowAll, QStringLiteral("Show All Pmts"), entry);
    LM_NEW(chkPayoff, QStringLiteral("Payoff Note"), entry);
    lm::LabelledRows(entry, {{"Date Received", dteRcvd}, {"Amt Received", txtAmtRcvd}, {"Unapplied", labUnapplied},
                             {chkShowAll}, {chkPayoff}});

    auto* due = new QGroupBox(this);
    lm::Figure(LM_NEW(labPmt, due), 90);
    lm::Figure(LM_NEW(labLastPmt, due), 90);
    lm::Figure(LM_NEW(labPastDue, due), 90);
    lm::Figure(LM_NEW(labPrinIntDue, due), 90);
    lm::Figure(LM_NEW(labAdjusts, due), 90);
    lm::Figure(LM_NEW(labLateFees, due), 90);
    lm::Figure(LM_NEW(labTotDue, due), 90);
    QFont bold = labTotDue->font();
    bold.setBold(true);
    labTotDue->setFont(bold);
    lm::Grid(due, {{"Obligation", labPmt, "Principal & Interest Due", labPrinIntDue},
                   {"Last Payment", labLastPmt, "Adjustments Due", labAdjusts},
                   {"Total Past Due", labPastDue, "Lates Fees Due", labLateFees},
                   {nullptr, nullptr, "Total Amount Due", labTotDue}});

    LM_NEW(chkBreak, QStringLiteral("Break Even"), this);
    LM_NEW(fraBreak, QStringLiteral("Break Even Analysis"), this);
    lm::AddElements(labBreak, 0, 4, fraBreak);
    for (int i = 0; i < 5; ++i)
        lm::Figure(labBreak(i), 90);
    lm::LabelledRows(fraBreak, {{"Pmts Missed", labBreak(0)},
                                {"Pmts Made", labBreak(1)},
                                {"Pmts Left", labBreak(2)},
                                {"Original Intended Gross", labBreak(3)},
                                {"Current Standing Gross", labBreak(4)}});
    fraBreak->setVisible(false);

    LM_NEW(dbgPost, 0, ColumnCount, this);
    dbgPost->setHorizontalHeaderLabels({QStringLiteral("Apply"), QStringLiteral("Pmt#"), QStringLiteral("Due Date"),
                                        QStringLiteral("Balance"), QStringLiteral("Prin & Int"),
                                        QStringLiteral("Adjusts"), QStringLiteral("Lates"),
                                        QStringLiteral("Principal"), QStringLiteral("Interest")});
    dbgPost->verticalHeader()->setVisible(false);
    dbgPost->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* groups = new QWidget(this);
    QLabel* groupDue;
    QLabel* groupApply;
    LM_NEW(groupDue, QStringLiteral("Payments Due"), groups);
    LM_NEW(groupApply, QStringLiteral("Apply Amounts As Follows..."), groups);
    for (QLabel* g : {groupDue, groupApply}) {
        g->setAlignment(Qt::AlignCenter);
        g->setFrameShape(QFrame::Panel);
        g->setFrameShadow(QFrame::Raised);
    }
    lm::HBox(groups, {{groupDue, 3240}, {groupApply, 5000}})->setContentsMargins(0, 0, 0, 0);

    LM_NEW(Command1, QStringLiteral("Record Payment"), this)->setAutoDefault(false);
    LM_NEW(Command4, QStringLiteral("Clear Grid"), this)->setAutoDefault(false);
    LM_NEW(Command2, QStringLiteral("Default Layout"), this)->setAutoDefault(false);
    LM_NEW(mnuClear, QStringLiteral("Clear"), this);
    lm::Named(mnuClear->addAction(QStringLiteral("Clear &All Rows")), "mnuClearAll");
    lm::Named(mnuClear->addAction(QStringLiteral("Clear Selected &Row")), "mnuClearRow");

    LM_NEW(labTerm, this)->setVisible(false);
    LM_NEW(labPayment, this)->setVisible(false);
    LM_NEW(labBalloon, this)->setVisible(false);

    lm::VBox(this, {lm::HBox(nullptr, {entry, {due, 1}, lm::VBox(nullptr, {chkBreak, fraBreak, lm::Item::Stretch()})}),
                    groups,
                    {dbgPost, 1},
                    lm::ButtonRow({Command2, Command4, Command1}, lm::Align::Right)});
    Command2_Click();

    connect(dteRcvd, &QDateEdit::editingFinished, this, [this] { dteRcvd_LostFocus(); });
    connect(txtAmtRcvd, &QLineEdit::editingFinished, this, [this] { txtAmtRcvd_LostFocus(); });
    txtAmtRcvd->installEventFilter(this);
    // The mouse over the two grid buttons takes the focus there, so a cell
    // edit in progress ends (and is counted) before the click.
    Command1->installEventFilter(this);
    Command4->installEventFilter(this);
    // A date picked from the calendar other than the one shown when it
    // dropped moves on to the amount.
    dteRcvd->calendarWidget()->installEventFilter(this);
    lm::TypeWholeDates(dteRcvd);
    connect(dteRcvd->calendarWidget(), &QCalendarWidget::clicked, this, [this](QDate picked) {
        if (picked != droppedDate_)
            QMetaObject::invokeMethod(txtAmtRcvd, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    });
    // Enter walks the date, the amount and then the grid; the grid is no
    // input field of its own, so it is named as where Enter goes from the amount.
    // The amount received is applied to the installments and stored with
    // the payment: never below nothing, nor beyond what an amount may be.
    (new lm::EntryRules(this))
        ->enterMoves(lm::EnterOrder::inOrder({dteRcvd, txtAmtRcvd, dbgPost}).whenNone(dbgPost))
        .figures(txtAmtRcvd, lm::AmountRange(), QStringLiteral("Amt Received"));
    connect(txtAmtRcvd, &QLineEdit::textEdited, this, [this] {
        tab_.txtAmtRcvd = txtAmtRcvd->text();
        tab_.gridEditable = !tab_.chkShowAll && lm::Val(tab_.txtAmtRcvd) > 0;
        setGridColors();
    });
    connect(dbgPost, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!amountGiven())
            return;
        if (column == Apply && !tab_.applyColumnsHidden)
            ApplyButton(row);
    });
    connect(dbgPost, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!rendering_)
            CellEdited(row, column, dbgPost->item(row, column)->text());
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command4, &QPushButton::clicked, this,
            [this] { mnuClear->popup(Command4->mapToGlobal(QPoint(0, Command4->height()))); });
    connect(mnuClear->actions().at(0), &QAction::triggered, this, [this] { ClearAllRows(); });
    connect(mnuClear->actions().at(1), &QAction::triggered, this, [this] { ClearSelectedRow(); });
    connect(chkPayoff, &QCheckBox::clicked, this, [this] { chkPayoff_Click(); });
    connect(chkShowAll, &QCheckBox::clicked, this, [this] { chkShowAll_Click(); });
    connect(chkBreak, &QCheckBox::toggled, fraBreak, &QWidget::setVisible);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    if (lmbas::SecurityOn != 0 && lmbas::CurrentUser.HideCost == 1) {
        chkBreak->setChecked(false);
        chkBreak->setEnabled(false);
    }
}

PostPaymentsPage::~PostPaymentsPage()
{
    // The boxes outlive the page's own members by a moment: a focus leaving
    // them while the page goes must not run the page's handlers.
    for (QWidget* w : {static_cast<QWidget*>(dteRcvd), static_cast<QWidget*>(txtAmtRcvd)})
        w->disconnect(this);
}

bool PostPaymentsPage::eventFilter(QObject* watched, QEvent* e)
{
    // The amount is typed from the left, whole text selected, and shown to the right.
    if (watched == txtAmtRcvd && e->type() == QEvent::FocusIn) {
        txtAmtRcvd->setAlignment(Qt::AlignLeft);
        QMetaObject::invokeMethod(txtAmtRcvd, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (watched == txtAmtRcvd && e->type() == QEvent::FocusOut) {
        txtAmtRcvd->setAlignment(Qt::AlignRight);
    } else if ((watched == Command1 || watched == Command4) && e->type() == QEvent::Enter) {
        static_cast<QWidget*>(watched)->setFocus(Qt::MouseFocusReason);
    } else if (watched == dteRcvd->calendarWidget() && e->type() == QEvent::Show) {
        droppedDate_ = dteRcvd->date();
    }
    return QWidget::eventFilter(watched, e);
}

void PostPaymentsPage::copyIn()
{
    tab_.dteRcvd = dteRcvd->text();
    tab_.txtAmtRcvd = txtAmtRcvd->text();
    tab_.chkShowAll = chkShowAll->isChecked();
    tab_.chkPayoff = chkPayoff->isChecked();
    if (dbgPost->currentRow() >= 0) {
        tab_.row = dbgPost->currentRow();
        tab_.col = dbgPost->currentColumn();
    }
}

void PostPaymentsPage::render()
{
    rendering_ = true;
    txtAmtRcvd->setText(tab_.txtAmtRcvd);
    labUnapplied->setText(tab_.labUnapplied);
    labPrinIntDue->setText(tab_.labPrinIntDue);
    labTotDue->setText(tab_.labTotDue);
    labAdjusts->setText(tab_.labAdjusts);
    labLateFees->setText(tab_.labLateFees);
    labLastPmt->setText(tab_.labLastPmt);
    dbgPost->setRowCount(int(tab_.dbgPost.size()));
    for (int r = 0; r < int(tab_.dbgPost.size()); ++r)
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem* item = dbgPost->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                dbgPost->setItem(r, c, item);
            }
            item->setText(tab_.dbgPost[std::size_t(r)][std::size_t(c)]);
            item->setTextAlignment(c >= Balance ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter));
        }
    for (int c = Apply; c < ColumnCount; ++c)
        dbgPost->setColumnHidden(c, tab_.applyColumnsHidden && (c == Apply || c >= PrinInt));
    findChild<QLabel*>(QStringLiteral("groupApply"))->setVisible(!tab_.applyColumnsHidden);
    setGridColors();
    if (!tab_.dbgPost.empty() && tab_.row < int(tab_.dbgPost.size()))
        dbgPost->setCurrentCell(tab_.row, tab_.col);
    rendering_ = false;
}

void PostPaymentsPage::setGridColors()
{
    const bool saved = rendering_;
    rendering_ = true;
    for (int r = 0; r < dbgPost->rowCount(); ++r)
        for (int c = PrinInt; c <= Interest; ++c) {
            QTableWidgetItem* item = dbgPost->item(r, c);
            if (!item)
                continue;
            const QColor colour = !tab_.gridEditable ? QColor(0xC0, 0xC0, 0xC0)
                : c <= Lates                         ? QColor(Qt::white)
                                                     : QColor(Qt::cyan);
            item->setBackground(colour);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (tab_.gridEditable)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
        }
    for (int r = 0; r < dbgPost->rowCount(); ++r)
        for (int c = Apply; c < PrinInt; ++c)
            if (QTableWidgetItem* item = dbgPost->item(r, c))
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    rendering_ = saved;
}

void PostPaymentsPage::Update_Account(int deal)
{
    lm::ProcScope scope(kModule, "Update_Account");
    deal_ = deal;
    lm::Trap([&] {
        frmInfo* info = lm::Form<frmInfo>();
        const QString number = QString::number(deal);
        // Read before the figures: a change made in between is found when
        // posting, never missed.
        if (const lm::DatabasePtr db = info->mainDb())
            account_.basis = ReadPostingBasis(*db, deal);
        Currency financed, balloon;
        QString apr, term, payment, frequency, stock;
        QDate first, delivery;
        info->Get_DealInfo(number, financed, balloon, apr, term, payment, first, frequency, delivery, stock);
        labTerm->setText(term);
        labPayment->setText(lm::Format(lm::Val(payment), kMoney6));
        labBalloon->setText(lm::Format(balloon, kMoney6));
        info->Get_AccountData(number, financed, balloon, lm::Val(payment), lm::Val(term));
        account_.data = AccountData;
        account_.rateBasis = lmbas::OptRateBasis > 0 ? lmbas::OptRateBasis : 365;
        account_.today = lm::Today();
        account_.payments = ReadAccountRows(info->mainDb(), deal, std::nullopt).payments;
        const AccountRecord& a = account_.data;
        labPmt->setText(labPayment->text());
        labPastDue->setText(lm::Format(a.PastDue, kMoney7));
        tab_.labLastPmt = dateText(a.LastPmtDate);
        tab_.labAdjusts = lm::Format(a.AdjustOwed, kMoney7);
        tab_.labLateFees = lm::Format(a.LatesOwed, kMoney7);
        tab_.labPayment = labPayment->text();
        tab_.labTerm = labTerm->text();
        tab_.labBalloon = labBalloon->text();
        labBreak(0)->setText(QString::number(a.PmtsMissed));
        labBreak(1)->setText(QString::number(a.PmtsMade));
        labBreak(2)->setText(QString::number(a.PmtsLeft));
        labBreak(3)->setText(lm::Format(a.GrossOrig, kMoney7));
        labBreak(4)->setText(lm::Format(a.GrossStanding, kMoney7));
        dteRcvd->setDate(lm::Today());
    });
    GetPmtsDue();
}

void PostPaymentsPage::GetPmtsDue()
{
    lm::ProcScope scope(kModule, "GetPmtsDue");
    copyIn();
    lm::Skip([&] { accounts::GetPmtsDue(tab_, account_); });
    AccountData.AccruedInt = account_.data.AccruedInt;
    AccountData.NewPrin = account_.data.NewPrin;
    render();
}

void PostPaymentsPage::dteRcvd_LostFocus()
{
    lm::ProcScope scope(kModule, "dteRcvd_LostFocus");
    // The notice takes the focus from the box, which is a leave of its own:
    // one leave, one notice. Dropping the box's own calendar leaves nothing.
    if (leavingDate_ || dteRcvd->calendarWidget()->isVisible())
        return;
    QScopedValueRollback<bool> leaving(leavingDate_, true);
    copyIn();
    const QDate last = lm::IsDate(tab_.labLastPmt) ? lm::CDate(tab_.labLastPmt) : QDate();
    if (last.isValid() && ReceivedDate(tab_).isValid() && ReceivedDate(tab_) < last) {
        lm::MsgBox(QStringLiteral("All payments must be posted in order and you have already posted one or more "
                                  "payments after this selected date! Please choose a date that is equal to or "
                                  "greater than ")
                       + tab_.labLastPmt + QStringLiteral("."),
                   lm::vbExclamation, QStringLiteral("NOTICE"));
        dteRcvd->setDate(last);
        dteRcvd->setFocus();
    }
    GetPmtsDue();
    if (tab_.chkPayoff) {
        accounts::GetPO(tab_, account_);
        render();
    }
}

void PostPaymentsPage::txtAmtRcvd_LostFocus()
{
    lm::ProcScope scope(kModule, "txtAmtRcvd_LostFocus");
    copyIn();
    accounts::ClearAllRows(tab_, account_);
    tab_.txtAmtRcvd = lm::Format(lm::Val(tab_.txtAmtRcvd), kMoney7).trimmed();
    tab_.labUnapplied = PaymentTotal(tab_, 4).toText();
    tab_.gridEditable = !tab_.chkShowAll && lm::Val(tab_.txtAmtRcvd) > 0;
    AutoApply(tab_, account_);
    render();
}

bool PostPaymentsPage::amountGiven()
{
    if (lm::Val(txtAmtRcvd->text()) != 0)
        return true;
    lm::Beep();
    lm::MsgBox(QStringLiteral("You must specify an amount received!"), lm::vbInformation, kTitle);
    txtAmtRcvd->setFocus();
    return false;
}

void PostPaymentsPage::ApplyButton(int row)
{
    copyIn();
    accounts::ApplyRow(tab_, account_, row);
    render();
}

void PostPaymentsPage::CellEdited(int row, int column, const QString& text)
{
    if (row < 0 || row >= int(tab_.dbgPost.size()) || column < PrinInt)
        return;
    copyIn();
    tab_.row = row;
    tab_.col = column;
    PostRow& cells = tab_.dbgPost[std::size_t(row)];
    // An amount applied is never below nothing nor beyond what an amount may
    // be: the cell shows what it held again.
    if (const lm::FigureRange range = lm::AmountRange(); !range.takes(lm::TypedFigure(text))) {
        lm::TellFigureRefused(dbgPost, range.refusal(dbgPost->horizontalHeaderItem(column)->text()));
        render();
        return;
    }
    if ((column == Principal || column == Interest) && lm::Val(cells[PrinInt]) == 0) {
        lm::MsgBox(QStringLiteral("You must first specify the total amount to be applied to Principal & Interest!"),
                   lm::vbInformation, QStringLiteral("Notice"));
        tab_.col = PrinInt;
        render();
        return;
    }
    // Kept as the figure it is: the row's sums read the cell's text, which
    // would end at a thousands separator.
    cells[std::size_t(column)] = QString(text).remove(u',').trimmed();
    if (column == Principal || column == Interest)
        SeeSaw(tab_, column);
    else if (column == PrinInt)
        AdjustInterest(tab_, account_);
    tab_.labUnapplied = PaymentTotal(tab_, 4).toText();
    render();
}

void PostPaymentsPage::Command1_Click()
{
    lm::ProcScope scope(kModule, "Command1_Click");
    copyIn();
    if (tab_.dbgPost.empty())
        return;
    if (lmbas::SecurityOn == -1 && lmbas::CurrentUser.InHouse != 1) {
        lmbas::No_AccessMsg();
        return;
    }
    const PostRefusal refusal = CheckPayment(tab_);
    if (refusal != PostRefusal::None) {
        lm::Beep();
        if (refusal == PostRefusal::DateBeforeLast)
            lm::MsgBox(RefusalMessage(refusal, tab_), lm::vbExclamation, QStringLiteral("NOTICE"));
        else
            lm::MsgBox(RefusalMessage(refusal, tab_), lm::vbInformation, kTitle);
        if (refusal == PostRefusal::NoAmount)
            txtAmtRcvd->setFocus();
        return;
    }
    bool done = false;
    int written = 0;
    lm::Trap([&] {
        frmInfo* info = lm::Form<frmInfo>();
        const QVariant company = info->companyValue();
        AccountRules rules = CurrentRules();
        written = WritePayment(info->mainDb(), deal_,
                               company.isNull() ? std::nullopt : std::optional<int>(company.toInt()), tab_, rules,
                               account_.basis);
        done = true;
    });
    if (!done)
        return;
    if (written == kChangedElsewhere) {
        refreshAccount();
        bool gone = false;
        lm::Skip([&] { gone = !ReadAccountRow(*infosteps::Opened(lm::Form<frmInfo>()->mainDb()), deal_); });
        if (gone)
            TellAccountDeleted();
        else
            lm::MsgBox(QStringLiteral("This account was changed on another workstation. Its amounts due have been "
                                      "refreshed; please apply the payment again."),
                       lm::vbInformation, QStringLiteral("NOTICE"));
        return;
    }
    AfterPosting(tab_, account_);
    render();
    lmbas::Transaction_Snd();
    refreshAccount();
}

void PostPaymentsPage::refreshAccount()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&PostPaymentsPage::accountChanged)))
        emit accountChanged();
    else
        Update_Account(deal_);
}

void PostPaymentsPage::ClearAllRows()
{
    copyIn();
    accounts::ClearAllRows(tab_, account_);
    render();
}

void PostPaymentsPage::ClearSelectedRow()
{
    copyIn();
    accounts::ClearSelectedRow(tab_, account_);
    render();
}

void PostPaymentsPage::chkPayoff_Click()
{
    copyIn();
    if (chkPayoff->isChecked()) {
        if (chkShowAll->isChecked()) {
            chkShowAll->setChecked(false);
            GetPmtsDue();
        }
        copyIn();
        accounts::GetPO(tab_, account_);
        render();
    } else {
        refreshAccount();
    }
}

void PostPaymentsPage::chkShowAll_Click()
{
    if (chkPayoff->isChecked()) {
        chkPayoff->setChecked(false);
        chkPayoff_Click();
        return;
    }
    GetPmtsDue();
}

void PostPaymentsPage::Command2_Click()
{
    // The two column groups at 3240 and 5000 twips.
    const int widths[ColumnCount] = {540, 600, 1200, 900, 1000, 1000, 1000, 1000, 1000};
    for (int c = 0; c < ColumnCount; ++c)
        dbgPost->setColumnWidth(c, lm::Twips(0, 0, widths[c], 0).width());
}

} // namespace accounts
