/*
 * Counts and lists the active company's reminders for a day. It runs one SQL condition per
 * reminder kind, binding the company as ?1 and the day's ISO text as ?2. The kTexts table fixes
 * both the order of a day's lines and their wording, and KindOfLine reads a kind back from that
 * wording, so the two must change together. MarkedDays builds on HasReminder, which builds on
 * count. Records reuses the conditions count uses, so the number on a line matches the rows it
 * opens.
 */
#include "records/reminderrules.h"

namespace records {

namespace {

// The mark that starts every line, the kind lines and the no-reminders line alike.
const QChar kMark(0x00A4);

struct KindText {
    ReminderKind kind;
    const char* one;
    const char* more;
};

// The order of this table is the order of a day's lines in DayList. Each text begins with a space
// so it reads after the count, and the 20-character tails KindOfLine compares come from these
// texts.
const KindText kTexts[] = {
    {ReminderKind::Deliveries, " Delivery Scheduled ", " Deliveries Scheduled"},
    {ReminderKind::FollowUps, " Follow-Up Call To Make", " Follow-Up Calls To Make"},
    {ReminderKind::FloorPlans, " Floor Plan Payoff To Make", " Floor Plan Payoffs To Make"},
    {ReminderKind::TradePayoffs, " Trade Payoff To Make", " Trade Payoffs To Make"},
    {ReminderKind::PNotes, " P-Note Payment Due ", " P-Note Payments Due "},
    {ReminderKind::MarkDelivered, " Vehicle To Mark As Delivered", " Vehicles To Mark As Delivered"},
};

// The conditions of each kind; every date is compared as a date, so a text
// that is no date never matches and years are never two digits.
const QString kDeliveries = QStringLiteral("From [DealInfo] Where [Co_Link] = ?1 and [Pending] = -1 and date([DeliveryDate]) = ?2");
const QString kFollowUps = QStringLiteral("From [DealInfo] Where [Co_Link] = ?1 and date([FollowDate]) = ?2");
const QString kFloorPlans = QStringLiteral("From [Inventory] Where [Co_Link] = ?1 and date([DueDate]) = ?2 and [FloorBal] > 0");
// The payoff dates are text: "MM/DD/YYYY" as the deal editor keeps them, or
// the ISO form older rows may hold. Either form of the day matches.
QString onDay(const char* field)
{
    // Matches one text field two ways: it reads as the same date, or its trimmed text equals ?2
    // rearranged from YYYY-MM-DD into MM/DD/YYYY by taking characters 6-7, 9-10 and then 1-4.
    return QStringLiteral("(date([%1]) = ?2 or trim([%1]) = substr(?2, 6, 2) || '/' || substr(?2, 9, 2) || '/' || substr(?2, 1, 4))")
        .arg(QLatin1String(field));
}
// A deal counts once when either of its two trade payoff dates falls on the day.
const QString kTrades = QStringLiteral("From [DealInfo] Where [Co_Link] = ?1 and (") + onDay("POGoodTil1") + QStringLiteral(" or ")
    + onDay("POGoodTil2") + u')';
const QString kPNotes = QStringLiteral("From [PNotes] Where [Co_Link] = ?1 and date([DueDate]) = ?2 and [Amount] < 1");
// Pending deals whose delivery date lies before the day bound as ?2; count only ever binds today's
// date here.
const QString kOverdue = QStringLiteral("From [DealInfo] Where [Co_Link] = ?1 and [Pending] = -1 and date([DeliveryDate]) < ?2");

// ISO text (YYYY-MM-DD) is the form SQLite's date() returns, so ?2 compares equal only to the same
// day.
QString iso(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

// A kind missing from kTexts, such as None, gives an empty string. Example: Deliveries with 1
// gives the mark, a space, "1" and " Delivery Scheduled "; with 3 it gives " Deliveries Scheduled"
// after the 3.
QString ReminderText(ReminderKind kind, int count)
{
    for (const KindText& t : kTexts)
        if (t.kind == kind)
            return kMark + u' ' + QString::number(count) + QString::fromLatin1(count == 1 ? t.one : t.more);
    return {};
}

QString NoRemindersText()
{
    return kMark + QStringLiteral(" No Reminders For Selected Date");
}

// Only the last 20 characters are compared, so the mark and count in front never matter. Example:
// a line ending in " Delivery Scheduled " (exactly 20 characters with its spaces) gives
// Deliveries, while the no-reminders line matches nothing and gives None.
ReminderKind KindOfLine(const QString& line)
{
    const QString tail = line.right(20);
    if (tail == QLatin1String("To Mark As Delivered"))
        return ReminderKind::MarkDelivered;
    if (tail == QLatin1String(" Plan Payoff To Make") || tail == QLatin1String("Plan Payoffs To Make"))
        return ReminderKind::FloorPlans;
    if (tail == QLatin1String("llow-Up Call To Make") || tail == QLatin1String("low-Up Calls To Make"))
        return ReminderKind::FollowUps;
    if (tail == QLatin1String("P-Note Payments Due ") || tail == QLatin1String(" P-Note Payment Due "))
        return ReminderKind::PNotes;
    if (tail == QLatin1String("Trade Payoff To Make") || tail == QLatin1String("rade Payoffs To Make"))
        return ReminderKind::TradePayoffs;
    if (tail == QLatin1String(" Delivery Scheduled ") || tail == QLatin1String("Deliveries Scheduled"))
        return ReminderKind::Deliveries;
    return ReminderKind::None;
}

// Every deal-based kind opens the deals screen; None falls through to an empty name.
QString TargetScreen(ReminderKind kind)
{
    switch (kind) {
    case ReminderKind::Deliveries:
    case ReminderKind::FollowUps:
    case ReminderKind::TradePayoffs:
    case ReminderKind::PNotes:
        return QStringLiteral("frmDeals");
    case ReminderKind::FloorPlans:
        return QStringLiteral("frmInvEditor");
    case ReminderKind::MarkDelivered:
        return QStringLiteral("frmDelv");
    case ReminderKind::None:
        break;
    }
    return {};
}

// Every kind binds the same two values; numbered parameters let the trade condition use ?2 four
// times.
int Reminders::count(ReminderKind kind, const QDate& day) const
{
    const QVariantList p{co_, iso(day)};
    auto total = [&](const QString& from) { return db_->scalar(QStringLiteral("Select Count(*) ") + from, p).toInt(); };
    switch (kind) {
    case ReminderKind::Deliveries: return total(kDeliveries);
    case ReminderKind::FollowUps: return total(kFollowUps);
    case ReminderKind::FloorPlans: return total(kFloorPlans);
    case ReminderKind::TradePayoffs: return total(kTrades);
    case ReminderKind::PNotes: return total(kPNotes);
    // MarkDelivered counts only on the day equal to the today given at construction. Every other
    // day gives 0, so past-due deliveries mark no other day of the month.
    case ReminderKind::MarkDelivered: return day == today_ ? total(kOverdue) : 0;
    case ReminderKind::None: break;
    }
    return 0;
}

// Asks count once per kind in kTexts order and keeps only kinds above zero, so no zero line is
// ever listed. When none remain, a single None line with count 0 carries the no-reminders text.
QList<ReminderLine> Reminders::DayList(const QDate& day) const
{
    QList<ReminderLine> out;
    for (const KindText& t : kTexts) {
        const int n = count(t.kind, day);
        if (n > 0)
            out.append({t.kind, n, ReminderText(t.kind, n)});
    }
    if (out.isEmpty())
        out.append({ReminderKind::None, 0, NoRemindersText()});
    return out;
}

// Stops at the first kind above zero, so a busy day can cost one query while an empty day costs
// six.
bool Reminders::HasReminder(const QDate& day) const
{
    for (ReminderKind k : {ReminderKind::Deliveries, ReminderKind::MarkDelivered, ReminderKind::FloorPlans, ReminderKind::FollowUps,
                           ReminderKind::PNotes, ReminderKind::TradePayoffs})
        if (count(k, day) > 0)
            return true;
    return false;
}

// Tests each day of the month in turn: a 31-day month with nothing due runs 31 × 6 = 186 count
// queries.
QList<QDate> Reminders::MarkedDays(int year, int month) const
{
    QList<QDate> out;
    const QDate first(year, month, 1);
    for (int d = 1; d <= first.daysInMonth(); ++d)
        if (HasReminder(QDate(year, month, d)))
            out << QDate(year, month, d);
    return out;
}

// Each query is the matching count condition with a column list in front, so the rows shown agree
// with the number on the line.
lm::QueryResult Reminders::Records(ReminderKind kind, const QDate& day) const
{
    const QVariantList p{co_, iso(day)};
    switch (kind) {
    case ReminderKind::Deliveries:
        return db_->query(QStringLiteral("Select [Deal_Number] as [Deal#],[Stock#],[Buyer_LName] as [Customer] ") + kDeliveries
                              + QStringLiteral(" Order By [DeliveryDate] asc"),
                          p);
    case ReminderKind::FollowUps:
        return db_->query(QStringLiteral("Select [Deal_Number] as [Deal#],[Stock#],[Buyer_LName] as [Customer],[FollowDate] ") + kFollowUps, p);
    case ReminderKind::FloorPlans:
        return db_->query(QStringLiteral("Select [StkNum] as [Stock#],[Year],[Make],[FloorBal] as [Balance] ") + kFloorPlans, p);
    case ReminderKind::TradePayoffs:
        return db_->query(QStringLiteral("Select [Deal_Number] as [Deal#],[Stock#],[Buyer_LName] as [Customer], [DeliveryDate] ") + kTrades, p);
    // P-notes are shown through their deals. The inner select takes the Deal_ID of the matching
    // notes, and the outer select shows those deals of the same company.
    case ReminderKind::PNotes:
        return db_->query(QStringLiteral("Select [Deal_Number] as [Deal#],[Stock#],[Buyer_LName] as [Customer],[PNoteBal] as [Amt Due] "
                                         "From [DealInfo] Where [Co_Link] = ?1 and [Deal_Number] In (Select [Deal_ID] ")
                              + kPNotes + u')',
                          p);
    case ReminderKind::MarkDelivered:
        return db_->query(QStringLiteral("Select [Deal_Number] as [Deal#],[DeliveryDate] as [DelDate],[Stock#],[Buyer_LName] as [Customer] ")
                              + kOverdue + QStringLiteral(" Order By [DeliveryDate] asc"),
                          p);
    case ReminderKind::None:
        break;
    }
    return {};
}

} // namespace records
