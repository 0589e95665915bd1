#include "accounts/pmthist.h"

#include "accounts/closure.h"
#include "accounts/payoff.h"
#include "core/info.h"
#include "core/info_steps.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/gridsplit.h"
#include "platform/hourglass.h"
#include "platform/prompter.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace accounts {

namespace {

const char kModule[] = "BHPH_EDIT1.FRM";
const QString kMoney6 = QStringLiteral("######0.00");
const QString kEditSection = QStringLiteral("BHPH Edit");
const QString kDefaults = QStringLiteral("Defaults");
const char* const kLateKeys[] = {"Late1", "Late2", "Late3"};
const char* const kLateDefaults[] = {"7", "14", "21"};
// "Pmt#" to "Interest Due" stay in view while the rest scrolls.
constexpr int kSplitColumns = 4;

// The history's figures stay narrow beside its grid.
QLabel* figure(QLabel* l)
{
    lm::Figure(l, 80)->setMaximumWidth(120);
    return l;
}

lm::Database& mainFile() { return *infosteps::Opened(lm::Form<frmInfo>()->mainDb()); }

bool accountRowExists(int deal)
{
    return !mainFile().scalar(QStringLiteral("Select 1 From [BHPH_Accounts] Where [Deal#] = ? Limit 1"), {deal}).isNull();
}

bool settingOn(const QString& key)
{
    return lm::Val(lm::GetSetting(lmbas::AppName, kEditSection, key, QStringLiteral("1"))) != 0;
}

} // namespace

ShownTerms RecomputeAccount(int deal)
{
    ShownTerms shown;
    frmInfo* info = lm::Form<frmInfo>();
    const QString number = QString::number(deal);
    Currency financed, balloon;
    QString apr, term, payment, frequency, stock;
    QDate first, delivery;
    info->Get_DealInfo(number, financed, balloon, apr, term, payment, first, frequency, delivery, stock);
    shown.term = term;
    shown.payment = lm::Format(lm::Val(payment), kMoney6);
    shown.balloon = lm::Format(balloon.toDouble(), kMoney6);
    info->Get_AccountData(number, financed, balloon, lm::Val(payment), lm::Val(term));
    return shown;
}

bool MayChangeAccount()
{
    return !(lmbas::SecurityOn == -1 && lmbas::CurrentUser.InHouse != 1);
}

HistoryPage::HistoryPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabHistory"));

    auto* figures = new QGroupBox(this);
    figure(LM_NEW(labBalance, figures));
    figure(LM_NEW(labPO, figures));
    figure(LM_NEW(labUnpaidLate, figures));
    figure(LM_NEW(labUnpaidAdjust, figures));
    figure(LM_NEW(labTotPO, figures));
    QFont bold = labTotPO->font();
    bold.setBold(true);
    labTotPO->setFont(bold);
    LM_NEW(Image1, figures);
    Image1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Image1->setText(QStringLiteral("P/O"));
    Image1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Image1->setAutoRaise(true); // a thin border shows only while it is held down
    Image1->setToolTip(QStringLiteral("Calculate P/O as of selected date."));
    lm::Grid(figures, {{"Account Balance", labBalance, "Today's Payoff", labPO, nullptr},
                       {"Unpaid Lates", labUnpaidLate, "Unpaid Adjusts", labUnpaidAdjust, nullptr},
                       {nullptr, nullptr, "Total Payoff", labTotPO, Image1}})
        ->setColumnStretch(5, 1);

    LM_NEW(dbgPmts, 0, HistoryColumnCount, this);
    dbgPmts->setHorizontalHeaderLabels(HistoryCaptions());
    dbgPmts->setToolTip(QStringLiteral("Payment History"));
    dbgPmts->verticalHeader()->setVisible(false);
    dbgPmts->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPmts->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Entries change through the page's actions only, each one whole.
    dbgPmts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPmts->setContextMenuPolicy(Qt::CustomContextMenu);
    dbgPmts->setMinimumHeight(160);
    for (int c = 0; c < HistoryColumnCount; ++c)
        dbgPmts->setColumnWidth(c, c == HPmtNo ? 50 : 92);
    split_ = new lm::GridSplit(dbgPmts);
    auto* caption = new QLabel(QStringLiteral("Payment History"), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);

    LM_NEW(fraDetails, this);
    figure(LM_NEW(labCPrin, fraDetails));
    figure(LM_NEW(labCInt, fraDetails));
    figure(LM_NEW(labCLate, fraDetails));
    figure(LM_NEW(labCAdjust, fraDetails));
    figure(LM_NEW(labCTot, fraDetails));
    figure(LM_NEW(labUPrin, fraDetails));
    figure(LM_NEW(labUInt, fraDetails));
    figure(LM_NEW(labULate, fraDetails));
    figure(LM_NEW(labUAdjust, fraDetails));
    figure(LM_NEW(labUTot, fraDetails));
    lm::AddElements(labLate, 0, 2, fraDetails);
    for (int i = 0; i < 3; ++i) {
        labLate(i)->setToolTip(QStringLiteral("Click To Change"));
        labLate(i)->setAlignment(Qt::AlignCenter);
        labLate(i)->setMinimumWidth(28);
        labLate(i)->setFrameShape(QFrame::Panel);
        labLate(i)->setFrameShadow(QFrame::Raised);
        labLate(i)->setCursor(Qt::PointingHandCursor);
        labLate(i)->installEventFilter(this);
    }
    LM_NEW(labLate30, fraDetails);
    LM_NEW(labLate60, fraDetails);
    LM_NEW(labLate90, fraDetails);
    auto* lates = new QWidget(fraDetails);
    lm::HBox(lates, {new QLabel(QStringLiteral("Lates"), lates), labLate(0), new QLabel(QStringLiteral("x"), lates),
                     labLate30, labLate(1), new QLabel(QStringLiteral("x"), lates), labLate60, labLate(2),
                     new QLabel(QStringLiteral("x"), lates), labLate90, lm::Item::Stretch()})
        ->setContentsMargins(0, 0, 0, 0);
    lm::Grid(fraDetails, {{nullptr, "Principal", "Interest", "Late Fees", "Adjustments", "Total"},
                          {"Collected", labCPrin, labCInt, labCLate, labCAdjust, labCTot},
                          {"Uncollected", labUPrin, labUInt, labULate, labUAdjust, labUTot},
                          {lm::Cell(lates, 6)}})
        ->setColumnStretch(6, 1);

    LM_NEW(chkMore, QStringLiteral("More Detail"), this);
    LM_NEW(chkSplitter, QStringLiteral("Splitter Visible"), this);
    chkSplitter->setToolTip(QStringLiteral("Check this box to display the grid splitter."));
    LM_NEW(SSCommand3, QStringLiteral("&Delete Current Payment Entry"), this)->setAutoDefault(false);

    LM_NEW(mnuHistory, QStringLiteral("History"), this);
    mnuHDelete = lm::Named(mnuHistory->addAction(QStringLiteral("Delete &All Payments Through Selected")), "mnuHDelete");
    mnuTDelete = lm::Named(mnuHistory->addAction(QStringLiteral("D&elete This Payment And All Following")), "mnuTDelete");
    mnuHMake = lm::Named(mnuHistory->addAction(QStringLiteral("&Make Account Current Through Selected")), "mnuHMake");

    LM_NEW(labTerm, this)->setVisible(false);
    LM_NEW(labBalloon, this)->setVisible(false);

    lm::VBox(this, {figures,
                    caption,
                    {dbgPmts, 1},
                    fraDetails,
                    lm::HBox(nullptr, {chkMore, chkSplitter, lm::Item::Stretch(), SSCommand3})});

    connect(SSCommand3, &QPushButton::clicked, this, [this] { SSCommand3_Click(); });
    connect(mnuHDelete, &QAction::triggered, this, [this] { mnuHDelete_Click(); });
    connect(mnuTDelete, &QAction::triggered, this, [this] { mnuTDelete_Click(); });
    connect(mnuHMake, &QAction::triggered, this, [this] { mnuHMake_Click(); });
    connect(Image1, &QToolButton::clicked, this, [this] { Image1_Click(); });
    connect(chkMore, &QCheckBox::clicked, this, [this] { chkMore_Click(); });
    connect(chkSplitter, &QCheckBox::clicked, this, [this] { chkSplitter_Click(); });
    connect(dbgPmts, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = dbgPmts->rowAt(at.y());
        if (row >= 0)
            dbgPmts->setCurrentCell(row, std::max(0, dbgPmts->columnAt(at.x())));
        mnuHistory->popup(dbgPmts->viewport()->mapToGlobal(at));
    });

    RestoreSettings();
}

HistoryPage::~HistoryPage()
{
    // The split goes before the grid: the grid's model, deleted with the grid,
    // announces a reset that the split would answer on a grid half gone.
    delete split_;
    split_ = nullptr;
}

bool HistoryPage::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        for (int i = 0; i < 3; ++i)
            if (watched == labLate(i)) {
                labLate_Click(i);
                return true;
            }
    return QWidget::eventFilter(watched, e);
}

void HistoryPage::RestoreSettings()
{
    chkMore->setChecked(settingOn(QStringLiteral("More Detail")));
    chkSplitter->setChecked(settingOn(QStringLiteral("Splitter Visible")));
    for (int i = 0; i < 3; ++i)
        labLate(i)->setText(lm::GetSetting(lmbas::AppName, kDefaults, QLatin1String(kLateKeys[i]),
                                           QLatin1String(kLateDefaults[i])));
    chkMore_Click();
    chkSplitter_Click();
}

void HistoryPage::SaveSettings()
{
    lm::SaveSetting(lmbas::AppName, kEditSection, QStringLiteral("More Detail"),
                    chkMore->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    lm::SaveSetting(lmbas::AppName, kEditSection, QStringLiteral("Splitter Visible"),
                    chkSplitter->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        lm::SaveSetting(lmbas::AppName, kDefaults, QLatin1String(kLateKeys[i]), labLate(i)->text());
}

void HistoryPage::Update_Account(int deal)
{
    lm::ProcScope scope(kModule, "Update_Account");
    deal_ = deal;
    lm::Trap([&] {
        const ShownTerms terms = RecomputeAccount(deal);
        labTerm->setText(terms.term);
        labBalloon->setText(terms.balloon);
        const HistoryFigures f = HistoryFiguresOf(AccountData);
        labBalance->setText(f.labBalance);
        labPO->setText(f.labPO);
        labUnpaidLate->setText(f.labUnpaidLate);
        labUnpaidAdjust->setText(f.labUnpaidAdjust);
        labTotPO->setText(f.labTotPO);
        labCPrin->setText(f.labCPrin);
        labCInt->setText(f.labCInt);
        labCLate->setText(f.labCLate);
        labCAdjust->setText(f.labCAdjust);
        labCTot->setText(f.labCTot);
        labUPrin->setText(f.labUPrin);
        labUInt->setText(f.labUInt);
        labULate->setText(f.labULate);
        labUAdjust->setText(f.labUAdjust);
        labUTot->setText(f.labUTot);
        labLate30->setText(f.labLate30);
        labLate60->setText(f.labLate60);
        labLate90->setText(f.labLate90);
    });
    const HistoryRow* shown = selected();
    const qint64 keep = shown ? shown->rowid : 0;
    lm::Trap([&] { rows_ = ReadHistory(mainFile(), deal); });
    fillGrid(keep);
}

void HistoryPage::fillGrid(qint64 keep)
{
    int current = dbgPmts->currentRow();
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[std::size_t(r)].rowid == keep)
            current = r;
    dbgPmts->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QStringList texts = HistoryTexts(rows_[std::size_t(r)]);
        for (int c = 0; c < HistoryColumnCount; ++c) {
            QTableWidgetItem* item = dbgPmts->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                dbgPmts->setItem(r, c, item);
            }
            item->setText(texts[c]);
            item->setTextAlignment(c == HPmtNo || c == HDue || c == HReceived ? Qt::Alignment(Qt::AlignCenter)
                                                                              : Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (!rows_.empty())
        dbgPmts->setCurrentCell(std::clamp(current, 0, int(rows_.size()) - 1), std::max(0, dbgPmts->currentColumn()));
    split_->refresh();
}

const HistoryRow* HistoryPage::selected() const
{
    const int r = dbgPmts->currentRow();
    return r >= 0 && r < int(rows_.size()) ? &rows_[std::size_t(r)] : nullptr;
}

bool HistoryPage::mayChangeRows()
{
    if (!MayChangeAccount()) {
        lmbas::No_AccessMsg();
        return false;
    }
    bool exists = false;
    bool read = false;
    lm::Trap([&] {
        exists = accountRowExists(deal_);
        read = true;
    });
    if (read && !exists) {
        TellAccountDeleted();
        return false;
    }
    if (!exists || !selected()) {
        lm::Beep();
        return false;
    }
    return true;
}

bool HistoryPage::readAgain()
{
    const qint64 rowid = selected()->rowid;
    Update_Account(deal_);
    if (selected() && selected()->rowid == rowid)
        return true;
    TellAccountChangedElsewhere();
    return false;
}

void HistoryPage::changed()
{
    Update_Account(deal_);
    emit accountChanged();
}

void HistoryPage::SSCommand3_Click()
{
    lm::ProcScope scope(kModule, "SSCommand3_Click");
    if (!mayChangeRows())
        return;
    if (lm::MsgBox(QStringLiteral("Delete this payment entry?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Delete Record"))
        != lm::vbYes)
        return;
    EntryDeleted done = EntryDeleted::Cleared;
    {
        lm::Hourglass busy;
        const HistoryRow shown = *selected();
        lm::Trap([&] {
            done = DeleteEntry(mainFile(), deal_, shown);
            if (done != EntryDeleted::ChangedElsewhere)
                lmbas::Transaction_Snd();
        });
    }
    changed();
    if (done == EntryDeleted::ChangedElsewhere)
        TellAccountChangedElsewhere();
}

void HistoryPage::mnuHDelete_Click()
{
    lm::ProcScope scope(kModule, "mnuHDelete_Click");
    if (!mayChangeRows() || !readAgain())
        return;
    const int n = selected()->p.pmtNo;
    if (lm::MsgBox(DeleteThroughQuestion(n), lm::vbYesNo | lm::vbQuestion, QStringLiteral("Delete Records")) != lm::vbYes)
        return;
    {
        lm::Hourglass busy;
        lm::Trap([&] { DeleteThrough(mainFile(), deal_, n); });
    }
    changed();
    lmbas::Transaction_Snd();
}

void HistoryPage::mnuTDelete_Click()
{
    lm::ProcScope scope(kModule, "mnuTDelete_Click");
    if (!mayChangeRows() || !readAgain())
        return;
    const int last = LastInstallment(int(lm::Val(labTerm->text())), Currency::fromVal(labBalloon->text()));
    const int n = selected()->p.pmtNo;
    if (lm::MsgBox(DeleteFollowingQuestion(n, last), lm::vbYesNo | lm::vbQuestion, QStringLiteral("Delete Records"))
        != lm::vbYes)
        return;
    {
        lm::Hourglass busy;
        lm::Trap([&] { DeleteFollowing(mainFile(), deal_, n); });
    }
    changed();
    lmbas::Transaction_Snd();
}

void HistoryPage::mnuHMake_Click()
{
    lm::ProcScope scope(kModule, "mnuHMake_Click");
    if (!mayChangeRows() || !readAgain())
        return;
    const int n = selected()->p.pmtNo;
    if (lm::MsgBox(MakeCurrentQuestion(n), lm::vbYesNo | lm::vbQuestion, QStringLiteral("Auto-Register Payments"))
        != lm::vbYes)
        return;
    {
        lm::Hourglass busy;
        lm::Trap([&] {
            // An installment without a row has nothing to register.
            for (std::size_t i = 0, missing = MakeCurrentThrough(mainFile(), deal_, n).size(); i < missing; ++i)
                lm::Beep();
        });
    }
    changed();
    lmbas::Transaction_Snd();
}

void HistoryPage::labLate_Click(int index)
{
    lm::ProcScope scope(kModule, "labLate_Click");
    if (index < 0 || index > 2)
        return;
    const QString answer = lm::InputBox(
        QStringLiteral("The system can track late payments for three seperate 'Days Late' categories which you can "
                       "specify.\r\rEnter the new 'Days Late' category?"),
        QStringLiteral("Category Change"), labLate(index)->text());
    labLate(index)->setText(LateCategoryAnswer(answer, labLate(index)->text()));
    lm::Trap([this] { SaveSettings(); });
    changed();
}

void HistoryPage::Image1_Click()
{
    lm::ProcScope scope(kModule, "Image1_Click");
    if (AccountData.Balance == Currency()) {
        lm::Beep();
        lm::MsgBox(QStringLiteral("This account is already paid in full!"), lm::vbInformation, QStringLiteral("Notice"));
        return;
    }
    auto* po = lm::Form<frmPO>();
    po->labPO->setText(labPO->text());
    po->labUnpaidLate->setText(labUnpaidLate->text());
    po->labUnpaidAdjust->setText(labUnpaidAdjust->text());
    po->labTotPO->setText(labTotPO->text());
    lm::ShowModal<frmPO>();
}

void HistoryPage::chkMore_Click()
{
    fraDetails->setVisible(chkMore->isChecked());
}

void HistoryPage::chkSplitter_Click()
{
    split_->setColumns(chkSplitter->isChecked() ? kSplitColumns : 0);
}

} // namespace accounts
