// Archives, the daily backup and the restore, below the screens.
#include "maint_env.h"

#include "shell/backupengine.h"
#include "shell/restoreswap.h"
#include "shell/ziparchive.h"
#include "platform/db/backup.h"
#include "platform/settings.h"

#include <QDate>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <zip.h>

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

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 8), [](int percent) {
            if (percent > 0)
                ::kill(::getpid(), SIGKILL);
        });
        _exit(0); // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the backup ended before it was killed";

    EXPECT_EQ(readFile(a), before);
    EXPECT_EQ(maint::TestZip(a, QStringLiteral("KESTREL")), 0);
    // The next run writes the archive in full over what the kill left.
    EXPECT_EQ(maint::RunDailyBackup(data.path(), programFolder(), QDate(2026, 12, 8)), 0);
    EXPECT_EQ(maint::TestZip(a, QStringLiteral("KESTREL")), 0);
    EXPECT_NE(readFile(a), before);
}

TEST_F(Backups, LeftoversOfKilledWritesGoAtTheNextBackupWhileALiveWriteKeepsItsOwn)
{
    const QString archive = dir.filePath(QStringLiteral("LOTMARK.ZIP"));
    const auto leftovers = [&] {
        return QDir(dir.path()).entryList({QStringLiteral("LOTMARK.ZIP.part*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    // Two writes killed midway.
    for (int i = 0; i < 2; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            maint::WriteBackup(data.path(), archive, {}, QString(), [](int percent) {
                if (percent > 0)
                    ::kill(::getpid(), SIGKILL);
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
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
    ASSERT_EQ(maint::WriteBackup(data.path(), archive, {false, true, false}), 0);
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
    EXPECT_EQ(maint::WriteBackup(dir.filePath(QStringLiteral("empty")), archive, {false, true, false}),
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
    EXPECT_EQ(maint::RepairZip(archive), 0);
    EXPECT_EQ(maint::TestZip(archive), 0);
    EXPECT_EQ(entryNames(archive), QStringList{"two.txt"});
    EXPECT_TRUE(QFile::exists(archive + QStringLiteral(".damaged")));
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
