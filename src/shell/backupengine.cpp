#include "shell/backupengine.h"

#include "core/dbcheck.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/superjournal.h"
#include "platform/errorkit.h"
#include "platform/files.h"
#include "platform/scratchfiles.h"
#include "platform/settings.h"
#include "shell/restoreswap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace maint {

namespace {

QString option(const char* key, const QString& def = {})
{
    return lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(key), def);
}

void setOption(const char* key, const QString& value)
{
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(key), value);
}

QString existing(const QString& folder, const QString& name)
{
    const QString path = lm::ResolveFileCI(folder, name);
    return QFileInfo(path).isFile() ? path : QString();
}

// The templates of the folder, pattern by pattern, each pattern's files in
// name order.
QStringList templateFiles(const QString& folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString& pattern : TemplatePatterns()) {
        const QStringList found =
            dir.entryList({pattern}, QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : found)
            if (!files.contains(name))
                files.append(name);
    }
    return files;
}

const char kScratchPrefix[] = ".lm-backup-";

// A backup's scratch folder for its snapshots, locked for as long as the
// backup lives: a backup killed midway leaves it with the lock free, and the
// next one removes it. Removed with what it holds when the backup ends.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString& parent)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            QByteArray name = QFile::encodeName(parent + QLatin1Char('/') + QLatin1String(kScratchPrefix)
                                                + QStringLiteral("XXXXXX"));
            if (!::mkdtemp(name.data()))
                return;
            const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            // A clean-up that came between the name and the lock may have
            // taken the folder away: the lock counts only on the folder still
            // there. Where the file system has no locks the folder is used
            // unlocked, and no clean-up takes it.
            ::flock(fd, LOCK_EX);
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 && held.st_ino == named.st_ino
                && held.st_dev == named.st_dev) {
                m_fd = fd;
                m_path = QFile::decodeName(name);
                return;
            }
            ::close(fd);
        }
    }
    ~ScratchFolder()
    {
        if (m_fd < 0)
            return;
        lm::RemoveScratch(m_path);
        ::close(m_fd);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return m_fd >= 0; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    int m_fd = -1;
    QString m_path;
};

// Whether a journal names the super-journal `name`: SQLite writes the name
// (the writer's path to it) at the journal's end.
bool journalNames(const QString& journal, const QString& name)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return true; // unreadable: it may
    constexpr qint64 kTail = 64 * 1024;
    f.seek(std::max<qint64>(0, f.size() - kTail));
    return f.read(kTail).contains(QFile::encodeName(name));
}

} // namespace

void RemoveBackupLeftovers(const QString& folder)
{
    RemoveStaleArchiveParts(folder);
    const QDir dir(folder);
    const QStringList names = dir.entryList({QLatin1String(kScratchPrefix) + QLatin1Char('*')},
                                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (lm::RemoveLink(path) || !lm::IsOwnFolder(path))
            continue;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Only a folder whose lock is free is a leftover; a live backup's
        // (here or on another computer) stays, and so does one whose lock
        // cannot be asked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            lm::RemoveScratch(path);
        ::close(fd);
    }
}

void RemoveStaleSuperJournals(const QString& dataFolder)
{
    const QDir dir(dataFolder);
    QStringList supers;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!lm::IsSuperJournalName(QFile::encodeName(name).toStdString()) || lm::RemoveLink(dir.filePath(name)))
            continue;
        if (lm::IsOwnFile(dir.filePath(name)))
            supers << name;
    }
    if (supers.isEmpty())
        return;
    // A journal a killed write left is rolled back by the first read of its
    // database; SQLite then removes the super-journal itself once no other
    // journal names it.
    QStringList databases;
    for (const QString& name : BackupDatabases()) {
        const QString live = existing(dataFolder, name);
        if (live.isEmpty() || !lm::Database::companionFault(live).isEmpty())
            continue;
        databases << live;
        if (!QFileInfo::exists(live + QStringLiteral("-journal")))
            continue;
        lm::Skip([&live] {
            const bool own = !lm::Database::find(live);
            const lm::DatabasePtr db = lm::Database::open(live);
            db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (own)
                db->close();
        });
    }
    // A write under way holds every file it writes from before its
    // super-journal is made until it is gone: with all of them held here, no
    // super-journal found is a live write's.
    sqlite3* hold = nullptr;
    if (sqlite3_open_v2(":memory:", &hold, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(hold);
        return;
    }
    bool held = true;
    for (int i = 0; i < databases.size() && held; ++i) {
        const QByteArray sql = QStringLiteral("ATTACH DATABASE '%1' AS f%2")
                                   .arg(QString(databases.at(i)).replace(QLatin1Char('\''), QStringLiteral("''")))
                                   .arg(i)
                                   .toUtf8();
        held = sqlite3_exec(hold, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    held = held && sqlite3_exec(hold, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (held) {
        // A journal of a file held here was not hot (the hold would have
        // rolled it back): it names nothing any more. Only another file's counts.
        QStringList journals;
        for (const QString& journal : dir.entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::Hidden)) {
            const QString of = dir.filePath(journal.chopped(int(qstrlen("-journal"))));
            if (!databases.contains(lm::Database::resolvePath(of)) && !databases.contains(of))
                journals << journal;
        }
        for (const QString& name : supers) {
            if (!QFileInfo::exists(dir.filePath(name)))
                continue; // the roll-back above took it
            bool named = false;
            for (const QString& journal : journals)
                named = named || journalNames(dir.filePath(journal), name);
            if (!named)
                ::unlink(QFile::encodeName(dir.filePath(name)).constData());
        }
        lm::SyncToDisk(dataFolder);
        sqlite3_exec(hold, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(hold);
}

const QStringList& BackupDatabases()
{
    static const QStringList names = {QStringLiteral("lotmark.mdb"), QStringLiteral("lotmark1.mdb"),
                                      QStringLiteral("features.mdb"), QStringLiteral("amort.mdb"),
                                      QStringLiteral("credit.mdb")};
    return names;
}

const QStringList& TemplatePatterns()
{
    static const QStringList patterns = {QStringLiteral("*.rpt"), QStringLiteral("*.srt"), QStringLiteral("*.irt"),
                                         QStringLiteral("*.ort"), QStringLiteral("*.yrt"), QStringLiteral("*.smp"),
                                         QStringLiteral("*.rep"), QStringLiteral("*.rpx")};
    return patterns;
}

bool IsBackupFileName(const QString& name)
{
    if (!IsPlainEntryName(name))
        return false;
    if (BackupDatabases().contains(name, Qt::CaseInsensitive)
        || name.compare(QLatin1String("usage.dat"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QString& pattern : TemplatePatterns()) {
        if (name.size() > 4 && name.right(4).compare(pattern.mid(1), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ArchivePassword()
{
    return lm::GetSetting(lmbas::AppName, QStringLiteral("Defaults"), QStringLiteral("Archive Password"),
                          QStringLiteral("KESTREL"));
}

int WriteBackup(const QString& dataFolder, const QString& archive, const BackupContents& contents,
                const QString& password, const Progress& progress, const FileEvent& onFile, QString* why)
{
    if (why)
        why->clear();
    // The snapshots sit beside the archive, where there is room for it.
    const QString archiveFolder = QFileInfo(archive).absolutePath();
    RemoveStaleSuperJournals(dataFolder);
    RemoveBackupLeftovers(archiveFolder);
    const ScratchFolder scratch(archiveFolder);
    if (!scratch.isValid())
        return ZIP_ER_TMPOPEN;
    QList<ZipSource> files;
    QList<lm::BackupPair> snapshots;
    for (const QString& name : BackupDatabases()) {
        const QString live = existing(dataFolder, name);
        if (!live.isEmpty())
            snapshots.append({live, scratch.filePath(name)});
    }
    // One read of every file at one moment: a save over two of them (a deal
    // and its commission) is in the archive whole or not at all.
    try {
        lm::BackupDatabaseFiles(snapshots, {});
    } catch (const lm::RuntimeError& e) {
        // Another user's lock is told by its number, as for a restore.
        if (why && e.number() != ZipInUse)
            *why = e.description();
        return e.number();
    }
    for (const lm::BackupPair& file : snapshots) {
        const QString name = QFileInfo(file.to).fileName();
        // Whether each copy is a whole database of ours is asked here; its
        // pages are read through beside the packing (below).
        QString fault;
        try {
            fault = lmbas::DatabaseFault(file.to, name, lmbas::DbCheck::Layout);
        } catch (const lm::RuntimeError& e) {
            fault = e.description();
        }
        if (!fault.isEmpty()) {
            if (why)
                *why = QStringLiteral("The database %1 is not whole: %2.").arg(QDir::toNativeSeparators(file.from), fault);
            return ZipDamagedDatabase;
        }
        // The snapshot's own lock file is not part of the backup.
        QFile::remove(lm::Database::lockFilePath(file.to));
        files.append({name, file.to});
    }
    // The program's own files go in as they are in the folder; a link under
    // one of their names is left out, and what it points at with it.
    if (contents.usageLog) {
        const QString usage = lm::ResolveFileCI(dataFolder, QStringLiteral("usage.dat"));
        if (lm::IsOwnFile(usage))
            files.append({QStringLiteral("usage.dat"), usage});
    }
    if (contents.templates) {
        for (const QString& name : templateFiles(dataFolder))
            files.append({name, QDir(dataFolder).filePath(name)});
    }
    // A page the program has not read in a long time may be damaged (a bad
    // sector): every page of each copy is read through while the archive is
    // packed, and an archive with a damaged one never takes the place of an
    // older one.
    QString damage;
    const auto checkPages = [&snapshots, &damage] {
        for (const lm::BackupPair& file : snapshots) {
            const QString fault = lm::QuickCheckFault(file.to);
            if (!fault.isEmpty()) {
                damage = QStringLiteral("The database %1 is not whole: %2.").arg(QDir::toNativeSeparators(file.from), fault);
                return int(ZipDamagedDatabase);
            }
        }
        return 0;
    };
    const int result = WriteZip(archive, files, password, progress, onFile, checkPages);
    if (result == ZipDamagedDatabase && why)
        *why = damage;
    return result;
}

QString NextArchiveName(const QString& last)
{
    static const QStringList rotation = {QStringLiteral("a.zip"), QStringLiteral("b.zip"), QStringLiteral("c.zip"),
                                         QStringLiteral("d.zip"), QStringLiteral("e.zip"), QStringLiteral("f.zip")};
    const qsizetype at = rotation.indexOf(last);
    return at >= 0 && at + 1 < rotation.size() ? rotation.at(at + 1) : rotation.first();
}

bool DailyBackupDue(const QDate& today)
{
    const QDate last = lm::CDate(option("BUDate"));
    return !last.isValid() || lm::Format(last, QStringLiteral("mm/dd/yyyy")) != lm::Format(today, QStringLiteral("mm/dd/yyyy"));
}

namespace {

QString nextDailyArchive()
{
    return NextArchiveName(option("BUFile", QStringLiteral("f.zip")));
}

// Whatever the result: one attempt a day, and the rotation goes on.
void recordDailyAttempt(const QString& archive, const QDate& today)
{
    setOption("BUFile", archive);
    setOption("BUDate", lm::Format(today, QStringLiteral("mm/dd/yyyy")));
}

} // namespace

int RunDailyBackup(const QString& dataFolder, const QString& programFolder, const QDate& today,
                   const Progress& progress)
{
    const QString next = nextDailyArchive();
    BackupContents contents;
    contents.usageLog = true;
    const int result =
        WriteBackup(dataFolder, QDir(programFolder).filePath(next), contents, ArchivePassword(), progress);
    recordDailyAttempt(next, today);
    return result;
}

void SkipDailyBackup(const QDate& today)
{
    recordDailyAttempt(nextDailyArchive(), today);
}

QString NotLotmarkDatabase(const QString& path, const QString& name)
{
    // The one check of the start-up, the repair and the compaction, in full.
    try {
        return lmbas::DatabaseFault(path, name, lmbas::DbCheck::Full);
    } catch (const lm::RuntimeError& e) {
        return QStringLiteral("the file cannot be read (%1)").arg(e.description());
    }
}

namespace {

struct RestoreRules {
    bool backupFilesOnly = true; // refuse names that are no file of a backup
    bool requireMain = true;     // refuse an archive without lotmark.mdb
};

int restoreInto(const QString& archive, const QString& dataFolder, const QString& password,
                const std::function<bool()>& othersConnected, const Progress& progress, const FileEvent& onFile,
                QString* why, const RestoreRules& rules)
{
    if (why)
        why->clear();
    if (othersConnected && othersConnected())
        return ZipInUse;
    // Another workstation's restore holds this from its start to its end:
    // this one gives up before it has touched anything.
    const StagingLock restoring(dataFolder);
    if (restoring.heldElsewhere())
        return ZipRestoreUnderWay;
    if (!restoring.unusable().isEmpty()) {
        if (why)
            *why = QStringLiteral("The lock file %1 of the restores into this data folder is %2, which could not be "
                                  "taken away.  Remove it and restore again.")
                       .arg(QDir::toNativeSeparators(QFileInfo(restoring.path()).absoluteFilePath()), restoring.unusable());
        return ZipRestoreLockUnusable;
    }
    const auto soleUse = [&dataFolder]() -> bool {
        for (const QString& name : BackupDatabases()) {
            const QString live = existing(dataFolder, name);
            if (live.isEmpty())
                continue;
            try {
                lm::Database::requireSoleUse(live);
            } catch (const lm::RuntimeError&) {
                return false;
            }
        }
        return true;
    };
    if (!soleUse())
        return ZipInUse;
    // A swap cut short holds the only copy of some old files: it is settled
    // before anything else is touched.
    switch (FinishInterruptedRestore(dataFolder)) {
    case SwapRecovery::Busy: return ZipInUse;
    case SwapRecovery::Failed: return ZipWriteFailed;
    default: break;
    }

    const QDir staging(StagingFolder(dataFolder));
    // A link planted under the staging folder's name goes as a link: the
    // archive is never extracted, nor anything removed, through it.
    const auto cleanUp = [&staging] { lm::RemoveScratch(staging.path()); };
    cleanUp();
    if (!QDir().mkpath(staging.path()) || !lm::IsOwnFolder(staging.path())) {
        cleanUp();
        return ZIP_ER_TMPOPEN;
    }
    QStringList names;
    // A journal beside a database would be rolled into it at its next open:
    // an archive never puts one into the data folder.
    const auto notJournal = [](const QString& name) {
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
                return false;
        return true;
    };
    const std::function<bool(const QString&)> accept =
        rules.backupFilesOnly ? std::function<bool(const QString&)>(IsBackupFileName) : notJournal;
    int result = ExtractZip(archive, staging.path(), password, accept,
                            [&progress](int p) {
                                if (progress)
                                    progress(p * 8 / 10);
                            },
                            &names, onFile);
    if (result != ZipOk) {
        cleanUp();
        return result;
    }
    const auto refuse = [&](const QString& file, const QString& reason) {
        if (why)
            *why = file + QStringLiteral(": ") + reason + QLatin1Char('.');
        cleanUp();
        return ZipNotLotmarkData;
    };
    if (rules.requireMain && !names.contains(BackupDatabases().first(), Qt::CaseInsensitive))
        return refuse(BackupDatabases().first(), QStringLiteral("the archive does not hold it"));
    for (const QString& name : names) {
        if (!BackupDatabases().contains(name, Qt::CaseInsensitive))
            continue;
        const QString reason = NotLotmarkDatabase(staging.filePath(name), name);
        if (!reason.isEmpty())
            return refuse(name, reason);
    }
    if (progress)
        progress(90);
    // Asked again: the check and the extraction took a while.
    if (!soleUse()) {
        cleanUp();
        return ZipInUse;
    }
    if (!SwapIntoDataFolder(dataFolder, staging.path(), names)) {
        cleanUp();
        return ZipWriteFailed;
    }
    cleanUp();
    if (progress)
        progress(100);
    return ZipOk;
}

} // namespace

int RestoreBackup(const QString& archive, const QString& dataFolder, const QString& password,
                  const std::function<bool()>& othersConnected, const Progress& progress, const FileEvent& onFile,
                  QString* why)
{
    return restoreInto(archive, dataFolder, password, othersConnected, progress, onFile, why, RestoreRules{});
}

int UnzipIntoDataFolder(const QString& archive, const QString& dataFolder, const QString& password, QString* why)
{
    RestoreRules rules;
    rules.backupFilesOnly = false;
    rules.requireMain = false;
    return restoreInto(archive, dataFolder, password, {}, {}, {}, why, rules);
}

} // namespace maint
