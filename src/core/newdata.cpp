#include "core/newdata.h"

#include "core/schema.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/ownfiles.h"
#include "platform/scratchfiles.h"
#include "platform/report/shipped.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace newdata {

namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Rows live in one SQL file a database file: "<base>.sql" for every new set,
// "sample_<base>.sql" for the sample company.
bool loadRows(const QString& dbPath, const QString& sqlPath, QString* error)
{
    if (!QFileInfo::exists(sqlPath))
        return true;
    QFile f(sqlPath);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read ") + sqlPath);
    const QString sql = QString::fromUtf8(f.readAll());
    lm::DatabasePtr db;
    try {
        db = lm::Database::open(dbPath);
    } catch (const std::exception& e) {
        return fail(error, lm::ToRuntimeError(e).description());
    }
    try {
        lm::Transaction transaction(*db);
        db->executeScript(sql);
        transaction.commit();
    } catch (const std::exception& e) {
        return fail(error, QFileInfo(sqlPath).fileName() + QStringLiteral(": ") + lm::ToRuntimeError(e).description());
    }
    return true;
}

bool isDatabaseFile(const QString& name)
{
    return schema::fileOf(name).has_value();
}

} // namespace

QString ResourceFolder()
{
    return lm::ShippedFolder(QStringLiteral("newdata"));
}

bool HasDatabase(const QString& folder)
{
    const QString name = schema::fileName(schema::DbFile::Main);
    for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<DatabaseLink> UnreachableDatabaseLinks(const QString& folder)
{
    QList<DatabaseLink> found;
    const QDir dir(folder);
    // Listed with what QDir counts as system entries: a link to nowhere is one.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = dir.filePath(entry);
        if (isDatabaseFile(entry) && lm::IsLink(path) && !QFileInfo::exists(path))
            found.append({path, QFileInfo(path).symLinkTarget()});
    }
    return found;
}

QString InstallAgreement(const QString& folder)
{
    const QString name = QStringLiteral("dlragree.pdf");
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    const QString shipped = QDir(ResourceFolder()).filePath(name);
    if (!QFileInfo::exists(shipped) || !QFile::copy(shipped, dir.filePath(name)))
        return {};
    // Copied files keep the shipped file's read-only bits; the dealer may replace it.
    QFile::setPermissions(dir.filePath(name), QFile::permissions(dir.filePath(name)) | QFileDevice::WriteOwner);
    return dir.filePath(name);
}

QString StagingFolder(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral(".newdata"));
}

QString FilledMark(const QString& folder)
{
    return QDir(StagingFolder(folder)).filePath(QStringLiteral(".filled"));
}

namespace {

// Moves the whole set from the staging folder into place, one rename a file
// and the main database last: whatever cuts this short leaves a folder
// without a main database, which the next start completes. A report file
// the folder already has keeps its own text.
bool moveIntoPlace(const QString& folder, QString* error)
{
    const QDir from(StagingFolder(folder));
    const QDir to(folder);
    QStringList present;
    for (const QString& f : to.entryList(QDir::Files))
        present << f.toLower();
    QStringList names = from.entryList(QDir::Files); // the mark is hidden and stays
    const QString main = schema::fileName(schema::DbFile::Main);
    std::stable_partition(names.begin(), names.end(),
                          [&](const QString& n) { return n.compare(main, Qt::CaseInsensitive) != 0; });
    for (const QString& name : names) {
        if (!isDatabaseFile(name) && present.contains(name.toLower())) {
            QFile::remove(from.filePath(name));
            continue;
        }
        // The main database is only named once everything before it is on the disk.
        if (name.compare(main, Qt::CaseInsensitive) == 0)
            lm::SyncToDisk(folder);
        if (std::rename(QFile::encodeName(from.filePath(name)).constData(),
                        QFile::encodeName(to.filePath(name)).constData())
            != 0)
            return fail(error, QStringLiteral("cannot move ") + name + QStringLiteral(" into ") + folder);
    }
    lm::SyncToDisk(folder);
    lm::RemoveScratch(from.path());
    return true;
}

} // namespace

bool CreateDataFolder(const QString& folder, bool withSample, QString* error)
{
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("cannot make folder ") + folder);
    const QDir target(folder);
    for (schema::DbFile f : schema::allFiles())
        if (const QString path = lm::Database::resolvePath(target.filePath(schema::fileName(f)));
            QFileInfo::exists(path) || lm::IsLink(path))
            return fail(error, QStringLiteral("file exists: ") + target.filePath(schema::fileName(f)));
    // A staging folder left by a run that was cut short holds nothing worth keeping.
    const QString staging = StagingFolder(folder);
    lm::RemoveScratch(staging); // a link there goes as a link
    if (!QDir().mkpath(staging) || !lm::IsOwnFolder(staging))
        return fail(error, QStringLiteral("cannot make folder ") + staging);
    const QDir dir(staging);
    bool ok = schema::createFiles(staging, error);
    const QString res = ResourceFolder();
    for (schema::DbFile f : schema::allFiles()) {
        if (!ok)
            break;
        const QString db = dir.filePath(schema::fileName(f));
        const QString base = QFileInfo(schema::fileName(f)).completeBaseName();
        ok = loadRows(db, res + QLatin1Char('/') + base + QStringLiteral(".sql"), error);
        if (ok && withSample)
            ok = loadRows(db, res + QStringLiteral("/sample_") + base + QStringLiteral(".sql"), error);
    }
    if (ok) {
        lm::report::InstallShippedReports(staging);
        // The tips of the day, which the dealer may edit in the folder.
        for (const QFileInfo& tips : QDir(lm::ShippedFolder(QStringLiteral("tips"))).entryInfoList(QDir::Files))
            QFile::copy(tips.filePath(), dir.filePath(tips.fileName()));
        InstallAgreement(staging);
        for (const QString& f : dir.entryList(QDir::Files))
            lm::SyncToDisk(dir.filePath(f));
        ok = lm::ReplaceOwnFile(FilledMark(folder), {});
        if (!ok)
            fail(error, QStringLiteral("cannot write ") + FilledMark(folder));
    }
    if (!ok) {
        lm::RemoveScratch(staging);
        return false;
    }
    lm::SyncToDisk(staging);
    return moveIntoPlace(folder, error);
}

QStringList EarlierData(const QString& folder)
{
    QStringList ours;
    for (schema::DbFile f : schema::allFiles()) {
        const QString base = QFileInfo(schema::fileName(f)).completeBaseName();
        ours << schema::fileName(f) << base + QStringLiteral(".bak");
    }
    for (const char* archive : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip", "f.zip"})
        ours << QString::fromLatin1(archive);
    QStringList found;
    for (const QString& entry : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (ours.contains(entry, Qt::CaseInsensitive))
            found << entry;
    return found;
}

bool EnsureDataFolder(const QString& folder, QString* error)
{
    if (HasDatabase(folder))
        return true;
    // A database under a link whose disk is not there is the dealer's own: a
    // new set would take its name, and the link with it.
    if (const QList<DatabaseLink> links = UnreachableDatabaseLinks(folder); !links.isEmpty())
        return fail(error, links.first().link + QStringLiteral(" points to ") + links.first().target
                               + QStringLiteral(", which cannot be reached"));
    // A link planted under the staging folder's name is no set of ours.
    lm::RemoveLink(StagingFolder(folder));
    if (lm::IsOwnFile(FilledMark(folder)))
        return moveIntoPlace(folder, error) && HasDatabase(folder);
    if (const QStringList earlier = EarlierData(folder); !earlier.isEmpty())
        return fail(error, QStringLiteral("the folder holds ") + earlier.join(QStringLiteral(", ")));
    return CreateDataFolder(folder, /*withSample=*/true, error);
}

} // namespace newdata
