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
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <vector>
#include <zip.h>
#include <zlib.h>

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

// The files of an archive are deflated by several threads at once. Each file
// is cut into blocks; each block is deflated on its own with the 32 KiB of
// the file before it as its dictionary and ended on a byte boundary (a sync
// flush), so the blocks, one after the other, are one ordinary deflate stream
// that any unzip reads, packed as tightly as one made in a single pass. libzip
// is handed that stream as data already compressed: it encrypts and writes it.
constexpr qint64 kBlockBytes = qint64(1) << 20;
constexpr qint64 kDictionaryBytes = 32 * 1024;
// zlib's fastest packing: the archives are a tenth larger than at its default
// level and packed three times as fast.
constexpr int kDeflateLevel = 1;
// More threads than this gain little: the writer, encrypting in one, is then
// what the archive waits for.
constexpr int kMostThreads = 8;

struct PackedFile {
    QString entryName;
    int fd = -1;
    qint64 size = 0; // as the file was opened: what is read of it
    time_t mtime = 0;
    int firstBlock = 0; // its blocks in the packer's list
    int endBlock = 0;
};

// The files being packed, open for as long as the packing lives.
struct OpenedFiles {
    QList<PackedFile> files;
    OpenedFiles() = default;
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    ~OpenedFiles()
    {
        for (const PackedFile& f : files)
            ::close(f.fd);
    }
};

struct PackedBlock {
    int file = 0;
    qint64 offset = 0;
    qint64 length = 0;
    bool last = false; // the file's stream ends with it
    QByteArray data;   // the deflated block, once done
    uLong crc = 0;     // of the block's own bytes
    int error = 0;     // a ZIP_ER_* when it could not be read or packed
    bool done = false;
};

// Packs the blocks of every file, in archive order, a few ahead of the
// writer, which takes them in turn.
class BlockPacker {
public:
    // Sets each file's blocks; the files are not changed after.
    explicit BlockPacker(QList<PackedFile>& files) : m_files(files)
    {
        for (int f = 0; f < files.size(); ++f) {
            PackedFile& file = files[f];
            file.firstBlock = int(m_blocks.size());
            qint64 at = 0;
            do {
                PackedBlock b;
                b.file = f;
                b.offset = at;
                b.length = std::min(kBlockBytes, file.size - at);
                at += b.length;
                b.last = at >= file.size;
                m_blocks.push_back(std::move(b));
            } while (at < file.size);
            file.endBlock = int(m_blocks.size());
            m_total += file.size;
        }
        const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMostThreads);
        // Packed blocks wait for the writer in memory: a few for each thread.
        m_ahead = threads * 3;
        for (int i = 0; i < threads; ++i)
            m_workers.emplace_back([this] { work(); });
    }
    ~BlockPacker()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_workers)
            t.join();
    }
    BlockPacker(const BlockPacker&) = delete;
    BlockPacker& operator=(const BlockPacker&) = delete;

    // Waits for block `index`, packed, and hands it over; the next blocks
    // are started as it goes. Each block is handed over once, in turn.
    PackedBlock take(int index)
    {
        std::unique_lock lock(m_mutex);
        if (index != m_taken) {
            PackedBlock refused;
            refused.error = ZIP_ER_INTERNAL;
            return refused;
        }
        m_done.wait(lock, [&] { return m_blocks[size_t(index)].done; });
        PackedBlock b = std::move(m_blocks[size_t(index)]);
        m_taken = index + 1;
        lock.unlock();
        m_wake.notify_all();
        return b;
    }
    qint64 totalBytes() const { return m_total; }

private:
    void work()
    {
        // A raw deflate stream: the zip entry has no zlib header.
        z_stream z {};
        const bool ready = deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        QByteArray input;
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] {
                    return m_stop || (m_next < int(m_blocks.size()) && m_next < m_taken + m_ahead);
                });
                if (m_stop)
                    break;
                index = m_next++;
            }
            PackedBlock& b = m_blocks[size_t(index)]; // only this thread touches it until done
            if (ready)
                pack(z, input, b);
            else
                b.error = ZIP_ER_MEMORY;
            {
                std::lock_guard lock(m_mutex);
                b.done = true;
            }
            m_done.notify_all();
        }
        if (ready)
            deflateEnd(&z);
    }

    void pack(z_stream& z, QByteArray& input, PackedBlock& b)
    {
        const PackedFile& file = m_files[b.file];
        const qint64 dictionary = std::min(kDictionaryBytes, b.offset);
        const qint64 want = dictionary + b.length;
        input.resize(want);
        qint64 got = 0;
        while (got < want) {
            const ssize_t n = ::pread(file.fd, input.data() + got, size_t(want - got), b.offset - dictionary + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) { // a file cut short since it was opened is not packed part way
                b.error = ZIP_ER_READ;
                return;
            }
            got += n;
        }
        const auto* in = reinterpret_cast<const Bytef*>(input.constData());
        b.crc = crc32(crc32(0, nullptr, 0), in + dictionary, uInt(b.length));
        deflateReset(&z);
        if (dictionary > 0 && deflateSetDictionary(&z, in, uInt(dictionary)) != Z_OK) {
            b.error = ZIP_ER_INTERNAL;
            return;
        }
        b.data.resize(qsizetype(deflateBound(&z, uLong(b.length)) + 16));
        z.next_in = const_cast<Bytef*>(in + dictionary);
        z.avail_in = uInt(b.length);
        z.next_out = reinterpret_cast<Bytef*>(b.data.data());
        z.avail_out = uInt(b.data.size());
        const int rc = deflate(&z, b.last ? Z_FINISH : Z_SYNC_FLUSH);
        // The bound leaves room for all of it: whatever is left over is a fault.
        if (z.avail_in != 0 || z.avail_out == 0 || (b.last ? rc != Z_STREAM_END : rc != Z_OK)) {
            b.error = ZIP_ER_INTERNAL;
            return;
        }
        b.data.truncate(qsizetype(b.data.size() - z.avail_out));
    }

    const QList<PackedFile>& m_files;
    std::vector<PackedBlock> m_blocks;
    qint64 m_total = 0;
    int m_ahead = 1;
    int m_next = 0;  // the next block to start
    int m_taken = 0; // the blocks before it are with the writer
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_workers;
};

// One entry's data for libzip: its file's packed blocks in turn. Its size,
// date and packing are known from the start; its CRC once it has been read.
struct PackedEntry {
    BlockPacker* packer = nullptr;
    const PackedFile* file = nullptr;
    std::function<void(const PackedFile&)> started;
    std::function<void(qint64)> advanced; // bytes of the file handed on
    int next = 0;
    PackedBlock current;
    qsizetype at = 0;
    uLong crc = 0;
    qint64 packedBytes = 0;
    bool finished = false;
    zip_error_t error;

    PackedEntry() { zip_error_init(&error); }
    ~PackedEntry() { zip_error_fini(&error); }
    PackedEntry(const PackedEntry&) = delete;
    PackedEntry& operator=(const PackedEntry&) = delete;
};

zip_int64_t packedEntry(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto* e = static_cast<PackedEntry*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        if (e->started)
            e->started(*e->file);
        e->next = e->file->firstBlock;
        e->current = PackedBlock();
        e->at = 0;
        e->crc = crc32(0, nullptr, 0);
        e->packedBytes = 0;
        e->finished = false;
        return 0;
    case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        zip_uint64_t given = 0;
        while (given < length) {
            if (e->at == e->current.data.size()) {
                if (e->next == e->file->endBlock) {
                    e->finished = true;
                    break;
                }
                e->current = e->packer->take(e->next++);
                e->at = 0;
                if (e->current.error) {
                    zip_error_set(&e->error, e->current.error, 0);
                    return -1;
                }
                e->crc = crc32_combine(e->crc, e->current.crc, z_off_t(e->current.length));
                e->packedBytes += e->current.data.size();
                if (e->advanced)
                    e->advanced(e->current.length);
                continue;
            }
            const qsizetype n = std::min<qsizetype>(e->current.data.size() - e->at, qsizetype(length - given));
            std::memcpy(out + given, e->current.data.constData() + e->at, size_t(n));
            e->at += n;
            given += zip_uint64_t(n);
        }
        return zip_int64_t(given);
    }
    case ZIP_SOURCE_CLOSE:
        e->current = PackedBlock();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &e->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_MTIME;
        st->size = zip_uint64_t(e->file->size);
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        st->mtime = e->file->mtime;
        if (e->finished) {
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            st->crc = zip_uint32_t(e->crc);
            st->comp_size = zip_uint64_t(e->packedBytes);
        }
        return sizeof(*st);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* a = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &e->error);
        if (!a)
            return -1;
        // What libzip's own deflate says of an entry it packs at this level.
        a->valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED | ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        a->version_needed = 20;
        a->general_purpose_bit_mask = 0x0006;
        a->general_purpose_bit_flags = kDeflateLevel < 3 ? 0x0004 : kDeflateLevel > 7 ? 0x0002 : 0;
        return 0;
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&e->error, data, length);
    case ZIP_SOURCE_FREE:
        return 0; // the writer owns it
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&e->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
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
             const Progress& progress, const FileEvent& onFile, const std::function<int()>& alongside)
{
    if (files.isEmpty())
        return ZipNothingToZip;
    QFile::remove(archive + QStringLiteral(".part")); // the single scratch name of earlier releases
    removeStaleParts(QFileInfo(archive).absolutePath(), QFileInfo(archive).fileName());
    PartLock lock;
    if (!lock.create(archive))
        return ZIP_ER_TMPOPEN;
    const QString part = lock.name() + QStringLiteral(".zip");
    // Each file is packed by its own bytes: a link under its name is not
    // followed to a file outside the folder.
    OpenedFiles opened;
    for (const ZipSource& file : files) {
        const int fd = lm::OpenOwnFileForReading(file.filePath);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            return ZIP_ER_NOENT;
        }
        PackedFile f;
        f.entryName = file.entryName;
        f.fd = fd;
        f.size = qint64(st.st_size);
        f.mtime = st.st_mtime;
        opened.files.append(f);
    }
    // Runs beside the packing; waited for before anything leaves here.
    std::future<int> beside = std::async(std::launch::async, alongside ? alongside : std::function<int()>([] { return 0; }));
    BlockPacker packer(opened.files);
    std::vector<std::unique_ptr<PackedEntry>> entries;
    qint64 handed = 0;
    int shown = 0;
    const auto advanced = [&](qint64 bytes) {
        handed += bytes;
        // 100 only once the archive is in its place.
        const qint64 total = std::max<qint64>(1, packer.totalBytes());
        const int percent = int(std::min<qint64>(99, handed * 100 / total));
        if (progress && percent > shown)
            progress(shown = percent);
    };
    const auto started = [&onFile](const PackedFile& file) {
        if (onFile)
            onFile(file.entryName);
    };
    int code = 0;
    ZipPtr za(zip_open(QFile::encodeName(part).constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!za)
        return code ? code : ZIP_ER_OPEN;
    const QByteArray secret = password.toLatin1();
    for (const PackedFile& file : std::as_const(opened.files)) {
        auto entry = std::make_unique<PackedEntry>();
        entry->packer = &packer;
        entry->file = &file;
        entry->started = started;
        entry->advanced = advanced;
        zip_source_t* source = zip_source_function(za.get(), packedEntry, entry.get());
        entries.push_back(std::move(entry));
        if (!source)
            return archiveError(za.get());
        const zip_int64_t index =
            zip_file_add(za.get(), file.entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return archiveError(za.get());
        }
        if (!secret.isEmpty()
            && zip_file_set_encryption(za.get(), zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, secret.constData()) != 0)
            return archiveError(za.get());
    }
    if (zip_close(za.get()) != 0) {
        const int error = archiveError(za.get());
        za.reset();
        QFile::remove(part);
        return error;
    }
    za.release(); // zip_close freed it
    if (const int refused = beside.get()) {
        QFile::remove(part);
        return refused;
    }
    if (!replaceWith(part, archive)) {
        QFile::remove(part);
        return ZipWriteFailed;
    }
    if (progress)
        progress(100);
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
