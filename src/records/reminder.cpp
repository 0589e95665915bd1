/*
 * Drives the reminders screen, in which a calendar marks the days of the shown month that have
 * reminders for the active company, a list holds the chosen day's reminder lines, and a grid shows
 * the records behind the chosen line. A 1.5-second timer does the marking: whenever the shown
 * month differs from the one last marked it marks that month, then lists the selected day's
 * reminders. Selecting the first list line fills the grid, and Go There opens the matching deal,
 * floor plan or Mark Deliveries screen. The splitter layout is read from split1.lof at
 * construction and written back on unload.
 */
#include "records/reminder.h"

#include "core/activecompany.h"
#include "core/contextids.h"
#include "core/handovers.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/basic.h"
#include "platform/clock.h"
#include "platform/errorkit.h"
#include "platform/forms.h"
#include "platform/hourglass.h"
#include "platform/ownfiles.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTimer>

namespace {

const QString kFormName = QStringLiteral("frmReminder");

QString layoutFile()
{
    return QDir(lmbas::DataPath).filePath(QStringLiteral("split1.lof"));
}

// Gives each month its own integer, so the timer can compare the shown month with the last marked
// one. For example, March 2024 gives 2024*12+3 = 24291.
int monthKey(int year, int month)
{
    return year * 12 + month;
}

// Turns an ISO date or date-time into the screen's date form, so "2024-03-05 00:00:00" shows as
// "03/05/2024". Any text that does not start with a valid date in that layout is shown unchanged.
QString cellText(const QVariant& v)
{
    const QString t = v.toString();
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid() && t.size() >= 10 && t.at(4) == u'-')
        return d.toString(QStringLiteral("MM/dd/yyyy"));
    return t;
}

} // namespace

frmReminder::frmReminder(QWidget* parent) : QDialog(parent)
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Reminders"));
    LM_NEW(labHeader, QStringLiteral("Use the calendar below to select a date.  The reminders for that day will appear in the list and "
                                     "the records associated with the reminder are displayed in the grid."),
           this)
        ->setWordWrap(true);
    LM_NEW(SSSplitter1, Qt::Vertical, this);
    auto* top = new QSplitter(Qt::Horizontal, SSSplitter1);
    LM_NEW(SSMonth1, top);
    // Widens the calendar's range to years 100 through 9999, so any stored date can be shown.
    SSMonth1->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    SSMonth1->setToolTip(QStringLiteral("Check marks on calendar indicate a reminder for that day."));
    SSMonth1->setGridVisible(true);
    LM_NEW(lstRemind, top);
    auto* bottom = new QSplitter(Qt::Vertical, SSSplitter1);
    LM_NEW(dbgRemind, bottom);
    dbgRemind->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgRemind->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgRemind->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgRemind->verticalHeader()->hide();
    // Every column gets the same share of the grid's width.
    dbgRemind->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The grid and Go There stay hidden or disabled until a list line with a known kind is chosen.
    dbgRemind->hide();
    LM_NEW(cmdGo, QStringLiteral("&Go There"), bottom);
    cmdGo->setEnabled(false);
    LM_NEW(panProgress, this);
    panProgress->setRange(0, 100);
    panProgress->setValue(0);
    panProgress->setTextVisible(false);
    LM_NEW(SSCommand2, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Click this button to exit the Reminders screen."));
    LM_NEW(cmdHelp, QStringLiteral("Help"), this)->setToolTip(QStringLiteral("Display help for this screen."));
    for (QPushButton* b : {cmdGo, SSCommand2, cmdHelp})
        b->setAutoDefault(false);
    lm::VBox(this, {labHeader, {SSSplitter1, 1}, panProgress, lm::ButtonRow({SSCommand2, cmdHelp}, lm::Align::Right)});
    resize(760, 600);
    LM_NEW(Timer1, this);
    Timer1->setInterval(1500);

    connect(SSMonth1, &QCalendarWidget::selectionChanged, this, [this] { dayChosen(); });
    // Paging the calendar only records the new month; the next timer tick marks it. While
    // lastMarked_ is 0, the page change is also taken as already marked, so that tick does not
    // mark it.
    connect(SSMonth1, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        shownMonth_ = monthKey(year, month);
        if (lastMarked_ == 0)
            lastMarked_ = shownMonth_;
    });
    connect(lstRemind, &QListWidget::currentRowChanged, this, [this](int row) { lstRemind_Click(row); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { lm::Trap([this] { cmdGo_Click(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { lm::Unload(this); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { lm::Skip([] { ContextIDs::Help_Context(3100); }); });

    lm::ProcScope scope("REMINDER.FRM", "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    // A missing or unreadable layout file leaves the splitter at its default sizes.
    lm::Skip([this] {
        bool read = false;
        const QByteArray layout = lm::ReadOwnFile(layoutFile(), &read);
        if (read)
            SSSplitter1->restoreState(layout);
    });
    shownMonth_ = monthKey(SSMonth1->yearShown(), SSMonth1->monthShown());
    Timer1->start();
}

records::Reminders frmReminder::reminders() const
{
    // A fresh Reminders object on each call, bound to the active company and today's date as they
    // stand at that moment.
    return records::Reminders(lm::Database::open(lmbas::MainDBPath), core::ActiveCompanyId(), lm::Today());
}

void frmReminder::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Activate();
}

void frmReminder::Activate()
{
    lmbas::Chk_ShutOffTips(this);
    setWindowTitle(QStringLiteral("Reminders  (") + lm::Form<frmInfo>()->txtDlrName->text() + u')');
    // The next tick marks the month and lists the day's reminders.
    lastMarked_ = -1;
    SSMonth1->setSelectedDate(lm::Today());
    shownMonth_ = monthKey(SSMonth1->yearShown(), SSMonth1->monthShown());
}

void frmReminder::Timer1_Timer()
{
    // The timer returns here on every tick until the month changes, so marking and listing run
    // once per month shown.
    if (shownMonth_ == lastMarked_)
        return;
    // Marking leaves the chosen day as it is; choosing it again would page
    // the calendar back to its month, away from the one browsed to.
    lm::Trap([this] { Get_Month(); });
    lastMarked_ = shownMonth_;
    dayChosen();
}

void frmReminder::Get_Month()
{
    lm::ProcScope scope("REMINDER.FRM", "Get_Month");
    const lm::Hourglass busy;
    // Clears the marks of the previously marked month before marking this one, so marks never pile
    // up across months.
    for (const QDate& d : marked_)
        SSMonth1->setDateTextFormat(d, QTextCharFormat());
    marked_.clear();
    const int year = SSMonth1->yearShown();
    const int month = SSMonth1->monthShown();
    const int days = QDate(year, month, 1).daysInMonth();
    const records::Reminders r = reminders();
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setBackground(QColor(200, 235, 200));
    mark.setToolTip(QStringLiteral("\u2714"));
    // Queries each day of the month separately. The bar fills as the days go, for example a 30-day
    // month shows 6 at day 1 and is capped at 100 from day 29 on.
    for (int i = 1; i <= days; ++i) {
        panProgress->setValue(qMin(100, (i + 1) * 100 / days));
        const QDate day(year, month, i);
        if (r.HasReminder(day)) {
            marked_ << day;
            SSMonth1->setDateTextFormat(day, mark);
        }
    }
    panProgress->setValue(0);
}

void frmReminder::dayChosen()
{
    QDate day = SSMonth1->selectedDate();
    if (!day.isValid())
        day = lm::Today();
    lstRemind->setToolTip(QStringLiteral("Reminders For ") + day.toString(QStringLiteral("MM/dd/yyyy")));
    lm::Trap([this] { Get_Reminders(); });
    // Setting row -1 first makes the change to row 0 emit currentRowChanged even when row 0 was
    // already current. That signal is what refreshes the grid for the new day.
    if (lstRemind->count() > 0) {
        lstRemind->setCurrentRow(-1);
        lstRemind->setCurrentRow(0);
    }
}

void frmReminder::Get_Reminders()
{
    lm::ProcScope scope("REMINDER.FRM", "Get_Reminders");
    QDate day = SSMonth1->selectedDate();
    if (!day.isValid())
        day = lm::Today();
    const lm::Hourglass busy;
    // The list is rebuilt from the selected day, or from today when no valid date is selected.
    lstRemind->clear();
    for (const records::ReminderLine& l : reminders().DayList(day))
        lstRemind->addItem(l.text);
}

records::ReminderKind frmReminder::currentKind() const
{
    const auto* item = lstRemind->currentItem();
    return item ? records::KindOfLine(item->text()) : records::ReminderKind::None;
}

void frmReminder::lstRemind_Click(int row)
{
    dbgRemind->hide();
    cmdGo->setEnabled(false);
    // A row outside the list, or a line whose text names no kind, leaves the grid hidden and Go
    // There disabled.
    if (row < 0 || row >= lstRemind->count())
        return;
    const records::ReminderKind kind = records::KindOfLine(lstRemind->item(row)->text());
    if (kind == records::ReminderKind::None)
        return;
    dbgRemind->show();
    QDate day = SSMonth1->selectedDate();
    if (!day.isValid())
        day = lm::Today();
    // The grid is rebuilt with the query's own columns; column 0 holds the key that Go There uses.
    // The first cell is made current, so Go There has a row without a click.
    lm::Trap([&] {
        const lm::QueryResult q = reminders().Records(kind, day);
        dbgRemind->clear();
        dbgRemind->setColumnCount(int(q.columns.size()));
        dbgRemind->setHorizontalHeaderLabels(q.columns);
        dbgRemind->setRowCount(int(q.rows.size()));
        for (size_t r = 0; r < q.rows.size(); ++r)
            for (int c = 0; c < q.columns.size(); ++c)
                dbgRemind->setItem(int(r), c, new QTableWidgetItem(cellText(q.rows[r].value(c))));
        if (!q.rows.empty())
            dbgRemind->setCurrentCell(0, 0);
    });
    dbgRemind->setToolTip(lstRemind->item(row)->text());
    cmdGo->setEnabled(CanGoThere(kind));
}

bool frmReminder::CanGoThere(records::ReminderKind kind)
{
    // The deal and vehicle editors are the program's own; Mark Deliveries is
    // reached by its form name once it is one of the screens.
    if (kind == records::ReminderKind::MarkDelivered)
        return shell::HasScreen(records::TargetScreen(kind));
    // Every kind except None can be opened, because its target screen is always present.
    return kind != records::ReminderKind::None;
}

void frmReminder::cmdGo_Click()
{
    lm::ProcScope scope("REMINDER.FRM", "cmdGo_Click");
    const records::ReminderKind kind = currentKind();
    if (!CanGoThere(kind)) {
        lm::Beep();
        return;
    }
    const lmbas::UserAccess& u = lmbas::CurrentUser;
    // Floor plans need the Inventory right, Mark Deliveries its own right, and every other kind
    // the deal-records right.
    const int right = kind == records::ReminderKind::FloorPlans      ? u.Inventory
                    : kind == records::ReminderKind::MarkDelivered ? u.MarkDeliveries
                                                                   : u.DealRecords;
    if (!lmbas::Chk_Access(right))
        return;
    const int row = dbgRemind->currentRow();
    QString key;
    // Mark Deliveries opens its screen without a record key. The other kinds need a current grid
    // row, or the method raises an error instead of opening anything.
    if (kind != records::ReminderKind::MarkDelivered) {
        if (row < 0 || !dbgRemind->item(row, 0))
            lm::Raise(3021, QStringLiteral("No current record."), kFormName);
        key = dbgRemind->item(row, 0)->text();
    }
    if (kind == records::ReminderKind::MarkDelivered) {
        shell::OpenScreen(records::TargetScreen(kind));
    } else if (kind == records::ReminderKind::FloorPlans) {
        // The stock number and the deal number are also stored in the program-wide current values
        // before their screens are opened.
        lmbas::CurrentStkNum = key;
        shell::ShowFloorPlan(key);
    } else {
        lmbas::CurrentDealNum = int(lm::Val(key));
        shell::ShowDealEditor(key);
    }
    // Back from the other screen: today and the month marked again.
    Activate();
}

void frmReminder::formUnload()
{
    // A failed write only loses the layout; closing the screen goes on.
    lm::Skip([this] {
        QFile f(layoutFile());
        if (lm::OpenOwnFile(f, QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(SSSplitter1->saveState());
    });
    lmbas::LogUsage(QStringLiteral("OUT"), kFormName);
}
