#include "dbfixture.h"
#include "platform/db/cells.h"
#include "idleprogram.h"
#include "plantedpipes.h"
#include "platform/scratchfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using lm::Database;

// A folder where no lock file can be made: while armed, every open of a name
// ending in ".lck" fails as in a read-only folder; unarmed, opens go through.
namespace lockless {
bool armed = false;
bool denied = false; // the lock file is there but cannot be opened (another user's)
} // namespace lockless

extern "C" int open(const char* name, int flags, ...)
{
    using Open = int (*)(const char*, int, ...);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if ((lockless::armed || lockless::denied) && QByteArrayView(name).endsWith(".lck")) {
        errno = lockless::armed ? EROFS : EACCES;
        return -1;
    }
    return real(name, flags, mode);
}

TEST_F(DbTest, OpenFailuresCarryTheNumbersCallersTest)
{
    QFile junk(path("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    EXPECT_EQ(errorNumber([&] { Database::open(path("nofolder/lotmark.mdb")); }), lm::dbErrFolderNotFound);
    EXPECT_EQ(errorNumber([&] { Database::open(path("missing.mdb")); }), lm::dbErrFileNotFound);
    EXPECT_EQ(errorNumber([&] { Database::open(path("junk.mdb")); }), lm::dbErrDamaged);
    EXPECT_EQ(errorNumber([&] { db->query(QStringLiteral("SELECT * FROM [NoSuchTable]")); }), lm::dbErrNoSuchTable);
}

TEST_F(DbTest, FileNamesResolveWithoutCaseAndShareOneConnection)
{
    const lm::DatabasePtr other = Database::open(path("LotMark.MDB"));
    EXPECT_EQ(other.get(), db.get());
    EXPECT_EQ(Database::find(path("LOTMARK.mdb")).get(), db.get());

    // Also a file made through a linked folder is one file, one connection.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(path("real"), path("linked")));
    const lm::DatabasePtr made = Database::open(path("linked/amort.mdb"), Database::OpenMode::Create);
    EXPECT_EQ(Database::open(path("linked/amort.mdb")).get(), made.get());
    EXPECT_EQ(Database::open(path("real/AMORT.MDB")).get(), made.get());
    made->close();
}

TEST_F(DbTest, OpensWithFullSyncAndTheRollbackJournal)
{
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

// A pass over rows through lm_cells: each row's cells reach the reader bound to
// the statement, in the order selected; a statement without a reader reads
// nothing; a reader that throws fails the step instead of crossing SQLite.
TEST_F(DbTest, CellsReachTheReaderBoundToTheStatement)
{
    db->execute(QStringLiteral("INSERT INTO [DealInfo] ([Last/CoName], [SellingPrice]) VALUES ('Ames', 10.5), ('Bell', NULL)"));
    const QString sql = QStringLiteral("SELECT lm_cells(?, [Deal#], [Last/CoName], [SellingPrice]) FROM [DealInfo] ORDER BY 1");
    QStringList read;
    const lm::CellReader take = [&](sqlite3_value** cells, int count) {
        QStringList row;
        for (int i = 0; i < count; ++i)
            row << (sqlite3_value_type(cells[i]) == SQLITE_NULL
                        ? QStringLiteral("null")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(cells[i]))));
        read << row.join(u'|');
    };
    {
        lm::Statement s = db->prepare(sql);
        lm::BindCells(s, 1, take);
        while (s.next()) {
        }
    }
    EXPECT_EQ(read, QStringList({QStringLiteral("1|Ames|10.5"), QStringLiteral("2|Bell|null")}));
    read.clear();
    EXPECT_EQ(db->query(sql, {QVariant()}).rows.size(), 2u);
    EXPECT_TRUE(read.isEmpty());

    const lm::CellReader fails = [](sqlite3_value**, int) { throw std::runtime_error("unreadable"); };
    lm::Statement s = db->prepare(sql);
    lm::BindCells(s, 1, fails);
    EXPECT_THROW(s.next(), lm::DbError);
}

TEST_F(DbTest, LockedFileRaisesInUse)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path("lotmark.mdb").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    db->setBusyTimeout(0);
    EXPECT_EQ(errorNumber([&] { db->query(QStringLiteral("SELECT * FROM [DealInfo]")); }), lm::dbErrInUse);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// Run only as the other program of the next test: opens the file named by
// LM_HOLD_DB, says so, and keeps it open, idle, until its input closes.
TEST(DbOtherProgram, DISABLED_HoldsTheFileOpenUntilItsInputCloses)
{
    const lm::DatabasePtr db = Database::open(qEnvironmentVariable("LM_HOLD_DB"));
    db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo]"));
    std::cout << "holding" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    db->close();
}

TEST_F(DbTest, AnotherProgramWithTheFileOpenAndIdleIsSeenUntilItCloses)
{
    EXPECT_FALSE(db->othersHaveOpen());
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LM_HOLD_DB"), path("LotMark.MDB"));
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DbOtherProgram.*")});
    QByteArray out;
    while (!out.contains("holding") && other.waitForReadyRead(30000))
        out += other.readAllStandardOutput();
    ASSERT_TRUE(out.contains("holding")) << out.constData() << other.readAllStandardError().constData();

    // It holds none of SQLite's locks: only the lock file tells.
    db->setBusyTimeout(0);
    EXPECT_NO_THROW(db->executeScript(QStringLiteral("BEGIN EXCLUSIVE; COMMIT;")));
    EXPECT_TRUE(db->othersHaveOpen());
    EXPECT_EQ(errorNumber([&] { db->requireSoleUse(); }), lm::dbErrInUse);
    EXPECT_EQ(errorNumber([&] { Database::requireSoleUse(path("lotmark.mdb")); }), lm::dbErrInUse);

    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardOutput().constData();
    EXPECT_FALSE(db->othersHaveOpen());
    EXPECT_EQ(errorNumber([&] { db->requireSoleUse(); }), 0);
}

// Whether another program could now have the database to itself.
bool lockFileFree(const QString& lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

TEST_F(DbTest, ConnectionKeepsItsLockFileForItsLifeAndTheLastOneOutRemovesIt)
{
    const QString lockFile = Database::lockFilePath(path("lotmark.mdb"));
    // Hidden beside the database, so nothing that lists the folder's files
    // takes it for one.
    EXPECT_TRUE(QFile::exists(lockFile));
    EXPECT_EQ(QFileInfo(lockFile).absolutePath(), QFileInfo(path("lotmark.mdb")).absolutePath());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("lotmark.mdb")});
    EXPECT_FALSE(lockFileFree(lockFile));

    {
        lmtest::IdleProgram idle(path("lotmark.mdb"));
        ASSERT_TRUE(idle.holding());
        EXPECT_TRUE(db->othersHaveOpen());
    }
    // Asking, refused or granted, leaves our connection seen by the others.
    EXPECT_FALSE(lockFileFree(lockFile));
    EXPECT_FALSE(db->othersHaveOpen());
    EXPECT_FALSE(lockFileFree(lockFile));

    {
        lmtest::IdleProgram idle(path("lotmark.mdb"));
        ASSERT_TRUE(idle.holding());
        db->close(); // not the last one out
        EXPECT_TRUE(QFile::exists(lockFile));
    }
    db = Database::open(path("lotmark.mdb"));
    db->close();
    EXPECT_FALSE(QFile::exists(lockFile));
    db.reset();
}

TEST_F(DbTest, WithoutALockFileTheConnectionWorksAsBefore)
{
    // As in a read-only folder: the lock file cannot be made.
    const lm::DatabasePtr made = Database::open(path("amort.mdb"), Database::OpenMode::Create);
    made->close();
    lockless::armed = true;
    const lm::DatabasePtr amort = Database::open(path("amort.mdb"));
    lockless::armed = false;
    EXPECT_FALSE(QFileInfo::exists(Database::lockFilePath(path("amort.mdb"))));
    amort->execute(QStringLiteral("CREATE TABLE [T] ([ID] INTEGER)"));
    EXPECT_FALSE(amort->othersHaveOpen());
    EXPECT_EQ(errorNumber([&] { amort->requireSoleUse(); }), 0);
    amort->close();
}

// A lock file there that cannot be opened (another user's in a shared
// folder, unreadable here) tells nothing of who has the database open: the
// work that needs the file alone is refused, as while another program has it.
TEST_F(DbTest, ALockFileThatCannotBeOpenedCountsAsOthersHavingTheFileOpen)
{
    Database::open(path("amort.mdb"), Database::OpenMode::Create)->close();
    {
        QFile other(Database::lockFilePath(path("amort.mdb")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    lockless::denied = true;
    const lm::DatabasePtr amort = Database::open(path("amort.mdb"));
    EXPECT_TRUE(amort->othersHaveOpen());
    EXPECT_EQ(errorNumber([&] { amort->requireSoleUse(); }), lm::dbErrInUse);
    amort->close();
    EXPECT_EQ(errorNumber([&] { Database::requireSoleUse(path("amort.mdb")); }), lm::dbErrInUse);
    lockless::denied = false;
    EXPECT_EQ(errorNumber([&] { Database::requireSoleUse(path("amort.mdb")); }), 0);
}

// The lock file and SQLite's journal beside a database in a shared folder:
// a link under the lock file's name goes as a link and a plain file of the
// program's own takes its place; anything else there, or beside the file
// under the journal's names, makes the set damaged, named, and nothing is
// opened through it or waits on it.
TEST_F(DbTest, ALockFileOrJournalThatIsNoPlainFileIsNeverFollowedNorWaitedOn)
{
    const QString amort = path("amort.mdb");
    Database::open(amort, Database::OpenMode::Create)->close();
    const QString lock = Database::lockFilePath(amort);
    QTemporaryDir elsewhere;
    const QString nowhere = elsewhere.filePath(QStringLiteral("nologin"));
    const QString someones = elsewhere.filePath(QStringLiteral("someones.txt"));
    {
        QFile f(someones);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's");
    }
    for (const QString& target : {nowhere, someones}) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(QFile::link(target, lock));
        const lm::DatabasePtr opened = Database::open(amort);
        EXPECT_TRUE(lm::IsOwnFile(lock));
        EXPECT_FALSE(opened->othersHaveOpen());
        opened->close();
        EXPECT_FALSE(QFileInfo::exists(nowhere));
        QFile f(someones);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "someone's");
    }
    // Nor is a link under the name followed by the check of a file nobody has open.
    ASSERT_TRUE(QFile::link(nowhere, lock));
    EXPECT_EQ(errorNumber([&] { Database::requireSoleUse(amort); }), 0);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    QFile::remove(lock);

    const struct {
        const char* name;
        bool pipe; // else a folder
    } planted[] = {{".amort.mdb.lck", true}, {".amort.mdb.lck", false}, {"amort.mdb-journal", true},
                   {"amort.mdb-wal", true}, {"amort.mdb-journal", false}};
    for (const auto& p : planted) {
        SCOPED_TRACE(std::string(p.name) + (p.pipe ? " pipe" : " folder"));
        const QString at = path(p.name);
        lmtest::PlantedPipes pipes;
        if (p.pipe)
            ASSERT_TRUE(pipes.plant(at));
        else
            ASSERT_TRUE(QDir().mkdir(at));
        QString said;
        try {
            Database::open(amort)->close();
        } catch (const lm::RuntimeError& e) {
            EXPECT_EQ(e.number(), lm::dbErrDamaged);
            said = e.description();
        }
        EXPECT_TRUE(said.contains(QString::fromLatin1(p.name))) << said.toStdString();
        if (QString::fromLatin1(p.name).endsWith(u".lck")) {
            EXPECT_NE(errorNumber([&] { Database::requireSoleUse(amort); }), 0);
        }
        EXPECT_FALSE(pipes.waited());
        if (p.pipe)
            QFile::remove(at);
        else
            QDir().rmdir(at);
    }
    EXPECT_EQ(Database::companionFault(amort), QString());
    Database::open(amort)->close();
}

// The same planted while the database is open and in use, at any moment
// after the checks of its opening: the next read and the next write each
// fail at once as a damaged set naming the file; nothing waits on it or is
// read or written through it; once it is gone both work again.
TEST_F(DbTest, AJournalPlantedWhileTheDatabaseIsOpenFailsTheNextReadAndWriteAtOnce)
{
    addDeal(QStringLiteral("BEFORE"), 1, 10);
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath(QStringLiteral("theirs"));
    {
        QFile f(theirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's");
    }
    const auto read = [this] { db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo]")); };
    const auto write = [this] { addDeal(QStringLiteral("DURING"), 1, 20); };
    const struct {
        const char* name;
        const char* kind; // "pipe", "folder", "link"
    } planted[] = {{"lotmark.mdb-journal", "pipe"},
                   {"lotmark.mdb-journal", "folder"},
                   {"lotmark.mdb-journal", "link"},
                   {"lotmark.mdb-wal", "pipe"}};
    for (const auto& p : planted) {
        SCOPED_TRACE(std::string(p.name) + " " + p.kind);
        const QString at = path(p.name);
        const QString kind = QString::fromLatin1(p.kind);
        lmtest::PlantedPipes pipes;
        if (kind == u"pipe")
            ASSERT_TRUE(pipes.plant(at));
        else if (kind == u"folder")
            ASSERT_TRUE(QDir().mkdir(at));
        else
            ASSERT_TRUE(QFile::link(theirs, at));
        for (const auto& step : {std::function<void()>(read), std::function<void()>(write)}) {
            int number = 0;
            QString said;
            try {
                step();
            } catch (const lm::DbError& e) {
                number = e.number();
                said = e.description();
            }
            EXPECT_EQ(number, lm::dbErrDamaged);
            EXPECT_TRUE(said.contains(QStringLiteral("the file %1 beside it is not a plain file").arg(p.name)))
                << said.toStdString();
        }
        EXPECT_FALSE(pipes.waited());
        if (kind == u"folder")
            QDir().rmdir(at);
        else
            QFile::remove(at);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo]")).toInt(), 1);
    }
    addDeal(QStringLiteral("AFTER"), 1, 30);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat([Last/CoName]) FROM [DealInfo]")).toString(),
              QStringLiteral("BEFORE,AFTER"));
    QFile f(theirs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "someone's");
}

TEST_F(DbTest, ValuesRoundTripThroughBoundParameters)
{
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 5, 9));
    db->execute(QStringLiteral("INSERT INTO [DealInfo] ([Last/CoName], [4W], [StkDate], [Notes], [Co_Link]) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {QStringLiteral("O'Brien; DROP TABLE x"), true, stamp, QVariant(), 7});
    db->execute(QStringLiteral("INSERT INTO [DealInfo] ([Last/CoName], [4W], [StkDate], [Co_Link]) VALUES (?, ?, ?, 7)"),
                {QStringLiteral("007"), false, QDate(2023, 12, 31)});
    const lm::QueryResult r = db->query(
        QStringLiteral("SELECT [Last/CoName], [4W], [StkDate], [Notes] FROM [DealInfo] WHERE [Co_Link] = ? "
                       "ORDER BY [Deal#]"), {7});
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.value(0, "Last/CoName").toString(), QStringLiteral("O'Brien; DROP TABLE x"));
    EXPECT_EQ(r.value(0, "4W"), QVariant(-1));
    EXPECT_EQ(r.value(0, "StkDate").toDateTime(), stamp);
    EXPECT_FALSE(r.value(0, "Notes").isValid());
    EXPECT_EQ(r.value(1, "Last/CoName").toString(), QStringLiteral("007")); // text stays text
    EXPECT_EQ(r.value(1, "4W"), QVariant(0));
    EXPECT_EQ(r.value(1, "StkDate"), QVariant(QDate(2023, 12, 31)));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT typeof([StkDate]) || ':' || [StkDate] FROM [DealInfo] WHERE [Deal#] = 2"))
                  .toString(),
              QStringLiteral("text:2023-12-31"));
}

TEST_F(DbTest, NamesReadFromAFileStayOneName)
{
    // A name already in brackets is taken as it is; one that only looks so
    // (a table or field name of a foreign or damaged file) stays one name.
    db->executeScript(QStringLiteral("CREATE TABLE \"A]B\" ([V] LONG); INSERT INTO \"A]B\" VALUES (1);"));
    const auto countOf = [&](const QString& table) {
        return db->scalar(QStringLiteral("SELECT count(*) FROM ") + Database::quoteName(table)).toInt();
    };
    EXPECT_EQ(countOf(QStringLiteral("[DealInfo]")), 0);
    EXPECT_EQ(countOf(QStringLiteral("A]B")), 1);
    EXPECT_EQ(errorNumber([&] { countOf(QStringLiteral("[DealInfo] Where 0 Or [Deal#]")); }), lm::dbErrNoSuchTable);
}

TEST_F(DbTest, EquipmentOrderIgnoresCaseAndHyphens)
{
    db->executeScript(QStringLiteral("CREATE TABLE [MasterEquipList] ([Item] VARCHAR(50));"));
    for (const char* item : {"Power-Windows", "ABS", "power locks", "4-WHEEL DRIVE", "Air Bags"})
        db->execute(QStringLiteral("INSERT INTO [MasterEquipList] VALUES (?)"), {QString::fromLatin1(item)});
    QStringList order;
    for (const auto& row : db->query(QStringLiteral("SELECT [Item] FROM [MasterEquipList] ORDER BY [Item] COLLATE NOHYPHEN")).rows)
        order << row.at(0).toString();
    EXPECT_EQ(order, (QStringList{"4-WHEEL DRIVE", "ABS", "Air Bags", "power locks", "Power-Windows"}));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 'AIR-BAGS' = 'airbags' COLLATE NOHYPHEN")).toInt(), 1);
}

TEST_F(DbTest, TransactionOverTwoFilesRollsBackBothOnFailure)
{
    const lm::DatabasePtr sys = Database::open(path("lotmark1.mdb"), Database::OpenMode::Create);
    sys->executeScript(QStringLiteral("CREATE TABLE [Taxes] ([County] VARCHAR(50) NOT NULL, [Rate] DOUBLE);"));
    sys->close();
    db->attach(path("LOTMARK1.MDB"), QStringLiteral("sys"));

    try {
        lm::Transaction t(*db);
        addDeal(QStringLiteral("Smith"), 1, 100);
        db->execute(QStringLiteral("INSERT INTO sys.[Taxes] ([County], [Rate]) VALUES (?, ?)"), {QStringLiteral("Dade"), 6.5});
        db->execute(QStringLiteral("INSERT INTO sys.[Taxes] ([County], [Rate]) VALUES (?, ?)"), {QVariant(), 7.0});
        t.commit();
        FAIL() << "the Null county should have failed";
    } catch (const lm::DbError& e) {
        EXPECT_EQ(e.number(), lm::dbErrRequired);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo]")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM sys.[Taxes]")).toInt(), 0);
    EXPECT_FALSE(db->inTransaction());

    {
        lm::Transaction t(*db);
        addDeal(QStringLiteral("Jones"), 1, 100);
        db->execute(QStringLiteral("INSERT INTO sys.[Taxes] ([County], [Rate]) VALUES (?, ?)"), {QStringLiteral("Lee"), 6.0});
        t.commit();
    }
    db->detach(QStringLiteral("sys"));
    const lm::DatabasePtr again = Database::open(path("lotmark1.mdb"));
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT [County] FROM [Taxes]")).toString(), QStringLiteral("Lee"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo]")).toInt(), 1);
}

TEST_F(DbTest, InnerTransactionRollsBackAloneAsSavepoint)
{
    lm::Transaction outer(*db);
    addDeal(QStringLiteral("Kept"), 1, 1);
    {
        lm::Transaction inner(*db);
        addDeal(QStringLiteral("Dropped"), 1, 1);
    }
    outer.commit();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat([Last/CoName]) FROM [DealInfo]")).toString(),
              QStringLiteral("Kept"));
}

TEST_F(DbTest, ClosedDatabaseRaisesObjectInvalid)
{
    lm::DatabasePtr keep = db;
    db->close();
    EXPECT_EQ(errorNumber([&] { keep->scalar(QStringLiteral("SELECT 1")); }), lm::dbErrClosed);
    db = Database::open(path("lotmark.mdb"));
    EXPECT_NE(db.get(), keep.get());
}
