#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>

// The value rules the programs were written against, in one place: reading a
// number from text, writing it back, rounding to whole numbers, the Format
// patterns and the date helpers.
namespace lm {

// The number formed by the leading characters of the text: blanks, tabs and
// line feeds are skipped anywhere, then an optional sign, digits with one
// decimal point and an optional exponent (E or D); "&H"/"&O" read hex/octal.
// 0 when the text does not begin with a number. Too large a number raises 6.
// "&H" with up to four digits reads a 16-bit value (&HFFFF is -1).
double Val(const QString& text);

// The number-to-text form: a leading blank when not negative, no leading zero
// before the decimal point, no trailing zeros, at most 15 significant digits
// (0.75 -> " .75", -0.5 -> "-.5", 1234 -> " 1234", 1e16 -> " 1E+16").
QString Str(double value);
QString Str(std::int64_t value);
inline QString Str(int value) { return Str(static_cast<std::int64_t>(value)); }

// Rounded to the nearest whole number, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4). CInt raises 6 "Overflow" outside -32768..32767, CLng outside the
// 32-bit range. The text forms read Val first.
int CInt(double value);
std::int32_t CLng(double value);
int CInt(const QString& text);
std::int32_t CLng(const QString& text);

// The whole part: Int rounds down (-1.5 -> -2), Fix towards zero (-1.5 -> -1).
double Int(double value);
double Fix(double value);

// Rounds to `decimals` places, halves away from zero, on the value's decimal
// form with 15 significant digits (so 2.675 -> 2.68 and 1.005 -> 1.01), as the
// Format patterns round.
double RoundHalfAway(double value, int decimals);

// Number patterns: '0' a digit or zero, '#' a digit or nothing, '.' the
// decimal point, ',' between digit places groups thousands, '%' multiplies by
// 100, '\x' and "..." are literals, other characters are literals; up to four
// sections "positive;negative;zero" (a missing negative section puts "-" in
// front). Named patterns: "General Number", "Currency", "Fixed", "Standard",
// "Percent", "Yes/No", "True/False", "On/Off". An empty pattern writes the
// number as Str does but without the leading blank and with a leading zero
// ("0.75"). Rounding is RoundHalfAway at the pattern's decimals; a result that
// rounds to zero carries no minus sign.
QString Format(double value, const QString& pattern = {});

// Date patterns (case-insensitive): d dd ddd dddd, m mm mmm mmmm, yy yyyy,
// h hh, n nn (minutes; m/mm right after an hour also means minutes), s ss,
// AM/PM am/pm A/P, "/" and ":" literal, other characters literal.
// Named: "General Date", "Long Date", "Medium Date", "Short Date",
// "Long Time", "Medium Time", "Short Time". An invalid date gives "".
QString Format(const QDate& date, const QString& pattern);
QString Format(const QDateTime& dateTime, const QString& pattern);
QString Format(const QTime& time, const QString& pattern);

// A database or control value: null gives "", numbers and dates use their
// patterns, text goes through FormatText.
QString Format(const QVariant& value, const QString& pattern);

// Formats a text: a date text with a date pattern is formatted as a date, a
// numeric text with a number pattern as its number ("5551234567" with
// "(###)-###-####" -> "(555)-123-4567"); any other text comes back unchanged.
QString FormatText(const QString& text, const QString& pattern);

// True when the whole text (trimmed) is a number: optional sign, "$",
// thousands commas, digits, decimal point, exponent, or "(...)" negative.
bool IsNumeric(const QString& text);
// The number of a numeric text (IsNumeric); raises 13 "Type mismatch" otherwise.
double CDbl(const QString& text);

// Dates in text: m/d/yyyy, mm/dd/yyyy, m/d/yy (00-29 -> 20xx, 30-99 -> 19xx),
// m-d-yyyy, ISO yyyy-mm-dd, any of them optionally followed by a time
// (hh:mm[:ss] [AM|PM]); month names ("January 5, 2024", "5-Jan-2024").
bool IsDate(const QString& text);
// The date of a text, or an invalid QDate when it is not a date.
QDate CDate(const QString& text);
// Date and time of a text (time 00:00:00 when it has none); invalid when none.
QDateTime CDateTime(const QString& text);

// Adds months, clamping the day to the end of the target month
// (Jan 31 + 1 month -> Feb 28/29).
QDate AddMonths(const QDate& date, int months);
QDate AddYears(const QDate& date, int years);
// Calendar-day difference to - from (negative when `to` is earlier).
std::int64_t DateDiffDays(const QDate& from, const QDate& to);
// Month boundaries crossed from `from` to `to` (day of month ignored).
int DateDiffMonths(const QDate& from, const QDate& to);
// Year boundaries crossed (Dec 31 -> Jan 1 counts 1).
int DateDiffYears(const QDate& from, const QDate& to);

// True/False as the programs hold them in memory (-1/0).
constexpr int vbTrue = -1;
constexpr int vbFalse = 0;
inline int BoolToInt(bool b) { return b ? vbTrue : vbFalse; }

} // namespace lm
