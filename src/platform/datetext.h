#pragma once
// A plain text box that holds a date: the date is kept as the text
// "MM/DD/YYYY", or the box is empty. It takes a date typed like every other
// date box (MMDDYYYY with or without the slashes, typed over the whole text
// however the box was entered). Only what the user typed is judged: on
// leaving the box a typed date is written in the box's text form, and a
// typed text that is no date is refused (a beep, a message naming the box,
// the focus back with the text kept and selected). An empty box is allowed.
#include <QDate>
#include <QString>

class QLineEdit;
class QWidget;

namespace lm {

// Makes `box` hold a date; `caption` names it in the refusal. Attaching twice is harmless.
void HoldDates(QLineEdit* box, const QString& caption);
// Whether `box` holds a date.
bool HoldsDates(const QWidget* box);
// The date `box` holds: the date of its text, with or without slashes; an
// invalid date when it is empty or no date.
QDate DateIn(const QLineEdit* box);
// The message a box's typed text gets; empty when the box may be used.
QString DateRefusal(const QLineEdit* box);
// Tells a refused text in place and returns false; true when the box may be used.
bool CheckDate(QLineEdit* box);
// Every box under `within` that holds a date: false, the first refused one
// told, when any of them may not be used.
bool DatesAcceptable(const QWidget* within);

// Shows the pages of the tab controls `box` lies on.
void BringIntoView(QWidget* box);

} // namespace lm
