/*
 * Converts between text, numbers and dates, and does calendar arithmetic. Val and the
 * CInt/CLng/CDbl conversions read numbers, Str and Format write them, and IsDate/CDate/CDateTime
 * read dates. Rounding for Format and RoundHalfAway goes through Decimal, a 15-significant-digit
 * decimal form of the double, with toDecimal, roundDecimal and splitDecimal applied in that order.
 * Format splits a pattern into sections, parseNumPattern turns one section into tokens and
 * formatSection renders them. Date patterns go through expandNamedDate and formatDateTime.
 * Non-finite or out-of-range numbers raise error 6, and CDbl raises 13 on text that is not
 * numeric.
 */
#include "platform/basic.h"

#include "platform/clock.h"
#include "platform/errorkit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace lm {

// ---------------------------------------------------------------------------
// Numbers from text

namespace {

// Only these four characters are skipped; other Unicode spaces end the number.
bool isSkippedBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Raises error 6 for infinity or NaN, so no such value leaves the conversions that use this.
double checkedFinite(double v)
{
    if (!std::isfinite(v))
        Raise(6);
    return v;
}

} // namespace

// Reads the longest number at the start of the text and ignores the rest. It never raises for text
// that is not a number. Example: "12abc" gives 12 and "abc" gives 0.
double Val(const QString& text)
{
    // Blanks are dropped wherever they are ("1 2" is 12): amounts typed with
    // a space for thousands still read as one number.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isSkippedBlank(c))
            s.append(c);

    // "&H" and "&O" (either case) start a hexadecimal or octal number. Any other letter after "&"
    // leaves the text to the decimal reader, which finds no digit and returns 0.
    if (s.size() >= 2 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        int base = 0;
        if (kind == u'H')
            base = 16;
        else if (kind == u'O')
            base = 8;
        if (base) {
            qint64 v = 0;
            int i = 2;
            // Reading stops at the first character that is not a digit of the base. Example:
            // "&H1G" is 1, and for octal "&O19" is 1.
            for (; i < s.size(); ++i) {
                const char16_t c = s[i].unicode();
                int d = -1;
                if (c >= u'0' && c <= u'9')
                    d = c - u'0';
                else if (c >= u'a' && c <= u'f')
                    d = 10 + (c - u'a');
                else if (c >= u'A' && c <= u'F')
                    d = 10 + (c - u'A');
                if (d < 0 || d >= base)
                    break;
                v = v * base + d;
                // A value beyond 32 bits raises error 6 at once rather than wrapping.
                if (v > 0xFFFFFFFFLL)
                    Raise(6);
            }
            // Up to four digits make a 16-bit value (&HFFFF is -1), more a
            // 32-bit one (&HFFFFFFFF is -1, &H10000 is 65536).
            const int count = i - 2;
            // Octal follows its own rule: up to six digits within 0x8000..0xFFFF wrap as 16 bits.
            // Example: &O177777 (65535) becomes -1.
            if (count <= 4 && base == 16 && v > 0x7FFF)
                v -= 0x10000;
            else if (count <= 6 && base == 8 && v > 0x7FFF && v <= 0xFFFF)
                v -= 0x10000;
            else if (v > 0x7FFFFFFFLL)
                v -= 0x100000000LL;
            return static_cast<double>(v);
        }
    }

    std::string num;
    int i = 0;
    const int n = s.size();
    // Only ASCII digits are taken. isDigit alone would also accept digits of other scripts, which
    // strtod could not read.
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
        num.push_back(static_cast<char>(s[i++].unicode()));
    bool digits = false;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        num.push_back(static_cast<char>(s[i++].unicode()));
        digits = true;
    }
    if (i < n && s[i] == u'.') {
        num.push_back('.');
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            num.push_back(static_cast<char>(s[i++].unicode()));
            digits = true;
        }
    }
    // A sign or a point with no digits, such as "-" or ".", gives 0.
    if (!digits)
        return 0.0;
    // "d" is accepted as the exponent letter like "e". An exponent letter with no digits after it
    // is dropped, so "1e" is 1.
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        int j = i + 1;
        std::string exp = "e";
        if (j < n && (s[j] == u'-' || s[j] == u'+'))
            exp.push_back(static_cast<char>(s[j++].unicode()));
        bool expDigits = false;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            exp.push_back(static_cast<char>(s[j++].unicode()));
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    // An exponent too large for a double, such as "1e999", yields infinity here and raises error
    // 6.
    const double v = std::strtod(num.c_str(), nullptr);
    return checkedFinite(v);
}

// ---------------------------------------------------------------------------
// Decimal form of a double: the digits of its 15-significant-digit decimal
// text, so binary fractions (2.675 held as 2.67499999...) round as written.

namespace {

// The value is 0.digits × 10^intDigits. Example: digits "2675" with intDigits 1 is 2.675, and
// digits "5" with intDigits -1 is 0.05.
struct Decimal {
    std::string digits; // no leading zeros; empty for zero
    int intDigits = 0;  // digits before the decimal point (may be <= 0 or > size)
    bool negative = false;
};

Decimal toDecimal(double v)
{
    Decimal d;
    // Negative zero is not flagged negative, so it never prints as "-0".
    d.negative = std::signbit(v) && v != 0.0;
    const double a = std::fabs(v);
    if (a == 0.0)
        return d;
    char buf[64];
    // "%.14e" writes 15 significant digits. Example: 2.675 becomes "2.67500000000000e+00": the
    // point is removed, trailing zeros are trimmed to "2675", and intDigits is 0 + 1.
    std::snprintf(buf, sizeof buf, "%.14e", a);
    // "d.dddddddddddddde+XX"
    std::string s(buf);
    const auto e = s.find('e');
    std::string mant = s.substr(0, e);
    const int exp = std::atoi(s.c_str() + e + 1);
    mant.erase(1, 1); // the point
    while (!mant.empty() && mant.back() == '0')
        mant.pop_back();
    d.digits = mant;
    d.intDigits = exp + 1;
    return d;
}

// Rounds half away from zero at `decimals` places after the point.
void roundDecimal(Decimal& d, int decimals)
{
    if (d.digits.empty())
        return;
    // keep is the number of digits left once rounded. Example: 2.675 to 2 places gives keep 3, the
    // dropped digit is '5', and "267" rounds up to "268", which is 2.68.
    const int keep = d.intDigits + decimals;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // A value below the first kept place becomes zero. Example: 0.001 to 0 places has intDigits
    // -2, so keep is -2. When keep is 0, such as 0.6 to 0 places, the code below rounds "" up to
    // "1" with intDigits 1, which is 1.
    if (keep < 0) {
        d.digits.clear();
        d.intDigits = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        // The carry runs through nines. Example: 9.96 to 1 place gives "99", which becomes "00"
        // and then gets a leading '1' with intDigits 2, that is 10.
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.intDigits;
        }
    }
    // Trailing zeros are trimmed so digits keeps its "no trailing zero" form. A result of zero
    // resets intDigits but keeps the sign flag, which callers check through digits.empty().
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.intDigits = 0;
}

// Integer digits (no leading zeros, "" for zero) and `decimals` fraction digits.
void splitDecimal(const Decimal& d, int decimals, std::string& intPart, std::string& fracPart)
{
    // Missing places are filled with '0'. Example: 0.05 (digits "5", intDigits -1) with 2 decimals
    // gives intPart "" and fracPart "05". The integer part is empty for values below 1.
    intPart.clear();
    fracPart.clear();
    const int n = static_cast<int>(d.digits.size());
    for (int i = 0; i < d.intDigits; ++i)
        intPart.push_back(i < n ? d.digits[i] : '0');
    for (int k = 0; k < decimals; ++k) {
        const int i = d.intDigits + k;
        fracPart.push_back(i >= 0 && i < n ? d.digits[i] : '0');
    }
}

double decimalToDouble(const Decimal& d)
{
    if (d.digits.empty())
        return 0.0;
    // Builds text such as "0.268e1" so strtod gives the nearest double to the decimal digits.
    std::string s = d.negative ? "-0." : "0.";
    s += d.digits;
    s += "e" + std::to_string(d.intDigits);
    return std::strtod(s.c_str(), nullptr);
}

// Shortest text: 15 significant digits, no trailing zeros, exponent form
// outside 1e-5..1e15, the text the data files and reports already hold.
QString plainNumber(double value, bool leadingZero)
{
    if (value == 0.0)
        return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(u'e');
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1); // "+16" / "-05"
        const QChar sign = exp[0];
        QString digits = exp.mid(1);
        // Exponent digits are trimmed to no fewer than two, so a three-digit "016" becomes "16"
        // while "05" and "100" stay as they are. Example: 1e16 prints as "1E+16".
        while (digits.size() > 2 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        if (digits.size() < 2)
            digits.prepend(u'0');
        s = mant + u'E' + sign + digits;
    }
    // Without the leading zero, "0.5" becomes ".5" and "-0.5" becomes "-.5".
    if (!leadingZero) {
        if (s.startsWith(QLatin1String("0.")))
            s.remove(0, 1);
        else if (s.startsWith(QLatin1String("-0.")))
            s.remove(1, 1);
    }
    return s;
}

} // namespace

double RoundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    // A value within a hundredth of a whole number of the last places kept
    // rounds to that number whatever its decimal form (below 1e12 of them
    // the 15 digits are off by under 0.005): no text needed.
    static constexpr double kPlaces[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    // Negative decimals, or more than 6, always take the decimal path. For those, roundDecimal
    // rounds to tens, hundreds and so on when decimals is negative.
    if (decimals >= 0 && decimals <= 6) {
        const double places = kPlaces[decimals];
        const double scaled = value * places;
        if (std::fabs(scaled) < 1e12) {
            const double whole = std::nearbyint(scaled);
            // Only values already at a whole number of the last places kept take this path.
            // Example: 2.675 × 100 is 267.4999..., which is 0.5 from 267, so it goes on to the
            // decimal form and gives 2.68. A halfway value such as 2.5 to 0 places also goes on,
            // and gives 3 rather than the 2 that nearbyint would give.
            if (std::fabs(scaled - whole) < 0.01)
                return whole == 0 ? 0.0 : whole / places;
        }
    }
    Decimal d = toDecimal(value);
    roundDecimal(d, decimals);
    return decimalToDouble(d);
}

// A non-negative value gets a leading space where a minus sign would stand, and no leading zero.
// Example: Str(0.5) is " .5", Str(-0.5) is "-.5" and Str(0) is " 0". Non-finite values raise error
// 6.
QString Str(double value)
{
    checkedFinite(value);
    const QString s = plainNumber(value, false);
    return value < 0 ? s : u' ' + s;
}

// The whole-number overload has no range check; it adds the same leading space for values that are
// not negative.
QString Str(std::int64_t value)
{
    const QString s = QString::number(value);
    return value < 0 ? s : u' ' + s;
}

// ---------------------------------------------------------------------------
// Whole numbers

namespace {

double bankersRound(double v)
{
    checkedFinite(v);
    // nearbyint follows the current floating-point rounding mode. The result -0 is turned into 0.
    double r = std::nearbyint(v); // default rounding mode: halves to even
    return r == 0.0 ? 0.0 : r;
}

} // namespace

// Rounds before checking the range, so CInt(2.5) is 2 and CInt(3.5) is 4. 32767.4 passes, while
// 32767.5 rounds to 32768 and raises error 6.
int CInt(double value)
{
    const double r = bankersRound(value);
    if (r < -32768.0 || r > 32767.0)
        Raise(6);
    return static_cast<int>(r);
}

std::int32_t CLng(double value)
{
    const double r = bankersRound(value);
    if (r < -2147483648.0 || r > 2147483647.0)
        Raise(6);
    return static_cast<std::int32_t>(r);
}

// The text overloads read through Val, so "12abc" gives 12 and "abc" gives 0 rather than raising.
int CInt(const QString& text) { return CInt(Val(text)); }
std::int32_t CLng(const QString& text) { return CLng(Val(text)); }

// Int rounds down and Fix toward zero: Int(-1.5) is -2 and Fix(-1.5) is -1.
double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

// ---------------------------------------------------------------------------
// Number patterns

namespace {

// frac is set on tokens that come after the pattern's point.
struct NumToken {
    enum Kind { Digit, Point, Literal } kind;
    QChar ch;      // '0' or '#' for Digit
    QString text;  // Literal
    bool frac = false;
};

// decimals counts digit places after the point and intPlaces those before it. percents counts '%'
// signs, each of which multiplies the value by 100.
struct NumPattern {
    std::vector<NumToken> tokens;
    int decimals = 0;
    int intPlaces = 0;
    int firstZero = -1; // index among integer places of the first '0'
    bool thousands = false;
    int percents = 0;
    bool hasPoint = false;
};

NumPattern parseNumPattern(const QString& p)
{
    NumPattern np;
    auto literal = [&](const QString& t) {
        if (!np.tokens.empty() && np.tokens.back().kind == NumToken::Literal)
            np.tokens.back().text += t;
        else
            np.tokens.push_back({NumToken::Literal, QChar(), t, np.hasPoint});
    };
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        // '0' places always print a digit, while '#' places print only digits the value has.
        if (c == u'0' || c == u'#') {
            np.tokens.push_back({NumToken::Digit, c, {}, np.hasPoint});
            if (np.hasPoint) {
                ++np.decimals;
            } else {
                // firstZero sets how many integer digits are forced. Example: "#,##0.00" has
                // intPlaces 4 and firstZero 3, so one digit is forced and 0.5 prints as "0.50".
                if (c == u'0' && np.firstZero < 0)
                    np.firstZero = np.intPlaces;
                ++np.intPlaces;
            }
        } else if (c == u'.' && !np.hasPoint) {
            np.hasPoint = true;
            np.tokens.push_back({NumToken::Point, QChar(), {}, true});
        } else if (c == u',' && !np.hasPoint) {
            // A comma among the integer places groups thousands.
            const bool before = np.intPlaces > 0;
            const bool after = i + 1 < p.size() && (p[i + 1] == u'#' || p[i + 1] == u'0');
            if (before && after)
                np.thousands = true;
            else
                literal(QStringLiteral(","));
        } else if (c == u'%') {
            ++np.percents;
            literal(QStringLiteral("%"));
        } else if (c == u'\\' && i + 1 < p.size()) {
            literal(QString(p[++i]));
        } else if (c == u'"') {
            // The text between double quotes is a literal. An unclosed quote runs to the end of
            // the pattern.
            const int end = p.indexOf(u'"', i + 1);
            const int stop = end < 0 ? p.size() : end;
            literal(p.mid(i + 1, stop - i - 1));
            i = stop;
        } else {
            literal(QString(c));
        }
    }
    return np;
}

// Puts a comma before every third digit from the right. Example: "1234567" gives "1,234,567".
QString group3(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Renders one section: scales for '%', rounds half away from zero to the section's decimals, then
// walks the tokens. The minus sign is written only when withSign is set.
QString formatSection(double value, const QString& section, bool withSign)
{
    const NumPattern np = parseNumPattern(section);
    double v = value;
    for (int k = 0; k < np.percents; ++k)
        v *= 100.0;
    Decimal d = toDecimal(v);
    roundDecimal(d, np.decimals);
    std::string ip, fp;
    splitDecimal(d, np.decimals, ip, fp);
    const QString intDigits = QString::fromStdString(ip);
    // The number of integer digits that print even when the value has none. It counts from the
    // first '0' to the point.
    const int forced = np.firstZero < 0 ? 0 : np.intPlaces - np.firstZero;

    // The integer block when thousands are grouped: rendered whole at the
    // first integer place.
    QString block;
    // Grouped digits are written whole at the first integer place; the remaining integer places
    // write nothing. Example: "#,##0" with 1234 writes "1,234".
    if (np.thousands) {
        QString digs = intDigits;
        while (digs.size() < forced)
            digs.prepend(u'0');
        block = group3(digs);
    }

    // Trailing '#' places of the fraction drop trailing zeros.
    int lastFrac = -1; // last fraction index that must be written
    {
        int k = 0;
        // lastFrac is the last fraction digit that must be written: the last '0' place, or the
        // last '#' place whose digit is not '0'. Example: "0.0#" with 1.5 gives fp "50" and
        // lastFrac 0, so it prints "1.5".
        for (const auto& t : np.tokens) {
            if (t.kind == NumToken::Digit && t.frac) {
                if (t.ch == u'0' || fp[k] != '0')
                    lastFrac = k;
                ++k;
            }
        }
    }

    QString out;
    int intIndex = 0;
    int fracIndex = 0;
    bool intWritten = np.intPlaces > 0 ? false : true;
    for (const auto& t : np.tokens) {
        switch (t.kind) {
        case NumToken::Literal:
            out += t.text;
            break;
        case NumToken::Point:
            if (np.intPlaces == 0 && !intWritten) {
                out += intDigits; // digits beyond the pattern still show
                intWritten = true;
            }
            out += u'.';
            break;
        case NumToken::Digit:
            if (!t.frac) {
                if (np.thousands) {
                    if (intIndex == 0)
                        out += block;
                } else {
                    // Without grouping, integer digits fill the places from the right. Digits
                    // beyond the places all print at the first place. Example: "00" with 123 gives
                    // "123", and "000" with 5 gives "005".
                    const int fromRight = np.intPlaces - 1 - intIndex;
                    const int n = intDigits.size();
                    if (intIndex == 0 && n > np.intPlaces)
                        out += intDigits.left(n - np.intPlaces);
                    if (fromRight < n)
                        out += intDigits[n - 1 - fromRight];
                    else if (fromRight < forced)
                        out += u'0';
                }
                ++intIndex;
            } else {
                if (fracIndex <= lastFrac)
                    out += QChar::fromLatin1(fp[fracIndex]);
                ++fracIndex;
            }
            break;
        }
    }
    if (!intWritten && np.intPlaces == 0)
        out = intDigits + out; // a pattern with no digit places at all
    // The sign follows the rounded value. Example: -0.001 with "0.00" prints "0.00" rather than
    // "-0.00".
    const bool isZero = d.digits.empty();
    if (withSign && d.negative && !isZero)
        out.prepend(u'-');
    return out;
}

QString namedNumberPattern(const QString& pattern, bool& found)
{
    found = true;
    // Names match regardless of case and surrounding blanks. Any other pattern comes back
    // unchanged.
    const QString p = pattern.trimmed().toLower();
    if (p == u"currency")
        return QStringLiteral("$#,##0.00;($#,##0.00)");
    if (p == u"fixed")
        return QStringLiteral("0.00");
    if (p == u"standard")
        return QStringLiteral("#,##0.00");
    if (p == u"percent")
        return QStringLiteral("0.00%");
    found = false;
    return pattern;
}

// Splits on ';' outside double quotes. An escaped character, including an escaped ';' or '"',
// stays with its backslash in the section and does not split or toggle quoting.
QStringList splitSections(const QString& pattern)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"')
            quoted = !quoted;
        if (c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (c == u';' && !quoted) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

} // namespace

QString Format(double value, const QString& pattern)
{
    checkedFinite(value);
    const QString lower = pattern.trimmed().toLower();
    // An empty pattern prints the 15-digit text with its leading zero: 0.5 gives "0.5". The
    // Yes/No, True/False and On/Off patterns test only for a value that is not zero.
    if (pattern.isEmpty() || lower == u"general number")
        return plainNumber(value, true);
    if (lower == u"yes/no")
        return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (lower == u"true/false")
        return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (lower == u"on/off")
        return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    bool named = false;
    const QString p = namedNumberPattern(pattern, named);
    const QStringList sections = splitSections(p);
    // With a single section, formatSection writes the minus sign itself.
    if (sections.size() == 1)
        return formatSection(value, sections[0], true);
    // Several sections: the rounded value picks positive, negative or zero.
    const QString& first = sections[0];
    const NumPattern np = parseNumPattern(first);
    double scaled = value;
    for (int k = 0; k < np.percents; ++k)
        scaled *= 100.0;
    // Zero is judged after rounding with the first section's percents and decimals. Example:
    // -0.004 with "0.00;(0.00);Zero" counts as zero and prints "Zero".
    const bool zero = RoundHalfAway(scaled, np.decimals) == 0.0;
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(0.0, sections[2], false);
    if (value < 0 && !zero) {
        // An empty negative section falls back to the first section with a minus sign.
        if (sections[1].isEmpty())
            return formatSection(value, first, true);
        // The negative section gets the magnitude, so its literals have to show the sign. Example:
        // "Currency" with -1234.5 gives "($1,234.50)".
        return formatSection(-value, sections[1], false);
    }
    // A zero with no third section prints through the first section with no sign.
    return formatSection(std::fabs(zero ? 0.0 : value), first, false);
}

// ---------------------------------------------------------------------------
// Date patterns

namespace {

const QLocale& english()
{
    // Day and month names are always US English, whatever the system locale.
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

QString expandNamedDate(const QString& pattern, const QDateTime& dt, bool hasTime)
{
    const QString p = pattern.trimmed().toLower();
    // "General Date" drops the clock time when there is none or when it is midnight.
    if (p == u"general date")
        return hasTime && dt.time() != QTime(0, 0) ? QStringLiteral("m/d/yyyy h:nn:ss AM/PM")
                                                   : QStringLiteral("m/d/yyyy");
    if (p == u"long date")
        return QStringLiteral("dddd, mmmm d, yyyy");
    if (p == u"medium date")
        return QStringLiteral("d-mmm-yy");
    if (p == u"short date")
        return QStringLiteral("m/d/yyyy");
    if (p == u"long time")
        return QStringLiteral("h:nn:ss AM/PM");
    if (p == u"medium time")
        return QStringLiteral("hh:nn AM/PM");
    if (p == u"short time")
        return QStringLiteral("hh:nn");
    return pattern;
}

// Counts a run of one letter in either case, so "MM" and "mm" are read alike.
int runLength(const QString& p, int i, QChar lowerCh)
{
    int n = 0;
    while (i + n < p.size() && p[i + n].toLower() == lowerCh)
        ++n;
    return n;
}

QString formatDateTime(const QDateTime& dt, const QString& patternIn, bool hasTime)
{
    // An invalid date formats as empty text.
    if (!dt.date().isValid())
        return {};
    const QString p = expandNamedDate(patternIn, dt, hasTime);
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QString lower = p.toLower();
    // A pattern that holds "am/pm" or "a/p" anywhere turns every hour field into a 12-hour one,
    // with hour 0 printing as 12.
    const bool twelveHour = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"));
    QString out;
    bool afterHour = false;
    for (int i = 0; i < p.size();) {
        const QChar c = p[i];
        const QChar lc = c.toLower();
        if (c == u'\\' && i + 1 < p.size()) {
            out += p[i + 1];
            i += 2;
            continue;
        }
        if (c == u'"') {
            const int end = p.indexOf(u'"', i + 1);
            const int stop = end < 0 ? p.size() : end;
            out += p.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The marker takes the case of its first letter: "AM/PM" gives "PM" and "am/pm" gives
        // "pm".
        if (lower.mid(i, 5) == u"am/pm") {
            const QString ampm = t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += c.isUpper() ? ampm : ampm.toLower();
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == u"a/p") {
            const QString ap = t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += c.isUpper() ? ap : ap.toLower();
            i += 3;
            continue;
        }
        // "d" is the day, "dd" the day with two digits, "ddd" the short weekday name and four or
        // more letters the full weekday name.
        if (lc == u'd') {
            const int n = runLength(p, i, u'd');
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += QStringLiteral("%1").arg(d.day(), 2, 10, QChar(u'0'));
            else if (n == 3)
                out += english().dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += english().dayName(d.dayOfWeek(), QLocale::LongFormat);
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'm') {
            const int n = runLength(p, i, u'm');
            // "m" or "mm" right after an hour field means minutes, as in "h:mm". "mmm" and longer
            // always name the month.
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QChar(u'0'));
            } else if (n == 1) {
                out += QString::number(d.month());
            } else if (n == 2) {
                out += QStringLiteral("%1").arg(d.month(), 2, 10, QChar(u'0'));
            } else if (n == 3) {
                out += english().monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += english().monthName(d.month(), QLocale::LongFormat);
            }
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'y') {
            const int n = runLength(p, i, u'y');
            // Three or more "y" give the four-digit year and "yy" the two-digit one. A single "y"
            // gives the day of the year: 5 March 2024 prints 65.
            if (n >= 3)
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
            else if (n == 2)
                out += QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar(u'0'));
            else
                out += QString::number(d.dayOfYear());
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'h') {
            const int n = runLength(p, i, u'h');
            int h = t.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : QStringLiteral("%1").arg(h, 2, 10, QChar(u'0'));
            i += n;
            afterHour = true;
            continue;
        }
        if (lc == u'n') {
            const int n = runLength(p, i, u'n');
            out += n == 1 ? QString::number(t.minute()) : QStringLiteral("%1").arg(t.minute(), 2, 10, QChar(u'0'));
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u's') {
            const int n = runLength(p, i, u's');
            out += n == 1 ? QString::number(t.second()) : QStringLiteral("%1").arg(t.second(), 2, 10, QChar(u'0'));
            i += n;
            afterHour = false;
            continue;
        }
        // Separators keep an hour's "m" meaning minutes across ":".
        if (c != u':' && c != u' ')
            afterHour = afterHour && c == u':';
        out += c;
        ++i;
    }
    return out;
}

bool isDatePattern(const QString& pattern)
{
    // A pattern counts as a date pattern when it is a named one, or when it has none of '0' and
    // '#' and holds at least one of the letters d, m, y, h, n or s.
    const QString p = pattern.trimmed().toLower();
    static const QStringList named = {QStringLiteral("general date"), QStringLiteral("long date"),
                                      QStringLiteral("medium date"), QStringLiteral("short date"),
                                      QStringLiteral("long time"), QStringLiteral("medium time"),
                                      QStringLiteral("short time")};
    if (named.contains(p))
        return true;
    if (p.contains(u'0') || p.contains(u'#'))
        return false;
    for (QChar c : p)
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's')
            return true;
    return false;
}

} // namespace

// The formats read only the fields, so the clock time is UTC: no zone is
// looked up (a local time asks the system for it on every value) and no day
// loses its midnight to a daylight-saving change.
QString Format(const QDate& date, const QString& pattern)
{
    return formatDateTime(QDateTime(date, QTime(0, 0), Qt::UTC), pattern, false);
}

QString Format(const QDateTime& dateTime, const QString& pattern)
{
    return formatDateTime(dateTime, pattern, true);
}

QString Format(const QTime& time, const QString& pattern)
{
    if (!time.isValid())
        return {};
    // A time on its own is formatted on the date 30 December 1899, so any date field in its
    // pattern prints that date.
    return formatDateTime(QDateTime(QDate(1899, 12, 30), time, Qt::UTC), pattern, true);
}

QString Format(const QVariant& value, const QString& pattern)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return Format(value.toDate(), pattern);
    case QMetaType::QDateTime:
        return Format(value.toDateTime(), pattern);
    case QMetaType::QTime:
        return Format(value.toTime(), pattern);
    case QMetaType::Bool:
        // True formats as -1 and False as 0. Example: True with "0" prints "-1", and with "Yes/No"
        // prints "Yes".
        return Format(value.toBool() ? -1.0 : 0.0, pattern);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Format(value.toDouble(), pattern);
    default:
        // Any other type is formatted from its text.
        return FormatText(value.toString(), pattern);
    }
}

QString FormatText(const QString& text, const QString& pattern)
{
    // An empty pattern returns the text as it is. Text that does not parse as a date under a date
    // pattern, or is not numeric under any other pattern, is also returned unchanged.
    if (pattern.isEmpty())
        return text;
    if (isDatePattern(pattern)) {
        const QDateTime dt = CDateTime(text);
        if (dt.isValid())
            return Format(dt, pattern);
        return text;
    }
    if (IsNumeric(text))
        return Format(CDbl(text), pattern);
    return text;
}

// ---------------------------------------------------------------------------
// Numeric texts

namespace {

// Parses the forms a numeric text may take; false when it is not one.
bool parseNumeric(const QString& textIn, double& out)
{
    QString s = textIn.trimmed();
    if (s.isEmpty())
        return false;
    bool negative = false;
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = s[1].toUpper() == u'H' ? 16 : 8;
        bool ok = false;
        // Hexadecimal and octal texts must have at least one digit after the prefix: "&H" alone is
        // not numeric.
        const qint64 v = s.mid(2).toLongLong(&ok, base);
        if (!ok || s.size() < 3)
            return false;
        out = static_cast<double>(negative ? -v : v);
        return true;
    }
    // A sign can stand at one end only. A minus after "$" also counts, so "-$5" and "$-5" both
    // read -5.
    if (!negative && (s.startsWith(u'-') || s.startsWith(u'+'))) {
        negative = s.startsWith(u'-');
        s = s.mid(1).trimmed();
    } else if (!negative && (s.endsWith(u'-') || s.endsWith(u'+'))) {
        negative = s.endsWith(u'-');
        s.chop(1);
        s = s.trimmed();
    }
    if (s.startsWith(u'$'))
        s = s.mid(1).trimmed();
    if (!negative && s.startsWith(u'-')) {
        negative = true;
        s = s.mid(1);
    }
    static const QRegularExpression re(QStringLiteral(
        R"(^(?:(\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d*))?|\.(\d+))(?:[eEdD]([+-]?\d+))?$)"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    QString plain = m.captured(1).remove(u',');
    if (m.capturedStart(3) >= 0)
        plain = QStringLiteral("0.") + m.captured(3);
    else if (m.capturedStart(2) >= 0 && !m.captured(2).isEmpty())
        plain += u'.' + m.captured(2);
    if (m.capturedStart(4) >= 0)
        plain += u'e' + m.captured(4);
    bool ok = false;
    double v = plain.toDouble(&ok);
    // A text whose value overflows a double, such as "1e999", is not numeric.
    if (!ok || !std::isfinite(v))
        return false;
    out = negative ? -v : v;
    return true;
}

} // namespace

bool IsNumeric(const QString& text)
{
    double v;
    return parseNumeric(text, v);
}

// Unlike Val, which returns 0, CDbl raises error 13 on text that is not numeric.
double CDbl(const QString& text)
{
    double v = 0;
    if (!parseNumeric(text, v))
        Raise(13);
    return v;
}

// ---------------------------------------------------------------------------
// Dates in text

namespace {

// One- and two-digit years 00 to 29 fall in the 2000s and 30 to 99 in the 1900s: "29" is 2029,
// "30" is 1930 and "5" is 2005. Longer years are taken as written.
int expandYear(const QString& y)
{
    const int v = y.toInt();
    if (y.size() <= 2)
        return v < 30 ? 2000 + v : 1900 + v;
    return v;
}

// A month name needs at least three letters and may be any prefix of the full name, or its first
// three letters with a point. Example: "mar" and "sept" give 3 and 9, "sep." gives 9, and "ma"
// gives 0.
int monthOfName(const QString& name)
{
    const QString n = name.toLower();
    if (n.size() < 3)
        return 0;
    for (int m = 1; m <= 12; ++m) {
        const QString full = english().monthName(m, QLocale::LongFormat).toLower();
        if (full.startsWith(n) || (n.size() > 3 && n == full.left(3) + u'.'))
            return m;
        if (n == full.left(3) || n == full.left(3) + u'.')
            return m;
    }
    return 0;
}

// Empty text is midnight. Seconds and a trailing fraction are optional, and the fraction is
// ignored. With an A/P or AM/PM marker the hour must be 1 to 12: "12:30 AM" is 00:30. A time
// without a colon fails.
bool parseTime(const QString& s, QTime& t)
{
    if (s.isEmpty()) {
        t = QTime(0, 0);
        return true;
    }
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d+)?\s*([AaPp][Mm]?)?$)"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int se = m.capturedStart(3) >= 0 ? m.captured(3).toInt() : 0;
    const QString ap = m.captured(4).toUpper();
    if (!ap.isEmpty()) {
        if (h < 1 || h > 12)
            return false;
        if (ap.startsWith(u'P') && h != 12)
            h += 12;
        if (ap.startsWith(u'A') && h == 12)
            h = 0;
    }
    t = QTime(h, mi, se);
    return t.isValid();
}

// Forms are tried in this order: year first ("2024-03-05"), month first ("3/5/24" is 5 March
// 2024), "March 5, 2024", "5-Mar-24", month and day alone, and a leading weekday name. Any text
// after the date must be a time for the date to count.
QDateTime parseDateTime(const QString& textIn)
{
    const QString s = textIn.trimmed();
    if (s.isEmpty())
        return {};
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T]+(.*))?$)"));
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})[/-](\d{1,2})[/-](\d{4}|\d{1,2})(?:\s+(.*))?$)"));
    static const QRegularExpression md(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})(?:\s+(.*))?$)"));
    static const QRegularExpression named1(
        QStringLiteral(R"(^([A-Za-z]+\.?)\s+(\d{1,2}),?\s+(\d{4}|\d{2})(?:\s+(.*))?$)"));
    static const QRegularExpression named2(
        QStringLiteral(R"(^(\d{1,2})[-\s]([A-Za-z]+\.?)[-\s,]+(\d{4}|\d{2})(?:\s+(.*))?$)"));
    static const QRegularExpression weekday(QStringLiteral(R"(^[A-Za-z]+,\s+(.*)$)"));

    int y = 0, mo = 0, d = 0;
    QString rest;
    QRegularExpressionMatch m;
    if ((m = iso.match(s)).hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
        rest = m.captured(4);
    } else if ((m = us.match(s)).hasMatch()) {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = expandYear(m.captured(3));
        rest = m.captured(4);
    } else if ((m = named1.match(s)).hasMatch()) {
        mo = monthOfName(m.captured(1));
        d = m.captured(2).toInt();
        y = expandYear(m.captured(3));
        rest = m.captured(4);
    } else if ((m = named2.match(s)).hasMatch()) {
        d = m.captured(1).toInt();
        mo = monthOfName(m.captured(2));
        y = expandYear(m.captured(3));
        rest = m.captured(4);
    } else if ((m = md.match(s)).hasMatch()) {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        // A month and day alone take the year from Today().
        y = Today().year();
        rest = m.captured(3);
    } else if ((m = weekday.match(s)).hasMatch()) {
        // "Tuesday, March 5, 2024": the weekday name is only a label.
        return parseDateTime(m.captured(1));
    } else {
        return {};
    }
    // Years below 100 are refused. Only the year-first form can give one, as in "0050-01-01".
    if (y < 100 || y > 9999)
        return {};
    const QDate date(y, mo, d);
    if (!date.isValid())
        return {};
    QTime t;
    if (!parseTime(rest.trimmed(), t))
        return {};
    return QDateTime(date, t);
}

} // namespace

bool IsDate(const QString& text) { return parseDateTime(text).isValid(); }

// Text that is not a date gives an invalid QDate rather than raising.
QDate CDate(const QString& text)
{
    const QDateTime dt = parseDateTime(text);
    return dt.isValid() ? dt.date() : QDate();
}

QDateTime CDateTime(const QString& text) { return parseDateTime(text); }

// ---------------------------------------------------------------------------
// Date arithmetic

QDate AddMonths(const QDate& date, int months)
{
    if (!date.isValid())
        return {};
    return date.addMonths(months); // Qt clamps the day to the month's end
}

// A year is twelve months, so 29 February 2024 plus one year gives 28 February 2025.
QDate AddYears(const QDate& date, int years) { return AddMonths(date, years * 12); }

std::int64_t DateDiffDays(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return from.daysTo(to);
}

// Counts month boundaries and ignores the days: 31 January to 1 February is 1 month. An invalid
// date on either side gives 0.
int DateDiffMonths(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return (to.year() - from.year()) * 12 + (to.month() - from.month());
}

// Counts calendar-year boundaries only: 31 December 2023 to 1 January 2024 is 1.
int DateDiffYears(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    return to.year() - from.year();
}

} // namespace lm
