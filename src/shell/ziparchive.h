#pragma once
// Zip archives over libzip: written beside their place and renamed over it
// only when whole, listed, tested and extracted with every entry name checked.
// No widgets: the backup screens, the daily backup and the technical tools
// share it.
#include <QDateTime>
#include <QtGlobal>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace maint {

// Results besides libzip's own error numbers (ZIP_ER_*, all below 100).
constexpr int ZipOk = 0;
constexpr int ZipNothingToZip = 200;   // an empty file list
constexpr int ZipUnsafeEntry = 201;    // "..", an absolute path or a folder in an entry name
constexpr int ZipUnknownEntry = 202;   // a name that is no file of a backup
constexpr int ZipWriteFailed = 203;    // the finished archive could not be put in its place
constexpr int ZipNotLotmarkData = 204; // a database of the archive is no LOTMARK database
constexpr int ZipTooLarge = 205;       // an entry states more than a file of a data folder can be
constexpr int ZipNoSpace = 206;        // the entries state more than the disk has free
constexpr int ZipEntryOutgrown = 207;  // an entry held more than its stated size
constexpr int ZipRestoreUnderWay = 208; // another program is restoring into the same data folder
constexpr int ZipRestoreLockUnusable = 209; // the restores' lock cannot be taken: whether one runs cannot be told

// No file of a data folder is larger: a database is at most 2 GB.
constexpr qint64 MaxEntryBytes = qint64(2) * 1024 * 1024 * 1024;
constexpr int ZipDamagedDatabase = 3049;
constexpr int ZipInUse = 3356;

// A percentage 0-100.
using Progress = std::function<void(int percent)>;
// The name of the file being archived or extracted.
using FileEvent = std::function<void(const QString& name)>;

// A sentence that says what went wrong, for the message after a result.
QString ZipErrorText(int result);

struct ZipSource {
    QString entryName; // the name inside the archive
    QString filePath;  // the file read when the archive is written
};

struct ZipEntryInfo {
    QString name;
    qint64 size = 0;
    QDateTime modified;
};

// Removes what killed archive writes left in `folder` ("*.zip.part.*" of
// writes whose lock is free); a write going on keeps its files.
void RemoveStaleArchiveParts(const QString& folder);

// Writes `archive` from the files (in their order), each entry encrypted with
// the traditional PKWARE method when `password` is not empty. The archive is
// written under a locked name of its own, "<archive>.part.XXXXXX", and renamed
// over `archive` only when complete, so an older archive of that name stays
// whole until then. What killed writes left ("<archive>.part.*" whose lock is
// free) is removed first. The files are deflated on every core at once, each
// read once, at zlib's fastest level. `onFile` is told each entry's name as
// its packing starts. `alongside`, when given, runs on a thread of its own
// while the archive is packed (a check of the files going in): the archive
// takes its place only when it returns 0, else that is the result. 0 or an
// error.
int WriteZip(const QString& archive, const QList<ZipSource>& files, const QString& password = {},
             const Progress& progress = {}, const FileEvent& onFile = {},
             const std::function<int()>& alongside = {});

// The entries of an archive; `error` (when given) gets 0 or an error number.
QList<ZipEntryInfo> ListZip(const QString& archive, int* error = nullptr);

// Reads every entry whole (checking its CRC) with the password for the
// encrypted ones. 0 when all read back, else the first error.
int TestZip(const QString& archive, const QString& password = {});

// A repair for an archive that TestZip fails: the entries that still read
// back are written to a new archive that replaces it (the damaged one is kept
// beside it as "<archive>.damaged"). 0 when nothing needed doing or the
// repair was written, else an error.
int RepairZip(const QString& archive, const QString& password = {});

// True for a bare file name: no folder, no "..", no absolute path or drive.
bool IsPlainEntryName(const QString& name);

// Extracts every entry into `folder`, each written beside its place and
// renamed over an existing file only when whole. Refused before anything is
// written when an entry name is not plain, `accept` (when given) refuses a
// name, an entry states a size over MaxEntryBytes, or all of them more than
// the folder's disk has free. An entry is read no further than its stated
// size: one that holds more stops the extraction (ZipEntryOutgrown) with no
// more than that size written of it. The extracted names go into `written`.
int ExtractZip(const QString& archive, const QString& folder, const QString& password = {},
               const std::function<bool(const QString&)>& accept = {}, const Progress& progress = {},
               QStringList* written = nullptr, const FileEvent& onFile = {});

// Extracts the one entry `name` (in any case) into `folder`, as ExtractZip
// does each entry, leaving the archive's other entries be; its name as the
// archive spells it goes into `written`. ZIP_ER_NOENT when there is none.
int ExtractOneEntry(const QString& archive, const QString& folder, const QString& name, const QString& password = {},
                    QString* written = nullptr);

} // namespace maint
