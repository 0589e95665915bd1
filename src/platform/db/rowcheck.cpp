#include "platform/db/rowcheck.h"

#include "platform/db/database.h"
#include "platform/db/dberror.h"

#include <QDateTime>
#include <QHash>

namespace lm {

const QStringList& RowOwnerFields(const QString& table)
{
    // Tables whose rows grids write by place and whose place is no key of
    // theirs, each with the fields that say whose the row is (a vehicle is
    // its company's stock number). A table keyed by a counter needs none:
    // SQLite never hands its numbers out again; `Type` keeps an equipment
    // item in the list it was shown in.
    static const QHash<QString, QStringList> owners{
        {QStringLiteral("bhph_adjusts"), {QStringLiteral("Deal#")}},
        {QStringLiteral("vehiclehistory"), {QStringLiteral("Co_Link"), QStringLiteral("StkNum")}},
        {QStringLiteral("pnotes"), {QStringLiteral("Co_Link"), QStringLiteral("Deal_ID")}},
        {QStringLiteral("lahins"), {QStringLiteral("Co_Link"), QStringLiteral("TermMos")}},
        {QStringLiteral("taxes"), {QStringLiteral("State"), QStringLiteral("County")}},
        {QStringLiteral("masterequiplist"), {QStringLiteral("Type")}},
        {QStringLiteral("queries"), {QStringLiteral("RptName")}},
        {QStringLiteral("inventory"), {QStringLiteral("Co_Link"), QStringLiteral("StkNum")}},
    };
    static const QStringList none;
    const auto it = owners.constFind(table.toLower());
    return it == owners.constEnd() ? none : *it;
}

bool OwnerNamesTheRow(const QString& table) { return table.compare(QStringLiteral("inventory"), Qt::CaseInsensitive) == 0; }

bool SameStored(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull && bNull;
    if (a == b)
        return true;
    const auto isText = [](const QVariant& v) { return v.typeId() == QMetaType::QString; };
    const auto isDate = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
    };
    if (isDate(a) || isDate(b)) {
        const QDateTime da = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime db = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        if (da.isValid() && db.isValid())
            return da == db;
        return a.toString() == b.toString();
    }
    if (isText(a) || isText(b))
        return a.toString() == b.toString();
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB && x == y;
}

bool SameOwner(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (SameStored(a.at(i), b.at(i)))
            continue;
        const bool nulls = a.at(i).isNull() || b.at(i).isNull();
        if (nulls || a.at(i).toString().compare(b.at(i).toString(), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

namespace {

QString ownerList(const QStringList& fields)
{
    QStringList names;
    for (const QString& f : fields)
        names << Database::quoteName(f);
    return names.join(QStringLiteral(", "));
}

// The row at the place, with `more` fields after its owner fields; empty
// when the place holds no row, another owner's, or a row whose fields the
// screen read differ from what it read, `writing` aside (their check is the
// writer's).
QVariantList storedRow(Database& db, const ShownRow& row, const QStringList& more, const QStringList& writing = {})
{
    const QStringList& owners = RowOwnerFields(row.table);
    QStringList fields = owners;
    fields << more << row.fields;
    const QString list = fields.isEmpty() ? QStringLiteral("1") : ownerList(fields);
    Statement st = db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(list, Database::quoteName(row.table)));
    st.bind({row.rowid});
    if (!st.next())
        return {};
    QVariantList values;
    for (int i = 0; i < fields.size(); ++i)
        values << st.value(i);
    if (!SameOwner(values.mid(0, owners.size()), row.owner.mid(0, owners.size())))
        return {};
    const qsizetype read = owners.size() + more.size();
    for (qsizetype i = 0; i < row.fields.size(); ++i)
        if (!writing.contains(row.fields.at(i), Qt::CaseInsensitive)
            && !SameStored(values.at(read + i), row.values.value(i)))
            return {};
    values = values.mid(0, read);
    if (values.isEmpty())
        values << 1;
    return values;
}

} // namespace

void RequireShownRow(Database& db, const ShownRow& row)
{
    if (storedRow(db, row, {}).isEmpty())
        throwDeletedElsewhere();
}

void WriteShownField(Database& db, const ShownRow& row, const QString& field, const QVariant& shown,
                     const QVariant& value)
{
    WriteShownFields(db, row, {{field, shown, value}});
}

void WriteShownFields(Database& db, const ShownRow& row, const QList<ShownField>& fields)
{
    // A field left as shown is not written, but it is one the screen read:
    // found other than shown, the place holds another row.
    ShownRow asRead = row;
    QList<ShownField> changed;
    for (const ShownField& f : fields) {
        if (!SameStored(f.shown, f.value))
            changed << f;
        else if (!asRead.fields.contains(f.field, Qt::CaseInsensitive)) {
            asRead.fields << f.field;
            asRead.values << f.shown;
        }
    }
    QStringList names;
    QStringList sets;
    QVariantList values;
    for (const ShownField& f : std::as_const(changed)) {
        names << f.field;
        sets << Database::quoteName(f.field) + QStringLiteral(" = ?");
        values << f.value;
    }
    Transaction t(db);
    const QVariantList stored = storedRow(db, asRead, names, names);
    if (stored.isEmpty())
        throwDeletedElsewhere();
    if (changed.isEmpty())
        return;
    const qsizetype first = stored.size() - changed.size();
    for (qsizetype i = 0; i < changed.size(); ++i) {
        const QVariant now = stored.at(first + i);
        if (!SameStored(now, changed.at(i).shown) && !SameStored(now, changed.at(i).value))
            throwChangedElsewhere();
    }
    values << row.rowid;
    db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                   .arg(Database::quoteName(row.table), sets.join(QStringLiteral(", "))),
               values);
    t.commit();
}

void DeleteShownRow(Database& db, const ShownRow& row)
{
    Transaction t(db);
    RequireShownRow(db, row);
    db.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Database::quoteName(row.table)), {row.rowid});
    t.commit();
}

} // namespace lm
