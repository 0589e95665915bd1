/*
 * Sorts mounted file systems into the drive kinds the screens compare with, and maps drive names
 * such as "L:" to folders. classifyVolume decides a kind from a file system's type, device and
 * mount point. StorageVolumeList feeds it the mounts QStorageInfo reports, while FixedVolumeList
 * answers from a list it is given. Mounter keeps drive-to-folder pairs in a DriveMapStore, and
 * resolve turns a path that starts with a drive name into a folder path; driveKind calls resolve
 * before it looks a path up. The volume list and mounter in use are the installed ones, or the
 * defaults, and each has a setter.
 */
#include "platform/volumes.h"

#include "platform/appversion.h"
#include "platform/service.h"
#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace lm {

namespace {

// Whether the block device behind a mount says it is removable.
bool deviceRemovable(const QString& device)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    // Follows links such as a by-uuid name to the real device node, so that a kernel name like
    // sdb1 is what gets looked up.
    QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    // When the device cannot be resolved, its name after "/dev/" is tried as written.
    if (name.isEmpty())
        name = device.mid(5);
    // A partition (sdb1, mmcblk0p1) answers through its disk.
    for (int cut = 0; cut < 3 && !name.isEmpty(); ++cut) {
        QFile flag(QStringLiteral("/sys/block/%1/removable").arg(name));
        if (flag.open(QIODevice::ReadOnly))
            return flag.readAll().trimmed() == "1";
        // With no flag for this name, its last character is dropped, and then a partition's "p",
        // before the next try. So "sdb1" becomes "sdb" and "mmcblk0p1" becomes "mmcblk0", with at
        // most three tries.
        name.chop(1);
        if (name.endsWith(QLatin1Char('p')))
            name.chop(1);
    }
    return false;
}

} // namespace

int classifyVolume(const QString& fileSystemType, const QString& device, const QString& rootPath)
{
    const QString fs = fileSystemType.toLower();
    static const QStringList network{"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p",
                                     "afs", "ncpfs", "davfs", "fuse.davfs2", "glusterfs", "ceph"};
    static const QStringList optical{"iso9660", "udf"};
    static const QStringList ram{"tmpfs", "ramfs"};
    // The checks run in this order and the first match wins, so a network type or a "//host/share"
    // device is Network even when it also looks removable.
    if (network.contains(fs) || device.startsWith(QLatin1String("//")))
        return DriveNetwork;
    if (optical.contains(fs) || device.startsWith(QLatin1String("/dev/sr")) || device.startsWith(QLatin1String("/dev/cdrom")))
        return DriveCdRom;
    if (ram.contains(fs))
        return DriveRamDisk;
    // The mount point and the removable flag are checked before the disk types, so an ext4 stick
    // mounted under /media counts as Removable, not Fixed.
    if (rootPath.startsWith(QLatin1String("/media/")) || rootPath.startsWith(QLatin1String("/run/media/"))
        || deviceRemovable(device))
        return DriveRemovable;
    // Disk file systems, also when the device is no /dev node (containers, pools).
    static const QStringList disk{"ext2", "ext3", "ext4", "xfs", "btrfs", "zfs", "f2fs", "jfs", "overlay",
                                  "fuseblk", "ntfs", "ntfs3", "exfat", "vfat"};
    if (device.startsWith(QLatin1String("/dev/")) || disk.contains(fs))
        return DriveFixed;
    // Anything left is Unknown, such as proc or cgroup mounts, which have no /dev device and an
    // unlisted type.
    return DriveUnknown;
}

// ---- volume lists ----

QList<Volume> StorageVolumeList::volumes() const
{
    QList<Volume> list;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || !info.isReady())
            continue;
        const int kind = classifyVolume(QString::fromLatin1(info.fileSystemType()),
                                        QString::fromLocal8Bit(info.device()), info.rootPath());
        // System mounts (proc, sysfs, cgroups ...) are no drives.
        if (kind == DriveUnknown)
            continue;
        list.append({info.rootPath(), info.rootPath(), info.name(), kind});
    }
    return list;
}

int StorageVolumeList::driveKind(const QString& driveOrPath) const
{
    QString path = mounter().resolve(driveOrPath.trimmed());
    // resolve leaves an unmapped drive name as it was, so a path that still starts with one has
    // nothing behind it.
    if (isDriveName(path.left(2)))
        return DriveUnknown; // a drive name nothing is mapped to
    if (path.isEmpty() || !QFileInfo::exists(path))
        return DriveUnknown;
    // QStorageInfo finds the mount that the existing path lies on, and it is that mount which gets
    // classified.
    const QStorageInfo info(path);
    if (!info.isValid())
        return DriveUnknown;
    return classifyVolume(QString::fromLatin1(info.fileSystemType()), QString::fromLocal8Bit(info.device()),
                          info.rootPath());
}

int FixedVolumeList::driveKind(const QString& driveOrPath) const
{
    const QString path = mounter().resolve(driveOrPath.trimmed());
    int best = -1;
    int kind = DriveUnknown;
    for (const Volume& v : list_) {
        // A volume named exactly as the trimmed text, ignoring case, answers at once, before any
        // path matching.
        if (v.name.compare(driveOrPath.trimmed(), Qt::CaseInsensitive) == 0)
            return v.kind;
        // The trailing slash keeps root "/media/usb" from matching "/media/usb2/a". With roots "/"
        // and "/home", the path "/home/a" takes the longer "/home".
        const QString root = v.rootPath.endsWith(QLatin1Char('/')) ? v.rootPath : v.rootPath + QLatin1Char('/');
        if ((path == v.rootPath || path.startsWith(root)) && v.rootPath.size() > best) {
            best = int(v.rootPath.size());
            kind = v.kind;
        }
    }
    return kind;
}

VolumeList& volumeList()
{
    return installedOr<VolumeList, StorageVolumeList>();
}

void setVolumeList(VolumeList* v)
{
    installService(v);
}

// ---- drive names ----

bool isDriveName(const QString& text)
{
    // Only an ASCII letter counts, so "é:" is no drive name.
    return text.size() == 2 && text[1] == QLatin1Char(':') && text[0].isLetter() && text[0].unicode() < 128;
}

SettingsDriveMapStore::SettingsDriveMapStore(QString app, QString section)
    : app_(std::move(app)), section_(std::move(section))
{
}

QString SettingsDriveMapStore::app() const
{
    return app_.isEmpty() ? ProgramName() : app_;
}

QString SettingsDriveMapStore::folderOf(const QString& drive) const
{
    // Keys are stored in capitals, so "l:" and "L:" read and write the same entry.
    return GetSetting(app(), section_, drive.toUpper(), QString());
}

void SettingsDriveMapStore::setFolder(const QString& drive, const QString& folder)
{
    SaveSetting(app(), section_, drive.toUpper(), folder);
}

QMap<QString, QString> SettingsDriveMapStore::all() const
{
    QMap<QString, QString> map;
    for (const auto& [key, value] : GetAllSettings(app(), section_))
        map.insert(key.toUpper(), value);
    return map;
}

// Without a store, the mapping lives in own_ and ends with this mounter.
Mounter::Mounter(DriveMapStore* store) : store_(store ? store : &own_) {}

QString Mounter::remoteFolder(const QString& remote) const
{
    QString r = remote.trimmed();
    // A share path loses its two leading slashes and is placed under the share root:
    // \\host\share\dir with root /mnt gives /mnt/host/share/dir.
    if (r.startsWith(QLatin1String("\\\\")) || r.startsWith(QLatin1String("//"))) {
        r = r.mid(2);
        r.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath(shareRoot_ + QLatin1Char('/') + r);
    }
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(r);
}

int Mounter::map(const QString& local, const QString& remote, const QString& /*user*/, const QString& /*password*/)
{
    if (local.trimmed().isEmpty() || remote.trimmed().isEmpty())
        return MapNothingToMap;
    if (!isDriveName(local.trimmed()))
        return MapBadDevice;
    const QString folder = remoteFolder(remote);
    // The folder must already exist as a directory, unlike assign, which stores any folder.
    if (!QFileInfo(folder).isDir())
        return MapBadNetName;
    store_->setFolder(local.trimmed().toUpper(), folder);
    return MapOk;
}

bool Mounter::assign(const QString& drive, const QString& folder)
{
    if (!isDriveName(drive.trimmed()))
        return false;
    store_->setFolder(drive.trimmed().toUpper(), folder);
    return true;
}

QString Mounter::folderOf(const QString& drive) const
{
    return store_->folderOf(drive.trimmed().toUpper());
}

QString Mounter::resolve(const QString& path) const
{
    // With L: mapped to /srv/lm, "L:\data\x" gives "/srv/lm/data/x", while "L:" or "L:\" gives
    // "/srv/lm", and "L:data" gives "/srv/lm/data".
    if (path.size() < 2 || !isDriveName(path.left(2)))
        return path;
    const QString folder = folderOf(path.left(2));
    if (folder.isEmpty())
        return path;
    QString rest = path.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rest.isEmpty() || rest == QLatin1String("/"))
        return folder;
    if (!rest.startsWith(QLatin1Char('/')))
        rest.prepend(QLatin1Char('/'));
    return QDir::cleanPath(folder + rest);
}

namespace {
// The default mounter keeps its mapping in the program's settings.
class SettingsMounter : public Mounter {
public:
    SettingsMounter() : Mounter(&kept_) {}

private:
    SettingsDriveMapStore kept_;
};
} // namespace

Mounter& mounter()
{
    return installedOr<Mounter, SettingsMounter>();
}

void setMounter(Mounter* m)
{
    installService(m);
}

} // namespace lm
