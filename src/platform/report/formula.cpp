/*
 * Translates the report's formula language into SQL: a selection formula becomes a WHERE text with
 * positional ? marks and a list of values to bind, and a sort field becomes one column expression.
 * A lexer cuts the text into field references, quoted texts, numbers, words and symbols; a
 * recursive parser builds the SQL with "or" binding loosest, then "and", then "not" and
 * parentheses, then single comparisons. Field references are handed to the caller's resolver,
 * which yields either a column expression or a fixed value bound as a parameter. Values are
 * appended to the parameter list in the same order their marks appear in the SQL text, which
 * binding relies on. Every refusal throws FormulaError with the character position it was found
 * at.
 */
#include "platform/report/formula.h"

#include <QDate>
#include <QStringList>

namespace lm::report {
namespace {

enum class Tok { End, Field, Text, Number, Ident, Op, LParen, RParen, LBracket, RBracket, Comma, Minus, Plus };

struct Token {
    Tok type = Tok::End;
    QString text;   // field: "table.field" split below; text: the unquoted text; op: the operator
    QString table, field;
    int pos = 0;
};

// Reads tokens on demand, one per next call; after the end it keeps returning End tokens.
class Lexer {
public:
    explicit Lexer(const QString& s) : src(s) {}

    Token next()
    {
        while (i < src.size() && src[i].isSpace())
            ++i;
        Token t;
        t.pos = i;
        if (i >= src.size())
            return t;
        const QChar c = src[i];
        // A field reference splits at its first dot: {A.B.C} gives table A and field B.C. A dot
        // first or last, as in {.F} or {T.}, is refused.
        if (c == u'{') {
            const qsizetype close = src.indexOf(u'}', i + 1);
            if (close < 0)
                throw FormulaError(QStringLiteral("Missing } in field reference"), i);
            const QString inner = src.mid(i + 1, close - i - 1);
            const qsizetype dot = inner.indexOf(u'.');
            if (dot <= 0 || dot == inner.size() - 1)
                throw FormulaError(QStringLiteral("A field reference must read {Table.Field}"), i);
            t.type = Tok::Field;
            t.table = inner.left(dot).trimmed();
            t.field = inner.mid(dot + 1).trimmed();
            i = close + 1;
            return t;
        }
        // Either quote kind opens a text and only the same kind closes it; the quote doubled
        // inside stands for one, so 'O''Neil' reads O'Neil.
        if (c == u'\'' || c == u'"') {
            QString out;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= src.size())
                    throw FormulaError(QStringLiteral("Missing closing quote"), i);
                if (src[j] == c) {
                    if (j + 1 < src.size() && src[j + 1] == c) { // doubled quote inside the text
                        out += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                out += src[j++];
            }
            t.type = Tok::Text;
            t.text = out;
            i = j + 1;
            return t;
        }
        // A number takes at most one dot, so 1.2.3 lexes as 1.2 followed by a second number .3; a
        // leading dot is allowed before a digit, as in .5.
        if (c.isDigit() || (c == u'.' && i + 1 < src.size() && src[i + 1].isDigit())) {
            qsizetype j = i;
            bool dot = false;
            while (j < src.size() && (src[j].isDigit() || (src[j] == u'.' && !dot))) {
                if (src[j] == u'.')
                    dot = true;
                ++j;
            }
            t.type = Tok::Number;
            t.text = src.mid(i, j - i);
            i = j;
            return t;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < src.size() && (src[j].isLetterOrNumber() || src[j] == u'_'))
                ++j;
            t.type = Tok::Ident;
            // Words are lowercased, which makes keywords such as AND, Or and Date match regardless
            // of case.
            t.text = src.mid(i, j - i).toLower();
            i = j;
            return t;
        }
        // Two-character operators are tried before the single ones, so <= is not read as <
        // followed by =.
        auto two = src.mid(i, 2);
        if (two == u"<>" || two == u"<=" || two == u">=") {
            t.type = Tok::Op;
            t.text = two;
            i += 2;
            return t;
        }
        // Any other character, such as * or !, falls through the switch and is refused.
        ++i;
        switch (c.unicode()) {
        case '=': case '<': case '>': t.type = Tok::Op; t.text = QString(c); return t;
        case '(': t.type = Tok::LParen; return t;
        case ')': t.type = Tok::RParen; return t;
        case '[': t.type = Tok::LBracket; return t;
        case ']': t.type = Tok::RBracket; return t;
        case ',': t.type = Tok::Comma; return t;
        case '-': t.type = Tok::Minus; return t;
        case '+': t.type = Tok::Plus; return t;
        default: break;
        }
        throw FormulaError(QStringLiteral("Unexpected character '%1'").arg(c), t.pos);
    }

private:
    // Held by reference: the formula text must outlive the lexer, which holds for both callers
    // here since the lexer is a member or local beside the string it reads.
    const QString& src;
    qsizetype i = 0;
};

// One side of a comparison, already in SQL.
struct Operand {
    QString sql;
    QVariantList params;
    ValueKind kind = ValueKind::Any;
    bool isLiteral = false;
    QVariant literal; // for literals: the bound value (used to expand IN lists)
};

// Any stands for a column of unknown type and is compared with anything; two known kinds must
// match.
bool compatible(ValueKind a, ValueKind b)
{
    return a == ValueKind::Any || b == ValueKind::Any || a == b;
}

QString kindName(ValueKind k)
{
    switch (k) {
    case ValueKind::Text: return QStringLiteral("text");
    case ValueKind::Number: return QStringLiteral("number");
    case ValueKind::Date: return QStringLiteral("date");
    case ValueKind::Any: break;
    }
    return QStringLiteral("value");
}

class Parser {
public:
    // Reads the first token at once, so every parsing method starts with the current token in cur.
    Parser(const QString& s, const FieldResolver& r) : lex(s), resolve(r) { advance(); }

    // An empty formula gives an empty condition with no parameters.
    SqlCondition parseWhole()
    {
        SqlCondition out;
        if (cur.type == Tok::End)
            return out;
        out.where = parseOr(out.params);
        if (cur.type != Tok::End)
            fail(QStringLiteral("Unexpected text after the end of the formula"));
        return out;
    }

    Operand fieldOperand(const Token& t)
    {
        auto col = resolve ? resolve(t.table, t.field) : std::nullopt;
        if (!col)
            throw FormulaError(QStringLiteral("This report does not read the field {%1.%2}").arg(t.table, t.field), t.pos);
        Operand o;
        o.kind = col->kind;
        // A field the resolver fixes to a value becomes a bound literal, so it may also appear
        // inside an in list.
        if (col->value) {
            o.sql = QStringLiteral("?");
            o.params << *col->value;
            o.isLiteral = true;
            o.literal = *col->value;
        } else {
            // Dates may carry a time of day; a date comparison looks at the day only.
            o.sql = col->kind == ValueKind::Date ? QStringLiteral("date(%1)").arg(col->sql) : col->sql;
        }
        return o;
    }

private:
    [[noreturn]] void fail(const QString& why) { throw FormulaError(why, cur.pos); }

    void advance() { cur = lex.next(); }

    bool isKeyword(const char* word) const { return cur.type == Tok::Ident && cur.text == QLatin1String(word); }

    QString parseOr(QVariantList& params)
    {
        QString sql = parseAnd(params);
        while (isKeyword("or")) {
            advance();
            sql += QStringLiteral(" OR ") + parseAnd(params);
        }
        return sql;
    }

    QString parseAnd(QVariantList& params)
    {
        QString sql = parseFactor(params);
        while (isKeyword("and")) {
            advance();
            sql += QStringLiteral(" AND ") + parseFactor(params);
        }
        return sql;
    }

    QString parseFactor(QVariantList& params)
    {
        // An empty field meets no comparison, so "not" of one is met.
        if (isKeyword("not")) {
            advance();
            // A comparison on an empty field yields NULL, and NOT NULL would still drop the row;
            // COALESCE turns it into 0 so "not" keeps it. E.g. not {T.F} = 'x' with F empty gives
            // NOT 0, true.
            return QStringLiteral("NOT COALESCE((") + parseFactor(params) + QStringLiteral("), 0)");
        }
        if (cur.type == Tok::LParen) {
            advance();
            QString inner = parseOr(params);
            if (cur.type != Tok::RParen)
                fail(QStringLiteral("Missing )"));
            advance();
            return QStringLiteral("(") + inner + QStringLiteral(")");
        }
        return parseComparison(params);
    }

    QString parseComparison(QVariantList& params)
    {
        Operand left = parseOperand();
        if (isKeyword("like"))
            return parseLike(left, params);
        if (isKeyword("in"))
            return parseIn(left, params);
        if (cur.type != Tok::Op)
            fail(QStringLiteral("A comparison operator is missing"));
        const QString op = cur.text;
        advance();
        Operand right = parseOperand();
        // Checked only after both sides are read, and parameters are added left then right to
        // match the order of the marks in the returned text.
        if (!compatible(left.kind, right.kind))
            fail(QStringLiteral("Cannot compare a %1 with a %2").arg(kindName(left.kind), kindName(right.kind)));
        params += left.params;
        params += right.params;
        return left.sql + u' ' + op + u' ' + right.sql;
    }

    // Wildcards of the formula: * any run of characters, ? one character.
    QString parseLike(const Operand& left, QVariantList& params)
    {
        // Saved before advancing so a type error points at the word like, not at the pattern.
        const int at = cur.pos;
        advance();
        if (cur.type != Tok::Text)
            fail(QStringLiteral("like needs a quoted pattern"));
        if (!compatible(left.kind, ValueKind::Text))
            throw FormulaError(QStringLiteral("like needs a text field"), at);
        // Translates wildcards and escapes SQL's own with a backslash: the pattern 50%* becomes
        // 50\%% and a_? becomes a\__.
        QString pattern;
        for (QChar ch : cur.text) {
            if (ch == u'*')
                pattern += u'%';
            else if (ch == u'?')
                pattern += u'_';
            else if (ch == u'%' || ch == u'_' || ch == u'\\')
                pattern += u'\\' + QString(ch);
            else
                pattern += ch;
        }
        advance();
        params += left.params;
        params << pattern;
        return left.sql + QStringLiteral(" LIKE ? ESCAPE '\\'");
    }

    // "in" takes a list [a, b, ...] or one quoted text holding the items
    // separated by commas (the shape a saved filter line produces).
    QString parseIn(const Operand& left, QVariantList& params)
    {
        // The left side's parameters are added only after the items are parsed and checked, so the
        // order still follows the SQL text.
        advance();
        QList<Operand> items;
        if (cur.type == Tok::LBracket) {
            advance();
            for (;;) {
                Operand o = parseOperand();
                // Any operand that parses as a literal is allowed: texts, signed numbers,
                // Date(...) and fields fixed to a value; an empty list [] fails in parseOperand.
                if (!o.isLiteral)
                    fail(QStringLiteral("An in list holds values only"));
                items << o;
                if (cur.type == Tok::Comma) {
                    advance();
                    continue;
                }
                if (cur.type != Tok::RBracket)
                    fail(QStringLiteral("Missing ] after the in list"));
                advance();
                break;
            }
        } else if (cur.type == Tok::Text) {
            // The quoted form yields text items trimmed of spaces, e.g. 'a, b ,c' gives a, b and
            // c; against a number or date field they fail the kind check below.
            const QStringList parts = cur.text.split(u',');
            for (const QString& p : parts) {
                Operand o;
                o.kind = ValueKind::Text;
                o.isLiteral = true;
                o.sql = QStringLiteral("?");
                o.params << p.trimmed();
                items << o;
            }
            advance();
        } else {
            fail(QStringLiteral("in needs a list of values"));
        }
        QStringList marks;
        params += left.params;
        for (const Operand& o : items) {
            if (!compatible(left.kind, o.kind))
                fail(QStringLiteral("Cannot compare a %1 with a %2").arg(kindName(left.kind), kindName(o.kind)));
            marks << o.sql;
            params += o.params;
        }
        return left.sql + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
    }

    Operand literal(const QVariant& v, ValueKind kind)
    {
        Operand o;
        o.sql = QStringLiteral("?");
        o.params << v;
        o.kind = kind;
        o.isLiteral = true;
        o.literal = v;
        return o;
    }

    // Whole numbers stay integers; one too large for a 64-bit integer falls through and is read as
    // a double, as is any text with a dot.
    QVariant numberValue(const QString& text, bool negative)
    {
        bool ok = false;
        if (!text.contains(u'.')) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return negative ? -n : n;
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("Bad number %1").arg(text));
        return negative ? -d : d;
    }

    int dateComponent()
    {
        bool negative = false;
        // A sign is allowed before each part, so Date(2000, -1, 5) reaches QDate, which refuses
        // it.
        if (cur.type == Tok::Minus || cur.type == Tok::Plus) {
            negative = cur.type == Tok::Minus;
            advance();
        }
        if (cur.type != Tok::Number || cur.text.contains(u'.'))
            fail(QStringLiteral("Date(year, month, day) takes whole numbers"));
        bool ok = false;
        const int n = cur.text.toInt(&ok);
        if (!ok)
            fail(QStringLiteral("Bad number %1").arg(cur.text));
        advance();
        return negative ? -n : n;
    }

    Operand parseOperand()
    {
        // Copied because advance overwrites cur before the token is used.
        const Token t = cur;
        switch (t.type) {
        case Tok::Field:
            advance();
            return fieldOperand(t);
        case Tok::Text:
            advance();
            return literal(t.text, ValueKind::Text);
        case Tok::Number:
            advance();
            return literal(numberValue(t.text, false), ValueKind::Number);
        case Tok::Minus:
        case Tok::Plus: {
            advance();
            // The sign must be followed directly by a number; a signed field such as -{T.F} is
            // refused.
            if (cur.type != Tok::Number)
                fail(QStringLiteral("A number must follow the sign"));
            const QString digits = cur.text;
            advance();
            return literal(numberValue(digits, t.type == Tok::Minus), ValueKind::Number);
        }
        case Tok::Ident:
            if (t.text == QLatin1String("date")) {
                advance();
                if (cur.type != Tok::LParen)
                    fail(QStringLiteral("Date needs (year, month, day)"));
                advance();
                const int y = dateComponent();
                if (cur.type != Tok::Comma)
                    fail(QStringLiteral("Date needs (year, month, day)"));
                advance();
                const int m = dateComponent();
                if (cur.type != Tok::Comma)
                    fail(QStringLiteral("Date needs (year, month, day)"));
                advance();
                const int d = dateComponent();
                if (cur.type != Tok::RParen)
                    fail(QStringLiteral("Missing ) after the date"));
                // QDate checks the calendar, so month 2 day 30 is refused with the position of the
                // word date.
                const QDate date(y, m, d);
                if (!date.isValid())
                    throw FormulaError(QStringLiteral("Date(%1, %2, %3) is not a date").arg(y).arg(m).arg(d), t.pos);
                advance();
                // The date is bound as ISO text, the same day-only form the date(...) wrapping of
                // date columns compares against.
                return literal(date.toString(Qt::ISODate), ValueKind::Date);
            }
            // Any word other than date in an operand place, including a keyword out of order, ends
            // up here.
            fail(QStringLiteral("Unknown word %1").arg(t.text));
        default:
            break;
        }
        fail(QStringLiteral("A field or a value is missing"));
    }

    Lexer lex;
    const FieldResolver& resolve;
    Token cur;
};

} // namespace

// Throws FormulaError on any text it cannot read; an empty or blank formula gives an empty
// condition.
SqlCondition ParseSelection(const QString& formula, const FieldResolver& resolve)
{
    Parser p(formula, resolve);
    return p.parseWhole();
}

SqlSort ParseSort(const QString& sortField, const FieldResolver& resolve)
{
    SqlSort out;
    QString s = sortField.trimmed();
    if (s.isEmpty())
        return out;
    // A leading minus makes the sort descending; a plus or no sign leaves the descending flag as
    // SqlSort starts it.
    if (s.startsWith(u'+') || s.startsWith(u'-')) {
        out.descending = s.startsWith(u'-');
        s = s.mid(1).trimmed();
    }
    Lexer lex(s);
    const Token t = lex.next();
    // Exactly one field reference may follow the sign; anything after it is refused.
    if (t.type != Tok::Field || lex.next().type != Tok::End)
        throw FormulaError(QStringLiteral("A sort field must read +{Table.Field} or -{Table.Field}"), 0);
    auto col = resolve ? resolve(t.table, t.field) : std::nullopt;
    // Fields fixed to a value are refused, as are unknown ones; the column expression is used as
    // given, without the date wrapping comparisons add.
    if (!col || col->value)
        throw FormulaError(QStringLiteral("This report cannot sort on {%1.%2}").arg(t.table, t.field), 0);
    out.expr = col->sql;
    return out;
}

} // namespace lm::report
