// The field defaults of the main database and the sweep that fills empty
// fields with them. The defaults themselves are those of the schema
// description: every base field it gives a default.
#include "repair/repairengine.h"

#include "core/schema.h"
#include "platform/db/database.h"
#include "platform/db/dbvalue.h"
#include "platform/db/schema.h"
#include "platform/errorkit.h"

#include <QHash>

namespace repair {

namespace {

// What a field's definition is brought back to.
struct Restore {
    QString defaultSql;
    bool allowZeroLength = false;
    bool notRequired = false;
};

// A column definition split at its blanks, keeping quoted names and texts and
// parenthesised parts whole: "[N/U] VARCHAR(10) DEFAULT 'USED'".
QStringList tokens(const QString& definition)
{
    return lm::SplitSqlText(definition, [](QChar c) { return c.isSpace(); });
}

// The column's text with its default replaced, zero-length text allowed
// and, where asked, NOT NULL dropped; its type and other parts stay. A
// column that already has all this keeps its exact text, so an intact table
// is not rebuilt.
QString restoredColumn(const QString& definition, const Restore& r)
{
    const QStringList in = tokens(definition);
    if (in.isEmpty())
        return definition;
    QStringList out = {in.first()};
    QString oldDefault;
    bool changed = false;
    int i = 1;
    if (i < in.size() && in.at(i).compare(QLatin1String("NOTEMPTY"), Qt::CaseInsensitive) == 0 && r.allowZeroLength) {
        changed = true;
        ++i;
    }
    for (; i < in.size(); ++i) {
        const QString upper = in.at(i).toUpper();
        if (upper == u"DEFAULT") {
            // The value, with a sign that may be written apart ("DEFAULT - 1").
            if (i + 2 < in.size() && (in.at(i + 1) == u"-" || in.at(i + 1) == u"+")) {
                oldDefault = in.at(i + 1) + in.at(i + 2);
                i += 2;
            } else if (i + 1 < in.size()) {
                oldDefault = in.at(++i);
            }
            continue;
        }
        if (r.notRequired && upper == u"NOT" && i + 1 < in.size() && in.at(i + 1).toUpper() == u"NULL") {
            changed = true;
            ++i;
            continue;
        }
        out << in.at(i);
    }
    if (oldDefault != r.defaultSql)
        changed = true;
    if (!changed)
        return definition;
    if (!r.defaultSql.isEmpty())
        out << QStringLiteral("DEFAULT") << r.defaultSql;
    return out.join(QLatin1Char(' '));
}

// The company link of deals and vehicles may be empty on rows of older
// releases, so it is not required.
bool linkNotRequired(const QString& table, const QString& field)
{
    return field.compare(QLatin1String("Co_Link"), Qt::CaseInsensitive) == 0
           && (table.compare(QLatin1String("DealInfo"), Qt::CaseInsensitive) == 0
               || table.compare(QLatin1String("Inventory"), Qt::CaseInsensitive) == 0);
}

} // namespace

void RepairEngine::restoreDefaults(lm::Database& db, const QStringList& tables)
{
    for (const QString& name : tables) {
        const schema::TableDef* described = schema::table(name);
        if (!described)
            continue;
        QHash<QString, Restore> restores;
        for (const schema::FieldDef& f : described->fields) {
            if (f.step != 0 || f.counter || f.defaultText.isEmpty())
                continue;
            Restore r;
            r.defaultSql = f.defaultText;
            r.allowZeroLength = f.type == lm::dbText || f.type == lm::dbMemo;
            r.notRequired = linkNotRequired(name, f.name);
            restores.insert(f.name.toLower(), r);
        }
        // A table the file lacks, or one that cannot be rebuilt, keeps its
        // definition; the next one follows.
        lm::Skip([&] {
            if (db.tableExists(name))
                db.rebuildTable(described->name, [&](const QString& field, const QString& definition) {
                    const auto it = restores.constFind(field.toLower());
                    return it == restores.constEnd() ? definition : restoredColumn(definition, *it);
                });
        });
    }
}

void RepairEngine::Rebuild_Defaults(lm::Database& db)
{
    restoreDefaults(db, {"DealInfo", "Inventory", "Company", "Customers", "Employees"});
}

void RepairEngine::Rebuild_Defaults1(lm::Database& db)
{
    restoreDefaults(db, {"InvoiceMemos", "VehicleHistory", "Vendors"});
}

void RepairEngine::Rebuild_Defaults2(lm::Database& db)
{
    restoreDefaults(db, {"BHPH", "Forms", "LAHIns"});
}

void RepairEngine::Rebuild_Defaults3(lm::Database& db)
{
    restoreDefaults(db, {"PNotes", "QSort", "Queries", "TaxTables", "ToDo"});
}

QStringList RepairEngine::ListItemNames(lm::Database& db, const QString& table)
{
    QStringList names;
    try {
        for (const lm::FieldDef& f : db.tableDef(table)->fields)
            names << f.name;
    } catch (const lm::RuntimeError&) {
    }
    return names;
}

void RepairEngine::Null_Sweep(lm::Database& db)
{
    QStringList tables;
    try {
        // The file's own tables (sqlite_sequence and the like) are no user tables.
        for (const QVariantList& row :
             db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"))
                 .rows)
            tables << row.at(0).toString();
    } catch (const lm::RuntimeError&) {
        return;
    }
    // With a single table there is no step at all.
    const int step = tables.size() == 1 ? 0 : qint16(60 / (int(tables.size()) - 1));

    for (const QString& table : tables) {
        m_view.setProgress(std::min(100, m_view.progress() + step));
        const QStringList fields = ListItemNames(db, table);
        try {
            const QString q = lm::Database::quoteName(table);
            if (!db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(q)).toBool())
                continue;
            const auto def = db.tableDef(table);
            // Each field that has something to give a Null: its name and value.
            QList<std::pair<QString, QVariant>> fills;
            for (const QString& field : fields) {
                const lm::FieldDef* f = def->field(field);
                if (!f || f->counter)
                    continue;
                QVariant fill = f->defaultValue;
                const bool isText = f->type == lm::dbText || f->type == lm::dbMemo;
                // A field without a default takes what its definition gives a
                // new row: an empty text where one is allowed, else it stays Null.
                if (f->defaultText.isEmpty() && isText && f->allowZeroLength)
                    fill = QStringLiteral("");
                if (isText && fill.isValid() && !fill.isNull())
                    fill = fill.toString().isEmpty() ? QVariant(QStringLiteral("")) : QVariant(fill.toString());
                if (!fill.isValid() || fill.isNull())
                    continue;
                fills.append({lm::Database::quoteName(f->name), lm::toStorage(fill, f->type)});
            }
            if (fills.isEmpty())
                continue;
            lm::Transaction transaction(db);
            // One pass over the table for all its fields; when the table
            // refuses that as a whole, each field on its own, so one field
            // that cannot take its value keeps none of the others Null.
            QStringList sets, nulls;
            QVariantList values;
            for (const auto& [name, value] : fills) {
                sets << QStringLiteral("%1 = coalesce(%1, ?)").arg(name);
                nulls << name + QStringLiteral(" IS NULL");
                values << value;
            }
            // A statement that fails undoes its own changes.
            bool whole = true;
            try {
                db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                               .arg(q, sets.join(QStringLiteral(", ")), nulls.join(QStringLiteral(" OR "))),
                           values);
            } catch (const lm::RuntimeError&) {
                whole = false;
            }
            if (!whole) {
                for (const auto& [name, value] : fills) {
                    try {
                        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 IS NULL").arg(q, name), {value});
                    } catch (const lm::RuntimeError&) {
                    }
                }
            }
            transaction.commit();
        } catch (const lm::RuntimeError&) {
        }
    }
}

} // namespace repair
