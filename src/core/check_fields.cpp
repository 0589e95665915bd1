#include "core/check_fields.h"

#include "core/schema.h"
#include "core/lmbas.h"
#include "core/schema_db.h"
#include "core/schema_rebuild.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace schema {

int UpgradeLockWaitMs = 5000;

namespace {

enum class StepKind { AddFields, CreateTable, DropTable, WidenDlrNum };

struct Step {
    int number;
    DbFile file;
    const char* table;
    StepKind kind;
};

// In the order they must run. The fields of each step are those the schema
// description marks with the step's number.
const Step kSteps[] = {
    {1, DbFile::Credit, "CreditInfo", StepKind::AddFields},
    {2, DbFile::Main, "Company", StepKind::WidenDlrNum},
    {2, DbFile::Main, "Company", StepKind::AddFields},
    {3, DbFile::Main, "PNotes", StepKind::AddFields},
    {4, DbFile::Main, "LAHIns", StepKind::AddFields},
    {5, DbFile::System, "General", StepKind::AddFields},
    {6, DbFile::System, "Taxes", StepKind::AddFields},
    {7, DbFile::Main, "BHPH", StepKind::DropTable},
    {8, DbFile::Main, "BHPH_Accounts", StepKind::CreateTable},
    {9, DbFile::Main, "BHPH_Adjusts", StepKind::CreateTable},
    {10, DbFile::Main, "BHPH_Payments", StepKind::CreateTable},
    {11, DbFile::Main, "Reports", StepKind::CreateTable},
    {12, DbFile::Main, "CreditLink", StepKind::CreateTable},
    {13, DbFile::Main, "BHPH_Accounts", StepKind::AddFields},
    {14, DbFile::Credit, "Bureaus", StepKind::CreateTable},
    {15, DbFile::Features, "Descriptions", StepKind::CreateTable},
    {16, DbFile::Credit, "Bureaus", StepKind::AddFields},
    {17, DbFile::Main, "KPX_Server", StepKind::CreateTable},
    {18, DbFile::System, "PCA_Fields", StepKind::CreateTable},
    {19, DbFile::Main, "CreditReport", StepKind::CreateTable},
    {20, DbFile::Main, "Customers", StepKind::AddFields},
    {21, DbFile::Features, "MasterEquipList", StepKind::AddFields},
    {22, DbFile::Main, "Inventory", StepKind::AddFields},
    {23, DbFile::Credit, "Bureaus", StepKind::AddFields},
    {24, DbFile::Main, "Company", StepKind::AddFields},
    {25, DbFile::Main, "Prospects", StepKind::CreateTable},
};

QList<FieldDef> fieldsOfStep(const TableDef& t, int step)
{
    QList<FieldDef> out;
    for (const FieldDef& f : t.fields)
        if (f.step == step)
            out << f;
    return out;
}

bool hasColumn(const QList<ColumnInfo>& cols, const QString& name)
{
    for (const ColumnInfo& c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The marker is a field "LastName" (exact case) in Prospects. A file whose
// fields cannot be read counts as carrying it: the upgrade leaves a file it
// cannot open alone instead of running its steps on it.
bool markerPresent(const QString& folder)
{
    SchemaDb db(QDir(folder).filePath(fileName(DbFile::Main)), false);
    if (!db.isOpen())
        return true;
    if (!db.hasTable(QStringLiteral("Prospects")))
        return false;
    for (const ColumnInfo& c : db.columns(QStringLiteral("Prospects")))
        if (c.name == u"LastName")
            return true;
    return false;
}

void addFields(SchemaDb& db, const TableDef& t, int step)
{
    if (!db.hasTable(t.name))
        return;
    const QList<ColumnInfo> cols = db.columns(t.name);
    // One transaction for the step; a field that cannot be added is skipped
    // on its own and the others still go in.
    if (!db.begin())
        return;
    for (const FieldDef& f : fieldsOfStep(t, step))
        if (!hasColumn(cols, f.name))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(t.name), columnSql(f)));
    if (!db.commit())
        db.rollback();
}

// A table that exists keeps its layout: neither fields nor indexes are added.
void createTable(SchemaDb& db, const TableDef& t, int step)
{
    if (db.hasTable(t.name))
        return;
    if (!db.begin())
        return;
    bool ok = db.exec(createTableSql(t, fieldsOfStep(t, step)));
    for (const QString& f : t.indexes)
        ok = ok && db.exec(createIndexSql(t, f));
    if (ok)
        ok = db.commit();
    if (!ok)
        db.rollback();
}

// Rebuilds a table with one column's definition replaced, keeping every row.
bool rebuildWithColumn(SchemaDb& db, const QString& table, const FieldDef& replacement)
{
    bool found = false;
    const bool ok = RebuildTable(db, table, [&](const QString& name, const QString& definition) {
        if (name.compare(replacement.name, Qt::CaseInsensitive) != 0)
            return definition;
        found = true;
        return columnSql(replacement);
    });
    return ok && found;
}

// Dlr_Num becomes Text 25 when it is missing or has size 10; any other size stays.
void widenDlrNum(SchemaDb& db, const TableDef& t)
{
    const FieldDef* wide = t.field(u"Dlr_Num");
    if (!wide || !db.hasTable(t.name))
        return;
    for (const ColumnInfo& c : db.columns(t.name)) {
        if (c.name.compare(wide->name, Qt::CaseInsensitive) != 0)
            continue;
        FieldType type;
        int size = 0;
        if (parseDeclaredType(c.declaredType, &type, &size) && type == FieldType::Text && size == 10)
            rebuildWithColumn(db, t.name, *wide);
        return;
    }
    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(t.name), columnSql(*wide)));
}

// A file another user holds locked would make every statement of every
// step wait and fail in turn, and the start of the program with them; one
// short try tells it up front, and the next run tries again.
bool writable(const QString& wanted)
{
    const QString path = lm::Database::resolvePath(wanted);
    if (!QFileInfo::exists(path))
        return false;
    sqlite3* probe = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(probe, UpgradeLockWaitMs);
        ok = sqlite3_exec(probe, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok)
            sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(probe);
    return ok;
}

// A file that holds none of its shipped tables (empty, not a database, or
// too damaged to list its tables) is no data file to upgrade: it is left as
// it is for the repair.
bool holdsItsTables(SchemaDb& db, DbFile file)
{
    for (const TableDef* t : tablesOf(file))
        if (t->step == 0 && db.hasTable(t->name))
            return true;
    return false;
}

void runStep(const QString& folder, const Step& step)
{
    SchemaDb db(QDir(folder).filePath(fileName(step.file)), false);
    if (!db.isOpen() || !holdsItsTables(db, step.file))
        return;
    const QString name = QString::fromLatin1(step.table);
    if (step.kind == StepKind::DropTable) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(name)));
        return;
    }
    const TableDef* t = table(name);
    if (!t)
        return;
    switch (step.kind) {
    case StepKind::AddFields: addFields(db, *t, step.number); break;
    case StepKind::CreateTable: createTable(db, *t, step.number); break;
    case StepKind::WidenDlrNum: widenDlrNum(db, *t); break;
    case StepKind::DropTable: break;
    }
}

// The look-up indexes a file's tables lack, as (table, field); a table the
// file does not hold, or one without the field, needs none.
QList<QPair<const TableDef*, QString>> missingLookupIndexes(SchemaDb& db, DbFile file)
{
    QList<QPair<const TableDef*, QString>> out;
    QStringList have;
    for (const QString& name : db.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'")))
        have << name.toLower();
    for (const TableDef* t : tablesOf(file)) {
        if (t->lookupIndexes.isEmpty())
            continue;
        QList<ColumnInfo> cols;
        for (const QString& f : t->lookupIndexes) {
            if (have.contains(indexName(t->name, f).toLower()))
                continue;
            if (cols.isEmpty())
                cols = db.columns(t->name);
            if (hasColumn(cols, f))
                out << qMakePair(t, f);
        }
    }
    return out;
}

// Files of this release carry the marker and skip the steps, so the look-up
// indexes are checked on every start of their own; a file that has them all
// is only read.
void addLookupIndexes(const QString& folder, DbFile file)
{
    const QString path = QDir(folder).filePath(fileName(file));
    QList<QPair<const TableDef*, QString>> missing;
    {
        SchemaDb db(path, false);
        if (!db.isOpen())
            return;
        missing = missingLookupIndexes(db, file);
    }
    if (missing.isEmpty() || !writable(path))
        return;
    SchemaDb db(path, false);
    if (!db.isOpen() || !db.begin())
        return;
    // An index that cannot be made is left out on its own; the others go in.
    for (const auto& [t, f] : missing)
        db.exec(createIndexSql(*t, f));
    if (!db.commit())
        db.rollback();
}

} // namespace

void CheckFieldsIn(const QString& dataFolder, bool isHost, bool force)
{
    if (!isHost)
        return;
    if (!markerPresent(dataFolder) || force) {
        QList<DbFile> locked;
        for (DbFile f : allFiles())
            if (!writable(QDir(dataFolder).filePath(fileName(f))))
                locked << f;
        for (const Step& s : kSteps)
            if (!locked.contains(s.file))
                runStep(dataFolder, s);
    }
    for (DbFile f : allFiles())
        addLookupIndexes(dataFolder, f);
}

} // namespace schema

namespace lmbas {

void Check_Fields(int force)
{
    schema::CheckFieldsIn(DataPath, IsHost(), force != 0);
}

} // namespace lmbas
