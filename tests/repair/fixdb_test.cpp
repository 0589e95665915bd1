// Repair and compaction of single database files.
#include "repair_env.h"

#include "core/schema.h"
#include "idleprogram.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/errorkit.h"

#include <QFileInfo>
#include <optional>

using namespace repairtest;

namespace {

class FixDb : public RepairEnv {
protected:
    // Deleted rows leave free pages, so compaction shows in the page count.
    void addFreePages(const QString& name)
    {
        OtherUser db(file(name));
        ASSERT_TRUE(db.exec("CREATE TABLE [Scratch] ([ID] INTEGER PRIMARY KEY, [T] TEXT)"));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                            "INSERT INTO [Scratch] ([T]) SELECT printf('%0300d', i) FROM n"));
        ASSERT_TRUE(db.exec("DELETE FROM [Scratch] WHERE [ID] > 10"));
    }
    int pages(const QString& name) { return OtherUser(file(name)).value("PRAGMA page_count").toInt(); }
    QByteArray bytes(const QString& name)
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    RecordingView view;
    repair::RepairEngine engine{data.path(), view};
};

TEST_F(FixDb, EveryDatabaseKeepsItsPreviousStateAsBakAndIsCompacted)
{
    ASSERT_TRUE(OtherUser(file("lotmark1.mdb")).exec("UPDATE [General] SET [CompactRuns] = 17"));
    QStringList expectedStatus;
    for (const QString& name : repair::RepairEngine::DatabaseNames()) {
        const QString mdb = name + ".mdb";
        addFreePages(mdb);
        const int before = pages(mdb);
        engine.FIX_DB(name, name == "lotmark1" ? -1 : 0);
        expectedStatus << "Repairing " + name.toUpper() + ".MDB ..." << "Compacting " + name.toUpper() + ".MDB ...";

        OtherUser bak(file(name + ".bak"));
        EXPECT_EQ(bak.value("PRAGMA page_count").toInt(), before) << mdb;
        EXPECT_EQ(bak.value("SELECT count(*) FROM [Scratch]"), "10") << mdb;
        OtherUser now(file(mdb));
        EXPECT_LT(now.value("PRAGMA page_count").toInt(), before) << mdb;
        EXPECT_EQ(now.value("SELECT count(*) FROM [Scratch]"), "10") << mdb;
        EXPECT_EQ(now.value("PRAGMA integrity_check"), "ok") << mdb;
    }
    EXPECT_EQ(view.statuses, expectedStatus);
    EXPECT_FALSE(exists("temp.mdb"));
    EXPECT_TRUE(view.notices.isEmpty());
    EXPECT_EQ(OtherUser(file("lotmark1.mdb")).value("SELECT [CompactRuns] FROM [General]"), "0");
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
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
            f.close();
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        OtherUser other(file("credit.mdb"));
        std::optional<lmtest::IdleProgram> idle;
        if (h.hold) {
            ASSERT_TRUE(other.exec(h.hold)) << h.what;
        } else {
            idle.emplace(file("credit.mdb"));
            ASSERT_TRUE(idle->holding()) << h.what;
        }
        try {
            engine.FIX_DB("credit", 0);
            ADD_FAILURE() << h.what << ": no error";
        } catch (const lm::RuntimeError& e) {
            EXPECT_EQ(e.number(), 3356) << h.what;
        }
        EXPECT_FALSE(exists("credit.bak")) << h.what;
        EXPECT_FALSE(exists("temp.mdb")) << h.what;
        EXPECT_EQ(QDir(data.path()).entryList({"credit.damaged*"}), QStringList()) << h.what;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << h.what;
        f.close();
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
        pageSize = db.value("PRAGMA page_size").toInt();
        firstPage = db.value("PRAGMA page_count").toInt();
        ASSERT_TRUE(db.exec("CREATE TABLE [Filler] ([ID] INTEGER PRIMARY KEY, [T] TEXT)"));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                            "INSERT INTO [Filler] ([T]) SELECT printf('%0300d', i) FROM n"));
        lastPage = db.value("PRAGMA page_count").toInt();
    }
    const QString equipmentBefore = OtherUser(file("features.mdb")).value("SELECT count(*) FROM [MasterEquipList]");
    ASSERT_GT(lastPage - firstPage, 10);
    {
        // A leaf page in the middle of the new table is wiped out.
        QFile f(file("features.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(lastPage - 5 - 1) * pageSize);
        f.write(QByteArray(pageSize, char(0xff)));
    }
    ASSERT_NE(OtherUser(file("features.mdb")).value("PRAGMA integrity_check"), "ok");

    engine.FIX_DB("features", 0);

    ASSERT_EQ(view.notices.size(), 1);
    EXPECT_TRUE(view.notices.first().startsWith("FEATURES.MDB was damaged")) << view.notices.first().toStdString();
    OtherUser now(file("features.mdb"));
    EXPECT_EQ(now.value("PRAGMA integrity_check"), "ok");
    const int kept = now.value("SELECT count(*) FROM [Filler]").toInt();
    EXPECT_GE(kept, 370);
    EXPECT_LT(kept, 400);
    // Rows after the damage are read from the other end.
    EXPECT_EQ(now.value("SELECT max([ID]) FROM [Filler]"), "400");
    EXPECT_EQ(now.value("SELECT count(*) FROM [MasterEquipList]"), equipmentBefore);
    EXPECT_NE(now.value("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "0");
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
    EXPECT_EQ(now.value(QString("SELECT count(*) FROM [Customers] WHERE [Cust_ID] > %1").arg(kFirstId)).toInt(), readable);
    EXPECT_EQ(now.value(QString("SELECT max([Cust_ID]) FROM [Customers]")).toInt(), kFirstId + kRows);
    EXPECT_EQ(bytes("lotmark.bak"), goodBak);
    const QStringList kept = QDir(data.path()).entryList({"lotmark.damaged-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_NE(OtherUser(file(kept.first())).value("PRAGMA integrity_check"), "ok");
}

TEST_F(FixDb, FileThatIsNoDatabaseStartsAgainFromTheSchema)
{
    {
        QFile f(file("amort.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("this is no database file at all").repeated(200));
    }
    engine.FIX_DB("amort", 0);

    ASSERT_EQ(view.notices.size(), 1);
    const lm::DatabasePtr db = lm::Database::open(file("amort.mdb"));
    for (const schema::TableDef* t : schema::tablesOf(schema::DbFile::Amort))
        EXPECT_TRUE(db->tableExists(t->name)) << t->name.toStdString();
    db->close();
    QFile bak(file("amort.bak"));
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bak.readAll().startsWith("this is no database"));
}

TEST_F(FixDb, DamagedBytesOutliveEveryLaterRepair)
{
    const auto damage = [&](const QByteArray& junk) {
        QFile f(file("amort.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(junk.repeated(300));
    };
    const auto bytes = [&](const QString& name) {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QString notice = "AMORT.MDB was damaged.  It has been rebuilt from the data that could still be read; "
                           "the damaged file was kept as %1.";

    damage("first damage ");
    engine.FIX_DB("amort", 0);
    EXPECT_EQ(view.notices, QStringList{notice.arg("amort.damaged-20240115-090000")});
    // The next run's .bak is a copy of the rebuilt file.
    engine.FIX_DB("amort", 0);
    EXPECT_EQ(OtherUser(file("amort.bak")).value("PRAGMA integrity_check"), "ok");
    // Damaged again within the same second: a name of its own.
    damage("second damage ");
    engine.FIX_DB("amort", 0);
    ASSERT_EQ(view.notices.size(), 2);
    EXPECT_EQ(view.notices.last(), notice.arg("amort.damaged-20240115-090000-2"));

    EXPECT_EQ(bytes("amort.damaged-20240115-090000"), QByteArray("first damage ").repeated(300));
    EXPECT_EQ(bytes("amort.damaged-20240115-090000-2"), QByteArray("second damage ").repeated(300));
    EXPECT_EQ(OtherUser(file("amort.mdb")).value("PRAGMA integrity_check"), "ok");
}

TEST_F(FixDb, ARebuildThatKeepsNothingIsRefusedAndAGoodBakIsOffered)
{
    const auto truncateToHalf = [&](const QString& name) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    };
    const auto junk = [&](const QString& name) {
        QFile f(file(name));
        const qint64 half = f.size() / 2;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(half, 'x'));
    };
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
        lmtest::DataFolder fresh(true);
        for (const QString& n : QDir(data.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(file(n));
        for (const QString& n : QDir(fresh.path()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(fresh.path()).filePath(n), file(n)));
        const QString mdb = QString::fromLatin1(c.name) + ".mdb";
        const QString bak = QString::fromLatin1(c.name) + ".bak";
        if (c.bakFirst)
            engine.FIX_DB(c.name, 0);
        const QByteArray goodCopy = bytes(bak);
        if (c.unreadable)
            junk(mdb);
        else
            truncateToHalf(mdb);
        const QByteArray damaged = bytes(mdb);

        std::optional<lm::RuntimeError> error;
        try {
            engine.FIX_DB(c.name, 0);
        } catch (const lm::RuntimeError& e) {
            error = e;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->number(), lm::dbErrDamaged);
        const QString text = error->description();
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.name).toUpper() + ".MDB could not be repaired: no rows of "))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.name) == QLatin1String("lotmark1") ? "General" : "Company"))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.tail))) << text.toStdString();
        // Nothing was written over the damaged file or the earlier copy.
        EXPECT_EQ(bytes(mdb), damaged);
        EXPECT_EQ(bytes(bak), goodCopy);
        EXPECT_TRUE(view.notices.isEmpty());
        EXPECT_EQ(QDir(data.path()).entryList({QString::fromLatin1(c.name) + ".damaged-*"}).size(), 1);
        EXPECT_FALSE(exists("temp.mdb"));

        if (c.answer)
            prompts.answer(*c.answer);
        engine.OfferEarlierCopy();
        if (c.answer) {
            EXPECT_EQ(prompts.last().text, QString("Restore %1.mdb from %1.bak of %2?")
                                               .arg(QString::fromLatin1(c.name),
                                                    QFileInfo(file(bak)).lastModified().toString("MM/dd/yyyy")));
            EXPECT_EQ(prompts.last().buttons(), lm::vbYesNo);
        }
        if (c.answer == lm::vbYes) {
            EXPECT_EQ(bytes(mdb), goodCopy);
            EXPECT_EQ(OtherUser(file(mdb)).value("SELECT COUNT(*) > 0 FROM [Company]"), "1");
        } else {
            EXPECT_EQ(bytes(mdb), damaged);
        }
        EXPECT_EQ(bytes(bak), goodCopy);
        // Asked once only.
        engine.OfferEarlierCopy();
    }
}

TEST_F(FixDb, EveryMissingDatabaseIsPutBackFromItsBak)
{
    for (const QString& name : repair::RepairEngine::DatabaseNames())
        engine.FIX_DB(name, 0);
    ASSERT_TRUE(QFile::remove(file("amort.mdb")));
    ASSERT_TRUE(QFile::remove(file("credit.mdb")));
    ASSERT_TRUE(QFile::remove(file("features.bak")));
    ASSERT_TRUE(QFile::remove(file("features.mdb")));

    EXPECT_EQ(engine.RestoreMissingFromBak(), QStringList({"amort", "credit"}));
    EXPECT_EQ(OtherUser(file("credit.mdb")).value("PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(exists("amort.mdb"));
    EXPECT_TRUE(exists("amort.bak"));
    EXPECT_FALSE(exists("features.mdb"));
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
