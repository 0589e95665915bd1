#include "shell/drives.h"

#include "platform/volumes.h"

namespace maint {

QString DriveFolder(const QString& driveOrPath)
{
    QString text = driveOrPath.trimmed();
    const QString mapped = lm::mounter().resolve(text);
    if (mapped != text)
        return mapped;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.size() >= 2 && lm::isDriveName(text.left(2))) {
        const QString drive = text.left(2);
        for (const lm::Volume& v : lm::volumeList().volumes()) {
            if (v.name.compare(drive, Qt::CaseInsensitive) == 0 || v.name.compare(drive + QLatin1Char('/'), Qt::CaseInsensitive) == 0) {
                QString rest = text.mid(2);
                while (rest.startsWith(QLatin1Char('/')))
                    rest.remove(0, 1);
                QString root = v.rootPath;
                if (!root.endsWith(QLatin1Char('/')))
                    root += QLatin1Char('/');
                return rest.isEmpty() ? v.rootPath : root + rest;
            }
        }
    }
    return text;
}

QString VolumeFolder(const QString& name)
{
    for (const lm::Volume& v : lm::volumeList().volumes())
        if (v.name == name)
            return v.rootPath;
    return DriveFolder(name);
}

} // namespace maint
