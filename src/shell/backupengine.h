#pragma once
// Backups of the data folder and their restore, without widgets. Databases go
// into an archive from a consistent snapshot taken with SQLite's online
// backup, never by reading the live file; an archive replaces its older copy
// only when whole; a restore is staged, checked and then swapped in.
#include "shell/ziparchive.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace maint {

// The databases of a backup, in the order they go into an archive.
const QStringList& BackupDatabases();
// The report and form templates, in the order their patterns are entered.
const QStringList& TemplatePatterns();
// True for a name a backup may hold (a database, the usage log, a template),
// in any letter case.
bool IsBackupFileName(const QString& name);

// The setting that holds the password of the daily archives.
QString ArchivePassword();

// What goes into an archive: the five databases (each when present), then
// the usage log and the templates when asked for.
struct BackupContents {
    bool usageLog = false;
    bool templates = false;
};

// Writes the archive of the data folder. The databases are copied into a
// scratch folder beside the archive first. Every database the folder holds
// goes in whole, or no archive is written: one another program holds locked
// past the wait, one that cannot be read, or one whose copy fails the quick
// check of a whole database of ours (ZipDamagedDatabase) fails the backup.
// 0 or an error number, with `why` (when given) saying what stopped it where
// a database did; the older archive of that name is whole whatever happens.
int WriteBackup(const QString& dataFolder, const QString& archive, const BackupContents& contents,
                const QString& password = {}, const Progress& progress = {}, const FileEvent& onFile = {},
                QString* why = nullptr);

// What killed backups and killed writes leave in a folder, removed once no
// live program holds them: the backups' scratch folders (".lm-backup-*",
// each locked by its backup while it lives), the files of archive writes
// ("*.zip.part.*", each write's locked likewise) and the super-journals of
// two-file writes that no journal names any more. A journal that still
// names one is rolled back first, by opening its database. Links under those
// names go as links. Run by the next backup and the next start.
void RemoveBackupLeftovers(const QString& folder);
void RemoveStaleSuperJournals(const QString& dataFolder);

// ---- the daily backup at exit ----

// The archive after `last`: a.zip ... f.zip, then a.zip again; any other
// name starts the rotation at a.zip.
QString NextArchiveName(const QString& last);
// Whether today's automatic backup is still to be written (Options/"BUDate").
bool DailyBackupDue(const QDate& today);
// Writes the next archive of the rotation into the program folder and records
// it and today's date (also when the archive could not be written, so the
// rotation goes on). The archive's result (0 when written).
int RunDailyBackup(const QString& dataFolder, const QString& programFolder, const QDate& today,
                   const Progress& progress = {});
// The next archive of the rotation left unwritten, as one that could not be
// written is (a database known damaged would in time rotate out the whole
// archives): recorded the same way, the older archive of that name as it was.
void SkipDailyBackup(const QDate& today);

// ---- restore ----

// Restores the files of a backup archive into the data folder. Refused with
// ZipInUse when `othersConnected` says another workstation is on, or another
// program has a database open. A restore cut short earlier is settled first.
// The entries are checked (bare names of backup files only), extracted into
// a staging folder, each database checked to be a LOTMARK database of its
// kind (ZipNotLotmarkData, with `why` naming the file and the reason), and
// then swapped in through a journal that a crash cannot leave half done; a
// failure on the way leaves the data folder as it was.
int RestoreBackup(const QString& archive, const QString& dataFolder, const QString& password,
                  const std::function<bool()>& othersConnected, const Progress& progress = {},
                  const FileEvent& onFile = {}, QString* why = nullptr);

// The technical tools' unzip into the data folder: any plain file name, the
// databases among them checked and the whole set swapped in as a restore is.
int UnzipIntoDataFolder(const QString& archive, const QString& dataFolder, const QString& password,
                        QString* why = nullptr);

// Empty when the file at `path` is a whole LOTMARK database of the kind its
// `name` says ("lotmark.mdb" …): lmbas::DatabaseFault in full, so every table
// and field the upgrade does not add is there. Else why not, in a few words.
QString NotLotmarkDatabase(const QString& path, const QString& name);

} // namespace maint
