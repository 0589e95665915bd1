/*
 * Turns the backup drive and path of the settings into a folder and checks where a backup may go.
 * DriveFolder tries the mounter's mapping, then a volume named like the drive, else keeps the
 * text. BackupRefusal builds on it and compares resolved real paths, so a backup folder reached
 * through a link into a data folder is still refused.
 */
#include "shell/drives.h"

#include "core/lmbas.h"
#include "platform/settings.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>

namespace maint {

QString BackupDriveAndPath()
{
    const auto option = [](const char* key, const QString& def) {
        return lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(key), def);
    };
    // Joined as plain text, e.g. "A:" and "\BACKUP" give "A:\BACKUP".
    return option("Backup Drive", lmbas::OptFormsDrive) + option("Backup Path", QString());
}

QString DriveFolder(const QString& driveOrPath)
{
    QString text = driveOrPath.trimmed();
    const QString mapped = lm::mounter().resolve(text);
    // A result differing from the text is taken as the mapped folder.
    if (mapped != text)
        return mapped;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.size() >= 2 && lm::isDriveName(text.left(2))) {
        const QString drive = text.left(2);
        for (const lm::Volume& v : lm::volumeList().volumes()) {
            // A volume may be named "A:" or "A:/"; either matches, in any letter case.
            if (v.name.compare(drive, Qt::CaseInsensitive) == 0 || v.name.compare(drive + QLatin1Char('/'), Qt::CaseInsensitive) == 0) {
                QString rest = text.mid(2);
                while (rest.startsWith(QLatin1Char('/')))
                    rest.remove(0, 1);
                QString root = v.rootPath;
                if (!root.endsWith(QLatin1Char('/')))
                    root += QLatin1Char('/');
                // E.g. root "/mnt/a" and text "A:/BACKUP" give "/mnt/a/BACKUP"; "A:" alone gives
                // the root as listed.
                return rest.isEmpty() ? v.rootPath : root + rest;
            }
        }
    }
    return text;
}

QString VolumeFolder(const QString& name)
{
    // An exact volume name wins before the drive-letter reading.
    for (const lm::Volume& v : lm::volumeList().volumes())
        if (v.name == name)
            return v.rootPath;
    return DriveFolder(name);
}

namespace {

// The path with its links resolved as far as it exists, so a folder reached
// through a link is known for the one it is.
QString realPath(const QString& path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    // Climbs to the nearest existing ancestor, keeping the missing tail: for "/d/link/new" with
    // "new" absent, the link is resolved and "/new" put back on.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest.prepend(QLatin1Char('/') + QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool isInside(const QString& folder, const QString& outer)
{
    const QString f = realPath(folder);
    const QString o = realPath(outer);
    // The added slash keeps "/data2" from counting as inside "/data".
    return f == o || f.startsWith(o.endsWith(QLatin1Char('/')) ? o : o + QLatin1Char('/'));
}

bool isUnmappedDrive(const QString& text)
{
    const QString drive = text.trimmed().left(2);
    if (!lm::isDriveName(drive) || !lm::mounter().folderOf(drive).isEmpty())
        return false;
    for (const lm::Volume& v : lm::volumeList().volumes())
        if (v.name.compare(drive, Qt::CaseInsensitive) == 0 || v.name.compare(drive + QLatin1Char('/'), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

} // namespace

QString BackupRefusal(const QString& driveAndPath, const QStringList& dataFolders, QString* folder)
{
    if (folder)
        folder->clear();
    // Checked first, so `folder` stays empty for an unmapped drive.
    if (isUnmappedDrive(driveAndPath))
        return QStringLiteral("The backup drive %1 is not mapped to a folder on this computer.  Map it to a folder "
                              "outside the data folder, or choose another backup drive in Preferences.")
            .arg(driveAndPath.trimmed().left(2).toUpper());
    const QString target = QDir::cleanPath(QDir(DriveFolder(driveAndPath)).absolutePath());
    if (folder)
        *folder = target;
    for (const QString& data : dataFolders) {
        // Blank entries are skipped, since an empty path would resolve to the current folder.
        if (!data.trimmed().isEmpty() && isInside(target, data))
            return QStringLiteral("The backup folder %1 lies inside the data folder %2.  A backup kept with the data "
                                  "is lost with it: choose a backup drive outside the data folder in Preferences.")
                .arg(target, QDir::cleanPath(data));
    }
    return {};
}

} // namespace maint
