#pragma once
// The deal record as the deal editor shows it: which box shows which field of
// the deal row and of its commission row, the status texts, the page rules
// (Enter ranges, first fields, help topics), the fee captions and reminders,
// and the two rules that make the editor read-only. No widgets here: the
// editor binds and asks, tests read the tables directly.
#include "platform/db/database.h"
#include "platform/db/sqlquery.h"

#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>
#include <QVector>
#include <optional>

namespace lm {
class DataControl;
}

namespace deals {

// One bound box: the field of the row and the control's name ("txtVSI(0)").
struct BoundField {
    QString field;
    QString control;
};

// Every DealInfo field the editor edits or shows, with its box. A field shown
// twice (Buy and Lease page, header and tab) has one line a box.
const QVector<BoundField>& DealFields();
// The deal's commission row (system file).
const QVector<BoundField>& CommissionFields();
// DealInfo fields no screen reads or writes (kept for older data) and the
// ones only other screens write (batch number, delivery mark).
const QStringList& DealFieldsNotShown();

// The status shown for the text of the label bound to Pending (deal_status.h
// names the numbers); empty while the label is empty.
QString StatusOfLabel(const QString& pendingText);
// "Deal Type" and "Recourse?" from their stored flags and back.
QString DealTypeText(bool wholesale);
QString RecourseText(bool recourse);
bool WholesaleFromType(int listIndex); // entry 0 "Retail" clears it
bool RecourseFromChoice(int listIndex); // entry 0 "No" clears it

// The editor's pages.
enum Page { PageBuyers, PageVehicles, PageVendors, PageFinance, PagePickUps, PageSalesReps, PageMisc, PageCount };
enum FinancePage { FinanceBuy, FinanceLease };

// The fields Enter visits on a page (the Finance page by its sub-page), in order.
const QStringList& PageFields(int page, int financePage);
// Every such field with its tab position: one run of positions a page.
QList<QPair<int, QString>> TabPositions();
// Enter cycles over the tab positions of the page shown; past `last` it
// goes back to `first`.
struct EnterRange {
    int first;
    int last;
};
EnterRange PageRange(int page, int financePage);
// Tab position reached by Enter from `position` on the page shown.
int NextPosition(int position, int page, int financePage);
// The control that takes the focus when the page is shown.
QString FirstControl(int page, int financePage);
// The page's help topic; 0 for no page.
long HelpTopic(int page, int financePage);

// Fee captions of the finance pages (labels 200 to 211).
QString DefaultCaption(int index);
inline constexpr int kFirstFeeCaption = 200;
inline constexpr int kLastFeeCaption = 211;
inline constexpr int kBoundFeeCaptions = 6; // 200..205 are General.Label1..Label6

// Reminder panel texts, codes 1 to 7; empty for any other code.
QString ReminderText(int code);

// The vendor slots: caption and the box that takes the focus once a vendor is chosen.
QString VendorCaption(int slot);
QString VendorFocusControl(int slot);
inline constexpr int kVendorSlots = 6;
inline constexpr int kLienholderSlot = 0;
inline constexpr int kBrokerSlot = 5;
// The notice for a credit-insurance broker without rate rows.
QString MissingRatesMessage(const QString& brokerName);

// The buyer's last or company name kept on the deal row; empty when the
// customer id is 0 or names no customer.
QString BuyerLastName(lm::Database& main, const QVariant& customerId);

// The deal's vehicles: the sold unit and both trades of the active company
// only (another company may use the same stock numbers).
using VehicleQuery = lm::SqlQuery;
VehicleQuery DealVehicles(const QVariant& company, const QString& stock, const QString& trade1,
                          const QString& trade2);

// Writes the data control's changed boxes into its current row through
// `via`, a connection that has the control's file attached as `schema`, so
// the row joins the transaction open on `via`. The row is the one whose `keys`
// fields hold the values the boxes' row holds. The boxes keep their changed
// flags: the caller reads the row again once the transaction is committed.
void WriteChangedRow(lm::Database& via, const QString& schema, lm::DataControl& data, const QString& table,
                     const QStringList& keys);

} // namespace deals
