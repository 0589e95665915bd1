/*
 * Turns a calculation typed in a report definition into the text of one SQL expression by
 * recursive descent. CalcSql builds a CalcParser over the text, the field resolver and the print
 * date; parse reads a sum, a sum reads products, a product reads factors, and each returns its SQL
 * while moving the shared position i forward. Field references become the column SQL the resolver
 * gives. Bad syntax, unknown fields and leftover text throw FormulaError with the position where
 * reading stopped.
 */
#include "platform/report/calc.h"

namespace lm::report {
namespace {

class CalcParser {
public:
    // Only references to the text and the resolver are kept, so the parser must not outlive them;
    // CalcSql uses it as a temporary within one call.
    CalcParser(const QString& s, const FieldResolver& r, const QDate& d) : src(s), resolve(r), today(d) {}

    QString parse()
    {
        const QString sql = sum();
        skipSpace();
        // Text left after the whole sum, as in "1 2", fails at the position of the "2".
        if (i < src.size())
            fail(QStringLiteral("Unexpected text in the calculation"));
        return sql;
    }

private:
    // The error carries i as it stands at the failure, pointing into the source text.
    [[noreturn]] void fail(const QString& message) const { throw FormulaError(message, int(i)); }

    void skipSpace()
    {
        while (i < src.size() && src[i].isSpace())
            ++i;
    }

    // Space is skipped before every test, so operators and commas may be spaced freely.
    bool take(QChar c)
    {
        skipSpace();
        if (i < src.size() && src[i] == c) {
            ++i;
            return true;
        }
        return false;
    }

    // The loop keeps left-to-right order, so "a - b - c" stays "a - b - c", and products bind
    // tighter because each operand is read by product.
    QString sum()
    {
        QString sql = product();
        for (;;) {
            if (take(u'+'))
                sql += QStringLiteral(" + ") + product();
            else if (take(u'-'))
                sql += QStringLiteral(" - ") + product();
            else
                return sql;
        }
    }

    QString product()
    {
        QString sql = factor();
        for (;;) {
            if (take(u'*'))
                sql += QStringLiteral(" * ") + factor();
            else if (take(u'/'))
                // Nothing divided by 0; whole numbers divide as amounts do (SQLite would cut 8000 / 36 to 222).
                sql = QStringLiteral("(CAST(%1 AS REAL) / nullif(%2, 0))").arg(sql, factor());
            else
                return sql;
        }
    }

    // Called with i on the '{'. The table runs to the first '.' and the name to the first '}',
    // both trimmed: "{ Inventory . ACV }" gives "Inventory" and "ACV", and "{A.B.C}" gives table
    // "A" and name "B.C".
    QString field(bool asNumber)
    {
        const qsizetype close = src.indexOf(u'}', i);
        const qsizetype dot = src.indexOf(u'.', i);
        if (close < 0 || dot < 0 || dot > close)
            fail(QStringLiteral("A field reference must read {Table.Field}"));
        const QString table = src.mid(i + 1, dot - i - 1).trimmed();
        const QString name = src.mid(dot + 1, close - dot - 1).trimmed();
        const auto col = resolve(table, name);
        // A resolver answer with empty SQL counts as an unknown field.
        if (!col || !col->sql.size())
            fail(QStringLiteral("The calculation reads {%1.%2}, which the report does not read").arg(table, name));
        i = close + 1;
        // In arithmetic an empty field reads as 0 through coalesce; days asks for the raw column
        // so an empty date stays NULL.
        return asNumber ? QStringLiteral("coalesce(%1, 0)").arg(col->sql) : col->sql;
    }

    // Digits and dots only, so "1.2.3" fails as a bad number; output keeps 15 significant digits,
    // so ".5" becomes "0.5".
    QString number()
    {
        const qsizetype start = i;
        while (i < src.size() && (src[i].isDigit() || src[i] == u'.'))
            ++i;
        bool ok = false;
        const double v = src.mid(start, i - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Bad number"));
        return QString::number(v, 'g', 15);
    }

    // Letters only, lower-cased, so "IIF(" and "iif(" are the same; text starting with a sign such
    // as '*' gives an empty word and fails as an unknown word.
    QString word()
    {
        const qsizetype start = i;
        while (i < src.size() && src[i].isLetter())
            ++i;
        return src.mid(start, i - start).toLower();
    }

    QString factor()
    {
        skipSpace();
        if (i >= src.size())
            fail(QStringLiteral("A value is missing"));
        const QChar c = src[i];
        if (c == u'(') {
            ++i;
            const QString inner = sum();
            if (!take(u')'))
                fail(QStringLiteral("Missing )"));
            return u'(' + inner + u')';
        }
        // A minus binds to one factor: "-2 * 3" becomes "(-2) * 3".
        if (c == u'-') {
            ++i;
            return QStringLiteral("(-%1)").arg(factor());
        }
        if (c == u'{')
            return field(true);
        if (c.isDigit() || c == u'.')
            return number();
        const QString fn = word();
        if (!take(u'('))
            fail(QStringLiteral("Unknown word %1").arg(fn));
        QString sql;
        if (fn == QLatin1String("days")) {
            skipSpace();
            if (i >= src.size() || src[i] != u'{')
                fail(QStringLiteral("days needs a date field"));
            // The print date is ours, never typed, so it can stand in the text.
            sql = QStringLiteral("CAST(julianday('%1') - julianday(date(%2)) AS INTEGER)")
                      .arg(today.toString(Qt::ISODate), field(false));
        } else if (fn == QLatin1String("band")) {
            // The value text is repeated in every WHEN, and limits are tried in the order written:
            // band(x, 30, 60, 90) gives CASE WHEN x IS NULL THEN NULL WHEN x <= 30 THEN 1 WHEN x
            // <= 60 THEN 2 WHEN x <= 90 THEN 3 ELSE 4 END, so limits must rise for the numbers to
            // mean ranges.
            const QString value = sum();
            // Built by joining, never by placeholders: field names may hold "%1".
            sql = QStringLiteral("(CASE WHEN ") + value + QStringLiteral(" IS NULL THEN NULL");
            int n = 1;
            while (take(u','))
                sql += QStringLiteral(" WHEN ") + value + QStringLiteral(" <= ") + sum() + QStringLiteral(" THEN ") + QString::number(n++);
            if (n == 1)
                fail(QStringLiteral("band needs its limits"));
            sql += QStringLiteral(" ELSE ") + QString::number(n) + QStringLiteral(" END)");
        } else if (fn == QLatin1String("iif")) {
            const QString test = sum();
            if (!take(u','))
                fail(QStringLiteral("iif needs a test and two values"));
            const QString yes = sum();
            if (!take(u','))
                fail(QStringLiteral("iif needs a test and two values"));
            // A NULL test makes "<> 0" NULL, which CASE treats as not true, so the third value is
            // chosen.
            sql = QStringLiteral("(CASE WHEN ") + test + QStringLiteral(" <> 0 THEN ") + yes + QStringLiteral(" ELSE ") + sum()
                + QStringLiteral(" END)");
        } else if (fn == QLatin1String("round")) {
            const QString value = sum();
            if (!take(u','))
                fail(QStringLiteral("round needs a number and its decimals"));
            sql = QStringLiteral("round(") + value + QStringLiteral(", ") + sum() + u')';
        } else if (fn == QLatin1String("power")) {
            const QString base = sum();
            if (!take(u','))
                fail(QStringLiteral("power needs a number and its exponent"));
            sql = QStringLiteral("pow(") + base + QStringLiteral(", ") + sum() + u')';
        } else {
            fail(QStringLiteral("Unknown function %1").arg(fn));
        }
        // Each function form, whatever its arguments, must close with ')'.
        if (!take(u')'))
            fail(QStringLiteral("Missing )"));
        return sql;
    }

    const QString& src;
    const FieldResolver& resolve;
    QDate today;
    // Index of the next unread character, shared by every method.
    qsizetype i = 0;
};

} // namespace

QString CalcSql(const QString& expr, const FieldResolver& resolve, const QDate& printDate)
{
    return CalcParser(expr, resolve, printDate).parse();
}

} // namespace lm::report
