#pragma once
// Shared helpers of LMBAS that nearly every screen calls: field and form
// helpers, list sorting texts, date and money helpers and the hand-overs
// between screens. The globals they read and write live in lmbas.h.

#include "platform/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace lm {
class DataControl;
class DataGrid;
}

namespace lmbas {

// ---------------------------------------------------------------------------
// Form and field helpers (lmbas_fields.cpp)
// ---------------------------------------------------------------------------

// A bound box reports unsaved changes through its changed flag; another
// widget may carry one in its "DataChanged" property (and its field in
// "DataField"). Controls with neither are passed over.
bool FormChanged(QWidget* form);
void SetDataChanged(QWidget* form);
// An empty box gets "0"; with marginFlag -1 a value above 10 is refused with
// a notice and becomes "10".
void No_Blank(QLineEdit* box, int marginFlag);
// The key code when the mode lets it through, else 0 (modes 0, 1, 2 filter).
int Key_Filter(int keyAscii, int mode);
// Empties every control's tool tip unless the button tips option is 1.
void Chk_ShutOffTips(QWidget* form);
// The confirmation sound after a save, when the option is on.
void Transaction_Snd();
// Waits, letting events run unless noEvents is non-zero.
void Pause_Secs(int seconds, int noEvents);
// Every occurrence of the (first) character replaced by `replacement`.
QString CharStringReplace(const QString& text, const QString& character, const QString& replacement);

// ---------------------------------------------------------------------------
// List sorting and record-source texts (lmbas_sort.cpp)
// ---------------------------------------------------------------------------

// Sorts the data control's rows by the field of the grid's column,
// alternating the direction kept in SortDir ("Desc" first). With
// captionFlag -1 the grid's caption (its window title) shows the new record
// source. Never raises: a column without a field leaves the list as it was.
void Record_Sort(lm::DataGrid* grid, int column, lm::DataControl* data, int captionFlag);
// The record source without its sort part, as a full SELECT text.
QString Trimed_Selection(const QString& source);
// The sort part upper-cased with one blank in front, or "".
QString Sort_Order(const QString& source);
// A stored inventory sort as the report engine's sort field ("+{Inventory.StkNum}");
// "" when the text names no field.
QString CRWSorting(const QString& sort);

// ---------------------------------------------------------------------------
// Date, money and account helpers (lmbas_dates.cpp)
// ---------------------------------------------------------------------------

// Floor-plan interest from the floor date to today (365-day year), in cents.
lm::Currency Get_FloorChrg(const QString& amount, const QString& ratePercent, const QString& floorDate);
// Writes the age of `date` at `asOf` (today when not a date) into the box's
// text: mode 0 completed years, mode 1 days, else "0". `date` is rewritten
// as "mm/dd/yyyy" when it is a date.
void Get_Age(int mode, QString& date, const QString& asOf, QWidget* box);
// The due date `periods` steps after `first`: months (clamped to the month's
// end) and half months by the calendar, weeks of 7 and 14 days; any other
// frequency steps Int(rateBasis / pmtsPerYear) days. Invalid when it can't.
QDate DueDate(const QDate& first, int periods, const QString& frequency, int rateBasis, int pmtsPerYear);
// Payments a year of "Monthly", "Weekly", "Biweekly" and "Semimonthly" (12,
// 52, 26, 24); none for any other text.
std::optional<int> PaymentsPerYear(const QString& frequency);
// The date of the last payment (or of the balloon, one period after the last
// regular payment) counted from `first`: `pmtsPerYear` is set from the
// frequency (an unknown text keeps it, and the steps follow the frequency of
// that many payments a year); `count` is lowered by one in place when there is
// no balloon. `first` itself when no payment is left; invalid when payments
// are left but none a year is known.
QDate LastPaymentDate(const QDate& first, int& count, const QString& frequency, bool balloon, int rateBasis,
                      int& pmtsPerYear);
// LastPaymentDate on the program's values (Finance.PmtsPerYear, the rate
// basis option); `firstDate` is rewritten as "mm/dd/yyyy". Invalid date when
// the first date is not a date; error 11 when no payments a year are known.
QDate LastPayment(QString& firstDate, int& count, const QString& frequency, lm::Currency balloon);
// "12+3/4" -> "12.75"; a text without "/" gives its leading number.
QString Get_Fraction(const QString& text);
// Deletes a deal's in-house account (payments, adjustments, account) in one
// transaction of the main database; nothing is left half deleted.
void Delete_Account(const QString& dealNumber);

// ---------------------------------------------------------------------------
// One-time task of the module (lmbas_tasks.cpp)
// ---------------------------------------------------------------------------

// Removes the old error-trapping kit's settings and log from the data folder.
void Task9();

// ---------------------------------------------------------------------------
// Screen hand-overs (core/lmbas_handover.cpp; those between the program's
// screens are defined by the shell, shell/handovers.cpp)
// ---------------------------------------------------------------------------

// One screen gives way to another: the named forms are unloaded in order
// (the first one hidden before when hideFirst), then `prepare` runs and the
// target is shown modal. Returns when the target has been closed. Each step's
// error goes to the error policy; a skipped step lets the next one run.
void HandOver(const QStringList& unloadNames, const std::function<QWidget*()>& target,
              bool hideFirst = false, const std::function<void()>& prepare = {});

// The start-up's hand-overs. The connection-error dialogs are shown modal;
// Retry leaves through SwitchToLaunch*, which shows a new start-up form that
// carries on once the dialog has closed, so passes do not nest.
void SwitchToRetry();     // frmLaunch gives way to frmSvrConfig
void SwitchToRetryDDE();  // frmLaunch gives way to frmSvrDDE
void SwitchToLaunch();    // frmSvrConfig gives way to frmLaunch
void SwitchToLaunchDDE(); // frmSvrDDE gives way to frmLaunch

// The credit application's hand-overs. Its openers set the applicants first
// (frmCredit::Set_DBs); the way back is chosen by CallerForm.
void Go_BHPHToCredit();   // frmBHPH gives way to frmCredit
void Go_CreditToBHPH();   // frmCredit gives way to frmBHPH
void Go_CreditToSysDat(); // frmCredit gives way to frmSysData
void Go_CreditToDeals();  // frmCredit gives way to frmSearch
void Go_DealsToCredit();  // frmSearch gives way to frmCredit (CallerForm "frmSearch")
void SwitchToBilling();     // frmDeals and frmSearch give way to frmBilling
void SwitchBillingToDeal(); // frmBilling gives way to the deal editor on its current deal
void Go_SySDatToCredit(); // frmSysData and frmCustSelect give way to frmCredit (CallerForm "frmSysData")

// The main menu gives way to the credit-bureau request screen, loaded first.
void Go_MainToBureau();

} // namespace lmbas
