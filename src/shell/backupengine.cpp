#include "shell/backupengine.h"

#include "core/dbcheck.h"
#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "shell/restoreswap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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
            dir.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : found)
            if (!files.contains(name))
                files.append(name);
    }
    return files;
}

} // namespace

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
                const QString& password, const Progress& progress, const FileEvent& onFile)
{
    // The snapshots sit beside the archive, where there is room for it.
    const QString archiveFolder = QFileInfo(archive).absolutePath();
    QTemporaryDir scratch(archiveFolder + QStringLiteral("/.lm-backup-XXXXXX"));
    if (!scratch.isValid())
        return ZIP_ER_TMPOPEN;
    QList<ZipSource> files;
    for (const QString& name : BackupDatabases()) {
        const QString live = existing(dataFolder, name);
        if (live.isEmpty())
            continue;
        const QString copy = scratch.filePath(name);
        if (onFile)
            onFile(name);
        try {
            lm::BackupDatabaseFile(live, copy);
        } catch (const lm::RuntimeError& e) {
            if (contents.skipUnreadable)
                continue;
            return e.number();
        }
        // The snapshot's own lock file is not part of the backup.
        QFile::remove(lm::Database::lockFilePath(copy));
        files.append({name, copy});
    }
    if (contents.usageLog) {
        const QString usage = existing(dataFolder, QStringLiteral("usage.dat"));
        if (!usage.isEmpty())
            files.append({QStringLiteral("usage.dat"), usage});
    }
    if (contents.templates) {
        for (const QString& name : templateFiles(dataFolder))
            files.append({name, QDir(dataFolder).filePath(name)});
    }
    return WriteZip(archive, files, password, progress);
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

int RunDailyBackup(const QString& dataFolder, const QString& programFolder, const QDate& today,
                   const Progress& progress)
{
    const QString next = NextArchiveName(option("BUFile", QStringLiteral("f.zip")));
    BackupContents contents;
    contents.usageLog = true;
    contents.skipUnreadable = true;
    const int result =
        WriteBackup(dataFolder, QDir(programFolder).filePath(next), contents, ArchivePassword(), progress);
    // Recorded whatever the result: one attempt a day, and the rotation goes on.
    setOption("BUFile", next);
    setOption("BUDate", lm::Format(today, QStringLiteral("mm/dd/yyyy")));
    return result;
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

    const StagingLock extracting(dataFolder);
    QDir staging(StagingFolder(dataFolder));
    staging.removeRecursively();
    const auto cleanUp = [&staging] { staging.removeRecursively(); };
    QStringList names;
    int result = ExtractZip(archive, staging.path(), password, rules.backupFilesOnly ? IsBackupFileName : nullptr,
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
