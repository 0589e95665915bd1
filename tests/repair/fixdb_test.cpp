// Repair and compaction of single database files.
#include "repair_env.h"

#include "core/dbcheck.h"
#include "core/schema.h"
#include "filedb.h"
#include "idleprogram.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>
#include <functional>
#include <optional>

using namespace repairtest;

namespace {

class FixDb : public RepairEnv {
protected:
    // Deleted rows leave free pages, so compaction shows in the page count.
    void addFreePages(const QString& name)
    {
        OtherUser db(file(name));
        // 1000 rows of 300-digit text, of which only 10 are kept, leave many free pages, so a
        // compacted file must have fewer pages than before.
        ASSERT_TRUE(db.exec("CREATE TABLE [Scratch] ([ID] INTEGER PRIMARY KEY, [T] TEXT)"));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                            "INSERT INTO [Scratch] ([T]) SELECT printf('%0300d', i) FROM n"));
        ASSERT_TRUE(db.exec("DELETE FROM [Scratch] WHERE [ID] > 10"));
    }
    // Each call opens its own connection, so the count reflects the file as it is on disk.
    int pages(const QString& name) { return OtherUser(file(name)).value("PRAGMA page_count").toInt(); }
    QByteArray bytes(const QString& name)
    {
        QFile f(file(name));
        // A file that is absent reads as "<missing>", which no real file compared in these tests
        // holds.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The data folder as a new one has it, for the next case of a table.
    void startAfresh()
    {
        // Hidden files are removed as well, so nothing a previous case left behind (a .bak or a
        // damaged copy) survives into the next one.
        lmtest::DataFolder fresh(true);
        for (const QString& n : QDir(data.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(file(n));
        for (const QString& n : QDir(fresh.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(fresh.path()).filePath(n), file(n)));
    }
    // Truncates the file to half its size, e.g. 8192 bytes become 4096; the pages behind the cut
    // are gone.
    void cutToHalf(const QString& name)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    // The error FIX_DB raised; none when it raised none.
    std::optional<lm::RuntimeError> fixError(const QString& name)
    {
        try {
            engine.FIX_DB(name, 0);
        } catch (const lm::RuntimeError& e) {
            return e;
        }
        return std::nullopt;
    }

    RecordingView view;
    repair::RepairEngine engine{data.path(), view};
};

TEST_F(FixDb, EveryDatabaseKeepsItsPreviousStateAsBakAndIsCompacted)
{
    // A nonzero counter, so the reset asked for with -1 below can be seen.
    ASSERT_TRUE(OtherUser(file("lotmark1.mdb")).exec("UPDATE [General] SET [CompactRuns] = 17"));
    QStringList expectedStatus;
    for (const QString& name : repair::RepairEngine::DatabaseNames()) {
        const QString mdb = name + ".mdb";
        addFreePages(mdb);
        const int before = pages(mdb);
        // Only lotmark1 is repaired with -1; CounterIsResetOnlyWhenAsked shows that with 0 the
        // counter keeps its value.
        engine.FIX_DB(name, name == "lotmark1" ? -1 : 0);
        // Each file adds exactly two status lines, repairing then compacting, with the file name
        // in upper case.
        expectedStatus << "Repairing " + name.toUpper() + ".MDB ..." << "Compacting " + name.toUpper() + ".MDB ...";

        OtherUser bak(file(name + ".bak"));
        // The .bak holds the file as it was before compaction: the same page count and the same 10
        // rows.
        EXPECT_EQ(bak.value("PRAGMA page_count").toInt(), before) << mdb;
        EXPECT_EQ(bak.value("SELECT count(*) FROM [Scratch]"), "10") << mdb;
        OtherUser now(file(mdb));
        EXPECT_LT(now.value("PRAGMA page_count").toInt(), before) << mdb;
        EXPECT_EQ(now.value("SELECT count(*) FROM [Scratch]"), "10") << mdb;
        EXPECT_EQ(now.value("PRAGMA integrity_check"), "ok") << mdb;
    }
    EXPECT_EQ(view.statuses, expectedStatus);
    // The scratch file used for compaction must not remain after a repair.
    EXPECT_FALSE(exists("temp.mdb"));
    EXPECT_TRUE(view.notices.isEmpty());
    EXPECT_EQ(OtherUser(file("lotmark1.mdb")).value("SELECT [CompactRuns] FROM [General]"), "0");
}

// A link planted under the scratch name, pointing where nothing is yet: the
// compacted copy is never written there, and the database never becomes it.
TEST_F(FixDb, ALinkUnderTheScratchNameTakesNoCopyAndReplacesNoDatabase)
{
    QTemporaryDir elsewhere;
    const QString planted = elsewhere.filePath(QStringLiteral("taken.mdb"));
    // temp.mdb is a symbolic link to a file that does not exist yet in another folder.
    ASSERT_EQ(::symlink(QFile::encodeName(planted).constData(), QFile::encodeName(file("temp.mdb")).constData()), 0);
    addFreePages("lotmark.mdb");
    const int before = pages("lotmark.mdb");

    engine.FIX_DB(QStringLiteral("lotmark"), 0);

    // Nothing may be created through the link, and lotmark.mdb must still be a regular file that
    // got compacted.
    EXPECT_FALSE(QFile::exists(planted));
    EXPECT_FALSE(QFileInfo(file("lotmark.mdb")).isSymLink());
    OtherUser now(file("lotmark.mdb"));
    EXPECT_LT(now.value("PRAGMA page_count").toInt(), before);
    EXPECT_EQ(now.value("PRAGMA integrity_check"), "ok");
}

TEST_F(FixDb, CounterIsResetOnlyWhenAsked)
{
    ASSERT_TRUE(OtherUser(file("lotmark1.mdb")).exec("UPDATE [General] SET [CompactRuns] = 17"));
    engine.FIX_DB("lotmark1", 0);
    EXPECT_EQ(OtherUser(file("lotmark1.mdb")).value("SELECT [CompactRuns] FROM [General]"), "17");
}

TEST_F(FixDb, FileInUseIsRefusedBeforeAnythingIsTouched)
{
    const struct {
        const char* what;
        const char* hold; // what a busy program runs; none: it has the file open and sits idle
        bool damaged;
    } holders[] = {{"a writer", "BEGIN IMMEDIATE; UPDATE [Bureaus] SET [Profile#] = [Profile#]", false},
                   {"a reader", "BEGIN; SELECT count(*) FROM sqlite_master", false},
                   {"an idle program", nullptr, false},
                   {"an idle program, the file damaged", nullptr, true}};
    for (const auto& h : holders) {
        QFile f(file("credit.mdb"));
        if (h.damaged) {
            // The damaged variant replaces the file with 8192 'x' bytes, so it cannot be read as a
            // database at all.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
            f.close();
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        OtherUser other(file("credit.mdb"));
        // The idle program is built only in the cases with no statement to run, and goes away at
        // the end of each iteration.
        std::optional<lmtest::IdleProgram> idle;
        if (h.hold) {
            ASSERT_TRUE(other.exec(h.hold)) << h.what;
        } else {
            idle.emplace(file("credit.mdb"));
            ASSERT_TRUE(idle->holding()) << h.what;
        }
        try {
            // The repair must throw while the file is held; the test expects error number 3356.
            engine.FIX_DB("credit", 0);
            ADD_FAILURE() << h.what << ": no error";
        } catch (const lm::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3356) << h.what;
        }
        // None of the side files a repair makes may appear: no .bak, no scratch copy, no damaged
        // copy, and the bytes are unchanged.
        EXPECT_FALSE(exists("credit.bak")) << h.what;
        EXPECT_FALSE(exists("temp.mdb")) << h.what;
        EXPECT_EQ(QDir(data.path()).entryList({"credit.damaged*"}), QStringList()) << h.what;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << h.what;
        f.close();
        // Ends the holder's transaction so the next case starts with the file free; in the idle
        // cases there is nothing to roll back and the result is ignored.
        other.exec("ROLLBACK");
    }
}

TEST_F(FixDb, MissingFileRaisesFileNotFoundAndLeavesNothingBehind)
{
    ASSERT_TRUE(QFile::remove(file("amort.mdb")));
    try {
        engine.FIX_DB("amort", 0);
        ADD_FAILURE() << "no error";
    } catch (const lm::RuntimeError& e) {
        // A missing file raises error number 3024, and the repair must create none of its files.
        EXPECT_EQ(e.number(), 3024);
    }
    EXPECT_FALSE(exists("amort.mdb"));
    EXPECT_FALSE(exists("amort.bak"));
    EXPECT_FALSE(exists("temp.mdb"));
}

TEST_F(FixDb, DamagedTableIsRebuiltFromTheRowsStillReadable)
{
    int firstPage = 0, lastPage = 0, pageSize = 0;
    {
        OtherUser db(file("features.mdb"));
        // The page count before the table is added marks where its pages start, since new pages
        // are appended at the end.
        pageSize = db.value("PRAGMA page_size").toInt();
        firstPage = db.value("PRAGMA page_count").toInt();
        ASSERT_TRUE(db.exec("CREATE TABLE [Filler] ([ID] INTEGER PRIMARY KEY, [T] TEXT)"));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                            "INSERT INTO [Filler] ([T]) SELECT printf('%0300d', i) FROM n"));
        lastPage = db.value("PRAGMA page_count").toInt();
    }
    const QString equipmentBefore = OtherUser(file("features.mdb")).value("SELECT count(*) FROM [MasterEquipList]");
    // More than 10 new pages guarantees that the page 5 from the end lies inside the new table.
    ASSERT_GT(lastPage - firstPage, 10);
    {
        // A leaf page in the middle of the new table is wiped out.
        QFile f(file("features.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page p starts at (p - 1) * pageSize; e.g. lastPage 30 with
        // 4096-byte pages writes at 98304, page 25.
        f.seek(qint64(lastPage - 5 - 1) * pageSize);
        f.write(QByteArray(pageSize, char(0xff)));
    }
    // The damage must be visible to SQLite before the repair is run.
    ASSERT_NE(OtherUser(file("features.mdb")).value("PRAGMA integrity_check"), "ok");

    engine.FIX_DB("features", 0);

    // A repair that loses only some rows succeeds and leaves exactly one notice naming the file.
    ASSERT_EQ(view.notices.size(), 1);
    EXPECT_TRUE(view.notices.first().startsWith("FEATURES.MDB was damaged")) << view.notices.first().toStdString();
    OtherUser now(file("features.mdb"));
    EXPECT_EQ(now.value("PRAGMA integrity_check"), "ok");
    const int kept = now.value("SELECT count(*) FROM [Filler]").toInt();
    // The bounds allow losing up to 30 rows, those on the wiped page, but not none.
    EXPECT_GE(kept, 370);
    EXPECT_LT(kept, 400);
    // Rows after the damage are read from the other end.
    EXPECT_EQ(now.value("SELECT max([ID]) FROM [Filler]"), "400");
    EXPECT_EQ(now.value("SELECT count(*) FROM [MasterEquipList]"), equipmentBefore);
    // Indexes are recreated along with the rebuilt tables.
    EXPECT_NE(now.value("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "0");
    // The .bak holds the file as it was before the repair, damage included.
    EXPECT_NE(OtherUser(file("features.bak")).value("PRAGMA integrity_check"), "ok");
}

TEST_F(FixDb, DamagedPagesInTheMiddleOfALargeTableCostOnlyTheirOwnRows)
{
    constexpr int kRows = 30000;
    constexpr int kFirstId = 100000;
    QList<int> leaves;
    int pageSize = 0;
    {
        OtherUser db(file("lotmark.mdb"));
        ASSERT_TRUE(db.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO [Customers] ([Cust_ID], [Last/CoName], [FirstName], [City]) "
                                    "SELECT %2 + i, printf('CUSTOMER %06d', i), 'JOHN', 'SPRINGFIELD' FROM n")
                                .arg(kRows)
                                .arg(kFirstId)));
        pageSize = db.value("PRAGMA page_size").toInt();
        sqlite3_stmt* st = nullptr;
        // The dbstat virtual table lists each page of Customers; ordering leaves by path puts them
        // in key order, so positions in the list are positions in the table.
        sqlite3_prepare_v2(db.db, "SELECT pageno FROM dbstat WHERE name = 'Customers' AND pagetype = 'leaf' ORDER BY path",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            leaves << sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    ASSERT_GT(leaves.size(), 100);
    // The copy an earlier run left: the last good state of the data.
    ASSERT_TRUE(QFile::copy(file("lotmark.mdb"), file("lotmark.bak")));
    const QByteArray goodBak = bytes("lotmark.bak");
    {
        // Leaves a third of the way in, and two more in the middle with a
        // whole one between them.
        QFile f(file("lotmark.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const int middle = int(leaves.size()) / 2;
        // The leaf at middle + 1 stays intact between the two wiped ones, so rows between damaged
        // pages must come back too.
        for (const int leaf : {leaves.at(int(leaves.size()) / 3), leaves.at(middle), leaves.at(middle + 2)}) {
            f.seek(qint64(leaf - 1) * pageSize);
            f.write(QByteArray(pageSize, char(0xa5)));
        }
    }
    // What can still be read, asked for row by row.
    int readable = 0;
    {
        OtherUser db(file("lotmark.mdb"));
        sqlite3_stmt* st = nullptr;
        // Each lookup goes by key through the interior pages to its leaf, so only rows on wiped
        // leaves fail; the count is what a full repair can recover.
        ASSERT_EQ(sqlite3_prepare_v2(db.db, "SELECT * FROM [Customers] WHERE [Cust_ID] = ?", -1, &st, nullptr), SQLITE_OK);
        for (int id = kFirstId + 1; id <= kFirstId + kRows; ++id) {
            sqlite3_bind_int(st, 1, id);
            if (sqlite3_step(st) == SQLITE_ROW)
                ++readable;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    ASSERT_LT(readable, kRows);
    ASSERT_GT(readable, kRows - 1000);

    engine.FIX_DB("lotmark", 0);

    OtherUser now(file("lotmark.mdb"));
    EXPECT_EQ(now.value("PRAGMA integrity_check"), "ok");
    // The rebuild keeps exactly the rows that could be looked up, no more and no fewer.
    EXPECT_EQ(now.value(QString("SELECT count(*) FROM [Customers] WHERE [Cust_ID] > %1").arg(kFirstId)).toInt(), readable);
    EXPECT_EQ(now.value(QString("SELECT max([Cust_ID]) FROM [Customers]")).toInt(), kFirstId + kRows);
    // An existing good .bak is kept as it is rather than replaced by the damaged file.
    EXPECT_EQ(bytes("lotmark.bak"), goodBak);
    // The damaged bytes are kept once, under a name of their own, and that copy is still damaged.
    const QStringList kept = QDir(data.path()).entryList({"lotmark.damaged-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_NE(OtherUser(file(kept.first())).value("PRAGMA integrity_check"), "ok");
}

// A rebuild that keeps no row of a table that held rows, or that can read
// nothing of the file, is no repair: it says so, naming the tables, and the
// damaged file stays as it was (its bytes are kept apart as well).
TEST_F(FixDb, ARebuildThatLosesEveryRowOfATableSaysSoAndLeavesTheFile)
{
    // Empties a table and fills it with rows generated by a recursive CTE, so the row counts are
    // known.
    const auto fill = [&](const QString& mdb, const QString& table, const QString& columns, const QString& values, int rows) {
        OtherUser db(file(mdb));
        ASSERT_TRUE(db.exec("DELETE FROM [" + table + "]"));
        ASSERT_TRUE(db.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO [%2] (%3) SELECT %4 FROM n")
                                .arg(rows)
                                .arg(table, columns, values)));
    };
    // Overwriting a table's root page makes every row of that table unreachable.
    const auto damagePage = [&](const QString& mdb, const QString& table) {
        OtherUser db(file(mdb));
        const int root = db.value("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'").toInt();
        const int pageSize = db.value("PRAGMA page_size").toInt();
        QFile f(file(mdb));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(root - 1) * pageSize);
        f.write(QByteArray(pageSize, char(0x5a)));
    };
    // 200 repeats of a 31-byte sentence make a 6200-byte file with no database header.
    const auto junk = [&](const QString& mdb) {
        QFile f(file(mdb));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("this is no database file at all").repeated(200));
    };
    // %1 takes the file's base name; the suffix is the one every damaged copy in these tests gets.
    const QString kept = ".  The damaged file was left as it is, and its bytes kept as %1.damaged-20240115-090000.";
    const struct {
        const char* what;
        const char* name;
        bool bakFirst;
        std::function<void()> damage;
        const char* lost; // the tables the message names
        const char* tail;
    } cases[] = {
        // 1,419 applications, then 191 bureau profiles behind them: the cut takes every page of the profiles.
        {"credit.mdb cut to half, no copy", "credit", false, [&] { cutToHalf("credit.mdb"); }, "Bureaus",
         ""},
        {"features.mdb with its equipment list's page damaged, no copy", "features", false,
         [&] { damagePage("features.mdb", "MasterEquipList"); }, "MasterEquipList", ""},
        {"features.mdb with its equipment list's page damaged, a good copy", "features", true,
         [&] { damagePage("features.mdb", "MasterEquipList"); }, "MasterEquipList",
         "  features.bak holds an earlier copy."},
        {"amort.mdb that is no database at all", "amort", false, [&] { junk("amort.mdb"); }, "Amort", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh data folder, so a .bak or damaged copy from one case
        // cannot leak into the next.
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        ASSERT_NO_FATAL_FAILURE(fill("credit.mdb", "CreditInfo", "[Cust_ID], [Employer], [Occupation]",
                                     "i, printf('EMPLOYER %05d OF THE CITY', i), 'MECHANIC'", 1419));
        ASSERT_NO_FATAL_FAILURE(fill("credit.mdb", "Bureaus", "[Profile#], [AppLast], [City]",
                                     "i, printf('APPLICANT %04d', i), 'SPRINGFIELD'", 191));
        ASSERT_NO_FATAL_FAILURE(fill("features.mdb", "Descriptions", "[Stock#], [DescLong]",
                                     "printf('%05d', i), printf('A CLEAN CAR, ONE OWNER, %d MILES', i * 1000)", 159));
        // The equipment list as shipped has 56 rows, checked so the restore below can be compared
        // against it.
        ASSERT_EQ(OtherUser(file("features.mdb")).value("SELECT count(*) FROM [MasterEquipList]"), "56");
        const QString mdb = QString::fromLatin1(c.name) + ".mdb";
        const QString bak = QString::fromLatin1(c.name) + ".bak";
        // A successful repair first leaves a good .bak; the other cases have none, and bytes()
        // then reads "<missing>".
        if (c.bakFirst)
            engine.FIX_DB(c.name, 0);
        const QByteArray copy = bytes(bak);
        c.damage();
        const QByteArray damaged = bytes(mdb);

        const std::optional<lm::RuntimeError> error = fixError(c.name);
        ASSERT_TRUE(error.has_value());
        // The repair refuses with dbErrDamaged, and the message names the table that lost every
        // row.
        EXPECT_EQ(error->number(), lm::dbErrDamaged);
        EXPECT_EQ(error->description(), QString::fromLatin1(c.name).toUpper() + ".MDB could not be repaired: no rows of "
                                            + QLatin1String(c.lost) + " could be read from it"
                                            + kept.arg(QLatin1String(c.name)) + QLatin1String(c.tail));
        EXPECT_TRUE(view.notices.isEmpty());
        // A refused repair changes nothing: the damaged file, its kept copy and the .bak are byte
        // for byte as before.
        EXPECT_EQ(bytes(mdb), damaged);
        EXPECT_EQ(bytes(QString::fromLatin1(c.name) + ".damaged-20240115-090000"), damaged);
        EXPECT_EQ(bytes(bak), copy);
        EXPECT_FALSE(exists("temp.mdb"));
        if (c.bakFirst) {
            // Yes is queued before the offer; the .bak was made after the tables were filled, so
            // it holds 56 equipment rows and 159 descriptions.
            prompts.answer(lm::vbYes);
            EXPECT_TRUE(engine.OfferEarlierCopy());
            OtherUser back(file(mdb));
            EXPECT_EQ(back.value("SELECT count(*) FROM [MasterEquipList]"), "56");
            EXPECT_EQ(back.value("SELECT count(*) FROM [Descriptions]"), "159");
        }
    }
}

TEST_F(FixDb, DamagedBytesOutliveEveryLaterRepair)
{
    const auto damage = [&](const QByteArray& junk) {
        QFile f(file("amort.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 300 repeats of the text, so each damage has bytes of its own.
        f.write(junk.repeated(300));
    };
    const auto refused = [&] {
        const std::optional<lm::RuntimeError> error = fixError("amort");
        // An empty string when the repair raised nothing, so endsWith fails visibly.
        return error ? error->description() : QString();
    };

    damage("first damage ");
    EXPECT_TRUE(refused().endsWith("its bytes kept as amort.damaged-20240115-090000.")) << refused().toStdString();
    // The same bytes again: kept once.
    EXPECT_TRUE(refused().endsWith("its bytes kept as amort.damaged-20240115-090000."));
    // Damaged again within the same second: a name of its own.
    damage("second damage ");
    EXPECT_TRUE(refused().endsWith("its bytes kept as amort.damaged-20240115-090000-2."));

    // The repeated first damage added no copy: two damages give exactly two files.
    EXPECT_EQ(QDir(data.path()).entryList({"amort.damaged-*"}).size(), 2);
    EXPECT_EQ(bytes("amort.damaged-20240115-090000"), QByteArray("first damage ").repeated(300));
    EXPECT_EQ(bytes("amort.damaged-20240115-090000-2"), QByteArray("second damage ").repeated(300));
    EXPECT_TRUE(view.notices.isEmpty());
}

TEST_F(FixDb, ARebuildThatKeepsNothingIsRefusedAndAGoodBakIsOffered)
{
    const auto junk = [&](const QString& name) {
        QFile f(file(name));
        // The size is read before opening, because WriteOnly | Truncate empties the file first.
        const qint64 half = f.size() / 2;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(half, 'x'));
    };
    // answer is set only where a good .bak exists, as that is the only case here that expects a
    // prompt.
    const struct {
        const char* what;
        const char* name;
        bool bakFirst;   // a repair earlier left a good .bak
        bool unreadable; // junk instead of half a file
        std::optional<int> answer; // the Yes/No offer, when one is due
        const char* tail;
    } cases[] = {
        {"main database cut to half, Yes", "lotmark", true, false, lm::vbYes,
         ".  lotmark.bak holds an earlier copy."},
        {"main database cut to half, No", "lotmark", true, false, lm::vbNo,
         ".  lotmark.bak holds an earlier copy."},
        {"settings unreadable, no copy", "lotmark1", false, true, std::nullopt,
         ".  The damaged file was left as it is, and its bytes kept as lotmark1.damaged-20240115-090000."},
        {"main database unreadable, no copy", "lotmark", false, true, std::nullopt,
         ".  The damaged file was left as it is, and its bytes kept as lotmark.damaged-20240115-090000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        const QString mdb = QString::fromLatin1(c.name) + ".mdb";
        const QString bak = QString::fromLatin1(c.name) + ".bak";
        if (c.bakFirst)
            engine.FIX_DB(c.name, 0);
        const QByteArray goodCopy = bytes(bak);
        if (c.unreadable)
            junk(mdb);
        else
            cutToHalf(mdb);
        const QByteArray damaged = bytes(mdb);

        const std::optional<lm::RuntimeError> error = fixError(c.name);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), lm::dbErrDamaged);
        const QString text = error->description();
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.name).toUpper() + ".MDB could not be repaired: no rows of "))
            << text.toStdString();
        // What cannot be read at all lost its company or settings rows first;
        // a file cut to half keeps those and loses the tables behind the cut.
        if (c.unreadable) {
            EXPECT_TRUE(text.contains(QLatin1String(c.name) == QLatin1String("lotmark1") ? "General" : "Company"))
                << text.toStdString();
        }
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.tail))) << text.toStdString();
        // Nothing was written over the damaged file or the earlier copy.
        EXPECT_EQ(bytes(mdb), damaged);
        EXPECT_EQ(bytes(bak), goodCopy);
        EXPECT_TRUE(view.notices.isEmpty());
        // Exactly one damaged copy per case, as startAfresh clears the folder each time.
        EXPECT_EQ(QDir(data.path()).entryList({QString::fromLatin1(c.name) + ".damaged-*"}).size(), 1);
        EXPECT_FALSE(exists("temp.mdb"));

        // An answer is queued only where a prompt is expected; OfferEarlierCopy is called in every
        // case either way.
        if (c.answer)
            prompts.answer(*c.answer);
        engine.OfferEarlierCopy();
        if (c.answer) {
            // The prompt names the .bak's modification time, formatted as MM/dd/yyyy hh:mm.
            EXPECT_EQ(prompts.last().text, QString("Restore %1.mdb from %1.bak of %2?")
                                               .arg(QString::fromLatin1(c.name),
                                                    QFileInfo(file(bak)).lastModified().toString("MM/dd/yyyy hh:mm")));
            EXPECT_EQ(prompts.last().buttons(), lm::vbYesNo);
        }
        // Yes puts the .bak's bytes back unchanged; No leaves the damaged file as it was.
        if (c.answer == lm::vbYes) {
            EXPECT_EQ(bytes(mdb), goodCopy);
            EXPECT_EQ(OtherUser(file(mdb)).value("SELECT COUNT(*) > 0 FROM [Company]"), "1");
        } else {
            EXPECT_EQ(bytes(mdb), damaged);
        }
        // The .bak itself is never consumed or changed by the offer.
        EXPECT_EQ(bytes(bak), goodCopy);
        // Asked once only.
        engine.OfferEarlierCopy();
    }
}

// Another program's database in WAL mode under the main database's name,
// with its changes still in its WAL: Yes to the copy puts the copy in place,
// and that WAL is never played into it.
TEST_F(FixDb, YesToTheCopyOverAForeignWalDatabaseRestoresTheCopy)
{
    // A repair first, so lotmark.bak is a good copy to restore from.
    engine.FIX_DB("lotmark", 0);
    const QByteArray goodCopy = bytes("lotmark.bak");
    const QString foreign = QDir(data.path()).filePath("foreign.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
    // With automatic checkpoints off, the insert stays in the -wal file instead of reaching the
    // main file.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                           "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body TEXT); INSERT INTO Notes (Body) VALUES ('x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Taken while the WAL still holds the changes, as another program left them.
    for (const char* part : {"", "-wal"}) {
        QFile::remove(file("lotmark.mdb") + part);
        // Both files are copied while the connection is still open; closing the last connection
        // checkpoints the WAL and deletes it.
        ASSERT_TRUE(QFile::copy(foreign + part, file("lotmark.mdb") + part)) << part;
    }
    sqlite3_close(db);
    ASSERT_GT(QFileInfo(file("lotmark.mdb-wal")).size(), 0);

    prompts.answer(lm::vbYes);
    EXPECT_TRUE(engine.OfferEarlierCopy("lotmark"));
    EXPECT_TRUE(prompts.last().text.startsWith("Restore lotmark.mdb from lotmark.bak of "));
    EXPECT_EQ(bytes("lotmark.mdb"), goodCopy);
    EXPECT_EQ(OtherUser(file("lotmark.mdb")).value("SELECT COUNT(*) > 0 FROM [Company]"), "1");
    // No Notes table means the foreign WAL was not played into the restored file.
    EXPECT_EQ(OtherUser(file("lotmark.mdb")).value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Notes'"), "0");
    EXPECT_EQ(bytes("lotmark.bak"), goodCopy);
}

TEST_F(FixDb, EveryMissingDatabaseIsPutBackFromItsBak)
{
    // Every database is repaired first, so each one has a .bak.
    for (const QString& name : repair::RepairEngine::DatabaseNames())
        engine.FIX_DB(name, 0);
    ASSERT_TRUE(QFile::remove(file("amort.mdb")));
    ASSERT_TRUE(QFile::remove(file("credit.mdb")));
    ASSERT_TRUE(QFile::remove(file("features.bak")));
    ASSERT_TRUE(QFile::remove(file("features.mdb")));

    // Only the missing files that have a .bak come back, in this order; features has neither file
    // and stays missing.
    EXPECT_EQ(engine.RestoreMissingFromBak(), QStringList({"amort", "credit"}));
    EXPECT_EQ(OtherUser(file("credit.mdb")).value("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(exists("amort.mdb"));
    EXPECT_TRUE(exists("amort.bak"));
    EXPECT_FALSE(exists("features.mdb"));
    // With nothing left to restore, a second call returns an empty list.
    EXPECT_TRUE(engine.RestoreMissingFromBak().isEmpty());
}

TEST(RepairPaths, DoubledSeparatorsCountOnce)
{
    RecordingView view;
    const struct {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"/data", "lotmark.mdb", "/data/lotmark.mdb"},
        {"/data/", "lotmark.mdb", "/data/lotmark.mdb"},
        {"/", "lotmark.mdb", "/lotmark.mdb"},
        {"/data\\", "\\lotmark.bak", "/data/lotmark.bak"},
        {"//server//share//", "temp.mdb", "/server/share/temp.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repair::RepairEngine(c.folder, view).GetFilePath(c.name), c.path) << c.folder << " + " << c.name;
}

} // namespace

// A file kept in another program's journal mode is looked at, refused and
// kept exactly as it came: no check or repair rewrites its header first.
TEST(FixDbForeign, AFileInAnotherJournalModeIsLeftByteForByte)
{
    const struct {
        const char* what;
        bool ours; // our tables, else another program's
    } cases[] = {{"another program's database", false}, {"our tables in write-ahead mode", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The test builds its own data folder, since it is not part of the fixture.
        lmtest::DataFolder data(false);
        ASSERT_TRUE(data.ok());
        const QString credit = QDir(data.path()).filePath("credit.mdb");
        if (!c.ours) {
            // The shipped file is replaced by a database holding only another program's table.
            QFile::remove(credit);
            lmtest::FileDb db(credit, true);
            ASSERT_TRUE(db.exec("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body TEXT)"));
            ASSERT_TRUE(db.exec("INSERT INTO Notes (Body) VALUES ('x')"));
        }
        {
            OtherUser db(credit);
            // The connection is closed at the end of this block, before the file is read.
            ASSERT_EQ(db.value("PRAGMA journal_mode=WAL"), "wal");
        }
        QFile f(credit);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        f.close();
        // Byte 18 of an SQLite header is the write version, which is 2 for a file in WAL mode.
        ASSERT_EQ(quint8(original.at(18)), 2);

        // Both check levels must report a fault without rewriting the file or leaving a -wal file
        // behind.
        EXPECT_NE(lmbas::DatabaseFault(credit, "credit.mdb", lmbas::DbCheck::Layout), QString());
        EXPECT_NE(lmbas::DatabaseFault(credit, "credit.mdb", lmbas::DbCheck::Full), QString());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), original);
        f.close();
        EXPECT_FALSE(QFileInfo::exists(credit + "-wal"));

        RecordingView view;
        repair::RepairEngine engine(data.path(), view);
        // The error itself is not checked here; only the kept copy of the bytes is.
        try {
            engine.FIX_DB("credit", 0);
        } catch (const lm::RuntimeError&) {
        }
        const QStringList kept = QDir(data.path()).entryList({"credit.damaged-*"});
        ASSERT_EQ(kept.size(), 1);
        QFile k(QDir(data.path()).filePath(kept.first()));
        ASSERT_TRUE(k.open(QIODevice::ReadOnly));
        // The kept copy must equal the file exactly as it was before any check or repair touched
        // it.
        EXPECT_EQ(k.readAll(), original);
    }
}
