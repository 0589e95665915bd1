// Compaction on real database files.
#include "core_env.h"
#include "idleprogram.h"

#include "core/info.h"
#include "core/schema.h"
#include "damagedfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace coretest;

// A child process that compacts is killed at the n-th rename of a file over
// another: just before it (`killAfter` false) or just after it. Every other
// rename of this program goes through unchanged.
namespace killpoint {
// Counts down renames in a child process. The parent keeps -1, so its own renames are never
// stopped.
int renamesLeft = -1;
// When true, the process dies right after the chosen rename instead of just before it.
bool killAfter = false;
} // namespace killpoint

// Defined in the test program, so the program's rename calls arrive here. The real function is
// found once through RTLD_NEXT.
extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    // The post-decrement fires on the call where the counter was 0, so a counter of 2 lets two
    // renames through and stops the third. After that the counter is negative and never fires
    // again.
    const bool killHere = killpoint::renamesLeft >= 0 && killpoint::renamesLeft-- == 0;
    // SIGKILL leaves no chance to clean up, which is how the test models a power cut.
    if (killHere && !killpoint::killAfter)
        ::kill(::getpid(), SIGKILL);
    const int result = real(from, to);
    // Reached only with killAfter set, so the renamed file is already in place when the process
    // dies.
    if (killHere)
        ::kill(::getpid(), SIGKILL);
    return result;
}

namespace {

// A separate SQLite connection beside the program's own, used to build, damage and inspect the
// files without going through the code under test.
class Sql {
public:
    explicit Sql(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~Sql() { sqlite3_close(db); }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    QString value(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        QString v = "<error>";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            v = sqlite3_step(st) == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                                               : QString("<none>");
        }
        sqlite3_finalize(st);
        return v;
    }
    sqlite3* db = nullptr;
};

class Compaction : public CoreEnv {
protected:
    void SetUp() override
    {
        CoreEnv::SetUp();
        // The system database is the one whose General row holds CompactRuns.
        lmbas::SysDBPath = data("lotmark1.mdb");
        // Five files are made, but only the four in kCompacted are compacted; the fifth is
        // expected to be left alone.
        for (const char* name : {"lotmark.mdb", "lotmark1.mdb", "amort.mdb", "credit.mdb", "features.mdb"})
            makeDatabase(name);
        Sql sys(data("lotmark1.mdb"));
        // Two General rows: only the first (25) must become 0, and the second (99) shows that the
        // reset doesn't touch every row.
        ASSERT_TRUE(sys.exec("INSERT INTO [General] ([CompactRuns]) VALUES ('25'), ('99')"));
        // Records each error number and answers Next, so a failure doesn't stop the test and
        // CompactAll_Databases' result shows whether it finished.
        lm::setErrorPolicy([this](const lm::RuntimeError& e) {
            errors << e.number();
            return lm::ErrorAnswer::Next;
        });
    }

    // A database of its kind with free pages left by deleted rows, so
    // compaction shows.
    void makeDatabase(const char* name)
    {
        // The file gets its real schema when its name matches a known kind, and the Rows table is
        // then added to every file.
        for (const schema::DbFile kind : schema::allFiles())
            if (schema::fileName(kind) == QLatin1String(name)) {
                ASSERT_TRUE(schema::createFile(data(name), kind));
            }
        Sql db(data(name));
        ASSERT_TRUE(db.exec("CREATE TABLE [Rows] ([ID] INTEGER PRIMARY KEY, [Text] TEXT)"));
        // Writes 2000 rows of 200 characters and then keeps only 10, which leaves free pages that
        // a compaction brings down to 0.
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "INSERT INTO [Rows] ([Text]) SELECT printf('%0200d', i) FROM n"));
        ASSERT_TRUE(db.exec("DELETE FROM [Rows] WHERE [ID] > 10"));
    }
    int freePages(const char* name) { return Sql(data(name)).value("PRAGMA freelist_count").toInt(); }
    // Openable, whole, and holding its ten rows.
    bool intact(const QString& path)
    {
        Sql db(path);
        return db.value("PRAGMA integrity_check") == "ok" && db.value("SELECT count(*) FROM [Rows]") == "10";
    }
    // CompactRuns of the first General row by rowid, the row the reset must change.
    QString compactRuns() { return Sql(data("lotmark1.mdb")).value("SELECT [CompactRuns] FROM [General] ORDER BY rowid"); }

    QList<int> errors;
};

// The four files in the order the compaction handles them, which the kill-point arithmetic below
// relies on.
const char* const kCompacted[] = {"lotmark", "lotmark1", "amort", "credit"};

} // namespace

TEST_F(Compaction, CopiesEveryFileThenCompactsItAndStartsTheCountAgain)
{
    // A leftover scratch file that the run must remove.
    QFile stale(data("temp.mdb"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("half a file from an earlier run");
    stale.close();
    // An empty old copy. The hook sees size 0 only if the main menu is unloaded before the first
    // copy replaces it.
    QFile oldBak(data("lotmark.bak"));
    ASSERT_TRUE(oldBak.open(QIODevice::WriteOnly));
    oldBak.close();
    // The main menu lets go of the files before the first copy is taken.
    QStringList order;
    core::hooks().UnloadMainMenu = [&] { order << (QFile(data("lotmark.bak")).size() == 0 ? "menu first" : "too late"); };

    EXPECT_TRUE(lmbas::CompactAll_Databases());

    for (const char* name : kCompacted) {
        const QString base = QString::fromLatin1(name);
        EXPECT_TRUE(intact(data(base + ".mdb"))) << name;
        // The new copy must itself be a whole database with the ten rows, not a partial write.
        EXPECT_TRUE(intact(data(base + ".bak"))) << name; // the copy is a whole database
        EXPECT_EQ(freePages((base + ".mdb").toLatin1().constData()), 0) << name;
    }
    // The fifth file gets no copy and keeps its free pages.
    EXPECT_FALSE(QFile::exists(data("features.bak")));
    EXPECT_GT(freePages("features.mdb"), 0);
    EXPECT_FALSE(QFile::exists(data("temp.mdb")));
    EXPECT_EQ(lmbas::TempPath, data("temp.mdb"));
    // Every file was done, so the counter starts again at 0 while the second row keeps 99.
    EXPECT_EQ(compactRuns(), "0");
    EXPECT_EQ(Sql(data("lotmark1.mdb")).value("SELECT [CompactRuns] FROM [General] WHERE rowid = 2"), "99");
    EXPECT_EQ(order, QStringList{"menu first"});
    // The compaction must not leave the form loaded when it wasn't loaded before.
    EXPECT_FALSE(lm::IsLoaded<frmInfo>()); // not loaded before, so not loaded after
    EXPECT_TRUE(errors.isEmpty());
}

// A link planted under the scratch name, pointing where nothing is yet: the
// compacted copy is never written there, and no database becomes that link.
TEST_F(Compaction, ALinkUnderTheScratchNameTakesNoCopyAndReplacesNoDatabase)
{
    QTemporaryDir elsewhere;
    const QString planted = elsewhere.filePath(QStringLiteral("taken.mdb"));
    // The link points to a path that doesn't exist yet, so writing through it would create the
    // planted file.
    ASSERT_EQ(::symlink(QFile::encodeName(planted).constData(), QFile::encodeName(data("temp.mdb")).constData()), 0);

    EXPECT_TRUE(lmbas::CompactAll_Databases());

    // The target never appears, so no copy was written through the link.
    EXPECT_FALSE(QFile::exists(planted));
    for (const char* name : kCompacted) {
        const QString base = QString::fromLatin1(name);
        // No database was replaced by the link at the scratch name.
        EXPECT_FALSE(QFileInfo(data(base + ".mdb")).isSymLink()) << name;
        EXPECT_TRUE(intact(data(base + ".mdb"))) << name;
        EXPECT_EQ(freePages((base + ".mdb").toLatin1().constData()), 0) << name;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Compaction, MissingFileIsSkippedAndTheOthersAreCompacted)
{
    QFile::remove(data("amort.mdb"));
    EXPECT_TRUE(lmbas::CompactAll_Databases());
    EXPECT_FALSE(QFile::exists(data("amort.bak")));
    // A missing file gets no copy and isn't created as an empty file.
    EXPECT_FALSE(QFile::exists(data("amort.mdb")));
    EXPECT_EQ(freePages("credit.mdb"), 0);
    EXPECT_TRUE(QFile::exists(data("credit.bak")));
    // The missing file doesn't block the reset, because the other files were all done.
    EXPECT_EQ(compactRuns(), "0");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Compaction, FileInUseStopsHalfWayAndEveryDatabaseStaysOpenable)
{
    // Another program reads lotmark1.mdb while the compaction runs.
    Sql reader(data("lotmark1.mdb"));
    // BEGIN followed by a read holds a shared lock on the file until the COMMIT below.
    ASSERT_TRUE(reader.exec("BEGIN"));
    ASSERT_EQ(reader.value("SELECT count(*) FROM [Rows]"), "10");

    EXPECT_FALSE(lmbas::CompactAll_Databases());
    // Exactly one error is recorded, and the run returns false.
    EXPECT_EQ(errors, QList<int>{3356});
    reader.exec("COMMIT");

    // The first file is compacted, the locked system file isn't, and later files are never
    // reached.
    EXPECT_EQ(freePages("lotmark.mdb"), 0); // done before the failure
    EXPECT_GT(freePages("lotmark1.mdb"), 0);
    EXPECT_GT(freePages("credit.mdb"), 0); // never reached
    for (const char* name : kCompacted) {
        const QString base = QString::fromLatin1(name);
        EXPECT_TRUE(intact(data(base + ".mdb"))) << name;
        EXPECT_TRUE(intact(data(base + ".bak"))) << name;
    }
    // The counter keeps 25, so the next start still sees the compaction as due.
    EXPECT_EQ(compactRuns(), "25"); // the next start tries again
}

TEST_F(Compaction, ProgramWithAFileOpenButIdleStopsTheCompactionAtThatFile)
{
    // Another process keeps the system file open without reading or writing.
    lmtest::IdleProgram idle(data("lotmark1.mdb"));
    ASSERT_TRUE(idle.holding());
    QFile held(data("lotmark1.mdb"));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    const QByteArray before = held.readAll();
    held.close();

    EXPECT_FALSE(lmbas::CompactAll_Databases());
    EXPECT_EQ(errors, QList<int>{3356});
    EXPECT_EQ(freePages("lotmark.mdb"), 0); // done before it
    EXPECT_GT(freePages("amort.mdb"), 0);   // never reached
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    // The held file's bytes are unchanged: it was neither compacted nor replaced.
    EXPECT_EQ(held.readAll(), before);
    EXPECT_EQ(compactRuns(), "25");
}

TEST_F(Compaction, DamagedFileStopsBeforeAnythingIsCompacted)
{
    QFile damaged(data("amort.mdb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 bytes of filler, so the file isn't a database at all.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    EXPECT_FALSE(lmbas::CompactAll_Databases());
    EXPECT_EQ(errors, QList<int>{3049});
    // The first file comes before the damaged one and is still not compacted, so every file is
    // checked before any is compacted.
    EXPECT_GT(freePages("lotmark.mdb"), 0);
    EXPECT_TRUE(intact(data("lotmark.mdb")));
    EXPECT_FALSE(QFile::exists(data("amort.bak")));
    // The damaged file is left as it is and gets no copy.
    EXPECT_EQ(QFile(data("amort.mdb")).size(), 4096);
    EXPECT_EQ(compactRuns(), "25");
}

// An empty or foreign file passes SQLite's own check; the compaction asks
// for a whole database of ours before anything is copied over a .bak.
TEST_F(Compaction, AFileThatIsNoWholeDatabaseOfOursNeverReplacesItsCopy)
{
    // Three files, each with every kind of damage lmtest provides, restored after each round.
    for (const char* name : {"lotmark", "amort", "credit"}) {
        for (const lmtest::Damage damage : lmtest::AllDamage()) {
            SCOPED_TRACE(std::string(name) + ", " + lmtest::DamageName(damage));
            const QString base = QString::fromLatin1(name);
            // A good copy from an earlier run that the damaged file must never overwrite.
            ASSERT_TRUE(QFile::copy(data(base + ".mdb"), data(base + ".bak"))); // an earlier run's copy
            const QByteArray goodBak = lmtest::ReadBytes(data(base + ".bak"));
            // Finds the schema kind whose file name matches, so the damage is built for this kind
            // of file; Main is used if none matches.
            schema::DbFile kind = schema::DbFile::Main;
            for (const schema::DbFile f : schema::allFiles())
                if (schema::fileName(f) == base + ".mdb")
                    kind = f;
            const QByteArray damaged = lmtest::DamagedBytes(damage, kind, goodBak, dir.path());
            lmtest::WriteBytes(data(base + ".mdb"), damaged);
            errors.clear();

            EXPECT_FALSE(lmbas::CompactAll_Databases());
            EXPECT_EQ(errors, QList<int>{3049});
            // The old copy is kept byte for byte, and the damaged file stays in place.
            EXPECT_EQ(lmtest::ReadBytes(data(base + ".bak")), goodBak);
            EXPECT_EQ(lmtest::ReadBytes(data(base + ".mdb")), damaged); // kept where it is
            // The system file still has free pages, so nothing at all was compacted.
            EXPECT_GT(freePages("lotmark1.mdb"), 0);                    // nothing was compacted
            EXPECT_EQ(compactRuns(), "25");

            // Restores the good file and removes the copy for the next round.
            lmtest::WriteBytes(data(base + ".mdb"), goodBak);
            QFile::remove(data(base + ".bak"));
        }
    }
}

TEST_F(Compaction, DamagedFileNeverReplacesTheCopyOfAnEarlierRun)
{
    int pageSize = 0;
    QList<int> leaves;
    {
        Sql db(data("lotmark1.mdb"));
        ASSERT_TRUE(db.exec("CREATE TABLE [Big] ([ID] INTEGER PRIMARY KEY, [Text] TEXT)"));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "INSERT INTO [Big] ([Text]) SELECT printf('%0100d', i) FROM n"));
        pageSize = db.value("PRAGMA page_size").toInt();
        sqlite3_stmt* st = nullptr;
        // Lists the page numbers of Big's leaf pages, in tree order, so one can be overwritten
        // below.
        sqlite3_prepare_v2(db.db, "SELECT pageno FROM dbstat WHERE name = 'Big' AND pagetype = 'leaf' ORDER BY path", -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            leaves << sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    // More than ten leaves, so the middle one is a page of table data deep inside the file.
    ASSERT_GT(leaves.size(), 10);
    ASSERT_TRUE(QFile::copy(data("lotmark1.mdb"), data("lotmark1.bak")));
    const auto bytes = [&](const QString& name) {
        QFile f(data(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray goodBak = bytes("lotmark1.bak");
    {
        QFile f(data("lotmark1.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Page numbers start at 1, so page n begins at (n-1)×pageSize; page 5 with 4096-byte pages
        // starts at byte 16384.
        f.seek(qint64(leaves.at(int(leaves.size()) / 2) - 1) * pageSize);
        // Only that one page is overwritten, with a repeated byte, so the file's header and schema
        // still read and the damage shows only on a full check.
        f.write(QByteArray(pageSize, char(0xa5)));
    }
    const QByteArray damaged = bytes("lotmark1.mdb");

    EXPECT_FALSE(lmbas::CompactAll_Databases());
    EXPECT_EQ(errors, QList<int>{3049});
    EXPECT_EQ(bytes("lotmark1.bak"), goodBak);
    EXPECT_EQ(bytes("lotmark1.mdb"), damaged);
    EXPECT_GT(freePages("lotmark.mdb"), 0); // nothing was compacted
    EXPECT_EQ(compactRuns(), "25");
}

// A power cut while the files are copied and compacted, at any of the eight
// renames (four copies, then four compactions) and on either side of it: every
// file is still a whole database with all its rows, every copy is whole (the
// earlier run's or the new one), and the next start compacts them all.
TEST_F(Compaction, KilledAtAnyRenameEveryFileIsWholeAndTheNextStartFinishes)
{
    // Renames 0-3 are the four copies and 4-7 the four compactions, each with a kill just before
    // and just after the rename.
    for (int rename = 0; rename < 8; ++rename) {
        for (const bool after : {false, true}) {
            SCOPED_TRACE("killed " + std::string(after ? "after" : "before") + " rename " + std::to_string(rename));
            for (const char* name : kCompacted) {
                const QString base = QString::fromLatin1(name);
                // Fresh files and an earlier run's copy for every round, so one round's result
                // doesn't carry into the next.
                QFile::remove(data(base + ".mdb"));
                QFile::remove(data(base + ".bak"));
                makeDatabase((base + ".mdb").toLatin1().constData());
                ASSERT_TRUE(QFile::copy(data(base + ".mdb"), data(base + ".bak"))); // an earlier run's copy
            }
            {
                Sql sys(data("lotmark1.mdb"));
                // The remade system file needs its counter again, at 25, so that a reset to 0 is
                // visible.
                ASSERT_TRUE(sys.exec("INSERT INTO [General] ([CompactRuns]) VALUES ('25')"));
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Only the child arms the kill point. If the compaction ends without the kill,
                // _exit(0) makes the check below fail.
                killpoint::renamesLeft = rename;
                killpoint::killAfter = after;
                lmbas::CompactAll_Databases();
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // Death by SIGKILL shows the rename hook fired rather than the compaction ending on
            // its own.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not stopped at the rename";

            for (int i = 0; i < 4; ++i) {
                const QString base = QString::fromLatin1(kCompacted[i]);
                EXPECT_TRUE(intact(data(base + ".mdb"))) << kCompacted[i];
                EXPECT_TRUE(intact(data(base + ".bak"))) << kCompacted[i];
                // For example, kill rename 6 before: files 0 and 1 are compacted, file 2 is not;
                // after rename 6, files 0 to 2 are. Any kill during the copies compacts none.
                const bool compacted = rename >= 4 && (i < rename - 4 || (i == rename - 4 && after));
                EXPECT_EQ(freePages((base + ".mdb").toLatin1().constData()) == 0, compacted) << kCompacted[i];
            }
            // The counter starts again only once all four are done, so a kill at any point leaves
            // it at 25.
            EXPECT_EQ(compactRuns(), "25"); // the count starts again only once all are done

            // A rerun in this process, with the kill point still at -1, must finish all four
            // files, remove the scratch file and reset the counter.
            EXPECT_TRUE(lmbas::CompactAll_Databases());
            for (const char* name : kCompacted) {
                const QString base = QString::fromLatin1(name);
                EXPECT_TRUE(intact(data(base + ".mdb"))) << name;
                EXPECT_EQ(freePages((base + ".mdb").toLatin1().constData()), 0) << name;
            }
            EXPECT_FALSE(QFile::exists(data("temp.mdb")));
            EXPECT_EQ(compactRuns(), "0");
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}
