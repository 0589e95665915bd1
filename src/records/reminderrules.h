#pragma once
// The follow-up calendar's rules without widgets: which reminders a day of
// the active company has, the line each kind shows, the records behind a
// line and the screen that handles them. Days are compared as real dates.
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace records {

enum class ReminderKind {
    None = 0,
    Deliveries = 1,    // pending deals to deliver on the day
    FollowUps = 2,     // follow-up calls
    FloorPlans = 3,    // floor-plan payoffs of vehicles
    TradePayoffs = 4,  // payoffs of trade 1 or 2 good until the day
    PNotes = 5,        // unpaid pick-up notes due
    MarkDelivered = 6, // pending deals whose delivery date has passed (today only)
};

struct ReminderLine {
    ReminderKind kind = ReminderKind::None;
    int count = 0;
    QString text;
};

// "¤ " & count & the kind's text, singular for 1.
QString ReminderText(ReminderKind kind, int count);
// The line that stands alone when a day has nothing.
QString NoRemindersText();
// The kind a line of the list stands for, from its last 20 characters.
ReminderKind KindOfLine(const QString& line);
// The screen Go There opens for a kind ("frmDeals", "frmInvEditor", "frmDelv"); empty for none.
QString TargetScreen(ReminderKind kind);

class Reminders {
public:
    Reminders(lm::DatabasePtr mainDb, int company, QDate today) : db_(std::move(mainDb)), co_(company), today_(today) {}

    int count(ReminderKind kind, const QDate& day) const;
    // The day's lines in the list's order; the "No Reminders" line alone when there is none.
    QList<ReminderLine> DayList(const QDate& day) const;
    // True as soon as one kind has a reminder on the day.
    bool HasReminder(const QDate& day) const;
    // The days of a month that have a reminder.
    QList<QDate> MarkedDays(int year, int month) const;
    // The records behind a line: captions and rows for the grid.
    lm::QueryResult Records(ReminderKind kind, const QDate& day) const;

private:
    lm::DatabasePtr db_;
    int co_;
    QDate today_;
};

} // namespace records
