/*
 * Checks that ParseSelection turns report selection formulas into a SQL WHERE with bound
 * parameters, and that ParseSort turns a signed field into an order expression. A resolver maps
 * each field onto one column of an in-memory SQLite table, and each condition is judged by the ids
 * of the rows it selects. Formulas the parser cannot read must throw FormulaError.
 */
#include "platform/report/formula.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QSet>

using namespace lm::report;

namespace {

// Every field a formula below may name lives in one flat table, so a formula's
// WHERE can be run for real and judged by the rows it selects.
struct Col { const char* ref; ValueKind kind; const char* decl; };
// Each entry gives the reference as formulas write it, the kind the parser checks literals
// against, and the column's SQLite declaration. NOCASE on text columns makes equality ignore case,
// which the lower-case a12 case relies on.
const Col kCols[] = {
    {"Inventory.StkNum", ValueKind::Text, "TEXT COLLATE NOCASE"},
    {"Inventory.Co_Link", ValueKind::Number, "INTEGER"},
    {"Inventory.InventType", ValueKind::Number, "INTEGER"},
    {"Inventory.Make", ValueKind::Text, "TEXT COLLATE NOCASE"},
    {"Inventory.StkDate", ValueKind::Date, "DATETIME"},
    {"Inventory.Retail", ValueKind::Number, "CURRENCY"},
    {"DealInfo.Deal_Number", ValueKind::Number, "INTEGER"},
    {"DealInfo.Pending", ValueKind::Number, "INTEGER"},
    {"DealInfo.Int3", ValueKind::Number, "INTEGER"},
    {"DealInfo.Co_Link", ValueKind::Number, "INTEGER"},
    {"DealInfo.DeliveryDate", ValueKind::Date, "DATETIME"},
    {"DealInfo.Rep1_ID", ValueKind::Number, "INTEGER"},
    {"DealInfo.Rep2_ID", ValueKind::Number, "INTEGER"},
    {"DealInfo.Rep3_ID", ValueKind::Number, "INTEGER"},
    {"EmpComm.Emp_ID", ValueKind::Number, "INTEGER"},
    {"Company.Co_ID", ValueKind::Number, "INTEGER"},
    {"BHPH_Accounts.Deal#", ValueKind::Number, "INTEGER"},
    {"Customers.Last/CoName", ValueKind::Text, "TEXT COLLATE NOCASE"},
};

// Values follow id and then kCols in order. Row 1 has a name with a quote and a percent sign and
// Rep1 7. Row 2 has Rep2 7 and a leap-day delivery. Row 3 has an empty DeliveryDate and Pending
// -2, which the negation cases rely on.
const char* kRows[] = {
    "(1, '123', 3, 1, 'FORD', '2004-03-01', 5000.5, 12, 0, 0, 3, '2004-03-15 10:30:00', 7, 0, 0, 7, 3, 12, 'O''NEIL%')",
    "(2, '1234', 3, 2, 'CHEVY', '2004-02-10', 4000, 13, -1, -1, 3, '2004-02-29', 5, 7, 0, 7, 3, 0, 'SMITH')",
    "(3, 'A12', 0, 1, 'ford', '2003-12-31', 12000, 14, -2, 0, 0, NULL, 1, 2, 3, 7, 0, 0, 'SMYTHE')",
};

// Resolves a table and field case-insensitively to the column [R].[Table.Field]; an unknown
// reference returns nullopt, which the parser must turn into a refusal.
FieldResolver flatResolver()
{
    return [](const QString& table, const QString& field) -> std::optional<ColumnInfo> {
        const QString ref = table + u'.' + field;
        for (const Col& c : kCols)
            if (ref.compare(QLatin1String(c.ref), Qt::CaseInsensitive) == 0)
                return ColumnInfo{QStringLiteral("[R].[%1]").arg(QLatin1String(c.ref)), c.kind, std::nullopt};
        return std::nullopt;
    };
}

// Owns an in-memory database holding table R with the three rows; select runs a parsed condition
// against it.
class FlatTable {
public:
    FlatTable()
    {
        sqlite3_open(":memory:", &db);
        QString create = QStringLiteral("CREATE TABLE R (id INTEGER");
        for (const Col& c : kCols)
            create += QStringLiteral(", [%1] %2").arg(QLatin1String(c.ref), QLatin1String(c.decl));
        exec(create + u')');
        for (const char* row : kRows)
            exec(QStringLiteral("INSERT INTO R VALUES ") + QLatin1String(row));
    }
    ~FlatTable() { sqlite3_close(db); }

    // Returns the ids of the rows the condition selects, or all rows when its WHERE is empty. A
    // placeholder count that differs from the parameter count fails the test.
    QSet<int> select(const SqlCondition& c)
    {
        QString sql = QStringLiteral("SELECT id FROM R");
        if (!c.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + c.where;
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << " in " << utf8.constData();
        EXPECT_EQ(sqlite3_bind_parameter_count(st), c.params.size());
        for (int i = 0; i < c.params.size(); ++i) {
            const QVariant& v = c.params[i];
            // Integers and doubles bind as such; anything else binds as text with
            // SQLITE_TRANSIENT, so SQLite copies the temporary UTF-8 buffer before it is freed.
            if (v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else
                sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        QSet<int> ids;
        while (sqlite3_step(st) == SQLITE_ROW)
            ids.insert(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        return ids;
    }

private:
    // Any failed statement while building the table fails the test at once.
    void exec(const QString& sql) { ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }
    sqlite3* db = nullptr;
};

struct SelectCase { const char* formula; QSet<int> rows; };

} // namespace

TEST(SelectionFormula, SelectsTheRowsEveryQuotedFormulaMeans)
{
    // And binds tighter than or, so the first precedence case is Co_Link = 0 (row 3) or Co_Link =
    // 3 with InventType 2 (row 2), giving {2, 3}. Like takes * and ? as wildcards and keeps %
    // literal, so '*%*' finds only row 1. Under not, row 3's empty DeliveryDate still qualifies.
    const SelectCase cases[] = {
        // print dialog, window sticker, mark deliveries, in-house accounts
        {"{Inventory.StkNum}= '123'", {1}},
        {"{Inventory.Co_Link}= 3", {1, 2}},
        {"{Company.Co_ID} = 3 and {Inventory.StkNum} = '1234'", {2}},
        {"{DealInfo.Deal_Number} =  12", {1}},
        {"{DealInfo.Deal_Number} = 13", {2}},
        {"{DealInfo.Pending}=-1 and {DealInfo.Int3}=-1", {2}},
        {"{BHPH_Accounts.Deal#}>0", {1}},
        {"{Company.Co_ID} = 0", {3}},
        // report menu defaults and saved filter lines
        {"{Inventory.Co_Link} = 3 and {Inventory.InventType} = 1", {1}},
        {"{DealInfo.Co_Link} = 3 and {DealInfo.Pending} = 0", {1}},
        {"{Inventory.Co_Link} = 3 and {Inventory.Make} ='FORD'", {1}},
        {"{Inventory.Make} ='FORD'", {1, 3}},
        {"{Inventory.Make} <>'FORD'", {2}},
        {"{Inventory.Retail} >5000", {1, 3}},
        {"{Inventory.Retail} <=4000.00", {2}},
        {"{Inventory.StkDate} >=Date( 2004, 3, 1)", {1}},
        {"{Inventory.StkDate} <Date( 2004, 3, 1)", {2, 3}},
        {"{Inventory.Make} Like'F*'", {1, 3}},
        {"{Inventory.StkNum} like '12?'", {1}},
        {"{Inventory.StkNum} LIKE '12*'", {1, 2}},
        {"{Inventory.Make} In'FORD, CHEVY'", {1, 2, 3}},
        {"{Inventory.Make} in ['CHEVY']", {2}},
        {"{Inventory.Co_Link} in [0, 3]", {1, 2, 3}},
        // commission report and the sales tab's date range (a delivery at 10:30 on the last day counts)
        {"{EmpComm.Emp_ID} = 7 and ({DealInfo.Rep1_ID}={EmpComm.Emp_ID} or {DealInfo.Rep2_ID} = {EmpComm.Emp_ID}"
         " or {DealInfo.Rep3_ID} = {EmpComm.Emp_ID})", {1, 2}},
        {"{DealInfo.Co_Link} = 3 and {DealInfo.Pending} = 0 and {DealInfo.DeliveryDate} >= Date(2004,03,01)"
         " and {DealInfo.DeliveryDate} <= Date(2004,03,15)", {1}},
        {"{DealInfo.DeliveryDate} <= Date(2004,02,29)", {2}},
        // precedence, parentheses, names with signs, quotes inside texts, case of keywords
        {"{Inventory.Co_Link} = 0 or {Inventory.Co_Link} = 3 AND {Inventory.InventType} = 2", {2, 3}},
        {"({Inventory.Co_Link} = 0 or {Inventory.Co_Link} = 3) and {Inventory.InventType} = 1", {1, 3}},
        {"{Customers.Last/CoName} = 'O''NEIL%'", {1}},
        {"{Customers.Last/CoName} = \"SMITH\"", {2}},
        {"{Customers.Last/CoName} like '*%*'", {1}},
        {"{inventory.stknum} = 'a12'", {3}},
        // not: a row whose field is empty meets the negation
        {"not {DealInfo.Pending} = 0", {2, 3}},
        {"not {DealInfo.DeliveryDate} <= Date(2004,02,29)", {1, 3}},
        {"{Inventory.Co_Link} = 3 and not ({DealInfo.Pending} = -1 or {Inventory.Make} = 'x')", {1}},
        {"", {1, 2, 3}},
        {"   ", {1, 2, 3}},
    };
    FlatTable t;
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.formula);
        SqlCondition cond;
        // Every listed formula must parse; only the selected rows decide the case.
        ASSERT_NO_THROW(cond = ParseSelection(QString::fromUtf8(c.formula), flatResolver()));
        EXPECT_EQ(t.select(cond), c.rows) << cond.where.toStdString();
    }
}

TEST(SelectionFormula, LiteralsAreBoundNeverSpliced)
{
    // The doubled quotes make one text, x' or '1'='1, which must travel as a parameter like the
    // number 5. The WHERE therefore holds neither a quote nor the digit, and since no StkNum
    // equals that text, nothing is selected.
    const auto c = ParseSelection(QStringLiteral("{Inventory.StkNum} = 'x'' or ''1''=''1' and {Inventory.Retail} > 5"), flatResolver());
    EXPECT_FALSE(c.where.contains(u'\''));
    EXPECT_FALSE(c.where.contains(u'5'));
    EXPECT_EQ(c.params, (QVariantList{QStringLiteral("x' or '1'='1"), qlonglong(5)}));
    FlatTable t;
    EXPECT_TRUE(t.select(c).isEmpty());
}

TEST(SelectionFormula, RefusesWhatItCannotReadOrParse)
{
    // Each of these must throw FormulaError rather than yield SQL: unknown references, broken
    // syntax, impossible dates, a literal of the wrong kind for its field, like on a number, in
    // without a list, and trailing SQL.
    const char* bad[] = {
        "{Nope.StkNum} = '1'",                    // a table the report does not read
        "{Inventory.Nope} = 1",                   // a field it does not read
        "{Inventory.StkNum = '1'",                // unclosed reference
        "{InventoryStkNum} = '1'",                // no table part
        "{Inventory.StkNum} = '1",                // unclosed text
        "{Inventory.StkNum} '1'",                 // no operator
        "{Inventory.StkNum} == '1'",
        "{Inventory.StkNum} = '1' and",           // dangling and
        "({Inventory.Co_Link} = 3",               // unbalanced parentheses
        "{Inventory.Co_Link} = 3)",
        "{Inventory.StkDate} >= Date(2004, 2, 30)", // no such day
        "{Inventory.StkDate} >= Date(2004, 2)",
        "{Inventory.StkDate} = 'soon'",           // a date field against a text
        "{Inventory.Retail} ='5000'",             // a number field against a text
        "{Inventory.Make} = 5",
        "{Inventory.Retail} like '5*'",
        "{Inventory.Co_Link} in 3",
        "{Inventory.Co_Link} = 3; drop table R",
        "{Inventory.Co_Link} = 3 or drop",
        "{Inventory.Co_Link} = -",
    };
    for (const char* f : bad) {
        SCOPED_TRACE(f);
        EXPECT_THROW(ParseSelection(QString::fromUtf8(f), flatResolver()), FormulaError);
    }
}

// A leading + or no sign sorts ascending and - sorts descending, and the expression is the
// resolved column. An empty sort gives an empty expression, while an unknown field, a bare name,
// trailing text or any other sign is refused.
TEST(SortField, SignGivesTheDirectionAndTheFieldMustBeRead)
{
    const auto asc = ParseSort(QStringLiteral("+{Inventory.StkDate}"), flatResolver());
    EXPECT_EQ(asc.expr, QStringLiteral("[R].[Inventory.StkDate]"));
    EXPECT_FALSE(asc.descending);
    EXPECT_TRUE(ParseSort(QStringLiteral("-{Inventory.Retail}"), flatResolver()).descending);
    EXPECT_FALSE(ParseSort(QStringLiteral("{Inventory.StkNum}"), flatResolver()).descending);
    EXPECT_TRUE(ParseSort(QString(), flatResolver()).expr.isEmpty());
    for (const char* bad : {"+{Inventory.Nope}", "+Inventory.StkDate", "+{Inventory.StkDate} x", "*{Inventory.StkDate}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseSort(QString::fromUtf8(bad), flatResolver()), FormulaError);
    }
}
