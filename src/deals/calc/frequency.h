#pragma once
#include <QDate>
#include <QString>
#include <optional>

// Payment frequencies, due dates and the small date and total rules of the finance
// page.
namespace deals {

// Days until the first payment that choosing a frequency proposes: 30, 7, 14, 14.
std::optional<int> daysUntilFirstPayment(const QString& frequency);

// Due date of the payment that lies `periods` periods after the first one, stepped
// by the calendar: weekly 7 days, biweekly 14 days, monthly the first date plus
// that many months (clamped to the month's end), semimonthly alternately 15 days
// after the previous due date and the first date plus whole months. Any other
// frequency steps Int(rateBasis / pmtsPerYear) days a period; with no payments a
// year there is no answer.
std::optional<QDate> dueDate(const QDate& first, int periods, const QString& frequency, int rateBasis,
                             int pmtsPerYear);

// Date of the last payment from the first one (lmbas::LastPaymentDate), for a
// frequency the finance page knows; any other text leaves the first date (and
// pmtsPerYear). `payments` is lowered by one in place when there is no balloon.
QDate LastPayment(const QDate& first, int& payments, const QString& frequency, double balloon, int rateBasis,
                  int& pmtsPerYear);

// Choosing a frequency: the proposed days until the first payment ("0" for an
// unknown text) and the term converted from the prior frequency (unchanged when the
// prior frequency is unknown, e.g. the first choice after the editor opens).
struct FrequencyChoice {
    QString daysTil;
    QString term;
};
FrequencyChoice chooseFrequency(const QString& chosen, const QString& priorFrequency, const QString& termText);

// First payment date: the delivery date plus the days until the first payment,
// "mm/dd/yyyy"; none when the delivery text is not a date.
std::optional<QString> firstPaymentDate(const QString& deliveryDate, const QString& daysTil);

// Follow-up date from the delivery date and "Days From Delivery"; none when the days
// box is empty or the delivery text is not a date.
std::optional<QString> followUpDate(const QString& deliveryDate, const QString& days);

// Warranty expiration: empty, or the delivery date plus the months when they are
// above 0 and the delivery text is a date.
QString warrantyExpiration(const QString& deliveryDate, const QString& months);

// Warranty price when the cost box is left: a price already entered stays; else the
// markup plus the cost when the markup is above 0, else "0".
QString warrantyPrice(const QString& price, const QString& cost, const QString& markup);

// "Total Cash" and "Net Trade" beside the boxes, "######0.00".
QString totalDown(const QString& cod, const QString& deposit);
QString netTrade(const QString& allowance, const QString& payoff1, const QString& payoff2);

// Caption and tool tip of the term box, by the balloon.
struct TermCaption {
    QString caption;
    QString toolTip;
};
TermCaption termCaption(const QString& balloon);

} // namespace deals
