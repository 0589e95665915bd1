#pragma once
// Drive names as the settings give them ("a:", "A:\BACKUP") turned into the
// folders they stand for: a mapped drive name through the mounter, else a
// volume of that name in the volume list; any other text is a folder already.
#include <QString>
#include <QStringList>

namespace maint {

QString DriveFolder(const QString& driveOrPath);
// The folder of a drive as the drive list names it (a volume's name), else
// as DriveFolder reads it.
QString VolumeFolder(const QString& name);

// Why a backup may not be written where the drive name and path (as the
// settings hold them) point: a drive name that stands for no folder here, or
// a folder inside one of the data folders. Empty when it may; `folder` gets
// the folder it stands for.
QString BackupRefusal(const QString& driveAndPath, const QStringList& dataFolders, QString* folder = nullptr);

// Where Backup/Restore writes its archive, as the settings hold it: the
// backup drive (the forms drive when none is set) and the backup path.
QString BackupDriveAndPath();

} // namespace maint
