#pragma once
// Drives as the screens know them: a list of volumes with their kinds, and
// drive names ("L:") that stand for configured folders (the data folder of a
// host reached over the network).
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace lm {

// Drive kinds by the codes the screens compare with.
enum DriveKind {
    DriveUnknown = 0,
    DriveRemovable = 1,
    DriveFixed = 2,
    DriveNetwork = 3,
    DriveCdRom = 4,
    DriveRamDisk = 5,
};

struct Volume {
    QString name;     // the drive name the lists show (the root path here)
    QString rootPath;
    QString label;
    int kind = DriveUnknown;
};

// The kind of a mounted file system, from its type, device and mount point.
int classifyVolume(const QString& fileSystemType, const QString& device, const QString& rootPath);

class VolumeList {
public:
    virtual ~VolumeList() = default;
    virtual QList<Volume> volumes() const = 0;
    // The kind of the volume a drive name or path lies on; 0 when it cannot
    // be examined. Drive names are looked up in the mounter first.
    virtual int driveKind(const QString& driveOrPath) const = 0;
};

// The real one: QStorageInfo.
class StorageVolumeList : public VolumeList {
public:
    QList<Volume> volumes() const override;
    int driveKind(const QString& driveOrPath) const override;
};

// The fake: a fixed list; a path's kind is that of the longest root it starts with.
class FixedVolumeList : public VolumeList {
public:
    explicit FixedVolumeList(QList<Volume> list = {}) : list_(std::move(list)) {}
    void setVolumes(QList<Volume> list) { list_ = std::move(list); }
    QList<Volume> volumes() const override { return list_; }
    int driveKind(const QString& driveOrPath) const override;

private:
    QList<Volume> list_;
};

VolumeList& volumeList();
void setVolumeList(VolumeList* v); // not owned; nullptr restores the real one

// ---- drive names ----

// True for a drive name such as "L:" (a letter and a colon).
bool isDriveName(const QString& text);

// Where the drive-name mapping is kept.
class DriveMapStore {
public:
    virtual ~DriveMapStore() = default;
    virtual QString folderOf(const QString& drive) const = 0; // "" when not mapped
    virtual void setFolder(const QString& drive, const QString& folder) = 0;
    virtual QMap<QString, QString> all() const = 0;
};

class MemoryDriveMapStore : public DriveMapStore {
public:
    QString folderOf(const QString& drive) const override { return map_.value(drive.toUpper()); }
    void setFolder(const QString& drive, const QString& folder) override { map_.insert(drive.toUpper(), folder); }
    QMap<QString, QString> all() const override { return map_; }

private:
    QMap<QString, QString> map_;
};

// The mapping kept in the program's settings (one key per drive name).
class SettingsDriveMapStore : public DriveMapStore {
public:
    // An empty `app` keeps the mapping in the running program's own settings.
    explicit SettingsDriveMapStore(QString app = {},
                                   QString section = QStringLiteral("Mapped Drives"));
    QString folderOf(const QString& drive) const override;
    void setFolder(const QString& drive, const QString& folder) override;
    QMap<QString, QString> all() const override;

private:
    QString app() const;
    QString app_;
    QString section_;
};

// Result codes of a mapping.
constexpr int MapOk = 0;
constexpr int MapNothingToMap = 100;
constexpr int MapBadDevice = 1200;  // the local name is no drive name
constexpr int MapBadNetName = 67;   // the folder to map cannot be found

// Maps drive names to folders. A remote name may be a folder path or a
// share written "\\host\share\path", which is looked for under the share
// root (default /mnt) as <root>/host/share/path.
class Mounter {
public:
    explicit Mounter(DriveMapStore* store = nullptr); // nullptr: an in-memory map
    // 0 mapped, 100 when local or remote is blank, another code on failure.
    // The account is for systems that need one to mount; a folder needs none.
    int map(const QString& local, const QString& remote, const QString& user = QString(),
            const QString& password = QString());
    // Maps a drive name to a local folder that need not exist yet (it is made
    // when first written); false when `drive` is no drive name.
    bool assign(const QString& drive, const QString& folder);
    // The folder a drive name stands for; "" when not mapped.
    QString folderOf(const QString& drive) const;
    // Every mapped drive name (in capitals) with its folder.
    QMap<QString, QString> mappings() const { return store_->all(); }
    // A path beginning with a mapped drive name, with the drive replaced by
    // its folder and backslashes turned to slashes; other paths unchanged.
    QString resolve(const QString& path) const;
    // The local folder a remote name means.
    QString remoteFolder(const QString& remote) const;
    void setShareRoot(const QString& root) { shareRoot_ = root; }

private:
    DriveMapStore* store_;
    MemoryDriveMapStore own_;
    QString shareRoot_ = QStringLiteral("/mnt");
};

Mounter& mounter();
void setMounter(Mounter* m); // not owned; nullptr restores the default one (mapping kept in settings)

} // namespace lm
