/*
 * Maps the Pending codes -2, -1 and 0 to status texts and back, and plans what the editor's status
 * combo asks for. DealStatusFiles::Change carries out a status change. It reads the deal inside
 * one transaction and refuses early with a StatusChange code. Otherwise it moves the sold unit and
 * the trade-ins between inventory states and stores the deal's Pending last. Change leaves heldBy_
 * set, so HeldBy and RefusalMessage can name the other deal. The Mark Deliveries helpers list due
 * pending deals ticked with Int3 -1 and clear that tick one deal at a time.
 */
#include "deals/deal_status.h"

#include "core/system_attached.h"
#include "inventory/invent_rules.h"
#include "inventory/vehiclefiles.h"
#include "platform/basic.h"

namespace deals {
namespace {

// StatusText returns these texts, PendingOf accepts them, and Change compares newStatus with them,
// so they must match the combo's entries exactly.
const QString kQuoteText = QStringLiteral("Quote");
const QString kPendingText = QStringLiteral("Pending");
const QString kDeliveredText = QStringLiteral("Delivered");
// A trade slot holding this value is skipped. It is also written as the DMV buyer when the sold
// unit goes back to stock.
const QString kNoStock = QStringLiteral("0");

// Gives a QDate for a date or date-time value, or for a text lm::IsDate accepts. It gives an empty
// QVariant for Null or a rejected text, so a bad text binds an empty DelDate instead of failing.
QVariant dateValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate();
    const QString text = v.toString().trimmed();
    if (!lm::IsDate(text))
        return QVariant();
    return lm::CDate(text);
}

// An inventory row as Change read it: rowid addresses the row for the updates, and status is its
// InventType at that moment.
struct Vehicle {
    qlonglong rowid = 0;
    int status = 0;
};

} // namespace

QString StatusText(int pending)
{
    switch (pending) {
    case kQuote:
        return kQuoteText;
    case kPending:
        return kPendingText;
    case kDelivered:
        return kDeliveredText;
    default:
        return QString();
    }
}

std::optional<int> PendingOf(const QString& statusText)
{
    // The match is exact and case-sensitive, so "delivered" gives none.
    if (statusText == kQuoteText)
        return kQuote;
    if (statusText == kPendingText)
        return kPending;
    if (statusText == kDeliveredText)
        return kDelivered;
    return std::nullopt;
}

// Pending comes first, then Delivered, then Quote; the combo follows this list's order, not the
// order of the Pending values.
QStringList StatusList() { return {kPendingText, kDeliveredText, kQuoteText}; }

QString DeliveredOnAnotherDeal(lm::Database& mainDb, const QVariant& company, const QString& stock,
                               const QString& dealNumber)
{
    // A deal with no vehicle cannot clash with another deal, so no query is run.
    if (inventory::NoVehicleStock(stock))
        return QString();
    // The deal itself is excluded; when several other deals hold the unit delivered, the lowest
    // number is returned.
    const QVariant other = mainDb.scalar(
        QStringLiteral("Select [Deal_Number] From [DealInfo] Where [Co_Link] = ? And [Stock#] = ? "
                       "And [Pending] = ? And [Deal_Number] <> ? Order By [Deal_Number] Limit 1"),
        {company, stock, kDelivered, static_cast<qlonglong>(lm::Val(dealNumber))});
    return other.isNull() ? QString() : lm::Str(other.toDouble()).trimmed();
}

StatusChoice PlanStatusChoice(const QString& priorStatus, const QString& chosen, const QString& heldBy)
{
    StatusChoice c;
    if (chosen == priorStatus)
        return c;
    // Between Quote and Pending no vehicle moves, so the new Pending is stored without asking. Any
    // chosen text other than Quote maps to Pending.
    if (priorStatus != kDeliveredText && chosen != kDeliveredText) {
        c.kind = StatusChoice::Rewrite;
        c.pending = chosen == kQuoteText ? kQuote : kPending;
        return c;
    }
    // Every move into or out of Delivered asks first; only a move into Delivered carries the
    // delivery date.
    c.kind = StatusChoice::Confirm;
    if (chosen == kDeliveredText) {
        c.withDate = true;
        c.message = QStringLiteral("Changing the status of this deal to DELIVERED will remove the sold unit from "
                                   "inventory and place any trades into inventory!  Click 'Yes' to continue or 'No' "
                                   "to cancel.");
    } else if (heldBy.isEmpty()) {
        c.message = QStringLiteral("Changing the status of this deal back to %1 will place the sold unit back into "
                                   "inventory and remove any trades from inventory!  Click 'Yes' to continue or 'No' "
                                   "to cancel.")
                        .arg(chosen == kQuoteText ? QStringLiteral("QUOTE") : QStringLiteral("PENDING"));
    } else {
        // The change leaves a unit another deal has handed over where it is.
        c.message = QStringLiteral("Changing the status of this deal back to %1 will remove any trades from "
                                   "inventory!  The sold unit stays delivered on deal #%2.  Click 'Yes' to continue "
                                   "or 'No' to cancel.")
                        .arg(chosen == kQuoteText ? QStringLiteral("QUOTE") : QStringLiteral("PENDING"), heldBy);
    }
    return c;
}

bool LockedAtLoad(bool isOwner, int allowEditSetting, const QString& priorStatus)
{
    // All three conditions must hold. An owner, a zero Allow Edit setting or an undelivered deal
    // keeps the deal editable.
    return !isOwner && allowEditSetting != 0 && priorStatus == kDeliveredText;
}

// With security off the editor is never locked here; with it on, any right but 1 locks it.
bool LockedAtActivation(bool securityOn, int dealRecordsRight) { return securityOn && dealRecordsRight != 1; }

std::optional<StatusMessage> RefusalMessage(StatusChange result, const QString& heldBy)
{
    // Only these three outcomes have a message here. Changed, NoVehicles, NoDeal and
    // ChangedElsewhere give none. Only TradeDelivered takes the information icon.
    switch (result) {
    case StatusChange::DeliveredElsewhere:
        return StatusMessage{QStringLiteral("The status of this deal cannot be changed to Delivered because the vehicle "
                                            "that you are selling has already been delivered on deal #%1!")
                                 .arg(heldBy),
                             false};
    case StatusChange::NoVehicleLinked:
        return StatusMessage{QStringLiteral("The Status Of This Deal Cannot Be Changed Until You Link The Vehicle "
                                            "That You Are Selling To It!"),
                             false};
    case StatusChange::TradeDelivered:
        return StatusMessage{QStringLiteral("The status of this deal cannot be changed because it has a trade-in "
                                            "that has been delivered!"),
                             true};
    default:
        return std::nullopt;
    }
}

DealStatusFiles::DealStatusFiles(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company)
    : main_(std::move(mainDb)), sys_(std::move(sysDb)), company_(std::move(company))
{
}

QString StatusChangedElsewhereText()
{
    return QStringLiteral("The status of this deal was changed on another workstation after this screen read it. "
                          "The status was not changed and no vehicle was moved.\r\rThe screen now shows the deal as "
                          "it is stored: change the status again if it is still needed.");
}

QString NotDeliveredElsewhereText(const QStringList& dealNumbers)
{
    // Each number gets a leading '#'. One deal takes the singular text; any other count, including
    // zero, takes the plural joined with commas. Example: {"12", "15"} gives "Deals #12, #15 were
    // ...".
    QStringList named;
    for (const QString& d : dealNumbers)
        named << u'#' + d;
    if (named.size() == 1)
        return QStringLiteral("Deal %1 was changed or deleted on another workstation after this list read it and is "
                              "no longer pending, so it was not marked as delivered. Nothing was written for it.")
            .arg(named.front());
    return QStringLiteral("Deals %1 were changed or deleted on another workstation after this list read them and are "
                          "no longer pending, so they were not marked as delivered. Nothing was written for them.")
        .arg(named.join(QStringLiteral(", ")));
}

// Every refusal returns before anything is written, so a refused change leaves inventory and the
// deal untouched. All writes follow the checks and are committed together at the end.
StatusChange DealStatusFiles::Change(const QString& newStatus, const QString& dealNumber,
                                     const QVariant& deliveryDate, std::optional<int> readPending)
{
    lm::Database& db = *main_;
    // The system file is attached before the transaction starts, so the sold unit's DMV row
    // written through it falls in the same transaction.
    lmbas::SystemAttached attached(db, *sys_);
    // One write transaction from the first read: another workstation cannot
    // deliver the same trade-in between our check and our writes.
    lm::Transaction t(db);

    // A company with no inventory at all gets NoVehicles before the deal is even read.
    if (db.scalar(QStringLiteral("Select 1 From [Inventory] Where [Co_Link] = ? Limit 1"), {company_}).isNull())
        return StatusChange::NoVehicles;
    const qlonglong number = static_cast<qlonglong>(lm::Val(dealNumber));
    const lm::QueryResult deal = db.query(
        QStringLiteral("Select [Stock#], [Stock#T1], [Stock#T2], [Buyer_ID], [Pending] From [DealInfo] "
                       "Where [Co_Link] = ? And [Deal_Number] = ? Limit 1"),
        {company_, number});
    if (deal.isEmpty())
        return readPending ? StatusChange::ChangedElsewhere : StatusChange::NoDeal;
    const auto field = [&](const char* name) { return deal.value(0, QString::fromLatin1(name)); };
    // The status the caller's screen read is no longer the stored one:
    // another workstation decided on the deal since.
    if (readPending && field("Pending").toInt() != *readPending)
        return StatusChange::ChangedElsewhere;
    const QString sold = field("Stock#").toString();
    const QString trades[] = {field("Stock#T1").toString(), field("Stock#T2").toString()};

    // Delivering needs a sold unit. Leaving Delivered without one is allowed, and then only the
    // trade-ins move.
    if (inventory::NoVehicleStock(sold) && newStatus == kDeliveredText)
        return StatusChange::NoVehicleLinked;

    // A vehicle may stand on several quotes or pending deals at once, but only
    // one deal can have handed it over.
    heldBy_ = DeliveredOnAnotherDeal(db, company_, sold, dealNumber);
    if (!heldBy_.isEmpty() && newStatus == kDeliveredText)
        return StatusChange::DeliveredElsewhere;

    // When several rows share a stock number, the one with the lowest rowid is used.
    const auto find = [&](const QString& stock) -> std::optional<Vehicle> {
        const lm::QueryResult r
            = db.query(QStringLiteral("Select rowid, [InventType] From [Inventory] Where [Co_Link] = ? And "
                                      "[StkNum] = ? Order By rowid Limit 1"),
                       {company_, stock});
        if (r.isEmpty())
            return std::nullopt;
        return Vehicle{r.rows.front().value(0).toLongLong(), r.rows.front().value(1).toInt()};
    };
    const auto setStatus = [&](const Vehicle& v, int status) {
        db.execute(QStringLiteral("Update [Inventory] Set [InventType] = ? Where rowid = ?"), {status, v.rowid});
    };
    // Besides the status and delivery date, ImageSent is reset to 0 on the same row.
    const auto setSold = [&](const Vehicle& v, int status, const QVariant& date) {
        db.execute(QStringLiteral("Update [Inventory] Set [InventType] = ?, [ImageSent] = 0, [DelDate] = ? "
                                  "Where rowid = ?"),
                   {status, date, v.rowid});
    };
    inventory::VehicleFiles vehicles(main_, sys_, company_);
    const QString keep = QStringLiteral("*");

    if (newStatus == kDeliveredText) {
        if (const auto v = find(sold)) {
            setSold(*v, inventory::Delivered, dateValue(deliveryDate));
            // Buyer_ID is turned into plain number text with Val and Str before it is written as
            // the DMV buyer.
            const QString buyer = lm::Str(lm::Val(field("Buyer_ID").toString())).trimmed();
            vehicles.UpdateDMVAttached(sold, keep, keep, keep, keep, buyer);
        }
        // A trade-in that another deal has sold and handed over stays with that deal.
        for (const QString& trade : trades)
            if (trade != kNoStock)
                if (const auto v = find(trade); v && v->status != inventory::Delivered)
                    setStatus(*v, inventory::InStock);
    } else if (newStatus == kPendingText || newStatus == kQuoteText) {
        // Any trade-in already delivered blocks the whole change, before the sold unit or the
        // other trade-ins are touched.
        for (const QString& trade : trades)
            if (trade != kNoStock)
                if (const auto v = find(trade); v && v->status == inventory::Delivered)
                    return StatusChange::TradeDelivered;
        // The unit stays sold while another deal holds it delivered.
        if (const auto v = heldBy_.isEmpty() ? find(sold) : std::nullopt) {
            setSold(*v, inventory::InStock, QVariant());
            vehicles.UpdateDMVAttached(sold, keep, keep, keep, keep, kNoStock);
        }
        // Trade-ins go back to Incoming whatever their state; a delivered one cannot get here,
        // because the loop above would have returned.
        for (const QString& trade : trades)
            if (trade != kNoStock)
                if (const auto v = find(trade))
                    setStatus(*v, inventory::Incoming);
    }

    // Any newStatus other than Delivered or Pending stores Quote. The deal's Pending is written
    // after all vehicle updates, and commit makes them visible together.
    const int pending = newStatus == kDeliveredText ? kDelivered : newStatus == kPendingText ? kPending : kQuote;
    db.execute(QStringLiteral("Update [DealInfo] Set [Pending] = ? Where [Co_Link] = ? And [Deal_Number] = ?"),
               {pending, company_, number});
    t.commit();
    return StatusChange::Changed;
}

QString DueDeliveriesSql()
{
    // The same "no vehicle" as NoVehicleStock: rows kept with "NONE" or blank are left out too.
    return QStringLiteral("Select * From [DealInfo] Where [Co_Link] = ? And [Pending] = -1 "
                          "And Upper(Trim(Coalesce([Stock#], ''))) Not In ('0', '', 'NONE') "
                          "And [DeliveryDate] Is Not Null And [DeliveryDate] <= ? Order By [DeliveryDate] Asc");
}

QString DeliveryQuestion(int count)
{
    // Example: 1 gives "You have selected 1 deal ...", and 3 gives "... 3 deals ..."; 0 takes the
    // plural.
    return QStringLiteral("You have selected %1 %2 to be marked as delivered. Ok?")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("deal") : QStringLiteral("deals"));
}

QString RecapOrderMessage(const QString& distributor)
{
    // Two carriage returns separate the message's three parts.
    const QString gap(2, QChar(13));
    return QStringLiteral("The Deal Recap is a free report that you can order today!") + gap
        + QStringLiteral("SIMPLY CALL ...") + gap + distributor;
}

QVector<MarkedDeal> MarkedDeliveries(lm::Database& mainDb, const QVariant& company, const QDate& today)
{
    // Rows come in delivery-date order, and rows whose Int3 is not -1 are skipped, so the ticked
    // deals keep the list's order.
    const lm::QueryResult r = mainDb.query(DueDeliveriesSql(), {company, today});
    QVector<MarkedDeal> marked;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        if (r.value(i, QStringLiteral("Int3")).toInt() != -1)
            continue;
        marked.push_back({lm::Str(r.value(i, QStringLiteral("Deal_Number")).toDouble()).trimmed(),
                          r.value(i, QStringLiteral("DeliveryDate"))});
    }
    return marked;
}

void ClearDeliveryMark(lm::Database& mainDb, const QVariant& company, const QString& dealNumber)
{
    // Only Int3 is reset; the deal's status is left as stored.
    mainDb.execute(QStringLiteral("Update [DealInfo] Set [Int3] = 0 Where [Co_Link] = ? And [Deal_Number] = ?"),
                   {company, static_cast<qlonglong>(lm::Val(dealNumber))});
}

} // namespace deals
