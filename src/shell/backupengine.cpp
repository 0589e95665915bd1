#include "shell/backupengine.h"

#include "core/lmbas.h"
#include "platform/basic.h"
#include "platform/db/backup.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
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

bool renameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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

int RestoreBackup(const QString& archive, const QString& dataFolder, const QString& password,
                  const std::function<bool()>& othersConnected, const Progress& progress, const FileEvent& onFile)
{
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

    QDir staging(QDir(dataFolder).filePath(QStringLiteral(".restore")));
    staging.removeRecursively();
    const auto cleanUp = [&staging] { staging.removeRecursively(); };
    QStringList names;
    int result = ExtractZip(archive, staging.path(), password, IsBackupFileName,
                            [&progress](int p) {
                                if (progress)
                                    progress(p * 8 / 10);
                            },
                            &names, onFile);
    if (result != ZipOk) {
        cleanUp();
        return result;
    }
    for (const QString& name : names) {
        if (!BackupDatabases().contains(name, Qt::CaseInsensitive))
            continue;
        bool good = false;
        try {
            const lm::DatabasePtr db = lm::Database::open(staging.filePath(name));
            good = lm::PassesIntegrityCheck(*db);
            db->close();
        } catch (const lm::RuntimeError&) {
            good = false;
        }
        if (!good) {
            cleanUp();
            return ZipDamagedDatabase;
        }
    }
    if (progress)
        progress(90);
    // Asked again: the check and the extraction took a while.
    if (!soleUse()) {
        cleanUp();
        return ZipInUse;
    }

    // Swap: each live file goes aside, the staged one takes its name; any
    // failure puts every file back.
    QDir aside(QDir(dataFolder).filePath(QStringLiteral(".restore-old")));
    aside.removeRecursively();
    QDir().mkpath(aside.path());
    QList<std::pair<QString, QString>> done; // (from, to) renames, in order
    const auto move = [&done](const QString& from, const QString& to) {
        if (!renameFile(from, to))
            return false;
        done.append({from, to});
        return true;
    };
    bool ok = true;
    for (const QString& name : names) {
        const QString live = existing(dataFolder, name);
        const QString target = live.isEmpty() ? QDir(dataFolder).filePath(name) : live;
        if (BackupDatabases().contains(name, Qt::CaseInsensitive)) {
            // This program's own connection would go on with the old file.
            if (const lm::DatabasePtr open = lm::Database::find(target))
                open->close();
            // A journal left by a crash belongs to the old file, not the new one.
            const QString journal = target + QStringLiteral("-journal");
            if (QFile::exists(journal) && !move(journal, aside.filePath(name + QStringLiteral("-journal")))) {
                ok = false;
                break;
            }
        }
        if (!live.isEmpty() && !move(live, aside.filePath(name))) {
            ok = false;
            break;
        }
        if (!move(staging.filePath(name), target)) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        for (auto it = done.crbegin(); it != done.crend(); ++it)
            renameFile(it->second, it->first);
        lm::SyncToDisk(dataFolder);
        cleanUp();
        return ZipWriteFailed;
    }
    lm::SyncToDisk(dataFolder);
    aside.removeRecursively();
    cleanUp();
    if (progress)
        progress(100);
    return ZipOk;
}

} // namespace maint
