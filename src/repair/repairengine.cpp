#include "repair/repairengine.h"

#include "platform/clock.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace repair {

namespace {

// The data layer's usual wait for another user's lock.
constexpr int kBusyTimeoutMs = 5000;

// Another program holding the file (reading or writing) keeps us from taking
// it over alone: ask for the exclusive lock once, without waiting, and give
// it back at once.
void refuseWhenInUse(lm::Database& db)
{
    db.setBusyTimeout(0);
    try {
        db.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        db.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        db.setBusyTimeout(kBusyTimeoutMs);
        throw;
    }
    db.setBusyTimeout(kBusyTimeoutMs);
}

// The .bak copy of a damaged file, when there is none yet, keeps its bytes as
// they are: the online backup when it can read the pages, else a plain copy.
void keepDamagedCopy(const QString& file, const QString& bak)
{
    try {
        lm::BackupDatabaseFile(file, bak);
        return;
    } catch (const lm::RuntimeError&) {
    }
    const QString partial = bak + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(file, partial) || !lm::SyncToDisk(partial)) {
        QFile::remove(partial);
        lm::Raise(75, {}, QStringLiteral("repair"));
    }
    QFile::remove(bak);
    if (!QFile::rename(partial, bak))
        lm::Raise(75, {}, QStringLiteral("repair"));
}

// The damaged bytes under a name of their own that no later run takes: the
// .bak of the next run is a copy of the rebuilt file.
QString keepDamagedBytes(const QString& file, const QString& base)
{
    const QString stamp = lm::clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept = base + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = base + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::copy(file, kept) || !lm::SyncToDisk(kept)) {
        QFile::remove(kept);
        lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(kept), QStringLiteral("repair"));
    }
    lm::SyncToDisk(QFileInfo(kept).absolutePath());
    return kept;
}

// Puts `from` in the place of `to` in one step: the old file stays whole
// until the new one has its name, and a failure leaves it where it was.
void replaceFile(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(to), QStringLiteral("repair"));
    }
    lm::SyncToDisk(QFileInfo(to).absolutePath());
}

} // namespace

RepairEngine::RepairEngine(const QString& folder, RepairView& view) : m_folder(folder), m_view(view) {}

const QStringList& RepairEngine::DatabaseNames()
{
    static const QStringList names = {QStringLiteral("lotmark"), QStringLiteral("lotmark1"), QStringLiteral("amort"),
                                      QStringLiteral("credit"), QStringLiteral("features")};
    return names;
}

QString RepairEngine::JoinFilePath(const QString& folder, const QString& fileName)
{
    // Names come with or without a leading separator and folders with or
    // without a trailing one (a drive's root); both kinds of slash count.
    QString text = folder + QLatin1Char('/') + fileName;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    return text;
}

void RepairEngine::FIX_DB(const QString& name, int resetFlag)
{
    const QString shown = name.toUpper() + QStringLiteral(".MDB");
    const QString file = lm::Database::resolvePath(GetFilePath(name + QStringLiteral(".mdb")));
    const QString bak = lm::Database::resolvePath(GetFilePath(name + QStringLiteral(".bak")));
    const QString temp = lm::Database::resolvePath(GetFilePath(QStringLiteral("temp.mdb")));

    m_view.setStatus(QStringLiteral("Repairing ") + shown + QStringLiteral(" ..."));
    bool damaged = false;
    QString kept; // the damaged bytes, when the file is rebuilt
    lm::DatabasePtr db;
    try {
        db = lm::Database::open(file);
    } catch (const lm::RuntimeError& e) {
        if (e.number() != lm::dbErrDamaged)
            throw;
        damaged = true;
    }
    // A program that has the file open, even idle and holding no lock of
    // SQLite's, would go on writing to the old file once it is replaced.
    if (db) {
        db->requireSoleUse();
        refuseWhenInUse(*db);
        damaged = !lm::PassesIntegrityCheck(*db);
    } else {
        lm::Database::requireSoleUse(file);
    }

    if (QFileInfo::exists(temp) && !QFile::remove(temp))
        lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(temp), QStringLiteral("repair"));
    m_view.setStatus(QStringLiteral("Compacting ") + shown + QStringLiteral(" ..."));
    if (!damaged) {
        lm::BackupDatabaseFile(file, bak);
        try {
            lm::VacuumInto(*db, temp);
        } catch (...) {
            QFile::remove(temp);
            throw;
        }
    } else {
        kept = keepDamagedBytes(file, QFileInfo(file).absolutePath() + QLatin1Char('/') + name);
        // The copy of an earlier run may be the last good state of the data:
        // only a file that passed its check ever takes its place.
        if (!QFileInfo::exists(bak))
            keepDamagedCopy(file, bak);
        if (!salvage(file, name, temp)) {
            QFile::remove(temp);
            lm::throwDbError(lm::dbErrDamaged,
                             QStringLiteral("Unrecognized database format '%1'. The file may be damaged.").arg(file));
        }
    }
    // Our own connection lets go of the old file before it is replaced.
    if (db)
        db->close();
    db.reset();
    replaceFile(temp, file);
    if (damaged)
        m_view.notice(shown + QStringLiteral(" was damaged.  It has been rebuilt from the data that could still be "
                                             "read; the damaged file was kept as ")
                      + QFileInfo(kept).fileName() + QStringLiteral("."));

    if (resetFlag == -1) {
        const lm::DatabasePtr fresh = lm::Database::open(file);
        const int changed = fresh->execute(QStringLiteral("UPDATE [General] SET [CompactRuns] = ? "
                                                          "WHERE rowid = (SELECT min(rowid) FROM [General])"),
                                           {QStringLiteral("0")});
        fresh->close();
        if (changed == 0)
            lm::throwDbError(lm::dbErrNoCurrentRecord, QStringLiteral("No current record."));
    }
}

lm::DatabasePtr RepairEngine::OpenDatabase(const QString& name)
{
    lm::DatabasePtr db = lm::Database::open(GetFilePath(name + QStringLiteral(".mdb")));
    refuseWhenInUse(*db);
    return db;
}

QStringList RepairEngine::RestoreMissingFromBak()
{
    QStringList restored;
    for (const QString& name : DatabaseNames()) {
        const QString file = lm::Database::resolvePath(GetFilePath(name + QStringLiteral(".mdb")));
        const QString bak = lm::Database::resolvePath(GetFilePath(name + QStringLiteral(".bak")));
        if (QFileInfo::exists(file) || !QFileInfo::exists(bak))
            continue;
        // A copy, so the .bak stays for another attempt.
        const QString partial = file + QStringLiteral(".part");
        QFile::remove(partial);
        try {
            if (!QFile::copy(bak, partial) || !lm::SyncToDisk(partial))
                lm::Raise(75, {}, QStringLiteral("repair"));
            replaceFile(partial, file);
            restored << name;
        } catch (const lm::RuntimeError&) {
            QFile::remove(partial);
        }
    }
    return restored;
}

} // namespace repair
