#include "core/check_fields.h"

#include <algorithm>

#include "core/schema.h"
#include "core/lmbas.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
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

QString addColumnSql(const TableDef& t, const FieldDef& f)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(lm::Database::quoteName(t.name), columnSql(f));
}

// Opens one of the folder's files; null when it is missing or no database:
// the upgrade leaves a file it cannot open alone.
lm::DatabasePtr openFile(const QString& path)
{
    try {
        return lm::Database::open(path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The marker is a field "LastName" (exact case) in Prospects. A file that
// cannot be opened counts as carrying it: the upgrade leaves a file it
// cannot open alone instead of running its steps on it.
bool markerPresent(const QString& folder)
{
    const lm::DatabasePtr db = openFile(QDir(folder).filePath(fileName(DbFile::Main)));
    if (!db)
        return true;
    try {
        if (!db->tableExists(QStringLiteral("Prospects")))
            return false;
        for (const lm::FieldDef& f : db->tableDef(QStringLiteral("Prospects"))->fields)
            if (f.name == u"LastName")
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

// Each step stands alone, and so does each statement of a step: one that
// fails is skipped (lm::Skip) and the rest go on.
void addFields(lm::Database& db, const TableDef& t, int step)
{
    if (!db.tableExists(t.name))
        return;
    const auto have = db.tableDef(t.name);
    // One transaction for the step; a field that cannot be added is skipped
    // on its own and the others still go in.
    lm::Transaction transaction(db);
    for (const FieldDef& f : fieldsOfStep(t, step))
        if (!have->field(f.name))
            lm::Skip([&] { db.executeScript(addColumnSql(t, f)); });
    transaction.commit();
}

// A table that exists keeps its layout: neither fields nor indexes are added.
void createTable(lm::Database& db, const TableDef& t, int step)
{
    if (db.tableExists(t.name))
        return;
    lm::Transaction transaction(db);
    db.executeScript(createTableSql(t, fieldsOfStep(t, step)));
    for (const QString& f : t.indexes)
        db.executeScript(createIndexSql(t, f));
    transaction.commit();
}

// Dlr_Num becomes Text 25 when it is missing or has size 10; any other size
// stays. A widened field is rebuilt in place, keeping every row.
void widenDlrNum(lm::Database& db, const TableDef& t)
{
    const FieldDef* wide = t.field(u"Dlr_Num");
    if (!wide || !db.tableExists(t.name))
        return;
    if (const lm::FieldDef* now = db.tableDef(t.name)->field(wide->name)) {
        if (now->type == lm::dbText && now->size == 10)
            db.rebuildTable(t.name, [&](const QString& name, const QString& definition) {
                return name.compare(wide->name, Qt::CaseInsensitive) == 0 ? columnSql(*wide) : definition;
            });
        return;
    }
    db.executeScript(addColumnSql(t, *wide));
}

// A file another user holds locked would make every statement of every
// step wait and fail in turn, and the start of the program with them; one
// short try tells it up front, and the next run tries again.
bool writable(const QString& wanted)
{
    const QString path = lm::Database::resolvePath(wanted);
    if (!QFileInfo::exists(path) || !lm::Database::companionFault(path).isEmpty())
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
bool holdsItsTables(lm::Database& db, DbFile file)
{
    try {
        for (const TableDef* t : tablesOf(file))
            if (t->step == 0 && db.tableExists(t->name))
                return true;
    } catch (const std::exception&) {
    }
    return false;
}

void runStep(const QString& folder, const Step& step)
{
    const lm::DatabasePtr db = openFile(QDir(folder).filePath(fileName(step.file)));
    if (!db || !holdsItsTables(*db, step.file))
        return;
    const QString name = QString::fromLatin1(step.table);
    const TableDef* t = table(name);
    if (!t && step.kind != StepKind::DropTable)
        return;
    lm::Skip([&] {
        switch (step.kind) {
        case StepKind::DropTable:
            db->executeScript(QStringLiteral("DROP TABLE IF EXISTS %1").arg(lm::Database::quoteName(name)));
            break;
        case StepKind::AddFields: addFields(*db, *t, step.number); break;
        case StepKind::CreateTable: createTable(*db, *t, step.number); break;
        case StepKind::WidenDlrNum: widenDlrNum(*db, *t); break;
        }
    });
}

// The look-up indexes a file's tables lack, as (table, field); a table the
// file does not hold, or one without the field, needs none.
QList<QPair<const TableDef*, QString>> missingLookupIndexes(lm::Database& db, DbFile file)
{
    QList<QPair<const TableDef*, QString>> out;
    QStringList have;
    for (const QVariantList& row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'")).rows)
        have << row.value(0).toString().toLower();
    for (const TableDef* t : tablesOf(file)) {
        for (const QString& f : t->lookupIndexes) {
            if (have.contains(indexName(t->name, f).toLower()) || !db.tableExists(t->name))
                continue;
            const auto def = db.tableDef(t->name);
            const QStringList fields = indexFields(f);
            if (std::all_of(fields.begin(), fields.end(), [&](const QString& n) { return def->field(n) != nullptr; }))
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
    if (const lm::DatabasePtr db = openFile(path))
        lm::Skip([&] { missing = missingLookupIndexes(*db, file); });
    if (missing.isEmpty() || !writable(path))
        return;
    const lm::DatabasePtr db = openFile(path);
    if (!db)
        return;
    // An index that cannot be made is left out on its own; the others go in.
    lm::Skip([&] {
        lm::Transaction transaction(*db);
        for (const auto& [t, f] : missing)
            lm::Skip([&] { db->executeScript(createIndexSql(*t, f)); });
        transaction.commit();
    });
}

} // namespace

// Whether every step has left its mark on the files that can be opened: a
// set with the marker but without a field a step adds (a file put back from
// elsewhere, a step cut short) is upgraded all the same.
bool layoutComplete(const QString& folder)
{
    QMap<DbFile, lm::DatabasePtr> open;
    for (DbFile f : allFiles())
        open.insert(f, openFile(QDir(folder).filePath(fileName(f))));
    try {
        for (const Step& s : kSteps) {
            const lm::DatabasePtr& db = open.value(s.file);
            if (!db)
                continue;
            const QString name = QString::fromLatin1(s.table);
            const TableDef* t = table(name);
            switch (s.kind) {
            case StepKind::DropTable:
                if (db->tableExists(name))
                    return false;
                break;
            case StepKind::CreateTable:
                if (!db->tableExists(name))
                    return false;
                break;
            case StepKind::AddFields:
                if (t && db->tableExists(name)) {
                    const auto have = db->tableDef(name);
                    for (const FieldDef& f : fieldsOfStep(*t, s.number))
                        if (!have->field(f.name))
                            return false;
                }
                break;
            case StepKind::WidenDlrNum:
                if (db->tableExists(name)) {
                    const lm::FieldDef* now = db->tableDef(name)->field(QStringLiteral("Dlr_Num"));
                    if (!now || (now->type == lm::dbText && now->size == 10))
                        return false;
                }
                break;
            }
        }
    } catch (const std::exception&) {
    }
    return true;
}

UpgradeOutcome CheckFieldsIn(const QString& dataFolder, bool isHost, bool force)
{
    UpgradeOutcome outcome;
    outcome.folder = dataFolder;
    if (!isHost) {
        outcome.notHost = true;
        return outcome;
    }
    if (force || !markerPresent(dataFolder) || !layoutComplete(dataFolder)) {
        QList<DbFile> skipped;
        for (DbFile f : allFiles()) {
            const QString path = QDir(dataFolder).filePath(fileName(f));
            if (!QFileInfo::exists(lm::Database::resolvePath(path))) {
                outcome.missing << path;
                skipped << f;
            } else if (!writable(path)) {
                outcome.locked << path;
                skipped << f;
            }
        }
        for (const Step& s : kSteps)
            if (!skipped.contains(s.file))
                runStep(dataFolder, s);
    }
    for (DbFile f : allFiles())
        addLookupIndexes(dataFolder, f);
    return outcome;
}

QString UpgradeNotice(const UpgradeOutcome& outcome)
{
    if (outcome.notHost)
        return QStringLiteral("The databases in %1 were not brought up to date: this computer is not the host.  "
                              "Verify them on the host, the computer that holds them.")
            .arg(outcome.folder);
    QStringList lines;
    for (const QString& path : outcome.missing)
        lines << QStringLiteral("The database %1 was not found; it was not brought up to date.").arg(path);
    for (const QString& path : outcome.locked)
        lines << QStringLiteral("The database %1 is in use by another user; it was not brought up to date.  "
                                "Close the program on the other computers and try again.")
                     .arg(path);
    return lines.join(QStringLiteral("\r\r"));
}

} // namespace schema

namespace lmbas {

schema::UpgradeOutcome Check_Fields(int force)
{
    return schema::CheckFieldsIn(DataPath, IsHost(), force != 0);
}

void TellVerifyResult(const schema::UpgradeOutcome& outcome)
{
    const QString notice = schema::UpgradeNotice(outcome);
    if (notice.isEmpty())
        lm::MsgBox(QStringLiteral("Databases are now up to date!"), lm::vbInformation, QStringLiteral("Notice"));
    else
        lm::MsgBox(notice, lm::vbExclamation, QStringLiteral("Notice"));
}

} // namespace lmbas
