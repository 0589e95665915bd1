#include "shell/ziparchive.h"

#include "platform/db/backup.h"
#include "platform/ownfiles.h"
#include "platform/scratchfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStorageInfo>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <zip.h>

namespace maint {

namespace {

struct ZipCloser {
    void operator()(zip_t* za) const
    {
        if (za)
            zip_discard(za);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const
    {
        if (f)
            zip_fclose(f);
    }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

ZipPtr openForReading(const QString& archive, int& error)
{
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    error = za ? ZipOk : code;
    return ZipPtr(za);
}

int archiveError(zip_t* za)
{
    const int code = zip_error_code_zip(zip_get_error(za));
    return code ? code : ZIP_ER_INTERNAL;
}

void progressCallback(zip_t*, double done, void* state)
{
    const auto* progress = static_cast<const Progress*>(state);
    if (progress && *progress)
        (*progress)(std::min(100, int(done * 100)));
}

// Each archive write works under a name of its own, "<archive>.part.XXXXXX",
// an empty file locked for as long as the write lives; the archive being
// written, and libzip's scratch copy of it, carry that name as a prefix. A
// write killed midway leaves them behind with the lock free.
class PartLock {
public:
    // False when no name of our own could be made in the archive's folder.
    bool create(const QString& archive)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            QByteArray name = QFile::encodeName(archive + QStringLiteral(".part.XXXXXX"));
            const int fd = ::mkstemp(name.data());
            if (fd < 0)
                return false;
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            // A clean-up that came between the name and the lock may have
            // taken the name away: the lock counts only on the file still there.
            struct stat held {}, named {};
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0
                && held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
                m_fd = fd;
                m_name = QFile::decodeName(name);
                return true;
            }
            ::close(fd);
        }
        return false;
    }
    QString name() const { return m_name; }
    ~PartLock()
    {
        if (m_fd < 0)
            return;
        ::unlink(QFile::encodeName(m_name).constData());
        ::close(m_fd);
    }

private:
    int m_fd = -1;
    QString m_name;
};

// Removes what killed writes left in `folder`: the "<archive>.part.XXXXXX"
// lock of each write whose lock is free, with every file named after it (the
// archive it was writing, libzip's scratch copy). `archive` alone is looked
// at when given. A write still going on (here or on another computer sharing
// the folder) keeps its files.
void removeStaleParts(const QString& folder, const QString& archive = {})
{
    const QDir dir(folder);
    static const QRegularExpression partName(QStringLiteral("^(.+\\.zip\\.part\\.[^.]{6})(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QStringList> writes; // lock name -> the other files of its write
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = partName.match(name);
        if (!m.hasMatch() || (!archive.isEmpty() && !name.startsWith(archive + QStringLiteral(".part."))))
            continue;
        const QString lock = m.captured(1);
        QStringList& files = writes[lock];
        if (name != lock)
            files << name;
    }
    for (auto it = writes.cbegin(); it != writes.cend(); ++it) {
        const QByteArray lock = QFile::encodeName(dir.filePath(it.key()));
        const int fd = ::open(lock.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        for (const QString& file : it.value())
            QFile::remove(dir.filePath(file));
        if (fd >= 0) {
            ::unlink(lock.constData());
            ::close(fd);
        } else {
            QFile::remove(dir.filePath(it.key())); // a link under a lock's name goes as a link
        }
    }
}

} // namespace

void RemoveStaleArchiveParts(const QString& folder)
{
    removeStaleParts(folder);
}

namespace {

// Puts a finished file in place of `target` in one step.
bool replaceWith(const QString& part, const QString& target)
{
    lm::SyncToDisk(part);
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    lm::SyncToDisk(QFileInfo(target).absolutePath());
    return true;
}

// The entry's stated size, or -1 when the archive does not say.
qint64 statedSize(zip_t* za, zip_uint64_t index)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(INT64_MAX))
        return -1;
    return qint64(st.size);
}

// Reads one entry whole into `out` (when given); 0 or an error. The data may
// not run past the entry's stated size: what would is neither written nor
// read further (a small archive could otherwise fill the disk).
int readEntry(zip_t* za, zip_uint64_t index, const QString& password, QFile* out)
{
    const qint64 stated = statedSize(za, index);
    EntryPtr f(password.isEmpty() ? zip_fopen_index(za, index, 0)
                                  : zip_fopen_index_encrypted(za, index, 0, password.toLatin1().constData()));
    if (!f)
        return archiveError(za);
    char buffer[65536];
    qint64 read = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(f.get(), buffer, sizeof buffer);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(f.get()));
            return code ? code : ZIP_ER_READ;
        }
        if (n == 0)
            return ZipOk;
        read += n;
        if (stated < 0 || read > stated)
            return ZipEntryOutgrown;
        if (out && out->write(buffer, n) != n)
            return ZIP_ER_WRITE;
    }
}

// Whether the entries' stated sizes fit a data folder and the free space of
// `folder`'s disk (made when missing); 0 or the refusal.
int roomFor(zip_t* za, const QList<zip_uint64_t>& entries, const QString& folder)
{
    qint64 total = 0;
    for (const zip_uint64_t i : entries) {
        const qint64 size = statedSize(za, i);
        if (size < 0 || size > MaxEntryBytes)
            return ZipTooLarge;
        total += size;
    }
    if (!QDir().mkpath(folder))
        return ZIP_ER_OPEN;
    if (const QStorageInfo disk(folder); disk.isValid() && disk.bytesAvailable() >= 0 && total > disk.bytesAvailable())
        return ZipNoSpace;
    return ZipOk;
}

// Writes one entry to `target`, beside it first and renamed over it only
// when whole; 0 or an error.
int extractEntry(zip_t* za, zip_uint64_t index, const QString& target, const QString& password)
{
    const QString part = target + QStringLiteral(".part");
    // Made anew: a link left under the name is removed, never written through.
    QFile::remove(part);
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return ZIP_ER_WRITE;
    int error = readEntry(za, index, password, &out);
    if (!out.flush())
        error = error ? error : ZIP_ER_WRITE;
    out.close();
    if (error == ZipOk && !replaceWith(part, target))
        error = ZipWriteFailed;
    if (error != ZipOk)
        QFile::remove(part);
    return error;
}

QString entryName(zip_t* za, zip_uint64_t index)
{
    const char* name = zip_get_name(za, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

// The names of all entries; an entry's index is its place in the list.
QStringList entryNames(zip_t* za)
{
    QStringList names;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << entryName(za, zip_uint64_t(i));
    return names;
}

} // namespace

QString ZipErrorText(int result)
{
    switch (result) {
    case ZipOk:
        return {};
    case ZipNothingToZip:
        return QStringLiteral("There were no files to put into the archive.");
    case ZipUnsafeEntry:
        return QStringLiteral("The archive holds a file name with a folder in it; nothing was restored.");
    case ZipUnknownEntry:
        return QStringLiteral("The archive holds files that are not part of a LOTMARK backup; nothing was restored.");
    case ZipWriteFailed:
        return QStringLiteral("The finished file could not be put in its place; the files there were left as they "
                              "were.");
    case ZipNotLotmarkData:
        return QStringLiteral("The archive does not hold a whole set of LOTMARK databases; nothing was restored.");
    case ZipTooLarge:
        return QStringLiteral("The archive states a file larger than a LOTMARK data folder can hold; nothing was "
                              "restored.");
    case ZipNoSpace:
        return QStringLiteral("The archive's files need more space than the disk has free; nothing was restored.");
    case ZipEntryOutgrown:
        return QStringLiteral("A file in the archive holds more than the archive states; the archive is damaged and "
                              "the file was not restored.");
    case ZipRestoreUnderWay:
        return QStringLiteral("Another workstation is restoring the data right now; nothing was restored.  Restore "
                              "again once it has finished.");
    case ZipRestoreLockUnusable:
        return QStringLiteral("Whether another workstation is restoring the data right now cannot be told; nothing "
                              "was restored.");
    case ZipDamagedDatabase:
        return QStringLiteral("A database in the archive is damaged; nothing was restored.");
    case ZipInUse:
        return QStringLiteral("To perform this operation, you must first have all other networked users exit the "
                              "application!");
    default:
        break;
    }
    if (result > 0 && result < 100) {
        zip_error_t error;
        zip_error_init_with_code(&error, result);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        return text + QLatin1Char('.');
    }
    return QStringLiteral("Error %1.").arg(result);
}

bool IsPlainEntryName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Folders, absolute paths and drive names all carry one of these.
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            return false;
    }
    return true;
}

int WriteZip(const QString& archive, const QList<ZipSource>& files, const QString& password,
             const Progress& progress)
{
    if (files.isEmpty())
        return ZipNothingToZip;
    QFile::remove(archive + QStringLiteral(".part")); // the single scratch name of earlier releases
    removeStaleParts(QFileInfo(archive).absolutePath(), QFileInfo(archive).fileName());
    PartLock lock;
    if (!lock.create(archive))
        return ZIP_ER_TMPOPEN;
    const QString part = lock.name() + QStringLiteral(".zip");
    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!za)
        return code ? code : ZIP_ER_OPEN;
    const QByteArray secret = password.toLatin1();
    for (const ZipSource& file : files) {
        // Each file is packed by its own bytes: a link under its name is not
        // followed to a file outside the folder.
        const int fd = lm::OpenOwnFileForReading(file.filePath);
        struct stat st {};
        FILE* stream = fd >= 0 && ::fstat(fd, &st) == 0 ? ::fdopen(fd, "rb") : nullptr;
        if (!stream) {
            if (fd >= 0)
                ::close(fd);
            return ZIP_ER_NOENT;
        }
        zip_source_t* source = zip_source_filep(za.get(), stream, 0, -1);
        if (!source) {
            std::fclose(stream);
            return archiveError(za.get());
        }
        const zip_int64_t index =
            zip_file_add(za.get(), file.entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return archiveError(za.get());
        }
        zip_file_set_mtime(za.get(), zip_uint64_t(index), st.st_mtime, 0);
        if (!secret.isEmpty()
            && zip_file_set_encryption(za.get(), zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, secret.constData()) != 0)
            return archiveError(za.get());
    }
    if (progress)
        zip_register_progress_callback_with_state(za.get(), 0.01, progressCallback, nullptr,
                                                  const_cast<Progress*>(&progress));
    if (zip_close(za.get()) != 0) {
        const int error = archiveError(za.get());
        za.reset();
        QFile::remove(part);
        return error;
    }
    za.release(); // zip_close freed it
    if (!replaceWith(part, archive)) {
        QFile::remove(part);
        return ZipWriteFailed;
    }
    return ZipOk;
}

QList<ZipEntryInfo> ListZip(const QString& archive, int* error)
{
    QList<ZipEntryInfo> entries;
    int code = 0;
    ZipPtr za = openForReading(archive, code);
    if (error)
        *error = code;
    if (!za)
        return entries;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue;
        ZipEntryInfo e;
        e.name = entryName(za.get(), zip_uint64_t(i));
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        if (st.valid & ZIP_STAT_MTIME)
            e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        entries.append(e);
    }
    return entries;
}

int TestZip(const QString& archive, const QString& password)
{
    int code = 0;
    ZipPtr za = openForReading(archive, code);
    if (!za)
        return code;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const int error = readEntry(za.get(), zip_uint64_t(i), password, nullptr))
            return error;
    }
    return ZipOk;
}

int RepairZip(const QString& archive, const QString& password)
{
    if (TestZip(archive, password) == ZipOk)
        return ZipOk;
    int code = 0;
    ZipPtr za = openForReading(archive, code);
    if (!za)
        return code;
    // The readable entries are copied out first; the damaged archive is only
    // set aside once the new one is whole. The scratch folder is made anew
    // as the program's own: a link under its name goes as a link, and what it
    // points at is neither emptied nor written.
    const QDir scratch(archive + QStringLiteral(".repair"));
    lm::RemoveScratch(scratch.path());
    if (::mkdir(QFile::encodeName(scratch.path()).constData(), 0777) != 0)
        return ZIP_ER_TMPOPEN;
    QList<ZipSource> good;
    const QStringList names = entryNames(za.get());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (!IsPlainEntryName(name))
            continue;
        QFile out(scratch.filePath(name));
        if (!lm::OpenOwnFile(out, QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const int error = readEntry(za.get(), zip_uint64_t(i), password, &out);
        out.close();
        if (error == ZipOk)
            good.append({name, scratch.filePath(name)});
    }
    za.reset();
    const QString repaired = archive + QStringLiteral(".new");
    int result = WriteZip(repaired, good, password);
    if (result == ZipOk) {
        QFile::remove(archive + QStringLiteral(".damaged"));
        if (!QFile::copy(archive, archive + QStringLiteral(".damaged")) || !replaceWith(repaired, archive))
            result = ZipWriteFailed;
    }
    QFile::remove(repaired);
    lm::RemoveScratch(scratch.path());
    return result;
}

int ExtractZip(const QString& archive, const QString& folder, const QString& password,
               const std::function<bool(const QString&)>& accept, const Progress& progress, QStringList* written,
               const FileEvent& onFile)
{
    int code = 0;
    ZipPtr za = openForReading(archive, code);
    if (!za)
        return code;
    const QStringList names = entryNames(za.get());
    // Every name is checked before the first byte is written.
    for (const QString& name : names) {
        if (!IsPlainEntryName(name))
            return ZipUnsafeEntry;
        if (accept && !accept(name))
            return ZipUnknownEntry;
    }
    // The stated sizes are weighed before the first byte is written too.
    QList<zip_uint64_t> all;
    for (qsizetype i = 0; i < names.size(); ++i)
        all << zip_uint64_t(i);
    if (const int refused = roomFor(za.get(), all, folder))
        return refused;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (onFile)
            onFile(name);
        if (const int error = extractEntry(za.get(), zip_uint64_t(i), QDir(folder).filePath(name), password))
            return error;
        if (written)
            written->append(name);
        if (progress)
            progress(int((i + 1) * 100 / names.size()));
    }
    return ZipOk;
}

int ExtractOneEntry(const QString& archive, const QString& folder, const QString& name, const QString& password,
                    QString* written)
{
    int code = 0;
    ZipPtr za = openForReading(archive, code);
    if (!za)
        return code;
    const QStringList names = entryNames(za.get());
    const auto found = std::find_if(names.cbegin(), names.cend(), [&name](const QString& entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (found == names.cend())
        return ZIP_ER_NOENT;
    const auto index = zip_uint64_t(found - names.cbegin());
    if (!IsPlainEntryName(*found))
        return ZipUnsafeEntry;
    if (const int refused = roomFor(za.get(), {index}, folder))
        return refused;
    if (const int error = extractEntry(za.get(), index, QDir(folder).filePath(*found), password))
        return error;
    if (written)
        *written = *found;
    return ZipOk;
}

} // namespace maint
