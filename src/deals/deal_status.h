#pragma once
// A deal's status (quote, pending, delivered), the editor's read-only rules,
// and the status change that moves the deal's vehicles in and out of stock.
// No widgets here: the deal editor and Mark Deliveries show what these answer.
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace deals {

// DealInfo.Pending
inline constexpr int kQuote = -2;
inline constexpr int kPending = -1;
inline constexpr int kDelivered = 0;

// "Quote", "Pending", "Delivered" for -2, -1, 0; empty for any other value.
QString StatusText(int pending);
// The Pending value of a status text; none for any other text.
std::optional<int> PendingOf(const QString& statusText);
// The status combo's list, in its order.
QStringList StatusList();

// What choosing a status in the editor's status combo asks for.
struct StatusChoice {
    enum Kind {
        Same,    // the status shown: nothing to store
        Rewrite, // between quote and pending: store `pending` in the deal's row
        Confirm, // into or out of delivered: ask `message`, then Deal_StatusChange
    };
    Kind kind = Same;
    int pending = 0;
    QString message;       // Confirm: Yes/No, question icon, title kStatusChangeTitle
    bool withDate = false; // Confirm: the deal's delivery date goes with the change
};
inline constexpr char kStatusChangeTitle[] = "Status Change";
// `heldBy`: the other deal that holds the deal's sold unit delivered, if any;
// taking the deal back out of Delivered then leaves the unit with that deal.
StatusChoice PlanStatusChoice(const QString& priorStatus, const QString& chosen, const QString& heldBy = QString());
// The number of another deal of the company that holds `stock` delivered;
// empty when none does (or the deal sells no vehicle).
QString DeliveredOnAnotherDeal(lm::Database& mainDb, const QVariant& company, const QString& stock,
                               const QString& dealNumber);

// Read-only when a deal is loaded: a non-owner, while "Allow Edit" is on,
// may not edit a delivered deal.
bool LockedAtLoad(bool isOwner, int allowEditSetting, const QString& priorStatus);
// Read-only at the editor's activation: security on and the Deal Records
// right other than full (1).
bool LockedAtActivation(bool securityOn, int dealRecordsRight);

// What a status change came to.
enum class StatusChange {
    Changed,
    NoVehicles,      // the company has no vehicle: silent
    NoDeal,          // no such deal of the company: silent
    NoVehicleLinked, // to Delivered without a sold unit: message
    TradeDelivered,  // out of Delivered while a trade-in was delivered elsewhere: message
    DeliveredElsewhere, // to Delivered while another deal holds the sold unit delivered: message
    ChangedElsewhere,   // the stored status is not the one the caller read, or the deal is gone: nothing written
};
// The message of a refusal the user is told about (title "Note"), with
// whether it takes the information icon (else the exclamation icon).
struct StatusMessage {
    QString text;
    bool information = false;
};
// `heldBy` names the deal that holds the sold unit delivered.
std::optional<StatusMessage> RefusalMessage(StatusChange result, const QString& heldBy = QString());
// The "Record Changed" text of a status change refused because another
// workstation changed the deal's status since the deal editor read it.
QString StatusChangedElsewhereText();
// The same for the deals Mark Deliveries found no longer pending (changed to
// another status or deleted on another workstation) when it came to them.
QString NotDeliveredElsewhereText(const QStringList& dealNumbers);

// The status change on the active company's files. Everything it writes (the
// sold unit, the trade-ins, the sold unit's DMV row in the system file, the
// deal's status) lands in one transaction: a failure anywhere leaves all as
// it was and raises, as the data layer does.
class DealStatusFiles {
public:
    DealStatusFiles(lm::DatabasePtr mainDb, lm::DatabasePtr sysDb, QVariant company);

    // `newStatus` "Delivered", "Pending" or "Quote" (any other text stores
    // Quote and moves no vehicle); `deliveryDate` a date, a date text or
    // Null, stored as the sold unit's delivery date when delivering.
    // Out of Delivered, a sold unit that another deal holds delivered stays
    // as it is (the deal's own status still changes). With `readPending`
    // (the Pending the caller's screen or list read), a deal stored with
    // another status, or gone, is ChangedElsewhere: the change is decided on
    // the deal as stored in this transaction.
    StatusChange Change(const QString& newStatus, const QString& dealNumber, const QVariant& deliveryDate,
                        std::optional<int> readPending = std::nullopt);
    // After Change: the other deal that holds the sold unit delivered, if any.
    const QString& HeldBy() const { return heldBy_; }

private:
    lm::DatabasePtr main_, sys_;
    QString heldBy_;
    QVariant company_;
};

// ---- Mark Deliveries

// The active company's pending deals with a vehicle linked, due today or
// earlier, by delivery date: the screen's list (bind the company and today).
QString DueDeliveriesSql();
// "You have selected n deal(s) to be marked as delivered. Ok?"
QString DeliveryQuestion(int count);
inline constexpr char kDeliveryQuestionTitle[] = "Verification";

// Told when the recap is asked for but its report file is not there
// (information icon, title kRecapTitle); `distributor` is the forms
// distributor's contact text.
QString RecapOrderMessage(const QString& distributor);
inline constexpr char kRecapTitle[] = "Deal Recap";

struct MarkedDeal {
    QString dealNumber;
    QVariant deliveryDate;
};
// The company's deals ticked for delivery (Int3 -1) among its due ones, in
// the list's order.
QVector<MarkedDeal> MarkedDeliveries(lm::Database& mainDb, const QVariant& company, const QDate& today);
// Clears a deal's delivery tick, whether its delivery went through or not.
void ClearDeliveryMark(lm::Database& mainDb, const QVariant& company, const QString& dealNumber);

} // namespace deals
