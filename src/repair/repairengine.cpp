#include "repair/repairengine.h"

#include "core/dbcheck.h"
#include "core/schema.h"
#include "platform/clock.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"
#include "platform/scratchfiles.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <utility>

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

// A copy of an earlier state takes the file's place in one step; the copy
// itself stays for another attempt.
void putInPlace(const QString& copy, const QString& file)
{
    const QString partial = file + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(copy, partial) || !lm::SyncToDisk(partial)) {
        QFile::remove(partial);
        lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(partial), QStringLiteral("repair"));
    }
    replaceFile(partial, file);
}

// Why the file at `path` is not a whole database of the kind `name` ("amort")
// names; empty when it is one.
QString faultOf(const QString& path, const QString& name)
{
    return lmbas::DatabaseFault(path, name + QStringLiteral(".mdb"), lmbas::DbCheck::Full);
}

// Whether a copy is a whole database of its kind, one to go back to.
bool wholeCopy(const QString& path, const QString& name)
{
    try {
        return faultOf(path, name).isEmpty();
    } catch (const lm::RuntimeError&) {
        return false;
    }
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

qint64 rowCount(lm::Database& db, const QString& table)
{
    try {
        return db.tableExists(table)
                   ? db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + lm::Database::quoteName(table)).toLongLong()
                   : 0;
    } catch (const lm::RuntimeError&) {
        return 0;
    }
}

// The company or settings table no data set is without; none for the others.
QString alwaysFilled(const QString& name)
{
    return name.compare(QLatin1String("lotmark"), Qt::CaseInsensitive) == 0    ? QStringLiteral("Company")
           : name.compare(QLatin1String("lotmark1"), Qt::CaseInsensitive) == 0 ? QStringLiteral("General")
                                                                                : QString();
}

// The tables a file of the kind `name` is made with, the one that is always
// filled first.
QStringList tablesOfKind(const QString& name)
{
    QStringList tables;
    const QString always = alwaysFilled(name);
    if (!always.isEmpty())
        tables << always;
    if (const std::optional<schema::DbFile> kind = schema::fileOf(name + QStringLiteral(".mdb")))
        for (const schema::TableDef* t : schema::tablesOf(*kind))
            if (t->name != always)
                tables << t->name;
    return tables;
}

// The tables the rebuild `rebuilt` holds no rows of although they matter:
// the company or settings table no data set is without, and every table
// with rows in the good copy `goodBak` (when there is one).
QStringList emptiedTables(const QString& rebuilt, const QString& goodBak, const QString& name)
{
    const QString always = alwaysFilled(name);
    QStringList empty;
    const lm::DatabasePtr out = lm::Database::open(rebuilt);
    if (!always.isEmpty() && rowCount(*out, always) == 0)
        empty << always;
    if (!goodBak.isEmpty()) {
        const lm::DatabasePtr bak = lm::Database::open(goodBak);
        for (const QString& table : bak->tableNames()) {
            if (table.compare(always, Qt::CaseInsensitive) == 0 || table.startsWith(QLatin1String("sqlite_")))
                continue;
            if (rowCount(*bak, table) > 0 && rowCount(*out, table) == 0)
                empty << table;
        }
        bak->close();
    }
    out->close();
    return empty;
}

void removeDatabaseFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(lm::Database::lockFilePath(path));
}

} // namespace

bool RepairView::confirm(const QString& text)
{
    return lm::MsgBox(text, lm::vbYesNo | lm::vbQuestion, QStringLiteral("NOTICE")) == lm::vbYes;
}

void RepairView::setBusy(bool) {}

void RepairView::showProgress() {}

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
    m_offer.clear();
    // Whether the copy from before this run is one to compare with and go back to.
    const bool goodBak = wholeCopy(bak, name);
    if (!QFileInfo(file).isFile())
        lm::throwDbError(lm::dbErrFileNotFound, QStringLiteral("Could not find file '%1'.").arg(file));
    // A program that has the file open, even idle and holding no lock of
    // SQLite's, would go on writing to the old file once it is replaced.
    lm::Database::requireSoleUse(file);
    // A file beside it that is no plain file (a pipe planted as its journal)
    // makes the set damaged, not the database: it is named, and the database
    // and its folder stay as they are.
    if (const QString beside = lm::Database::companionFault(file); !beside.isEmpty())
        lm::throwDbError(lm::dbErrDamaged, shown + QStringLiteral(" could not be repaired: ") + beside
                                               + QStringLiteral(".  The database was left as it is."));
    // The check opens only a file that may be ours: a damaged or foreign
    // one's bytes are kept as they stand, never rewritten by an open first.
    bool damaged = false;
    try {
        damaged = !faultOf(file, name).isEmpty();
    } catch (const lm::RuntimeError& e) {
        if (e.number() != lm::dbErrDamaged)
            throw;
        damaged = true;
    }
    QString kept; // the damaged bytes, when the file is rebuilt
    lm::DatabasePtr db;
    if (!damaged) {
        db = lm::Database::open(file);
        db->requireSoleUse();
        refuseWhenInUse(*db);
    }

    // A link under the scratch name goes as a link, even one that points
    // nowhere yet: the copy would be written where it points.
    if (!lm::RemoveScratch(temp))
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
        kept = keptCopyOf(name);
        if (kept.isEmpty())
            kept = keepDamagedBytes(file, QFileInfo(file).absolutePath() + QLatin1Char('/') + name);
        const Salvage read = salvage(file, temp);
        // What the rebuild kept must be a whole database of ours, and hold
        // what matters.
        QString why;
        QStringList empty;
        if (!read.readable) {
            // Nothing could be read: every table of its kind lost what it held.
            empty = tablesOfKind(name);
        } else {
            try {
                why = faultOf(temp, name);
            } catch (const lm::RuntimeError& e) {
                why = e.description();
            }
            if (why.isEmpty()) {
                empty = emptiedTables(temp, goodBak ? bak : QString(), name);
                for (const QString& table : read.lost)
                    if (!empty.contains(table, Qt::CaseInsensitive))
                        empty << table;
            }
        }
        if (!empty.isEmpty())
            why = QStringLiteral("no rows of ") + lmbas::FewNames(empty) + QStringLiteral(" could be read from it");
        if (!why.isEmpty()) {
            removeDatabaseFile(temp);
            m_offer = name;
            QString text = shown + QStringLiteral(" could not be repaired: ") + why
                           + QStringLiteral(".  The damaged file was left as it is, and its bytes kept as ")
                           + QFileInfo(kept).fileName() + QLatin1Char('.');
            if (goodBak)
                text += QStringLiteral("  ") + QFileInfo(bak).fileName() + QStringLiteral(" holds an earlier copy.");
            lm::throwDbError(lm::dbErrDamaged, text);
        }
        // The copy of an earlier run may be the last good state of the data:
        // only a file that passed its check ever takes its place.
        if (!QFileInfo::exists(bak))
            keepDamagedCopy(file, bak);
    }
    // Our own connection lets go of the old file before it is replaced, and
    // only a copy of our own takes its name, never a link planted meanwhile.
    if (db)
        db->close();
    db.reset();
    if (!lm::IsOwnFile(temp))
        lm::Raise(75, QStringLiteral("Path/File access error: '%1'").arg(temp), QStringLiteral("repair"));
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

bool RepairEngine::OfferEarlierCopy()
{
    const QString name = std::exchange(m_offer, QString());
    return !name.isEmpty() && OfferEarlierCopy(name);
}

bool RepairEngine::OfferEarlierCopy(const QString& name)
{
    const QString file = lm::Database::resolvePath(GetFilePath(name + QStringLiteral(".mdb")));
    // Copies taken out of an archive are read from here and go with it.
    const QTemporaryDir scratch;
    const QList<EarlierCopy> copies = earlierCopies(name, scratch.isValid() ? scratch.path() : QString());
    if (copies.isEmpty())
        return false;
    const EarlierCopy* newest = &copies.first();
    if (!m_view.confirm(QStringLiteral("Restore %1.mdb from %2 of %3?")
                            .arg(name, newest->source, newest->when.toString(QStringLiteral("MM/dd/yyyy hh:mm")))))
        return false;
    if (QFileInfo::exists(file)) {
        lm::Database::requireSoleUse(file);
        if (keptCopyOf(name).isEmpty())
            keepDamagedBytes(file, QFileInfo(file).absolutePath() + QLatin1Char('/') + name);
        // The damaged file's journal or WAL, not the copy's: left beside it,
        // the next open would play it into the copy.
        for (const char* side : {"-journal", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(side));
        // This program's own connection lets go of the damaged file: kept
        // open, it would go on reading the old pages after the copy is in place.
        if (const lm::DatabasePtr open = lm::Database::find(file))
            open->close();
    }
    putInPlace(newest->file, file);
    return true;
}

QList<EarlierCopy> RepairEngine::earlierCopies(const QString& name, const QString& scratch) const
{
    const QString bak = lm::Database::resolvePath(GetFilePath(name + QStringLiteral(".bak")));
    QList<EarlierCopy> copies;
    if (wholeCopy(bak, name))
        copies.append({bak, QFileInfo(bak).fileName(), QFileInfo(bak).lastModified()});
    if (m_finder && !scratch.isEmpty())
        copies.append(m_finder(name, scratch));
    // The newest first: it loses the least.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const EarlierCopy& a, const EarlierCopy& b) { return a.when > b.when; });
    return copies;
}

QString RepairEngine::EarlierCopyText(const QString& name) const
{
    const QTemporaryDir scratch;
    const QList<EarlierCopy> copies = earlierCopies(name, scratch.isValid() ? scratch.path() : QString());
    if (copies.isEmpty())
        return {};
    return copies.first().source + QStringLiteral(" of ")
           + copies.first().when.toString(QStringLiteral("MM/dd/yyyy hh:mm"));
}

QString RepairEngine::keptCopyOf(const QString& name) const
{
    const QString file = lm::Database::resolvePath(GetFilePath(name + QStringLiteral(".mdb")));
    if (!QFileInfo(file).isFile())
        return {};
    const QDir dir(QFileInfo(file).absolutePath());
    for (const QString& kept : dir.entryList({name + QStringLiteral(".damaged-*")}, QDir::Files | QDir::Hidden,
                                             QDir::Name | QDir::Reversed))
        if (sameBytes(file, dir.filePath(kept)))
            return dir.filePath(kept);
    return {};
}

bool RepairEngine::AlreadyKept(const QString& name) const
{
    return !keptCopyOf(name).isEmpty();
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
        // Only a whole copy: the .bak of a file that was damaged when it had
        // none holds the damaged bytes.
        if (QFileInfo::exists(file) || !wholeCopy(bak, name))
            continue;
        try {
            putInPlace(bak, file);
            restored << name;
        } catch (const lm::RuntimeError&) {
        }
    }
    return restored;
}

} // namespace repair
