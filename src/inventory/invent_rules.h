#pragma once
// The arithmetic and texts under the inventory list and the vehicle editor,
// free of widgets: the tests reach them without a screen.
#include "platform/currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace inventory {

// ---- the list's commands

// The stock number field's width (Inventory.StkNum).
inline constexpr int kStockLength = 10;
// The widest stock number the field holds, in the widest capitals: what a
// list's Stock# column is made wide enough to show whole.
inline constexpr char kWidestStock[] = "WWWWWWWWWW";
static_assert(sizeof(kWidestStock) - 1 == kStockLength);
// A stock number that a deal's vehicle slots use for "no vehicle": blank,
// "0" or "NONE". No vehicle may carry one.
bool NoVehicleStock(const QString& stock);

// The refusal of a delete of a vehicle a deal names: the same box from the
// inventory list and the deal editor's trade record.
void TellVehicleLinked();

// The Add New question, with the company's last recorded stock number.
QString AssignStockPrompt(const QString& lastStock);
// The Status question for a vehicle.
QString StatusPrompt(const QString& stock, const QString& year, const QString& make, const QString& model,
                     int status);
// The word the screens use for a status (anything unknown is "Incoming").
QString StatusWord(int status);
// An answer to the Status question: none for a blank answer (the command
// ends); -1 for a value out of 0..2 (asked again); else the new status,
// rounded half to even.
std::optional<int> StatusAnswer(const QString& answer);

// ---- the vehicle editor

// "Total Cost": ACV + Cost Adjust + Pack as a plain number text.
QString TotalCost(const QString& acv, const QString& costAdjust, const QString& pack);
// The status panel's text of a vehicle; none for an unknown status.
struct StatusFacts {
    QString arrival;     // Get_ArrivalDate
    QString pendingNote; // the Chk_Pending note (starting with its line break), empty when none
    QString soldTo;      // Get_SoldTo (starting with its line break)
};
std::optional<QString> StatusPanel(int status, const StatusFacts& facts);

// Floor plan: the lender's remaining credit.
double FloorAvailable(const QString& limit, lm::Currency otherFloored, const QString& balance);
// Whole days from `today` to the due date text; "N/A" when it is no date.
QString DaysUntil(const QString& dueText, const QDate& today);
// The due date a lender's days give from the floor date; none when either
// is missing.
std::optional<QDate> DueFromLender(const QString& floorDateText, const QString& floorDays);
// The Adjust Balance answer: none when empty (the loop ends); 0 when not a
// non-zero number (asked again); else the new balance text.
struct Adjustment {
    bool retry = false;
    QString balance;
};
std::optional<Adjustment> AdjustBalance(const QString& balanceText, const QString& answer);

// The memo label's new caption; none when the answer changes nothing.
std::optional<QString> MemoCaption(const QString& answer);

// A photo's place in the Photos folder of the data folder, from a stock
// number or a DetailImage name; none when the name would leave that folder.
std::optional<QString> PhotoPath(const QString& dataPath, const QString& fileName);

} // namespace inventory
