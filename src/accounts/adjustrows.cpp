/*
 * Reads, shows and writes one deal's adjustment rows in BHPH_Adjusts, with no widgets. Each read
 * gives AdjustRow values that hold the fields as stored. SameAdjust compares two readings, and
 * ReadAdjust uses it to tell whether the row a grid showed still sits at its rowid.
 * AdjustCellValue turns typed text into the value stored, and AdjustCellRefusal checks it first.
 * Writes and deletes pass the row as the grid read it, built by shownRow.
 */
#include "accounts/adjustrows.h"

#include "platform/basic.h"
#include "platform/db/figurerange.h"
#include "platform/db/rowcheck.h"

namespace accounts {

namespace {

// Column names in AdjustColumn order: WriteAdjustCell picks one by its column index, and shownRow
// lists all four.
const char* const kFields[AdjustColumnCount] = {"Date", "Type", "Description", "Amount"};

// A stored day may come back as a QDate or as text. Text is cut to its first ten characters, the
// length of an ISO yyyy-MM-dd day, so any time part is dropped; other text gives an invalid date.
QDate storedDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

std::vector<AdjustRow> ReadAdjusts(lm::Database& main, int deal)
{
    std::vector<AdjustRow> rows;
    // The selected fields follow AdjustRow's member order, which the brace initialisation below
    // relies on.
    const lm::QueryResult r = main.query(QStringLiteral("Select rowid, [Date], [Type], [Description], [Amount] "
                                                        "From [BHPH_Adjusts] Where [Deal#] = ? Order By rowid"),
                                         {deal});
    for (const QVariantList& v : r.rows)
        rows.push_back({v[0].toLongLong(), v[1], v[2], v[3], v[4]});
    return rows;
}

bool SameAdjust(const AdjustRow& a, const AdjustRow& b)
{
    // The rowid must match as well: equal fields at another place are another adjustment.
    return a.rowid == b.rowid && lm::SameStored(a.date, b.date) && lm::SameStored(a.type, b.type)
           && lm::SameStored(a.description, b.description) && lm::SameStored(a.amount, b.amount);
}

std::optional<AdjustRow> ReadAdjustAt(lm::Database& main, int deal, qint64 rowid)
{
    const lm::QueryResult r = main.query(QStringLiteral("Select rowid, [Date], [Type], [Description], [Amount] "
                                                        "From [BHPH_Adjusts] Where rowid = ? And [Deal#] = ?"),
                                         {rowid, deal});
    // The Deal# condition makes a rowid now held by another deal's adjustment read as none.
    if (r.isEmpty())
        return std::nullopt;
    const QVariantList& v = r.rows.front();
    return AdjustRow{v[0].toLongLong(), v[1], v[2], v[3], v[4]};
}

std::optional<AdjustRow> ReadAdjust(lm::Database& main, int deal, const AdjustRow& shown)
{
    std::optional<AdjustRow> stored = ReadAdjustAt(main, deal, shown.rowid);
    // A row found but no longer as shown is treated like a missing one.
    if (stored && !SameAdjust(*stored, shown))
        return std::nullopt;
    return stored;
}

QStringList AdjustCaptions()
{
    return {QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Description"), QStringLiteral("Amount")};
}

const std::vector<AdjustType>& AdjustTypes()
{
    static const std::vector<AdjustType> types{{0, QStringLiteral("Adjustment")}, {1, QStringLiteral("Late Fee")}};
    return types;
}

QString AdjustTypeText(const QVariant& type)
{
    if (type.isNull())
        return {};
    for (const AdjustType& t : AdjustTypes())
        if (type.toString() == QString::number(t.id))
            return t.text;
    return type.toString();
}

QStringList AdjustTexts(const AdjustRow& row)
{
    const QDate d = storedDate(row.date);
    return {d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString(), AdjustTypeText(row.type),
            row.description.toString(),
            row.amount.isNull() ? QString()
                                : lm::Format(Currency::fromVariant(row.amount).toDouble(), QStringLiteral("######0.00"))};
}

QVariant AdjustCellValue(int column, const QString& text)
{
    const QString t = text.trimmed();
    switch (column) {
    case ADate: {
        // Text that lm::IsDate rejects is stored as Null.
        const QDate d = lm::IsDate(t) ? lm::CDate(t) : QDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case AType:
        for (const AdjustType& type : AdjustTypes())
            if (t.compare(type.text, Qt::CaseInsensitive) == 0)
                return type.id;
        // Text that names no type is taken as a number through lm::Val; empty text gives Null.
        return t.isEmpty() ? QVariant() : QVariant(int(lm::Val(t)));
    case ADescription:
        // Upper-cases the untrimmed text, so typed spaces at the ends are kept.
        return text.toUpper();
    default: {
        // A text that is no figure goes on as not-a-number, and a figure no
        // money field holds as it is: both to be refused.
        const double figure = lm::TypedFigure(t);
        return lm::FieldRange(lm::dbCurrency).takes(figure) ? Currency::fromDouble(figure).toDouble() : figure;
    }
    }
}

QString AdjustCellRefusal(int column, const QString& text)
{
    if (column != AAmount)
        return {};
    // A charge billed to the account: never less than nothing.
    const lm::FigureRange range = lm::AmountRange();
    // Only the Amount column can be refused, and it is judged by the very value AdjustCellValue
    // would store.
    return range.takes(AdjustCellValue(column, text).toDouble()) ? QString() : range.refusal(AdjustCaptions().at(AAmount));
}

qint64 AddAdjust(lm::Database& main, int deal)
{
    // The check and the insert are one statement, so a deal whose account row is gone gets no row,
    // and 0 rows changed returns 0.
    if (main.execute(QStringLiteral("Insert Into [BHPH_Adjusts] ([Deal#]) Select ? Where Exists "
                                    "(Select 1 From [BHPH_Accounts] Where [Deal#] = ?)"),
                     {deal, deal})
        == 0)
        return 0;
    return main.lastInsertId();
}

namespace {

// The row as the grid read it: every field it shows.
lm::ShownRow shownRow(int deal, const AdjustRow& shown)
{
    QStringList fields;
    for (const char* f : kFields)
        fields << QLatin1String(f);
    return {QStringLiteral("BHPH_Adjusts"), shown.rowid, {deal}, fields,
            {shown.date, shown.type, shown.description, shown.amount}};
}

} // namespace

void WriteAdjustCell(lm::Database& main, int deal, const AdjustRow& shown, int column, const QVariant& value)
{
    // A column outside the grid writes nothing.
    if (column < 0 || column >= AdjustColumnCount)
        return;
    // Must stay in kFields order, since both are indexed by the same column.
    const QVariant was[AdjustColumnCount] = {shown.date, shown.type, shown.description, shown.amount};
    lm::WriteShownField(main, shownRow(deal, shown), QLatin1String(kFields[column]), was[column], value);
}

void DeleteAdjust(lm::Database& main, int deal, const AdjustRow& shown)
{
    lm::DeleteShownRow(main, shownRow(deal, shown));
}

} // namespace accounts
