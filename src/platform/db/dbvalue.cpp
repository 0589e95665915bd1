/*
 * Converts values between the screens' QVariants and SQLite. toStorage shapes a value to a field's
 * type before a write, bindValue puts the shaped value into a statement, and columnValue turns a
 * read cell back into a QVariant by the field's type. parseDeclaredType and declaredTypeText
 * translate between a column's declared type text and the type numbers, so a column made from a
 * number reads back as the same type. Dates travel as ISO text, and Yes/No values travel as -1 and
 * 0 both ways.
 */
#include "platform/db/dbvalue.h"
#include "platform/db/dberror.h"
#include "platform/currency.h"
#include "platform/truthtext.h"

#include <sqlite3.h>
#include <cctype>
#include <cmath>
#include <cstring>

namespace lm {

namespace {

// Compares [begin, end) with `word`, ignoring case. `word` must be in capitals, since only the
// span is upper-cased. A span of another length never matches.
bool wordIs(const char* begin, const char* end, const char* word)
{
    const size_t n = std::strlen(word);
    if (size_t(end - begin) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(begin[i])) != word[i])
            return false;
    return true;
}

// Reads exactly n characters as a decimal number, or returns -1 at the first non-digit, so callers
// test for a negative result.
int parseDigits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" (a 'T' separator is accepted too).
QVariant parseIsoDate(const char* s, int len)
{
    if (len < 10 || s[4] != '-' || s[7] != '-')
        return {};
    const int y = parseDigits(s, 4), m = parseDigits(s + 5, 2), d = parseDigits(s + 8, 2);
    const QDate date(y, m, d);
    // A failed digit parse, a month of 13 or a day past the month's end gives an empty QVariant.
    if (y < 0 || m < 0 || d < 0 || !date.isValid())
        return {};
    if (len == 10)
        return date;
    // A time needs at least 19 bytes, and anything past the seconds is not read. A length from 11
    // to 18 gives an empty QVariant.
    if (len >= 19 && (s[10] == ' ' || s[10] == 'T') && s[13] == ':' && s[16] == ':') {
        const QTime time(parseDigits(s + 11, 2), parseDigits(s + 14, 2), parseDigits(s + 17, 2));
        if (time.isValid())
            return QDateTime(date, time);
    }
    return {};
}

bool isTextType(int type) { return type == dbText || type == dbMemo; }
bool isWholeType(int type) { return type == dbBoolean || type == dbInteger || type == dbLong; }

// Gives an int where the value fits and a qlonglong beyond that.
QVariant wholeValue(qint64 v)
{
    if (v >= INT_MIN && v <= INT_MAX)
        return QVariant(int(v));
    return QVariant(qlonglong(v));
}

[[noreturn]] void conversionError()
{
    throwDbError(dbErrConversion, QStringLiteral("Data type conversion error."));
}

// Text typed or read from a file, as a date: ISO first, then the month/day/year
// form the screens show.
QVariant dateFromText(const QString& text)
{
    const QString t = text.trimmed();
    const QByteArray utf8 = t.toUtf8();
    QVariant v = parseIsoDate(utf8.constData(), int(utf8.size()));
    if (v.isValid())
        return v;
    // The formats are tried in order, and the first valid parse wins. Those with an hour give a
    // QDateTime, the rest a QDate.
    for (const char* fmt : {"M/d/yyyy", "M/d/yyyy H:mm:ss", "M/d/yyyy h:mm:ss AP", "M/d/yy"}) {
        const QString f = QString::fromLatin1(fmt);
        if (f.contains(QLatin1Char('H')) || f.contains(QLatin1Char('h'))) {
            const QDateTime dt = QDateTime::fromString(t, f);
            if (dt.isValid())
                return dt;
        } else {
            QDate d = QDate::fromString(t, f);
            if (d.isValid()) {
                // A two-digit year that the parse puts before 1930 moves on a century, so one read
                // as 1929 becomes 2029 while 30 stays 1930.
                if (f.endsWith(QLatin1String("yy")) && !f.endsWith(QLatin1String("yyyy")) && d.year() < 1930)
                    d = d.addYears(100);
                return d;
            }
        }
    }
    return {};
}

} // namespace

DeclaredType parseDeclaredType(const char* decl)
{
    DeclaredType t;
    if (!decl || !*decl)
        return t;
    // Leading spaces are skipped, and the type word ends at a space or '('. An optional NOTEMPTY
    // before it only clears the zero-length allowance of text types.
    const char* p = decl;
    while (*p == ' ')
        ++p;
    const char* wordEnd = p;
    while (*wordEnd && *wordEnd != ' ' && *wordEnd != '(')
        ++wordEnd;
    bool notEmpty = false;
    if (wordIs(p, wordEnd, "NOTEMPTY")) {
        notEmpty = true;
        p = wordEnd;
        while (*p == ' ')
            ++p;
        wordEnd = p;
        while (*wordEnd && *wordEnd != ' ' && *wordEnd != '(')
            ++wordEnd;
    }
    // The size comes from the first '(' after the word, but only text types keep it; every other
    // type sets its own fixed size. 'NOTEMPTY VARCHAR(40)' gives dbText, 40, false, and 'TEXT'
    // gives dbText, 255, true.
    const char* paren = std::strchr(wordEnd, '(');
    if (paren)
        t.size = std::atoi(paren + 1);

    if (wordIs(p, wordEnd, "YESNO") || wordIs(p, wordEnd, "BIT") || wordIs(p, wordEnd, "BOOLEAN"))
        t = {dbBoolean, 1, false};
    else if (wordIs(p, wordEnd, "SMALLINT") || wordIs(p, wordEnd, "SHORT"))
        t = {dbInteger, 2, false};
    else if (wordIs(p, wordEnd, "LONG") || wordIs(p, wordEnd, "INTEGER") || wordIs(p, wordEnd, "INT") || wordIs(p, wordEnd, "COUNTER"))
        t = {dbLong, 4, false};
    else if (wordIs(p, wordEnd, "CURRENCY") || wordIs(p, wordEnd, "MONEY"))
        t = {dbCurrency, 8, false};
    else if (wordIs(p, wordEnd, "SINGLE"))
        t = {dbSingle, 4, false};
    else if (wordIs(p, wordEnd, "DOUBLE") || wordIs(p, wordEnd, "REAL") || wordIs(p, wordEnd, "FLOAT"))
        t = {dbDouble, 8, false};
    else if (wordIs(p, wordEnd, "DATETIME") || wordIs(p, wordEnd, "DATE"))
        t = {dbDate, 8, false};
    else if (wordIs(p, wordEnd, "VARCHAR") || wordIs(p, wordEnd, "TEXT") || wordIs(p, wordEnd, "CHAR"))
        t = {dbText, t.size > 0 ? t.size : 255, !notEmpty};
    else if (wordIs(p, wordEnd, "LONGTEXT"))
        t = {dbMemo, 0, !notEmpty};
    else if (wordIs(p, wordEnd, "BLOB") || wordIs(p, wordEnd, "LONGBINARY"))
        t = {dbLongBinary, 0, false};
    else
        t = {};
    return t;
}

// The inverse of parseDeclaredType: each text returned parses back to the same type. NOTEMPTY is
// written only for text and memo fields that refuse empty text.
QString declaredTypeText(int type, int size, bool allowZeroLength)
{
    const QString prefix = allowZeroLength ? QString() : QStringLiteral("NOTEMPTY ");
    switch (type) {
    case dbBoolean: return QStringLiteral("YESNO");
    case dbInteger: return QStringLiteral("SMALLINT");
    case dbLong: return QStringLiteral("INTEGER");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("SINGLE");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    case dbText: return prefix + QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 255);
    case dbMemo: return prefix + QStringLiteral("LONGTEXT");
    case dbLongBinary: return QStringLiteral("BLOB");
    default: return QString();
    }
}

double roundCurrency(double value)
{
    // Halves to even at the fourth decimal, as money conversions round.
    return Currency::fromDouble(value).toDouble();
}

QString isoText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// A time of exactly midnight is written as a bare date, which parseIsoDate reads back as a QDate
// rather than a QDateTime.
QString isoText(const QDateTime& dateTime)
{
    if (dateTime.time() == QTime(0, 0))
        return isoText(dateTime.date());
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant toStorage(const QVariant& value, int type)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int id = value.metaType().id();
    const bool isText = id == QMetaType::QString;
    // Blank text for a non-text field is stored as Null, so an emptied number or date box clears
    // the field instead of failing conversion.
    if (isText && !isTextType(type) && value.toString().trimmed().isEmpty())
        return {};
    switch (type) {
    case dbBoolean: {
        if (id == QMetaType::Bool)
            return value.toBool() ? -1 : 0;
        if (isText) {
            const std::optional<bool> on = TruthOfText(value.toString());
            if (!on)
                conversionError();
            return *on ? -1 : 0;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            conversionError();
        return d != 0 ? -1 : 0;
    }
    case dbInteger:
    case dbLong: {
        bool ok = false;
        // Text is trimmed and parsed as a double first, so '2.5' stores 2 and '3.5' stores 4.
        const double d = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            conversionError();
        // Whole-number fields take the value rounded half to even.
        return wholeValue(qint64(std::nearbyint(d)));
    }
    case dbCurrency:
    case dbSingle:
    case dbDouble: {
        if (value.metaType() == QMetaType::fromType<Currency>())
            return value.value<Currency>().toDouble();
        bool ok = false;
        double d = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            conversionError();
        // Currency is rounded to four decimals. Single is narrowed through float, so the stored
        // double carries only the precision a Single keeps.
        if (type == dbCurrency)
            d = roundCurrency(d);
        else if (type == dbSingle)
            d = double(float(d));
        return d;
    }
    case dbDate: {
        if (id == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(value.toDate()) : QVariant();
        if (id == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid())
                return {};
            // A midnight QDateTime is stored as its QDate, so it binds as a bare ISO date.
            return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
        }
        if (isText) {
            QVariant v = dateFromText(value.toString());
            if (!v.isValid())
                conversionError();
            return v;
        }
        conversionError();
    }
    case dbText:
    case dbMemo:
        // Text fields take dates in the month/day/year form the screens show, and truth values as
        // the words True and False.
        if (id == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("M/d/yyyy"));
        if (id == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return value.toString();
    default:
        return value;
    }
}

// Binds by the QVariant's own type, not the field's, so the value should already be shaped by
// toStorage. Text and blobs are bound with SQLITE_TRANSIENT, which makes SQLite copy the bytes;
// the buffers are locals that are gone on return.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, qint64(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDate: {
        const QByteArray t = isoText(value.toDate()).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = isoText(value.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QString: {
        const QString s = value.toString();
        // The length is in bytes: UTF-16 code units times two.
        sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    // Types outside the switch try Currency, then any conversion to double, and only then fall
    // back to their text.
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        sqlite3_bind_double(stmt, index, value.value<Currency>().toDouble());
        return;
    }
    if (value.canConvert<double>()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok) {
            sqlite3_bind_double(stmt, index, d);
            return;
        }
    }
    const QString s = value.toString();
    sqlite3_bind_text16(stmt, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

// Picks the QVariant by both the cell's SQLite storage class and the field's declared type, since
// a cell may hold a class other than the declared one.
QVariant columnValue(sqlite3_stmt* stmt, int col, int type)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, col);
        switch (type) {
        case dbCurrency:
        case dbSingle:
        case dbDouble:
            return double(v);
        case dbText:
        case dbMemo:
            return QString::number(v);
        case dbBoolean:
        case dbInteger:
        case dbLong:
            return wholeValue(v);
        default:
            return qlonglong(v);
        }
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, col);
        if (isTextType(type))
            return QString::number(d, 'g', 15);
        // A whole-number field holding an integral float comes back as int, so 7.0 reads as 7.
        // Values of 2e9 or more, or with a fraction, stay double.
        if (isWholeType(type) && d == std::floor(d) && std::fabs(d) < 2e9)
            return int(d);
        return d;
    }
    case SQLITE_TEXT: {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        const int len = sqlite3_column_bytes(stmt, col);
        // Date fields held as ISO text become QDate or QDateTime. Text that does not parse comes
        // back as a string.
        if (type == dbDate) {
            QVariant d = parseIsoDate(s, len);
            if (d.isValid())
                return d;
        }
        return QString::fromUtf8(s, len);
    }
    default:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col));
    }
}

} // namespace lm
