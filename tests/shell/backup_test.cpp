// Archives, the daily backup and the restore, below the screens.
#include "maint_env.h"

#include "core/newdata.h"
#include "shell/backupengine.h"
#include "shell/launch.h"
#include "shell/restoreswap.h"
#include "shell/ziparchive.h"
#include "platform/db/backup.h"
#include "platform/scratchfiles.h"
#include "platform/settings.h"

#include "killatsync.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace mainttest;

namespace {

QString option(const char* key)
{
    return lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(key), QString());
}

QStringList entryNames(const QString& archive)
{
    QStringList names;
    for (const maint::ZipEntryInfo& e : maint::ListZip(archive))
        names << e.name;
    return names;
}

// An archive holding exactly these entries, written without our checks.
void writeRawZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, bytes] : entries) {
        void* copy = malloc(size_t(bytes.size()));
        memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(bytes.size()), 1);
        ASSERT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8), 0) << name.constData();
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Rewrites the size one entry of a zip states for its data (in its local and
// its central header) without touching the data itself.
QByteArray withStatedSize(QByteArray zip, const QByteArray& entry, quint32 size)
{
    const auto u16 = [&zip](qsizetype at) { return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    const auto put = [&zip, size](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xff);
    };
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    qsizetype central = qsizetype(u32(end + 16));
    for (quint32 n = u16(end + 10); n > 0; --n) {
        if (zip.mid(central + 46, u16(central + 28)) == entry) {
            put(central + 24);
            put(qsizetype(u32(central + 42)) + 22); // its local header
        }
        central += 46 + u16(central + 28) + u16(central + 30) + u16(central + 32);
    }
    return zip;
}

// Bytes this process has written (to any file) since it started.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// Runs `backup` in a child process that is killed by the first progress it
// reports past 0, as a power cut midway would stop it.
void killedMidway(const std::function<void(const maint::Progress&)>& backup)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        backup([](int percent) {
            if (percent > 0)
                ::kill(::getpid(), SIGKILL);
        });
        _exit(0); // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the backup ended before it was killed";
}

} // namespace

TEST(ArchiveRotation, EachArchiveIsFollowedByTheNextAndAnythingElseStartsAgain)
{
    const QList<std::pair<const char*, const char*>> cases = {
        {"f.zip", "a.zip"}, {"a.zip", "b.zip"}, {"b.zip", "c.zip"}, {"c.zip", "d.zip"},
        {"d.zip", "e.zip"}, {"e.zip", "f.zip"}, {"", "a.zip"},      {"lotmark.zip", "a.zip"},
    };
    for (const auto& [last, next] : cases)
        EXPECT_EQ(maint::NextArchiveName(QString::fromLatin1(last)), QString::fromLatin1(next)) << last;
}

class Backups : public MaintEnv {};

TEST_F(Backups, DailyBackupRunsOnceADayAndRotatesThroughSixArchives)
{
    writeFile(data.path() + QStringLiteral("/usage.dat"), "IN frmMain\r\n");
    const QDate day(2026, 12, 1);
    ASSERT_TRUE(maint::DailyBackupDue(day));
    EXPECT_EQ(maint::RunDailyBackup(data.path(), programFolder(), day), 0);
    const QString a = programFolder() + QStringLiteral("/a.zip");
    EXPECT_EQ(entryNames(a), (QStringList{"lotmark.mdb", "lotmark1.mdb", "features.mdb", "amort.mdb", "credit.mdb",
                                          "usage.dat"}));
    EXPECT_EQ(option("BUFile"), QStringLiteral("a.zip"));
    EXPECT_EQ(option("BUDate"), QStringLiteral("12/01/2026"));
    EXPECT_FALSE(maint::DailyBackupDue(day));

    // The archive is sealed with the archive password and opens with it.
    EXPECT_EQ(maint::TestZip(a, QStringLiteral("KESTREL")), 0);
    EXPECT_NE(maint::TestZip(a, QStringLiteral("WRONG")), 0);
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (!unzip.isEmpty()) {
        EXPECT_EQ(QProcess::execute(unzip, {QStringLiteral("-tqq"), QStringLiteral("-P"), QStringLiteral("KESTREL"), a}), 0);
    }

    for (int d = 2; d <= 7; ++d)
        EXPECT_EQ(maint::RunDailyBackup(data.path(), programFolder(), day.addDays(d - 1)), 0);
    EXPECT_EQ(option("BUFile"), QStringLiteral("a.zip")); // the seventh day writes f.zip, the eighth a.zip
    for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip", "f.zip"})
        EXPECT_TRUE(QFile::exists(programFolder() + QLatin1Char('/') + QLatin1String(name))) << name;
}

TEST_F(Backups, DailyBackupKilledWhileWritingLeavesThePreviousArchiveWhole)
{
    // A week ago's a.zip, about to be replaced by today's.
    EXPECT_EQ(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 1)), 0);
    const QString a = programFolder() + QStringLiteral("/a.zip");
    const QByteArray before = readFile(a);
    ASSERT_FALSE(before.isEmpty());
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("BUFile"), QStringLiteral("f.zip"));

    ASSERT_NO_FATAL_FAILURE(killedMidway(
        [&](const maint::Progress& p) { maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 8), p); }));

    EXPECT_EQ(readFile(a), before);
    EXPECT_EQ(maint::TestZip(a, QStringLiteral("KESTREL")), 0);
    // The next run writes the archive in full over what the kill left.
    EXPECT_EQ(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 8)), 0);
    EXPECT_EQ(maint::TestZip(a, QStringLiteral("KESTREL")), 0);
    EXPECT_NE(readFile(a), before);
}

// Another workstation holds the settings database locked past the wait at
// this one's exit: no archive without it, and the older one of that name
// stays whole. A database that is not there is simply not in the archive.
TEST_F(Backups, ADailyArchiveHoldsEveryDatabasePresentOrIsNotWritten)
{
    ASSERT_EQ(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 1)), 0);
    const QString a = programFolder() + QStringLiteral("/a.zip");
    const QByteArray before = readFile(a);
    ASSERT_TRUE(entryNames(a).contains(QStringLiteral("lotmark1.mdb")));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("BUFile"), QStringLiteral("f.zip"));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(data.sysDb()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 8)), 0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(readFile(a), before);
    EXPECT_EQ(option("BUFile"), QStringLiteral("a.zip"));
    EXPECT_EQ(option("BUDate"), QStringLiteral("12/08/2026"));

    ASSERT_TRUE(QFile::remove(data.creditDb()));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("Options"), QStringLiteral("BUFile"), QStringLiteral("f.zip"));
    EXPECT_EQ(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 9)), 0);
    EXPECT_EQ(entryNames(a), (QStringList{"lotmark.mdb", "lotmark1.mdb", "features.mdb", "amort.mdb"}));
}

TEST_F(Backups, LeftoversOfKilledWritesGoAtTheNextBackupWhileALiveWriteKeepsItsOwn)
{
    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    const auto leftovers = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("LOTMARK.ZIP.part*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    // Two writes killed midway.
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(killedMidway(
            [&](const maint::Progress& p) { maint::WriteBackup(data.path(), archive, {}, QString(), p); }));
    ASSERT_GE(leftovers().size(), 2);
    // One of an earlier release, and a write going on on another workstation.
    writeFile(archive + QStringLiteral(".part"), "earlier release");
    const QString live = archive + QStringLiteral(".part.LIVE01");
    writeFile(live, "");
    writeFile(live + QStringLiteral(".zip"), "being written");
    const int fd = ::open(QFile::encodeName(live).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    EXPECT_EQ(leftovers(), (QStringList{"LOTMARK.ZIP.part.LIVE01", "LOTMARK.ZIP.part.LIVE01.zip"}));
    EXPECT_EQ(maint::TestZip(archive), 0);

    // Once that write is gone, its files go with the next backup.
    ::close(fd);
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(Backups, ManualBackupAndRestoreBringEveryRowBack)
{
    writeFile(data.path() + QStringLiteral("/deal.rep"), "<report/>");
    writeFile(data.path() + QStringLiteral("/stock.SMP"), "<sample/>");
    const QMap<QString, QString> before = rowsOf(data.path());
    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {false, true}), 0);
    EXPECT_TRUE(entryNames(archive).contains(QStringLiteral("deal.rep")));
    EXPECT_TRUE(entryNames(archive).contains(QStringLiteral("stock.SMP")));

    // The day goes on after the backup.
    {
        const lm::DatabasePtr main = lm::Database::open(data.mainDb());
        main->execute(QStringLiteral("Delete From [Customers]"));
        main->execute(QStringLiteral("Update [Inventory] Set [StkNum] = 'CHANGED'"));
        const lm::DatabasePtr sys = lm::Database::open(data.sysDb());
        sys->execute(QStringLiteral("Delete From [DMVRecord]"));
    }
    QFile::remove(data.path() + QStringLiteral("/deal.rep"));
    ASSERT_NE(rowsOf(data.path()), before);

    EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }), 0);
    EXPECT_EQ(rowsOf(data.path()), before);
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/deal.rep")), QByteArray("<report/>"));
    for (const QString& name : maint::BackupDatabases()) {
        const lm::DatabasePtr db = lm::Database::open(QDir(data.path()).filePath(name));
        EXPECT_TRUE(lm::PassesIntegrityCheck(*db)) << name.toStdString();
    }
    EXPECT_FALSE(QDir(data.path() + QStringLiteral("/.restore")).exists());
}

TEST_F(Backups, BackupOfDatabasesOnlyAndOfAnEmptyFolder)
{
    writeFile(data.path() + QStringLiteral("/deal.rep"), "<report/>");
    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    EXPECT_EQ(entryNames(archive), (QStringList{"lotmark.mdb", "lotmark1.mdb", "features.mdb", "amort.mdb", "credit.mdb"}));

    // Nothing to back up: reported, and the archive there is kept.
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    const QByteArray kept = readFile(archive);
    EXPECT_EQ(maint::WriteBackup(dir.filePath(QStringLiteral("empty")), archive, {false, true}),
              maint::ZipNothingToZip);
    EXPECT_EQ(readFile(archive), kept);
}

TEST_F(Backups, RestoreIsRefusedWhileAnotherWorkstationOrProgramUsesTheData)
{
    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    {
        const lm::DatabasePtr main = lm::Database::open(data.mainDb());
        main->execute(QStringLiteral("Delete From [Customers]"));
    }
    const QMap<QString, QString> changed = rowsOf(data.path());

    // Another workstation connected to the server.
    EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return true; }), maint::ZipInUse);
    EXPECT_EQ(rowsOf(data.path()), changed);

    // Another program with the main database open holds its shared lock.
    const int fd = ::open(QFile::encodeName(lm::Database::lockFilePath(data.mainDb())).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }), maint::ZipInUse);
    ::close(fd);
    EXPECT_EQ(rowsOf(data.path()), changed);
}

TEST_F(Backups, ArchivesWithUnsafeOrForeignNamesAreRefusedWhole)
{
    const QString snapshot = dir.filePath(QStringLiteral("snap.mdb"));
    lm::BackupDatabaseFile(data.mainDb(), snapshot);
    const QByteArray goodDb = readFile(snapshot);
    const QByteArray liveBefore = readFile(data.mainDb());
    QDir().mkpath(dir.filePath(QStringLiteral("out/data")));
    const struct {
        const char* name;
        int result;
    } cases[] = {
        {"../x", maint::ZipUnsafeEntry},          {"/tmp/lm-x", maint::ZipUnsafeEntry},
        {"sub/lotmark.mdb", maint::ZipUnsafeEntry}, {"..\\x", maint::ZipUnsafeEntry},
        {"evil.sh", maint::ZipUnknownEntry},        {"lotmark.ini", maint::ZipUnknownEntry},
    };
    for (const auto& c : cases) {
        const QString archive = dir.filePath(QStringLiteral("bad.zip"));
        writeRawZip(archive, {{"lotmark.mdb", goodDb}, {c.name, "payload"}});
        EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }), c.result) << c.name;
        EXPECT_EQ(readFile(data.mainDb()), liveBefore) << c.name;
        // The technical tools' unzip checks the same way (any plain name there).
        const int generic = maint::ExtractZip(archive, dir.filePath(QStringLiteral("out/data")));
        EXPECT_EQ(generic, c.result == maint::ZipUnsafeEntry ? maint::ZipUnsafeEntry : 0) << c.name;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/x"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/lm-x")));
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/evil.sh")));
}

TEST_F(Backups, ADamagedDatabaseInTheArchiveRestoresNothing)
{
    const QString archive = dir.filePath(QStringLiteral("bad.zip"));
    writeRawZip(archive, {{"deal.rep", "<new/>"}, {"lotmark.mdb", QByteArray(8192, 'x')}});
    const QMap<QString, QString> before = rowsOf(data.path());
    EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }), maint::ZipNotLotmarkData);
    EXPECT_EQ(rowsOf(data.path()), before);
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/deal.rep")));
}

TEST_F(Backups, ZipRepairKeepsTheEntriesThatStillRead)
{
    const QString archive = dir.filePath(QStringLiteral("tech.zip"));
    const QByteArray big(200000, 'q');
    writeFile(dir.filePath(QStringLiteral("one.txt")), big);
    writeFile(dir.filePath(QStringLiteral("two.txt")), "second");
    ASSERT_EQ(maint::WriteZip(archive, {{"one.txt", dir.filePath(QStringLiteral("one.txt"))},
                                        {"two.txt", dir.filePath(QStringLiteral("two.txt"))}}),
              0);
    EXPECT_EQ(maint::RepairZip(archive), 0); // nothing to do
    // Damage the first entry's data.
    QByteArray bytes = readFile(archive);
    for (int i = 100; i < 140; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    writeFile(archive, bytes);
    EXPECT_NE(maint::TestZip(archive), 0);
    // Links planted under the names the repair writes: its scratch folder
    // and the damaged archive's copy.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("two.txt")), "the owner's own text");
    writeFile(elsewhere.filePath(QStringLiteral("keep.txt")), "kept");
    for (const char* name : {".repair", ".damaged"})
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                            QFile::encodeName(archive + QLatin1String(name)).constData()),
                  0);
    EXPECT_EQ(maint::RepairZip(archive), 0);
    EXPECT_EQ(maint::TestZip(archive), 0);
    EXPECT_EQ(entryNames(archive), QStringList{"two.txt"});
    EXPECT_TRUE(QFile::exists(archive + QStringLiteral(".damaged")));
    EXPECT_FALSE(QFileInfo(archive + QStringLiteral(".damaged")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(archive + QStringLiteral(".repair")));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), (QStringList{"keep.txt", "two.txt"}));
    EXPECT_EQ(readFile(elsewhere.filePath(QStringLiteral("two.txt"))), "the owner's own text");
    EXPECT_EQ(readFile(elsewhere.filePath(QStringLiteral("keep.txt"))), "kept");
}

namespace {

// Bytes as a database's are to deflate: phrases repeated near and far, noise
// between them, so matches reach back across any cut through the file.
QByteArray mixedBytes(qsizetype size, quint32 seed)
{
    static const QByteArray phrase = "VIN 1HGCM82633A004352 STOCK 4411 SOLD 05/15/2002 ";
    QByteArray out;
    out.reserve(size + 64);
    quint32 x = seed | 1u;
    const auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    while (out.size() < size) {
        if (next() >> 31)
            out += phrase.left(qsizetype((x >> 8) % quint32(phrase.size())) + 1);
        else
            for (int i = 0; i < 16; ++i)
                out += char(next() >> 24);
    }
    out.truncate(size);
    return out;
}

} // namespace

// The files of an archive are packed in blocks of a MiB on several threads at
// once: files of no bytes, of one, around a block's size and of more blocks
// than are packed ahead of the writer come back byte for byte, with the
// password and without, their sizes stated as they are.
TEST_F(Backups, FilesOfEverySizeComeBackByteForByteFromTheirArchive)
{
    constexpr qsizetype MiB = 1 << 20;
    const qsizetype sizes[] = {0, 1, MiB - 1, MiB, MiB + 1, 30 * MiB + 7};
    QList<maint::ZipSource> files;
    QStringList names;
    QMap<QString, QByteArray> bytes;
    for (const qsizetype size : sizes) {
        const QString name = QStringLiteral("f%1.bin").arg(size);
        bytes[name] = mixedBytes(size, quint32(size));
        writeFile(dir.filePath(name), bytes[name]);
        files.append({name, dir.filePath(name)});
        names << name;
    }
    for (const QString& password : {QString(), QStringLiteral("KESTREL")}) {
        SCOPED_TRACE(password.toStdString());
        const QString archive = dir.filePath(QStringLiteral("sizes.zip"));
        ASSERT_EQ(maint::WriteZip(archive, files, password), 0);
        EXPECT_EQ(maint::TestZip(archive, password), 0);
        for (const maint::ZipEntryInfo& e : maint::ListZip(archive))
            EXPECT_EQ(e.size, bytes.value(e.name).size()) << e.name.toStdString();
        const QString out = dir.filePath(QStringLiteral("out"));
        QStringList written;
        ASSERT_EQ(maint::ExtractZip(archive, out, password, {}, {}, &written), 0);
        EXPECT_EQ(written, names);
        for (const QString& name : names)
            EXPECT_TRUE(readFile(QDir(out).filePath(name)) == bytes[name]) << name.toStdString();
        lm::RemoveScratch(out);
    }
}

TEST_F(Backups, AnArchiveThatWouldFillTheDiskIsRefusedWithNoMoreThanItsStatedSizeWritten)
{
    // 64 MB of zeros shrink to some 64 KB in the archive.
    const QString plain = dir.filePath(QStringLiteral("plain.zip"));
    writeRawZip(plain, {{"deal.rep", "<new/>"}, {"lotmark.mdb", QByteArray(64 << 20, '\0')}});
    const QByteArray bytes = readFile(plain);
    ASSERT_LT(bytes.size(), 1 << 20);
    const struct {
        const char* what;
        quint32 stated;
        int result;
        qint64 mostWritten;
    } cases[] = {
        // Stated sizes no data folder holds: refused before anything is written.
        {"a file stated at 3 GB", 0xC0000000u, maint::ZipTooLarge, 0},
        // A small stated size: the entry is stopped once it outgrows it.
        {"a file holding more than its stated 1 MB", 1u << 20, maint::ZipEntryOutgrown, 1 << 20},
    };
    const QMap<QString, QString> before = rowsOf(data.path());
    const QByteArray liveMain = readFile(data.mainDb());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.filePath(QStringLiteral("bomb.zip"));
        writeFile(archive, withStatedSize(bytes, "lotmark.mdb", c.stated));
        ASSERT_EQ(maint::ListZip(archive).value(1).size, qint64(c.stated));
        const qint64 writtenBefore = bytesWritten();
        EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }), c.result);
        // A little more for the two small entries and what the process writes besides.
        EXPECT_LE(bytesWritten() - writtenBefore, c.mostWritten + (64 << 10));
        EXPECT_EQ(readFile(data.mainDb()), liveMain);
        EXPECT_EQ(rowsOf(data.path()), before);
        EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/deal.rep")));
        EXPECT_FALSE(QDir(data.path() + QStringLiteral("/.restore")).exists());
        // The technical tools' unzip and archive test stop the same way.
        EXPECT_EQ(maint::ExtractZip(archive, dir.filePath(QStringLiteral("out"))), c.result);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/lotmark.mdb"))));
        if (c.result == maint::ZipEntryOutgrown) {
            EXPECT_EQ(maint::TestZip(archive), maint::ZipEntryOutgrown);
        }
    }
    EXPECT_EQ(maint::ZipErrorText(maint::ZipEntryOutgrown),
              "A file in the archive holds more than the archive states; the archive is damaged and the file was not "
              "restored.");
}

TEST_F(Backups, TheRecoveryClearsAStagingFolderLeftBehindButNotALiveRestoresOne)
{
    const QString staging = maint::StagingFolder(data.path());
    const auto stage = [&] {
        QDir().mkpath(staging);
        writeFile(staging + QStringLiteral("/lotmark.mdb"), readFile(data.mainDb()));
    };
    {
        // A restore extracting right now (another workstation's): its files stay.
        const maint::StagingLock live(data.path());
        stage();
        EXPECT_EQ(maint::FinishInterruptedRestore(data.path()), maint::SwapRecovery::Nothing);
        EXPECT_TRUE(QFile::exists(staging + QStringLiteral("/lotmark.mdb")));
    }
    // Left behind, with or without the lock file of the restore that was cut short.
    EXPECT_EQ(maint::FinishInterruptedRestore(data.path()), maint::SwapRecovery::Nothing);
    EXPECT_FALSE(QDir(staging).exists());
    stage();
    writeFile(data.path() + QStringLiteral("/.restore.lck"), {});
    EXPECT_EQ(maint::FinishInterruptedRestore(data.path()), maint::SwapRecovery::Nothing);
    EXPECT_FALSE(QDir(staging).exists());
    EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/.restore.lck")));
}

// A link planted under a name the program makes for itself in the data
// folder or the backup folder (both may be shared) points at a folder of
// someone else's, or at a file: no start, restore or backup reaches through it.
TEST_F(Backups, LinksPlantedUnderTheProgramsOwnNamesAreNeverFollowed)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // What a walk through the link would move, finish or delete.
    const QMap<QString, QByteArray> held = {{QStringLiteral("keep.txt"), "someone else's"},
                                            {QStringLiteral("lotmark.mdb"), "not a database of ours"},
                                            {QStringLiteral(".filled"), ""}};
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        writeFile(QDir(elsewhere).filePath(it.key()), it.value());
    const QString lone = dir.filePath(QStringLiteral("lone.txt"));
    writeFile(lone, "a file of its own");
    const auto untouched = [&] {
        QMap<QString, QByteArray> now;
        for (const QString& n : QDir(elsewhere).entryList(QDir::Files | QDir::Hidden))
            now.insert(n, readFile(QDir(elsewhere).filePath(n)));
        return now == held && readFile(lone) == "a file of its own";
    };
    const QString backups = dir.filePath(QStringLiteral("backups"));
    QDir().mkpath(backups);
    const QString archive = QDir(backups).filePath(QStringLiteral("LOTMARK.ZIP"));
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    const QString fresh = dir.filePath(QStringLiteral("new installation"));

    const struct {
        const char* name;
        bool toFolder; // else to the lone file
    } planted[] = {
        {".restore", true},          {".restore-old", true},      {".restore-swap", false},
        {".restore-swap.new", false}, {".restore-done", false},    {".restore.lck", false},
        {".newdata", true},          {".lm-backup-AbC123", true}, {".lm-tech-AbC123", true},
        {"lotmark.mdb.part", false}, {"LOTMARK.ZIP.part", false},
    };
    const auto plant = [&](const char* name, bool toFolder) {
        for (const QString& folder : {data.path(), backups, programFolder(), fresh}) {
            QDir().mkpath(folder);
            const QString link = QDir(folder).filePath(QString::fromLatin1(name));
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(toFolder ? elsewhere : lone, link)) << name;
        }
    };
    for (const auto& p : planted) {
        SCOPED_TRACE(p.name);
        ASSERT_NO_FATAL_FAILURE(plant(p.name, p.toFolder));
        shell::SettleDataFolder(data.path());
        EXPECT_TRUE(untouched()) << "a start";
        ASSERT_NO_FATAL_FAILURE(plant(p.name, p.toFolder));
        EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }), 0);
        EXPECT_TRUE(untouched()) << "a restore";
        ASSERT_NO_FATAL_FAILURE(plant(p.name, p.toFolder));
        EXPECT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
        EXPECT_EQ(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 1)), 0);
        EXPECT_TRUE(untouched()) << "a backup";
        // A new installation's first start fills its folder beside the link.
        QDir(fresh).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(plant(p.name, p.toFolder));
        EXPECT_TRUE(newdata::EnsureDataFolder(fresh));
        EXPECT_TRUE(untouched()) << "a new set";
        EXPECT_TRUE(lm::PassesIntegrityCheck(*lm::Database::open(QDir(fresh).filePath(QStringLiteral("lotmark.mdb")))));
        lm::Database::open(QDir(fresh).filePath(QStringLiteral("lotmark.mdb")))->close();
    }
    // A committed swap's marker beside a link under the old files' name
    // would clear what it points at.
    ASSERT_NO_FATAL_FAILURE(plant(".restore-old", true));
    writeFile(data.path() + QStringLiteral("/.restore-done"), "LOTMARK RESTORE SWAP 1\n");
    shell::SettleDataFolder(data.path());
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/.restore-done")));
    EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }), 0);
    EXPECT_TRUE(lm::PassesIntegrityCheck(*lm::Database::open(data.mainDb())));
}

TEST_F(Backups, TheProgramsOwnFilesUnderLinksAreNeitherWrittenNorPackedButALinkedDatabaseIs)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QMap<QString, QByteArray> targets = {{QStringLiteral("usage.dat"), "someone else's log"},
                                               {QStringLiteral("zz.rpt"), "someone else's letter"}};
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        writeFile(QDir(elsewhere).filePath(it.key()), it.value());
        ASSERT_TRUE(QFile::link(QDir(elsewhere).filePath(it.key()), data.path() + QLatin1Char('/') + it.key()));
    }
    // The dealer keeps his main database on another disk.
    const QString realMain = QDir(elsewhere).filePath(QStringLiteral("dealer.mdb"));
    ASSERT_TRUE(QFile::rename(data.mainDb(), realMain));
    ASSERT_TRUE(QFile::link(realMain, data.mainDb()));
    const auto untouched = [&] {
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            if (readFile(QDir(elsewhere).filePath(it.key())) != it.value())
                return false;
        return true;
    };

    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    maint::BackupContents everything;
    everything.usageLog = true;
    everything.templates = true;
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, everything), 0);
    ASSERT_EQ(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 1)), 0);
    for (const QString& zip : {archive, programFolder() + QStringLiteral("/a.zip")}) {
        const QStringList names = entryNames(zip);
        EXPECT_TRUE(names.contains(QStringLiteral("lotmark.mdb"))) << zip.toStdString();
        EXPECT_FALSE(names.contains(QStringLiteral("usage.dat"))) << zip.toStdString();
        EXPECT_FALSE(names.contains(QStringLiteral("zz.rpt"))) << zip.toStdString();
    }
    // The dealer's own report files still go in.
    EXPECT_GT(entryNames(archive).filter(QStringLiteral(".rep")).size(), 0);

    // Every screen's use is logged in a file of the program's own.
    lmbas::LogUsage(QStringLiteral("IN"), QStringLiteral("frmInvent"));
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(lm::IsOwnFile(data.path() + QStringLiteral("/usage.dat")));
    EXPECT_TRUE(readFile(data.path() + QStringLiteral("/usage.dat")).contains("frmInvent"));
    EXPECT_TRUE(lm::IsLink(data.mainDb()));
    EXPECT_TRUE(lm::PassesIntegrityCheck(*lm::Database::open(data.mainDb())));
}

namespace {

// A deal's save over both files: the deal's row and its commission row take
// the same figure in one transaction.
const char kDealFigure[] = "Select [Long1] From [DealInfo] Where [Deal_Number] = 1";
const char kCommissionFigure[] = "Select [NetProfit] From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 1";

void saveDealAndCommission(sqlite3* db, qint64 figure)
{
    const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; "
                                          "Update main.[DealInfo] Set [Long1] = %1 Where [Deal_Number] = 1; "
                                          "Update sysdb.[Commissions] Set [NetProfit] = %1 "
                                          "Where [Co_ID] = 0 And [Deal_ID] = 1; COMMIT;")
                               .arg(figure)
                               .toUtf8();
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Read on a connection of its own, which settles what a killed write left.
QString figureIn(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QString value = QStringLiteral("<unreadable>");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::number(sqlite3_column_double(st, 0), 'f', 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

} // namespace

TEST_F(Backups, ABackupTakenWhileAnotherWorkstationSavesDealsHoldsEachSaveWholeOrNotAtAll)
{
    ASSERT_EQ(count(data.mainDb(), "Select Count(*) From [DealInfo] Where [Deal_Number] = 1"), 1);
    if (count(data.sysDb(), "Select Count(*) From [Commissions] Where [Co_ID] = 0 And [Deal_ID] = 1") == 0) {
        const lm::DatabasePtr sys = lm::Database::open(data.sysDb());
        sys->execute(QStringLiteral("Insert Into [Commissions] ([Co_ID], [Deal_ID]) Values (0, 1)"));
    }
    // The other workstation: a connection of its own, saving as fast as it can.
    std::atomic<bool> stop = false;
    std::atomic<qint64> saves = 0;
    std::thread other([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(data.mainDb()).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr);
        sqlite3_busy_timeout(db, 5000);
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(data.sysDb()) + "' AS sysdb";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        for (qint64 n = 1000; !stop; ++n) {
            saveDealAndCommission(db, n);
            ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the next deal being typed
        }
        sqlite3_close(db);
    });
    while (saves == 0)
        std::this_thread::yield();
    QStringList archives;
    for (int i = 0; i < 25; ++i) {
        const QString archive = dir.filePath(QStringLiteral("deal%1.zip").arg(i));
        EXPECT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
        archives << archive;
    }
    stop = true;
    other.join();
    ASSERT_GT(saves.load(), 25);

    QStringList figures;
    for (const QString& archive : archives) {
        const QString out = dir.filePath(QStringLiteral("out-") + QFileInfo(archive).completeBaseName());
        ASSERT_EQ(maint::ExtractZip(archive, out), 0);
        const QString deal = figureIn(QDir(out).filePath(QStringLiteral("lotmark.mdb")), kDealFigure);
        const QString commission = figureIn(QDir(out).filePath(QStringLiteral("lotmark1.mdb")), kCommissionFigure);
        EXPECT_EQ(deal, commission) << archive.toStdString();
        figures << deal;
    }
    // The backups were taken while the saves went on, not before or after them.
    figures.removeDuplicates();
    EXPECT_GT(figures.size(), 1);
}

TEST_F(Backups, WhatKilledBackupsLeaveGoesWithTheNextBackupOrStartButALiveBackupKeepsItsOwn)
{
    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    const auto scratchIn = [](const QString& folder) {
        return QDir(folder).entryList({QStringLiteral(".lm-backup-*")}, QDir::AllEntries | QDir::Hidden);
    };
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(killedMidway(
            [&](const maint::Progress& p) { maint::WriteBackup(data.path(), archive, {}, QString(), p); }));
    // Each backup removes what the one before it left.
    ASSERT_EQ(scratchIn(dir.path()).size(), 1);
    // Another workstation's backup into the same folder, going on now.
    const QString live = dir.filePath(QStringLiteral(".lm-backup-LIVE01"));
    QDir().mkpath(live);
    writeFile(live + QStringLiteral("/lotmark.mdb"), "a snapshot being taken");
    const int fd = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    EXPECT_EQ(scratchIn(dir.path()), QStringList{".lm-backup-LIVE01"});
    EXPECT_EQ(readFile(live + QStringLiteral("/lotmark.mdb")), "a snapshot being taken");
    ::close(fd);
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {}), 0);
    EXPECT_EQ(scratchIn(dir.path()), QStringList());

    // The daily backup's, in this computer's own folder, goes with the next
    // start, the half-written archive's files with it.
    const auto partsIn = [](const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("*.zip.part*")}, QDir::Files | QDir::Hidden);
    };
    ASSERT_NO_FATAL_FAILURE(killedMidway(
        [&](const maint::Progress& p) { maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 1), p); }));
    ASSERT_EQ(scratchIn(programFolder()).size(), 1);
    ASSERT_FALSE(partsIn(programFolder()).isEmpty());
    // And what a replacement of network.dat killed before its rename left.
    writeFile(programFolder() + QStringLiteral("/.network.dat.new-k1ll3d"), "\"10.0.0.9\"");
    shell::SettleDataFolder(data.path());
    EXPECT_EQ(scratchIn(programFolder()), QStringList());
    EXPECT_EQ(partsIn(programFolder()), QStringList());
    EXPECT_FALSE(QFile::exists(programFolder() + QStringLiteral("/.network.dat.new-k1ll3d")));

    // A backup into the folder clears what a killed write of another archive left.
    ASSERT_NO_FATAL_FAILURE(killedMidway(
        [&](const maint::Progress& p) { maint::WriteBackup(data.path(), archive, {}, QString(), p); }));
    ASSERT_FALSE(partsIn(dir.path()).isEmpty());
    ASSERT_EQ(maint::WriteBackup(data.path(), dir.filePath(QStringLiteral("OTHER.ZIP")), {}), 0);
    EXPECT_EQ(partsIn(dir.path()), QStringList());
}

// A deal's save killed at each of its syncs: the next start on the folder
// (from another path, as another workstation mounts it) leaves no
// super-journal behind, and the deal whole.
TEST_F(Backups, TheNextStartRemovesTheSuperJournalOfAKilledSaveOnlyOnceNoJournalNamesIt)
{
    int superJournalsFound = 0;
    const auto state = [&](const QString& folder) {
        if (!QDir(folder).entryList({QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden).isEmpty())
            ++superJournalsFound;
        shell::SettleDataFolder(folder);
        return figureIn(QDir(folder).filePath(QStringLiteral("lotmark.mdb")), kDealFigure) + QLatin1Char('/')
               + figureIn(QDir(folder).filePath(QStringLiteral("lotmark1.mdb")), kCommissionFigure);
    };
    QTemporaryDir scratch;
    const auto runs = lmtest::KillAtEverySync(data.path(), scratch.path(), [](const QString& copy) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(QDir(copy).filePath(QStringLiteral("lotmark.mdb"))).constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(QDir(copy).filePath("lotmark1.mdb")) + "' AS sysdb";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        saveDealAndCommission(db, 4242);
        sqlite3_close(db);
    }, state);
    EXPECT_TRUE(lmtest::WholeBeforeOrAfter(runs, state(data.path())));
    EXPECT_GT(superJournalsFound, 0);
    for (const lmtest::KilledRun& r : runs)
        EXPECT_TRUE(r.leftovers.filter(QStringLiteral("-mj")).isEmpty())
            << "killed before sync " << r.killedBefore << ": " << r.leftovers.join(u' ').toStdString();
}

// Only a name SQLite gives a super-journal is taken for one: a stale one goes,
// a dealer's file that merely has "-mj" in its name stays.
TEST_F(Backups, OnlyTrueSuperJournalNamesAreClearedAsStale)
{
    const QString stale = data.path() + QStringLiteral("/lotmark.mdb-mj0A1B2C9D3");
    const QStringList kept = {data.path() + QStringLiteral("/notes-mjABC"),
                              data.path() + QStringLiteral("/lotmark.mdb-mj0A1B2CDD3"),
                              data.path() + QStringLiteral("/lotmark.mdb-mj0a1b2c9d3")};
    writeFile(stale, "");
    for (const QString& file : kept)
        writeFile(file, "the dealer's own");
    maint::RemoveStaleSuperJournals(data.path());
    EXPECT_FALSE(QFileInfo::exists(stale));
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

// What an archive could plant that the next open would act on: a journal
// rolled into the database (the company renamed), a trigger or a view that
// runs with our writes (a payment emptying the customers).
TEST_F(Backups, ArchivesNeverPlantJournalsTriggersOrViews)
{
    const QMap<QString, QString> before = rowsOf(data.path());
    const QByteArray liveMain = readFile(data.mainDb());
    const QString archive = dir.filePath(QStringLiteral("planted.zip"));
    for (const char* journal : {"lotmark.mdb-journal", "LOTMARK.MDB-WAL", "lotmark.mdb-shm", "credit.mdb-journal"}) {
        SCOPED_TRACE(journal);
        writeRawZip(archive, {{"deal.rep", "<new/>"}, {journal, QByteArray(4096, 'j')}});
        EXPECT_EQ(maint::UnzipIntoDataFolder(archive, data.path(), QString()), maint::ZipUnknownEntry);
        EXPECT_FALSE(QFileInfo::exists(QDir(data.path()).filePath(QString::fromLatin1(journal))));
        EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/deal.rep")));
    }
    // A plain file still unzips.
    writeRawZip(archive, {{"deal.rep", "<new/>"}});
    EXPECT_EQ(maint::UnzipIntoDataFolder(archive, data.path(), QString()), 0);
    EXPECT_EQ(readFile(data.path() + QStringLiteral("/deal.rep")), "<new/>");

    const struct {
        const char* what;
        const char* sql;
        const char* named;
    } code[] = {
        {"a trigger", "CREATE TRIGGER wipe AFTER INSERT ON [BHPH_Payments] BEGIN DELETE FROM [Customers]; END",
         "lotmark.mdb: it is not a LOTMARK database (trigger wipe of another program)."},
        {"a view", "CREATE VIEW [Everyone] AS SELECT * FROM [Customers]",
         "lotmark.mdb: it is not a LOTMARK database (view Everyone of another program)."},
    };
    for (const auto& c : code) {
        SCOPED_TRACE(c.what);
        const QString planted = dir.filePath(QStringLiteral("planted.mdb"));
        QFile::remove(planted);
        lm::BackupDatabaseFile(data.mainDb(), planted);
        {
            const lm::DatabasePtr db = lm::Database::open(planted);
            db->execute(QString::fromLatin1(c.sql));
            db->close();
        }
        QFile::remove(lm::Database::lockFilePath(planted));
        writeRawZip(archive, {{"lotmark.mdb", readFile(planted)}});
        QString why;
        EXPECT_EQ(maint::RestoreBackup(archive, data.path(), QString(), [] { return false; }, {}, {}, &why),
                  maint::ZipNotLotmarkData);
        EXPECT_EQ(why, QString::fromLatin1(c.named));
        EXPECT_EQ(readFile(data.mainDb()), liveMain);
    }
    EXPECT_EQ(rowsOf(data.path()), before);
}
