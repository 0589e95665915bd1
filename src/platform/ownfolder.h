#pragma once
// A folder the program reads files from and clears, held open by its own
// name: a folder of a shared folder (the forms waiting to be installed) may
// have a link planted in its place, and every read or delete through that
// name would then reach a folder far from the shared one. Once open, every
// name is looked up inside the folder that was opened, so a link put in its
// place afterwards changes nothing.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lm {

class OwnFolder {
public:
    // Opens the folder at `path`; a link there is followed only when
    // `followLink` (a drive's folder the user set up). A pipe or a file under
    // the name is no folder, and the open never waits on it.
    explicit OwnFolder(QString path, bool followLink = false);
    ~OwnFolder();
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Something else is under the folder's name: a link (to nowhere too), a
    // pipe or a file. Nothing is read or written there through this object.
    bool refused() const;
    const QString& path() const { return path_; }
    // Opens the folder again by its name (another disk put in the drive).
    void reopen();
    // Makes the folder when nothing is under its name yet, then opens it;
    // false when it is no folder of its own.
    bool make();

    // The entry called `name` regardless of case, the exact spelling first;
    // `name` itself when nothing matches.
    QString resolve(const QString& name) const;
    // Whether anything is under `name`: a link (to nowhere too), a pipe, a
    // folder or a file.
    bool holds(const QString& name) const;
    // The bytes of the plain file `name` (ReadOwnFileAt): never a link's
    // target, never waiting on a pipe. ok is false when there is no such file.
    QByteArray read(const QString& name, bool* ok = nullptr) const;
    // The names of the plain files in it.
    QStringList plainFiles() const;
    // Removes the plain file `name` of this folder; a link, a pipe or a
    // folder under the name stays. True when a file was removed.
    bool removePlainFile(const QString& name) const;
    // Removes whatever file is under `name` (a link goes as a link, never
    // what it points at); a folder stays. True when an entry was removed.
    bool removeEntry(const QString& name) const;
    // A read-only descriptor of the plain file `name` (OpenOwnFileForReadingAt);
    // -1 when there is none. The caller closes it.
    int openForReading(const QString& name) const;
    // Writes `bytes` as the file `name` of this folder in one step: a hidden
    // scratch file of the folder renamed over the name, so the older file
    // stays until the new one is whole and a link there is replaced, never
    // written through.
    bool replaceFile(const QString& name, const QByteArray& bytes) const;

private:
    QString path_;
    bool followLink_ = false;
    int fd_ = -1;
};

} // namespace lm
