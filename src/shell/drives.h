#pragma once
// Drive names as the settings give them ("a:", "A:\BACKUP") turned into the
// folders they stand for: a mapped drive name through the mounter, else a
// volume of that name in the volume list; any other text is a folder already.
#include <QString>

namespace maint {

QString DriveFolder(const QString& driveOrPath);
// The folder of a drive as the drive list names it (a volume's name), else
// as DriveFolder reads it.
QString VolumeFolder(const QString& name);

} // namespace maint
