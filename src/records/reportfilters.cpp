/*
 * Turns a report file and the options chosen for it into what the report engine takes: which
 * panels show, the selection formula, the sort field and the delivery-date clauses. Saved filter
 * lines and sorts live in the Queries and QSort tables and go through FilterStore, keyed by the
 * report's file name. BuildSelection joins a company clause and the saved lines with " and ",
 * quoting or shaping each value by its field type. It raises the bad-formula error through refuse
 * for a line it cannot take.
 */
#include "records/reportfilters.h"

#include "platform/basic.h"
#include "platform/db/rowcheck.h"
#include "platform/errorkit.h"
#include "platform/report/formula.h"

#include <QRegularExpression>

namespace records {

namespace {

const QString kSource = QStringLiteral("frmReports");

// Raises the bad-formula error under the report screen's name. Because of [[noreturn]], callers
// need no else after it.
[[noreturn]] void refuse(const QString& why)
{
    lm::Raise(lm::report::kErrBadFormula, why, kSource);
}

// A number as the formula reads it: digits with an optional sign and point.
bool plainNumber(const QString& text)
{
    // Allows an optional minus and point and blanks around, but needs a digit at the end: "-2.5"
    // and ".5" pass, while "5." and "+5" do not.
    static const QRegularExpression re(QStringLiteral("^\\s*-?\\d*\\.?\\d+\\s*$"));
    return re.match(text).hasMatch();
}

QString quoted(const QString& text)
{
    // Doubles every single quote inside, so it's becomes 'it''s' and the value cannot end the text
    // early.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

int TypeSubOfTab(int tab)
{
    // Tabs 0 to 4 give TypeSub 1, 2, 3, 0 and 4; any other tab gives 0.
    static const int kTypeSub[] = {1, 2, 3, 0, 4};
    return tab >= 0 && tab < 5 ? kTypeSub[tab] : 0;
}

ReportKind KindOf(const QString& fileName)
{
    ReportKind k;
    const QString upper = fileName.toUpper();
    // Both tests use the upper-cased name, so case never matters, and one name can be both
    // commission and sample.
    k.commission = upper.left(4) == QLatin1String("COMM");
    k.sample = upper.right(3) == QLatin1String("SMP");
    if (k.sample && !upper.isEmpty()) {
        k.sampleLetter = upper.at(0);
        if (k.sampleLetter == u'I')
            k.sampleKind = 1;
        else if (k.sampleLetter == u'P' || k.sampleLetter == u'C')
            k.sampleKind = 2;
    }
    return k;
}

// Panels only ever switch on. The tab sets a base, and the commission and sample flags add to it.
// Example: a COMM file on tab 1 shows sort, dates, filter box and rep.
ReportPanels PanelsFor(int tab, const ReportKind& kind)
{
    ReportPanels p;
    if (tab == 0) {
        p.sort = true;
        p.filterBox = true;
    } else if (tab == 1) {
        p.sort = p.dates = p.filterBox = true;
    }
    if (kind.commission)
        p.rep = p.dates = true;
    if (kind.sample) {
        if (kind.sampleLetter == u'I') {
            p.sort = true;
        } else if (kind.sampleLetter == u'P') {
            p.sort = p.dates = true;
        } else if (kind.sampleLetter == u'C') {
            p.sort = p.rep = p.dates = true;
        }
    }
    return p;
}

const QStringList& FilterOperators()
{
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral(">="),
                                    QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("In"), QStringLiteral("Like")};
    return ops;
}

bool SplitFieldRef(const QString& ref, QString& table, QString& field)
{
    // The table part may hold neither braces nor a dot, but the field part may hold dots.
    // "{DealInfo.Stock#}" splits into DealInfo and Stock#.
    static const QRegularExpression re(QStringLiteral("^\\{([^{}.]+)\\.([^{}]+)\\}$"));
    const auto m = re.match(ref.trimmed());
    if (!m.hasMatch())
        return false;
    table = m.captured(1);
    field = m.captured(2);
    return true;
}

SelectionResult BuildSelection(const QString& company, int sampleKind, int typeSub, bool filtered,
                               const QList<FilterLine>& lines, const QString& caption, const FieldTypeOf& typeOf)
{
    SelectionResult r;
    r.title = caption;
    // The company number is part of the formula text, so only a number goes in.
    const QString co = QString::number(qlonglong(lm::Val(company)));
    const bool useLines = filtered && !lines.isEmpty();
    // Inventory is tested first, so a report with sampleKind 1 takes the inventory clause whatever
    // its typeSub. Without lines to use, each of these two kinds returns at once with its default
    // limit and a title suffix.
    if (sampleKind == 1 || typeSub == 1) {
        r.selection = QStringLiteral("{Inventory.Co_Link} = ") + co;
        if (!useLines) {
            r.selection += QStringLiteral(" and {Inventory.InventType} = 1");
            r.title = caption + QStringLiteral(" : In-Stock Inventory");
            return r;
        }
    } else if (sampleKind == 2 || typeSub == 2) {
        r.selection = QStringLiteral("{DealInfo.Co_Link} = ") + co;
        if (!useLines) {
            r.selection += QStringLiteral(" and {DealInfo.Pending} = 0");
            r.title = caption + QStringLiteral(" : DELIVERED");
            return r;
        }
    }
    // Any other kind without lines gets an empty selection and the bare caption as title.
    if (!useLines)
        return r;
    QStringList parts;
    if (!r.selection.isEmpty())
        parts << r.selection;
    // The first line that cannot be taken raises at once, so a partial selection is never
    // returned.
    for (const FilterLine& line : lines) {
        QString table, field;
        if (!SplitFieldRef(line.field, table, field))
            refuse(QStringLiteral("The filter field %1 is not a field of the report").arg(line.field));
        // The operator must equal an entry of FilterOperators exactly after trimming, case
        // included.
        const int op = FilterOperators().indexOf(line.op.trimmed());
        if (op < 0)
            refuse(QStringLiteral("The filter operator %1 is not one the report takes").arg(line.op));
        // With no typeOf, every field reads as type 0 and every value is quoted.
        const int type = typeOf ? typeOf(table, field) : 0;
        QString value;
        // A value goes in bare only when the field's type is 5, 3, 4 or 19 and the text is a plain
        // number. For type 8, a value lm::IsDate accepts becomes a Date(year,month,day) call.
        if ((type == 5 || type == 3 || type == 4 || type == 19) && plainNumber(line.value)) {
            value = line.value.trimmed();
        } else if (type == 8 && lm::IsDate(line.value)) {
            const QDate d = lm::CDate(line.value);
            value = QStringLiteral("Date(%1,%2,%3)").arg(lm::Str(d.year()), lm::Str(d.month()), lm::Str(d.day()));
        } else {
            // Anything else is a text: a number field with letters in it is
            // refused by the engine rather than read as more formula.
            value = quoted(line.value);
        }
        // The operator follows "} " and the value follows the operator with no space. Example:
        // {Inventory.Color}, "=" and "Red" on a type-0 field give {Inventory.Color} ='Red'.
        parts << u'{' + table + u'.' + field + QStringLiteral("} ") + FilterOperators().at(op) + value;
    }
    // Saved lines of a report outside the inventory and sales kinds have no
    // company clause to follow; they stand on their own.
    r.selection = parts.join(QStringLiteral(" and "));
    return r;
}

QString CommissionSelection(const QString& selection, const QString& repId)
{
    // The rep id goes into the formula only as a number, like the company.
    const QString rep = QString::number(qlonglong(lm::Val(repId)));
    const QString tail = QStringLiteral(" and ({DealInfo.Rep1_ID}={EmpComm.Emp_ID} or {DealInfo.Rep2_ID} = {EmpComm.Emp_ID} or "
                                        "{DealInfo.Rep3_ID} = {EmpComm.Emp_ID})");
    // The tail ties the EmpComm row to any of the deal's three rep slots.
    if (!selection.trimmed().isEmpty())
        return selection + QStringLiteral(" and {EmpComm.Emp_ID} = ") + rep + tail;
    return QStringLiteral("{EmpComm.Emp_ID} = ") + rep + tail;
}

QString DeliveryDateClauses(int tab, const QDate& from, const QDate& to)
{
    // Only the sales tab (1) takes delivery dates.
    if (tab != 1)
        return {};
    // Pads the year to 4 digits and month and day to 2. Each clause starts with " and " so it can
    // follow a selection.
    auto clause = [](const char* op, const QDate& d) {
        return QStringLiteral(" and {DealInfo.DeliveryDate} %1 Date(%2,%3,%4)")
            .arg(QLatin1String(op))
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    };
    QString out;
    // An invalid date leaves that end open; two invalid dates give an empty string.
    if (from.isValid())
        out += clause(">=", from);
    if (to.isValid())
        out += clause("<=", to);
    return out;
}

QString SortField(int tab, const QString& sort, const QString& order)
{
    if (tab > 1)
        return {};
    // Only the exact text ASC gives "+"; anything else, empty included, sorts descending.
    return (order == QLatin1String("ASC") ? QStringLiteral("+") : QStringLiteral("-")) + sort;
}

QList<FilterLine> FilterStore::lines(const QString& report) const
{
    QList<FilterLine> out;
    // Lines come in rowid order, and each keeps its rowid so saveLine and deleteLine can find the
    // row shown.
    const lm::QueryResult q = db_->query(
        QStringLiteral("SELECT rowid, [Field], [Operator], [Value] FROM [Queries] WHERE [RptName] = ? ORDER BY rowid"), {report});
    for (const QVariantList& row : q.rows)
        out.append({row[0].toLongLong(), row[1].toString(), row[2].toString(), row[3].toString()});
    return out;
}

qint64 FilterStore::addLine(const QString& report)
{
    // last_insert_rowid is asked on the same db_ right after the insert; the new row holds only
    // the report name.
    db_->execute(QStringLiteral("INSERT INTO [Queries] ([RptName]) VALUES (?)"), {report});
    return db_->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

namespace {

// The line as the screen read it: its report, and every field it shows.
lm::ShownRow shownLine(const QString& report, const FilterLine& shown)
{
    return {QStringLiteral("Queries"), shown.rowid, {report},
            {QStringLiteral("Field"), QStringLiteral("Operator"), QStringLiteral("Value")},
            {shown.field, shown.op, shown.value}};
}

} // namespace

void FilterStore::saveLine(const QString& report, const FilterLine& shown, const FilterLine& line)
{
    // Each field goes as its name, the value shown and the value chosen now.
    lm::WriteShownFields(*db_, shownLine(report, shown),
                         {{QStringLiteral("Field"), shown.field, line.field},
                          {QStringLiteral("Operator"), shown.op, line.op},
                          {QStringLiteral("Value"), shown.value, line.value}});
}

void FilterStore::deleteLine(const QString& report, const FilterLine& shown)
{
    lm::DeleteShownRow(*db_, shownLine(report, shown));
}

FilterStore::Sort FilterStore::sort(const QString& report, const Sort& defaults)
{
    const lm::QueryResult q =
        db_->query(QStringLiteral("SELECT [Sort], [Order] FROM [QSort] WHERE [RptName] = ? ORDER BY rowid LIMIT 1"), {report});
    // Reading has a side effect: a report with no QSort row gets one holding the defaults, and
    // those defaults are returned.
    if (q.isEmpty()) {
        db_->execute(QStringLiteral("INSERT INTO [QSort] ([RptName], [Sort], [Order]) VALUES (?, ?, ?)"),
                     {report, defaults.sort, defaults.order});
        return defaults;
    }
    return {q.rows[0][0].toString(), q.rows[0][1].toString()};
}

void FilterStore::saveSort(const QString& report, const Sort& sort)
{
    // Only the report's first row by rowid is updated; a report without a row is left without one.
    db_->execute(QStringLiteral("UPDATE [QSort] SET [Sort] = ?, [Order] = ? WHERE rowid = "
                                "(SELECT rowid FROM [QSort] WHERE [RptName] = ? ORDER BY rowid LIMIT 1)"),
                 {sort.sort, sort.order, report});
}

} // namespace records
